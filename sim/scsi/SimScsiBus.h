#pragma once
// A simulated SCSI bus behind Platform::aspi: host adapters with 16-character identifiers
// (one beginning "AHA15" limits transfers to 0x8000 bytes), targets 0-6 on each, a fault
// script, a transcript and counters.
//
// Timing: a request completes inline by default (its status is final when the send
// returns). A delayed completion is scheduled on the installed WaitDrivenClock (so it runs
// while the host waits, at its virtual time); under any other clock a thread of the bus
// delivers it after that many real milliseconds. A request may also never complete, or
// complete late, after the host aborted it; the layer then discards it.
//
//   simscsi::ScopedSimScsiBus bus;                 // installs the bus (and the module)
//   uint8_t a = bus->AddAdapter("AHA1540 SIM");
//   auto camera = std::make_shared<simscsi::ScsiCameraSim>(config);
//   bus->Attach(a, 2, camera);
//   bus->AddFault({{.opcode = 0x28, .occurrence = 3}, {simscsi::ScsiFaultKind::kCheckCondition, 0x23}, 1});
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Aspi.h"
#include "sim/scsi/ScsiFaultRule.h"
#include "sim/scsi/ScsiTarget.h"

namespace simscsi {

constexpr uint8_t kTargetsPerAdapter = 7;

struct ScsiTranscriptEntry {
    uint64_t timeMs = 0;
    uint8_t adapter = 0;
    uint8_t target = 0;
    std::vector<uint8_t> cdb;
    uint32_t dataLength = 0;
    uint8_t srbStatus = 0;
    uint8_t adapterStatus = 0;
    uint8_t targetStatus = 0;
    uint8_t senseByte2 = 0;

    uint8_t Opcode() const { return cdb.empty() ? 0 : cdb[0]; }
    uint32_t Lba() const;
    uint32_t BlockCount() const;
    std::string Text() const;
};

struct SimScsiCounters {
    uint32_t submitted = 0;
    uint32_t scheduled = 0;  // delayed completions not delivered yet
    uint32_t neverCompleted = 0;
    uint32_t aborts = 0;
    uint32_t lateDeliveries = 0;  // completions delivered after their abort
};

class SimScsiBus final : public Platform::aspi::ScsiBus {
public:
    SimScsiBus() = default;
    ~SimScsiBus() override;
    SimScsiBus(const SimScsiBus&) = delete;
    SimScsiBus& operator=(const SimScsiBus&) = delete;

    // --- scripting ----------------------------------------------------------------------
    uint8_t AddAdapter(const std::string& identifier);
    void SetInquiryPending(uint8_t adapter, bool pending);
    void Attach(uint8_t adapter, uint8_t target, std::shared_ptr<ScsiTarget> device);
    // The device leaves: its id answers with a selection time-out from now on.
    void RemoveTarget(uint8_t adapter, uint8_t target);
    // The device at that id, or null.
    std::shared_ptr<ScsiTarget> Attached(uint8_t adapter, uint8_t target);
    // The speed at which the target's data crosses its adapter's bus, in bytes a second; a
    // request then completes once its data has crossed, from when it came or the bus came free,
    // whichever is later. 0 (the default): at once.
    void SetRate(uint8_t adapter, uint8_t target, uint64_t bytesPerSecond);
    void AddFault(const ScsiFaultRule& rule);
    void ClearFaults();

    // --- observing ----------------------------------------------------------------------
    std::vector<ScsiTranscriptEntry> Transcript();
    // The transcript entries of one opcode.
    std::vector<ScsiTranscriptEntry> Commands(uint8_t opcode);
    void ClearTranscript();
    // Whether the bus writes its transcript (it does until told otherwise). The studio's bus,
    // which runs as long as its client and which no one reads, keeps none: an entry a request
    // would make its memory grow for ever.
    void KeepTranscript(bool keep);
    SimScsiCounters Counters();

    // --- ScsiBus --------------------------------------------------------------------------
    std::vector<Platform::aspi::AdapterInfo> Adapters() override;
    void Submit(const Platform::aspi::ScsiRequest& request, std::vector<uint8_t> dataOut,
                Platform::aspi::ScsiCompletion done) override;
    void Abort(uint64_t tag) override;

private:
    struct Adapter {
        Platform::aspi::AdapterInfo info;
        std::shared_ptr<ScsiTarget> targets[kTargetsPerAdapter];
        uint64_t rates[kTargetsPerAdapter] = {};  // bytes a second, 0: no limit
        uint64_t busFreeNs = 0;                   // when the data so far has crossed the bus
    };
    struct RuleState {
        ScsiFaultRule rule;
        uint32_t matches = 0;
        uint32_t used = 0;
        uint64_t bytes = 0;  // data in of the requests passed over under `afterBytes`
    };
    struct Delivery {
        uint64_t clockId = 0;
        bool late = false;     // it comes even after an abort
        bool aborted = false;  // the host aborted the request meanwhile
    };

    const ScsiFaultAction* TakeFault(const Platform::aspi::ScsiRequest& request);
    Platform::aspi::ScsiOutcome Run(const Platform::aspi::ScsiRequest& request, const std::vector<uint8_t>& dataOut,
                                    const ScsiFaultAction* fault);
    void Deliver(uint64_t tag, Platform::aspi::ScsiCompletion done, Platform::aspi::ScsiOutcome outcome,
                 uint32_t delayMs, bool late);
    void Record(const Platform::aspi::ScsiRequest& request, const Platform::aspi::ScsiOutcome& outcome);
    // The clock's microseconds at which `bytes` of the target's data, of a request that came at
    // `arrivedUs`, have crossed the bus.
    uint64_t DataCrossedUs(uint8_t adapter, uint8_t target, uint64_t bytes, uint64_t arrivedUs);

    std::recursive_mutex mutex_;
    std::vector<Adapter> adapters_;
    std::vector<RuleState> rules_;
    std::vector<ScsiTranscriptEntry> transcript_;
    bool keepTranscript_ = true;
    SimScsiCounters counters_;
    std::map<uint64_t, Delivery> deliveries_;
    std::vector<std::thread> timers_;
};

class ScopedSimScsiBus {
public:
    ScopedSimScsiBus() : installed_(bus_) {}
    SimScsiBus* operator->() { return &bus_; }
    SimScsiBus& Bus() { return bus_; }

private:
    SimScsiBus bus_;
    Platform::aspi::ScopedAspiBus installed_;
};

}  // namespace simscsi
