#include "Drivers.h"

#include "dbaccess/Engine.h"
#include "dbaccess/dbase/DbaseFormat.h"
#include "dbaccess/firebird/FbDriver.h"
#include "dbaccess/folder/FolderDriver.h"
#include "dbaccess/mariadb/MariaDriver.h"
#include "dbaccess/paradox/ParadoxFormat.h"
#include "dbaccess/postgresql/PgDriver.h"
#include "dbaccess/sqlite/SqliteDriver.h"

namespace dbaccess {

void RegisterDrivers() {
    Engine().RegisterDriver("SQLITE", sqlite::MakeSqliteDriver());
    // A folder of local tables: each format is one entry, the earlier one
    // opening a name without extension that files of two formats share.
    Engine().RegisterDriver("STANDARD", folder::MakeFolderDriver({paradox::ParadoxFormat(), dbase::DbaseFormat()}));
    Engine().RegisterDriver("POSTGRESQL", postgresql::MakePostgresDriver());
    // MariaDB and MySQL servers, by either name.
    Engine().RegisterDriver("MYSQL", mariadb::MakeMariaDriver());
    Engine().RegisterDriver("MARIADB", mariadb::MakeMariaDriver());
    // INTRBASE is the name older configurations give the same server.
    Engine().RegisterDriver("FIREBIRD", firebird::MakeFirebirdDriver());
    Engine().RegisterDriver("INTRBASE", firebird::MakeFirebirdDriver());
}

}  // namespace dbaccess
