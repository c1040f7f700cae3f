#pragma once

#include <string>

#include "support/CopyView.h"
#include "support/MariaTestSupport.h"
#include "support/TestSupport.h"

namespace testsupport {

// The dialog's side of a copy between two databases of the private MariaDB
// server (aliases ORI and DES) and an SQLite file (alias LITE), with a message
// box that records what it shows.
class TMariaCopyView : public TCopyViewStub {
public:
    TMariaDatabase ori;
    TMariaDatabase des;
    TTempDir dir;
    TSqliteFile lite{dir / "lite.db"};

    TMariaCopyView() {
        UseAliases(dir / "aliases.ini", "[ORI]\n" + ori.AliasEntries() + "[DES]\n" + des.AliasEntries() +
                                            "[LITE]\nTYPE=SQLITE\nPATH=" + (dir / "lite.db").string() + "\n");
    }
    // The databases go with the members above: disconnect before they are dropped.
    ~TMariaCopyView() {
        DbOri.Close();
        DbDes.Close();
    }
    std::string CopyAfresh(const std::string& sourceAlias, const std::string& sourceTable,
                           const std::string& destinationAlias, const std::string& destinationTable) {
        DbOri.Close();
        DbDes.Close();
        return Copy(sourceAlias, sourceTable, destinationAlias, destinationTable);
    }
};

inline constexpr const char* kMariaCopied = "Cópia de dados executada com sucesso.";
inline constexpr const char* kMariaCopyFailed = "Erro ao tentar copiar dados: ";

}  // namespace testsupport
