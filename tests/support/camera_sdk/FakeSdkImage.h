#pragma once
// A scripted image for the frame's tests. Its own descriptor carries marker values and
// UpdateDescriptorGeometry writes a marker, so a refresh shows in the caller's record.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "raw_image/image/SdkImage.h"

namespace TethrixSdk {

class FakeSdkImage : public SdkImage {
public:
    static constexpr int32_t kMarkerNumber = 0x5A5A;
    static constexpr uint32_t kMarkerChannels = 0xC0FFEE;

    explicit FakeSdkImage(const SdkSourceDescriptor* source, const std::string& name = "IMG_0001.TIF");
    ~FakeSdkImage() override;

    void SetValid(bool valid) { validOverride_ = valid ? 1 : 0; }
    void Script(const std::string& operation, int32_t status) { statuses_[operation] = status; }
    void SetMemorySize(int32_t size) { memorySize_ = size; }
    static int& Destroyed();

    const std::vector<std::string>& Calls() const { return calls_; }
    int CallCount(const std::string& operation) const;
    int32_t Handle() const { return own_.handle; }
    const std::string& Name() const { return name_; }
    const SdkRect16& LastRect() const { return lastRect_; }

    bool IsValid() override;
    int32_t GetMemorySize() override { return memorySize_; }
    int32_t GetExtension(int32_t id, void* record) override;
    int32_t SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                         uintptr_t value5) override;
    int32_t GetHidden(int32_t id, void* value) override;
    int32_t SetHidden(int32_t id, void* value) override;
    int32_t SetProcessingDirectory(const char* folder) override;
    int32_t GetProcessingDirectory(char* buffer) override;
    int32_t SetImageType(int32_t type, int32_t flag) override;
    int32_t GetImageType(int32_t* type) override;
    int32_t SetRotateType(float degrees) override;
    int32_t GetRotateType(float* degrees) override;
    int32_t SetWhiteBalance(int32_t type, const uint16_t* values) override;
    int32_t GetWhiteBalance(int32_t* type, uint16_t* values) override;
    int32_t CalculateWhiteBalance(const SdkRect16* sensorRect, uint16_t* values) override;
    int32_t SetImageDescription(SdkImageDescriptor* descriptor, int32_t length, void* text) override;
    int32_t SetSubSample(uint16_t factor) override;
    int32_t GetSubSample(uint16_t* factor) override;
    int32_t SetImagePadBytes(uint8_t bytes) override;
    int32_t GetImagePadBytes(uint8_t* bytes) override;
    int32_t MapWindowToSensor(SdkRect16* rect) override;
    int32_t MapWindowFromSensor(SdkRect16* rect) override;
    int32_t UpdateDescriptorGeometry(SdkOutputGeometry* geometry) override;
    int32_t SetOutputWindow(const SdkRect16* sensorRect) override;
    int32_t GetOutputWindow(SdkRect16* sensorRect) override;
    int32_t GetThumbnail(void* buffer) override;
    int32_t GetImage(SdkImageBuffer* buffer, void* userData) override;
    int32_t SaveProcessParameters() override;
    int32_t GetSoundInfo(int32_t index, SdkSoundInfo* info) override;
    int32_t GetSound(SdkSoundInfo* info, void* buffer) override;
    void SetEntryIndex(int32_t index) override;
    int32_t GetEntryIndex(int32_t* index) override;
    int32_t LoadCache(void* buffer, int32_t chunkCount, int32_t* done) override;
    int32_t CleanupCache() override;
    int32_t DecompressCache(int32_t value) override;
    int32_t UpdateColorSpace(int32_t type, char* tag, int32_t* channels) override;
    int32_t SetImageName(const char* name) override;
    SdkImageDescriptor* GetImageInfo(SdkImageDescriptor* buffer) override;
    void SetHandle(int32_t handle) override;
    int32_t WriteWhiteBalanceFile(const char* path, const char* description) override;

private:
    int32_t Answer(const std::string& operation);

    int validOverride_ = -1;
    int32_t memorySize_ = 4108;
    std::string name_;
    SdkImageDescriptor own_{};
    SdkRect16 lastRect_{};
    std::map<std::string, int32_t> statuses_;
    std::vector<std::string> calls_;
};

}  // namespace TethrixSdk
