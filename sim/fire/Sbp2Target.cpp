#include "sim/fire/Sbp2Target.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "sim/studio/BusTime.h"

namespace simfire {
namespace {

uint64_t AddressOf(uint32_t high, uint32_t low) { return (uint64_t(high & 0xFFFF) << 32) | low; }

std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(v));
    return text;
}

uint32_t DataCheck(const std::vector<uint8_t>& data) {
    uint32_t x = 0;
    for (size_t i = 0; i + 4 <= data.size(); i += 4) x ^= Platform::LoadBig32(&data[i]);
    return x;
}

constexpr uint32_t kFunctionLogin = 0;
constexpr uint32_t kFunctionReconnect = 3;
constexpr uint32_t kFunctionLogout = 7;
constexpr uint32_t kDirectionFromCamera = 0x08000000;
constexpr uint32_t kSbpLoginRefused = 4;
constexpr uint32_t kSbpLoginIdUnknown = 10;

}  // namespace

Sbp2Target::Sbp2Target(FireLink& link, CameraConfig& config, TlxCommandSet& commands)
    : link_(link),
      config_(config),
      commands_(commands),
      rom_(config.rom.Quadlets()),
      faults_(config.faults.begin(), config.faults.end()) {}

uint64_t Sbp2Target::ManagementAgentAddress() const {
    for (uint32_t q : rom_)
        if ((q >> 24) == 0x54) return kCsrBase + 4ull * (q & 0xFFFFFF);
    return 0;
}

bool Sbp2Target::LoggedIn() {
    DropLoginWhenExpired();
    return loggedIn_;
}

void Sbp2Target::DropLoginWhenExpired() {
    if (awaitingReconnect_ && Platform::NowMs() > heldUntil_) {
        awaitingReconnect_ = false;
        loggedIn_ = false;
        link_.Log("login lapsed");
    }
}

uint32_t Sbp2Target::HostRead(uint64_t address, void* out, uint32_t length) {
    const uint64_t romEnd = kConfigRomAddress + 4ull * rom_.size();
    if (address >= kConfigRomAddress && address + length <= romEnd) {
        uint8_t bytes[4 * firegen::kConfigRomQuadlets];
        for (size_t i = 0; i < rom_.size(); ++i) Platform::StoreBig32(bytes + 4 * i, rom_[i]);
        std::memcpy(out, bytes + (address - kConfigRomAddress), length);
        return 0;
    }
    if (address == kCommandAgentAddress + kAgentStateOffset && length == 4) {
        Platform::StoreBig32(static_cast<uint8_t*>(out), loggedIn_ ? 1 : 0);
        return 0;
    }
    return kUnknownAddressError;
}

uint32_t Sbp2Target::HostWrite(uint64_t address, const uint8_t* data, uint32_t length) {
    const uint64_t agent = ManagementAgentAddress();
    if (agent && address == agent && length == 8) {
        const uint64_t orb = AddressOf(Platform::LoadBig32(data), Platform::LoadBig32(data + 4));
        link_.Schedule(0, [this, orb] { RunManagement(orb); });
        return 0;
    }
    if (address < kCommandAgentAddress || address >= kCommandAgentAddress + 0x200) return kUnknownAddressError;
    const uint32_t offset = uint32_t(address - kCommandAgentAddress);
    if (FaultRule* rule = MatchCsr(offset)) return rule->code ? rule->code : kUnknownAddressError;
    switch (offset) {
        case kAgentResetOffset:
            DropOrbList();
            ++agentResets_;
            link_.Log("AGENT_RESET");
            return 0;
        case kOrbPointerOffset: {
            if (length != 8) return kUnknownAddressError;
            const uint64_t orb = AddressOf(Platform::LoadBig32(data), Platform::LoadBig32(data + 4));
            DropOrbList();
            const uint64_t serial = orbSerial_;
            const uint64_t posted = Platform::PerformanceCounter();
            link_.Schedule(0, [this, orb, serial, posted] { FetchCommand(orb, serial, posted); });
            return 0;
        }
        case kDoorbellOffset:
            link_.Log("DOORBELL");
            doorbellsUs_.push_back(Platform::PerformanceCounter());
            if (suspendedAfter_) FollowLink(*suspendedAfter_, orbSerial_);
            return 0;
        case kUnsolicitedEnableOffset:
            armed_ = true;
            link_.Schedule(0, [this] { DeliverUnsolicited(); });
            return 0;
        case kRecordedValueOffset:
            if (length >= 4) recordedValue_ = Platform::LoadBig32(data);
            return 0;
        default:
            return kUnknownAddressError;
    }
}

void Sbp2Target::DropOrbList() {
    ++orbSerial_;
    doorbellsUs_.clear();
    suspendedAfter_.reset();
}

void Sbp2Target::OnBusReset() {
    DropOrbList();
    armed_ = false;
    if (loggedIn_) {
        awaitingReconnect_ = true;
        const uint64_t hold = config_.reconnectHoldMs >= 0 ? uint64_t(config_.reconnectHoldMs)
                                                           : 1000ull << std::min<uint32_t>(reconnectExponent_, 15);
        heldUntil_ = Platform::NowMs() + hold;
    }
}

bool Sbp2Target::ReadCommandOrb(uint64_t address, std::array<uint32_t, 8>* q) {
    uint8_t bytes[24];
    if (!link_.ReadHost(address + 8, bytes, sizeof bytes)) {
        link_.Log("ORB fetch failed at " + Hex(address));
        return false;
    }
    (*q)[0] = 0;
    (*q)[1] = 0;
    for (size_t i = 0; i < 6; ++i) (*q)[2 + i] = Platform::LoadBig32(bytes + 4 * i);
    return true;
}

void Sbp2Target::FollowLink(uint64_t orbAddress, uint64_t serial) {
    if (serial != orbSerial_) return;
    suspendedAfter_ = orbAddress;
    if (doorbellsUs_.empty()) return;
    const uint64_t posted = doorbellsUs_.front();
    doorbellsUs_.pop_front();
    uint8_t next[8];
    if (!link_.ReadHost(orbAddress, next, sizeof next)) {
        link_.Log("next_ORB read failed at " + Hex(orbAddress));
        return;
    }
    if (Platform::LoadBig32(next) & 0x80000000u) return;  // a DOORBELL without a link
    suspendedAfter_.reset();
    const uint64_t orb = AddressOf(Platform::LoadBig32(next), Platform::LoadBig32(next + 4));
    link_.Schedule(0, [this, orb, serial, posted] { FetchCommand(orb, serial, posted); });
}

bool Sbp2Target::ReadOrb(uint64_t address, std::array<uint32_t, 8>* q) {
    uint8_t bytes[32];
    if (!link_.ReadHost(address, bytes, 32)) {
        link_.Log("ORB fetch failed at " + Hex(address));
        return false;
    }
    for (size_t i = 0; i < 8; ++i) (*q)[i] = Platform::LoadBig32(bytes + 4 * i);
    return true;
}

void Sbp2Target::RunManagement(uint64_t orbAddress) {
    DropLoginWhenExpired();
    std::array<uint32_t, 8> q{};
    if (!ReadOrb(orbAddress, &q)) return;
    link_.Log("management ORB at " + Hex(orbAddress & 0xFFFFFFFFu));
    const uint32_t function = (q[4] >> 16) & 0xF;
    FaultRule* rule = MatchManagement(function);
    switch (function) {
        case kFunctionLogin:
            Login(orbAddress, q, rule);
            break;
        case kFunctionReconnect:
            Reconnect(orbAddress, q, rule);
            break;
        case kFunctionLogout:
            Logout(orbAddress, q, rule);
            break;
        default:
            link_.Log("management function " + std::to_string(function) + " ignored");
            break;
    }
}

void Sbp2Target::Login(uint64_t orbAddress, const std::array<uint32_t, 8>& q, FaultRule* rule) {
    const uint64_t fifo = AddressOf(q[6], q[7]);
    Status status;
    status.orb = orbAddress;
    if (loggedIn_ && (q[4] & 0x10000000)) {
        link_.Log("LOGIN refused: already logged in");
        status.sbpStatus = kSbpLoginRefused;
        SendStatus(fifo, status, rule, orbSerial_);
        return;
    }
    const bool refused =
        rule && (rule->action == FaultAction::kCameraError || rule->action == FaultAction::kStatusPair);
    if (!refused && !(rule && rule->action == FaultAction::kResetBeforeStatus)) {
        loginId_ = nextLoginId_++;
        loggedIn_ = true;
        awaitingReconnect_ = false;
        statusFifo_ = fifo;
        reconnectExponent_ = (q[4] >> 20) & 0xF;
        uint8_t response[12];
        Platform::StoreBig32(response, (12u << 16) | loginId_);
        Platform::StoreBig32(response + 4, uint32_t(kCommandAgentAddress >> 32));
        Platform::StoreBig32(response + 8, uint32_t(kCommandAgentAddress));
        link_.WriteHost(AddressOf(q[2], q[3]), response, 12);
        link_.Log("LOGIN id " + std::to_string(loginId_));
    }
    SendStatus(fifo, status, rule, orbSerial_);
}

void Sbp2Target::Reconnect(uint64_t orbAddress, const std::array<uint32_t, 8>& q, FaultRule* rule) {
    Status status;
    status.orb = orbAddress;
    const uint16_t id = uint16_t(q[4] & 0xFFFF);
    if (loggedIn_ && id == loginId_) {
        awaitingReconnect_ = false;
        link_.Log("RECONNECT id " + std::to_string(id));
    } else {
        status.sbpStatus = kSbpLoginIdUnknown;
        link_.Log("RECONNECT refused id " + std::to_string(id));
    }
    SendStatus(AddressOf(q[6], q[7]), status, rule, orbSerial_);
}

void Sbp2Target::Logout(uint64_t orbAddress, const std::array<uint32_t, 8>& q, FaultRule* rule) {
    Status status;
    status.orb = orbAddress;
    const uint16_t id = uint16_t(q[4] & 0xFFFF);
    if (loggedIn_ && id == loginId_) {
        loggedIn_ = false;
        awaitingReconnect_ = false;
        armed_ = false;
        link_.Log("LOGOUT id " + std::to_string(id));
    } else {
        status.sbpStatus = kSbpLoginIdUnknown;
    }
    SendStatus(AddressOf(q[6], q[7]), status, rule, orbSerial_);
}

void Sbp2Target::FetchCommand(uint64_t orbAddress, uint64_t serial, uint64_t postedUs) {
    if (serial != orbSerial_) return;
    std::array<uint32_t, 8> q{};
    if (!ReadCommandOrb(orbAddress, &q)) return;
    link_.Log("command ORB fetch at " + Hex(orbAddress & 0xFFFFFFFFu));
    uint8_t descriptor[12];
    Platform::StoreBig32(descriptor, q[5]);
    Platform::StoreBig32(descriptor + 4, q[6]);
    Platform::StoreBig32(descriptor + 8, q[7]);
    const TlxCommand command = TlxCommand::Decode(descriptor);
    FaultRule* rule = MatchCommand(command.opcode, command.id);
    auto latency = config_.opcodeLatencyMs.find(command.opcode);
    const uint64_t delayUs = uint64_t{latency == config_.opcodeLatencyMs.end() ? 0u : latency->second} * 1000u +
                             DataPhaseUs(q[4] & 0xFFFF, postedUs);
    link_.ScheduleUs(delayUs, [this, orbAddress, q, serial, rule] { RunCommand(orbAddress, q, serial, rule); });
}

uint64_t Sbp2Target::DataPhaseUs(uint32_t bytes, uint64_t postedUs) {
    if (config_.bytesPerSecond == 0 || bytes == 0) return 0;
    // The data crosses once the ORB is there and the bus is free, at the bus's rate and never
    // faster: the host's time between commands leaves the bus idle. The camera may read its
    // card meanwhile, but that takes none of the bus's time. Kept in nanoseconds, rounded up, so
    // that no run of commands gains the parts of a microsecond.
    const uint64_t now = Platform::PerformanceCounter();
    busFreeNs_ = std::max(busFreeNs_, postedUs * 1000u);
    busFreeNs_ += simscene::BusNanoseconds(bytes, config_.bytesPerSecond);
    const uint64_t endUs = (busFreeNs_ + 999u) / 1000u;
    return endUs > now ? endUs - now : 0;
}

void Sbp2Target::RunCommand(uint64_t orbAddress, std::array<uint32_t, 8> q, uint64_t serial, FaultRule* rule) {
    if (serial != orbSerial_) return;  // reset or AGENT_RESET since the fetch
    uint8_t descriptor[12];
    Platform::StoreBig32(descriptor, q[5]);
    Platform::StoreBig32(descriptor + 4, q[6]);
    Platform::StoreBig32(descriptor + 8, q[7]);
    TlxCommand command = TlxCommand::Decode(descriptor);
    if (!LoggedIn() || awaitingReconnect_) {
        // Without a valid login (never made, logged out, or lapsed after a reset) the camera
        // runs nothing; the status tells the initiator its login is not known.
        link_.Log("ORB refused: no login");
        Status refused;
        refused.orb = orbAddress;
        refused.sbpStatus = kSbpLoginIdUnknown;
        WriteStatus(statusFifo_, refused);
        FollowLink(orbAddress, serial);
        return;
    }
    const uint64_t dataAddress = AddressOf(q[2], q[3]);
    const uint32_t dataSize = q[4] & 0xFFFF;
    const bool fromCamera = (q[4] & kDirectionFromCamera) != 0;
    char line[96];
    std::snprintf(line, sizeof line, "ORB %02X id %u offset %u length %u size %u%s", command.opcode, command.id,
                  command.offset, command.length, dataSize, fromCamera ? " in" : " out");
    link_.Log(line);
    // The descriptor exactly as it came in the ORB, for tests of what goes on the wire.
    std::string raw = "descriptor";
    for (const uint8_t byte : descriptor) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        raw += hex;
    }
    link_.Log(raw);

    if (!fromCamera && dataSize) {
        std::vector<uint8_t> data(dataSize);
        if (!link_.ReadHost(dataAddress, data.data(), dataSize)) return;
        data.resize(std::min<size_t>(dataSize, command.length));
        command.data = std::move(data);
    }
    Status status;
    status.orb = orbAddress;
    if (rule && rule->action == FaultAction::kLeaveBeforeRunning) {
        link_.LeaveBus(rule->delayMs);
        return;
    }
    const bool scriptedAnswer =
        rule && (rule->action == FaultAction::kCameraError || rule->action == FaultAction::kStatusPair);
    TlxAnswer answer;
    if (!scriptedAnswer) answer = commands_.Execute(command);
    if (rule && rule->pictureAfter) commands_.TakePicture(rule->pictureTime);
    if (answer.code) {
        status.sbpStatus = 0xFF;
        status.tail[0] = answer.code;
    } else if (fromCamera && dataSize) {
        std::vector<uint8_t> data = std::move(answer.data);
        data.resize((size_t(dataSize) + 3) & ~size_t(3), 0);
        uint32_t sent = dataSize;
        if (rule && (rule->action == FaultAction::kShortData || rule->action == FaultAction::kResetAfterBytes ||
                     rule->action == FaultAction::kUnplugDuringData))
            sent = std::min(sent, rule->bytes);
        if (rule && IsBudget(rule->action) && !WithinBudget(*rule, sent)) {
            if (PassBudget(*rule, dataAddress, data, status)) FollowLink(orbAddress, serial);
            return;
        }
        if (sent) link_.WriteHost(dataAddress, data.data(), sent);
        if (rule && rule->action == FaultAction::kResetAfterBytes) {
            link_.ResetBus();
            return;
        }
        if (rule && rule->action == FaultAction::kUnplugDuringData) {
            link_.LeaveBus(rule->delayMs);
            return;
        }

        if (config_.dataCheck) {
            status.tail[0] = DataCheck(data);
            status.tail[1] = 1;
            if (rule && rule->action == FaultAction::kCorruptXor) status.tail[0] ^= 0x00010001u;
        }
    }
    SendStatus(statusFifo_, status, rule, serial);
    if (answer.resetAfterStatus) {
        if (config_.reset == ResetBehaviour::kLeaveAndReturn)
            link_.Schedule(0, [this] { link_.LeaveBus(config_.returnMs); });
        else
            link_.Schedule(0, [this] { link_.ResetBus(); });
    }
    // A status the fault script withholds or resets the bus instead of still ends the ORB.
    FollowLink(orbAddress, serial);
}

void Sbp2Target::SendStatus(uint64_t fifo, Status status, FaultRule* rule, uint64_t serial) {
    if (!rule) {
        WriteStatus(fifo, status);
        return;
    }
    switch (rule->action) {
        case FaultAction::kCameraError:
            status.resp = 0;
            status.sbpStatus = rule->sbpStatus;
            status.tail[0] = rule->code;
            break;
        case FaultAction::kStatusPair:
            status.resp = rule->resp;
            status.sbpStatus = rule->sbpStatus;
            status.tail[0] = rule->code;
            break;
        case FaultAction::kDropStatus:
            link_.Log("status dropped");
            link_.CountWithheldStatus();
            return;
        case FaultAction::kDuplicateStatus:
            WriteStatus(fifo, status);
            break;
        case FaultAction::kDelayStatus:
            link_.Schedule(rule->delayMs, [this, fifo, status] { WriteStatus(fifo, status); });
            return;
        case FaultAction::kWrongRangeId:
            status.orb ^= 0x0000000100000000ull;
            break;
        case FaultAction::kWrongOrbAddress:
            status.orb += 32;
            break;
        case FaultAction::kResetBeforeStatus:
            link_.ResetBus();
            return;
        default:
            break;
    }
    (void)serial;
    WriteStatus(fifo, status);
}

void Sbp2Target::WriteStatus(uint64_t fifo, const Status& status) {
    uint8_t block[32];
    const uint32_t head = ((status.resp & 3) << 28) | ((status.sbpStatus & 0xFF) << 16);
    Platform::StoreBig32(block, head | uint32_t((status.orb >> 32) & 0xFFFF));
    Platform::StoreBig32(block + 4, uint32_t(status.orb));
    for (size_t i = 0; i < 6; ++i) Platform::StoreBig32(block + 8 + 4 * i, status.tail[i]);
    char line[96];
    std::snprintf(line, sizeof line, "status resp %u sbp %u q2 %X q3 %X", status.resp, status.sbpStatus, status.tail[0],
                  status.tail[1]);
    link_.Log(line);
    if (!fifo || !link_.WriteHost(fifo, block, 32)) link_.CountDroppedStatus();
}

void Sbp2Target::PostEvent(uint32_t code, const std::vector<uint8_t>& payload) {
    std::array<uint8_t, 24> bytes{};
    Platform::StoreBig32(bytes.data(), code);
    if (!payload.empty()) std::memcpy(bytes.data() + 4, payload.data(), std::min<size_t>(payload.size(), 20));
    events_.push_back(bytes);
    link_.Schedule(0, [this] { DeliverUnsolicited(); });
}

void Sbp2Target::Flood(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        std::array<uint8_t, 24> bytes{};
        Platform::StoreBig32(bytes.data(), kEventRefresh);
        Platform::StoreBig32(bytes.data() + 4, i);
        events_.push_back(bytes);
    }
    link_.Schedule(0, [this] { DeliverUnsolicited(); });
}

void Sbp2Target::DeliverUnsolicited() {
    if (!armed_ || events_.empty() || !loggedIn_ || awaitingReconnect_ || !statusFifo_) return;
    uint8_t block[32] = {};
    Platform::StoreBig32(block, 0x80000000u);
    std::memcpy(block + 8, events_.front().data(), 24);
    events_.pop_front();
    armed_ = false;
    link_.Log("unsolicited status " + std::to_string(Platform::LoadBig32(block + 8)));
    if (!link_.WriteHost(statusFifo_, block, 32)) link_.CountDroppedStatus();
}

std::vector<FaultRule> Sbp2Target::RemainingFaults() const {
    std::vector<FaultRule> rules;
    for (const FaultRule& rule : faults_)
        if (rule.times > 0) rules.push_back(rule);
    return rules;
}

bool Sbp2Target::IsBudget(FaultAction action) {
    return action == FaultAction::kLeaveAfterTotal || action == FaultAction::kResetAfterTotal ||
           action == FaultAction::kFailAfterTotal;
}

// A command within the budget spends it and runs as usual.
bool Sbp2Target::WithinBudget(FaultRule& rule, uint32_t sent) {
    if (sent > rule.bytes) return false;
    rule.bytes -= sent;
    return true;
}

// The command that passes the budget: the rule is spent with it. Whether the camera goes on with
// the ORBs after it.
bool Sbp2Target::PassBudget(FaultRule& rule, uint64_t dataAddress, const std::vector<uint8_t>& data, Status status) {
    rule.times = 0;
    if (rule.action == FaultAction::kFailAfterTotal) {
        status.sbpStatus = 0xFF;
        status.tail[0] = rule.code;
        WriteStatus(statusFifo_, status);
        return true;
    }
    if (rule.bytes) link_.WriteHost(dataAddress, data.data(), rule.bytes);
    if (rule.action == FaultAction::kResetAfterTotal)
        link_.ResetBus();
    else
        link_.LeaveBus(0);
    return false;
}

FaultRule* Sbp2Target::Take(FaultRule& rule) {
    ++rule.seen;
    if (rule.occurrence && rule.seen != *rule.occurrence) return nullptr;
    --rule.times;
    return &rule;
}

FaultRule* Sbp2Target::MatchCommand(uint8_t opcode, uint16_t id) {
    for (FaultRule& rule : faults_) {
        if (rule.times == 0 || rule.function || rule.action == FaultAction::kFailCsrWrite) continue;
        if (rule.opcode && *rule.opcode != opcode) continue;
        if (rule.subCommand && (*rule.subCommand != id || (opcode != kOpExecute && opcode != kOpExecuteAsync)))
            continue;
        if (FaultRule* taken = Take(rule)) return taken;
    }
    return nullptr;
}

FaultRule* Sbp2Target::MatchManagement(uint32_t function) {
    for (FaultRule& rule : faults_) {
        if (rule.times == 0 || !rule.function || *rule.function != function) continue;
        if (FaultRule* taken = Take(rule)) return taken;
    }
    return nullptr;
}

FaultRule* Sbp2Target::MatchCsr(uint32_t offset) {
    for (FaultRule& rule : faults_) {
        if (rule.times == 0 || rule.action != FaultAction::kFailCsrWrite) continue;
        if (rule.csrOffset && *rule.csrOffset != offset) continue;
        if (FaultRule* taken = Take(rule)) return taken;
    }
    return nullptr;
}

}  // namespace simfire
