#pragma once

#include <memory>

#include "dbaccess/Driver.h"

namespace dbaccess::mariadb {

// The driver of TYPE=MYSQL and TYPE=MARIADB aliases: MariaDB and MySQL servers
// through MariaDB Connector/C.
std::unique_ptr<TDriver> MakeMariaDriver();

}  // namespace dbaccess::mariadb
