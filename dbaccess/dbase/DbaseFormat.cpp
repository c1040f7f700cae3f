/*
 * Registers .dbf files with the local-folder reader, building a dBASE table for each file with the
 * alias's charset.
 */
#include "DbaseFormat.h"

#include "DbaseTable.h"

namespace dbaccess::dbase {

folder::TTableFormat DbaseFormat() {
    return {{".dbf"}, [](folder::TTableFile table, const std::optional<std::string>& aliasCharset) {
                return std::make_unique<TDbaseTable>(std::move(table), aliasCharset);
            }};
}

}  // namespace dbaccess::dbase
