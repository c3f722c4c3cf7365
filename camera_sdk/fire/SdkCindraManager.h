#pragma once
// The frame's IEEE-1394 manager: the exported CindraTethrix behind the frame's interface.
#include <memory>

#include <tethrix_fire.h>
#include "camera_sdk/fire/SdkFireManager.h"

namespace TethrixSdk {

class SdkCindraManager final : public SdkFireManager {
public:
    // A new manager; the process's system modules are in place from the first one on.
    static std::unique_ptr<SdkFireManager> Create();

    int32_t Initialize(SdkFireStatusCallback callback) override { return cindra_.Initialize(callback); }
    void CloseManager() override { cindra_.CloseManager(); }
    void LookForCameraEvents() override { cindra_.LookForCameraEvents(); }
    CindraTethrix* Cindra() override { return &cindra_; }

private:
    CindraTethrix cindra_;
};

}  // namespace TethrixSdk
