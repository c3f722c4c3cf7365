#pragma once
// One camera setting: key, label, tip, value type, limits or list, a local value that is read
// from and written to the camera, and the flags that tie the two together. A family supplies
// the camera side (ReadValue, WriteValue and the description); the rules that every family
// follows live here.
#include <cstdint>
#include <string>
#include <vector>

#include "camera_core/PropertyType.h"
#include "foundation/OrxMutex.h"
#include "foundation/OrxRefCount.h"

namespace TethrixCore {

class Property : public OrxRefCount<OrxMutex> {
public:
    ~Property() override = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // Reads the value from the camera. With a value set but not yet applied: force 0 keeps it
    // and answers true without reading, force 1 drops it and reads, any other force reads and
    // keeps the modified flag.
    virtual bool Refresh(int32_t force);
    // Writes the local value when the property is valid and writable, whether or not it was
    // changed.
    virtual bool Apply();

    virtual std::string GetKey() = 0;
    virtual std::string GetLabel() = 0;
    virtual std::string GetTip() const { return tip_; }
    virtual PropertyType GetType() const { return type_; }
    virtual void GetRange(int32_t& minimum, int32_t& maximum) = 0;
    virtual void GetRange5(int32_t& minimum, int32_t& maximum) = 0;
    virtual int32_t GetMaxLength() = 0;
    virtual int32_t GetListCount() const { return static_cast<int32_t>(list_.size()); }
    virtual bool GetListValues(std::vector<std::string>& values) const;
    virtual bool GetListValue(int32_t index, std::string& value) const;

    // The getters refresh first and hand out the local value even when that read failed (the
    // answer tells); a getter of another type answers false and leaves `value` alone.
    virtual bool GetBoolValue(bool& value);
    virtual bool GetIntValue(int32_t& value);
    virtual bool GetRange5Value(int32_t& value);
    virtual bool GetListIndex(int32_t& value);
    virtual bool GetStringValue(std::string& value);

    // The setters check type, access and limits, store a changed value and mark it modified.
    virtual bool SetBoolValue(bool value);
    virtual bool SetIntValue(int32_t value);
    virtual bool SetRange5Value(int32_t value);
    virtual bool SetListIndex(int32_t index);
    virtual bool SetStringValue(std::string value);

    virtual bool IsReadOnly() = 0;
    virtual bool IsVisible() = 0;
    virtual bool IsModified() const { return modified_; }
    // The last Apply failed.
    virtual bool NeedsApply() const { return applyFailed_; }

    bool IsValid() const { return valid_; }

protected:
    Property() = default;

    // The camera side: reads the value of the property's type into its local field, or
    // writes it from there; false when the camera refused.
    virtual bool ReadValue() = 0;
    virtual bool WriteValue() = 0;

    // Reads without regard to a pending value: false for types without a value; a successful
    // read makes the property valid.
    bool ReadFromCamera();
    // The longest text a setter accepts.
    virtual int64_t AcceptedTextLength() { return int64_t{GetMaxLength()} + 1; }
    // Runs in every setter of the property's own type, before the read-only test.
    virtual void PrepareToSet() {}

    PropertyType type_ = kUnknownProperty;
    std::vector<std::string> list_;
    bool modified_ = false;
    bool applyFailed_ = false;
    std::string tip_;
    bool valid_ = false;
    bool boolValue_ = false;
    int32_t intValue_ = 0;
    std::string textValue_;

private:
    bool CanSet(PropertyType type);
    template <class T>
    bool Store(T& field, const T& value);
};

}  // namespace TethrixCore
