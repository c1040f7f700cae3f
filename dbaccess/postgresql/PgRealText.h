#pragma once

#include <cstddef>

namespace dbaccess::postgresql {

// The text the server's output gives a finite real, in the scientific form of
// std::to_chars ("-5.3109448e+07"): the fewest digits that lie strictly between
// the midpoints to its neighbours, the nearest to it among those, halves to
// even. (Exactly at a midpoint would do to read back the real, but the server
// leaves those out.) Writes at most 32 characters into `out`.
std::size_t WriteRealText(float value, char* out);

}  // namespace dbaccess::postgresql
