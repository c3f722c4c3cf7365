#include "platform/colour/StandIns.h"

namespace Platform::cms::stand_ins {

std::atomic<FailureScript> failureScript{nullptr};
std::atomic<bool> compiledPipelines{true};
std::atomic<bool> vectorUnitAllowed{true};

DefaultDatabase& TheDefaultDatabase() {
    static DefaultDatabase database;
    return database;
}

}  // namespace Platform::cms::stand_ins
