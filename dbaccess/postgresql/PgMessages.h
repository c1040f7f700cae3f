#pragma once

// The PostgreSQL driver's own texts; everything else it shows is the server's.
namespace dbaccess::postgresql::msg {

inline constexpr const char* kCommitRolledBack =
    "O servidor desfez a transação em vez de confirmá-la: nenhuma alteração foi gravada";
// The server, its port, and the seconds waited.
inline constexpr const char* kConnectTimeout = "O servidor %s (porta %s) não respondeu em %s segundos";

}  // namespace dbaccess::postgresql::msg
