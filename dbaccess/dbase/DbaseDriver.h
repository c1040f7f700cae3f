#pragma once

#include <memory>

#include "dbaccess/Driver.h"

namespace dbaccess::dbase {

// The driver for TYPE=STANDARD: PATH names an existing folder of dBASE II to
// 7, FoxPro 2.x and Visual FoxPro tables, which it only reads. LANGDRIVER, when
// given, names the code page of the tables' text ("cp850", "UTF-8", "1252",
// "DB850PT0"): it wins over the code page each table's header names, and a .cpg
// file beside a table wins over it. Connecting fails naming the alias when the code page is not known.
std::unique_ptr<TDriver> MakeDbaseDriver();

}  // namespace dbaccess::dbase
