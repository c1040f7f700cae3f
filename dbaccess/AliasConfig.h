#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dbaccess {

// One section of the alias configuration; keys keep their case as written and
// are looked up without regard to case.
struct TAlias {
    std::string name;     // as the alias list shows it: the section's text, readable and unique
    std::string rawName;  // the section's bytes, which need not be UTF-8
    std::vector<std::pair<std::string, std::string>> entries;

    // The value of a key, or nullopt when the alias has none.
    std::optional<std::string> Value(std::string_view key) const;
};

// The alias configuration, an INI file: one section per alias, in file order.
class TAliasConfig {
public:
    // Where the configuration is: $TRASLADO_ALIASES, else
    // $XDG_CONFIG_HOME/traslado/aliases.ini, else ~/.config/traslado/aliases.ini.
    static std::filesystem::path DefaultPath();

    // Reads the configuration at DefaultPath(). A missing file at the usual
    // places gives no aliases; a file named by $TRASLADO_ALIASES must exist.
    static TAliasConfig LoadDefault();
    // Reads the file. Fails with EDBEngineError (the engine's start-up text, and
    // in its Detail the file, the line and what is wrong) when the file is
    // missing, cannot be read or cannot be parsed.
    static TAliasConfig Load(const std::filesystem::path& path);
    // `fileName` names the text's file in the failure's detail.
    static TAliasConfig Parse(const std::string& text, const std::string& fileName = {});

    const std::vector<TAlias>& Aliases() const { return m_aliases; }
    // The alias that `name` reaches: the one listed exactly so, else the one
    // whose section is exactly these bytes, else the first listed so without
    // regard to case; nullptr when none.
    const TAlias* Find(std::string_view name) const;

private:
    std::vector<TAlias> m_aliases;
};

}  // namespace dbaccess
