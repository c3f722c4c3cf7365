#include "sim/fire/SimFireCamera.h"

#include "sim/firegen/CameraPropertyFileWriter.h"

namespace simfire {

SimFireCamera::SimFireCamera(FireLink& link, CameraConfig config)
    : config_(std::move(config)),
      fs_(std::move(config_.tree)),  // the camera's files live in its file system alone
      properties_(config_.properties),
      commands_(config_, fs_, properties_, [this](uint32_t code) { target_.PostEvent(code); }),
      target_(link, config_, commands_) {
    if (config_.clockRuns) properties_.RunClock("clockSec");
    if (config_.writePropertyFile) {
        fs_.PutFile(fs_.RootName() + "\\PROPERTY\\" + kPropertyFileName,
                    firegen::CameraPropertyFileWriter::Write(config_.properties), 1000000000);
    }
}

CameraConfig SimFireCamera::StateToReturnWith() {
    CameraConfig config = config_;
    config.tree = fs_.Root();
    config.properties = properties_.Current();
    config.writePropertyFile = false;  // the tree holds it already
    config.revision = commands_.Revision();
    config.faults = target_.RemainingFaults();
    return config;
}

}  // namespace simfire
