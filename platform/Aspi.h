#pragma once
// ASPI: the SCSI host-adapter layer that the SDK reaches through the module "Wnaspi32.dll"
// and its two entry points, SendASPI32Command and GetASPI32SupportInfo. The request blocks
// keep the published field meanings, widened where they hold addresses.
//
// - GetASPI32SupportInfo answers 0x01NN: completed, NN host adapters.
// - Host-adapter inquiry (command 0) is synchronous; the adapter identifier is at offset 26.
// - Execute (command 2) answers 0xE0 for a block it cannot take, else pending (0) or the
//   final status. On completion it fills the status, the adapter and target statuses and the
//   sense (up to the sense length), then sets the block's event (flag 0x40).
// - Abort (command 3) completes the request with status 2. From then on the layer never
//   touches the block, its event or its buffer again: device data goes to a buffer of the
//   layer and is copied out only at a completion that was not aborted.
// Only a simulated bus backs the layer today (InstallBus); without one the module is absent.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Event.h"

namespace Platform::aspi {

constexpr const char* kModuleName = "Wnaspi32.dll";
constexpr const char* kSendEntry = "SendASPI32Command";
constexpr const char* kSupportEntry = "GetASPI32SupportInfo";

using SendCommandEntry = uint32_t (*)(void* block);
using SupportInfoEntry = uint32_t (*)();

// Commands.
constexpr uint8_t kInquire = 0;
constexpr uint8_t kExecute = 2;
constexpr uint8_t kAbort = 3;

// Request statuses.
constexpr uint8_t kPending = 0x00;
constexpr uint8_t kDone = 0x01;
constexpr uint8_t kAborted = 0x02;
constexpr uint8_t kAbortFailed = 0x03;
constexpr uint8_t kError = 0x04;
constexpr uint8_t kNoDevice = 0x82;
constexpr uint8_t kInvalidBlock = 0xE0;
constexpr uint8_t kBufferTooBig = 0xE6;

// Flags of an execute block.
constexpr uint8_t kDataIn = 0x08;
constexpr uint8_t kDataOut = 0x10;
constexpr uint8_t kEventNotify = 0x40;

// Host adapter statuses.
constexpr uint8_t kSelectionTimeout = 0x11;
constexpr uint8_t kDataOverrunUnderrun = 0x12;
constexpr uint8_t kUnexpectedBusFree = 0x13;
constexpr uint8_t kPhaseSequenceFailure = 0x14;

// Target statuses.
constexpr uint8_t kGood = 0x00;
constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kBusy = 0x08;

struct ExecuteBlock {
    uint8_t command;
    uint8_t status;
    uint8_t adapter;
    uint8_t flags;
    uint32_t reserved4;
    uint8_t target;
    uint8_t lun;
    uint16_t reserved10;
    uint32_t dataLength;
    uint32_t reserved16;
    uint8_t senseLength;
    uint8_t cdbLength;
    uint8_t adapterStatus;
    uint8_t targetStatus;
    uint64_t reserved24;
    void* data;
    Event* event;  // the post routine: set when the request completes
    uint8_t cdb[16];
    uint8_t sense[12];
    uint32_t reserved76;
};
static_assert(sizeof(ExecuteBlock) == 80);
static_assert(offsetof(ExecuteBlock, target) == 8 && offsetof(ExecuteBlock, dataLength) == 12);
static_assert(offsetof(ExecuteBlock, senseLength) == 20 && offsetof(ExecuteBlock, targetStatus) == 23);
static_assert(offsetof(ExecuteBlock, data) == 32 && offsetof(ExecuteBlock, event) == 40);
static_assert(offsetof(ExecuteBlock, cdb) == 48 && offsetof(ExecuteBlock, sense) == 64);

struct InquiryBlock {
    uint8_t command;
    uint8_t status;
    uint8_t adapter;
    uint8_t flags;
    uint32_t reserved4;
    uint8_t adapterCount;
    uint8_t scsiId;
    char managerId[16];
    char identifier[16];
    uint8_t unique[16];
    uint8_t reserved58[6];
};
static_assert(sizeof(InquiryBlock) == 64);
static_assert(offsetof(InquiryBlock, identifier) == 26);

struct AbortBlock {
    uint8_t command;
    uint8_t status;
    uint8_t adapter;
    uint8_t flags;
    uint32_t reserved4;
    ExecuteBlock* block;
};
static_assert(sizeof(AbortBlock) == 16 && offsetof(AbortBlock, block) == 8);

// The status byte as another thread may write it.
inline uint8_t LoadStatus(const uint8_t& status) {
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(status)).load(std::memory_order_acquire);
}

// --- backend ----------------------------------------------------------------------------

enum class Direction : uint8_t { kNone, kIn, kOut };

struct ScsiRequest {
    uint64_t tag = 0;
    uint8_t adapter = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    uint8_t cdb[16] = {};
    uint8_t cdbLength = 0;
    Direction direction = Direction::kNone;
    uint32_t dataLength = 0;
    uint32_t timeoutMs = 0;  // 0: the block carries no time-out
};

struct ScsiOutcome {
    uint8_t srbStatus = kDone;
    uint8_t adapterStatus = 0;
    uint8_t targetStatus = kGood;
    uint8_t sense[18] = {};
    uint32_t residual = 0;
    std::vector<uint8_t> data;  // data in, at most the request's length
};

using ScsiCompletion = std::function<void(ScsiOutcome outcome)>;

struct AdapterInfo {
    std::string identifier;            // 16 characters at most
    bool inquiryStaysPending = false;  // scripted: the inquiry never completes
};

class ScsiBus {
public:
    virtual ~ScsiBus() = default;
    virtual std::vector<AdapterInfo> Adapters() = 0;
    // `dataOut` holds the bytes sent to the device. `done` may run before Submit returns
    // (inline completion) or later on any thread; it runs at most once.
    virtual void Submit(const ScsiRequest& request, std::vector<uint8_t> dataOut, ScsiCompletion done) = 0;
    // The host gave the request up; a completion that still comes is discarded by the layer.
    virtual void Abort(uint64_t tag) = 0;
};

// The two entry points as the module serves them.
uint32_t SendASPI32Command(void* block);
uint32_t GetASPI32SupportInfo();

// Installs the backend (nullptr removes it and the module); returns the previous one.
// Installing registers the built-in module "Wnaspi32.dll".
ScsiBus* InstallBus(ScsiBus* bus);
ScsiBus* InstalledBus();

struct LayerCounters {
    uint32_t pending = 0;        // requests submitted and neither completed nor aborted
    uint32_t aborted = 0;        // aborts that found their request
    uint32_t lateDiscarded = 0;  // completions that came after their abort
};
LayerCounters Counters();

class ScopedAspiBus {
public:
    explicit ScopedAspiBus(ScsiBus& bus) : previous_(InstallBus(&bus)) {}
    ~ScopedAspiBus() { InstallBus(previous_); }
    ScopedAspiBus(const ScopedAspiBus&) = delete;
    ScopedAspiBus& operator=(const ScopedAspiBus&) = delete;

private:
    ScsiBus* previous_;
};

}  // namespace Platform::aspi
