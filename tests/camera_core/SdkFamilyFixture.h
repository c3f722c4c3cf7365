#pragma once
// What the SDK family's tests on the scripted SDK share: the root with its built-in camera
// maker and no plug-in module to find, a camera with the storage settings the family uses
// and a few folders, and a scratch destination for copies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "camera_core/CameraFactories.h"
#include "camera_core/CameraWerks.h"
#include "camera_core/TLXCamera.h"
#include "camera_core/TLXFolder.h"
#include "foundation/OrxErrp.h"
#include "platform/Modules.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "tests/camera_core/support/FakeSdk.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/camera_core/support/SdkPropertyBlockBuilder.h"
#include "tests/camera_core/support/ThrownErrorCode.h"
#include "tests/support/common/ScratchFolder.h"

namespace sdkfamily {

// The property ids of the standard camera.
enum : int32_t {
    kSaveEnableId = 10,
    kMaxMemoryImagesId = 11,
    kStorageCardId = 12,
    kStorageFolderNameId = 13,
    kClockId = 14,
};

inline constexpr char kCamera[] = "Cam";

using coretest::ErrorCode;

// The storage settings: saving to the card off, up to 16 pictures in memory, cards CARD0 and
// CARD1 with CARD0 chosen, and the folder DCIM.
inline coretest::SdkPropertyBlockBuilder StandardProperties() {
    coretest::SdkPropertyBlockBuilder builder;
    builder.OnOff("saveEnable", kSaveEnableId)
        .Integer("maxMemoryImages", kMaxMemoryImagesId, 1, 16)
        .List("storageCard", kStorageCardId, {"CARD0", "CARD1"})
        .Text("storageFolderName", kStorageFolderNameId, 32)
        .Integer("clockSec", kClockId, 0, INT32_MAX);
    return builder;
}

class SdkFamilyFixture : public ::testing::Test {
protected:
    SdkFamilyFixture() : search_({noModules_.Path()}) { TethrixCore::SetSdkCameraMaker(nullptr); }
    ~SdkFamilyFixture() override { TethrixCore::CameraWerks::DestroyInstance(); }

    // A camera with the standard settings and the folders \MEMORY, \CARD0\DCIM and \CARD1.
    void AddStandardCamera(const std::string& name = kCamera,
                           coretest::SdkPropertyBlockBuilder properties = StandardProperties()) {
        sdk.AddCamera({name});
        sdk.SetProperties(name, properties.Build());
        sdk.SetBool(name, kSaveEnableId, false);
        sdk.SetInt(name, kMaxMemoryImagesId, 1);
        sdk.SetInt(name, kStorageCardId, 0);
        sdk.SetValue(name, kStorageFolderNameId, "DCIM");
        sdk.SetInt(name, kClockId, 1000);
        sdk.AddFolder(name, "\\MEMORY");
        sdk.AddFolder(name, "\\CARD0\\DCIM");
        sdk.AddFolder(name, "\\CARD1");
    }

    TethrixCore::CameraWerks& Root() { return *TethrixCore::CameraWerks::GetInstance(); }

    // Opens the families (no plug-in is found) and lists the SDK's cameras.
    void ListCameras() {
        const int32_t opened = ErrorCode([&] { Root().OpenDriver(); });
        ASSERT_TRUE(opened == 0 || opened == 10401) << opened;
        Root().UpdateCameraList();
    }

    OrxRef<TethrixCore::TLXCamera> Listed(const std::string& name = kCamera) {
        return OrxRef<TethrixCore::TLXCamera>(
            dynamic_cast<TethrixCore::TLXCamera*>(Root().GetCameraList().GetCamera(name).Get()));
    }

    // The standard camera, listed.
    OrxRef<TethrixCore::TLXCamera> StandardCamera() {
        AddStandardCamera();
        ListCameras();
        return Listed();
    }

    // The folder at `path` of the listed camera, listening to it as its walk would make it.
    OrxRef<TethrixCore::TLXFolder> FolderAt(const std::string& path, const std::string& camera = kCamera) {
        const OrxRef<TethrixCore::TLXCamera> owner = Listed(camera);
        OrxRef<TethrixCore::TLXFolder> folder(new TethrixCore::TLXFolder(OrxRef<TethrixCore::Camera>(owner), path));
        owner->AddCameraEventCB(folder.Get());
        return folder;
    }

    coretest::FakeSdk sdk;
    coretest::CallLog log;
    ScratchFolder scratch;

private:
    ScratchFolder noModules_;
    Platform::ScopedModuleSearchPath search_;
};

}  // namespace sdkfamily
