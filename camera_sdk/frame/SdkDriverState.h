#pragma once
// The SDK's processing constants: the built-in defaults, overridden by the profile file
// "ZOZOD.prf" in the system folder when that file is there and well formed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk_base/source/SdkDriverSettings.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkDriverState {
public:
    // Parse results.
    static constexpr SdkStatus kTruncatedValueLine{1};
    static constexpr SdkStatus kUnsupportedVersion{2};
    // A real that is not a plain finite decimal (an infinity, NaN, a hexadecimal float), or a
    // negative one, which as a tone-table exponent would overflow the table's samples.
    static constexpr SdkStatus kUnusableReal{3};

    static constexpr const char* kProfileName = "ZOZOD.prf";
    // Keys and value lines are looked at through 255-character windows.
    static constexpr size_t kMaxKeyLength = 255;
    static constexpr size_t kMaxValueLength = 255;
    // A profile is a few kilobytes; a larger file is treated as one that cannot be held.
    static constexpr uint32_t kMaxProfileBytes = 1u << 20;

    SdkDriverState();

    // Flags 0 or 1: loads the defaults and the profile file; 0x6F03 when the file was used,
    // 0x6F02 when only the defaults are in force. Any other flag bit gives 0x411B.
    SdkStatus Open(uint32_t flags);
    const SdkDriverSettings* GetSettings() const { return &settings_; }
    static uint32_t MemorySize() { return sizeof(SdkDriverSettings); }

    void LoadDefaults();
    // Reads the profile file of the system folder and parses it: 0 or the failure.
    SdkStatus ParseProfile();
    // Parses profile text of `length` bytes (no terminator needed) over the values in force.
    SdkStatus ParseProfileText(const char* text, size_t length);
    // The whole profile file, or the failure code. Anything but a regular file (a FIFO, a
    // device, a folder) is refused with 5 by the open, which never waits.
    SdkStatus ReadProfileFile(std::string* text) const;

private:
    // Stores one key's values; 0, or the failure of a VERSION other than 1 or of an unusable real.
    SdkStatus StoreEntry(const std::string& key, const std::string& values);
    void UseHighMatrixWhereNoLowWasGiven();

    SdkDriverSettings settings_;
};

static_assert(sizeof(SdkDriverState) == sizeof(SdkDriverSettings));

}  // namespace TethrixSdk
