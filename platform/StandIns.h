#pragma once
// The answers of the system that the platform layer takes from a stand-in while one is set: the
// free space of a folder, whether a file is open for writing, the mount table, the folders
// searched for modules, the processor count, the operating-system version, an observer of each
// step of a replacement file, one of each step of a named mutex's set-up and one of each range a
// worker pool runs, and a watch over the child processes started. Unset (as in the program), the
// platform asks the system. The seams of platform/testing set them; nothing else does.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/NamedMutex.h"
#include "platform/OsVersion.h"
#include "platform/Replaceable.h"
#include "platform/ReplacementFile.h"
#include "platform/WorkerPool.h"

namespace Platform::stand_ins {

extern Replaceable<FreeSpaceProbe> freeSpace;
extern Replaceable<InUseProbe> inUse;
extern Replaceable<std::optional<std::vector<MountEntry>>> mountTable;
extern Replaceable<std::optional<std::vector<std::string>>> moduleSearchPath;
// 0: the processors the process may run on.
extern std::atomic<uint32_t> processorCount;
extern Replaceable<OsVersion> osVersion;
extern std::atomic<ReplacementFile::StepObserver> replacementSteps;
extern std::atomic<NamedMutex::SetUpObserver> namedMutexSetUp;
extern std::atomic<WorkerPool::RangeObserver> parallelRanges;

// Caps every wait on a child process (the time the caller asked for in, the time to wait out)
// and hears of every child started.
struct LaunchWatch {
    uint32_t (*timeoutMs)(uint32_t requestedMs);
    void (*started)(pid_t pid);
};
extern std::atomic<const LaunchWatch*> launchWatch;

}  // namespace Platform::stand_ins
