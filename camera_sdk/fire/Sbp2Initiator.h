#pragma once
// The host side of SBP-2 for one camera: reads the configuration ROM, exposes the host
// buffers, logs in, runs one command ORB at a time or a list of reads linked behind each other,
// reconnects after a bus reset and logs out. A status thread receives every status block, hands
// each ORB's status to its waiting caller and keeps the unsolicited ones.
//
// The device handle belongs to the caller. Pending driver requests refer to this object,
// so the caller closes the handle (which completes them) after Shutdown and before
// destroying the initiator.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "camera_sdk/fire/Sbp2Status.h"
#include "camera_sdk/fire/Sbp2UnsolicitedRing.h"
#include "camera_sdk/fire/TlxCommandBlock.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "platform/Fw1394.h"
#include "platform/LastError.h"
#include "platform/Threads.h"

namespace TethrixSdk {

class Sbp2Initiator {
public:
    static constexpr uint32_t kDataBufferBytes = 0xFFFC;
    static constexpr int kStatusThreadPriority = 15;
    // The answer of a read whose data fails the check word of its status block.

    // Low 32 bits of the five host buffers' addresses (the high 16 bits are the range id).
    static constexpr uint32_t kStatusFifoLow = 0;
    static constexpr uint32_t kLoginResponseLow = 32;
    static constexpr uint32_t kManagementStatusLow = 64;
    // The status thread's RECONNECT, whose status comes to the management status buffer.
    static constexpr uint32_t kOrbLow = kSbp2OrbAddressLow;
    static constexpr uint32_t kDataLow = 128;
    // The callers' ORBs (commands, LOGIN and LOGOUT) take turns in slots of their own, so the
    // status thread's RECONNECT never shares a buffer with an ORB being filled. Each ORB is
    // exposed while it is outstanding, at an address of its own after the data buffer that its
    // sequence number gives: a status names its ORB only by address, so one that comes late for
    // an ORB that timed out can never pass for the status of a later one, in the same slot or
    // not, until some 67 million ORBs later.
    static constexpr uint32_t kOrbSlotsLow = 0x10080;
    static constexpr uint32_t kOrbSlots = 16;
    // The data of queued reads goes straight to the callers' buffers, each exposed while its read
    // is outstanding in a 64 KiB window of its own above the ORBs' addresses.
    static constexpr uint32_t kQueuedDataLow = 0x80000000;
    static constexpr uint32_t kQueuedDataWindow = 0x10000;
    static constexpr uint32_t kQueuedDataWindows = uint32_t((0x100000000ull - kQueuedDataLow) / kQueuedDataWindow);
    static constexpr uint32_t kOrbAddresses = (kQueuedDataLow - kOrbSlotsLow) / 32;
    static constexpr uint32_t kMaxQueuedReads = 8;

    Sbp2Initiator();
    ~Sbp2Initiator();
    Sbp2Initiator(const Sbp2Initiator&) = delete;
    Sbp2Initiator& operator=(const Sbp2Initiator&) = delete;

    // Reads the ROM, exposes the buffers and starts the status thread: 0, 13 for a ROM
    // that names no management agent, or the failing step's code.
    uint32_t Initialize(Platform::fw1394::Handle device);
    uint32_t Login();
    void Logout();
    // Runs one command block; its status receives the camera's 24 status bytes.
    uint32_t ExecuteCommand(TlxCommandBlock& block);
    // Reads queued behind each other: each goes in an ORB linked to the one before it (with none
    // outstanding, written to ORB_POINTER), so the camera goes on from one to the next without
    // waiting for this computer, and its data goes straight to `block.data`, which must hold the
    // length rounded up to whole quadlets and stay untouched until the read is waited for. At most
    // kMaxQueuedReads are outstanding. Any other ORB first waits until the queued reads are
    // answered (or never will be) and keeps their results for their waits. 0 with the read's
    // ticket, or why nothing was queued.
    uint32_t QueueRead(TlxCommandBlock& block, uint64_t* ticket);
    // The result of a queued read, as ExecuteCommand would give it without its new login; 87 for
    // a ticket not outstanding.
    uint32_t WaitQueuedRead(uint64_t ticket);
    // Waits until every queued read is answered or never will be, and forgets them all.
    void DropQueuedReads();
    uint32_t QueuedReads();
    // The next unsolicited status (at most `length` of its 24 bytes), or 0x1010000 when none.
    uint32_t GetUnsolicitedStatus(uint8_t* buffer, uint32_t length);
    void Shutdown();

    bool IsLoggedIn() const { return loggedIn_.load(); }
    uint16_t RangeId() const { return rangeId_; }
    uint32_t ManagementAgentLow() const { return managementAgentLow_; }
    uint32_t ResetGeneration() const { return resetGeneration_.load(); }
    int StatusThreadPriority() const;
    // Unsolicited statuses dropped because the ring was full.
    uint32_t DroppedStatuses() { return unsolicited_.Dropped(); }
    uint32_t PendingStatuses() { return unsolicited_.Pending(); }
    // Solicited statuses that answered no outstanding ORB of ours.
    uint32_t StrayStatuses() const { return strayStatuses_.load(); }

private:
    // Reads whether the status threads have caught up (in the testing library, not in the SDK).
    friend class Sbp2InitiatorProbe;
    // The initiators whose status threads run.
    struct LiveInitiators {
        std::mutex mutex;
        std::set<Sbp2Initiator*> all;
    };
    static LiveInitiators& Live();

    struct PendingWrite {
        Platform::fw1394::Request request;
        Platform::fw1394::RangeRecord record;
        std::array<uint8_t, 32> bytes{};
    };
    struct HostRange {
        Platform::fw1394::RangeRecord record;
        bool exposed = false;
    };
    enum RangeIndex { kFifoRange, kManagementRange, kLoginRange, kOrbRange, kDataRange, kRangeCount };

    // A caller's ORB stored in the next slot and exposed at its own address for as long as the
    // object lives.
    class SlotOrb {
    public:
        SlotOrb(Sbp2Initiator& initiator, const std::array<uint32_t, 8>& orb);
        ~SlotOrb();
        SlotOrb(const SlotOrb&) = delete;
        SlotOrb& operator=(const SlotOrb&) = delete;
        // 0 when the ORB is exposed, or the driver's error.
        uint32_t Result() const { return result_; }
        uint32_t Low() const { return initiator_.slotRanges_[slot_].record.addressLow; }

    private:
        Sbp2Initiator& initiator_;
        uint32_t slot_ = 0;
        uint32_t result_ = 0;
    };

    // A read of the queue: everything but `answered`, `status` and `failure` is the queuing
    // caller's; those three are written under statusLock_.
    struct QueuedRead {
        uint64_t ticket = 0;
        uint8_t* data = nullptr;
        uint32_t wireLength = 0;
        uint32_t generation = 0;
        uint64_t deadline = 0;
        uint32_t slot = 0;
        uint32_t orbLow = 0;
        HostRange dataRange;
        bool answered = false;  // its status came, or none will: `failure` says why
        Sbp2Status status;
        uint32_t failure = 0;
        bool settled = false;  // its result is known and its buffer the caller's again
        uint32_t result = 0;
    };

    // A caller's turn to run one ORB (a command, LOGIN or LOGOUT): it begins once no reconnect
    // runs, no other caller's ORB is under way and the status thread has handled whatever the
    // driver holds, with the completion armed; the status thread's RECONNECT waits for it to
    // end. So no two ORBs share the ORB buffer, the data buffer or the outstanding flags.
    class OrbTurn {
    public:
        explicit OrbTurn(Sbp2Initiator& initiator);
        ~OrbTurn();
        OrbTurn(const OrbTurn&) = delete;
        OrbTurn& operator=(const OrbTurn&) = delete;
        // 0 when the turn began, 258 when it could not within the bound.
        uint32_t Result() const { return result_; }
        // The reset generation the turn began in.
        uint32_t Generation() const { return generation_; }

    private:
        Sbp2Initiator& initiator_;
        uint32_t result_ = 0;
        uint32_t generation_ = 0;
    };

    uint32_t ReadConfigRom();
    uint32_t AllocateAddressRanges();
    void WithdrawAddressRanges();
    uint32_t StartStatusThread();
    uint32_t WriteQuadlets(uint16_t high, uint32_t low, const uint32_t* quadlets, uint32_t count);
    // Writes `quadlets` to the register at `offset` of the command agent.
    uint32_t WriteAgentRegister(uint32_t offset, const uint32_t* quadlets, uint32_t count);
    uint32_t WriteOrbToAgent(uint32_t orbLow);
    uint32_t WriteOrbTo(uint16_t high, uint32_t low, uint32_t orbLow);
    // Stores the RECONNECT in the ORB buffer.
    void StoreOrb(const std::array<uint32_t, 8>& orb);
    void WithdrawRange(HostRange& range);
    // Stores `orb` in the next slot and exposes it at the address its sequence number gives: 0
    // with the slot, or the driver's error. The slots, the sequence and the list's last ORB are
    // under statusLock_.
    uint32_t ExposeOrbInSlot(const std::array<uint32_t, 8>& orb, uint32_t* slot);
    // Exposes a queued read's buffer and its ORB: 0, or the driver's error.
    uint32_t ExposeQueuedRead(const TlxCommandBlock& block, QueuedRead& read);
    // Links the read's ORB to the list's last one and rings the DOORBELL, or begins a list with it
    // at ORB_POINTER: 0, or the driver's error.
    uint32_t HandOverQueuedRead(const QueuedRead& read);
    // Waits until the queued read is answered or its time is up (then the agent drops the list,
    // and every read of it fails), and works out its result: its buffer and its ORB (unless
    // the camera may still go on from it) are withdrawn. Under neither lock.
    void SettleQueuedRead(uint64_t ticket);
    void SettleQueuedReads();
    QueuedRead* FindQueuedRead(uint64_t ticket);
    // Stops linking to the last queued ORB: a new list begins at ORB_POINTER.
    void EndOrbList();
    uint32_t RunManagementOrb(const std::array<uint32_t, 8>& orb, uint32_t timeoutMs);
    // Sends a LOGIN or LOGOUT within the caller's turn.
    uint32_t SendManagementOrb(const std::array<uint32_t, 8>& orb, uint32_t timeoutMs, uint32_t generation);
    uint32_t EnableUnsolicitedStatus();
    uint32_t Reconnect();
    uint32_t LoginAgain();
    uint32_t SendCommandOrb(TlxCommandBlock& block, uint32_t wireLength, uint32_t generation);
    uint32_t RunCommand(TlxCommandBlock& block);
    // Begins a caller's turn (see OrbTurn): 0 with the completion armed and the generation, or 258.
    // The queued reads are settled first, unless the turn is to queue one more.
    uint32_t BeginTurn(uint32_t* generation, bool toQueueRead = false);
    void EndTurn();
    // Under turnMutex_: the status thread waits with nothing the driver holds left to handle, so
    // a late copy of an earlier ORB's status cannot answer the next ORB.
    bool StatusThreadCaughtUpLocked() const;
    void SetStatusThreadIdle(bool idle);
    void SetReconnectAwaitsCamera(bool awaits);
    // 0 with the ORB's status, the driver's error once no status can arrive any more
    // (device gone), 0x110313 after a bus reset, or 258.
    // `deadline` is on the platform clock, taken before the ORB was handed over, so that the
    // time-out counts from then however late the caller comes to wait.
    uint32_t WaitForCompletion(uint32_t generation, uint64_t deadline, Sbp2Status* status);
    uint32_t FinishRead(TlxCommandBlock& block, uint32_t wireLength, const Sbp2Status& status);

    uint32_t PostFifoRead();
    uint32_t PostManagementRead();
    uint32_t PostResetWait();
    uint32_t StatusThreadMain();
    bool HandleCompletedRequests();
    // A posted status read or reset wait has completed and waits for the status thread.
    bool HasCompletedRequest() const;
    void OnFifoWrite();
    // No status can come any more (`error` ended the status reads): whoever waits learns so.
    void StatusReadsEnded(uint32_t error);
    void OnStatus(const Sbp2Status& status);
    // Whether the status answers a queued read still waiting for one (and hands it over).
    bool AnswersQueuedRead(const Sbp2Status& status);
    void OnBusReset();

    uint64_t HostAddress(uint32_t low) const { return Platform::fw1394::BusAddress(rangeId_, low); }

    Platform::fw1394::Handle device_ = 0;
    uint16_t rangeId_ = 0;
    uint32_t managementAgentLow_ = 0;
    // The command agent the last login answered with. A login sets it while the status thread
    // may re-enable unsolicited status at the agent of the login before: both under statusLock_.
    struct CommandAgent {
        uint16_t high = 0;
        uint32_t low = 0;
    };
    CommandAgent CurrentCommandAgent();
    CommandAgent commandAgent_;
    uint16_t loginId_ = 0;

    // Host buffers exposed to the camera (wire order).
    // The status FIFO is the device's alone to write while it is exposed: each status block
    // reaches the status thread in a read buffer of its own (fifoReads_), so no host thread
    // ever writes it, and none races the device or another host thread there.
    std::array<uint8_t, 32> statusFifo_{};
    std::array<uint8_t, 12> loginResponse_{};
    std::array<uint8_t, 32> managementStatus_{};
    std::array<uint8_t, 32> orb_{};
    alignas(8) std::array<uint8_t, 32 * kOrbSlots> orbSlots_{};
    std::array<HostRange, kOrbSlots> slotRanges_{};
    uint32_t orbSequence_ = 0;  // of the callers' ORBs: picks the slot and the address
    // The queued reads in their order, under statusLock_; set at each of their answers, at a
    // reset and when the device is lost.
    std::deque<QueuedRead> queuedReads_;
    uint64_t nextTicket_ = 1;
    Platform::Event queuedAnswered_{false};
    // The last ORB of the camera's list, which the next queued read is linked to: its slot stays
    // exposed until the list ends, so the camera can always read where to go on.
    std::optional<uint32_t> tailSlot_;
    uint32_t tailGeneration_ = 0;
    // The address low of the ORB whose status is awaited.
    std::atomic<uint32_t> outstandingOrbLow_{kOrbLow};
    std::unique_ptr<uint8_t[]> data_;
    std::array<HostRange, kRangeCount> ranges_{};

    // Set when the current ORB's status arrives, and on a bus reset.
    Platform::Event completion_{true};
    Platform::Event managementDone_{true};
    // The status thread's one wake-up: its FIFO reads and reset wait complete on it.
    Platform::Event threadWake_{true};
    Platform::Event started_{false};
    std::atomic<bool> stopRequested_{false};
    Platform::ThreadRef thread_;

    // The turns of the callers' ORBs and the status thread's reconnect (see OrbTurn).
    std::mutex turnMutex_;
    std::condition_variable turnChanged_;
    bool reconnecting_ = false;      // the status thread handles a bus reset
    bool callerOrbRunning_ = false;  // a caller's turn is under way
    // The status thread waits with nothing left to handle; while set, it touches none of its
    // request state until it has taken turnMutex_ to clear it.
    bool statusThreadIdle_ = false;
    bool reconnectAwaitsCamera_ = false;  // the status thread waits for a RECONNECT's status

    std::array<PendingWrite, 64> fifoReads_{};
    uint32_t fifoPosition_ = 0;
    bool fifoReadPosted_ = false;
    PendingWrite managementRead_;
    Platform::fw1394::Request resetWait_;
    bool resetWaitPosted_ = false;

    Platform::CriticalSection statusLock_;
    Sbp2Status completed_;
    bool completedFresh_ = false;
    Sbp2UnsolicitedRing unsolicited_;

    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> orbOutstanding_{false};
    std::atomic<uint32_t> resetGeneration_{0};
    std::atomic<uint32_t> strayStatuses_{0};
    // The error of the last status read when the device failed it (0 while reads run).
    std::atomic<uint32_t> statusReadError_{0};
};

}  // namespace TethrixSdk
