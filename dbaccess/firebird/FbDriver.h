#pragma once

#include <memory>

#include "dbaccess/Driver.h"

namespace dbaccess::firebird {

// The driver of TYPE=FIREBIRD (and INTRBASE): DATABASE NAME is the database
// file, on the server that SERVER NAME and PORT name, else opened by the
// embedded engine in this process.
std::unique_ptr<TDriver> MakeFirebirdDriver();

}  // namespace dbaccess::firebird
