#pragma once
// A camera for the interface's tests: the core's test camera (removal, polls) with scripted
// answers for what the interface asks.
#include <cstdint>
#include <string>
#include <vector>

#include "camera_core/CaptureManager.h"
#include "foundation/OrxRef.h"
#include "tests/camera_core/support/FakeCamera.h"

namespace uitest {

class FakeCamera final : public coretest::FakeCamera {
public:
    explicit FakeCamera(std::string name) : coretest::FakeCamera(std::move(name)) {}

    bool HasCaptureManager() override { return captureManager; }
    // Hands out `sessionManager` (none unless a test set one).
    OrxRef<TethrixCore::CaptureManager> CreateCaptureManager() override { return sessionManager; }
    std::string GetMemoryFileType() override { return memoryFileType; }
    bool HasFolderHierarchy() override { return folderHierarchy; }
    std::string GetModelName() override { return modelName; }
    std::string GetFirmwareVersion() override { return firmwareVersion; }
    // The current folder; GetCurrentFolder throws `currentFolderError` when it is not 0.
    std::string GetCurrentFolder() override;
    void SetCurrentFolder(const std::string& path) override;
    // Throws `saveToCardError` when it is not 0.
    void EnableSaveToCard(bool enable) override;
    bool IsFirmwareUpdateRecommended() override { return firmwareRecommended; }
    // Throws OrxError `takePictureError` (0: succeeds); `takePictureThrowsOther` throws a
    // standard exception instead.
    void TakePicture() override;
    size_t ListenerCount() const { return listeners_.Copy().size(); }
    bool HasListener(TethrixCore::CameraEventCB* listener) const { return listeners_.Contains(listener); }
    // Raises a shutter or change event to every listener now.
    void RaiseShutter();
    void RaiseChanged();

    bool captureManager = false;
    OrxRef<TethrixCore::CaptureManager> sessionManager;
    std::string memoryFileType = "DCR";
    bool folderHierarchy = false;
    std::string modelName;
    std::string firmwareVersion;
    std::string currentFolder;
    int32_t currentFolderError = 0;
    int32_t saveToCardError = 0;
    std::vector<std::string> folderChoices;
    // Raises OnCameraEvent1 to every listener now.
    void RaiseEvent1();
    bool firmwareRecommended = false;
    int32_t takePictureError = 0;
    bool takePictureThrowsOther = false;
    int32_t pictures = 0;
};

}  // namespace uitest
