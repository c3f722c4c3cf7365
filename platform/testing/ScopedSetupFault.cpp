#include "platform/testing/ScopedSetupFault.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Platform::devices {
namespace {

struct SetupFault {
    int id;
    SetupCall call;
    uint32_t code;
    int remaining;
    int skip;
    int hits;
};

struct SetupFaultTable {
    std::mutex mutex;
    std::vector<SetupFault> faults;
    int nextId = 1;
};

SetupFaultTable& SetupFaults() {
    static SetupFaultTable table;
    return table;
}

uint32_t TakeSetupFault(SetupCall call) {
    SetupFaultTable& table = SetupFaults();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (SetupFault& fault : table.faults) {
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

}  // namespace

// The first fault puts the table in place of the stores' answers; it stays there.
ScopedSetupFault::ScopedSetupFault(SetupCall call, uint32_t code, int times, int skip) {
    SetupFaultTable& table = SetupFaults();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        id_ = table.nextId++;
        table.faults.push_back(SetupFault{id_, call, code, times, skip, 0});
    }
    stand_ins::setupError.store(&TakeSetupFault);
}

ScopedSetupFault::~ScopedSetupFault() {
    SetupFaultTable& table = SetupFaults();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::erase_if(table.faults, [this](const SetupFault& f) { return f.id == id_; });
}

int ScopedSetupFault::Hits() const {
    SetupFaultTable& table = SetupFaults();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const SetupFault& f : table.faults)
        if (f.id == id_) return f.hits;
    return 0;
}

}  // namespace Platform::devices
