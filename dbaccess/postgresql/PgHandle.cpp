/*
 * Owns libpq handles through deleters and turns failed results into error text. check lets the
 * success statuses through and turns a lock timeout on a named table into an in-use message.
 * Otherwise it throws ServerText, which joins the server's message, detail, hint and context
 * lines. For a COPY, RowOnlyContext rewrites the context so row numbers count from the run's first
 * row.
 */
#include "PgHandle.h"

#include <libpq-fe.h>

#include <cstring>

#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::postgresql {

namespace {

// Only trailing line breaks and spaces are removed; leading text is kept.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void AddLine(std::string& text, const char* line) {
    // A missing or empty field adds nothing, so the joined text has no blank lines.
    if (!line || !*line) return;
    if (!text.empty()) text += '\n';
    text += Trimmed(line);
}

// "COPY alvo, line 2: "2\tproibido"" and "COPY alvo, line 2, column nome" both
// become "COPY alvo, line 2", or "line 7" after 5 rows of earlier copies.
std::string RowOnlyContext(std::string_view context, std::string_view relation, long long rowsBefore) {
    // The prefix needs the relation's name exactly as the server writes it; lines naming anything
    // else pass through unchanged.
    const std::string prefix = "COPY " + std::string(relation) + ", line ";
    std::string text;
    while (!context.empty()) {
        std::size_t end = context.find('\n');
        std::string_view line = context.substr(0, end);
        // The last line may have no line break after it.
        context = end == std::string_view::npos ? std::string_view() : context.substr(end + 1);
        if (line.starts_with(prefix)) {
            std::size_t digits = prefix.size();
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
            // A line with the prefix but no digits after it is kept as it came.
            if (digits > prefix.size()) {
                const long long number = std::stoll(std::string(line.substr(prefix.size(), digits - prefix.size())));
                if (!text.empty()) text += '\n';
                text += prefix + std::to_string(number + rowsBefore);
                continue;
            }
        }
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

}  // namespace

void TConnDeleter::operator()(pg_conn* conn) const {
    PQfinish(conn);
}
void TResultDeleter::operator()(pg_result* result) const {
    PQclear(result);
}
void TCancelDeleter::operator()(pg_cancel* cancel) const {
    PQfreeCancel(cancel);
}
void TFreeMemDeleter::operator()(char* data) const {
    PQfreemem(data);
}

std::string ConnectionText(pg_conn* conn) {
    // Without a connection there is no libpq text to read.
    return conn ? Trimmed(PQerrorMessage(conn)) : std::string("out of memory");
}

std::string ServerText(pg_conn* conn, const pg_result* result, std::string_view copiedRelation, long long rowsBefore) {
    if (!result) return ConnectionText(conn);
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (!primary) {
        // libpq's own failures (a lost connection) carry no fields, only the whole text.
        std::string whole = Trimmed(PQresultErrorMessage(result));
        // An empty whole text falls back to the connection's own error.
        return whole.empty() ? ConnectionText(conn) : whole;
    }
    std::string text;
    AddLine(text, primary);
    AddLine(text, PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
    AddLine(text, PQresultErrorField(result, PG_DIAG_MESSAGE_HINT));
    const char* context = PQresultErrorField(result, PG_DIAG_CONTEXT);
    // Row numbers are rewritten only when a copied relation was named.
    if (context && !copiedRelation.empty()) {
        AddLine(text, RowOnlyContext(context, copiedRelation, rowsBefore).c_str());
    } else {
        AddLine(text, context);
    }
    return text;
}

void check(pg_conn* conn, const pg_result* result, std::string_view table, std::string_view copiedRelation,
           long long rowsBefore) {
    if (result) {
        switch (PQresultStatus(result)) {
            case PGRES_COMMAND_OK:
            case PGRES_TUPLES_OK:
            case PGRES_SINGLE_TUPLE:
            case PGRES_COPY_IN:
            case PGRES_COPY_OUT:
                return;
            default:
                break;
        }
        // lock_not_available: the session's lock_timeout ran out.
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        // The in-use message needs a table name; without one, the server's own text is used.
        if (!table.empty() && state && std::strcmp(state, "55P03") == 0) {
            throw EDatabaseError(Format(dbaccess::msg::kTableInUse, {table}));
        }
    }
    // A null result also ends here, and ServerText then reports the connection's text.
    throw EDatabaseError(ServerText(conn, result, copiedRelation, rowsBefore));
}

}  // namespace dbaccess::postgresql
