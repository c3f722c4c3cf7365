// What the listener interfaces do where a listener leaves an operation to its default.
#include <gtest/gtest.h>

#include "camera_core/CameraEventCB.h"
#include "camera_core/CaptureEventCB.h"
#include "camera_core/CaptureMgrEventCB.h"
#include "camera_core/CopyEngineEventCB.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/PropertyKeys.h"
#include "foundation/OrxErrp.h"

namespace {

using namespace TethrixCore;

struct SessionListener : CaptureMgrEventCB {
    void OnNewCapture(const OrxRef<Capture>&) override {}
};

struct EngineListener : CopyEngineEventCB {
    void OnDriveFull(const std::string&) override {}
    void OnDeleteFailed(const std::string&) override {}
    void OnCopyError(OrxErrp&) override {}
    void OnCopyDone(const PictavelCore::FilePathSpec&) override {}
    void OnStopped() override {}
};

TEST(ListenerDefaults, TheSessionsDefaultErrorSlotLetsGoOfTheHandleItReceives) {
    OrxErrp error(new OrxError("LumoCaptureManager::OnNewImage", 10302, __FILE__, __LINE__));
    SessionListener listener;
    CaptureMgrEventCB& asInterface = listener;
    asInterface.OnCaptureError("/MEMORY/X.DCR", error);
    EXPECT_EQ(error->GetCount(), 1) << "only the caller's handle is left";
    asInterface.OnSessionEvent(1, 2, 3);
}

TEST(ListenerDefaults, TheCopyEnginesNumberSlotLeavesTheNumberAlone) {
    EngineListener listener;
    int32_t number = 41;
    static_cast<CopyEngineEventCB&>(listener).OnNumberChanged(number);
    EXPECT_EQ(number, 41);
}

TEST(ListenerDefaults, KeysAndExtensionsAreTheSharedTexts) {
    const std::string keys[] = {
        kClockSec,  kStorageFolderName, kStorageCard,    kSaveEnable, kMaxMemoryImages, kStorageCardsPresent,
        kDcfSystem, kEnableFastPreview, kMemoryFileType, kCard0};
    const std::string expected[] = {
        "clockSec",  "storageFolderName", "storageCard",    "saveEnable", "maxMemoryImages", "storageCardsPresent",
        "dcfSystem", "enableFastPreview", "memoryFileType", "CARD0"};
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(keys[i], expected[i]);
    EXPECT_EQ(std::string(kRawExtension) + kRcfExtension + kJpgExtension + kTifExtension, ".DCR.RCF.JPG.TIF");
}

}  // namespace
