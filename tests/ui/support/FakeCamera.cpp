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

std::string FakeCamera::GetCurrentFolder() {
    if (currentFolderError != 0) ThrowOrxError("FakeCamera::GetCurrentFolder", currentFolderError);
    return currentFolder;
}

void FakeCamera::SetCurrentFolder(const std::string& path) {
    folderChoices.push_back(path);
    currentFolder = path;
}

void FakeCamera::EnableSaveToCard(bool enable) {
    (void)enable;
    if (saveToCardError != 0) ThrowOrxError("FakeCamera::EnableSaveToCard", saveToCardError);
}

void FakeCamera::RaiseEvent1() {
    const std::string name = GetName();
    listeners_.Raise([&](TethrixCore::CameraEventCB* listener) { listener->OnCameraEvent1(name); });
}

void FakeCamera::RaiseChanged() {
    const std::string name = GetName();
    listeners_.Raise([&](TethrixCore::CameraEventCB* listener) { listener->OnCameraChanged(name); });
}

}  // namespace uitest
