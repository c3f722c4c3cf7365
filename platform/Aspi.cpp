#include "platform/Aspi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/Modules.h"

namespace Platform::aspi {
namespace {

constexpr uint8_t kAdapterScsiId = 7;
constexpr const char* kManagerId = "ASPI for WIN32";
constexpr uint32_t kSupportCompleted = 0x0100;

struct Pending {
    ExecuteBlock* block = nullptr;
};

struct Layer {
    std::mutex mutex;
    ScsiBus* bus = nullptr;
    uint64_t nextTag = 1;
    std::map<uint64_t, Pending> pending;
    std::set<uint64_t> abortedTags;
    LayerCounters counters;
};

Layer& TheLayer() {
    static Layer layer;
    return layer;
}

void StoreStatus(uint8_t& status, uint8_t value) {
    std::atomic_ref<uint8_t>(status).store(value, std::memory_order_release);
}

std::vector<AdapterInfo> AdaptersOf(ScsiBus* bus) {
    return bus != nullptr ? bus->Adapters() : std::vector<AdapterInfo>{};
}

void CopyText(char* field, size_t size, const std::string& text) {
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

uint32_t Inquire(InquiryBlock* block) {
    const std::vector<AdapterInfo> adapters = AdaptersOf(InstalledBus());
    if (block->adapter >= adapters.size()) {
        block->status = kInvalidBlock;
        return kInvalidBlock;
    }
    const AdapterInfo& adapter = adapters[block->adapter];
    block->adapterCount = uint8_t(adapters.size());
    block->scsiId = kAdapterScsiId;
    CopyText(block->managerId, sizeof block->managerId, kManagerId);
    CopyText(block->identifier, sizeof block->identifier, adapter.identifier);
    // A scripted adapter whose inquiry never completes leaves the status pending.
    block->status = adapter.inquiryStaysPending ? kPending : kDone;
    return block->status;
}

bool IsAcceptable(const ExecuteBlock& block, size_t adapterCount) {
    const uint8_t direction = block.flags & (kDataIn | kDataOut);
    if (direction == (kDataIn | kDataOut)) return false;
    if (block.cdbLength != 6 && block.cdbLength != 10 && block.cdbLength != 12 && block.cdbLength != 16) return false;
    if (block.dataLength != 0 && block.data == nullptr) return false;
    if ((block.flags & kEventNotify) != 0 && block.event == nullptr) return false;
    return block.adapter < adapterCount;
}

ScsiRequest RequestOf(const ExecuteBlock& block, uint64_t tag) {
    ScsiRequest request;
    request.tag = tag;
    request.adapter = block.adapter;
    request.target = block.target;
    request.lun = block.lun;
    std::memcpy(request.cdb, block.cdb, sizeof request.cdb);
    request.cdbLength = block.cdbLength;
    request.dataLength = block.dataLength;
    if (block.dataLength == 0) {
        request.direction = Direction::kNone;
    } else {
        request.direction = (block.flags & kDataOut) != 0 ? Direction::kOut : Direction::kIn;
    }
    return request;
}

void Complete(uint64_t tag, ScsiOutcome outcome) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    const auto found = layer.pending.find(tag);
    if (found == layer.pending.end()) {
        // Given up by its host: the block, its buffer and its event belong to the host again.
        if (layer.abortedTags.erase(tag) != 0) ++layer.counters.lateDiscarded;
        return;
    }
    ExecuteBlock* block = found->second.block;
    layer.pending.erase(found);
    --layer.counters.pending;
    if ((block->flags & kDataIn) != 0 && block->data != nullptr && !outcome.data.empty()) {
        std::memcpy(block->data, outcome.data.data(), std::min<size_t>(block->dataLength, outcome.data.size()));
    }
    block->adapterStatus = outcome.adapterStatus;
    block->targetStatus = outcome.targetStatus;
    const size_t senseBytes = std::min({size_t(block->senseLength), sizeof block->sense, sizeof outcome.sense});
    std::memcpy(block->sense, outcome.sense, senseBytes);
    // The event first: once the host sees a final status it may close the event.
    if ((block->flags & kEventNotify) != 0) block->event->Set();
    StoreStatus(block->status, outcome.srbStatus == kPending ? kError : outcome.srbStatus);
}

uint32_t Execute(ExecuteBlock* block) {
    Layer& layer = TheLayer();
    ScsiBus* bus = InstalledBus();
    if (bus == nullptr || !IsAcceptable(*block, AdaptersOf(bus).size())) {
        StoreStatus(block->status, kInvalidBlock);
        return kInvalidBlock;
    }
    uint64_t tag = 0;
    {
        std::lock_guard<std::mutex> lock(layer.mutex);
        tag = layer.nextTag++;
        layer.pending[tag] = Pending{block};
        ++layer.counters.pending;
        StoreStatus(block->status, kPending);
    }
    std::vector<uint8_t> dataOut;
    if ((block->flags & kDataOut) != 0 && block->dataLength != 0) {
        const auto* bytes = static_cast<const uint8_t*>(block->data);
        dataOut.assign(bytes, bytes + block->dataLength);
    }
    bus->Submit(RequestOf(*block, tag), std::move(dataOut),
                [tag](ScsiOutcome outcome) { Complete(tag, std::move(outcome)); });
    return LoadStatus(block->status);
}

uint32_t Abort(AbortBlock* abort) {
    Layer& layer = TheLayer();
    uint64_t tag = 0;
    {
        std::lock_guard<std::mutex> lock(layer.mutex);
        for (const auto& [candidate, pending] : layer.pending) {
            if (pending.block == abort->block) {
                tag = candidate;
                break;
            }
        }
        if (tag == 0) {
            abort->status = kAbortFailed;
            return kAbortFailed;
        }
        layer.pending.erase(tag);
        --layer.counters.pending;
        ++layer.counters.aborted;
        layer.abortedTags.insert(tag);
        StoreStatus(abort->block->status, kAborted);
    }
    if (ScsiBus* bus = InstalledBus()) bus->Abort(tag);
    abort->status = kDone;
    return kDone;
}

void* LookUpEntry(const std::string& entry) {
    if (entry == kSendEntry) return reinterpret_cast<void*>(&SendASPI32Command);
    if (entry == kSupportEntry) return reinterpret_cast<void*>(&GetASPI32SupportInfo);
    return nullptr;
}

}  // namespace

uint32_t SendASPI32Command(void* block) {
    if (block == nullptr) return kInvalidBlock;
    switch (*static_cast<const uint8_t*>(block)) {
        case kInquire:
            return Inquire(static_cast<InquiryBlock*>(block));
        case kExecute:
            return Execute(static_cast<ExecuteBlock*>(block));
        case kAbort:
            return Abort(static_cast<AbortBlock*>(block));
        default:
            static_cast<uint8_t*>(block)[1] = kInvalidBlock;
            return kInvalidBlock;
    }
}

uint32_t GetASPI32SupportInfo() {
    const size_t adapters = std::min<size_t>(AdaptersOf(InstalledBus()).size(), 0xFF);
    return kSupportCompleted | uint32_t(adapters);
}

ScsiBus* InstallBus(ScsiBus* bus) {
    ScsiBus* previous = nullptr;
    {
        Layer& layer = TheLayer();
        std::lock_guard<std::mutex> lock(layer.mutex);
        previous = layer.bus;
        layer.bus = bus;
    }
    if (bus != nullptr) {
        RegisterBuiltinModule(kModuleName, LookUpEntry);
    } else {
        UnregisterBuiltinModule(kModuleName);
    }
    return previous;
}

ScsiBus* InstalledBus() {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    return layer.bus;
}

LayerCounters Counters() {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    return layer.counters;
}

}  // namespace Platform::aspi
