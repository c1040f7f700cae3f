/*
 * Builds the driver that turns an alias into a connection to a dBASE folder. It checks that PATH
 * names an existing directory and that any LANGDRIVER maps to a known code page.
 */
#include "DbaseDriver.h"

#include <filesystem>

#include "CodePage.h"
#include "DbaseCatalog.h"
#include "DbaseConnection.h"
#include "DbaseMessages.h"
#include "dbaccess/Messages.h"

namespace dbaccess::dbase {

namespace {

constexpr const char* kLangDriverKey = "LANGDRIVER";

class TDbaseDriver : public TDriver {
public:
    std::unique_ptr<TDriverConnection> Connect(const TAlias& alias, const std::optional<TLogin>&) override {
        auto path = alias.Value("PATH");
        if (!path || path->empty()) throw EDatabaseError(Format(dbaccess::msg::kAliasNoEntry, {alias.name, "PATH"}));
        std::error_code error;
        // The error_code form gives false instead of throwing, so a missing path and an unreadable
        // one both get the folder-missing message.
        if (!std::filesystem::is_directory(*path, error)) {
            throw EDatabaseError(Format(msg::kFolderMissing, {ShownPath(*path), alias.name}));
        }
        // The alias's code page stands in for the tables' language driver bytes.
        std::optional<std::string> charset;
        if (auto langDriver = alias.Value(kLangDriverKey)) {
            // A name that maps to no charset leaves the connection without one; only a mapped but
            // unknown charset fails.
            charset = CharsetOfName(*langDriver);
            if (charset && !IsKnownCharset(*charset)) {
                throw EDatabaseError(Format(msg::kAliasCodePageUnknown, {*langDriver, alias.name}));
            }
        }
        return std::make_unique<TDbaseConnection>(*path, std::move(charset));
    }
};

}  // namespace

std::unique_ptr<TDriver> MakeDbaseDriver() {
    return std::make_unique<TDbaseDriver>();
}

}  // namespace dbaccess::dbase
