#pragma once

#include "dbaccess/Messages.h"

// The PostgreSQL driver's own texts; everything else it shows is the server's.
namespace dbaccess::postgresql::msg {

inline constexpr const char* kCommitRolledBack =
    "O servidor desfez a transação em vez de confirmá-la: nenhuma alteração foi gravada";
// The texts of a server's waits, shared with the other server drivers.
inline constexpr const char* kConnectTimeout = dbaccess::msg::kServerConnectTimeout;
inline constexpr const char* kServerSilent = dbaccess::msg::kServerSilent;
inline constexpr const char* kConnectionGivenUp = dbaccess::msg::kServerGivenUp;
// The table whose rows the server sent in a form the driver cannot read.
inline constexpr const char* kCopyDataUnreadable = "Os dados da tabela '%s' vindos do servidor não puderam ser lidos";

}  // namespace dbaccess::postgresql::msg
