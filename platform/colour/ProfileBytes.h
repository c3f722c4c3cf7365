#pragma once
// Reading and checking profile bytes before lcms2 sees them.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/colour/TcmsProfile.h"

namespace Platform::cms {

// Reads at most `limit` bytes of a regular file; 3003 (system text kept) or 3013 on failure.
int32_t ReadProfileFile(const char* path, uint64_t limit, std::vector<uint8_t>* bytes);
// Checks the bytes and opens the profile they hold (3004, 3005 or 3013 on failure).
int32_t MakeProfile(const std::shared_ptr<TcmsInstance>& instance, const uint8_t* bytes, uint64_t length,
                    std::shared_ptr<TcmsProfile>* out);

constexpr uint64_t kWholeFile = UINT64_MAX;

}  // namespace Platform::cms
