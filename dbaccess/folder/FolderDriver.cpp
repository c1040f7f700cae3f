/*
 * Builds the STANDARD driver, which checks an alias's PATH and LANGDRIVER before opening a folder
 * connection; every connection from one driver shares its one immutable list of formats.
 */
#include "FolderDriver.h"

#include <filesystem>

#include "dbaccess/CodePage.h"
#include "FolderCatalog.h"
#include "FolderConnection.h"
#include "FolderMessages.h"
#include "dbaccess/Messages.h"

namespace dbaccess::folder {

namespace {

constexpr const char* kLangDriverKey = "LANGDRIVER";

class TFolderDriver : public TDriver {
public:
    explicit TFolderDriver(TTableFormats formats)
        : m_formats(std::make_shared<const TTableFormats>(std::move(formats))) {}

    // The login is ignored, since a local folder asks for none.
    std::unique_ptr<TDriverConnection> Connect(const TAlias& alias, const std::optional<TLogin>&) override {
        auto path = alias.Value("PATH");
        // A missing or empty PATH fails naming both the alias and the key.
        if (!path || path->empty()) throw EDatabaseError(Format(dbaccess::msg::kAliasNoEntry, {alias.name, "PATH"}));
        std::error_code error;
        // The error_code form keeps the check from throwing, so a path that cannot be examined is
        // reported as a missing folder.
        if (!std::filesystem::is_directory(*path, error)) {
            throw EDatabaseError(Format(msg::kFolderMissing, {ShownPath(*path), alias.name}));
        }
        // The alias's code page stands in for the one each table's header names.
        std::optional<std::string> charset;
        if (auto langDriver = alias.Value(kLangDriverKey)) {
            // A name that CharsetOfName does not map leaves charset empty, so each table's header
            // decides; only a mapped but unknown code page fails.
            charset = CharsetOfName(*langDriver);
            if (charset && !IsKnownCharset(*charset)) {
                throw EDatabaseError(Format(msg::kAliasCodePageUnknown, {*langDriver, alias.name}));
            }
        }
        return std::make_unique<TFolderConnection>(*path, std::move(charset), m_formats);
    }

private:
    std::shared_ptr<const TTableFormats> m_formats;
};

}  // namespace

std::unique_ptr<TDriver> MakeFolderDriver(TTableFormats formats) {
    return std::make_unique<TFolderDriver>(std::move(formats));
}

}  // namespace dbaccess::folder
