#pragma once
// The image of a camera JPEG file: the file's APP1 segment holds a TIFF structure whose IFD0
// describes the main image (its JPEG data is one strip), whose maker IFD holds the camera's
// values and whose next IFD holds an RGB thumbnail. The image renders through SdkJpegPipeline,
// answers the image calls that make sense for an image the camera has developed already, and
// keeps the file's resolution in step everywhere a JPEG file states it: the TIFF entries, the
// JFIF density, an APP8 resolution and the Photoshop APP13 segment, which it can insert or
// replace (the IPTC record travels in it). White balance, presets and calibration are not offered.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "raw_image/image/SdkImageBase.h"
#include "raw_image/pipeline/PipelineParams.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkJpegImage : public SdkImageBase {
public:
    static constexpr uint32_t kCapabilityWord = 0x800;
    static constexpr uint32_t kConversionCapability = 0x100;
    static constexpr uint32_t kSettingsBlockBytes = 34;

    // A window saved for another image: x, y, width, height, and the margins of that image.
    struct SavedWindow {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t marginX = 0;
        int32_t marginY = 0;
    };

    SdkJpegImage(const SdkSourceDescriptor* source, const SdkDriverSettings* settings);
    ~SdkJpegImage() override;

    // ---- operations of the C interface ------------------------------------------------------
    SdkStatus GetExtension(int32_t id, void* record) override;
    SdkStatus SetExtension(int32_t id, uintptr_t value1, uintptr_t value2, uintptr_t value3, uintptr_t value4,
                           uintptr_t value5) override;
    SdkStatus GetHidden(int32_t id, void* value) override;
    SdkStatus SetHidden(int32_t id, void* value) override;
    SdkStatus SetImageType(int32_t type, int32_t flag) override;
    SdkStatus SetWhiteBalance(int32_t type, const uint16_t* values) override;
    SdkStatus GetWhiteBalance(int32_t* type, uint16_t* values) override;
    SdkStatus CalculateWhiteBalance(const SdkRect16* sensorRect, uint16_t* values) override;
    SdkStatus SaveProcessParameters() override;
    SdkStatus LoadCache(void* buffer, int32_t chunkCount, int32_t* done) override;
    SdkStatus WriteWhiteBalanceFile(const char* path, const char* description) override;

    // ---- header reading ---------------------------------------------------------------------------
    SdkStatus ReadHeader(const uint8_t* header, uint32_t headerLength) override;
    SdkStatus SetCapabilities(int32_t colourFlag) override;

    // ---- file operations -----------------------------------------------------------------------------
    SdkStatus StoreIptcBlock(uint32_t newLength) override;
    SdkStatus LoadIptcBlock(const SdkTiffHeader& header) override;
    SdkStatus WriteResolution() override;

    // ---- operations of the JPEG class ----------------------------------------------------------
    virtual SdkStatus ReportUnknownModel();
    virtual SdkStatus MapStatus(SdkStatus status);
    virtual SdkStatus NotSupported();
    virtual SdkStatus ResetJpegState();
    virtual SdkStatus CreatePipeline();
    // Brings the file's resolution entries in step with the image's resolution; `withResource`
    // also rewrites the APP13 resolution resource.
    SdkStatus UpdateResolution(bool withResource);
    SdkStatus WriteJfifDensity();
    SdkStatus WriteApp8Resolution();
    SdkStatus WriteResolutionResource();
    // Writes a new APP13 segment (IPTC record and resolution) in place of the file's own, or in
    // front of the APP1 segment; `sameSizeShortcut` lets a block of the old size be written alone.
    // The whole new file, its resolution entries brought in step and whatever `alsoWrite` writes
    // (into the new file, its positions already moved) included, is composed first and given to
    // the source in one step (SdkSource::ReplaceImageData): a source of this computer's files
    // puts it in the old file's place whole. After a failure the file and the image are as they
    // were, or both the new ones (SdkImageRewrite::landed).
    SdkStatus WritePhotoshopBlock(bool sameSizeShortcut, const std::function<SdkStatus()>& alsoWrite = {});
    // Maps a window saved for an image of savedWidth x savedHeight onto this image; false when
    // this image is the wider one or its margins leave it no pixels.
    bool AcceptSavedWindow(SavedWindow& window, int32_t savedWidth, int32_t savedHeight) const;

    // ---- inspection ------------------------------------------------------------------------------
    uint16_t WrittenUnit() const { return writtenUnit_; }
    uint16_t WrittenDensity() const { return writtenDensity_; }
    const WhiteBalanceRecord& BalanceRecord() const { return balance_; }

protected:
    // The camera's values of IFD0 and the maker IFD, as the extension values report them.
    struct CaptureValues {
        int32_t captureBalanceMode = -9999;
        int32_t extension3Value = -9999;
        uint32_t extension3Position = 0;
        int32_t captureSetting = -9999;  // tag 1018
        float exposureIndex = -9999.0f;
        float fNumber = -9999.0f;
        int32_t exposureTime[2] = {-9999, 1};
        float exposureBias = -9999.0f;
        int32_t meteringMode = -9999;
        int32_t flash = -9999;
        int32_t exposureProgram = -9999;
        float subjectDistance = -9999.0f;
        float focalLength = -9999.0f;
        int32_t value1010 = -9999;
        float value1011 = -9999.0f;
        int32_t value1012 = -9999;
        int32_t value1013 = -9999;
    };

    // The steps of the header read, one per IFD.
    SdkStatus ReadRawIfd(const SdkTiffHeader& ifd0, const uint8_t* header, uint32_t headerLength);
    SdkStatus ReadMakerIfd(const SdkTiffHeader& maker, const uint8_t* header, uint32_t headerLength);
    SdkStatus ReadMainIfd(const SdkTiffHeader& ifd1, const uint8_t* header, uint32_t headerLength);
    SdkStatus TakeTexts(const SdkTiffHeader& ifd0);
    void TakeCaptureValues(const SdkTiffHeader& ifd0, const SdkTiffHeader& maker);
    SdkStatus CopyHeaderText(const uint8_t* header, uint32_t headerLength, uint64_t offset, uint64_t count,
                             uint32_t maximum, std::vector<char>& storage, uint32_t& lengthField,
                             const char*& pointerField);
    // The saved settings block: output type, rotation and window when it is valid, the defaults
    // otherwise.
    SdkStatus ReadSettingsBlock(bool present);
    SdkStatus ResetOutputSettings();
    SdkStatus WriteFileValue(uint64_t position, const void* bytes, uint32_t length);
    SdkStatus WriteExtension3Value(int32_t value);
    SdkStatus SetBalanceRequest(int32_t illuminant, int32_t preset, int32_t valuesMode, uint32_t values12,
                                uint16_t value3);
    // Moves every stored file position at or behind `at` by `delta` after the file grew or shrank
    // there, and lets go of the loaded raster, whose bytes have moved.
    SdkStatus ShiftFilePositions(uint32_t at, int64_t delta);
    bool IsColour() const { return info_.colorFlag != 0; }

    CaptureValues capture_;
    WhiteBalanceRecord balance_{};
    WhiteBalanceRecord lastRequest_{};
    std::array<std::array<int32_t, 6>, 6> presetTriples_{};
    std::array<uint8_t, kSettingsBlockBytes> settingsBlock_{};
    uint32_t settingsBlockPosition_ = 0;  // absolute; 0 without a block
    std::vector<char> text1001_;
    std::vector<char> text1009_;
    uint32_t descriptionCount_ = 0;
    uint16_t writtenUnit_ = 0;
    uint16_t writtenDensity_ = 0;

private:
    // What a rewrite of the whole file changes of the image, kept to be given back when the new
    // file cannot take the old one's place.
    struct FileLayout {
        JpegMarkers markers;
        uint32_t jpegOffset = 0;
        uint64_t fileSize = 0;
        IptcState iptc;
        ResolutionState resolution;
        uint32_t descriptionPosition = 0;
        uint32_t extension3Position = 0;
        uint32_t settingsBlockPosition = 0;
        uint32_t rawOffset = 0;
        uint32_t rawSavedOffset = 0;
        uint16_t writtenUnit = 0;
        uint16_t writtenDensity = 0;
    };

    void SetJpegDefaults();
    FileLayout KeepFileLayout() const;
    void RestoreFileLayout(const FileLayout& kept);
    // Brings the image in step with `rewritten`, the new file with the block at `at` in place of
    // `oldSize` bytes, and its resolution entries with the image's; every write lands in
    // `rewritten`.
    SdkStatus ComposeRewrite(std::vector<uint8_t>& rewritten, uint32_t at, uint32_t oldSize, uint32_t blockSize,
                             const std::function<SdkStatus()>& alsoWrite);
};

}  // namespace TethrixSdk
