#include "Variant.h"

namespace dbaccess {

void AssignText(TVariant& value, std::string_view text) {
    if (auto* held = std::get_if<std::string>(&value)) {
        held->assign(text);
    } else {
        value.emplace<std::string>(text);
    }
}

void AssignBytes(TVariant& value, std::string_view bytes) {
    if (auto* held = std::get_if<TBytes>(&value)) {
        held->data.assign(bytes);
    } else {
        value.emplace<TBytes>(TBytes{std::string(bytes)});
    }
}

}  // namespace dbaccess
