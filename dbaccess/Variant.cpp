#include "Variant.h"

namespace dbaccess {

namespace {

// A buffer kept for reuse may once have held a very large value; it is given
// back rather than kept at many times the size of what it holds now.
constexpr std::size_t kKeptRoom = 1 << 20;

bool KeepsRoomFor(const std::string& held, std::size_t size) {
    return held.capacity() <= kKeptRoom || held.capacity() / 2 <= size;
}

}  // namespace

void AssignText(TVariant& value, std::string_view text) {
    if (auto* held = std::get_if<std::string>(&value); held && KeepsRoomFor(*held, text.size())) {
        held->assign(text);
    } else {
        value.emplace<std::string>(text);
    }
}

void AssignBytes(TVariant& value, std::string_view bytes) {
    if (auto* held = std::get_if<TBytes>(&value); held && KeepsRoomFor(held->data, bytes.size())) {
        held->data.assign(bytes);
    } else {
        value.emplace<TBytes>(TBytes{std::string(bytes)});
    }
}

std::optional<TDecimal> DecimalOfValue(const TVariant& value) {
    if (auto* text = std::get_if<std::string>(&value)) return ParseDecimal(*text);
    if (auto* real = std::get_if<double>(&value)) return DecimalFromDouble(*real);
    if (auto* bcd = std::get_if<TBcd>(&value)) return ParseDecimal(FormatBcd(*bcd));
    if (auto* small = std::get_if<std::int32_t>(&value)) return ParseDecimal(std::to_string(*small));
    if (auto* big = std::get_if<std::int64_t>(&value)) return ParseDecimal(std::to_string(*big));
    return std::nullopt;
}

}  // namespace dbaccess
