#pragma once

// The SQLite driver's own texts; everything else it shows is SQLite's. "%s"
// stands for the names the message gives, in order; a file is named by its path.
namespace dbaccess::sqlite::msg {

inline constexpr const char* kFileMissing = "O arquivo de banco de dados '%s' não existe";
inline constexpr const char* kFileUnopenable = "Não é possível abrir o banco de dados '%s': %s";
inline constexpr const char* kDatabaseBusy = "O banco de dados '%s' está em uso por outro programa";
inline constexpr const char* kTransactionLost = "A transação foi desfeita pelo banco de dados";
inline constexpr const char* kForeignKeyBroken =
    "Violação de chave estrangeira: a cópia deixaria registros com referência a registros que não existem";

}  // namespace dbaccess::sqlite::msg
