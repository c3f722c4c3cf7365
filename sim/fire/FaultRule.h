#pragma once
// One rule of a simulated camera's fault script: what it matches, what it does, how often.
#include <cstdint>
#include <optional>

namespace simfire {

enum class FaultAction {
    kCameraError,         // resp 0, sbp_status `sbpStatus` (0xFF by default), `code` in q2
    kStatusPair,          // resp `resp`, sbp_status `sbpStatus`, q2 = `code`
    kDropStatus,          // no status at all
    kDuplicateStatus,     // the status written twice
    kDelayStatus,         // the status `delayMs` later
    kWrongRangeId,        // the status names another range id
    kWrongOrbAddress,     // the status names another ORB address
    kShortData,           // only `bytes` bytes of the data phase reach the host
    kCorruptXor,          // the data check word is wrong
    kResetBeforeStatus,   // a bus reset instead of the status
    kResetAfterBytes,     // `bytes` bytes of data, then a bus reset
    kUnplugDuringData,    // `bytes` bytes of data, then the camera leaves the bus (and comes
                          // back with what it holds after `delayMs`, when that is not 0)
    kFailCsrWrite,        // the host's write to the matched register fails with `code`
    kLeaveBeforeRunning,  // the camera leaves the bus instead of running the command (and
                          // comes back after `delayMs`, when that is not 0)
    // Budget rules: data goes out as usual until `bytes` bytes were sent over all matched
    // commands (give them `times` enough); the command that passes the budget sends what is
    // left of it and then the camera leaves the bus, or the bus resets; or it fails with `code`.
    kLeaveAfterTotal,
    kResetAfterTotal,
    kFailAfterTotal,
};

struct FaultRule {
    // What the rule matches; an unset field matches anything. A rule with `occurrence` n
    // matches only the n-th (1-based) command that the other fields match.
    std::optional<uint8_t> opcode;       // command ORBs: descriptor byte 0
    std::optional<uint16_t> subCommand;  // 0xE6/0xE7: the descriptor's id
    std::optional<uint32_t> function;    // management ORBs: 0 login, 3 reconnect, 7 logout
    std::optional<uint32_t> csrOffset;   // kFailCsrWrite: register offset from the command agent
    std::optional<uint32_t> occurrence;

    FaultAction action = FaultAction::kCameraError;
    uint32_t code = 0;
    uint32_t resp = 0;
    uint32_t sbpStatus = 0xFF;
    uint32_t delayMs = 0;
    uint32_t bytes = 0;
    uint32_t times = 1;  // uses left; then the camera behaves normally again
    // The camera takes a picture once it has run the matched command, whatever becomes of its
    // answer: a new picture that comes while the host waits (it takes the first free name).
    bool pictureAfter = false;
    // Its time (seconds since 1970) when set; else the camera's clock gives it.
    std::optional<uint32_t> pictureTime;

    uint32_t seen = 0;  // matches counted so far (for `occurrence`)
};

// Rules for the usual cases.
inline FaultRule CameraErrorOn(uint8_t opcode, uint32_t code, uint32_t times = 1) {
    FaultRule r;
    r.opcode = opcode;
    r.code = code;
    r.times = times;
    return r;
}
inline FaultRule ActionOn(uint8_t opcode, FaultAction action, uint32_t times = 1) {
    FaultRule r;
    r.opcode = opcode;
    r.action = action;
    r.times = times;
    return r;
}

}  // namespace simfire
