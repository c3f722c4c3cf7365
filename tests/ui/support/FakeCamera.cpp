#include "tests/ui/support/FakeCamera.h"

#include <stdexcept>

#include "foundation/OrxErrp.h"

namespace uitest {

void FakeCamera::TakePicture() {
    if (takePictureThrowsOther) throw std::runtime_error("driver gone");
    if (takePictureError != 0) ThrowOrxError("FakeCamera::TakePicture", takePictureError);
    ++pictures;
}

void FakeCamera::RaiseShutter() {
    const std::string name = GetName();
    listeners_.Raise([&](TethrixCore::CameraEventCB* listener) { listener->OnShutter(name); });
}

void FakeCamera::RaiseChanged() {
    const std::string name = GetName();
    listeners_.Raise([&](TethrixCore::CameraEventCB* listener) { listener->OnCameraChanged(name); });
}

}  // namespace uitest
