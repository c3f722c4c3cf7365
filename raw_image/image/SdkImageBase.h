#pragma once
// The image base class: every member the image classes share, the factory that picks the
// class of a file, the header read of family-0 raw files, the output settings, colour mode,
// GPS text and the operations on the image's file (marker scan, IPTC block, resolution).
// It serves family-0 raw files by itself; the format classes derive from it and replace the
// operations their Parts name (the header read, white balance, extensions and so on).
//
// Every operation answers an SdkStatus; a source's own answer (the busy answer 0x1F0000) passes
// through it whole.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "platform/ByteOrder.h"
#include "platform/CriticalSection.h"
#include "raw_image/formats/ImageExtensionRecords.h"
#include "raw_image/formats/SdkLookTable.h"
#include "raw_image/formats/SdkTiffHeader.h"
#include "raw_image/image/JpegMarkerScan.h"
#include "raw_image/image/ProcessParameterBlock.h"
#include "raw_image/image/SdkImage.h"
#include "raw_image/pipeline/SdkImagePipeline.h"
#include "raw_image/stages/ImageColourRecord.h"
#include "raw_image/stages/RationalMatrix.h"
#include "sdk_base/colour/SdkColorImage.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCompanionList;
struct SdkDriverSettings;
struct SdkImageEntry;
class SdkSource;
class SdkTiffReader;

class SdkImageBase : public SdkImage, public SdkColorImage {
public:
    static constexpr int32_t kMemorySize = 4108;
    static constexpr uint32_t kProbeBytes = 8192;
    static constexpr uint32_t kHeaderRewriteBytes = 2048;
    static constexpr uint32_t kMaxHeaderLength = 1000000;

    // Binds the image to the source of the descriptor and sets the defaults; the processing
    // folder is the descriptor's folder for a file source (type 0) or an image file (type 3).
    SdkImageBase(const SdkSourceDescriptor* source, const SdkDriverSettings* settings);
    ~SdkImageBase() override;

    // ---- factory ------------------------------------------------------------------------
    // Reads the start of entry `index` of `source`, picks the image class, creates and opens
    // the image. The kind of a file found to be JPEG is written back to the source, and stays
    // so when a later step fails. An image created before a failure is handed back in
    // `image` for the caller to destroy.
    static SdkStatus CreateForFile(SdkSource& source, int32_t index, int32_t kind, SdkImageDescriptor* descriptor,
                                   const SdkDriverSettings* settings, SdkSourceDescriptor* sourceDescriptor,
                                   std::unique_ptr<SdkImageBase>& image, const SdkImageEntry& entry);

    // ---- operations of the C interface --------------------------------------------------
    int32_t GetMemorySize() override { return kMemorySize; }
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
    // progress: the caller's progress record of the render, or null.
    SdkStatus GetImage(SdkImageBuffer* buffer, void* progress) override;
    SdkStatus SaveProcessParameters() override;
    SdkStatus GetSoundInfo(int32_t index, SdkSoundInfo* info) override;
    SdkStatus GetSound(SdkSoundInfo* info, void* buffer) override;
    void SetEntryIndex(int32_t index) override { entryIndex_ = index; }
    void GetEntryIndex(int32_t* index) override;
    SdkStatus LoadCache(void* buffer, int32_t chunkCount, int32_t* done) override;
    SdkStatus CleanupCache() override;
    SdkStatus DecompressCache(int32_t value) override;
    SdkStatus UpdateColorSpace(int32_t type, char* tag, int32_t* channels) override;
    SdkStatus SetImageName(const char* name) override;
    SdkImageDescriptor* GetImageInfo(SdkImageDescriptor* buffer) override;
    void SetHandle(int32_t handle) override { info_.handle = handle; }
    SdkStatus WriteWhiteBalanceFile(const char* path, const char* description) override;

    // ---- colour front ---------------------------------------------------------------------
    SdkImageColorRecord& ColorRecord() override { return colour_.front; }
    bool HasColorData() const override { return info_.colorFlag != 0; }
    int32_t ColorOutputType() const override { return info_.outputType; }

    // ---- header reading ---------------------------------------------------------------------
    // Binds the image to its entry, reads the header, opens the sound annotation and fills the
    // caller's descriptor. header: the file's bytes from the TIFF structure on.
    virtual SdkStatus Open(int32_t entryIndex, SdkImageDescriptor* descriptor, const uint8_t* header,
                           uint32_t headerLength, const SdkImageEntry& entry);
    virtual SdkStatus ReadHeader(const uint8_t* header, uint32_t headerLength);
    // Reads `count` values of `elementSize` bytes at file offset `offset` (from the header when
    // they lie in it) as 16-bit values in the file's byte order.
    SdkStatus ReadTagValues(uint32_t elementSize, uint32_t offset, uint32_t count, std::vector<uint16_t>& values,
                            const uint8_t* header, uint32_t headerLength);
    // The `byteCount` bytes of a tag's array at file offset `offset` (from the header when they
    // lie in it). Bytes that would lie past the file's end are 0x6002, found before anything is
    // allocated, so a count from the file never sizes more memory than the file holds.
    SdkStatus ReadTagBytes(uint32_t offset, uint64_t byteCount, std::vector<uint8_t>& bytes, const uint8_t* header,
                           uint32_t headerLength);

    // ---- settings -----------------------------------------------------------------------------
    virtual SdkStatus UpdateOutputMatrix(int32_t colourFlag, int32_t type);
    virtual SdkStatus CheckWindow(const SdkRect16& window, int32_t width, int32_t height);
    virtual SdkStatus SetWhiteBalanceMode(int32_t presetFlag, int32_t presetIndex, int32_t customFlag,
                                          uint32_t values12, uint16_t value3);
    virtual SdkStatus GetWhiteBalanceMode(SdkWhiteBalanceModeExtension* record);
    virtual SdkStatus SetSharpening(int32_t mode, int32_t selection);
    virtual SdkStatus GetSharpening(SdkSharpeningExtension* record);
    SdkStatus SetSaturationMode(int32_t mode);
    int32_t GetSaturationMode() const { return saturationMode_; }
    virtual SdkStatus ReadHeaderBytes(uint8_t* out, uint32_t offset, uint32_t length);
    virtual SdkStatus WriteHeaderLongs(const uint32_t* values, uint32_t offset, uint32_t byteCount);
    virtual SdkStatus ReadFileBytes(void* buffer, uint64_t offset, uint64_t length);
    virtual SdkStatus OnImageTypeChanged(int32_t type);
    virtual SdkStatus PrepareRender();
    virtual SdkStatus SetCapabilities(int32_t colourFlag);
    // Sets (on) or clears the bits in the capability word.
    void SetCapabilityBits(uint32_t bits, bool on);
    virtual SdkStatus CheckFileVersion(uint32_t fileVersion);
    virtual SdkStatus ReservedOperation(int32_t value);
    SdkStatus ResetCache();
    SdkStatus GetExposure(SdkExposureExtension* record) const;
    SdkStatus SetExposure(float value);
    static SdkStatus ComputeNetWindow(int32_t width, int32_t height, int32_t top, int32_t left, int32_t bottom,
                                      int32_t right, SdkRect16& window);

    // ---- file operations ------------------------------------------------------------------------
    SdkStatus ParseJpegMarkers(const uint8_t* bytes, uint32_t length, bool examineApp13);
    int32_t GetVersionFlag() const { return versionFlags_[0]; }
    virtual SdkStatus WriteIptcBlock();
    virtual SdkStatus StoreIptcBlock(uint32_t newLength);
    virtual SdkStatus LoadIptcBlock(const SdkTiffHeader& header);
    virtual SdkStatus UpdateIptcTag(uint32_t dataPosition, uint32_t length);
    virtual SdkStatus AddIptcTag(uint32_t dataPosition, uint32_t length);
    // 0 when AddIptcTag could add the 33723 entry; its refusal otherwise, found without writing.
    virtual SdkStatus CheckIptcTagRoom();
    virtual SdkStatus MakeIptcTagEntry(uint32_t dataPosition, uint32_t length, uint8_t* entry);
    SdkStatus GetIptcBlock(SdkIptcExtension* record) const;
    SdkStatus SetIptcBlock(uint32_t length, const uint8_t* data, uint32_t flags);
    SdkStatus RewriteIptcDirectory(int32_t directory, bool& changed);
    virtual SdkStatus SetWhiteBalancePreset(int32_t preset);
    virtual SdkStatus LoadResolution();
    virtual SdkStatus GetResolution(SdkResolutionExtension* record) const;
    virtual SdkStatus SetResolution(const SdkResolutionExtension& record);
    virtual SdkStatus WriteResolution();
    virtual SdkStatus WriteResolutionToHeader();
    virtual SdkStatus BuildResolutionEntries(uint8_t* block) const;
    virtual bool CheckExposureRange(double& value) const;
    virtual SdkStatus GetFileDateTime(int64_t* seconds);
    virtual void GetSharpenTriple(int32_t level, int32_t* triple) const;
    int32_t ReduceOutputType(int32_t type) const;
    static SdkStatus DivideRationalTriple(const uint32_t* rationals, uint16_t* out);
    SdkStatus SetPipelineRecord(PipelineParam code, const RationalMatrix& record);

    // ---- GPS text ------------------------------------------------------------------------------
    std::optional<std::string> FormatGpsText(const std::string& text) const;
    void InsertGpsText(const std::string& display);
    SdkStatus FormatGpsDateTime(const std::string& text);

    // ---- inspection (tests and the format classes) -------------------------------------------
    const SdkImageDescriptor& Info() const { return info_; }
    SdkImagePipeline* Pipeline() const { return pipeline_.get(); }
    const JpegMarkers& Markers() const { return markers_; }
    const SdkRect16& OutputWindowValue() const { return outputWindow_; }
    int32_t CameraLine() const { return cameraLine_; }
    uint16_t MaxSampleValue() const { return maxSampleValue_[0]; }
    uint16_t UnpackLevel() const { return unpackLevel_; }
    const ProcessBlockBytes& StoredParams() const { return storedParams_; }
    uint32_t StoredParamsPosition() const { return storedParamsPosition_; }
    const std::vector<uint8_t>& IptcData() const { return iptc_.data; }
    uint32_t IptcLength() const { return iptc_.length; }
    uint32_t IptcRecordPosition() const { return iptc_.recordPosition; }
    uint32_t IptcDataPosition() const { return iptc_.dataPosition; }
    bool ResolutionChanged() const { return resolution_.changed; }
    uint32_t JpegOffset() const { return jpegOffset_; }
    uint64_t FileSize() const { return fileSize_; }

protected:
    // Bits of the capability word.
    static constexpr uint32_t kStoredParamsCapability = 0x02;
    static constexpr uint32_t kNotOnScsiCameraCapability = 0x80;
    static constexpr uint32_t kColourCapability = 0x200;
    static constexpr uint16_t kIptcTag = 33723;

    // The byte order of the file's numbers.
    std::endian FileOrder() const { return Platform::OrderOf(bigEndian_ != 0); }
    // The caller's descriptor (when there is one) takes the image's text lengths and texts; its
    // other fields stay as the caller has them.
    void CopyTextsTo(SdkImageDescriptor* descriptor) const;
    // Four characters of a colour-space tag, in reading order.
    static void PutColourSpace(char* tag, const char* code) { std::memcpy(tag, code, 4); }
    // The nine entries of a 3 x 3 matrix as values over 32.
    static RationalMatrix MatrixOver32(const int16_t* values);

    struct RawGeometry {
        uint32_t offset = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t byteCount = 0;
        int32_t top = 0;
        int32_t left = 0;
        int32_t bottom = 0;
        int32_t right = 0;
        uint32_t bytesPerSample = 1;
    };

    struct SharpeningState {
        int32_t mode = 0;
        int32_t selection = 0;
        int32_t level = 0;
        bool tablePresent = false;  // the format class has supplied the level table
        int32_t levelCount = 0;
    };

    struct IptcState {
        std::vector<uint8_t> data;
        uint32_t length = 0;          // bytes of data kept, a multiple of 4 after SetIptcBlock
        uint32_t dataPosition = 0;    // in the file
        uint32_t recordPosition = 0;  // the 33723 entry (TIFF) or the APP13 segment (JPEG)
        uint32_t alternatePosition = 0;
        uint32_t sizeOnFile = 0;  // bytes the block occupies in the file
        uint32_t flags = 0;
        uint8_t tagsUnordered = 0;
    };

    struct ResolutionSetting {
        uint16_t value = 300;
        uint32_t unit = 1;
        uint32_t origin = 0;
    };

    struct ResolutionState {
        ResolutionSetting current;
        ResolutionSetting file;
        SdkResolutionInfo entries;
        bool changed = false;
    };

    // The image's place for the pipeline's raster address and two words that follow it.
    struct RenderRecord {
        const uint8_t* raster = nullptr;
        uint32_t words[2] = {};
    };

    // One row of the hidden-value table.
    struct HiddenSlot {
        void* member = nullptr;
        uint32_t size = 0;
    };
    static constexpr int32_t kHiddenSlots = 20;

    // The file of the entry: bytes through the source (or the staged file), never past the
    // file's end.
    SdkStatus ReadEntry(void* buffer, uint64_t offset, uint64_t length);
    // Reads the IPTC block of iptc_.length bytes at file position `at` (checked to lie in the
    // file) into iptc_.data; a block that cannot be read counts as none.
    SdkStatus ReadIptcData(uint64_t at);
    // Takes the new block (`size`: its length rounded up) and stores it unless flags bit 0 says
    // not to; on a failure the old block is kept.
    SdkStatus ReplaceIptcBlock(uint32_t length, const uint8_t* data, uint32_t size, uint32_t flags);
    // The 256 bytes of the own layout's first directory, when the 33723 entry fits into them.
    SdkStatus ReadOwnFirstDirectory(uint8_t* block);
    SdkStatus WriteEntry(const void* buffer, uint64_t offset, uint64_t length);
    // The file's size as its source tells it now, kept in fileSize_ too.
    SdkStatus ReadFileSize(uint32_t& size);
    // The first min(length, file size) bytes, zero-filled to `length`.
    SdkStatus ReadFileHead(std::vector<uint8_t>& bytes, uint32_t length, uint32_t& valid);
    SdkStatus EnsurePipeline();
    bool LiesOnScsiCamera() const;
    const SdkDriverSettings* DriverSettings() const { return Settings(); }
    HiddenSlot HiddenEntry(int32_t id) const;
    int32_t RotationDegrees() const;
    void NetFrame(int32_t& width, int32_t& height) const;
    void WindowToWholeNetFrame();
    // A stored setting counts only as the caller could have set it: a rotation by a right angle
    // (anything else reads as 0), a window (sensor coordinates) that setting the output window
    // would take.
    static int32_t StoredRotation(int32_t degrees);
    bool StoredWindowFits(const SdkRect16& window);
    static SdkStatus StoreText(const char* text, uint32_t length, std::vector<char>& storage, uint32_t& lengthField,
                               const char*& pointerField);

    // True while the format class's white-balance request is active with preset 5.
    virtual bool WhiteBalancePresetFiveActive() const;
    // Maps a sharpening selection to a level of the format class's table and switches
    // sharpening on; the base class has no table.
    virtual SdkStatus SelectSharpeningLevel(int32_t mode, int32_t selection);
    // The level the selection picks among the preset's leading values, as the sharpening state
    // and the pipeline's amount; strength 0, or mode 2 on an image without levels, is off. Needs
    // the pipeline.
    SdkStatus ApplySharpeningLevel(const SharpenPresetRecord& preset, int32_t mode, int32_t selection);
    // Output type, window, processing folder, colour record and render word, before a render.
    SdkStatus PushRenderSettings();

    // Steps of the family-0 header read.
    SdkStatus ReadMainIfd(SdkTiffReader& reader, const uint8_t* header, uint32_t headerLength, SdkTiffHeader& ifd0);
    SdkStatus TakeDescription(const SdkTiffHeader& ifd0);
    SdkStatus TakeModelTexts(const SdkTiffHeader& ifd0);
    SdkStatus TakeProcessBlock(const SdkTiffHeader& ifd0, const uint8_t* header, uint32_t headerLength);
    void TakeCalibrationBlock(const SdkTiffHeader& ifd0);
    SdkStatus ReadSubIfds(SdkTiffReader& reader, const uint8_t* header, uint32_t headerLength,
                          const SdkTiffHeader& ifd0, SdkTiffHeader& raw);
    SdkStatus ReadThumbnail(const SdkTiffHeader& ifd0);
    SdkStatus TakeRawGeometry(const SdkTiffHeader& raw);
    SdkStatus ApplyStoredParameters();
    SdkStatus TakeCameraLineValues();
    SdkStatus BuildToneTables();
    SdkStatus PrimePipeline();
    SdkStatus TakeCalibrationName();

    // Members, in the order of the image layer's model.
    std::unique_ptr<SdkImagePipeline> pipeline_;
    std::unique_ptr<SdkCompanionList> sound_;
    int32_t wbType_ = 1;
    std::array<uint16_t, 3> wbNeutral_{240, 240, 240};
    RationalMatrix colorMatrix_{};
    RationalMatrix lumaChromaMatrix_{};
    SdkImageDescriptor info_{};
    SdkRect16 outputWindow_{};
    std::array<uint32_t, 8> thumbnailStrips_{};
    std::array<uint32_t, 2> greyThumbnailStrip_{};
    RawGeometry rawGeometry_;
    RawGeometry rawGeometrySaved_;
    int32_t entryIndex_ = 0;
    int32_t cameraLine_ = 0;
    std::array<char, DC_PATH_SIZE> processingFolder_{};
    std::vector<uint16_t> toneTableA_;
    std::vector<uint16_t> toneTableB_;
    std::vector<uint16_t> outputTable_;
    std::array<uint16_t, 2> maxSampleValue_{};
    double outputGamma_ = 0;
    SharpeningState sharpening_;
    int32_t saturationMode_ = 0;
    ProcessBlockBytes storedParams_{};
    uint32_t storedParamsPosition_ = 0;  // 0: the header has no usable block position
    uint32_t jpegOffset_ = 0;
    std::array<HiddenSlot, kHiddenSlots> hiddenTable_{};
    std::vector<uint16_t> tagValues_;
    ImageColourRecord colour_;
    double exposure_ = 0;
    int32_t exposureSupported_ = 0;
    std::array<int32_t, 2> versionFlags_{1, 1};
    SdkLookTable lookTable_;
    int32_t sharpenTriples_[4][3] = {{0, 0, 0}, {5, 10, 2}, {10, 10, 2}, {17, 14, 2}};

    // Texts of the descriptor; its pointer fields address these.
    std::string name_;
    std::vector<char> description_;
    std::vector<char> model_;
    std::vector<char> model2_;
    std::vector<char> calibrationText_;
    std::vector<char> software_;
    std::vector<char> dateGps_;
    std::vector<uint8_t> thumbnail_;
    uint32_t descriptionPosition_ = 0;

    // Header values the pipeline is primed with.
    std::array<uint16_t, 3> clickReference_{};
    ShadingRecord shading_[2]{};
    uint16_t unpackLevel_ = 0;
    std::array<uint32_t, 5> tonePoints_{};
    PathBlock calibrationModel_{};
    RenderRecord renderRecord_;
    uint32_t renderWord_ = 0;
    // Words of the hidden table that belong to the format classes.
    int32_t leftMarginWord_ = 0;
    int32_t topMarginWord_ = 0;
    int32_t formatWords_[2] = {};
    uint32_t tagValueCountWord_ = 0;
    int32_t furtherWords_[2] = {};
    uint8_t block32_[32] = {};
    int32_t word9_ = 0;
    int32_t word18_ = 0;
    int32_t feature23Value_ = 0;
    int32_t feature23Second_ = 0;
    int32_t feature23Level_ = 0;   // given by a format class; 0 when it has none
    int32_t balanceWorkWord_ = 0;  // the white-balance work word of the format classes' click balance

    // File layout.
    uint64_t fileSize_ = 0;
    // While set, ReadEntry and WriteEntry work on these bytes, not on the file: a new version of
    // the whole file, put in the file's place in one step once it is complete.
    std::vector<uint8_t>* stagedFile_ = nullptr;
    uint32_t headerLength_ = 0;
    uint32_t firstIfdOffset_ = 0;
    uint32_t bigEndian_ = 0;
    std::array<uint32_t, 4> ifdOffsets_{};
    std::array<uint16_t, 4> ifdEntryCounts_{};

    // One render, thumbnail or click measurement of the image at a time.
    Platform::CriticalSection renderLock_;

    JpegMarkers markers_;
    IptcState iptc_;
    ResolutionState resolution_;
    std::array<int32_t, 3> wbPresets_{};

private:
    void SetDefaults();
    void BuildHiddenTable();
};

}  // namespace TethrixSdk
