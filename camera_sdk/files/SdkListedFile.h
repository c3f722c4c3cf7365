#pragma once
// A file of a source's folder as a listing showed it when it was chosen for deletion: what a
// delete asked again must find under the name, so that it never asks for another file.
#include <cstdint>
#include <string>

#include "platform/PictureIdentity.h"

namespace TethrixSdk {

struct SdkListedFile {
    std::string name;
    // The listing that holds it: "tif", "jpg" or "WAV", and the entry kind of that listing.
    const char* extension = "tif";
    int32_t kind = 0;
    // Its size and creation time as the listing gave them.
    Platform::Listing listed;
};

}  // namespace TethrixSdk
