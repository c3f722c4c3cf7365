// The test seams declared beside the platform's functions, over the stand-ins the platform reads.
#include <sys/mman.h>

#include <utility>

#include "platform/FileSystem.h"
#include "platform/NamedMutex.h"
#include "platform/OsVersion.h"
#include "platform/ReplacementFile.h"
#include "platform/StandIns.h"
#include "platform/Threads.h"
#include "platform/WorkerPool.h"

namespace Platform {

FreeSpaceProbe SetFreeSpaceProbeForTesting(FreeSpaceProbe probe) {
    return stand_ins::freeSpace.Exchange(std::move(probe));
}

InUseProbe SetInUseProbeForTesting(InUseProbe probe) { return stand_ins::inUse.Exchange(std::move(probe)); }

std::optional<std::vector<MountEntry>> SetMountTableForTesting(std::optional<std::vector<MountEntry>> table) {
    return stand_ins::mountTable.Exchange(std::move(table));
}

void SetProcessorCountForTesting(uint32_t count) { stand_ins::processorCount.store(count); }

OsVersion SetOsVersionForTesting(OsVersion version) { return stand_ins::osVersion.Exchange(version); }

void ReplacementFile::SetStepObserverForTesting(StepObserver observer) { stand_ins::replacementSteps.store(observer); }

void WorkerPool::SetRangeObserverForTesting(RangeObserver observer) { stand_ins::parallelRanges.store(observer); }

void NamedMutex::RemoveForTesting(const std::string& name) { shm_unlink(ObjectName(name).c_str()); }

void NamedMutex::SetSetUpObserverForTesting(SetUpObserver observer) { stand_ins::namedMutexSetUp.store(observer); }

}  // namespace Platform
