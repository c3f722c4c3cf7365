#include "sim/scsi/SimScsiBus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/testing/FineClock.h"
#include "platform/testing/WaitDrivenClock.h"
#include "sim/studio/BusTime.h"

namespace simscsi {
namespace {

using Platform::aspi::ScsiOutcome;
using Platform::aspi::ScsiRequest;

bool IsBlockCommand(uint8_t opcode) { return opcode == 0x28 || opcode == 0x2A || opcode == 0x2F; }

bool Matches(const ScsiFaultMatch& match, const ScsiRequest& request) {
    const uint8_t opcode = request.cdb[0];
    if (match.opcode >= 0 && match.opcode != opcode) return false;
    if (match.adapter >= 0 && match.adapter != request.adapter) return false;
    if (match.target >= 0 && match.target != request.target) return false;
    if (match.subType >= 0 && (opcode != 0xEE || match.subType != request.cdb[1])) return false;
    if (match.selector) {
        if (opcode != 0xEF) return false;
        for (int i = 0; i < 4; ++i) {
            const uint8_t mask = match.selectorMask[size_t(i)];
            if (((*match.selector)[size_t(i)] & mask) != (request.cdb[1 + i] & mask)) return false;
        }
    }
    if (match.lbaFirst >= 0) {
        if (!IsBlockCommand(opcode)) return false;
        const int64_t first = Platform::LoadBig32(&request.cdb[2]);
        const int64_t last = first + Platform::LoadBig16(&request.cdb[7]) - 1;
        if (last < match.lbaFirst || first > match.lbaLast) return false;
    }
    return true;
}

ScsiOutcome ErrorOutcome() {
    ScsiOutcome outcome;
    outcome.srbStatus = Platform::aspi::kError;
    return outcome;
}

}  // namespace

uint32_t ScsiTranscriptEntry::Lba() const {
    if (cdb.size() < 6) return 0;
    return Platform::LoadBig32(&cdb[2]);
}

uint32_t ScsiTranscriptEntry::BlockCount() const { return cdb.size() < 9 ? 0 : Platform::LoadBig16(&cdb[7]); }

std::string ScsiTranscriptEntry::Text() const {
    char text[160];
    std::snprintf(text, sizeof text, "%llu ms a%u t%u op %02X len %u -> srb %02X ha %02X ts %02X key %02X",
                  static_cast<unsigned long long>(timeMs), adapter, target, Opcode(), dataLength, srbStatus,
                  adapterStatus, targetStatus, senseByte2);
    return text;
}

SimScsiBus::~SimScsiBus() {
    std::vector<std::thread> timers;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (Platform::WaitDrivenClock* clock = Platform::WaitDrivenClock::Installed()) {
            for (const auto& [tag, delivery] : deliveries_) clock->Cancel(delivery.clockId);
        }
        deliveries_.clear();
        timers.swap(timers_);
    }
    for (std::thread& timer : timers) timer.join();
}

uint8_t SimScsiBus::AddAdapter(const std::string& identifier) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    adapters_.push_back(Adapter{});
    adapters_.back().info.identifier = identifier.substr(0, 16);
    return uint8_t(adapters_.size() - 1);
}

void SimScsiBus::SetInquiryPending(uint8_t adapter, bool pending) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (adapter < adapters_.size()) adapters_[adapter].info.inquiryStaysPending = pending;
}

void SimScsiBus::Attach(uint8_t adapter, uint8_t target, std::shared_ptr<ScsiTarget> device) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (adapter < adapters_.size() && target < kTargetsPerAdapter)
        adapters_[adapter].targets[target] = std::move(device);
}

void SimScsiBus::RemoveTarget(uint8_t adapter, uint8_t target) { Attach(adapter, target, nullptr); }

std::shared_ptr<ScsiTarget> SimScsiBus::Attached(uint8_t adapter, uint8_t target) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (adapter >= adapters_.size() || target >= kTargetsPerAdapter) return nullptr;
    return adapters_[adapter].targets[target];
}

void SimScsiBus::SetRate(uint8_t adapter, uint8_t target, uint64_t bytesPerSecond) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (adapter < adapters_.size() && target < kTargetsPerAdapter) adapters_[adapter].rates[target] = bytesPerSecond;
}

uint64_t SimScsiBus::DataCrossedUs(uint8_t adapter, uint8_t target, uint64_t bytes, uint64_t arrivedUs) {
    if (adapter >= adapters_.size() || target >= kTargetsPerAdapter) return arrivedUs;
    Adapter& bus = adapters_[adapter];
    if (bus.rates[target] == 0 || bytes == 0) return arrivedUs;
    // The data crosses once the request is there and the bus is free, at the target's rate and
    // never faster: the host's time between requests leaves the bus idle, however short. The
    // camera may read its card meanwhile, but that takes none of the bus's time. Kept in
    // nanoseconds, rounded up, so that no run of requests gains the parts of a microsecond.
    bus.busFreeNs = std::max(bus.busFreeNs, arrivedUs * 1000u);
    bus.busFreeNs += simscene::BusNanoseconds(bytes, bus.rates[target]);
    return (bus.busFreeNs + 999u) / 1000u;
}

void SimScsiBus::AddFault(const ScsiFaultRule& rule) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    rules_.push_back(RuleState{rule});
}

void SimScsiBus::ClearFaults() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    rules_.clear();
}

std::vector<ScsiTranscriptEntry> SimScsiBus::Transcript() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return transcript_;
}

std::vector<ScsiTranscriptEntry> SimScsiBus::Commands(uint8_t opcode) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<ScsiTranscriptEntry> commands;
    for (const ScsiTranscriptEntry& entry : transcript_) {
        if (entry.Opcode() == opcode) commands.push_back(entry);
    }
    return commands;
}

void SimScsiBus::ClearTranscript() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    transcript_.clear();
}

void SimScsiBus::KeepTranscript(bool keep) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    keepTranscript_ = keep;
    if (!keep) std::vector<ScsiTranscriptEntry>().swap(transcript_);
}

SimScsiCounters SimScsiBus::Counters() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return counters_;
}

std::vector<Platform::aspi::AdapterInfo> SimScsiBus::Adapters() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<Platform::aspi::AdapterInfo> infos;
    for (const Adapter& adapter : adapters_) infos.push_back(adapter.info);
    return infos;
}

const ScsiFaultAction* SimScsiBus::TakeFault(const ScsiRequest& request) {
    for (RuleState& state : rules_) {
        if (state.used >= state.rule.times || !Matches(state.rule.match, request)) continue;
        if (state.rule.match.afterBytes != 0 && request.direction != Platform::aspi::Direction::kIn) continue;
        ++state.matches;
        if (state.rule.match.occurrence != 0 && state.matches < state.rule.match.occurrence) continue;
        if (state.rule.match.afterBytes != 0 && state.bytes + request.dataLength <= state.rule.match.afterBytes) {
            state.bytes += request.dataLength;
            continue;
        }
        ++state.used;
        return &state.rule.action;
    }
    return nullptr;
}

ScsiOutcome SimScsiBus::Run(const ScsiRequest& request, const std::vector<uint8_t>& dataOut,
                            const ScsiFaultAction* fault) {
    if (fault != nullptr && fault->kind == ScsiFaultKind::kRemoveTarget) RemoveTarget(request.adapter, request.target);
    const std::shared_ptr<ScsiTarget> device = request.target < kTargetsPerAdapter && request.lun == 0
                                                   ? adapters_[request.adapter].targets[request.target]
                                                   : nullptr;
    ScsiOutcome outcome;
    if (!device) {
        outcome = ErrorOutcome();
        outcome.adapterStatus = Platform::aspi::kSelectionTimeout;
        return outcome;
    }
    if (fault != nullptr) {
        switch (fault->kind) {
            case ScsiFaultKind::kBusy:
                outcome = ErrorOutcome();
                outcome.targetStatus = Platform::aspi::kBusy;
                return outcome;
            case ScsiFaultKind::kCheckCondition: {
                const ScsiReply reply = ScsiReply::Check(fault->value, fault->information);
                outcome = ErrorOutcome();
                outcome.targetStatus = reply.targetStatus;
                std::copy(std::begin(reply.sense), std::end(reply.sense), outcome.sense);
                return outcome;
            }
            case ScsiFaultKind::kAdapterStatus:
                outcome = ErrorOutcome();
                outcome.adapterStatus = fault->value;
                return outcome;
            case ScsiFaultKind::kSrbStatus:
                outcome.srbStatus = fault->value;
                return outcome;
            default:
                break;
        }
    }
    const ScsiCommand command{request.cdb, request.cdbLength, request.dataLength, &dataOut};
    ScsiReply reply = device->Execute(command);
    if (fault != nullptr && fault->pictureAfter) device->TakePicture();
    outcome.targetStatus = reply.targetStatus;
    std::copy(std::begin(reply.sense), std::end(reply.sense), outcome.sense);
    outcome.srbStatus = reply.targetStatus == Platform::aspi::kGood ? Platform::aspi::kDone : Platform::aspi::kError;
    outcome.data = std::move(reply.data);
    if (request.direction == Platform::aspi::Direction::kIn && outcome.data.size() > request.dataLength) {
        outcome.data.resize(request.dataLength);
    }
    if (fault != nullptr && fault->kind == ScsiFaultKind::kUnderrun) {
        const size_t kept = outcome.data.size() > fault->residual ? outcome.data.size() - fault->residual : 0;
        outcome.data.resize(kept);
        outcome.srbStatus = Platform::aspi::kError;
        outcome.adapterStatus = Platform::aspi::kDataOverrunUnderrun;
        outcome.residual = fault->residual;
    }
    return outcome;
}

void SimScsiBus::Record(const ScsiRequest& request, const ScsiOutcome& outcome) {
    if (!keepTranscript_) return;
    ScsiTranscriptEntry entry;
    entry.timeMs = Platform::NowMs();
    entry.adapter = request.adapter;
    entry.target = request.target;
    entry.cdb.assign(request.cdb, request.cdb + request.cdbLength);
    entry.dataLength = request.dataLength;
    entry.srbStatus = outcome.srbStatus;
    entry.adapterStatus = outcome.adapterStatus;
    entry.targetStatus = outcome.targetStatus;
    entry.senseByte2 = outcome.sense[2];
    transcript_.push_back(std::move(entry));
}

void SimScsiBus::Submit(const ScsiRequest& request, std::vector<uint8_t> dataOut, Platform::aspi::ScsiCompletion done) {
    const uint64_t arrivedUs = Platform::PerformanceCounter();
    ScsiOutcome outcome;
    const ScsiFaultAction* fault = nullptr;
    ScsiFaultAction taken;
    uint64_t crossedUs = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        ++counters_.submitted;
        if (request.adapter >= adapters_.size()) {
            outcome = ErrorOutcome();
            outcome.srbStatus = Platform::aspi::kInvalidBlock;
        } else {
            fault = TakeFault(request);
            if (fault != nullptr) taken = *fault;
            outcome = Run(request, dataOut, fault != nullptr ? &taken : nullptr);
        }
        Record(request, outcome);
        if (fault != nullptr && taken.kind == ScsiFaultKind::kNeverComplete) {
            ++counters_.neverCompleted;
            return;
        }
        crossedUs = DataCrossedUs(request.adapter, request.target, outcome.data.size() + dataOut.size(), arrivedUs);
    }
    const bool delayed =
        fault != nullptr && (taken.kind == ScsiFaultKind::kDelay || taken.kind == ScsiFaultKind::kLateAfterAbort);
    if (!delayed) {
        // The data takes its time on the bus, to the microsecond; other requests go on meanwhile.
        Platform::SleepUntilUs(crossedUs);
        done(std::move(outcome));
        return;
    }
    Deliver(request.tag, std::move(done), std::move(outcome), taken.delayMs,
            taken.kind == ScsiFaultKind::kLateAfterAbort);
}

void SimScsiBus::Deliver(uint64_t tag, Platform::aspi::ScsiCompletion done, ScsiOutcome outcome, uint32_t delayMs,
                         bool late) {
    auto finish = [this, tag, done = std::move(done), outcome = std::move(outcome)]() mutable {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            const auto found = deliveries_.find(tag);
            if (found == deliveries_.end()) return;  // cancelled by an abort
            if (found->second.aborted) ++counters_.lateDeliveries;
            deliveries_.erase(found);
            --counters_.scheduled;
        }
        done(std::move(outcome));
    };
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++counters_.scheduled;
    Delivery& delivery = deliveries_[tag];
    delivery.late = late;
    if (Platform::WaitDrivenClock* clock = Platform::WaitDrivenClock::Installed()) {
        delivery.clockId = clock->Schedule(clock->NowMs() + delayMs, std::move(finish));
        return;
    }
    timers_.emplace_back([delayMs, finish = std::move(finish)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        finish();
    });
}

void SimScsiBus::Abort(uint64_t tag) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++counters_.aborts;
    const auto found = deliveries_.find(tag);
    if (found == deliveries_.end()) return;
    found->second.aborted = true;
    if (found->second.late) return;
    if (Platform::WaitDrivenClock* clock = Platform::WaitDrivenClock::Installed()) clock->Cancel(found->second.clockId);
    deliveries_.erase(found);
    --counters_.scheduled;
}

}  // namespace simscsi
