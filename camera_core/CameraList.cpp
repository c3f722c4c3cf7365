#include "camera_core/CameraList.h"

#include <iterator>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"

namespace TethrixCore {

CameraList::CameraList(const CameraList& other) : CameraEventCB(other), cameras_(other.cameras_) {
    for (auto& [name, camera] : cameras_) camera->AddCameraEventCB(this);
}

CameraList::~CameraList() {
    for (auto& [name, camera] : cameras_) camera->RemoveCameraEventCB(this);
}

void CameraList::OnCameraRemoved(const std::string& camera) {
    OrxRef<Camera> removed = GetCamera(camera);
    removed->RemoveCameraEventCB(this);
    removed->CloseCamera();
    removed.Release();
    cameras_.erase(camera);
}

bool CameraList::AddCamera(const OrxRef<Camera>& camera) {
    if (!camera) return false;
    const auto [entry, inserted] = cameras_.emplace(camera->GetName(), camera);
    if (inserted) entry->second->AddCameraEventCB(this);
    return inserted;
}

bool CameraList::Contains(const std::string& name) const { return cameras_.count(name) != 0; }

int32_t CameraList::GetCount() const { return static_cast<int32_t>(cameras_.size()); }

OrxRef<Camera> CameraList::GetCamera(const std::string& name) const {
    const auto found = cameras_.find(name);
    if (found == cameras_.end()) ThrowCoreError("CameraList::GetCamera", kErrNoSuchCamera);
    return found->second;
}

void CameraList::CloseAll() {
    for (auto& [name, camera] : cameras_) camera->CloseCamera();
}

OrxRef<Camera> CameraList::GetCameraAt(int32_t index) {
    Platform::ScopedLock lock(lock_);
    if (index < 0 || index >= GetCount()) ThrowCoreError("ImageList::operator[]", kErrNoSuchCamera);
    return std::next(cameras_.begin(), index)->second;
}

}  // namespace TethrixCore
