#pragma once
// Listener of one camera. A camera calls it only from its poll, on the user-interface thread;
// what the drivers report between two polls is only recorded until then.
#include <string>

namespace TethrixCore {

class CameraEventCB {
public:
    // A folder's contents changed.
    virtual void OnFolderChanged(const std::string& camera, const std::string& path) = 0;
    virtual void OnCameraEvent1(const std::string& camera) = 0;
    virtual void OnCameraChanged(const std::string& camera) = 0;
    virtual void OnCameraEvent3(const std::string& camera) = 0;
    // A new picture is being taken.
    virtual void OnShutter(const std::string& camera) = 0;
    virtual void OnCameraAdded(const std::string& camera) = 0;
    // The camera is gone: the root's camera list hears it first.
    virtual void OnCameraRemoved(const std::string& camera) = 0;
    // Before OnCameraRemoved, to every listener but the root's list (plug-in cameras only).
    virtual void OnCameraRemoving(const std::string& camera) { (void)camera; }
    virtual void OnNewImage(const std::string& camera, const std::string& path) {
        (void)camera;
        (void)path;
    }
    virtual void OnImageRemoved(const std::string& camera, const std::string& path) {
        (void)camera;
        (void)path;
    }

protected:
    // A camera never owns or deletes its listeners.
    ~CameraEventCB() = default;
};

}  // namespace TethrixCore
