#pragma once
// The host side of SBP-2 for one camera: reads the configuration ROM, exposes the host
// buffers, logs in, runs one command ORB at a time or a list of reads linked behind each other,
// reconnects after a bus reset and logs out. A status thread receives every status block, hands
// each ORB's status to its waiting caller and keeps the unsolicited ones.
//
// The camera's list of ORBs (queued reads and commands) has one owner, the status thread: it alone
// hands them over (ORB_POINTER, or a link and a DOORBELL), ends the list, and fails what a reset, a
// time-out (after an AGENT_RESET when the camera went no further) or the device's loss leaves
// unanswered. Callers only add their ORBs, take their results and forget their own reads.
// Everything the threads share is kept under one mutex, and whoever waits for a change of it waits
// on its one condition (the status thread wakes for the driver's completions as well).
//
// The device handle belongs to the caller. Pending driver requests refer to this object,
// so the caller closes the handle (which completes them) after Shutdown and before
// destroying the initiator.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>

#include "camera_sdk/fire/Sbp2Status.h"
#include "camera_sdk/fire/Sbp2UnsolicitedRing.h"
#include "camera_sdk/fire/TlxCommandBlock.h"
#include "platform/Event.h"
#include "platform/Fw1394.h"
#include "platform/LastError.h"
#include "platform/Threads.h"

namespace TethrixSdk {

class Sbp2Initiator {
public:
    static constexpr uint32_t kDataBufferBytes = 0xFFFC;
    static constexpr int kStatusThreadPriority = 15;

    // Low 32 bits of the five host buffers' addresses (the high 16 bits are the range id).
    static constexpr uint32_t kStatusFifoLow = 0;
    static constexpr uint32_t kLoginResponseLow = 32;
    static constexpr uint32_t kManagementStatusLow = 64;
    // The status thread's RECONNECT, whose status comes to the management status buffer.
    static constexpr uint32_t kOrbLow = kSbp2OrbAddressLow;
    static constexpr uint32_t kDataLow = 128;
    // The callers' ORBs (reads, commands, LOGIN and LOGOUT) take turns in slots of their own, so
    // the status thread's RECONNECT never shares a buffer with an ORB being filled. Each ORB is
    // exposed while the camera may read it, at an address of its own after the data buffer that
    // its sequence number gives: a status names its ORB only by address, so one that comes late for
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
    // Reads queued at most, on the camera or waiting for their turn there.
    static constexpr uint32_t kMaxQueuedReads = 64;
    // Reads on the camera's list at a time: the one on the bus and the one linked behind it, so
    // the camera goes from one to the next without waiting for this computer, while a command
    // sent meanwhile waits for these two only, never for the reads queued behind them.
    static constexpr uint32_t kReadsOnCamera = 2;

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
    // Reads queued behind each other, in the order queued: the status thread hands them to the
    // camera kReadsOnCamera at a time, each in an ORB linked to the one before it (a list begins at
    // ORB_POINTER), so the camera goes on from one to the next without waiting for this computer,
    // and its data goes straight to `block.data`, which must hold the length rounded up to whole
    // quadlets and stay untouched until the read is waited for or dropped. At most
    // kMaxQueuedReads are queued. A command meanwhile is linked behind the reads on the camera,
    // ahead of those still waiting, so it waits for those two only and the bus never waits for it;
    // a LOGIN or LOGOUT waits until the camera's list has ended. 0 with the read's ticket, or why
    // nothing was queued.
    uint32_t QueueRead(TlxCommandBlock& block, uint64_t* ticket);
    // The result of a queued read, as ExecuteCommand would give it without its new login; 87 for
    // a ticket not outstanding.
    uint32_t WaitQueuedRead(uint64_t ticket);
    // Forgets the caller's queued reads: one not on the camera yet at once, one on it once it is
    // answered or never will be, so that the buffers are the caller's again when this returns.
    // Every other read goes on.
    void DropQueuedReads(std::span<const uint64_t> tickets);
    // The reads queued whose results no caller has taken yet.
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

    // A LOGIN's or LOGOUT's ORB stored in the next slot and exposed at its own address for as long
    // as the object lives.
    class SlotOrb {
    public:
        SlotOrb(Sbp2Initiator& initiator, const std::array<uint32_t, 8>& orb);
        ~SlotOrb();
        SlotOrb(const SlotOrb&) = delete;
        SlotOrb& operator=(const SlotOrb&) = delete;
        // 0 when the ORB is exposed, or the driver's error.
        uint32_t Result() const { return result_; }
        uint32_t Low() const { return low_; }

    private:
        Sbp2Initiator& initiator_;
        uint32_t slot_ = 0;
        uint32_t sequence_ = 0;
        uint32_t low_ = 0;
        uint32_t result_ = 0;
    };

    // An ORB of the camera's list: a queued read, or a caller's command. Its caller fills in the
    // request and takes the result; the status thread hands it to the camera and settles it.
    enum class OrbState {
        kWaiting,   // queued, not on the camera yet
        kOnCamera,  // handed over: its status may come
        kSettled,   // answered, or none will be taken (`failure` says why); the buffer is the caller's
    };
    struct ListedOrb {
        bool command = false;     // a command, whose data is the data buffer's
        uint8_t* data = nullptr;  // a read's buffer
        uint32_t wireLength = 0;
        std::array<uint32_t, 8> orb{};  // a read's data address is filled in when it is exposed
        uint32_t timeoutMs = 0;
        OrbState state = OrbState::kWaiting;
        bool taken = false;  // its caller took its result or dropped the read
        // On the camera: the list it went in and its place there (a command goes ahead of reads
        // queued before it), when its time is up, its ORB and its buffer.
        uint64_t list = 0;
        uint64_t handedAt = 0;
        uint64_t deadline = 0;
        uint32_t slot = 0;
        uint32_t orbSequence = 0;
        uint32_t orbLow = 0;
        bool slotHeld = false;  // its ORB stays exposed while the camera may read its next_ORB
        HostRange dataRange;
        bool answered = false;
        Sbp2Status status;
        uint32_t failure = 0;
    };
    // How a read went to the camera, so that a failed write can be undone.
    struct HandOver {
        uint64_t ticket = 0;
        uint32_t orbLow = 0;
        uint64_t linkedTo = 0;  // the read whose next_ORB names it; 0: it began a list
    };

    // A caller's turn to run one ORB (a command, LOGIN or LOGOUT): it begins once no reconnect
    // runs, no other caller's ORB is under way (so that no two share the data buffer or the
    // outstanding flags) and the status thread has handled whatever the driver holds. A LOGIN's or
    // LOGOUT's (`management`) also waits until the camera's list has ended; while it waits or runs,
    // nothing is handed to the camera, and the status thread's RECONNECT waits for it to end.
    class OrbTurn {
    public:
        OrbTurn(Sbp2Initiator& initiator, bool management);
        ~OrbTurn();
        OrbTurn(const OrbTurn&) = delete;
        OrbTurn& operator=(const OrbTurn&) = delete;
        // 0 when the turn began, 258 when it could not within the bound.
        uint32_t Result() const { return result_; }
        // The reset generation the turn began in.
        uint32_t Generation() const { return generation_; }

    private:
        Sbp2Initiator& initiator_;
        bool management_;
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
    // Under mutex_: stores `orb` in the next slot and exposes it at the address its sequence
    // number gives: 0 with the slot and the sequence, or the driver's error.
    uint32_t ExposeOrbInSlotLocked(const std::array<uint32_t, 8>& orb, uint32_t* slot, uint32_t* sequence);
    // Under mutex_: withdraws the slot's ORB unless a later ORB took the slot since.
    void WithdrawSlotLocked(uint32_t slot, uint32_t sequence);

    // --- the camera's list: the status thread's ----------------------------------------------
    // Times out the ORBs on the camera whose time is up, then hands over what may go: whether it
    // did anything.
    bool ServeCameraList();
    bool ExpireOrbsOnCamera();
    bool FeedCamera();
    // Under mutex_: the waiting command, else (with room on the camera) the first waiting read,
    // exposed and (in an open list) linked, marked on the camera; false when none may go now.
    bool PrepareHandOverLocked(HandOver* handOver);
    uint32_t ExposeListedOrbLocked(uint64_t ticket, ListedOrb& listed);
    void UndoHandOverLocked(const HandOver& handOver, uint32_t error);
    // Under mutex_: the ORB's result is known (`failure`, or 0 with its status) and its buffer
    // the caller's again; the list ends with its last ORB.
    void SettleLocked(uint64_t ticket, ListedOrb& listed, uint32_t failure);
    // Under mutex_: every ORB on the camera fails with `failure`, and the list ends.
    void FailOrbsOnCameraLocked(uint32_t failure);
    // Under mutex_: every ORB not settled yet fails with `failure`, also one not on the camera yet,
    // which nothing would answer any more.
    void FailEveryOrbLocked(uint32_t failure);
    // Under mutex_: withdraws the ORBs the camera no longer reads and forgets those no one waits
    // for, then wakes the waiters.
    void TidyLocked();
    // Under mutex_: an ORB may go to the camera now.
    bool FeedPendingLocked() const;
    // Under mutex_: the reads on the camera that may still run (those after its last answer).
    uint32_t ReadsRunningLocked() const;
    // Under mutex_: the ORB handed over next after `listed` in its list, or nullptr.
    const ListedOrb* NextInListLocked(const ListedOrb& listed) const;
    // Under mutex_: the camera's list has ended, so an ORB may go to ORB_POINTER.
    bool CameraListIdleLocked() const { return !listOpen_; }
    // Under mutex_: when the first ORB on the camera times out (UINT64_MAX: none).
    uint64_t NextDeadlineLocked() const;
    bool OrbExpiredLocked() const;
    // Waits under `lock` until `done`: a wait that a virtual clock may move to the next ORB's
    // time-out, which the status thread then handles.
    template <class Done>
    void WaitForListLocked(std::unique_lock<std::mutex>& lock, Done&& done);
    // The status of a read the camera answered, as ExecuteCommand would take it.
    uint32_t ResultOf(const ListedOrb& read);
    // Puts the caller's command in the camera's list and waits until it is settled.
    ListedOrb RunInList(const ListedOrb& command);

    uint32_t RunManagementOrb(const std::array<uint32_t, 8>& orb, uint32_t timeoutMs);
    // Sends a LOGIN or LOGOUT within the caller's turn.
    uint32_t SendManagementOrb(const std::array<uint32_t, 8>& orb, uint32_t timeoutMs, uint32_t generation);
    uint32_t EnableUnsolicitedStatus();
    uint32_t Reconnect();
    uint32_t LoginAgain();
    uint32_t SendCommandOrb(TlxCommandBlock& block, uint32_t wireLength);
    // The LOGIN or LOGOUT whose status the status thread hands to WaitForCompletion.
    void SetOutstandingOrb(uint32_t orbLow);
    void ClearOutstandingOrb();
    uint32_t RunCommand(TlxCommandBlock& block);
    // Begins a caller's turn (see OrbTurn): 0 with the completion armed and the generation, or 258.
    uint32_t BeginTurn(uint32_t* generation, bool management);
    void EndTurn(bool management);
    // Under mutex_: the status thread waits with nothing the driver holds left to handle, no read
    // to hand over and none timed out, so a late copy of an earlier ORB's status cannot answer the
    // next ORB and a clock that tests move waits for it.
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
    // Under mutex_: whether the status answers an ORB on the camera (and settles it).
    bool AnswersListedOrbLocked(const Sbp2Status& status);
    void OnBusReset();

    uint64_t HostAddress(uint32_t low) const { return Platform::fw1394::BusAddress(rangeId_, low); }

    Platform::fw1394::Handle device_ = 0;
    uint16_t rangeId_ = 0;
    uint32_t managementAgentLow_ = 0;
    // The command agent the last login answered with. A login sets it while the status thread
    // may re-enable unsolicited status at the agent of the login before: both under mutex_.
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

    // Everything below up to the status thread's requests is shared between the callers and the
    // status thread, under mutex_; changed_ wakes whoever waits for any of it.
    std::mutex mutex_;
    std::condition_variable changed_;

    std::array<HostRange, kOrbSlots> slotRanges_{};
    std::array<uint32_t, kOrbSlots> slotSequences_{};  // the ORB each slot holds
    uint32_t orbSequence_ = 0;                         // of every ORB in a slot: picks the slot and the address
    // The queued reads and commands by ticket, which is the order they were queued in: reads are
    // handed over in that order, a command ahead of the reads still waiting.
    std::map<uint64_t, ListedOrb> orbs_;
    uint64_t nextTicket_ = 1;
    // The camera's list: its number, whether an ORB may still be linked to its last one (which
    // the camera has not answered yet), and that last ORB.
    uint64_t list_ = 0;
    bool listOpen_ = false;
    uint64_t tailTicket_ = 0;
    uint64_t handOvers_ = 0;  // ORBs handed to the camera so far: their order

    // The LOGIN or LOGOUT whose status is awaited, and that status once it came.
    bool orbOutstanding_ = false;
    uint32_t outstandingOrbLow_ = kOrbLow;
    Sbp2Status completed_;
    bool completedFresh_ = false;

    // The turns of the callers' ORBs and the status thread's reconnect (see OrbTurn).
    bool reconnecting_ = false;      // the status thread handles a bus reset
    bool callerOrbRunning_ = false;  // a caller's turn is under way
    // The caller's ORB is a LOGIN or LOGOUT, or one waits for its turn: nothing goes to the camera.
    bool managementRunning_ = false;
    uint32_t managementWaiting_ = 0;
    // The status thread waits with nothing left to handle; while set, it touches none of its
    // request state until it has taken mutex_ to clear it.
    bool statusThreadIdle_ = false;
    bool reconnectAwaitsCamera_ = false;  // the status thread waits for a RECONNECT's status

    std::unique_ptr<uint8_t[]> data_;
    std::array<HostRange, kRangeCount> ranges_{};

    Platform::Event managementDone_{true};
    // The status thread's one wake-up: its FIFO reads and reset wait complete on it, and callers
    // set it when a read may go to the camera.
    Platform::Event threadWake_{true};
    Platform::Event started_{false};
    std::atomic<bool> stopRequested_{false};
    Platform::ThreadRef thread_;

    std::array<PendingWrite, 64> fifoReads_{};
    uint32_t fifoPosition_ = 0;
    bool fifoReadPosted_ = false;
    PendingWrite managementRead_;
    Platform::fw1394::Request resetWait_;
    bool resetWaitPosted_ = false;
    // An ORB of the list was answered: unsolicited status is enabled again once the status thread
    // has handed over what may go (its own).
    bool unsolicitedToEnable_ = false;

    Sbp2UnsolicitedRing unsolicited_;

    // Read without the mutex by the accessors above; changed under it.
    std::atomic<bool> loggedIn_{false};
    std::atomic<uint32_t> resetGeneration_{0};
    std::atomic<uint32_t> strayStatuses_{0};
    // The error of the last status read when the device failed it (0 while reads run).
    std::atomic<uint32_t> statusReadError_{0};
};

}  // namespace TethrixSdk
