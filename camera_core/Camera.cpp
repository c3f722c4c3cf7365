#include "camera_core/Camera.h"

#include <algorithm>
#include <utility>

#include "camera_core/CameraWerks.h"
#include "camera_core/CaptureManager.h"
#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/PropertyKeys.h"

namespace TethrixCore {

Camera::Camera(std::string name) : name_(std::move(name)) {}

OrxRef<CaptureManager> Camera::CreateCaptureManager() { return OrxRef<CaptureManager>(); }

int32_t Camera::GetTime() {
    if (!clockProperty_) clockProperty_ = GetProperty(kClockSec);
    if (!clockProperty_) ThrowCoreError("Camera::GetTime", kErrNoProperty);
    int32_t seconds = 0;
    if (!clockProperty_->GetIntValue(seconds)) ThrowCoreError("Camera::GetTime", kErrNoProperty);
    return seconds;
}

void Camera::SetTime(int32_t seconds) {
    const OrxRef<Property> clock = GetProperty(kClockSec);
    if (!clock) ThrowCoreError("Camera::SetTime", kErrNoProperty);
    if (!clock->SetIntValue(seconds)) ThrowCoreError("Camera::SetTime", kErrValueRefused);
    if (!clock->Apply()) ThrowCoreError("Camera::SetTime", kErrApplyFailed);
}

OrxRef<Property> Camera::GetProperty(const std::string& key) {
    for (const OrxRef<Property>& property : properties_) {
        if (property && property->GetKey() == key) return property;
    }
    return nullptr;
}

int32_t Camera::IsStorageCardPresent() {
    if (const OrxRef<Property> cards = GetProperty(kStorageCardsPresent)) {
        int32_t count = 0;
        cards->GetIntValue(count);
        return count;
    }
    const OrxRef<AbstractFolder> root = GetRootFolder();
    if (!root) return 0;
    OrxRef<AbstractFolder> folder;
    for (root->GetFirstFolder(folder); folder; root->GetNextFolder(folder)) {
        if (folder->GetName() == kCard0) return 1;
    }
    return 0;
}

void Camera::RaiseRemoval(bool removingPass) {
    const OrxRef<Camera> hold(this);
    const std::string name = GetName();
    CameraEventCB* const rootList = CameraWerks::ExistingCameraList();
    FanOut<CameraEventCB>::Snapshot others = listeners_.Copy();
    const auto root = std::find(others.begin(), others.end(), rootList);
    if (rootList != nullptr && root != others.end()) {
        others.erase(root);
        rootList->OnCameraRemoved(name);
    }
    if (removingPass) {
        listeners_.RaiseOver(others, [&](CameraEventCB* listener) { listener->OnCameraRemoving(name); });
    }
    listeners_.RaiseOver(others, [&](CameraEventCB* listener) { listener->OnCameraRemoved(name); });
}

}  // namespace TethrixCore
