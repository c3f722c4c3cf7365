#include "platform/ScopedFsFault.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Fault {
    int id;
    FsOp op;
    int err;
    std::string path;
    int remaining;
    int skip;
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

Fault* Find(FaultTable& table, int id) {
    auto it = std::find_if(table.faults.begin(), table.faults.end(), [id](const Fault& f) { return f.id == id; });
    return it == table.faults.end() ? nullptr : &*it;
}

}  // namespace

ScopedFsFault::ScopedFsFault(FsOp op, int err, std::string path, int times, int skip) {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    id_ = table.nextId++;
    table.faults.push_back(Fault{id_, op, err, std::move(path), times, skip, 0});
    table.any.store(true, std::memory_order_release);
}

ScopedFsFault::~ScopedFsFault() {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::erase_if(table.faults, [this](const Fault& f) { return f.id == id_; });
    table.any.store(!table.faults.empty(), std::memory_order_release);
}

int ScopedFsFault::Hits() const {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const Fault* fault = Find(table, id_);
    return fault ? fault->hits : 0;
}

int TakeFsFault(FsOp op, const std::string& path, const std::string& otherPath) {
    FaultTable& table = Table();
    if (!table.any.load(std::memory_order_acquire)) return 0;
    std::lock_guard<std::mutex> lock(table.mutex);
    for (Fault& fault : table.faults) {
        if (fault.op != op || fault.remaining <= 0) continue;
        if (!fault.path.empty() && fault.path != path && fault.path != otherPath) continue;
        if (fault.skip > 0) {
            --fault.skip;
            return 0;
        }
        --fault.remaining;
        ++fault.hits;
        return fault.err;
    }
    return 0;
}

}  // namespace platform
