/*
 * Reads the YYYYMMDD text of D fields through the engine's ISO date parser.
 */
#include "DbaseValues.h"

#include <algorithm>
#include <string>

#include "dbaccess/NumberText.h"

namespace dbaccess::dbase {

std::optional<TDateTime> ParseDbaseDate(std::string_view text) {
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), IsAsciiDigit)) return std::nullopt;
    std::string iso;
    // Reshaped as YYYY-MM-DD for ParseDate, with year 0 refused afterwards.
    iso.append(text.substr(0, 4)).append("-").append(text.substr(4, 2)).append("-").append(text.substr(6, 2));
    auto value = ParseDate(iso);
    if (value && value->year == 0) return std::nullopt;
    return value;
}

}  // namespace dbaccess::dbase
