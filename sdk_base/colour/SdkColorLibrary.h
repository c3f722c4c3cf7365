#pragma once
// The colour-management library the SDK loads by name, and its eleven functions.
#include <cstdint>

#include "platform/Modules.h"
#include "platform/colour/talvocmsc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct SdkColorLibraryProcs {
    SpInitializeProc SpInitialize = nullptr;
    SpXformFreeProc SpXformFree = nullptr;
    SpEvaluateProc SpEvaluate = nullptr;
    SpProfileLoadHeaderProc SpProfileLoadHeader = nullptr;
    SpProfileLoadProfileProc SpProfileLoadProfile = nullptr;
    SpXformGetProc SpXformGet = nullptr;
    SpProfileFreeProc SpProfileFree = nullptr;
    SpXformGetChannelsProc SpXformGetChannels = nullptr;
    SpCombineXformsProc SpCombineXforms = nullptr;
    SpTerminateProc SpTerminate = nullptr;
    SpGetErrorTextProc SpGetErrorText = nullptr;
};

class SdkColorLibrary {
public:
    static constexpr const char* kFileName = "TalvoCMSC.dll";

    SdkColorLibrary() = default;
    ~SdkColorLibrary();
    SdkColorLibrary(const SdkColorLibrary&) = delete;
    SdkColorLibrary& operator=(const SdkColorLibrary&) = delete;

    // 0, or the system's error code (module or entry point not found).
    SdkStatus Load(const char* fileName);
    // 0, or the system's error code of a failed unload; the table is cleared either way.
    SdkStatus Unload();
    bool Loaded() const { return module_ != 0; }
    const SdkColorLibraryProcs& Procs() const { return procs_; }

private:
    SdkColorLibraryProcs procs_;
    Platform::ModuleHandle module_ = 0;
};

}  // namespace TethrixSdk
