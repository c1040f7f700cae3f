#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The hexadecimal texts of the server's types: a uuid's, and bytea's hex form.
namespace dbaccess::postgresql {

// A uuid's text in the forms the server reads (32 hexadecimal digits, a hyphen
// after any group of four, the whole in braces or not) into its 16 bytes;
// false for any other text.
bool ParseUuid(std::string_view text, std::uint8_t (&bytes)[16]);
// The text the server writes for a uuid's 16 bytes, into `text`.
void WriteUuidText(std::string_view bytes, std::string& text);

// bytea's hex form (\x and two digits a byte) into its bytes; false for any
// other text.
bool ParseByteaHex(std::string_view text, std::string& bytes);
// Appends bytea's hex form of `bytes`, its backslash escaped for a text COPY.
void AppendByteaHex(std::string_view bytes, std::string& line);

}  // namespace dbaccess::postgresql
