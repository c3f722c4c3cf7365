#include "tests/camera_core/support/FakeCamera.h"

#include <cstring>
#include <utility>

#include "camera_core/CoreError.h"
#include "camera_core/SdkApi.h"

namespace coretest {

using TethrixCore::AbstractFolder;

FakeCamera::FakeCamera(std::string name) : Camera(std::move(name)) {}

void FakeCamera::OpenCamera() {
    ++opens;
    OpenDriverSide();
    isOpen = true;
    if (onOpen) onOpen();
    if (openError != 0) TethrixCore::ThrowCoreError("FakeCamera::OpenCamera", openError);
}

void FakeCamera::CloseCamera() {
    ++closes;
    isOpen = false;
    ReleaseClockProperty();
    CloseDriverSide();
}

void FakeCamera::Poll() {
    ++polls;
    if (onPoll) onPoll();
    if (removeAtNextPoll_) {
        removeAtNextPoll_ = false;
        RaiseRemoval(removingPass_);
    }
}

void FakeCamera::GetFirstFolder(OrxRef<AbstractFolder>& folder) {
    if (rootFolder_) rootFolder_->GetFirstFolder(folder);
}

FakePlugInCamera::FakePlugInCamera(const TethrixCore::PlugInCameraArgs& args) : FakeCamera(args.name), args_(args) {}

FakePlugInCamera::~FakePlugInCamera() { CloseCamera(); }

void FakePlugInCamera::OpenDriverSide() {
    if (properties_ == 0 && args_.plugin && args_.plugin->QLNXAllocPropertyIterator) {
        if (args_.plugin->QLNXAllocPropertyIterator(args_.camera, &properties_) != QLNX_OK) properties_ = 0;
    }
}

void FakePlugInCamera::CloseDriverSide() {
    if (!args_.plugin) return;
    if (properties_ != 0) args_.plugin->QLNXFreeRef(properties_);
    properties_ = 0;
    if (args_.camera != 0) args_.plugin->QLNXFreeRef(args_.camera);
    args_.camera = 0;
}

FakeSdkCamera::FakeSdkCamera(const SdkSourceDescriptor& descriptor)
    : FakeCamera(
          std::string(descriptor.identification, strnlen(descriptor.identification, sizeof descriptor.identification))),
      record_(descriptor) {}

FakeSdkCamera::~FakeSdkCamera() { CloseCamera(); }

void FakeSdkCamera::OpenDriverSide() {
    record_.eventCallback = &FakeSdkCamera::OnSdkEvent;
    record_.eventUser = this;
    if (const int32_t status = TethrixCore::Sdk().DCOpenSource(&record_)) {
        TethrixCore::ThrowCoreError("FakeSdkCamera::OpenCamera", 10005, TethrixCore::HexStatus(status));
    }
}

void FakeSdkCamera::CloseDriverSide() {
    if (record_.handle != 0) TethrixCore::Sdk().DCCloseSource(&record_);
}

int32_t FakeSdkCamera::OnSdkEvent(int32_t type, void* user) {
    static_cast<FakeSdkCamera*>(user)->events.push_back(type);
    return 0;
}

}  // namespace coretest
