#pragma once
// The abstract image object behind every image handle of the C interface. The exported
// image functions find it through the handle in the caller's descriptor and call these
// operations; the image classes of the raw image layer implement them.

#include <cstdint>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct SdkDriverSettings;
class SdkSource;

class SdkImage {
public:
    // Binds the image to the source registered under the descriptor's handle (none when
    // the handle is unknown: the image is then not valid).
    SdkImage(const SdkSourceDescriptor* source, const SdkDriverSettings* settings);
    virtual ~SdkImage();

    SdkImage(const SdkImage&) = delete;
    SdkImage& operator=(const SdkImage&) = delete;

    SdkSource* GetSource() const { return source_; }
    const SdkDriverSettings* Settings() const { return settings_; }

    // True while the image is bound to its source.
    virtual bool IsValid();
    virtual int32_t GetMemorySize() = 0;
    virtual SdkStatus GetExtension(int32_t id, void* record) = 0;
    virtual SdkStatus SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                                   uintptr_t value5) = 0;
    virtual SdkStatus GetHidden(int32_t id, void* value) = 0;
    virtual SdkStatus SetHidden(int32_t id, void* value) = 0;
    // folder: a copy of DC_PATH_SIZE bytes
    virtual SdkStatus SetProcessingDirectory(const char* folder) = 0;
    virtual SdkStatus GetProcessingDirectory(char* buffer) = 0;
    virtual SdkStatus SetImageType(int32_t type, int32_t flag) = 0;
    virtual SdkStatus GetImageType(int32_t* type) = 0;
    virtual SdkStatus SetRotateType(float degrees) = 0;
    virtual SdkStatus GetRotateType(float* degrees) = 0;
    virtual SdkStatus SetWhiteBalance(int32_t type, const uint16_t* values) = 0;
    virtual SdkStatus GetWhiteBalance(int32_t* type, uint16_t* values) = 0;
    virtual SdkStatus CalculateWhiteBalance(const SdkRect16* sensorRect, uint16_t* values) = 0;
    virtual SdkStatus SetImageDescription(SdkImageDescriptor* descriptor, int32_t length, void* text) = 0;
    virtual SdkStatus SetSubSample(uint16_t factor) = 0;
    virtual SdkStatus GetSubSample(uint16_t* factor) = 0;
    virtual SdkStatus SetImagePadBytes(uint8_t bytes) = 0;
    virtual SdkStatus GetImagePadBytes(uint8_t* bytes) = 0;
    // Rotates a rectangle in place from the output orientation into the sensor's, and back.
    virtual SdkStatus MapWindowToSensor(SdkRect16* rect) = 0;
    virtual SdkStatus MapWindowFromSensor(SdkRect16* rect) = 0;
    // Fills the output-geometry block of a descriptor.
    virtual SdkStatus UpdateDescriptorGeometry(SdkOutputGeometry* geometry) = 0;
    virtual SdkStatus SetOutputWindow(const SdkRect16* sensorRect) = 0;
    virtual void GetOutputWindow(SdkRect16* sensorRect) = 0;
    virtual SdkStatus GetThumbnail(void* buffer) = 0;
    virtual SdkStatus GetImage(SdkImageBuffer* buffer, void* userData) = 0;
    virtual SdkStatus SaveProcessParameters() = 0;
    virtual SdkStatus GetSoundInfo(int32_t index, SdkSoundInfo* info) = 0;
    virtual SdkStatus GetSound(SdkSoundInfo* info, void* buffer) = 0;
    virtual void SetEntryIndex(int32_t index) = 0;
    virtual void GetEntryIndex(int32_t* index) = 0;
    virtual SdkStatus LoadCache(void* buffer, int32_t chunkCount, int32_t* done) = 0;
    virtual SdkStatus CleanupCache() = 0;
    virtual SdkStatus DecompressCache(int32_t value) = 0;
    // Writes the four-letter colour-space tag of an output type.
    virtual SdkStatus UpdateColorSpace(int32_t type, char* tag, int32_t* channels);
    virtual SdkStatus SetImageName(const char* name) = 0;
    // Copies the image's own descriptor.
    virtual SdkImageDescriptor* GetImageInfo(SdkImageDescriptor* buffer) = 0;
    virtual void SetHandle(int32_t handle) = 0;
    // path: a copy of DC_PATH_SIZE bytes
    virtual SdkStatus WriteWhiteBalanceFile(const char* path, const char* description) = 0;

private:
    const SdkDriverSettings* settings_;
    SdkSource* source_;
};

}  // namespace TethrixSdk
