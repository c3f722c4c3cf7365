#pragma once
// A setting of a camera that the SDK drives: the SDK's 84-byte description of it, read in
// place, and the camera's descriptor, through which the value is read and written. The list
// texts and the tip come from the camera's property-list block, which comes from the device:
// every offset into it is checked.
#include <cstdint>
#include <string>

#include <tethrix_sdk.h>
#include "camera_core/Property.h"

namespace TethrixCore {

class TLXProperty : public Property {
public:
    // The longest text value the core reads or writes; a longer maximum counts as unreadable.
    static constexpr int32_t kMaxTextBytes = 64 * 1024;

    TLXProperty(const SdkPropertyRecord& record, const SdkSourceDescriptor& camera);

    std::string GetKey() override;
    std::string GetLabel() override;
    void GetRange(int32_t& minimum, int32_t& maximum) override;
    void GetRange5(int32_t& minimum, int32_t& maximum) override;
    // Text properties: the room of the value, its NUL included; every other type 1.
    int32_t GetMaxLength() override;
    bool IsReadOnly() override;
    bool IsVisible() override;

    // Fills the list texts (list properties) and the tip from the property-list block. 10500
    // when an offset or a text lies outside the block; the texts read before it stay.
    virtual void Create(uint32_t blockSize, const void* block);

protected:
    bool ReadValue() override;
    bool WriteValue() override;
    // A text must leave room for its NUL.
    int64_t AcceptedTextLength() override { return int64_t{GetMaxLength()} - 1; }
    // A property that has never been read is read once before it is changed, so that the
    // change can be applied.
    void PrepareToSet() override;

private:
    // The room of a text value, or 0 when the description gives none the core can use.
    int32_t TextRoom();
    void ReadListTexts(const uint8_t* block, uint32_t size);
    void ReadTip(const uint8_t* block, uint32_t size);

    SdkPropertyRecord record_;
    SdkSourceDescriptor camera_;
};

}  // namespace TethrixCore
