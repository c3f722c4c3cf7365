#include "tests/camera_core/support/RecordingProperty.h"

namespace coretest {

using namespace TethrixCore;

RecordingProperty::RecordingProperty(std::string key, PropertyType type) : key_(std::move(key)) { type_ = type; }

void RecordingProperty::GetRange(int32_t& low, int32_t& high) {
    low = type_ == kIntegerProperty ? minimum : 0;
    high = type_ == kIntegerProperty ? maximum : 0;
}

void RecordingProperty::GetRange5(int32_t& low, int32_t& high) {
    low = type_ == kRange5Property ? minimum : 0;
    high = type_ == kRange5Property ? maximum : 0;
}

bool RecordingProperty::ReadValue() {
    ++reads;
    if (!readSucceeds) return false;
    boolValue_ = cameraBool;
    intValue_ = cameraInt;
    textValue_ = cameraText;
    return true;
}

bool RecordingProperty::WriteValue() {
    ++writes;
    if (!writeSucceeds) return false;
    cameraBool = boolValue_;
    cameraInt = intValue_;
    cameraText = textValue_;
    return true;
}

}  // namespace coretest
