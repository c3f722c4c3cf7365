#pragma once
// A scripted image for the frame's tests. Its own descriptor carries marker values and
// UpdateDescriptorGeometry writes a marker, so a refresh shows in the caller's record.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "raw_image/image/SdkImage.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/sdk_base/ScriptedStatus.h"

namespace TethrixSdk {

class FakeSdkImage : public SdkImage {
public:
    static constexpr int32_t kMarkerNumber = 0x5A5A;
    static constexpr uint32_t kMarkerChannels = 0xC0FFEE;

    explicit FakeSdkImage(const SdkSourceDescriptor* source, const std::string& name = "IMG_0001.TIF");
    ~FakeSdkImage() override;

    void SetValid(bool valid) { validOverride_ = valid ? 1 : 0; }
    // A status or a raw code (see ScriptedStatus).
    template <class Answer>
    void Script(const std::string& operation, Answer status) {
        statuses_[operation] = ScriptedStatus(status);
    }
    void SetMemorySize(int32_t size) { memorySize_ = size; }
    static int& Destroyed();

    const std::vector<std::string>& Calls() const { return calls_; }
    int CallCount(const std::string& operation) const;
    int32_t Handle() const { return own_.handle; }
    const std::string& Name() const { return name_; }
    const SdkRect16& LastRect() const { return lastRect_; }

    bool IsValid() override;
    int32_t GetMemorySize() override { return memorySize_; }
    SdkStatus GetExtension(int32_t id, void* record) override;
    SdkStatus SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                           uintptr_t value5) override;
    SdkStatus GetHidden(int32_t id, void* value) override;
    SdkStatus SetHidden(int32_t id, void* value) override;
    SdkStatus SetProcessingDirectory(const char* folder) override;
    SdkStatus GetProcessingDirectory(char* buffer) override;
    SdkStatus SetImageType(int32_t type, int32_t flag) override;
    SdkStatus GetImageType(int32_t* type) override;
    SdkStatus SetRotateType(float degrees) override;
    SdkStatus GetRotateType(float* degrees) override;
    SdkStatus SetWhiteBalance(int32_t type, const uint16_t* values) override;
    SdkStatus GetWhiteBalance(int32_t* type, uint16_t* values) override;
    SdkStatus CalculateWhiteBalance(const SdkRect16* sensorRect, uint16_t* values) override;
    SdkStatus SetImageDescription(SdkImageDescriptor* descriptor, int32_t length, void* text) override;
    SdkStatus SetSubSample(uint16_t factor) override;
    SdkStatus GetSubSample(uint16_t* factor) override;
    SdkStatus SetImagePadBytes(uint8_t bytes) override;
    SdkStatus GetImagePadBytes(uint8_t* bytes) override;
    SdkStatus MapWindowToSensor(SdkRect16* rect) override;
    SdkStatus MapWindowFromSensor(SdkRect16* rect) override;
    SdkStatus UpdateDescriptorGeometry(SdkOutputGeometry* geometry) override;
    SdkStatus SetOutputWindow(const SdkRect16* sensorRect) override;
    void GetOutputWindow(SdkRect16* sensorRect) override;
    SdkStatus GetThumbnail(void* buffer) override;
    SdkStatus GetImage(SdkImageBuffer* buffer, void* userData) override;
    SdkStatus SaveProcessParameters() override;
    SdkStatus GetSoundInfo(int32_t index, SdkSoundInfo* info) override;
    SdkStatus GetSound(SdkSoundInfo* info, void* buffer) override;
    void SetEntryIndex(int32_t index) override;
    void GetEntryIndex(int32_t* index) override;
    SdkStatus LoadCache(void* buffer, int32_t chunkCount, int32_t* done) override;
    SdkStatus CleanupCache() override;
    SdkStatus DecompressCache(int32_t value) override;
    SdkStatus UpdateColorSpace(int32_t type, char* tag, int32_t* channels) override;
    SdkStatus SetImageName(const char* name) override;
    SdkImageDescriptor* GetImageInfo(SdkImageDescriptor* buffer) override;
    void SetHandle(int32_t handle) override;
    SdkStatus WriteWhiteBalanceFile(const char* path, const char* description) override;

private:
    SdkStatus Answer(const std::string& operation);

    int validOverride_ = -1;
    int32_t memorySize_ = 4108;
    std::string name_;
    SdkImageDescriptor own_{};
    SdkRect16 lastRect_{};
    std::map<std::string, SdkStatus> statuses_;
    std::vector<std::string> calls_;
};

}  // namespace TethrixSdk
