/*
 * Reads the alias configuration, an INI text of bracketed sections and key=value lines, into a
 * list of aliases and looks names up in it. LoadDefault picks the path from the environment and
 * treats a missing file at the usual places as no aliases. Load checks the file's status, reads it
 * whole and hands the text to Parse. Parse builds one TAlias per section in file order, then fills
 * every shown name from the raw section bytes through ShowNames. Each failure goes through
 * FailStart, so a caller sees one EDBEngineError whose detail names the file and, for parse
 * errors, the line.
 */
#include "AliasConfig.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ErrorCodes.h"
#include "Errors.h"
#include "Messages.h"
#include "Names.h"
#include "Text.h"

namespace dbaccess {

namespace {

// Strips spaces, tabs and carriage returns at both ends, which takes the CR off lines saved with
// CR LF, since getline splits only at the newline; an all-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The message is the engine's start-up text with the code alone; `detail` says
// what is wrong, for the standard error stream.
[[noreturn]] void FailStart(TEngineErrorCode code, std::string detail) {
    char hex[8];
    // Prints the code as at least four upper-case hex digits, so a code of 0x2A shows as "002A".
    std::snprintf(hex, sizeof hex, "%.4X", static_cast<unsigned>(code));
    throw EDBEngineError(code, Format(msg::kEngineStart, {hex}), std::move(detail));
}

[[noreturn]] void FailUnreadable(const std::filesystem::path& path, std::string_view reason) {
    FailStart(ecConfigUnreadable, Format(msg::kConfigUnreadable, {path.string(), reason}));
}

[[noreturn]] void FailLine(const std::string& fileName, int lineNumber, const char* reason) {
    FailStart(ecConfigMalformed, Format(msg::kConfigMalformed,
                                        {fileName, Format(msg::kConfigLine, {std::to_string(lineNumber), reason})}));
}

}  // namespace

// Scans in file order, so when a key is written twice the first entry's value is returned.
std::optional<std::string> TAlias::Value(std::string_view key) const {
    for (const auto& [entryKey, value] : entries) {
        if (SameText(entryKey, key)) return value;
    }
    return std::nullopt;
}

std::filesystem::path TAliasConfig::DefaultPath() {
    // An empty variable counts as unset and falls through to the next place.
    if (const char* named = std::getenv("TRASLADO_ALIASES"); named && *named) return named;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "traslado" / "aliases.ini";
    }
    const char* home = std::getenv("HOME");
    // Without HOME the path is relative to the current directory.
    return std::filesystem::path(home ? home : ".") / ".config" / "traslado" / "aliases.ini";
}

TAliasConfig TAliasConfig::LoadDefault() {
    // A file the user named must be there; at the usual places none means no aliases.
    if (const char* named = std::getenv("TRASLADO_ALIASES"); named && *named) return Load(named);
    const auto path = DefaultPath();
    std::error_code error;
    // The error_code form of status does not throw; only a plain not-found gives an empty
    // configuration, while any other status failure goes on to Load, which reports it.
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) return {};
    return Load(path);
}

TAliasConfig TAliasConfig::Load(const std::filesystem::path& path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    // Tested before `error`, because status sets an error for a missing file too, and the
    // missing-file message says more.
    if (status.type() == std::filesystem::file_type::not_found) FailUnreadable(path, msg::kConfigMissing);
    if (error) FailUnreadable(path, error.message());
    if (status.type() != std::filesystem::file_type::regular) FailUnreadable(path, msg::kConfigNotAFile);
    std::ifstream file(path, std::ios::binary);
    if (!file) FailUnreadable(path, std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) FailUnreadable(path, std::strerror(errno));
    return Parse(text.str(), path.string());
}

TAliasConfig TAliasConfig::Parse(const std::string& text, const std::string& fileName) {
    TAliasConfig config;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // Lines are counted from 1, including blank and comment lines, so the numbers in messages
    // match an editor's.
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::string_view content = line;
        // A byte order mark at the very start is an editor's, not the content's.
        if (lineNumber == 1 && content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
        content = Trim(content);
        // A comment mark counts only as the first non-blank character, so a ';' inside a value
        // stays part of the value.
        if (content.empty() || content[0] == ';' || content[0] == '#') continue;
        if (content.front() == '[') {
            if (content.size() < 2 || content.back() != ']')
                FailLine(fileName, lineNumber, msg::kConfigUnclosedSection);
            if (content.size() == 2) FailLine(fileName, lineNumber, msg::kConfigUnnamedSection);
            // The name is the text between the brackets, untrimmed: "[ Sales ]" gives " Sales ".
            // The shown name stays empty until after the loop.
            config.m_aliases.push_back(TAlias{{}, std::string(content.substr(1, content.size() - 2)), {}});
            continue;
        }
        // The first '=' splits the line, so "a=b=c" has key "a" and value "b=c"; an empty value is
        // allowed.
        auto equals = content.find('=');
        if (equals == std::string_view::npos) FailLine(fileName, lineNumber, msg::kConfigNoEquals);
        // Checked after the '=' test, so a line without '=' before any section reports the missing
        // '=' instead.
        if (config.m_aliases.empty()) FailLine(fileName, lineNumber, msg::kConfigEntryOutsideSection);
        auto key = Trim(content.substr(0, equals));
        if (key.empty()) FailLine(fileName, lineNumber, msg::kConfigNoKey);
        config.m_aliases.back().entries.emplace_back(std::string(key), std::string(Trim(content.substr(equals + 1))));
    }
    // A file saved in a Windows code page has sections that are not UTF-8.
    std::vector<std::string> rawNames;
    for (const auto& alias : config.m_aliases) rawNames.push_back(alias.rawName);
    auto shown = ShowNames(std::move(rawNames));
    // Shown names are paired with aliases by position, the order in which rawNames was built.
    for (std::size_t i = 0; i < shown.size(); ++i) config.m_aliases[i].name = std::move(shown[i].shown);
    return config;
}

// Three full passes, so an exact match anywhere beats a case-blind match listed earlier: with
// sections "SALES" then "Sales", the name "Sales" finds the second.
const TAlias* TAliasConfig::Find(std::string_view name) const {
    for (const auto& alias : m_aliases) {
        if (alias.name == name) return &alias;
    }
    for (const auto& alias : m_aliases) {
        if (alias.rawName == name) return &alias;
    }
    for (const auto& alias : m_aliases) {
        if (SameText(alias.name, name)) return &alias;
    }
    return nullptr;
}

}  // namespace dbaccess
