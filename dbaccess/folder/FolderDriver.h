#pragma once

#include <memory>

#include "TableFormat.h"
#include "dbaccess/Driver.h"

namespace dbaccess::folder {

// The driver for TYPE=STANDARD: PATH names an existing folder of local tables
// in the `formats` given, which it only reads. LANGDRIVER, when given, names
// the code page of the tables' text ("cp850", "UTF-8", "1252", "DB850PT0"): it
// wins over the code page each table's header names, and a .cpg file beside a
// table wins over it. Connecting fails naming the alias when the folder does
// not exist or the code page is not known.
std::unique_ptr<TDriver> MakeFolderDriver(TTableFormats formats);

}  // namespace dbaccess::folder
