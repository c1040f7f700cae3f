/*
 * Wraps the client library's entry point and status vectors: TFbStatus reads the error vector for
 * codes and text, and Check turns a failure into EDatabaseError, naming the table when another
 * connection's lock blocked the call.
 */
#include "FbHandle.h"

#include <ibase.h>

#include "dbaccess/Errors.h"
#include "dbaccess/Messages.h"

namespace dbaccess::firebird {

Firebird::IMaster* Master() {
    // Fetched once, on the first call, and kept for the life of the process.
    static Firebird::IMaster* master = Firebird::fb_get_master_interface();
    return master;
}

long TFbStatus::ErrorCode() const {
    if (!Failed()) return 0;
    const ISC_STATUS* vector = m_wrapper.getErrors();
    return vector[0] == isc_arg_gds ? static_cast<long>(vector[1]) : 0;
}

bool TFbStatus::Has(long code) const {
    if (!Failed()) return false;
    const ISC_STATUS* vector = m_wrapper.getErrors();
    // Steps over kind/value pairs up to isc_arg_end, matching codes only at isc_arg_gds entries.
    for (std::size_t i = 0; vector[i] != isc_arg_end;) {
        const ISC_STATUS kind = vector[i];
        if (kind == isc_arg_gds && vector[i + 1] == code) return true;
        // Strings with a length take two places after their kind.
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

std::string TFbStatus::Text() const {
    char buffer[4096];
    unsigned length = Master()->getUtilInterface()->formatStatus(buffer, sizeof buffer,
                                                                 const_cast<Firebird::CheckStatusWrapper*>(&m_wrapper));
    // Capped one below the buffer: a reported length of 5000 keeps 4095 bytes.
    std::string text(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void TFbStatus::Check(std::string_view table) {
    if (!Failed()) return;
    if (!table.empty() && (Has(isc_lock_conflict) || Has(isc_lock_timeout) || Has(isc_deadlock))) {
        // The text is built before Clear wipes the errors, and the status is cleared so the object
        // can serve another call.
        std::string text = Format(msg::kTableInUse, {table});
        Clear();
        throw EDatabaseError(text);
    }
    std::string text = Text();
    Clear();
    throw EDatabaseError(text);
}

bool IsConnectionLost(const TFbStatus& status) {
    return status.Has(isc_network_error) || status.Has(isc_net_read_err) || status.Has(isc_net_write_err) ||
           status.Has(isc_att_shutdown) || status.Has(isc_shutdown) || status.Has(isc_conn_lost);
}

}  // namespace dbaccess::firebird
