#pragma once
// A scripted fault of the simulated SCSI bus: {match, action, times}. A rule acts on the
// commands it matches, from the n-th match on (occurrence, 1-based; 0 from the first), for
// `times` commands; then the bus behaves normally again.
#include <array>
#include <cstdint>
#include <optional>

namespace simscsi {

struct ScsiFaultMatch {
    int opcode = -1;                                              // CDB byte 0
    int subType = -1;                                             // byte 1 of 0xEE
    std::optional<std::array<uint8_t, 4>> selector;               // bytes 1-4 of 0xEF
    std::array<uint8_t, 4> selectorMask{0xFF, 0xFF, 0xFF, 0xFF};  // the selector's bits compared
    int64_t lbaFirst = -1;  // READ/WRITE/VERIFY(10) ranges that overlap [lbaFirst, lbaLast]
    int64_t lbaLast = -1;
    int adapter = -1;
    int target = -1;
    uint32_t occurrence = 0;
    // Data in: the rule passes over matching requests until their data-in lengths would
    // pass this many bytes in all (0: no count).
    uint64_t afterBytes = 0;
};

enum class ScsiFaultKind {
    kBusy,            // target status 8
    kCheckCondition,  // sense byte 2 = value (flag bits included), information field
    kAdapterStatus,   // host adapter status = value
    kSrbStatus,       // request status = value (2, 0x82, 0xE0, 0xE6 ...)
    kUnderrun,        // adapter status 0x12, `residual` bytes missing
    kNeverComplete,   // the device runs it, the completion never comes
    kDelay,           // the completion comes `delayMs` later; an abort cancels it
    kLateAfterAbort,  // the completion comes `delayMs` later even after an abort
    kRemoveTarget,    // the device leaves the bus before it answers (selection time-out)
};

struct ScsiFaultAction {
    ScsiFaultKind kind = ScsiFaultKind::kBusy;
    uint8_t value = 0;
    int64_t information = -1;
    uint32_t residual = 0;
    uint32_t delayMs = 0;
    // The camera takes a picture once it has run the command (a fault that runs it), whatever
    // becomes of the answer: a new picture that comes while the host waits.
    bool pictureAfter = false;
};

struct ScsiFaultRule {
    ScsiFaultMatch match;
    ScsiFaultAction action;
    uint32_t times = 1;
};

}  // namespace simscsi
