#pragma once
// One property of a simulated camera, with the attributes the core reads (1001-1010 and
// the list texts) and the deferred apply of written values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/include/qlnx_abi.h"
#include "sim/plugins/core/SimValue.h"

namespace qlnxsim {

class SimProperty {
public:
    static SimProperty Group(std::string key, std::string label);
    static SimProperty OnOff(std::string key, bool value);
    static SimProperty Integer(std::string key, int32_t minimum, int32_t maximum, int32_t value,
                               int32_t type = QLNX_TYPE_INTEGER);
    static SimProperty Text(std::string key, int32_t maxLength, std::string value);
    static SimProperty List(std::string key, std::vector<std::string> texts, int32_t index);
    static SimProperty NoValue(std::string key);

    SimProperty& ReadOnly();
    SimProperty& Hidden();
    SimProperty& Tip(std::string tip);
    SimProperty& Label(std::string label);

    const std::string& Key() const { return key_; }
    int32_t Type() const { return type_; }
    int32_t IntValue() const { return value_; }
    const std::string& TextValue() const { return text_; }
    std::string ListText() const;

    // Attribute reads; a counted read of 1004 brings a deferred value nearer.
    std::optional<SimValue> Attribute(int32_t id, bool countsAsRead = true);
    // 0, 308 (applied after the deferred reads), or 114.
    QLNXStatus Write(int32_t type, int32_t count, const void* value);
    // A change made on the camera itself: always applied at once. False for a bad value.
    bool SetFromCamera(const std::string& value);
    // Reads of 1004 after which a written value shows: 0 at once, -1 never.
    void SetDeferredApply(int32_t reads) { deferReads_ = reads; }

private:
    SimProperty(std::string key, int32_t type) : key_(std::move(key)), label_(key_), type_(type) {}
    bool Accepts(int32_t value) const;

    std::string key_;
    std::string label_;
    std::string tip_;
    int32_t type_;
    int32_t access_ = QLNX_ACCESS_WRITABLE | QLNX_ACCESS_SECOND;
    int32_t minimum_ = 0;
    int32_t maximum_ = 0;
    int32_t maxLength_ = 0;
    std::vector<std::string> list_;
    int32_t value_ = 0;
    std::string text_;

    int32_t deferReads_ = 0;
    bool pending_ = false;
    int32_t pendingValue_ = 0;
    std::string pendingText_;
    int32_t readsLeft_ = 0;
};

}  // namespace qlnxsim
