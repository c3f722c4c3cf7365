#pragma once
// What the colour layer takes from a stand-in while one is set: a script of calls that fail,
// the default profile database, and the switches of the compiled pipeline. Unset (as in the
// program), a call pays one relaxed load of a null script. The seams of platform/colour/testing
// set them; nothing else does.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/colour/TcmsCall.h"

namespace Platform::cms {
namespace stand_ins {

// The status `call` fails with, or 0; `failIndex` (when not null) receives the scripted index.
using FailureScript = int32_t (*)(Call call, int32_t* failIndex);
extern std::atomic<FailureScript> failureScript;

enum class DatabaseMode { kColorFolder, kFolder, kNone, kStatus };

// Where the default database lies: the colour folder of the platform, unless a stand-in names
// another folder, none, or a status to refuse with.
struct DefaultDatabase {
    std::mutex mutex;
    DatabaseMode mode = DatabaseMode::kColorFolder;
    std::string folder;
    int32_t status = 0;
};
DefaultDatabase& TheDefaultDatabase();

// 8-bit results of three-channel chains from the compiled pipeline, and its AVX2 kernel where
// the processor has it: both on unless a stand-in turns them off.
extern std::atomic<bool> compiledPipelines;
extern std::atomic<bool> vectorUnitAllowed;

}  // namespace stand_ins

// 0, or the status this call must fail with; `failIndex` receives the scripted index.
inline int32_t InjectedFailure(Call call, int32_t* failIndex = nullptr) {
    const stand_ins::FailureScript script = stand_ins::failureScript.load(std::memory_order_relaxed);
    return script ? script(call, failIndex) : 0;
}

}  // namespace Platform::cms
