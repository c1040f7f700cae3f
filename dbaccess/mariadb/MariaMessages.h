#pragma once

// The MariaDB driver's own texts; everything else it shows is the server's.
namespace dbaccess::mariadb::msg {

// The table and its storage engine: a destination that cannot be rolled back.
inline constexpr const char* kNotTransactional =
    "A tabela '%s' usa o mecanismo de armazenamento %s, que não tem transações: a cópia não poderia ser "
    "desfeita se falhasse, por isso nada foi gravado. Converta a tabela para InnoDB para copiar para ela";
// A transaction that the server ended by itself (a deadlock, a lost connection).
inline constexpr const char* kTransactionEnded =
    "O servidor desfez a transação em vez de confirmá-la: nenhuma alteração foi gravada";

}  // namespace dbaccess::mariadb::msg
