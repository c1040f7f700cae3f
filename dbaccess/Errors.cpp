#include "Errors.h"

#include <string_view>

namespace dbaccess {

namespace {

// A message travels as an exception's C string, which a NUL byte would cut; a
// name or value that holds one shows it as "\0" instead.
void AppendVisible(std::string& result, std::string_view text) {
    for (std::size_t at; (at = text.find('\0')) != std::string_view::npos;) {
        result.append(text.substr(0, at));
        result.append("\\0");
        text.remove_prefix(at + 1);
    }
    result.append(text);
}

}  // namespace

std::string Format(const char* pattern, std::initializer_list<std::string_view> args) {
    std::string result;
    std::string_view rest(pattern);
    auto next = args.begin();
    for (std::size_t at; (at = rest.find("%s")) != std::string_view::npos;) {
        result.append(rest.substr(0, at));
        if (next != args.end()) AppendVisible(result, *next++);
        rest.remove_prefix(at + 2);
    }
    result.append(rest);
    return result;
}

}  // namespace dbaccess
