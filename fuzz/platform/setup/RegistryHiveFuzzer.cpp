// Hive files from disk, damaged in any way: a hive that parses writes back to the same bytes,
// and anything else is refused without reading beyond the input. Inputs whose first byte is odd
// get a header with a matching size and checksum, so that the records behind it are explored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ByteOrder.h"
#include "platform/RegistryHive.h"

using Platform::registry::RegistryHive;

namespace {

uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// The header for `body`: magic, body size, checksum, key count.
std::string Framed(uint32_t keyCount, std::string_view body) {
    std::string out = "TXHIVE01";
    Platform::AppendLittle64(out, body.size());
    Platform::AppendLittle32(out, Crc32(body));
    Platform::AppendLittle32(out, keyCount);
    return out.append(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size >= 2 && (data[0] & 1)) bytes = Framed(data[1] % 8, bytes.substr(2));
    const auto hive = RegistryHive::Parse(bytes);
    if (!hive) return 0;
    const std::string again = hive->Serialise();
    const auto reparsed = RegistryHive::Parse(again);
    if (!reparsed || reparsed->Serialise() != again) std::abort();
    hive->ForEachValue([&](const std::string& path, const std::string& name, uint32_t type, const std::string&) {
        if (type != ~0u && !hive->FindValue(path, name)) std::abort();
        if (!hive->HasKey(path)) std::abort();
    });
    return 0;
}
