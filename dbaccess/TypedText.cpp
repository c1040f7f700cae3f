/*
 * Picks the date, time or timestamp parser or writer by field type code. Any type other than
 * ftDate or ftTime is handled as a full date and time.
 */
#include "TypedText.h"

namespace dbaccess {

std::optional<TDateTime> ParseDateText(TFieldType type, std::string_view text) {
    switch (type) {
        case ftDate:
            return ParseDate(text);
        case ftTime:
            return ParseTime(text);
        default:
            return ParseDateTime(text);
    }
}

std::size_t WriteDateText(TFieldType type, const TDateTime& value, char* out) {
    switch (type) {
        case ftDate:
            return WriteDate(value, out);
        case ftTime:
            return WriteTime(value, out);
        default:
            return WriteDateTime(value, out);
    }
}

}  // namespace dbaccess
