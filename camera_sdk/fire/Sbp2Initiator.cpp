#include "camera_sdk/fire/Sbp2Initiator.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "camera_sdk/fire/FireBytes.h"
#include "camera_sdk/fire/Sbp2ConfigRom.h"
#include "platform/ByteOrder.h"
#include "sdk_base/status/FireStatus.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace fw = Platform::fw1394;

namespace {

constexpr uint32_t kInvalidData = 13;
constexpr uint32_t kLoginTimeoutMs = 2000;
constexpr uint32_t kReconnectTimeoutMs = 5000;
constexpr uint32_t kThreadStartTimeoutMs = 5000;
constexpr uint32_t kBusyBoundMs = 10000;
constexpr uint32_t kAgentTimeoutValue = 5000;

constexpr uint32_t kAgentReset = 0x04;
constexpr uint32_t kOrbPointer = 0x08;
constexpr uint32_t kDoorbell = 0x10;
constexpr uint32_t kUnsolicitedStatusEnable = 0x14;
constexpr uint32_t kAgentTimeoutRegister = 0x100;

constexpr uint32_t kOrbNotify = 0x80000000;
constexpr uint32_t kOrbNoNext = 0x80000000;
constexpr uint32_t kOrbFromCamera = 0x08000000;
constexpr uint32_t kOrbSpeedS400 = 0x02000000;
constexpr uint32_t kOrbMaxPayload = 0x00800000;
constexpr uint32_t kLoginFunction = 0x90300000;
constexpr uint32_t kReconnectFunction = 0x80030000;
constexpr uint32_t kLogoutFunction = 0x80070000;

// One generator for the process, seeded once: initiators made within the same millisecond
// would otherwise all draw the same id, and two cameras cannot expose one host address.
struct RangeIdPool {
    std::mutex mutex;
    std::minstd_rand generator{uint32_t(Platform::NowMs())};
    std::multiset<uint16_t> inUse;
};

// Never destroyed: cameras that a client leaves open at exit release their ids while the
// process's other statics go away.
RangeIdPool& RangeIds() {
    static RangeIdPool& pool = *new RangeIdPool;
    return pool;
}

uint16_t ChooseRangeId() {
    RangeIdPool& pool = RangeIds();
    std::lock_guard<std::mutex> lock(pool.mutex);
    uint16_t id = 0;
    while (id == 0 || (pool.inUse.count(id) != 0 && pool.inUse.size() < 32768u)) {
        id = uint16_t(pool.generator() % 32768u + 1u);
    }
    pool.inUse.insert(id);
    return id;
}

void ReleaseRangeId(uint16_t id) {
    RangeIdPool& pool = RangeIds();
    std::lock_guard<std::mutex> lock(pool.mutex);
    const auto it = pool.inUse.find(id);
    if (it != pool.inUse.end()) pool.inUse.erase(it);
}

uint32_t RoundToQuadlets(uint32_t length) { return (length + 3u) & ~3u; }

// A command ORB: no next ORB yet, its data at {range id, `dataLow`}, then the descriptor.
std::array<uint32_t, 8> CommandOrb(uint16_t rangeId, uint32_t dataLow, uint32_t flags, const uint8_t* descriptor) {
    return {kOrbNoNext,
            0,
            rangeId,
            dataLow,
            flags,
            Platform::LoadBig32(descriptor),
            Platform::LoadBig32(descriptor + 4),
            Platform::LoadBig32(descriptor + 8)};
}

uint32_t XorOfQuadlets(const uint8_t* bytes, uint32_t length) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i + 4 <= length; i += 4) sum ^= Platform::LoadBig32(bytes + i);
    return sum;
}

// The status carries a check word (quadlet 3 set) that the read's data does not match.
bool FailsDataCheck(const Sbp2Status& status, const uint8_t* data, uint32_t wireLength) {
    return status.q[3] != 0 && XorOfQuadlets(data, wireLength) != status.q[2];
}

// Starts a request and waits for it; the driver's result.
template <typename Start>
uint32_t RunRequest(fw::Handle device, Start start) {
    fw::Request request;
    uint32_t rc = start(request);
    if (rc == fw::kPending) rc = fw::GetResult(device, request, true, nullptr);
    return rc;
}

}  // namespace

Sbp2Initiator::Sbp2Initiator() {
    for (PendingWrite& read : fifoReads_) read.request.event = &threadWake_;
    managementRead_.request.event = &managementDone_;
    resetWait_.event = &threadWake_;
}

Sbp2Initiator::~Sbp2Initiator() { Shutdown(); }

// Never destroyed, like the range ids.
Sbp2Initiator::LiveInitiators& Sbp2Initiator::Live() {
    static LiveInitiators& live = *new LiveInitiators;
    return live;
}

int Sbp2Initiator::StatusThreadPriority() const { return thread_ ? Platform::GetThreadPriority(thread_) : 0; }

uint32_t Sbp2Initiator::Initialize(fw::Handle device) {
    device_ = device;
    uint32_t rc = ReadConfigRom();
    if (rc == 0) rc = AllocateAddressRanges();
    if (rc == 0) rc = StartStatusThread();
    if (rc != 0) Shutdown();
    return rc;
}

uint32_t Sbp2Initiator::ReadConfigRom() {
    std::array<uint8_t, kConfigRomBytes> rom{};
    const uint32_t rc = RunRequest(device_, [&](fw::Request& request) {
        return fw::Read(device_, fw::BusAddress(kConfigRomAddressHigh, kConfigRomAddressLow), rom.data(),
                        kConfigRomBytes, request);
    });
    if (rc != 0) return rc;
    const std::optional<uint32_t> agent = FindManagementAgent(rom.data());
    if (!agent) return kInvalidData;
    managementAgentLow_ = *agent;
    return 0;
}

uint32_t Sbp2Initiator::AllocateAddressRanges() {
    if (rangeId_ == 0) rangeId_ = ChooseRangeId();
    data_ = std::make_unique<uint8_t[]>(kDataBufferBytes);
    struct Layout {
        RangeIndex index;
        uint32_t low;
        void* buffer;
        uint32_t length;
        uint32_t mode1;
        uint32_t mode2;
    };
    const Layout layouts[] = {
        {kFifoRange, kStatusFifoLow, statusFifo_.data(), 32, 2, 2},
        {kManagementRange, kManagementStatusLow, managementStatus_.data(), 32, 2, 2},
        {kLoginRange, kLoginResponseLow, loginResponse_.data(), 12, 3, 0},
        {kOrbRange, kOrbLow, orb_.data(), 32, 3, 0},
        {kDataRange, kDataLow, data_.get(), kDataBufferBytes, 3, 0},
    };
    for (const Layout& layout : layouts) {
        HostRange& range = ranges_[layout.index];
        range.record = fw::RangeRecord{};
        range.record.length = layout.length;
        range.record.addressHigh = rangeId_;
        range.record.addressLow = layout.low;
        range.record.mode1 = layout.mode1;
        range.record.mode2 = layout.mode2;
        range.record.buffer = layout.buffer;
        const uint32_t rc = fw::Control(device_, fw::kIoctlExpose, &range.record, nullptr);
        if (rc != 0) {
            WithdrawAddressRanges();
            return rc;
        }
        range.exposed = true;
    }
    return 0;
}

void Sbp2Initiator::WithdrawAddressRanges() {
    {
        // Whoever still waits for a queued read learns that no answer comes.
        std::lock_guard<std::mutex> lock(mutex_);
        FailEveryOrbLocked(fw::kNotConnected);
        for (HostRange& range : slotRanges_) WithdrawRange(range);
    }
    for (HostRange& range : ranges_) WithdrawRange(range);
    data_.reset();
}

void Sbp2Initiator::WithdrawRange(HostRange& range) {
    if (!range.exposed) return;
    fw::RangeRecord record = range.record;
    record.mode1 = 0;
    record.mode2 = 0;
    fw::Control(device_, fw::kIoctlWithdraw, &record, nullptr);
    range.exposed = false;
}

uint32_t Sbp2Initiator::StartStatusThread() {
    stopRequested_ = false;
    started_.Reset();
    thread_ = Platform::CreateThread([this] { return StatusThreadMain(); });
    if (!thread_) return Platform::GetLastError();
    Platform::SetThreadPriority(thread_, kStatusThreadPriority);
    const uint32_t rc = started_.Wait(kThreadStartTimeoutMs);
    LiveInitiators& live = Live();
    std::lock_guard<std::mutex> hold(live.mutex);
    live.all.insert(this);
    return rc;
}

void Sbp2Initiator::Shutdown() {
    {
        LiveInitiators& live = Live();
        std::lock_guard<std::mutex> hold(live.mutex);
        live.all.erase(this);
    }
    if (thread_) {
        stopRequested_ = true;
        threadWake_.Set();
        Platform::WaitForThread(thread_);
        thread_ = {};
    }
    WithdrawAddressRanges();
    loggedIn_ = false;
    if (rangeId_ != 0) ReleaseRangeId(rangeId_);
    rangeId_ = 0;
}

// --- bus writes -------------------------------------------------------------------------

uint32_t Sbp2Initiator::WriteQuadlets(uint16_t high, uint32_t low, const uint32_t* quadlets, uint32_t count) {
    std::array<uint8_t, 32> wire{};
    count = std::min<uint32_t>(count, uint32_t(wire.size() / 4));
    fire::QuadletsToWire(quadlets, count, wire.data());
    return RunRequest(device_, [&](fw::Request& request) {
        return fw::Write(device_, fw::BusAddress(high, low), wire.data(), count * 4, request);
    });
}

uint32_t Sbp2Initiator::WriteOrbTo(uint16_t high, uint32_t low, uint32_t orbLow) {
    const uint32_t pointer[2] = {rangeId_, orbLow};
    return WriteQuadlets(high, low, pointer, 2);
}

void Sbp2Initiator::StoreOrb(const std::array<uint32_t, 8>& orb) {
    fire::QuadletsToWire(orb.data(), orb.size(), orb_.data());
}

uint32_t Sbp2Initiator::ExposeOrbInSlotLocked(const std::array<uint32_t, 8>& orb, uint32_t* slot, uint32_t* sequence) {
    *sequence = orbSequence_++;
    *slot = *sequence % kOrbSlots;
    HostRange& range = slotRanges_[*slot];
    WithdrawRange(range);
    slotSequences_[*slot] = *sequence;
    uint8_t* buffer = orbSlots_.data() + 32 * *slot;
    fire::QuadletsToWire(orb.data(), orb.size(), buffer);
    range.record = fw::RangeRecord{};
    range.record.length = 32;
    range.record.addressHigh = rangeId_;
    range.record.addressLow = kOrbSlotsLow + 32 * (*sequence % kOrbAddresses);
    range.record.mode1 = 3;
    range.record.buffer = buffer;
    const uint32_t rc = fw::Control(device_, fw::kIoctlExpose, &range.record, nullptr);
    range.exposed = rc == 0;
    return rc;
}

void Sbp2Initiator::WithdrawSlotLocked(uint32_t slot, uint32_t sequence) {
    if (slotSequences_[slot] == sequence) WithdrawRange(slotRanges_[slot]);
}

Sbp2Initiator::SlotOrb::SlotOrb(Sbp2Initiator& initiator, const std::array<uint32_t, 8>& orb) : initiator_(initiator) {
    std::lock_guard<std::mutex> lock(initiator_.mutex_);
    result_ = initiator_.ExposeOrbInSlotLocked(orb, &slot_, &sequence_);
    low_ = initiator_.slotRanges_[slot_].record.addressLow;
}

// Once its status came, or none will be taken, the camera can no longer fetch the ORB.
Sbp2Initiator::SlotOrb::~SlotOrb() {
    std::lock_guard<std::mutex> lock(initiator_.mutex_);
    initiator_.WithdrawSlotLocked(slot_, sequence_);
}

uint32_t Sbp2Initiator::EnableUnsolicitedStatus() {
    const uint32_t zero = 0;
    return WriteAgentRegister(kUnsolicitedStatusEnable, &zero, 1);
}

Sbp2Initiator::CommandAgent Sbp2Initiator::CurrentCommandAgent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commandAgent_;
}

uint32_t Sbp2Initiator::WriteAgentRegister(uint32_t offset, const uint32_t* quadlets, uint32_t count) {
    const CommandAgent agent = CurrentCommandAgent();
    return WriteQuadlets(agent.high, agent.low + offset, quadlets, count);
}

uint32_t Sbp2Initiator::WriteOrbToAgent(uint32_t orbLow) {
    const CommandAgent agent = CurrentCommandAgent();
    return WriteOrbTo(agent.high, agent.low + kOrbPointer, orbLow);
}

// --- turns -----------------------------------------------------------------------------

Sbp2Initiator::OrbTurn::OrbTurn(Sbp2Initiator& initiator, bool management)
    : initiator_(initiator), management_(management) {
    result_ = initiator_.BeginTurn(&generation_, management_);
}

Sbp2Initiator::OrbTurn::~OrbTurn() {
    if (result_ == 0) initiator_.EndTurn(management_);
}

uint32_t Sbp2Initiator::BeginTurn(uint32_t* generation, bool management) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (management) {
        // Nothing goes to the camera from now on; what is on it ends first, an ORB the camera
        // never answers at its time-out.
        ++managementWaiting_;
        WaitForListLocked(lock, [this] { return CameraListIdleLocked(); });
    }
    // Whatever reached the driver before the ORB goes has been taken by the status thread: an
    // unsolicited status the camera sent before it is in the ring once it is answered.
    const bool ready = Platform::WaitUntil(lock, changed_, Platform::DeadlineAfter(kBusyBoundMs), [&] {
        return !reconnecting_ && !callerOrbRunning_ && (!management || CameraListIdleLocked()) &&
               StatusThreadCaughtUpLocked();
    });
    if (management) --managementWaiting_;
    if (!ready) {
        lock.unlock();
        threadWake_.Set();  // the list may go on
        return Platform::kWaitTimeout;
    }
    callerOrbRunning_ = true;
    managementRunning_ = management;
    // Armed under the lock the status thread takes to count a reset: a reset from here on
    // shows in the generation.
    completedFresh_ = false;
    *generation = resetGeneration_.load();
    return 0;
}

void Sbp2Initiator::EndTurn(bool management) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callerOrbRunning_ = false;
        managementRunning_ = false;
    }
    changed_.notify_all();
    if (management) threadWake_.Set();  // the list may go on
}

bool Sbp2Initiator::StatusThreadCaughtUpLocked() const {
    // A status that reached the driver before now has completed a read posted after the one
    // before it, which the idle thread has not taken yet.
    return !thread_ || (statusThreadIdle_ && !HasCompletedRequest() && !FeedPendingLocked() && !OrbExpiredLocked());
}

void Sbp2Initiator::SetReconnectAwaitsCamera(bool awaits) {
    std::lock_guard<std::mutex> lock(mutex_);
    reconnectAwaitsCamera_ = awaits;
}

void Sbp2Initiator::SetStatusThreadIdle(bool idle) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        statusThreadIdle_ = idle;
    }
    if (idle) changed_.notify_all();
}

// --- management ORBs --------------------------------------------------------------------

uint32_t Sbp2Initiator::RunManagementOrb(const std::array<uint32_t, 8>& orb, uint32_t timeoutMs) {
    const OrbTurn turn(*this, true);
    if (turn.Result() != 0) return turn.Result();
    return SendManagementOrb(orb, timeoutMs, turn.Generation());
}

uint32_t Sbp2Initiator::SendManagementOrb(const std::array<uint32_t, 8>& orb, uint32_t timeoutMs, uint32_t generation) {
    const SlotOrb slot(*this, orb);
    if (slot.Result() != 0) return slot.Result();
    SetOutstandingOrb(slot.Low());
    Sbp2Status status;
    const uint64_t deadline = Platform::DeadlineAfter(timeoutMs);
    uint32_t rc = WriteOrbTo(kConfigRomAddressHigh, managementAgentLow_, slot.Low());
    // A bus reset drops the request: waiting out its time-out would gain nothing.
    if (rc == 0) rc = WaitForCompletion(generation, deadline, &status);
    ClearOutstandingOrb();
    return rc != 0 ? rc : status.Map();
}

void Sbp2Initiator::SetOutstandingOrb(uint32_t orbLow) {
    std::lock_guard<std::mutex> lock(mutex_);
    outstandingOrbLow_ = orbLow;
    orbOutstanding_ = true;
}

void Sbp2Initiator::ClearOutstandingOrb() {
    std::lock_guard<std::mutex> lock(mutex_);
    orbOutstanding_ = false;
}

uint32_t Sbp2Initiator::WaitForCompletion(uint32_t generation, uint64_t deadline, Sbp2Status* status) {
    std::unique_lock<std::mutex> lock(mutex_);
    // An unplugged device writes no status, and a bus reset drops the ORB: waiting out the
    // time-out would gain nothing.
    Platform::WaitUntil(lock, changed_, deadline, [&] {
        return completedFresh_ || statusReadError_.load() != 0 || resetGeneration_.load() != generation;
    });
    if (completedFresh_) {
        *status = completed_;
        return 0;
    }
    if (const uint32_t lost = statusReadError_.load()) return lost;
    if (resetGeneration_.load() != generation) return fire_status::kBusReset;
    return Platform::kWaitTimeout;
}

uint32_t Sbp2Initiator::Login() {
    // The turn lasts until the login is complete, so that a reset meanwhile finds it logged in
    // and reconnects.
    const OrbTurn turn(*this, true);
    if (turn.Result() != 0) return turn.Result();
    loginResponse_.fill(0);
    const std::array<uint32_t, 8> orb = {0,  0,        rangeId_,      kLoginResponseLow, kLoginFunction,
                                         12, rangeId_, kStatusFifoLow};
    uint32_t rc = SendManagementOrb(orb, kLoginTimeoutMs, turn.Generation());
    if (rc != 0) return rc;
    uint32_t response[3];
    fire::QuadletsFromWire(loginResponse_.data(), 3, response);
    loginId_ = uint16_t(response[0] & 0xFFFFu);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        commandAgent_ = {uint16_t(response[1] & 0xFFFFu), response[2]};
    }
    if (EnableUnsolicitedStatus() != 0) return fire_status::kEnableUnsolicitedFailed;
    const uint32_t timeout = kAgentTimeoutValue;
    if (WriteAgentRegister(kAgentTimeoutRegister, &timeout, 1) != 0) {
        return fire_status::kAgentTimeoutWriteFailed;
    }
    if (!managementRead_.request.IsPending()) {
        rc = PostManagementRead();
        if (rc != 0) return rc;
    }
    loggedIn_ = true;
    return 0;
}

// After a failed reconnect the camera may still hold the old login: log out, then in.
uint32_t Sbp2Initiator::LoginAgain() {
    const uint32_t rc = Login();
    if (rc == 0) return 0;
    Logout();
    return Login();
}

void Sbp2Initiator::Logout() {
    const std::array<uint32_t, 8> orb = {0, 0, 0, 0, kLogoutFunction | loginId_, 0, rangeId_, kStatusFifoLow};
    // A bus reset drops the LOGOUT; the camera then holds the login for a reconnect, which
    // the status thread makes before the LOGOUT goes once more.
    constexpr int kAttempts = 2;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const uint32_t rc = RunManagementOrb(orb, kLoginTimeoutMs);
        if (rc == 0) loggedIn_ = false;
        if (rc != fire_status::kBusReset) return;
    }
}

// On the status thread, with no caller's ORB under way.
uint32_t Sbp2Initiator::Reconnect() {
    if (!managementRead_.request.IsPending()) {
        const uint32_t rc = PostManagementRead();
        if (rc != 0) return rc;
    }
    const std::array<uint32_t, 8> orb = {0, 0, 0, 0, kReconnectFunction | loginId_, 0, rangeId_, kManagementStatusLow};
    StoreOrb(orb);
    uint32_t rc = WriteOrbTo(kConfigRomAddressHigh, managementAgentLow_, kOrbLow);
    if (rc == 0) {
        SetReconnectAwaitsCamera(true);
        rc = managementDone_.Wait(kReconnectTimeoutMs);
        SetReconnectAwaitsCamera(false);
    }
    if (rc == 0) rc = managementRead_.request.error;
    if (rc == 0) {
        // The status is read from the request's own buffer: the management status buffer is
        // the device's to write.
        const Sbp2Status status = Sbp2Status::FromWire(managementRead_.bytes.data());
        rc = status.BelongsTo(rangeId_, kOrbLow) ? status.Map() : 0;
    }
    return rc;
}

// --- commands ---------------------------------------------------------------------------

uint32_t Sbp2Initiator::ExecuteCommand(TlxCommandBlock& block) {
    if (!data_) return fw::kInvalidHandle;
    const uint32_t wireLength = RoundToQuadlets(block.length);
    if (block.length > kDataBufferBytes || wireLength > kDataBufferBytes) return fw::kInvalidParameter;
    if (block.length > 0 && block.data == nullptr) return fw::kInvalidParameter;
    uint32_t rc = RunCommand(block);
    if (rc == fire_status::kLoginIdUnknown) {
        // The camera no longer knows the login (it lapsed, or the camera logged us out):
        // log in afresh and send the command once more.
        loggedIn_ = false;
        rc = RunCommand(block);
    }
    return rc;
}

uint32_t Sbp2Initiator::RunCommand(TlxCommandBlock& block) {
    const uint32_t wireLength = RoundToQuadlets(block.length);
    if (!loggedIn_.load()) {
        const uint32_t rc = LoginAgain();
        if (rc != 0) return rc;
    }
    const OrbTurn turn(*this, false);
    if (turn.Result() != 0) return turn.Result();
    // The pad of a rounded length (and, for reads, what a short data phase leaves) is zero,
    // never a previous command's bytes.
    std::memset(data_.get(), 0, wireLength);
    if (block.direction == kToCamera && block.length > 0) std::memcpy(data_.get(), block.data, block.length);
    // Only a length that is not a whole number of quadlets is replaced in the descriptor;
    // others (INQUIRY's allocation length among them) go as the command block has them.
    if (wireLength != block.length) block.SetDescriptorLength(wireLength);
    return SendCommandOrb(block, wireLength);
}

uint32_t Sbp2Initiator::SendCommandOrb(TlxCommandBlock& block, uint32_t wireLength) {
    const uint8_t* d = block.descriptor.data();
    const uint32_t flags = kOrbNotify | (block.direction == kFromCamera ? kOrbFromCamera : 0u) | kOrbSpeedS400 |
                           kOrbMaxPayload | (wireLength & 0xFFFFu);
    ListedOrb command;
    command.command = true;
    command.orb = CommandOrb(rangeId_, kDataLow, flags, d);
    command.timeoutMs = block.timeoutMs;
    // A command that timed out was dropped by the agent with the list, so no late status can answer
    // a later ORB; one that a reset dropped gives 0x110313.
    const ListedOrb settled = RunInList(command);
    if (settled.failure != 0) return settled.failure;
    const std::array<uint8_t, 24> payload = settled.status.Payload();
    std::memcpy(block.status, payload.data(), payload.size());
    const uint32_t rc = settled.status.Map();
    return rc != 0 ? rc : FinishRead(block, wireLength, settled.status);
}

Sbp2Initiator::ListedOrb Sbp2Initiator::RunInList(const ListedOrb& command) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (const uint32_t lost = statusReadError_.load()) {
        ListedOrb failed = command;
        failed.failure = lost;
        return failed;
    }
    const uint64_t ticket = nextTicket_++;
    ListedOrb& listed = orbs_.emplace(ticket, command).first->second;
    threadWake_.Set();
    WaitForListLocked(lock, [&] { return listed.state == OrbState::kSettled; });
    const ListedOrb settled = listed;
    listed.taken = true;
    TidyLocked();
    return settled;
}

uint32_t Sbp2Initiator::FinishRead(TlxCommandBlock& block, uint32_t wireLength, const Sbp2Status& status) {
    if (block.direction != kFromCamera || block.data == nullptr || block.length == 0) return 0;
    if (FailsDataCheck(status, data_.get(), wireLength)) return fire_status::kDataCheckFailed;
    std::memcpy(block.data, data_.get(), block.length);
    return 0;
}

// --- queued reads: the callers' side -------------------------------------------------------

uint32_t Sbp2Initiator::QueueRead(TlxCommandBlock& block, uint64_t* ticket) {
    *ticket = 0;
    if (!data_) return fw::kInvalidHandle;
    const uint32_t wireLength = RoundToQuadlets(block.length);
    if (block.direction != kFromCamera || block.length == 0 || block.data == nullptr || wireLength > kDataBufferBytes)
        return fw::kInvalidParameter;
    if (QueuedReads() >= kMaxQueuedReads) return fw::kInvalidParameter;
    if (!loggedIn_.load()) {
        const uint32_t rc = LoginAgain();
        if (rc != 0) return rc;
    }
    if (wireLength != block.length) block.SetDescriptorLength(wireLength);
    const uint8_t* d = block.descriptor.data();
    const uint32_t flags = kOrbNotify | kOrbFromCamera | kOrbSpeedS400 | kOrbMaxPayload | (wireLength & 0xFFFFu);
    ListedOrb read;
    read.data = block.data;
    read.wireLength = wireLength;
    read.orb = CommandOrb(rangeId_, 0, flags, d);  // its data window is known once it goes
    read.timeoutMs = block.timeoutMs;
    std::memset(read.data, 0, wireLength);
    std::unique_lock<std::mutex> lock(mutex_);
    // No status can come any more: nothing would answer the read.
    if (const uint32_t lost = statusReadError_.load()) return lost;
    *ticket = nextTicket_++;
    const ListedOrb& queued = orbs_.emplace(*ticket, read).first->second;
    threadWake_.Set();
    // Back once the read is on the camera, or waits its turn behind the reads there (or a LOGIN):
    // the caller's next step finds it where the queue puts it. The status thread does that at once,
    // without the clock moving: the wait is for it alone.
    changed_.wait(lock,
                  [&] { return queued.state != OrbState::kWaiting || !FeedPendingLocked() || stopRequested_.load(); });
    return 0;
}

uint32_t Sbp2Initiator::QueuedReads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return uint32_t(std::count_if(orbs_.begin(), orbs_.end(),
                                  [](const auto& entry) { return !entry.second.command && !entry.second.taken; }));
}

template <class Done>
void Sbp2Initiator::WaitForListLocked(std::unique_lock<std::mutex>& lock, Done&& done) {
    while (!done()) {
        // Toward the next time-out of an ORB on the camera, so that a clock that moves by itself
        // moves there; once it has passed, until the status thread has handled it.
        const uint64_t deadline = NextDeadlineLocked();
        Platform::WaitUntil(lock, changed_, deadline > Platform::NowMs() ? deadline : UINT64_MAX, done);
    }
}

uint32_t Sbp2Initiator::WaitQueuedRead(uint64_t ticket) {
    ListedOrb settled;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto it = orbs_.find(ticket);
        if (it == orbs_.end() || it->second.command || it->second.taken) return fw::kInvalidParameter;
        ListedOrb& read = it->second;
        WaitForListLocked(lock, [&] { return read.state == OrbState::kSettled; });
        settled = read;
        read.taken = true;
        TidyLocked();
    }
    return ResultOf(settled);
}

uint32_t Sbp2Initiator::ResultOf(const ListedOrb& read) {
    if (read.failure != 0) return read.failure;
    uint32_t result = read.status.Map();
    if (result == 0 && FailsDataCheck(read.status, read.data, read.wireLength)) result = fire_status::kDataCheckFailed;
    if (result == fire_status::kLoginIdUnknown) loggedIn_ = false;
    return result;
}

void Sbp2Initiator::DropQueuedReads(std::span<const uint64_t> tickets) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<uint64_t> onCamera;
    for (const uint64_t ticket : tickets) {
        const auto it = orbs_.find(ticket);
        if (it == orbs_.end() || it->second.command || it->second.taken) continue;
        it->second.taken = true;
        // One not on the camera yet never goes; one on it ends before its buffer is free.
        if (it->second.state == OrbState::kWaiting)
            orbs_.erase(it);
        else
            onCamera.push_back(ticket);
    }
    WaitForListLocked(lock, [&] {
        return std::all_of(onCamera.begin(), onCamera.end(), [&](uint64_t ticket) {
            const auto it = orbs_.find(ticket);
            return it == orbs_.end() || it->second.state == OrbState::kSettled;
        });
    });
    TidyLocked();
}

// --- the camera's list: the status thread's side ---------------------------------------------

bool Sbp2Initiator::ServeCameraList() {
    const bool expired = ExpireOrbsOnCamera();
    return FeedCamera() || expired;
}

bool Sbp2Initiator::FeedPendingLocked() const {
    if (reconnecting_ || managementWaiting_ != 0 || managementRunning_ || statusReadError_.load() != 0 || !data_)
        return false;
    const bool room = ReadsRunningLocked() < kReadsOnCamera;
    return std::any_of(orbs_.begin(), orbs_.end(), [&](const auto& entry) {
        return entry.second.state == OrbState::kWaiting && (entry.second.command || room);
    });
}

uint32_t Sbp2Initiator::ReadsRunningLocked() const {
    if (!listOpen_) return 0;
    // An ORB the camera answered has ended, and so has every ORB handed over before it.
    uint64_t lastAnswered = 0;
    for (const auto& [ticket, listed] : orbs_) {
        if (listed.list == list_ && listed.answered) lastAnswered = std::max(lastAnswered, listed.handedAt);
    }
    // A command takes next to none of the bus's time: only reads count.
    return uint32_t(std::count_if(orbs_.begin(), orbs_.end(), [&](const auto& entry) {
        const ListedOrb& listed = entry.second;
        return !listed.command && listed.list == list_ && listed.state == OrbState::kOnCamera &&
               listed.handedAt > lastAnswered;
    }));
}

const Sbp2Initiator::ListedOrb* Sbp2Initiator::NextInListLocked(const ListedOrb& listed) const {
    const ListedOrb* next = nullptr;
    for (const auto& [ticket, other] : orbs_) {
        if (other.list != listed.list || other.handedAt <= listed.handedAt) continue;
        if (next == nullptr || other.handedAt < next->handedAt) next = &other;
    }
    return next;
}

uint64_t Sbp2Initiator::NextDeadlineLocked() const {
    uint64_t deadline = UINT64_MAX;
    for (const auto& [ticket, listed] : orbs_) {
        if (listed.state == OrbState::kOnCamera) deadline = std::min(deadline, listed.deadline);
    }
    return deadline;
}

bool Sbp2Initiator::OrbExpiredLocked() const { return NextDeadlineLocked() <= Platform::NowMs(); }

bool Sbp2Initiator::FeedCamera() {
    bool fed = false;
    for (;;) {
        HandOver handOver;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!PrepareHandOverLocked(&handOver)) return fed;
        }
        fed = true;
        if (handOver.orbLow == 0) continue;  // it failed before it went, and is settled
        uint32_t rc = 0;
        if (handOver.linkedTo != 0) {
            // The camera reads the link only after the DOORBELL, never while it is written here.
            const uint32_t one = 1;
            rc = WriteAgentRegister(kDoorbell, &one, 1);
        } else {
            rc = WriteOrbToAgent(handOver.orbLow);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (rc != 0) UndoHandOverLocked(handOver, rc);
        changed_.notify_all();  // it is on the camera, or settled
    }
}

bool Sbp2Initiator::PrepareHandOverLocked(HandOver* handOver) {
    if (!FeedPendingLocked()) return false;
    // A command goes ahead of the reads still waiting; they go as the room on the camera allows.
    auto next = std::find_if(orbs_.begin(), orbs_.end(), [](const auto& entry) {
        return entry.second.command && entry.second.state == OrbState::kWaiting;
    });
    if (next == orbs_.end()) {
        next = std::find_if(orbs_.begin(), orbs_.end(),
                            [](const auto& entry) { return entry.second.state == OrbState::kWaiting; });
    }
    const uint64_t ticket = next->first;
    ListedOrb& listed = next->second;
    handOver->ticket = ticket;
    if (const uint32_t rc = ExposeListedOrbLocked(ticket, listed); rc != 0) {
        SettleLocked(ticket, listed, rc);
        TidyLocked();
        return true;
    }
    handOver->orbLow = listed.orbLow;
    if (listOpen_) {
        // Linked to the list's last ORB, which the camera has not answered yet.
        const ListedOrb& tail = orbs_.at(tailTicket_);
        const uint32_t link[2] = {rangeId_, listed.orbLow};
        fire::QuadletsToWire(link, 2, orbSlots_.data() + 32 * tail.slot);
        handOver->linkedTo = tailTicket_;
    } else {
        ++list_;
        listOpen_ = true;
    }
    listed.list = list_;
    listed.handedAt = ++handOvers_;
    tailTicket_ = ticket;
    listed.state = OrbState::kOnCamera;
    listed.deadline = Platform::DeadlineAfter(listed.timeoutMs);
    return true;
}

uint32_t Sbp2Initiator::ExposeListedOrbLocked(uint64_t ticket, ListedOrb& listed) {
    if (!listed.command) {
        // A read's data goes straight to its caller's buffer, in a window of its own.
        HostRange& data = listed.dataRange;
        data.record = fw::RangeRecord{};
        data.record.length = listed.wireLength;
        data.record.addressHigh = rangeId_;
        data.record.addressLow = kQueuedDataLow + kQueuedDataWindow * uint32_t(ticket % kQueuedDataWindows);
        data.record.mode1 = 3;
        data.record.buffer = listed.data;
        const uint32_t rc = fw::Control(device_, fw::kIoctlExpose, &data.record, nullptr);
        data.exposed = rc == 0;
        if (rc != 0) return rc;
        listed.orb[3] = data.record.addressLow;
    }
    const uint32_t rc = ExposeOrbInSlotLocked(listed.orb, &listed.slot, &listed.orbSequence);
    listed.slotHeld = true;
    listed.orbLow = slotRanges_[listed.slot].record.addressLow;
    return rc;
}

void Sbp2Initiator::UndoHandOverLocked(const HandOver& handOver, uint32_t error) {
    ListedOrb& listed = orbs_.at(handOver.ticket);
    if (listed.state != OrbState::kOnCamera) return;  // a reset or the device's loss settled it meanwhile
    if (handOver.linkedTo != 0) {
        // The list ends where it ended before: the camera was never told of the link.
        const ListedOrb& before = orbs_.at(handOver.linkedTo);
        const uint32_t end[2] = {kOrbNoNext, 0};
        fire::QuadletsToWire(end, 2, orbSlots_.data() + 32 * before.slot);
        if (tailTicket_ == handOver.ticket) tailTicket_ = handOver.linkedTo;
        listed.list = 0;
    } else if (tailTicket_ == handOver.ticket) {
        listOpen_ = false;
    }
    SettleLocked(handOver.ticket, listed, error);
    TidyLocked();
}

void Sbp2Initiator::SettleLocked(uint64_t ticket, ListedOrb& listed, uint32_t failure) {
    if (listed.state == OrbState::kSettled) return;
    listed.state = OrbState::kSettled;
    if (!listed.answered) listed.failure = failure != 0 ? failure : Platform::kWaitTimeout;
    WithdrawRange(listed.dataRange);
    // Nothing can be linked to an ORB the camera has ended.
    if (listOpen_ && tailTicket_ == ticket) listOpen_ = false;
}

void Sbp2Initiator::FailOrbsOnCameraLocked(uint32_t failure) {
    for (auto& [ticket, listed] : orbs_) {
        if (listed.state == OrbState::kOnCamera) SettleLocked(ticket, listed, failure);
    }
    listOpen_ = false;
    TidyLocked();
}

void Sbp2Initiator::FailEveryOrbLocked(uint32_t failure) {
    for (auto& [ticket, listed] : orbs_) {
        if (listed.state == OrbState::kWaiting) SettleLocked(ticket, listed, failure);
    }
    FailOrbsOnCameraLocked(failure);
}

void Sbp2Initiator::TidyLocked() {
    // An ORB stays exposed while the camera may read it: until it is settled and, when an ORB was
    // linked to it, until that one is settled too (the camera found it through this ORB's
    // next_ORB); the ORBs of an ended list once they are settled.
    for (auto& [ticket, listed] : orbs_) {
        if (!listed.slotHeld || listed.state != OrbState::kSettled) continue;
        bool released = listed.list == 0 || listed.list != list_ || !listOpen_;
        if (!released) {
            const ListedOrb* next = NextInListLocked(listed);
            released = next != nullptr && next->state == OrbState::kSettled;
        }
        if (!released) continue;
        WithdrawSlotLocked(listed.slot, listed.orbSequence);
        listed.slotHeld = false;
    }
    std::erase_if(orbs_, [](const auto& entry) {
        const ListedOrb& listed = entry.second;
        return listed.taken && listed.state == OrbState::kSettled && !listed.slotHeld;
    });
    changed_.notify_all();
}

bool Sbp2Initiator::ExpireOrbsOnCamera() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t now = Platform::NowMs();
        bool expired = false;
        bool stuck = false;
        for (auto it = orbs_.begin(); it != orbs_.end() && !stuck; ++it) {
            ListedOrb& listed = it->second;
            if (listed.state != OrbState::kOnCamera || listed.deadline > now) continue;
            // An ORB handed over after it in its list was answered: the camera went past this one,
            // whose status it lost.
            const bool passed =
                !listOpen_ || listed.list != list_ || std::any_of(orbs_.begin(), orbs_.end(), [&](const auto& entry) {
                    const ListedOrb& later = entry.second;
                    return later.list == listed.list && later.handedAt > listed.handedAt && later.answered;
                });
            if (passed) {
                SettleLocked(it->first, listed, Platform::kWaitTimeout);
                expired = true;
            } else {
                stuck = true;
            }
        }
        if (!stuck) {
            if (expired) TidyLocked();
            return expired;
        }
    }
    // The camera went no further than an ORB whose time is up: the agent drops the list, so no late
    // status can answer a later ORB, before the ORBs on it fail (and no LOGIN begins meanwhile).
    const uint32_t one = 1;
    WriteAgentRegister(kAgentReset, &one, 1);
    std::lock_guard<std::mutex> lock(mutex_);
    FailOrbsOnCameraLocked(Platform::kWaitTimeout);
    return true;
}

bool Sbp2Initiator::AnswersListedOrbLocked(const Sbp2Status& status) {
    for (auto& [ticket, listed] : orbs_) {
        if (listed.state != OrbState::kOnCamera || !status.BelongsTo(rangeId_, listed.orbLow)) continue;
        listed.status = status;
        listed.answered = true;
        SettleLocked(ticket, listed, 0);
        TidyLocked();
        return true;
    }
    return false;
}

uint32_t Sbp2Initiator::GetUnsolicitedStatus(uint8_t* buffer, uint32_t length) {
    const std::optional<Sbp2UnsolicitedRing::Record> record = unsolicited_.Take();
    if (!record) return fire_status::kNoUnsolicitedStatus;
    if (buffer != nullptr) std::memcpy(buffer, record->data(), std::min<uint32_t>(length, 24));
    return 0;
}

// --- status thread ----------------------------------------------------------------------

uint32_t Sbp2Initiator::PostFifoRead() {
    fifoPosition_ = (fifoPosition_ + 1) % fifoReads_.size();
    PendingWrite& read = fifoReads_[fifoPosition_];
    read.record = ranges_[kFifoRange].record;
    read.record.buffer = read.bytes.data();
    const uint32_t rc = fw::Control(device_, fw::kIoctlWaitWrite, &read.record, &read.request);
    return rc == fw::kPending ? 0 : rc;
}

uint32_t Sbp2Initiator::PostManagementRead() {
    managementRead_.record = ranges_[kManagementRange].record;
    managementRead_.record.buffer = managementRead_.bytes.data();
    const uint32_t rc = fw::Control(device_, fw::kIoctlWaitWrite, &managementRead_.record, &managementRead_.request);
    return rc == fw::kPending ? 0 : rc;
}

uint32_t Sbp2Initiator::PostResetWait() {
    const uint32_t rc = fw::Control(device_, fw::kIoctlWaitReset, nullptr, &resetWait_);
    return rc == fw::kPending ? 0 : rc;
}

uint32_t Sbp2Initiator::StatusThreadMain() {
    fifoReadPosted_ = PostFifoRead() == 0;
    resetWaitPosted_ = PostResetWait() == 0;
    started_.Set();
    for (;;) {
        // Reset before looking: a completion from here on sets the event again. Posting a
        // request resets it too, which is why a round that did work looks once more.
        threadWake_.Reset();
        if (stopRequested_.load()) return 0;
        const bool handled = HandleCompletedRequests();
        const bool served = ServeCameraList();
        // After the next ORBs went to the camera, so that the bus waits for none of it.
        if (std::exchange(unsolicitedToEnable_, false) && loggedIn_.load()) EnableUnsolicitedStatus();
        if (served || handled) continue;
        uint64_t deadline = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            deadline = NextDeadlineLocked();
        }
        SetStatusThreadIdle(true);
        threadWake_.WaitUntilDeadline(deadline);
        SetStatusThreadIdle(false);
    }
}

bool Sbp2Initiator::HasCompletedRequest() const {
    return (resetWaitPosted_ && resetWait_.state.load() == fw::kRequestComplete) ||
           (fifoReadPosted_ && fifoReads_[fifoPosition_].request.state.load() == fw::kRequestComplete);
}

bool Sbp2Initiator::HandleCompletedRequests() {
    bool worked = false;
    if (resetWaitPosted_ && resetWait_.state.load() == fw::kRequestComplete) {
        OnBusReset();
        worked = true;
    }
    if (fifoReadPosted_ && fifoReads_[fifoPosition_].request.state.load() == fw::kRequestComplete) {
        OnFifoWrite();
        worked = true;
    }
    return worked;
}

void Sbp2Initiator::OnFifoWrite() {
    PendingWrite& read = fifoReads_[fifoPosition_];
    fifoReadPosted_ = false;
    // A failed read (handle closed, device gone) is not posted again: nothing more will
    // come, so a command waiting for its status learns so at once.
    if (read.request.error != 0) {
        StatusReadsEnded(read.request.error);
        return;
    }
    const Sbp2Status status = Sbp2Status::FromWire(read.bytes.data());
    // The device may be gone already, in which case the next read fails at once.
    const uint32_t posted = PostFifoRead();
    fifoReadPosted_ = posted == 0;
    if (posted != 0) StatusReadsEnded(posted);
    OnStatus(status);
}

void Sbp2Initiator::StatusReadsEnded(uint32_t error) {
    std::lock_guard<std::mutex> lock(mutex_);
    statusReadError_ = error;
    // Whoever waits learns that no answer comes.
    FailEveryOrbLocked(error);
}

void Sbp2Initiator::OnStatus(const Sbp2Status& status) {
    if (status.IsUnsolicited()) {
        unsolicited_.Put(status.Payload());
        bool outstanding = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outstanding = orbOutstanding_;
        }
        if (!outstanding && loggedIn_.load()) EnableUnsolicitedStatus();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (AnswersListedOrbLocked(status)) {
            // Enabled again once the ORBs after it are on their way.
            unsolicitedToEnable_ = true;
            return;
        }
        if (!orbOutstanding_ || !status.BelongsTo(rangeId_, outstandingOrbLow_)) {
            ++strayStatuses_;
            return;
        }
        completed_ = status;
        completedFresh_ = true;
        changed_.notify_all();
    }
    if (loggedIn_.load()) EnableUnsolicitedStatus();
}

void Sbp2Initiator::OnBusReset() {
    resetWaitPosted_ = false;
    if (resetWait_.error != 0) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Callers see the reconnect before they learn of the reset, so nothing goes to the camera
        // until it is over. The camera dropped its list: the reads and the command on it fail, to
        // be sent again, and those waiting go in a new list once the reconnect is over. A LOGIN or
        // LOGOUT under way ends at once on the reset, and the RECONNECT waits for that, so that it
        // never shares the outstanding flags with it.
        reconnecting_ = true;
        ++resetGeneration_;
        FailOrbsOnCameraLocked(fire_status::kBusReset);
        Platform::WaitUntil(lock, changed_, Platform::DeadlineAfter(kBusyBoundMs),
                            [this] { return !managementRunning_; });
    }
    if (loggedIn_.load()) {
        if (Reconnect() == 0) {
            PostManagementRead();
            // The reset disarmed the camera's unsolicited status; an idle host sends no
            // command that would arm it again, so its events would wait for ever.
            EnableUnsolicitedStatus();
        } else {
            // The login is gone; the next command logs in again.
            loggedIn_ = false;
        }
    }
    if (!fifoReadPosted_) {
        fifoReadPosted_ = PostFifoRead() == 0;
        if (fifoReadPosted_) {
            std::lock_guard<std::mutex> lock(mutex_);
            statusReadError_ = 0;
        }
    }
    resetWaitPosted_ = PostResetWait() == 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reconnecting_ = false;
    }
    changed_.notify_all();
}

}  // namespace TethrixSdk
