#include "camera_sdk/testing/SdkFrameTesting.h"

#include <memory>

#include "camera_sdk/frame/SdkFrame.h"
#include "camera_sdk/frame/SdkImageTable.h"
#include "camera_sdk/frame/SdkSourceTable.h"
#include "sdk_base/handles/SdkHandleCounters.h"

namespace TethrixSdk {

namespace SdkFrameTesting {

void SetHandleCounters(uint32_t source, uint32_t image, uint32_t transfer) {
    SdkHandleCounters::SourceCounter() = source;
    SdkHandleCounters::ImageCounter() = image;
    SdkHandleCounters::TransferCounter() = transfer;
}

int32_t MemoryCounter() { return SdkFrame::MemoryCounter(); }

// The test keeps its source: the table holds it until UnregisterSource gives it back, and the
// last close of the SDK destroys it with every other source left open.
int32_t RegisterSource(SdkSource* source) {
    SdkSourceTable* sources = SdkFrame::Sources();
    if (sources == nullptr) {
        return 0;
    }
    std::unique_ptr<SdkSource> lent(source);
    try {
        return sources->Add(std::move(lent));
    } catch (...) {
        (void)lent.release();  // not registered: the test still holds it
        throw;
    }
}

int32_t RegisterImage(SdkImage* image) {
    SdkImageTable* images = SdkFrame::Images();
    return images != nullptr ? images->Add(image) : 0;
}

void UnregisterSource(int32_t handle) {
    if (SdkSourceTable* sources = SdkFrame::Sources()) {
        (void)sources->Take(handle).release();  // back to the test, which owns it
    }
}

void UnregisterImage(int32_t handle) {
    if (SdkImageTable* images = SdkFrame::Images()) {
        images->Remove(handle);
    }
}

SdkFireManagerFactory::Create SetFireManagerFactory(SdkFireManagerFactory::Create create) {
    return SdkFireManagerFactory::SetCreator(create);
}

}  // namespace SdkFrameTesting

}  // namespace TethrixSdk
