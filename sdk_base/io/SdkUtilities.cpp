#include "sdk_base/io/SdkUtilities.h"

#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"

namespace TethrixSdk {

namespace {

struct ModelRow {
    const char* name;
    int32_t id;
    int32_t family;
};

// Searched in this order: a longer name must come before any shorter name it begins with.
constexpr ModelRow kModels[] = {
    {"TLXE1", 1, 0},    {"TLXE2V", 3, 0},  {"TLXE2", 2, 0},    {"TLXE3V", 5, 0},   {"TLXE3", 4, 0},   {"TLXE4", 6, 0},
    {"ALTQMA", 7, 0},   {"ALTTLXP", 8, 0}, {"ALTTLXQ", 9, 0},  {"ALTTLXR", 10, 0}, {"QRS1", 9, 0},    {"TLXB1C", 11, 1},
    {"ALT DXC", 12, 1}, {"TLXB2C", 14, 1}, {"ALT DYC", 15, 1}, {"TLXB2M", 20, 1},  {"TLXC1C", 16, 3}, {"TLXC2C", 17, 3},
    {"TLXC2M", 19, 3},  {"TLXA1C", 13, 2}, {"TLXA2C", 18, 2},  {"TLXC1X", 21, 3},  {"TLXB1X", 22, 1},
};

constexpr size_t kFindNoCaseLimit = 511;

unsigned char Upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

bool StartsWithText(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool MatchesAt(const char* text, const char* pattern) {
    for (; *pattern; ++text, ++pattern) {
        if (*text == '\0' || Upper(*text) != Upper(*pattern)) return false;
    }
    return true;
}

uint32_t Combined(uint16_t date, uint16_t time) { return (uint32_t(date) << 16) | time; }

}  // namespace

void BusyWaitMs(uint32_t ms) { Platform::BusyWaitMs(ms); }

void* BigEndian32InPlace(void* bytes) {
    auto* b = static_cast<uint8_t*>(bytes);
    Platform::StoreNative32(b, Platform::LoadBig32(b));
    return bytes;
}

void* BigEndian16InPlace(void* bytes) {
    auto* b = static_cast<uint8_t*>(bytes);
    Platform::StoreNative16(b, Platform::LoadBig16(b));
    return bytes;
}

int32_t LookUpModel(const char* modelName, int32_t* reserved, int32_t* modelId) {
    if (modelId) *modelId = 0;
    if (!modelName) return kSdkFamilyUnknown;
    for (const ModelRow& row : kModels) {
        if (StartsWithText(modelName, row.name)) {
            if (modelId) *modelId = row.id;
            if (reserved) *reserved = 0;
            return row.family;
        }
    }
    return kSdkFamilyUnknown;
}

int32_t LastIndexOfChar(const char* text, char c) {
    const char* last = std::strrchr(text, c);
    return (last && c != '\0') ? int32_t(last - text) : -1;
}

int32_t FindNoCase(const char* text, const char* pattern) {
    const size_t length = strnlen(text, kFindNoCaseLimit + 1);
    if (length > kFindNoCaseLimit) return -1;
    for (size_t i = 0; i <= length; ++i) {
        if (MatchesAt(text + i, pattern)) return int32_t(i);
    }
    return -1;
}

int32_t CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = Upper(*a);
        const unsigned char y = Upper(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == '\0') return 0;
    }
}

void NormalizeDosTimes(uint16_t* date1, uint16_t* time1, uint16_t* date2, uint16_t* time2) {
    const bool ignore1 = *date1 <= kSdkDosDate1990;
    const bool ignore2 = *date2 <= kSdkDosDate1990;
    uint16_t date = 0;
    uint16_t time = 0;
    if (ignore1 && ignore2) {
        date = kSdkDosDate1990;
    } else if (ignore2 || (!ignore1 && Combined(*date1, *time1) <= Combined(*date2, *time2))) {
        date = *date1;
        time = *time1;
    } else {
        date = *date2;
        time = *time2;
    }
    *date1 = *date2 = date;
    *time1 = *time2 = time;
}

}  // namespace TethrixSdk
