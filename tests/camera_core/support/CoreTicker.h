#pragma once
// What the main dialog's one-second tick does, without a window: it notes whether the current
// camera has a capture manager, polls every camera through the root, and then, when the
// camera has none and automatic save is on, lets the copy engine copy the next queued folder.
// Unlike the dialog, it hands back what went wrong instead of swallowing it.
#include <cstdint>
#include <exception>
#include <utility>

#include "camera_core/Camera.h"
#include "camera_core/CameraWerks.h"
#include "camera_core/CopyEngine.h"
#include "foundation/OrxRef.h"

namespace coretest {

class CoreTicker {
public:
    explicit CoreTicker(TethrixCore::CameraWerks& root) : root_(root) {}

    void SetCurrentCamera(OrxRef<TethrixCore::Camera> camera) { camera_ = std::move(camera); }
    // The engine of automatic save; null turns automatic save off.
    void SetAutomaticSave(OrxRef<TethrixCore::CopyEngine> engine) { engine_ = std::move(engine); }

    // One tick; what it threw, or null.
    std::exception_ptr Tick();
    // One tick; the code of the OrxErrp it threw, 0 when none, -1 for anything else.
    int32_t TickCode();

private:
    TethrixCore::CameraWerks& root_;
    OrxRef<TethrixCore::Camera> camera_;
    OrxRef<TethrixCore::CopyEngine> engine_;
};

}  // namespace coretest
