#pragma once
// One simulated IEEE-1394 camera: its file tree, properties, command set and SBP-2 target.
#include <memory>

#include "sim/fire/CameraConfig.h"
#include "sim/fire/CameraFs.h"
#include "sim/fire/FireLink.h"
#include "sim/fire/PropertyStore.h"
#include "sim/fire/Sbp2Target.h"
#include "sim/fire/TlxCommandSet.h"

namespace simfire {

// Where the camera keeps the property file that `CameraPropertyFileWriter` writes.
constexpr const char* kPropertyFileName = "PROPERTY.DAT";

class SimFireCamera {
public:
    SimFireCamera(FireLink& link, CameraConfig config);
    SimFireCamera(const SimFireCamera&) = delete;
    SimFireCamera& operator=(const SimFireCamera&) = delete;

    const CameraConfig& Config() const { return config_; }
    CameraConfig& Config() { return config_; }
    CameraFs& Fs() { return fs_; }
    PropertyStore& Properties() { return properties_; }
    TlxCommandSet& Commands() { return commands_; }
    Sbp2Target& Target() { return target_; }
    // The configuration of this camera as it is now: its files, properties, firmware and the
    // fault rules not used up, for the same camera coming back to the bus.
    CameraConfig StateToReturnWith();

private:
    CameraConfig config_;
    CameraFs fs_;
    PropertyStore properties_;
    TlxCommandSet commands_;
    Sbp2Target target_;
};

}  // namespace simfire
