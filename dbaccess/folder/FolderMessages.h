#pragma once

#include <string>

#include "dbaccess/Errors.h"

// The texts of a folder of local tables, whatever the format of its tables.
// "%s" stands for the names the message gives, in order; a file is named by its path.
namespace dbaccess::folder::msg {

inline constexpr const char* kFolderMissing = "O diretório '%s' do alias '%s' não existe";
inline constexpr const char* kFolderUnreadable = "O diretório '%s' não pode ser lido: %s";
inline constexpr const char* kFileUnopenable = "O arquivo '%s' não pode ser aberto: %s";
inline constexpr const char* kFileNotRegular = "'%s' não é um arquivo comum";
inline constexpr const char* kFileUnreadable = "O arquivo '%s' não pode ser lido: %s";
inline constexpr const char* kFileUnlockable = "O arquivo '%s' não pode ser bloqueado: %s";
inline constexpr const char* kAliasCodePageUnknown = "A página de código '%s' do alias '%s' não é conhecida";
inline constexpr const char* kReadOnly = "As tabelas dBASE só podem ser lidas: '%s'";
inline constexpr const char* kNoTransactions = "Os bancos de dados dBASE não aceitam transações";

// A damaged file: the file, then what is wrong with it (each format's own detail).
inline constexpr const char* kDamaged = "O arquivo '%s' está danificado: %s";

inline EDatabaseError Damaged(const std::string& fileName, const std::string& detail) {
    return EDatabaseError(Format(kDamaged, {fileName, detail}));
}

}  // namespace dbaccess::folder::msg
