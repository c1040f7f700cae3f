#pragma once

#include "dbaccess/folder/TableFormat.h"

namespace dbaccess::paradox {

// Paradox tables of versions 3.0 to 7 (.db), with their memo files (.mb) and
// a .cpg naming their code page, as a format of the folder of local tables.
folder::TTableFormat ParadoxFormat();

}  // namespace dbaccess::paradox
