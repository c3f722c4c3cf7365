#pragma once
// A property of a camera served by a driver plug-in. Everything it knows it reads from the
// numbered attributes of its plug-in property reference; the value goes back through attribute
// 1004. A plug-in may accept a value and apply it later (308): Apply then reads the value back
// until the camera shows it, for at most 8 × 250 ms.
#include <cstdint>
#include <string>

#include "camera_core/Property.h"
#include "foundation/BBPlugIn.h"
#include "foundation/OrxRef.h"

namespace TethrixCore {

class LumoDCProperty : public Property {
public:
    // Owns `ref` from now on (freed with the property). The type is read at once; a type that
    // cannot be read is unknown (7).
    LumoDCProperty(QLNXRef ref, const OrxRef<PictavelCore::BBPlugIn>& plugin, std::string cameraName);
    ~LumoDCProperty() override;

    // While Apply verifies a deferred value the camera is always read, pending value or not.
    bool Refresh(int32_t force) override;

    // Read once, then kept: a property's key never changes, and a camera that fails to tell it
    // once must not lose the property for a lookup by key.
    std::string GetKey() override;
    std::string GetLabel() override;
    void GetRange(int32_t& minimum, int32_t& maximum) override;
    void GetRange5(int32_t& minimum, int32_t& maximum) override;
    // Text properties: attribute 1010, 255 when it cannot be read (or lies outside what a
    // text attribute may hold). Other types: 255.
    int32_t GetMaxLength() override;
    // A property whose access bits cannot be read counts as writable and invisible.
    bool IsReadOnly() override;
    bool IsVisible() override;

    // Completes the property: its tip and, for a choice, its list texts. 0, or the plug-in's
    // status (114 for a list longer than the core takes).
    virtual QLNXStatus Create();

    QLNXRef GetRef() const { return ref_; }
    const std::string& GetCameraName() const { return cameraName_; }

    // Reads back a value the plug-in applies later at most this often, this far apart.
    static constexpr int32_t kVerifyReads = 8;
    static constexpr uint32_t kVerifyPauseMs = 250;
    // The most list texts a choice property may have.
    static constexpr int32_t kMaxListTexts = 4096;

protected:
    // A property set before it was ever read reads the camera first, so that Apply can write it.
    void PrepareToSet() override;
    bool ReadValue() override;
    bool WriteValue() override;

private:
    QLNXStatus ReadInt(int32_t id, int32_t& value) const;
    // 1006: false when the bits cannot be read.
    bool ReadAccess(int32_t& bits) const;
    QLNXStatus Write();
    enum class ReadBack { kFailed, kDiffers, kEquals };
    // Reads the value back through the getter of the type until it equals what was written;
    // a failed read ends the wait. 0 when the camera showed the value, else 308.
    QLNXStatus VerifyDeferred();
    ReadBack ReadBackValue(bool writtenBool, int32_t writtenInt, const std::string& writtenText);

    QLNXRef ref_;
    OrxRef<PictavelCore::BBPlugIn> plugin_;
    std::string cameraName_;
    std::string key_;
    bool verifying_ = false;
};

}  // namespace TethrixCore
