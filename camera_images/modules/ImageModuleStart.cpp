// The image model's process-wide start and end of the sharpening and scaling modules, which
// the image pool runs once.
#include "camera_images/modules/LoadSharpenModule.h"
#include "camera_images/modules/ScaleModule.h"
#include "foundation/OrxErrp.h"
#include "imaging/Image.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/SharpenModuleProcs.h"

namespace PictavelCore {

namespace {

constexpr const char* kSharpenModuleName = "QLNXSharpenLib";

}  // namespace

void Image::OpenSharpenLibrary() {
    try {
        SharpenModuleProcs& procs = SharpenModuleProcs::Global();
        int32_t status = LoadSharpenModule(kSharpenModuleName, &procs);
        if (status != 0) throw status;
        status = procs.initializeLibrary(nullptr, &SharpenModuleProcs::LibraryContext());
        if (status != 0) throw status;
    } catch (int32_t) {
        throw;
    } catch (...) {
        throw kPTSharpenModule;
    }
}

// A library that refuses to end stays loaded: its filters may still be in use.
void Image::CloseSharpenLibrary() {
    QLNXSharpenLibrary*& context = SharpenModuleProcs::LibraryContext();
    SharpenModuleProcs& procs = SharpenModuleProcs::Global();
    if (context) {
        if (!procs.terminateLibrary || procs.terminateLibrary(&context) != 0) {
            ThrowOrxError("Image::CloseSharpenLibrary", 1700, "Image", 2860);
        }
        context = nullptr;
    }
    if (UnloadSharpenModule(&procs) != 0) ThrowOrxError("Image::CloseSharpenLibrary", 1700, "Image", 2860);
}

void Image::OpenScaleModule() {
    try {
        const int32_t status = ScaleModule::Create()->Load();
        if (status != 0) throw static_cast<PTErrorCodes>(status);
    } catch (PTErrorCodes) {
        throw;
    } catch (...) {
        throw kPTScaleModuleLoad;
    }
}

void Image::CloseScaleModule() {
    ScaleModule* module = ScaleModule::Global();
    if (!module) return;
    module->Unload();
    ScaleModule::Forget();
}

}  // namespace PictavelCore
