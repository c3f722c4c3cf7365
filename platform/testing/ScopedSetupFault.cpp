#include "platform/testing/ScopedSetupFault.h"

#include <algorithm>

#include "platform/testing/FaultTable.h"

namespace Platform::devices {
namespace {

FaultTable<SetupCall>& SetupFaults() {
    static FaultTable<SetupCall> table;
    return table;
}

uint32_t TakeSetupFault(SetupCall call) {
    return uint32_t(SetupFaults().Take([call](SetupCall armed) { return armed == call; }));
}

// The first fault puts the table in place of the stores' answers; it stays there, asked only
// while a fault is armed.
int AddFault(SetupCall call, uint32_t code, int times, int skip) {
    const int id = SetupFaults().Add(call, int32_t(code), times, skip);
    stand_ins::setupError.store(&TakeSetupFault);
    return id;
}

}  // namespace

// A fault of no times (or fewer) never fails a call.
ScopedSetupFault::ScopedSetupFault(SetupCall call, uint32_t code, int times, int skip)
    : id_(AddFault(call, code, std::max(times, 0), skip)) {}

ScopedSetupFault::~ScopedSetupFault() { SetupFaults().Remove(id_); }

int ScopedSetupFault::Hits() const { return SetupFaults().Hits(id_); }

}  // namespace Platform::devices
