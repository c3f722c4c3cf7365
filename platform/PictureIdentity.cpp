#include "platform/PictureIdentity.h"

#include <ctime>
#include <vector>

#include "platform/FileHandle.h"

namespace Platform {

namespace {

constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr uint32_t kReadBlock = 1 << 16;

}  // namespace

void FingerprintBuilder::Add(const void* bytes, size_t count) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    for (size_t index = 0; index < count; ++index) fingerprint_.hash = (fingerprint_.hash ^ at[index]) * kFnvPrime;
    fingerprint_.size += count;
}

std::optional<Fingerprint> FingerprintOfFile(const std::string& path) {
    FileHandle in = CreateFile(path, FileAccess::kRead, FileDisposition::kOpenExisting);
    if (!in.IsValid()) return std::nullopt;
    FingerprintBuilder builder;
    std::vector<uint8_t> block(kReadBlock);
    for (;;) {
        uint32_t got = 0;
        if (!ReadFile(in, block.data(), kReadBlock, &got)) return std::nullopt;
        builder.Add(block.data(), got);
        if (got < kReadBlock) return builder.Result();
    }
}

Listing Listing::FromDos(uint64_t size, uint16_t date, uint16_t time) {
    std::tm parts{};
    parts.tm_year = 80 + (date >> 9);
    parts.tm_mon = ((date >> 5) & 0x0F) - 1;
    parts.tm_mday = date & 0x1F;
    parts.tm_hour = time >> 11;
    parts.tm_min = (time >> 5) & 0x3F;
    parts.tm_sec = (time & 0x1F) * 2;
    std::tm normal = parts;
    const int64_t seconds = int64_t(timegm(&normal));
    // Every real DOS time lies after 1980 and comes back as it was; other words keep apart below 0.
    const bool real = normal.tm_year == parts.tm_year && normal.tm_mon == parts.tm_mon &&
                      normal.tm_mday == parts.tm_mday && normal.tm_hour == parts.tm_hour &&
                      normal.tm_min == parts.tm_min && normal.tm_sec == parts.tm_sec;
    return Listing{size, real ? seconds : -1 - (int64_t(date) << 16 | time)};
}

ListingSays Compare(const Listing& now, const PictureIdentity& known) {
    if (!known.listed && !known.bytes) return ListingSays::kBytesTell;
    const uint64_t size = known.listed ? known.listed->size : known.bytes->size;
    if (now.size != size) return ListingSays::kAnother;
    if (!known.listed) return ListingSays::kBytesTell;
    if (now.time == known.listed->time) return ListingSays::kAlike;
    return known.bytes ? ListingSays::kBytesTell : ListingSays::kAnother;
}

}  // namespace Platform
