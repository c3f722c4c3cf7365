#include "camera_sdk/fire/CindraCameraList.h"

#include <algorithm>

#include "camera_sdk/fire/CindraCamera.h"

namespace TethrixSdk {

CindraCameraList& CindraCameraList::Instance() {
    static CindraCameraList list;
    return list;
}

CindraCamera* CindraCameraList::First() const { return cameras_.empty() ? nullptr : cameras_.front().get(); }

CindraCamera* CindraCameraList::FindByDriverId(uint32_t driverId) const {
    for (const auto& camera : cameras_) {
        if (camera->GetDriverId() == driverId) return camera.get();
    }
    return nullptr;
}

CindraCamera* CindraCameraList::FindByHandle(uint32_t handle) const {
    for (const auto& camera : cameras_) {
        if (camera->GetDeviceHandle() == handle) return camera.get();
    }
    return nullptr;
}

CindraCamera* CindraCameraList::At(int32_t index) const {
    if (index <= 0 || index > Count()) return nullptr;
    return cameras_[size_t(index - 1)].get();
}

std::vector<CindraCamera*> CindraCameraList::Cameras() const {
    std::vector<CindraCamera*> all;
    for (const auto& camera : cameras_) all.push_back(camera.get());
    return all;
}

CindraCamera* CindraCameraList::Append(std::unique_ptr<CindraCamera> camera) {
    cameras_.push_back(std::move(camera));
    Relink();
    return cameras_.back().get();
}

std::unique_ptr<CindraCamera> CindraCameraList::Unlink(CindraCamera* camera) {
    const auto it = std::find_if(cameras_.begin(), cameras_.end(), [&](const auto& c) { return c.get() == camera; });
    if (it == cameras_.end()) return nullptr;
    std::unique_ptr<CindraCamera> unlinked = std::move(*it);
    cameras_.erase(it);
    unlinked->SetNext(nullptr);
    Relink();
    return unlinked;
}

void CindraCameraList::Relink() {
    for (size_t i = 0; i < cameras_.size(); ++i) {
        cameras_[i]->SetNext(i + 1 < cameras_.size() ? cameras_[i + 1].get() : nullptr);
    }
}

}  // namespace TethrixSdk
