#include "platform/ScopedSetupFault.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::devices {
namespace {

struct Fault {
    int id;
    SetupCall call;
    uint32_t code;
    int remaining;
    int skip;
    int hits;
};

struct FaultTable {
    std::mutex mutex;
    std::vector<Fault> faults;
    int nextId = 1;
};

FaultTable& Table() {
    static FaultTable table;
    return table;
}

}  // namespace

ScopedSetupFault::ScopedSetupFault(SetupCall call, uint32_t code, int times, int skip) {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    id_ = table.nextId++;
    table.faults.push_back(Fault{id_, call, code, times, skip, 0});
}

ScopedSetupFault::~ScopedSetupFault() {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::erase_if(table.faults, [this](const Fault& f) { return f.id == id_; });
}

int ScopedSetupFault::Hits() const {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const Fault& f : table.faults)
        if (f.id == id_) return f.hits;
    return 0;
}

uint32_t TakeSetupFault(SetupCall call) {
    FaultTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (Fault& fault : table.faults) {
        if (fault.call != call || fault.remaining <= 0) continue;
        if (fault.skip > 0) {
            --fault.skip;
            return 0;
        }
        --fault.remaining;
        ++fault.hits;
        return fault.code;
    }
    return 0;
}

}  // namespace platform::devices
