#pragma once
// The user interface's only door to the core root and the process singletons. Production
// forwards to the core (CoreRoot); tests script every result with FakeCoreRoot.
#include <cstdint>
#include <string>

#include "camera_core/Camera.h"
#include "camera_core/TransferStatistics.h"
#include "foundation/OrxRef.h"

namespace TethrixUi {

class CoreRootApi {
public:
    virtual ~CoreRootApi() = default;

    // The root, made at the first call (CameraWerks::GetInstance); false when it cannot be made.
    virtual bool GetInstance() = 0;
    virtual bool HasRoot() const = 0;
    virtual void OpenDriver() = 0;
    // Whether the family opened: "SCSI" (the camera SDK), "Gen3Body", "OmniBack", "Gen4Body".
    virtual bool FamilyOpen(const std::string& family) const = 0;
    virtual void UpdateCameraList() = 0;
    virtual void PollCameraList() = 0;
    virtual int32_t GetCount() = 0;
    virtual OrxRef<TethrixCore::Camera> GetCameraAt(int32_t index) = 0;

    // The core's transfer statistics.
    virtual void ResetTransferStatistics() = 0;
    virtual void GetTransferRate(float& rate, int32_t& count) = 0;
    virtual void GetElapsedRate(float& rate) = 0;
    virtual TethrixCore::TransferCounters GetTransferCounters() = 0;

    // The process singletons, made by start-up and deleted by shut-down in the order
    // image pool, root, memory pool, colour engine.
    virtual void CreateColorEngine() = 0;
    virtual void CreateImagePool() = 0;
    virtual void CreateMemoryPool() = 0;
    virtual bool HasColorEngine() const = 0;
    virtual void DeleteImagePool() = 0;
    virtual void DeleteRoot() = 0;
    virtual void DeleteMemoryPool() = 0;
    virtual void DeleteColorEngine() = 0;
};

}  // namespace TethrixUi
