#pragma once
// SHA-256 of a byte string, as lower-case hexadecimal: copies are compared by digest, so that a
// failing check prints two short texts instead of megabytes.
#include <cstdint>
#include <string>
#include <vector>

namespace coretest {

std::string Sha256(const uint8_t* data, size_t size);
inline std::string Sha256(const std::vector<uint8_t>& bytes) { return Sha256(bytes.data(), bytes.size()); }
inline std::string Sha256(const std::string& bytes) {
    return Sha256(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace coretest
