#pragma once

#include <memory>
#include <string>
#include <string_view>

struct st_mysql;
struct st_mysql_res;

namespace dbaccess::mariadb {

struct TMysqlDeleter {
    void operator()(st_mysql* mysql) const;
};
struct TResultDeleter {
    void operator()(st_mysql_res* result) const;
};
using TMysql = std::unique_ptr<st_mysql, TMysqlDeleter>;
using TResult = std::unique_ptr<st_mysql_res, TResultDeleter>;

// The server's error number of a failed command, 0 when none.
unsigned ErrorNumber(st_mysql* mysql);

// The server's text for the last command; for a command on `table` (its name
// as messages show it) that gave up waiting for a lock another session holds,
// "Tabela em uso: '%s'".
std::string ErrorText(st_mysql* mysql, std::string_view table = {});
// Fails with ErrorText.
[[noreturn]] void Fail(st_mysql* mysql, std::string_view table = {});

// `text` as an SQL string literal, quotes included, for a connection in
// utf8mb4 with backslash escapes on.
void AppendQuoted(std::string_view text, std::string& sql);
std::string Quoted(std::string_view text);
// `name` as an SQL identifier, backquotes included.
std::string QuoteName(std::string_view name);

}  // namespace dbaccess::mariadb
