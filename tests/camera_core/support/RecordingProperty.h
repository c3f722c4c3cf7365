#pragma once
// A property whose camera side is a few fields: what the camera holds, whether reads and
// writes succeed, and how often each happened. It follows the shared rules of the base.
#include <cstdint>
#include <string>
#include <vector>

#include "camera_core/Property.h"

namespace coretest {

class RecordingProperty : public TethrixCore::Property {
public:
    RecordingProperty(std::string key, TethrixCore::PropertyType type);

    std::string GetKey() override { return key_; }
    std::string GetLabel() override { return "Label of " + key_; }
    void GetRange(int32_t& low, int32_t& high) override;
    void GetRange5(int32_t& low, int32_t& high) override;
    int32_t GetMaxLength() override { return type_ == TethrixCore::kTextProperty ? maxLength : 1; }
    bool IsReadOnly() override { return readOnly; }
    bool IsVisible() override { return visible; }

    void SetList(std::vector<std::string> texts) { list_ = std::move(texts); }

    // The description.
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t maxLength = 8;
    bool readOnly = false;
    bool visible = true;

    // The camera side.
    bool readSucceeds = true;
    bool writeSucceeds = true;
    bool cameraBool = false;
    int32_t cameraInt = 0;
    std::string cameraText;
    int32_t reads = 0;
    int32_t writes = 0;

    // The local side.
    bool LocalBool() const { return boolValue_; }
    int32_t LocalInt() const { return intValue_; }
    const std::string& LocalText() const { return textValue_; }

protected:
    bool ReadValue() override;
    bool WriteValue() override;

private:
    std::string key_;
};

}  // namespace coretest
