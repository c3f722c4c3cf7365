#include "platform/ScopedRegistryFault.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/RegistryHive.h"
#include "platform/Text.h"

namespace platform::registry {
namespace {

struct Fault {
    int id;
    RegistryOp op;
    HKey root;
    std::string foldedPath;
    int32_t code;
    int remaining;  // < 0: for ever
    int skip;
    uint32_t accessMask;
    int hits;
};

struct FaultTable {
    std::mutex mutex;
    std::vector<Fault> faults;
    int nextId = 1;
    std::atomic<bool> any{false};
};

FaultTable& Table() {
    static FaultTable table;
    return table;
}

std::string FoldedKey(const std::string& path) { return FoldAscii(RegistryHive::NormalisePath(path)); }

}  // namespace

ScopedRegistryFault::ScopedRegistryFault(RegistryOp op, HKey root, std::string path, int32_t code, int times,
                                         int skip, uint32_t accessMask) {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    id_ = table.nextId++;
    table.faults.push_back(Fault{id_, op, root, FoldedKey(path), code, times, skip, accessMask, 0});
    table.any.store(true, std::memory_order_release);
}

ScopedRegistryFault::~ScopedRegistryFault() {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::erase_if(table.faults, [this](const Fault& f) { return f.id == id_; });
    table.any.store(!table.faults.empty(), std::memory_order_release);
}

int ScopedRegistryFault::Hits() const {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const Fault& f : table.faults)
        if (f.id == id_) return f.hits;
    return 0;
}

int32_t TakeRegistryFault(RegistryOp op, HKey root, const std::string& path, uint32_t access) {
    FaultTable& table = Table();
    if (!table.any.load(std::memory_order_acquire)) return 0;
    const std::string folded = FoldedKey(path);
    std::lock_guard<std::mutex> lock(table.mutex);
    for (Fault& fault : table.faults) {
        if (fault.op != op || fault.root != root || fault.foldedPath != folded || fault.remaining == 0) continue;
        if (op == RegistryOp::kOpen && fault.accessMask != 0 && (access & fault.accessMask) == 0) continue;
        if (fault.skip > 0) {
            --fault.skip;
            return 0;
        }
        if (fault.remaining > 0) --fault.remaining;
        ++fault.hits;
        return fault.code;
    }
    return 0;
}

}  // namespace platform::registry
