#include "camera_sdk/frame/SdkDriverState.h"

#include <locale.h>
#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/LastError.h"
#include "platform/folders/SystemFolders.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

enum class ValueKind { kIntegers, kReals };

struct FamilyKey {
    const char* suffix;
    ValueKind kind;
    int count;
};

// The keys of one family, in the order of their given flags.
const FamilyKey kFamilyKeys[SdkDriverSettings::kKeysPerFamily] = {
    {"HI-SATMATRIX", ValueKind::kIntegers, 9}, {"LO-SATMATRIX", ValueKind::kIntegers, 9},
    {"RGBMATRIX", ValueKind::kIntegers, 9},    {"MONO", ValueKind::kReals, 2},
    {"COLOR", ValueKind::kReals, 2},           {"IRMONO", ValueKind::kReals, 2},
    {"OTHERS", ValueKind::kReals, 2},          {"DAY", ValueKind::kIntegers, 3},
    {"TUNG", ValueKind::kIntegers, 3},         {"FLUOR", ValueKind::kIntegers, 3},
    {"FLASH", ValueKind::kIntegers, 3},        {"NONE", ValueKind::kIntegers, 3},
    {"TSTRTXY", ValueKind::kIntegers, 2},      {"TSTOPXY", ValueKind::kIntegers, 2},
    {"CCENTER", ValueKind::kIntegers, 2},      {"SSTRTXY", ValueKind::kIntegers, 2},
    {"SSTOPXY", ValueKind::kIntegers, 2},
};

// Where each key's values live in the record. The families' blocks differ in padding, so
// every offset is taken from its own member.
#define FAMILY_OFFSETS(m)                                                                                   \
    {                                                                                                       \
        offsetof(SdkDriverSettings, m##HiSatMatrix), offsetof(SdkDriverSettings, m##LoSatMatrix),           \
            offsetof(SdkDriverSettings, m##RgbMatrix), offsetof(SdkDriverSettings, m##Gammas[0]),           \
            offsetof(SdkDriverSettings, m##Gammas[1]), offsetof(SdkDriverSettings, m##Gammas[2]),           \
            offsetof(SdkDriverSettings, m##Gammas[3]), offsetof(SdkDriverSettings, m##Illuminants[0]),      \
            offsetof(SdkDriverSettings, m##Illuminants[1]), offsetof(SdkDriverSettings, m##Illuminants[2]), \
            offsetof(SdkDriverSettings, m##Illuminants[3]), offsetof(SdkDriverSettings, m##Illuminants[4]), \
            offsetof(SdkDriverSettings, m##Points[0]), offsetof(SdkDriverSettings, m##Points[1]),           \
            offsetof(SdkDriverSettings, m##Points[2]), offsetof(SdkDriverSettings, m##Points[3]),           \
            offsetof(SdkDriverSettings, m##Points[4])                                                       \
    }
const size_t kKeyOffsets[SdkDriverSettings::kFamilies][SdkDriverSettings::kKeysPerFamily] = {
    FAMILY_OFFSETS(m3), FAMILY_OFFSETS(m5), FAMILY_OFFSETS(m6)};
#undef FAMILY_OFFSETS

constexpr int kHiSatKey = 0;
constexpr int kLoSatKey = 1;
const char* const kFamilyPrefixes[SdkDriverSettings::kFamilies] = {"M3", "M5", "M6"};
constexpr int kMaxValues = 9;

int GivenFlagIndex(int family, int key) { return 1 + family * SdkDriverSettings::kKeysPerFamily + key; }

// Numbers are read in the "C" locale whatever the process has set.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// Reads up to `count` values separated by white space; the first text that is not a number
// stops the reading and the remaining values are 0.
template <typename T, typename Convert>
void ReadValues(const std::string& text, int count, T* out, Convert convert) {
    const char* p = text.c_str();
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        out[i] = stopped ? T(0) : convert(p, &end);
        if (!stopped && end == p) {
            stopped = true;
            out[i] = T(0);
        }
        if (!stopped) p = end;
    }
}

// Like a 32-bit long: clamped to the 32-bit range, then stored as its low 16 bits.
int16_t ToStored16(long value) {
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return int16_t(uint16_t(uint32_t(int32_t(value)) & 0xFFFFu));
}

int16_t ParseInteger(const char* p, char** end) { return ToStored16(strtol_l(p, end, 10, CLocale())); }
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

enum class RealRead { kValue, kNoNumber, kUnusable };

// One real written in plain decimal: [sign] digits [. digits] [exponent], finite and not
// negative (the reals are tone-table exponents). A text that is no number at all stops the
// reading as for integers; an infinity, NaN, a hexadecimal float, an overflow or a negative
// value is unusable.
RealRead ReadReal(const char* p, char** end, double* value) {
    *value = strtod_l(p, end, CLocale());
    if (*end == p) return RealRead::kNoNumber;
    const char* digits = p;
    while (IsCSpace(*digits)) ++digits;
    if (*digits == '+' || *digits == '-') ++digits;
    const bool decimal = (*digits >= '0' && *digits <= '9') || *digits == '.';
    const bool hexadecimal = *end - digits > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    if (!decimal || hexadecimal || !std::isfinite(*value) || std::signbit(*value)) return RealRead::kUnusable;
    return RealRead::kValue;
}

// Reals as ReadValues reads integers, but an unusable one fails the whole profile.
bool ReadReals(const std::string& text, int count, double* out) {
    const char* p = text.c_str();
    std::fill(out, out + count, 0.0);
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const RealRead read = ReadReal(p, &end, &out[i]);
        if (read == RealRead::kUnusable) return false;
        if (read == RealRead::kNoNumber) {
            out[i] = 0.0;
            return true;
        }
        p = end;
    }
    return true;
}

// Clears the borrowed text pointer however the parse ends.
class ProfileTextScope {
public:
    ProfileTextScope(SdkDriverSettings& settings, const char* text, size_t length) : settings_(settings) {
        settings_.profileText = text;
        settings_.profileLength = uint32_t(length);
    }
    ~ProfileTextScope() {
        settings_.profileText = nullptr;
        settings_.profileLength = 0;
    }
    ProfileTextScope(const ProfileTextScope&) = delete;
    ProfileTextScope& operator=(const ProfileTextScope&) = delete;

private:
    SdkDriverSettings& settings_;
};

}  // namespace

SdkDriverState::SdkDriverState() { std::memset(static_cast<void*>(&settings_), 0, sizeof settings_); }

SdkStatus SdkDriverState::Open(uint32_t flags) {
    if (flags & ~1u) return sdk_status::kBadFlags;
    settings_.openFlags = flags;
    std::memset(static_cast<void*>(&settings_), 0, offsetof(SdkDriverSettings, reserved));
    std::memset(settings_.given, 0, sizeof settings_.given);
    LoadDefaults();
    if (ParseProfile() == 0) return sdk_status::kOpenedWithProfile;
    LoadDefaults();
    return sdk_status::kOpenedWithDefaults;
}

void SdkDriverState::LoadDefaults() { settings_.SetBuiltInConstants(); }

SdkStatus SdkDriverState::ParseProfile() {
    std::string text;
    if (const SdkStatus status = ReadProfileFile(&text); status != 0) return status;
    return ParseProfileText(text.data(), text.size());
}

SdkStatus SdkDriverState::ReadProfileFile(std::string* text) const {
    std::string path = Platform::SystemFolder();
    if (path.empty()) return SdkStatus{Platform::kErrorPathNotFound};
    SdkFile file;
    if (const SdkStatus status = file.InitWithFolder(path); status != 0) return status;
    if (const SdkStatus status = file.MakePath(&path, kProfileName); status != 0) return status;
    if (const SdkStatus status = file.Open(path, SdkFile::kModeRead); status != 0) return status;
    uint32_t size = 0;
    if (file.GetSize(&size) != 0 || size == 0) return sdk_status::kProfileEmpty;
    if (size > kMaxProfileBytes) return sdk_status::kNoMemory;
    try {
        text->assign(size, '\0');
    } catch (const std::bad_alloc&) {
        return sdk_status::kNoMemory;
    }
    uint32_t got = 0;
    if (const SdkStatus status = file.Read(text->data(), size, &got); status != 0) return status;
    text->resize(got);  // a file that shrank since its size was taken is parsed as it now is
    sdk_status::Ignore(file.Close(), "the file was only read");
    return sdk_status::kOk;
}

SdkStatus SdkDriverState::ParseProfileText(const char* text, size_t length) {
    const ProfileTextScope scope(settings_, text, length);
    const char* const end = text + length;
    const char* p = text;
    while (p != end) {  // an empty text may come without a buffer
        const auto* open = static_cast<const char*>(std::memchr(p, '[', size_t(end - p)));
        if (!open) break;
        const char* keyStart = open + 1;
        const auto* close = static_cast<const char*>(std::memchr(keyStart, ']', size_t(end - keyStart)));
        if (!close) break;
        const char* valueStart = close + 1;
        const auto* lineEnd = static_cast<const char*>(std::memchr(valueStart, '\n', size_t(end - valueStart)));
        if (!lineEnd) return kTruncatedValueLine;
        p = lineEnd;

        const size_t keyLength = size_t(close - keyStart);
        if (keyLength > kMaxKeyLength) continue;  // no key is that long: unknown, skipped
        const size_t valueLength = std::min(size_t(lineEnd - valueStart), kMaxValueLength);
        const SdkStatus status = StoreEntry(std::string(keyStart, keyLength), std::string(valueStart, valueLength));
        if (status != 0) return status;
    }
    UseHighMatrixWhereNoLowWasGiven();
    return sdk_status::kOk;
}

SdkStatus SdkDriverState::StoreEntry(const std::string& key, const std::string& values) {
    if (key == "VERSION") {
        settings_.given[0] = 1;
        double version = 0;
        if (!ReadReals(values, 1, &version)) return kUnusableReal;
        return version == 1.0 ? sdk_status::kOk : kUnsupportedVersion;
    }
    for (int family = 0; family < SdkDriverSettings::kFamilies; ++family) {
        if (key.compare(0, 2, kFamilyPrefixes[family]) != 0) continue;
        for (int k = 0; k < SdkDriverSettings::kKeysPerFamily; ++k) {
            const FamilyKey& entry = kFamilyKeys[k];
            if (key.compare(2, std::string::npos, entry.suffix) != 0) continue;
            auto* target = reinterpret_cast<unsigned char*>(&settings_) + kKeyOffsets[family][k];
            if (entry.kind == ValueKind::kIntegers) {
                int16_t read[kMaxValues];
                ReadValues(values, entry.count, read, ParseInteger);
                std::memcpy(target, read, sizeof(int16_t) * size_t(entry.count));
            } else {
                double read[kMaxValues];
                if (!ReadReals(values, entry.count, read)) return kUnusableReal;
                std::memcpy(target, read, sizeof(double) * size_t(entry.count));
            }
            settings_.given[GivenFlagIndex(family, k)] = 1;
            return sdk_status::kOk;
        }
    }
    return sdk_status::kOk;  // unknown keys are skipped
}

void SdkDriverState::UseHighMatrixWhereNoLowWasGiven() {
    auto* record = reinterpret_cast<unsigned char*>(&settings_);
    for (int family = 0; family < SdkDriverSettings::kFamilies; ++family) {
        if (settings_.given[GivenFlagIndex(family, kLoSatKey)]) continue;
        std::memcpy(record + kKeyOffsets[family][kLoSatKey], record + kKeyOffsets[family][kHiSatKey],
                    9 * sizeof(int16_t));
    }
}

}  // namespace TethrixSdk
