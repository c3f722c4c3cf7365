#pragma once
// Small stateless helpers shared by the SDK's sources, camera classes and image layer.
#include <cstdint>

namespace TethrixSdk {

// Family numbers of the camera model table.
enum SdkModelFamily : int32_t {
    kSdkFamilyOlderBodies = 0,
    kSdkFamilyTlxB = 1,
    kSdkFamilyTlxA = 2,
    kSdkFamilyTlxC = 3,
    kSdkFamilyUnknown = 4,
};

// Occupies the thread for `ms` milliseconds of the platform clock (a test clock returns at once).
void BusyWaitMs(uint32_t ms);

// Replace big-endian bytes by the value in host order; return the same pointer.
void* BigEndian32InPlace(void* bytes);
void* BigEndian16InPlace(void* bytes);

// The family of the first table row whose name begins `modelName` (null: no match); 4 when none.
// `reserved` (required) gets the row's reserved word, `modelId` (may be null) its id, 0 when none.
int32_t LookUpModel(const char* modelName, int32_t* reserved, int32_t* modelId);

// Index of the last `c` in `text`, -1 when none.
int32_t LastIndexOfChar(const char* text, char c);
// Index of the first occurrence of `pattern` in `text` regardless of ASCII case; -1 when none,
// and for a text over 511 characters. Neither input is changed.
int32_t FindNoCase(const char* text, const char* pattern);
// Compares the texts after ASCII upper-casing, as unsigned bytes, in full: -1, 0 or 1.
int32_t CompareNoCase(const char* a, const char* b);

// Gives both DOS date/time pairs the earlier of the two, ignoring dates at or before
// 1 January 1990 (0x1421); both ignored gives 1 January 1990 00:00:00.
void NormalizeDosTimes(uint16_t* date1, uint16_t* time1, uint16_t* date2, uint16_t* time2);

constexpr uint16_t kSdkDosDate1990 = 0x1421;

}  // namespace TethrixSdk
