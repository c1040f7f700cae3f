#pragma once

#include "dbaccess/folder/TableFormat.h"

namespace dbaccess::dbase {

// dBASE II to 7, FoxPro 2.x and Visual FoxPro tables (.dbf), with their memo
// files (.dbt, .fpt) and a .cpg naming their code page, as a format of the
// folder of local tables.
folder::TTableFormat DbaseFormat();

}  // namespace dbaccess::dbase
