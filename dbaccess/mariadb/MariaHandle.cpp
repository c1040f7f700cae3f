/*
 * Wraps the connector's connection and result handles in owning deleters, turns the handle's last
 * error into message text or an EDatabaseError, and escapes text into SQL string literals and
 * backquoted identifiers. The table name only changes the message for a lock-wait timeout.
 */
#include "MariaHandle.h"

#include <mysql.h>
#include <mysqld_error.h>

#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::mariadb {

void TMysqlDeleter::operator()(st_mysql* mysql) const {
    mysql_close(mysql);
}

void TResultDeleter::operator()(st_mysql_res* result) const {
    mysql_free_result(result);
}

unsigned ErrorNumber(st_mysql* mysql) {
    return mysql_errno(mysql);
}

std::string ErrorText(st_mysql* mysql, std::string_view table) {
    // A row lock or the table's metadata lock waited out lock_wait_timeout.
    if (!table.empty() && mysql_errno(mysql) == ER_LOCK_WAIT_TIMEOUT) {
        return Format(dbaccess::msg::kTableInUse, {table});
    }
    const char* text = mysql_error(mysql);
    // An empty text, when nothing is recorded on the handle, still gives a non-empty message.
    return text && *text ? text : "out of memory";
}

void Fail(st_mysql* mysql, std::string_view table) {
    throw EDatabaseError(ErrorText(mysql, table));
}

void AppendQuoted(std::string_view text, std::string& sql) {
    sql += '\'';
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only backslash, quote, NUL and Ctrl-Z are escaped; for example, it's becomes 'it\'s'
        // with the quotes.
        const char* escape = c == '\\' ? "\\\\" : c == '\'' ? "\\'" : c == '\0' ? "\\0" : c == '\x1a' ? "\\Z" : nullptr;
        if (!escape) continue;
        // Each run of plain characters is copied in one append, up to the character being escaped.
        sql.append(text.substr(start, i - start));
        sql.append(escape);
        start = i + 1;
    }
    sql.append(text.substr(start));
    sql += '\'';
}

std::string Quoted(std::string_view text) {
    std::string sql;
    AppendQuoted(text, sql);
    return sql;
}

std::string QuoteName(std::string_view name) {
    std::string quoted = "`";
    for (char c : name) {
        // A backquote is doubled, so a`b becomes `a``b`.
        if (c == '`') quoted += '`';
        quoted += c;
    }
    return quoted + "`";
}

}  // namespace dbaccess::mariadb
