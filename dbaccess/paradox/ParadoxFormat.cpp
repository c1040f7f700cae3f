/*
 * Ties the ".db" extension to a factory that opens each matched table file as a TParadoxTable,
 * passing on the alias's optional character set.
 */
#include "ParadoxFormat.h"

#include "ParadoxTable.h"

namespace dbaccess::paradox {

folder::TTableFormat ParadoxFormat() {
    return {{".db"}, [](folder::TTableFile table, const std::optional<std::string>& aliasCharset) {
                return std::make_unique<TParadoxTable>(std::move(table), aliasCharset);
            }};
}

}  // namespace dbaccess::paradox
