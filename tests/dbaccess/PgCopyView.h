#pragma once

#include <string>

#include "support/CopyView.h"
#include "support/PgTestSupport.h"
#include "support/TestSupport.h"

namespace testsupport {

inline constexpr const char* kCopied = "Cópia de dados executada com sucesso.";
inline constexpr const char* kCopyFailed = "Erro ao tentar copiar dados: ";

// The dialog's side of a copy between two databases of the private server
// (aliases ORI and DES), the source's on `sourceServer` when given, and an
// SQLite file (alias LITE), with a message box that records what it shows.
class TPgCopyView : public TCopyViewStub {
public:
    TPgDatabase ori;
    TPgDatabase des;
    TTempDir dir;
    TSqliteFile lite{dir / "lite.db"};

    explicit TPgCopyView(const TPgServer& sourceServer = TPgServer::Get()) : ori(sourceServer) {
        UseAliases(dir / "aliases.ini", "[ORI]\n" + ori.AliasEntries() + "[DES]\n" + des.AliasEntries() +
                                            "[LITE]\nTYPE=SQLITE\nPATH=" + (dir / "lite.db").string() + "\n");
    }
    // The databases go with the members above: disconnect before they are dropped.
    ~TPgCopyView() {
        DbOri.Close();
        DbDes.Close();
    }

    // A copy over connections made afresh, so that either side may name another alias.
    std::string CopyAfresh(const std::string& sourceAlias, const std::string& sourceTable,
                           const std::string& destinationAlias, const std::string& destinationTable) {
        DbOri.Close();
        DbDes.Close();
        return Copy(sourceAlias, sourceTable, destinationAlias, destinationTable);
    }
};

}  // namespace testsupport
