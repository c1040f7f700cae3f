#pragma once

#include "dbaccess/Messages.h"

// The PostgreSQL driver's own texts; everything else it shows is the server's.
namespace dbaccess::postgresql::msg {

inline constexpr const char* kCommitRolledBack =
    "O servidor desfez a transação em vez de confirmá-la: nenhuma alteração foi gravada";
inline constexpr const char* kConnectTimeout = dbaccess::msg::kServerConnectTimeout;
// The server, its port, and the seconds waited without a byte in the middle of a command.
inline constexpr const char* kServerSilent =
    "A conexão com o servidor %s (porta %s) foi perdida: ele não respondeu em %s segundos";
// A wait given up without a text of its own (the user stopped it).
inline constexpr const char* kConnectionGivenUp = "A conexão com o servidor foi interrompida";
// The table whose rows the server sent in a form the driver cannot read.
inline constexpr const char* kCopyDataUnreadable = "Os dados da tabela '%s' vindos do servidor não puderam ser lidos";

}  // namespace dbaccess::postgresql::msg
