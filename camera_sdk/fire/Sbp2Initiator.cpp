#include "camera_sdk/fire/Sbp2Initiator.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>
#include <set>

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

uint32_t XorOfQuadlets(const uint8_t* bytes, uint32_t length) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i + 4 <= length; i += 4) sum ^= Platform::LoadBig32(bytes + i);
    return sum;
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
        Platform::ScopedLock hold(statusLock_);
        for (QueuedRead& read : queuedReads_) {
            if (!read.answered) read.failure = fw::kNotConnected;
            read.answered = true;
            WithdrawRange(read.dataRange);
        }
    }
    queuedAnswered_.Set();
    for (HostRange& range : ranges_) WithdrawRange(range);
    for (HostRange& range : slotRanges_) WithdrawRange(range);
    tailSlot_.reset();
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

uint32_t Sbp2Initiator::ExposeOrbInSlot(const std::array<uint32_t, 8>& orb, uint32_t* slot) {
    const uint32_t sequence = orbSequence_++;
    *slot = sequence % kOrbSlots;
    HostRange& range = slotRanges_[*slot];
    WithdrawRange(range);
    uint8_t* buffer = orbSlots_.data() + 32 * *slot;
    fire::QuadletsToWire(orb.data(), orb.size(), buffer);
    range.record = fw::RangeRecord{};
    range.record.length = 32;
    range.record.addressHigh = rangeId_;
    range.record.addressLow = kOrbSlotsLow + 32 * (sequence % kOrbAddresses);
    range.record.mode1 = 3;
    range.record.buffer = buffer;
    const uint32_t rc = fw::Control(device_, fw::kIoctlExpose, &range.record, nullptr);
    range.exposed = rc == 0;
    return rc;
}

Sbp2Initiator::SlotOrb::SlotOrb(Sbp2Initiator& initiator, const std::array<uint32_t, 8>& orb) : initiator_(initiator) {
    Platform::ScopedLock hold(initiator_.statusLock_);
    result_ = initiator_.ExposeOrbInSlot(orb, &slot_);
}

// Once its status came, or none will be taken, the camera can no longer fetch the ORB.
Sbp2Initiator::SlotOrb::~SlotOrb() {
    Platform::ScopedLock hold(initiator_.statusLock_);
    initiator_.WithdrawRange(initiator_.slotRanges_[slot_]);
}

uint32_t Sbp2Initiator::EnableUnsolicitedStatus() {
    const uint32_t zero = 0;
    return WriteAgentRegister(kUnsolicitedStatusEnable, &zero, 1);
}

Sbp2Initiator::CommandAgent Sbp2Initiator::CurrentCommandAgent() {
    Platform::ScopedLock hold(statusLock_);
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

Sbp2Initiator::OrbTurn::OrbTurn(Sbp2Initiator& initiator) : initiator_(initiator) {
    result_ = initiator_.BeginTurn(&generation_);
}

Sbp2Initiator::OrbTurn::~OrbTurn() {
    if (result_ == 0) initiator_.EndTurn();
}

uint32_t Sbp2Initiator::BeginTurn(uint32_t* generation, bool toQueueRead) {
    if (!toQueueRead) {
        SettleQueuedReads();
        EndOrbList();
    }
    std::unique_lock<std::mutex> lock(turnMutex_);
    // A queued read's status names its own ORB, whose address no earlier one had: it need not
    // wait for the status thread to take what reached it before.
    const bool ready = Platform::WaitUntil(lock, turnChanged_, Platform::DeadlineAfter(kBusyBoundMs), [&] {
        return !reconnecting_ && !callerOrbRunning_ && (toQueueRead || StatusThreadCaughtUpLocked());
    });
    if (!ready) return Platform::kWaitTimeout;
    callerOrbRunning_ = true;
    // Armed under the lock the status thread takes to count a reset: a reset from here on
    // both wakes the wait and shows in the generation.
    completion_.Reset();
    {
        Platform::ScopedLock hold(statusLock_);
        completedFresh_ = false;
    }
    *generation = resetGeneration_.load();
    return 0;
}

void Sbp2Initiator::EndTurn() {
    {
        std::lock_guard<std::mutex> lock(turnMutex_);
        callerOrbRunning_ = false;
    }
    turnChanged_.notify_all();
}

bool Sbp2Initiator::StatusThreadCaughtUpLocked() const {
    // A status that reached the driver before now has completed a read posted after the one
    // before it, which the idle thread has not taken yet.
    return !thread_ || (statusThreadIdle_ && !HasCompletedRequest());
}

void Sbp2Initiator::SetReconnectAwaitsCamera(bool awaits) {
    std::lock_guard<std::mutex> lock(turnMutex_);
    reconnectAwaitsCamera_ = awaits;
}

void Sbp2Initiator::SetStatusThreadIdle(bool idle) {
    {
        std::lock_guard<std::mutex> lock(turnMutex_);
        statusThreadIdle_ = idle;
    }
    if (idle) turnChanged_.notify_all();
}

// --- management ORBs --------------------------------------------------------------------

uint32_t Sbp2Initiator::RunManagementOrb(const std::array<uint32_t, 8>& orb, uint32_t timeoutMs) {
    const OrbTurn turn(*this);
    if (turn.Result() != 0) return turn.Result();
    return SendManagementOrb(orb, timeoutMs, turn.Generation());
}

uint32_t Sbp2Initiator::SendManagementOrb(const std::array<uint32_t, 8>& orb, uint32_t timeoutMs, uint32_t generation) {
    const SlotOrb slot(*this, orb);
    if (slot.Result() != 0) return slot.Result();
    outstandingOrbLow_ = slot.Low();
    orbOutstanding_ = true;
    Sbp2Status status;
    const uint64_t deadline = Platform::DeadlineAfter(timeoutMs);
    uint32_t rc = WriteOrbTo(kConfigRomAddressHigh, managementAgentLow_, slot.Low());
    // A bus reset drops the request: waiting out its time-out would gain nothing.
    if (rc == 0) rc = WaitForCompletion(generation, deadline, &status);
    orbOutstanding_ = false;
    return rc != 0 ? rc : status.Map();
}

uint32_t Sbp2Initiator::WaitForCompletion(uint32_t generation, uint64_t deadline, Sbp2Status* status) {
    const uint32_t waited = statusReadError_.load() != 0 ? 0 : completion_.WaitUntilDeadline(deadline);
    Platform::ScopedLock hold(statusLock_);
    if (completedFresh_) {
        *status = completed_;
        return 0;
    }
    // An unplugged device writes no status: waiting out the time-out would gain nothing.
    if (const uint32_t lost = statusReadError_.load()) return lost;
    if (waited == 0 || resetGeneration_.load() != generation) return fire_status::kBusReset;
    return Platform::kWaitTimeout;
}

uint32_t Sbp2Initiator::Login() {
    // The turn lasts until the login is complete, so that a reset meanwhile finds it logged in
    // and reconnects.
    const OrbTurn turn(*this);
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
        Platform::ScopedLock hold(statusLock_);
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
    const OrbTurn turn(*this);
    if (turn.Result() != 0) return turn.Result();
    // The pad of a rounded length (and, for reads, what a short data phase leaves) is zero,
    // never a previous command's bytes.
    std::memset(data_.get(), 0, wireLength);
    if (block.direction == kToCamera && block.length > 0) std::memcpy(data_.get(), block.data, block.length);
    // Only a length that is not a whole number of quadlets is replaced in the descriptor;
    // others (INQUIRY's allocation length among them) go as the command block has them.
    if (wireLength != block.length) block.SetDescriptorLength(wireLength);
    return SendCommandOrb(block, wireLength, turn.Generation());
}

uint32_t Sbp2Initiator::SendCommandOrb(TlxCommandBlock& block, uint32_t wireLength, uint32_t generation) {
    const uint8_t* d = block.descriptor.data();
    const uint32_t flags = kOrbNotify | (block.direction == kFromCamera ? kOrbFromCamera : 0u) | kOrbSpeedS400 |
                           kOrbMaxPayload | (wireLength & 0xFFFFu);
    const SlotOrb slot(*this, {kOrbNoNext, 0, rangeId_, kDataLow, flags, Platform::LoadBig32(d),
                               Platform::LoadBig32(d + 4), Platform::LoadBig32(d + 8)});
    if (slot.Result() != 0) return slot.Result();
    outstandingOrbLow_ = slot.Low();
    orbOutstanding_ = true;
    const uint64_t deadline = Platform::DeadlineAfter(block.timeoutMs);
    uint32_t rc = WriteOrbToAgent(slot.Low());
    if (rc != 0) {
        orbOutstanding_ = false;
        return rc;
    }
    Sbp2Status status;
    rc = WaitForCompletion(generation, deadline, &status);
    orbOutstanding_ = false;
    if (rc == 0) {
        const std::array<uint8_t, 24> payload = status.Payload();
        std::memcpy(block.status, payload.data(), payload.size());
        rc = status.Map();
        return rc != 0 ? rc : FinishRead(block, wireLength, status);
    }
    if (rc == Platform::kWaitTimeout) {
        // The agent drops the ORB, so a late status cannot answer a later command.
        const uint32_t one = 1;
        WriteAgentRegister(kAgentReset, &one, 1);
    }
    return rc;
}

uint32_t Sbp2Initiator::FinishRead(TlxCommandBlock& block, uint32_t wireLength, const Sbp2Status& status) {
    if (block.direction != kFromCamera || block.data == nullptr || block.length == 0) return 0;
    if (status.q[3] != 0 && XorOfQuadlets(data_.get(), wireLength) != status.q[2]) return fire_status::kDataCheckFailed;
    std::memcpy(block.data, data_.get(), block.length);
    return 0;
}

// --- queued reads -----------------------------------------------------------------------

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
    uint32_t generation = 0;
    const uint32_t began = BeginTurn(&generation, true);
    if (began != 0) return began;
    if (wireLength != block.length) block.SetDescriptorLength(wireLength);
    QueuedRead read;
    read.ticket = nextTicket_++;
    read.data = block.data;
    read.wireLength = wireLength;
    read.generation = generation;
    read.deadline = Platform::DeadlineAfter(block.timeoutMs);
    std::memset(read.data, 0, wireLength);
    uint32_t rc = 0;
    {
        Platform::ScopedLock hold(statusLock_);
        rc = ExposeQueuedRead(block, read);
        if (rc == 0) {
            queuedReads_.push_back(read);
            rc = HandOverQueuedRead(read);
        }
        if (rc == 0) {
            *ticket = read.ticket;
        } else {
            std::erase_if(queuedReads_, [&](const QueuedRead& r) { return r.ticket == read.ticket; });
            WithdrawRange(read.dataRange);
            if (read.orbLow != 0) WithdrawRange(slotRanges_[read.slot]);  // an ORB was stored
            EndOrbList();
        }
    }
    EndTurn();
    return rc;
}

uint32_t Sbp2Initiator::ExposeQueuedRead(const TlxCommandBlock& block, QueuedRead& read) {
    HostRange& data = read.dataRange;
    data.record.length = read.wireLength;
    data.record.addressHigh = rangeId_;
    data.record.addressLow = kQueuedDataLow + kQueuedDataWindow * uint32_t(read.ticket % kQueuedDataWindows);
    data.record.mode1 = 3;
    data.record.buffer = read.data;
    const uint32_t rc = fw::Control(device_, fw::kIoctlExpose, &data.record, nullptr);
    data.exposed = rc == 0;
    if (rc != 0) return rc;
    const uint8_t* d = block.descriptor.data();
    const uint32_t flags = kOrbNotify | kOrbFromCamera | kOrbSpeedS400 | kOrbMaxPayload | (read.wireLength & 0xFFFFu);
    const uint32_t exposed =
        ExposeOrbInSlot({kOrbNoNext, 0, rangeId_, data.record.addressLow, flags, Platform::LoadBig32(d),
                         Platform::LoadBig32(d + 4), Platform::LoadBig32(d + 8)},
                        &read.slot);
    read.orbLow = slotRanges_[read.slot].record.addressLow;
    return exposed;
}

uint32_t Sbp2Initiator::HandOverQueuedRead(const QueuedRead& read) {
    const std::optional<uint32_t> before = tailGeneration_ == read.generation ? tailSlot_ : std::nullopt;
    uint32_t rc = 0;
    if (before) {
        // The camera reads the link only after the DOORBELL, never while it is written here.
        const uint32_t next[2] = {rangeId_, read.orbLow};
        fire::QuadletsToWire(next, 2, orbSlots_.data() + 32 * *before);
        const uint32_t one = 1;
        rc = WriteAgentRegister(kDoorbell, &one, 1);
    } else {
        EndOrbList();
        rc = WriteOrbToAgent(read.orbLow);
    }
    if (rc != 0) return rc;
    tailSlot_ = read.slot;
    tailGeneration_ = read.generation;
    // The camera has read the link after the old last ORB, or reads it when that ORB ends: once
    // its answer came, nothing of it is needed any more.
    if (!before) return 0;
    const uint32_t old = *before;
    const bool outstanding = std::any_of(queuedReads_.begin(), queuedReads_.end(),
                                         [&](const QueuedRead& r) { return r.slot == old && !r.settled; });
    if (!outstanding) WithdrawRange(slotRanges_[old]);
    return 0;
}

uint32_t Sbp2Initiator::QueuedReads() {
    Platform::ScopedLock hold(statusLock_);
    return uint32_t(queuedReads_.size());
}

Sbp2Initiator::QueuedRead* Sbp2Initiator::FindQueuedRead(uint64_t ticket) {
    for (QueuedRead& read : queuedReads_)
        if (read.ticket == ticket) return &read;
    return nullptr;
}

void Sbp2Initiator::SettleQueuedRead(uint64_t ticket) {
    for (;;) {
        uint64_t deadline = 0;
        {
            Platform::ScopedLock hold(statusLock_);
            QueuedRead* read = FindQueuedRead(ticket);
            if (read == nullptr || read->settled) return;
            if (!read->answered) {
                if (const uint32_t lost = statusReadError_.load()) {
                    read->failure = lost;
                    read->answered = true;
                } else if (resetGeneration_.load() != read->generation) {
                    read->failure = fire_status::kBusReset;
                    read->answered = true;
                }
            }
            if (read->answered) {
                read->settled = true;
                read->result = read->failure;
                if (read->failure == 0) {
                    read->result = read->status.Map();
                    if (read->result == 0 && read->status.q[3] != 0 &&
                        XorOfQuadlets(read->data, read->wireLength) != read->status.q[2])
                        read->result = fire_status::kDataCheckFailed;
                    if (read->result == fire_status::kLoginIdUnknown) loggedIn_ = false;
                }
                WithdrawRange(read->dataRange);
                if (read->failure != 0 || tailSlot_ != read->slot) WithdrawRange(slotRanges_[read->slot]);
                // Without a status the list is broken (a reset, a time-out, the device gone): the
                // camera goes on from none of its ORBs.
                if (read->failure != 0) EndOrbList();
                return;
            }
            deadline = read->deadline;
        }
        if (queuedAnswered_.WaitUntilDeadline(deadline) == Platform::kWaitTimeout && Platform::NowMs() >= deadline) {
            // The agent drops the list, so no late status can answer a later ORB; no read of it
            // will be answered now.
            const uint32_t one = 1;
            WriteAgentRegister(kAgentReset, &one, 1);
            Platform::ScopedLock hold(statusLock_);
            for (QueuedRead& read : queuedReads_) {
                if (read.answered) continue;
                read.answered = true;
                read.failure = Platform::kWaitTimeout;
            }
        }
    }
}

void Sbp2Initiator::SettleQueuedReads() {
    std::vector<uint64_t> tickets;
    {
        Platform::ScopedLock hold(statusLock_);
        for (const QueuedRead& read : queuedReads_) tickets.push_back(read.ticket);
    }
    for (const uint64_t ticket : tickets) SettleQueuedRead(ticket);
}

uint32_t Sbp2Initiator::WaitQueuedRead(uint64_t ticket) {
    SettleQueuedRead(ticket);
    Platform::ScopedLock hold(statusLock_);
    const QueuedRead* read = FindQueuedRead(ticket);
    if (read == nullptr) return fw::kInvalidParameter;
    const uint32_t result = read->result;
    std::erase_if(queuedReads_, [&](const QueuedRead& r) { return r.ticket == ticket; });
    return result;
}

void Sbp2Initiator::DropQueuedReads() {
    SettleQueuedReads();
    {
        Platform::ScopedLock hold(statusLock_);
        queuedReads_.clear();
    }
    EndOrbList();
}

void Sbp2Initiator::EndOrbList() {
    Platform::ScopedLock hold(statusLock_);
    if (tailSlot_) WithdrawRange(slotRanges_[*tailSlot_]);
    tailSlot_.reset();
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
        if (HandleCompletedRequests()) continue;
        SetStatusThreadIdle(true);
        threadWake_.Wait();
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
    statusReadError_ = error;
    completion_.Set();
    queuedAnswered_.Set();
}

void Sbp2Initiator::OnStatus(const Sbp2Status& status) {
    if (status.IsUnsolicited()) {
        unsolicited_.Put(status.Payload());
        if (!orbOutstanding_.load() && loggedIn_.load()) EnableUnsolicitedStatus();
        return;
    }
    if (AnswersQueuedRead(status)) {
        queuedAnswered_.Set();
        if (loggedIn_.load()) EnableUnsolicitedStatus();
        return;
    }
    if (!orbOutstanding_.load() || !status.BelongsTo(rangeId_, outstandingOrbLow_.load())) {
        ++strayStatuses_;
        return;
    }
    {
        Platform::ScopedLock hold(statusLock_);
        completed_ = status;
        completedFresh_ = true;
    }
    completion_.Set();
    if (loggedIn_.load()) EnableUnsolicitedStatus();
}

bool Sbp2Initiator::AnswersQueuedRead(const Sbp2Status& status) {
    Platform::ScopedLock hold(statusLock_);
    for (QueuedRead& read : queuedReads_) {
        if (read.answered || !status.BelongsTo(rangeId_, read.orbLow)) continue;
        read.status = status;
        read.answered = true;
        return true;
    }
    return false;
}

void Sbp2Initiator::OnBusReset() {
    resetWaitPosted_ = false;
    if (resetWait_.error != 0) return;
    {
        std::unique_lock<std::mutex> lock(turnMutex_);
        // Callers see the reconnect before they learn of the reset, so none begins an ORB
        // until it is over; an ORB under way ends at once on the reset, and the RECONNECT
        // waits for that, so that it never shares the ORB buffer or the flags with it.
        reconnecting_ = true;
        ++resetGeneration_;
        completion_.Set();
        queuedAnswered_.Set();
        Platform::WaitUntil(lock, turnChanged_, Platform::DeadlineAfter(kBusyBoundMs),
                            [this] { return !callerOrbRunning_; });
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
        if (fifoReadPosted_) statusReadError_ = 0;
    }
    resetWaitPosted_ = PostResetWait() == 0;
    {
        std::lock_guard<std::mutex> lock(turnMutex_);
        reconnecting_ = false;
    }
    turnChanged_.notify_all();
}

}  // namespace TethrixSdk
