#pragma once
// A property for the interface's tests: the core's recording property with a tip, a list and
// a label of its own choosing.
#include <string>
#include <vector>

#include "tests/camera_core/support/RecordingProperty.h"

namespace uitest {

class FakeProperty final : public coretest::RecordingProperty {
public:
    FakeProperty(std::string key, TethrixCore::PropertyType type, std::string label = std::string())
        : RecordingProperty(key, type), label_(label.empty() ? "Label of " + key : std::move(label)) {}

    std::string GetLabel() override { return label_; }
    void SetTip(std::string tip) { tip_ = std::move(tip); }
    bool IsListed() { return IsVisible(); }

private:
    std::string label_;
};

}  // namespace uitest
