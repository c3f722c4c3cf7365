#pragma once
// The status codes of the SDK and of the raw image layer: one status type and one name for each
// value, from the table SdkStatus.def. 0 is success. Codes of other numberings travel in the same
// type unchanged: Win32 error codes of the file layer, ASPI statuses, a source's own answers (such
// as the busy answer 0x1F0000) and the IEEE-1394 layer's 32-bit codes (FireStatus.h).
#include <cstdint>
#include <ostream>
#include <string_view>

namespace TethrixSdk {

// A status is a type of its own, so that it is neither mistaken for a count nor dropped unread. It
// is made from a constant code (the table's names below, or SdkStatus{code} for a code of another
// numbering known when compiling), or through FromCode from a code known only at run time. In a
// condition it is true when it is a failure (not 0). The C interface returns a status as int32_t:
// ToCode and FromCode convert at that boundary.
// clang 14 crashes on a function that returns two immediate calls of a constructor; there the
// constant-code check is left to g++, which builds every source too.
#if defined(__clang__) && __clang_major__ < 15
#define TETHRIX_STATUS_FROM_CONSTANT constexpr
#else
#define TETHRIX_STATUS_FROM_CONSTANT consteval
#endif

class [[nodiscard]] SdkStatus {
public:
    constexpr SdkStatus() = default;
    explicit TETHRIX_STATUS_FROM_CONSTANT SdkStatus(int32_t code) : code_(code) {}

    constexpr explicit operator bool() const { return code_ != 0; }
    constexpr int32_t Code() const { return code_; }

    friend constexpr bool operator==(SdkStatus, SdkStatus) = default;
    friend constexpr bool operator==(SdkStatus status, int32_t code) { return status.code_ == code; }

    static constexpr SdkStatus FromRuntimeCode(int32_t code) {
        SdkStatus status;
        status.code_ = code;
        return status;
    }

private:
    int32_t code_ = 0;
};

#undef TETHRIX_STATUS_FROM_CONSTANT

constexpr int32_t ToCode(SdkStatus status) { return status.Code(); }

constexpr SdkStatus FromCode(int32_t code) { return SdkStatus::FromRuntimeCode(code); }

namespace sdk_status {

#define SDK_STATUS(name, value, meaning) inline constexpr SdkStatus name{value};
#include "sdk_base/status/SdkStatus.def"
#undef SDK_STATUS

// The meaning of a status in the table, or "an unknown status" for a code the table does not list.
constexpr std::string_view Text(SdkStatus status) {
    switch (ToCode(status)) {
#define SDK_STATUS(name, value, meaning) \
    case value:                          \
        return meaning;
#include "sdk_base/status/SdkStatus.def"
#undef SDK_STATUS
    }
    return "an unknown status";
}

// A JPEG decode that finished with warnings: its data is usable.
inline bool IsJpegWarning(SdkStatus status) {
    return status == kJpegOneWarning || status == kJpegSomeWarnings || status == kJpegManyWarnings;
}

// A status the caller has no use for. The reason is written at the call, so that a reader sees why
// the failure changes nothing: a clean-up after an earlier failure that is already being reported,
// the close of a file that was only read.
constexpr void Ignore(SdkStatus, std::string_view /*why*/) {}

// A status that cannot be a failure where it is made, for the reason written at the call (a list
// that exists is sorted): a failure there is a defect, and the process ends with the status's text
// and the reason, in every build.
void CantFail(SdkStatus status, std::string_view why);

}  // namespace sdk_status

// A status in a log or a test's message: its code in hexadecimal and its meaning.
inline std::ostream& operator<<(std::ostream& out, SdkStatus status) {
    const std::ios_base::fmtflags flags = out.flags();
    out << "0x" << std::hex << std::uppercase << ToCode(status) << " (" << sdk_status::Text(status) << ")";
    out.flags(flags);
    return out;
}

// How a test failure shows a status.
inline void PrintTo(SdkStatus status, std::ostream* out) { *out << status; }

}  // namespace TethrixSdk
