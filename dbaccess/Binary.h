#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

// Numbers in the byte orders that files and wire formats keep them in, read
// from the first sizeof(T) bytes of `bytes`, which must hold that many.
namespace dbaccess {

namespace binary_detail {

template <std::size_t Size>
using TUnsignedOfSize = std::conditional_t<
    Size == 1, std::uint8_t,
    std::conditional_t<Size == 2, std::uint16_t, std::conditional_t<Size == 4, std::uint32_t, std::uint64_t>>>;

template <typename T>
constexpr T FromBits(TUnsignedOfSize<sizeof(T)> bits) {
    return std::bit_cast<T>(bits);
}

// The bits with their bytes in the other order.
template <typename TBits>
constexpr TBits Swapped(TBits bits) {
    if constexpr (sizeof(TBits) == 1) return bits;
    if constexpr (sizeof(TBits) == 2) return __builtin_bswap16(bits);
    if constexpr (sizeof(TBits) == 4) return __builtin_bswap32(bits);
    if constexpr (sizeof(TBits) == 8) return __builtin_bswap64(bits);
}

// A byte copy and a swap, which the compiler makes one load or store: the
// loops of the constant forms below stay loops at -O2, and these run for every
// value of a PostgreSQL row.
inline constexpr bool kBigEndianIsNative = std::endian::native == std::endian::big;

}  // namespace binary_detail

// Little-endian: the least significant byte first (dBASE, FoxPro, x86).
template <typename T>
    requires(std::integral<T> || std::floating_point<T>)
constexpr T LoadLe(std::string_view bytes) {
    binary_detail::TUnsignedOfSize<sizeof(T)> bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) bits = static_cast<decltype(bits)>(bits << 8 | static_cast<unsigned char>(bytes[i]));
    return binary_detail::FromBits<T>(bits);
}

// Big-endian: the most significant byte first (network order, PostgreSQL's binary forms).
template <typename T>
    requires(std::integral<T> || std::floating_point<T>)
constexpr T LoadBe(std::string_view bytes) {
    binary_detail::TUnsignedOfSize<sizeof(T)> bits = 0;
    if (!std::is_constant_evaluated()) {
        std::memcpy(&bits, bytes.data(), sizeof bits);
        if constexpr (!binary_detail::kBigEndianIsNative) bits = binary_detail::Swapped(bits);
        return binary_detail::FromBits<T>(bits);
    }
    for (std::size_t i = 0; i < sizeof(T); ++i) bits = static_cast<decltype(bits)>(bits << 8 | static_cast<unsigned char>(bytes[i]));
    return binary_detail::FromBits<T>(bits);
}

// The bytes of `value` in big-endian order into `out`, which holds sizeof(T).
template <typename T>
    requires(std::integral<T> || std::floating_point<T>)
constexpr void StoreBe(T value, char* out) {
    auto bits = std::bit_cast<binary_detail::TUnsignedOfSize<sizeof(T)>>(value);
    if (!std::is_constant_evaluated()) {
        if constexpr (!binary_detail::kBigEndianIsNative) bits = binary_detail::Swapped(bits);
        std::memcpy(out, &bits, sizeof bits);
        return;
    }
    for (std::size_t i = sizeof(T); i-- > 0;) {
        out[i] = static_cast<char>(bits & 0xFF);
        bits = static_cast<decltype(bits)>(bits >> 8);
    }
}

}  // namespace dbaccess
