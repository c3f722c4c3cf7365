#pragma once
// The SDK functions the core calls, as a table of pointers. It starts with the SDK's own
// exports; tests install a table of their own.
#include <tethrix_sdk.h>

namespace TethrixCore {

struct SdkApi {
    decltype(&::DCOpenDriver) DCOpenDriver = &::DCOpenDriver;
    decltype(&::DCCloseDriver) DCCloseDriver = &::DCCloseDriver;
    decltype(&::DCFindFirstCamera) DCFindFirstCamera = &::DCFindFirstCamera;
    decltype(&::DCFindNextCamera) DCFindNextCamera = &::DCFindNextCamera;
    decltype(&::DCOpenSource) DCOpenSource = &::DCOpenSource;
    decltype(&::DCCloseSource) DCCloseSource = &::DCCloseSource;
    decltype(&::DCCaptureImage) DCCaptureImage = &::DCCaptureImage;
    decltype(&::DCGetPropertyList) DCGetPropertyList = &::DCGetPropertyList;
    decltype(&::DCFindFirstProperty) DCFindFirstProperty = &::DCFindFirstProperty;
    decltype(&::DCFindNextProperty) DCFindNextProperty = &::DCFindNextProperty;
    decltype(&::DCGetProperty) DCGetProperty = &::DCGetProperty;
    decltype(&::DCSetProperty) DCSetProperty = &::DCSetProperty;
    decltype(&::DCOpenCameraFolder) DCOpenCameraFolder = &::DCOpenCameraFolder;
    decltype(&::DCModifyFolder) DCModifyFolder = &::DCModifyFolder;
    decltype(&::DCPollImages) DCPollImages = &::DCPollImages;
    decltype(&::DCGetImageName) DCGetImageName = &::DCGetImageName;
    decltype(&::DCCopyImageToFolderWithProgressCB) DCCopyImageToFolderWithProgressCB =
        &::DCCopyImageToFolderWithProgressCB;
    decltype(&::DCDeleteImage) DCDeleteImage = &::DCDeleteImage;
    decltype(&::DCFindFirstFolder) DCFindFirstFolder = &::DCFindFirstFolder;
    decltype(&::DCFindNextFolder) DCFindNextFolder = &::DCFindNextFolder;

    // The table in force.
    static const SdkApi& Current();
    // Installs a table (null restores the SDK's exports); returns the previous one. The table
    // must outlive its installation.
    static const SdkApi* Install(const SdkApi* api);
};

// The table in force, for the core's calls: Sdk().DCOpenSource(&record).
inline const SdkApi& Sdk() { return SdkApi::Current(); }

}  // namespace TethrixCore
