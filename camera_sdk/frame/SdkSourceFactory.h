#pragma once
// Where the exported functions get their source objects. Each source class plugs its
// creator in here; a kind without a creator cannot be created (the calling function
// answers with its "cannot be created" status). Tests replace the creators.

#include <cstdint>
#include <memory>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkFireManager;
class SdkSource;

namespace SdkSourceFactory {

struct Creators {
    // A folder of files on the computer (descriptor type 0), on a NUL-terminated path.
    std::unique_ptr<SdkSource> (*fileSource)(const SdkSourceDescriptor& descriptor) = nullptr;
    // A SCSI camera; a null descriptor asks for an enumeration probe.
    std::unique_ptr<SdkSource> (*scsiCamera)(const SdkSourceDescriptor* descriptor) = nullptr;
    // An IEEE-1394 camera on the manager; a null descriptor asks for an enumeration probe.
    std::unique_ptr<SdkSource> (*fireCamera)(SdkFireManager& manager, const SdkSourceDescriptor* descriptor) = nullptr;
    // A folder of an IEEE-1394 camera, on the folder text of the descriptor.
    std::unique_ptr<SdkSource> (*cameraFolder)(const SdkSourceDescriptor& folder) = nullptr;
    void (*bindFolderToCamera)(SdkSource& folder, SdkSource& camera) = nullptr;
    // The private source of one image file and its open-by-path operation.
    std::unique_ptr<SdkSource> (*imageFileSource)() = nullptr;
    SdkStatus (*openImageFile)(SdkSource& source, SdkSourceDescriptor* own, const char* path,
                               SdkImageDescriptor* image) = nullptr;
};

const Creators& Current();

// Replaces the creators; returns the previous ones.
Creators Replace(const Creators& creators);

// The creators of the source classes built into the library.
Creators BuiltIn();

}  // namespace SdkSourceFactory

}  // namespace TethrixSdk
