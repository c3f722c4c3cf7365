#pragma once
// An ICC profile held by the colour-management library, known by its own description.
#include <cstdint>
#include <string>

#include "foundation/OrxRef.h"
#include "imaging/ColorSpaceDesc.h"
#include "imaging/ProfileHandle.h"

namespace PictavelCore {

class ColorTransform;

class ColorProfile : public ColorSpaceDesc {
public:
    static constexpr const char* kNoDescription = "No description tag";

    // Takes ownership of a library profile (freed even when the name cannot be read).
    explicit ColorProfile(uint32_t libraryProfile);
    explicit ColorProfile(ProfileHandle libraryProfile);
    // Loads ICC bytes into the colour engine's library instance. Null bytes, fewer than 128,
    // a size field beyond the length or no 'acsp' signature throw 1731.
    ColorProfile(const void* bytes, uint32_t length);
    ~ColorProfile() override = default;

    // The description text: trailing white space cut, runs of blanks made one blank;
    // "No description tag" when the profile has none.
    std::string Name() override;
    // atoi of the private tag 'T031' (0 without it), read once.
    int Version();
    uint32_t Size();
    void CopyToBuffer(uint32_t size, void* buffer);
    // ICC signatures of the header: data colour space ('RGB ', 'GRAY', ...) and device class.
    int GetDeviceColorSpace();
    int GetDeviceClass();
    // The single-profile transform for a direction (1 device to PCS, 2 PCS to device); null
    // when the library refuses it.
    OrxRef<ColorTransform> GetTransform(int intent);

    uint32_t GetLibraryProfile() const { return handle_.Get(); }

private:
    static ProfileHandle LoadFromBuffer(const void* bytes, uint32_t length);
    std::string ReadDescription();

    ProfileHandle handle_;
    int version_ = -1;
};

}  // namespace PictavelCore
