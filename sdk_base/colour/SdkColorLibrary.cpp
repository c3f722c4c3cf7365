#include "sdk_base/colour/SdkColorLibrary.h"

#include "platform/LastError.h"
#include "sdk_base/status/SdkStatus.h"
#include "sdk_base/status/Win32Status.h"

namespace TethrixSdk {

namespace {

template <class Proc>
bool Find(Platform::ModuleHandle module, const char* name, Proc* proc) {
    *proc = reinterpret_cast<Proc>(Platform::GetProcAddress(module, name));
    return *proc != nullptr;
}

}  // namespace

SdkColorLibrary::~SdkColorLibrary() {
    sdk_status::Ignore(Unload(), "a library that cannot be freed at the end is only left loaded");
}

SdkStatus SdkColorLibrary::Load(const char* fileName) {
    sdk_status::Ignore(Unload(), "a library that cannot be freed does not keep another from loading");
    if (!fileName) return sdk_status::kColorLoadWithoutName;
    module_ = Platform::LoadLibrary(fileName);
    if (!module_) return LastWin32ErrorOr(Platform::kErrorModNotFound);
    SdkColorLibraryProcs& p = procs_;
    bool found = Find(module_, "SpInitialize", &p.SpInitialize) && Find(module_, "SpXformFree", &p.SpXformFree) &&
                 Find(module_, "SpEvaluate", &p.SpEvaluate) &&
                 Find(module_, "SpProfileLoadHeader", &p.SpProfileLoadHeader) &&
                 Find(module_, "SpProfileLoadProfile", &p.SpProfileLoadProfile) &&
                 Find(module_, "SpXformGet", &p.SpXformGet) && Find(module_, "SpProfileFree", &p.SpProfileFree) &&
                 Find(module_, "SpXformGetChannels", &p.SpXformGetChannels) &&
                 Find(module_, "SpCombineXforms", &p.SpCombineXforms) && Find(module_, "SpTerminate", &p.SpTerminate) &&
                 Find(module_, "SpGetErrorText", &p.SpGetErrorText);
    if (found) return sdk_status::kOk;
    const SdkStatus status = LastWin32ErrorOr(Platform::kErrorProcNotFound);
    sdk_status::Ignore(Unload(), "clean-up after a failure that is already returned");
    return status;
}

SdkStatus SdkColorLibrary::Unload() {
    procs_ = SdkColorLibraryProcs{};
    if (!module_) return sdk_status::kOk;
    Platform::ModuleHandle module = module_;
    module_ = 0;
    if (Platform::FreeLibrary(module)) return sdk_status::kOk;
    return LastWin32ErrorOr(Platform::kErrorInvalidHandle);
}

}  // namespace TethrixSdk
