#pragma once
// The connected cameras by name, in ascending byte order. The list listens to each camera it
// holds and lets go of a camera when that camera reports its removal. A copy holds the same
// cameras and listens to them on its own.
#include <cstdint>
#include <map>
#include <string>

#include "camera_core/Camera.h"
#include "camera_core/CameraEventCB.h"
#include "foundation/OrxRef.h"
#include "platform/CriticalSection.h"

namespace TethrixCore {

class CameraList : public CameraEventCB {
public:
    CameraList() = default;
    CameraList(const CameraList& other);
    CameraList& operator=(const CameraList&) = delete;
    virtual ~CameraList();

    void OnFolderChanged(const std::string&, const std::string&) override {}
    void OnCameraEvent1(const std::string&) override {}
    void OnCameraChanged(const std::string&) override {}
    void OnCameraEvent3(const std::string&) override {}
    void OnShutter(const std::string&) override {}
    void OnCameraAdded(const std::string&) override {}
    // Stops listening to the camera, closes it and lets go of it. 10201 when it is not listed.
    void OnCameraRemoved(const std::string& camera) override;

    // Lists the camera under its name and listens to it; false, and nothing changes, when the
    // name is listed already.
    virtual bool AddCamera(const OrxRef<Camera>& camera);
    virtual bool Contains(const std::string& name) const;
    virtual int32_t GetCount() const;
    // 10201 for a name that is not listed.
    virtual OrxRef<Camera> GetCamera(const std::string& name) const;
    // Closes every listed camera; the entries stay.
    virtual void CloseAll();
    // The camera at `index` in name order; 10201 for an index outside the list.
    virtual OrxRef<Camera> GetCameraAt(int32_t index);

private:
    std::map<std::string, OrxRef<Camera>> cameras_;
    Platform::CriticalSection lock_;
};

}  // namespace TethrixCore
