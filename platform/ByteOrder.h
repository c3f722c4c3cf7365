#pragma once
// Integers of a named byte order in byte buffers of any alignment: loads, stores and appends of
// 16-, 24-, 32- and 64-bit values, and the byte swaps. Files, buses and devices fix the order
// of their numbers; these keep the host's own order out of them. The loads and stores go
// through memcpy (one unaligned access and a swap after optimisation) and also work in
// constant expressions.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Platform {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "mixed-endian hosts are not supported");

constexpr uint16_t Swap16(uint16_t v) { return __builtin_bswap16(v); }
constexpr uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
constexpr uint64_t Swap64(uint64_t v) { return __builtin_bswap64(v); }

template <class T>
constexpr T SwapBytes(T v) {
    static_assert(std::is_unsigned_v<T>, "swap unsigned values");
    if constexpr (sizeof(T) == 1)
        return v;
    else if constexpr (sizeof(T) == 2)
        return Swap16(v);
    else if constexpr (sizeof(T) == 4)
        return Swap32(v);
    else
        return Swap64(v);
}

// Turns each `width`-byte element among the first `size` bytes around, in place: values of
// one byte order become the other's. A tail shorter than `width` stays as it is.
constexpr void SwapEachElement(uint8_t* bytes, size_t size, size_t width) {
    if (width == 2) {
        for (size_t i = 0; i + 2 <= size; i += 2) std::swap(bytes[i], bytes[i + 1]);
    } else if (width > 2) {
        for (size_t i = 0; i + width <= size; i += width) std::reverse(bytes + i, bytes + i + width);
    }
}

// The value of the sizeof(T) bytes at `p`, read in `order`.
template <class T>
constexpr T LoadAs(const uint8_t* p, std::endian order) {
    static_assert(std::is_unsigned_v<T>, "load unsigned values");
    if (std::is_constant_evaluated()) {
        T v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            const size_t shift = 8 * (order == std::endian::big ? sizeof(T) - 1 - i : i);
            v = T(v | T(T(p[i]) << shift));
        }
        return v;
    }
    T v;
    std::memcpy(&v, p, sizeof v);
    return order == std::endian::native ? v : SwapBytes(v);
}

// Writes `v` as sizeof(T) bytes at `p` in `order`.
template <class T>
constexpr void StoreAs(uint8_t* p, T v, std::endian order) {
    static_assert(std::is_unsigned_v<T>, "store unsigned values");
    if (std::is_constant_evaluated()) {
        for (size_t i = 0; i < sizeof(T); ++i) {
            const size_t shift = 8 * (order == std::endian::big ? sizeof(T) - 1 - i : i);
            p[i] = uint8_t(v >> shift);
        }
        return;
    }
    const T ordered = order == std::endian::native ? v : SwapBytes(v);
    std::memcpy(p, &ordered, sizeof ordered);
}

constexpr std::endian OrderOf(bool bigEndian) { return bigEndian ? std::endian::big : std::endian::little; }

constexpr uint16_t Load16(const uint8_t* p, std::endian order) { return LoadAs<uint16_t>(p, order); }
constexpr uint32_t Load32(const uint8_t* p, std::endian order) { return LoadAs<uint32_t>(p, order); }
constexpr uint64_t Load64(const uint8_t* p, std::endian order) { return LoadAs<uint64_t>(p, order); }
constexpr void Store16(uint8_t* p, uint16_t v, std::endian order) { StoreAs<uint16_t>(p, v, order); }
constexpr void Store32(uint8_t* p, uint32_t v, std::endian order) { StoreAs<uint32_t>(p, v, order); }
constexpr void Store64(uint8_t* p, uint64_t v, std::endian order) { StoreAs<uint64_t>(p, v, order); }

// Machine order: for records laid out in memory by this program.
constexpr uint16_t LoadNative16(const uint8_t* p) { return Load16(p, std::endian::native); }
constexpr uint32_t LoadNative32(const uint8_t* p) { return Load32(p, std::endian::native); }
constexpr void StoreNative16(uint8_t* p, uint16_t v) { Store16(p, v, std::endian::native); }
constexpr void StoreNative32(uint8_t* p, uint32_t v) { Store32(p, v, std::endian::native); }

constexpr uint16_t LoadBig16(const uint8_t* p) { return Load16(p, std::endian::big); }
constexpr uint32_t LoadBig32(const uint8_t* p) { return Load32(p, std::endian::big); }
constexpr uint64_t LoadBig64(const uint8_t* p) { return Load64(p, std::endian::big); }
constexpr uint16_t LoadLittle16(const uint8_t* p) { return Load16(p, std::endian::little); }
constexpr uint32_t LoadLittle32(const uint8_t* p) { return Load32(p, std::endian::little); }
constexpr uint64_t LoadLittle64(const uint8_t* p) { return Load64(p, std::endian::little); }

constexpr void StoreBig16(uint8_t* p, uint16_t v) { Store16(p, v, std::endian::big); }
constexpr void StoreBig32(uint8_t* p, uint32_t v) { Store32(p, v, std::endian::big); }
constexpr void StoreBig64(uint8_t* p, uint64_t v) { Store64(p, v, std::endian::big); }
constexpr void StoreLittle16(uint8_t* p, uint16_t v) { Store16(p, v, std::endian::little); }
constexpr void StoreLittle32(uint8_t* p, uint32_t v) { Store32(p, v, std::endian::little); }
constexpr void StoreLittle64(uint8_t* p, uint64_t v) { Store64(p, v, std::endian::little); }

// Three-byte fields (bus offsets and lengths, SCSI block addresses): the low 24 bits.
constexpr uint32_t LoadBig24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
constexpr void StoreBig24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

// Appends `v` in `order` to a byte container (std::vector<uint8_t>, std::string, ...).
template <class T, class Bytes>
void AppendAs(Bytes& out, T v, std::endian order) {
    uint8_t bytes[sizeof(T)];
    StoreAs<T>(bytes, v, order);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

template <class Bytes>
void Append16(Bytes& out, uint16_t v, std::endian order) {
    AppendAs<uint16_t>(out, v, order);
}
template <class Bytes>
void Append32(Bytes& out, uint32_t v, std::endian order) {
    AppendAs<uint32_t>(out, v, order);
}

template <class Bytes>
void AppendBig16(Bytes& out, uint16_t v) {
    Append16(out, v, std::endian::big);
}
template <class Bytes>
void AppendBig32(Bytes& out, uint32_t v) {
    Append32(out, v, std::endian::big);
}
template <class Bytes>
void AppendLittle16(Bytes& out, uint16_t v) {
    Append16(out, v, std::endian::little);
}
template <class Bytes>
void AppendLittle32(Bytes& out, uint32_t v) {
    Append32(out, v, std::endian::little);
}
template <class Bytes>
void AppendLittle64(Bytes& out, uint64_t v) {
    AppendAs<uint64_t>(out, v, std::endian::little);
}

}  // namespace Platform
