#pragma once
// Converts an open image into a baseline JPEG file for DCConvertToJPEG. The converter asks the
// image for 8-bit pixels through the SDK's own calls (so rotation, window, white balance and
// colour management apply), may reduce them to two thirds or half while they stream in, and
// compresses them with the JPEG library into 64 KB blocks; the file gets the Photoshop segment
// (IPTC record and resolution) behind its JFIF header and the capture date of the source entry.
// The image's output settings are put back afterwards, also after a failure. The file is
// written beside the target and put in its place once complete, by the policy of
// Platform::ReplacementFile (which the export follows too): a failed or killed conversion
// leaves the target as it was, and never a part of a file under its name. Without overwrite
// nothing at the target is ever replaced (80); with it only a regular file that is not
// read-only is, keeping its mode and, where the process may give them, its owner and group;
// a read-only file, a named pipe, a device, a folder, a link to one of them or a loop of
// links at the target is refused with access denied (5) before anything is written.
//
// One converter serves one call. The frame that starts the library saves its return context; a
// library failure jumps back into it, so only trivially destructible locals live there, and the
// strip callback, which runs inside the render, returns through a context of its own.
#include <csetjmp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <tethrix_sdk.h>
#include "platform/ReplacementFile.h"
#include "raw_image/formats/ImageExtensionRecords.h"
#include "raw_image/formats/SdkJpegErrorManager.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkImage;

class SdkJpegConverter {
public:
    static constexpr uint32_t kBlockBytes = 65536;
    static constexpr uint32_t kJfifHeadBytes = 20;

    // The caller's options record: five 32-bit values.
    struct Options {
        uint32_t sizeOption = 0;     // 0 full size, 1 two thirds, 2 half
        uint32_t qualityOption = 0;  // 0 to 2
        uint32_t reserved = 0;
        uint32_t keepFileTime = 0;  // 0: the file gets the source entry's date and time
        uint32_t overwrite = 0;     // 0: the file must not exist yet
    };

    SdkJpegConverter();
    ~SdkJpegConverter();

    SdkJpegConverter(const SdkJpegConverter&) = delete;
    SdkJpegConverter& operator=(const SdkJpegConverter&) = delete;

    // options: the caller's five values. 0 or the first failure.
    SdkStatus Convert(SdkImageDescriptor* descriptor, const char* path, SdkImageBuffer* buffer, void* userData,
                      const uint32_t* options);

    // Reduces groups of three rows of three pixels to two rows of two pixels, in place from the
    // start of `rows`; the number of output rows.
    static int32_t DownsizeTwoThirds(uint8_t* rows, int32_t sourceRows, int32_t width, int32_t components);
    // Reduces 2 x 2 blocks to one pixel, in place from the start of `rows`.
    static int32_t DownsizeHalf(uint8_t* rows, int32_t sourceRows, int32_t width, int32_t components);

private:
    struct Destination {
        struct jpeg_destination_mgr pub;
        SdkJpegConverter* owner;
    };

    SdkStatus SaveImageSettings();
    SdkStatus PrepareImage();
    SdkStatus PreparePhotoshopBlock();
    SdkStatus ComputeGeometry();
    SdkStatus AllocateBuffers();
    SdkStatus OpenOutput();
    // Says why nothing is written for the target; its status.
    static SdkStatus Refuse(const Platform::ReplacementFile::Failure& failure);
    SdkStatus RunCompressor();
    void StartCompressor();
    SdkStatus SetQuantTables();
    bool ReadCameraQuantTables(std::vector<uint8_t>& data);
    SdkStatus WriteImage();
    void CompleteLastRows();
    void WriteRows(int32_t count);
    void GiveFileTime();
    void CloseOutput();
    void RestoreImageSettings();
    void EnterStage(SdkStatus stage) { stageCode_ = ToCode(stage); }
    SdkStatus Result() const { return FromCode(result_); }

    static void* OnStrip(void* buffer, uint32_t bytes, void* user);
    void* TakeStrip(uint32_t bytes);
    static void InitDestination(j_compress_ptr info);
    static boolean EmptyOutputBuffer(j_compress_ptr info);
    static void TermDestination(j_compress_ptr info);
    void WriteBlock(size_t length);
    SdkStatus WriteFirstBlock(size_t length);

    // Arguments.
    SdkImageDescriptor* descriptor_ = nullptr;
    std::string path_;
    SdkImageBuffer* imageBuffer_ = nullptr;
    void* userData_ = nullptr;
    Options options_;
    uint32_t bufferSize_ = 0;

    // The codes of the stage the library works in and of the result, held as integers: they are
    // read after a library failure jumps back into RunCompressor.
    volatile int32_t stageCode_ = 0;
    volatile int32_t result_ = 0;

    // The image's settings before the call, and what the conversion asks for.
    int32_t savedType_ = 4;
    uint16_t savedSubSample_ = 1;
    uint8_t savedPad_ = 0;
    bool settingsSaved_ = false;
    int32_t workingType_ = 4;
    int32_t components_ = 3;
    SdkResolutionExtension resolution_{300, 1, 0};

    // Geometry.
    int32_t sourceWidth_ = 0;
    int32_t sourceHeight_ = 0;
    uint32_t rowBytes_ = 0;
    int32_t outputWidth_ = 0;
    int32_t outputHeight_ = 0;
    int32_t sourceRowsPerBuffer_ = 0;
    int32_t outputRowsPerBuffer_ = 0;

    // Compressor.
    jpeg_compress_struct compress_;
    SdkJpegErrorManager errors_;
    Destination destination_;
    volatile bool compressorExists_ = false;

    // Output: the file written beside the target, and the stream on it.
    std::unique_ptr<Platform::ReplacementFile> output_;
    SdkFile file_;
    std::vector<uint8_t> block_;
    std::vector<uint8_t> photoshopBlock_;
    SdkStatus writeError_ = sdk_status::kOk;
    uint32_t blocksWritten_ = 0;

    // Scan state.
    std::vector<JSAMPROW> rowPointers_;
    uint8_t* rows_ = nullptr;
    int32_t rowsWritten_ = 0;
    int32_t rowsKept_ = 0;
    bool stripFailed_ = false;
};

// The built-in converter of the SDK's DCConvertToJPEG.
SdkStatus ConvertImageToJpeg(SdkImageDescriptor* image, const char* outputPath, SdkImageBuffer* buffer, void* userData,
                             const uint32_t* options);

}  // namespace TethrixSdk
