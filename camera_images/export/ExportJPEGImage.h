#pragma once
// Writes a rendered image as a baseline JPEG file: SOI, an Exif segment with a 160 x 120
// thumbnail, a Photoshop segment with the IPTC record and the resolution, a segment with the
// camera-settings text, the output profile, a larger preview, then the compressed image. The
// image is compressed first into a scratch file of its own, because the segments need the
// thumbnails that are built from the same rows. The file is written beside the target and
// takes its place only when everything was written.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera_images/export/ExportImage.h"
#include "foundation/BlockOMemory.h"

namespace PictavelCore {

class ExportTargetFile;
class File;
class JPEGCompressor;

class ExportJPEGImage : public ExportImage {
public:
    static constexpr int32_t kBufferChunk = 1048576;
    static constexpr int32_t kThumbnailChunk = 4096;
    static constexpr int32_t kThumbnailDensity = 200;
    // A thumbnail is compressed with the library's default tables; a busy picture's preview that
    // does not fit its segment so is made again with the JPEG standard's example tables at the
    // lower qualities that follow.
    static constexpr int32_t kLibraryQuality = 0;
    static constexpr std::array<int32_t, 4> kPreviewQualities{kLibraryQuality, 50, 30, 15};

    ExportJPEGImage(ImageRendering* rendering, const FilePathSpec& target, PixelArray* output);
    ~ExportJPEGImage() override;

    // Nothing happens without a rendering and an output array. Failures are thrown as
    // OrxError (2807, 2804, 1303 a part too long for its segment, 1802, 1812, the scale
    // filter's code, and 2110 or 2114 when the system refused a write and said why: a full
    // disk, and where) or PTErrorCodes (the compressor's status, 2106, 2110); the target is
    // then untouched and no scratch file stays behind. The output array gets its format back
    // either way.
    void SaveFile() override;

    virtual int32_t GetQualityKind() const { return qualityKind_; }
    virtual void SetQualityKind(int32_t kind) { qualityKind_ = kind; }
    // Writes `count` white rows through the main compressor; returns the count.
    virtual int32_t WriteWhiteLinesOnTopOrBottom(int32_t count, BlockOMemory& whiteRow);
    virtual void WriteHeaderSegments(File& target);

    int32_t GetComponents() const { return components_; }
    bool IsGrayscaleLook() const { return grayscaleLook_; }

private:
    void SetJPEGPixelFormat();
    void RestoreArrayFormat();
    void GetQuantTables();
    void PrepareThumbnails();
    void StartCompressor(File& scratch);
    // Renders the crop (scaled when scaling is on) strip by strip into the main compressor.
    void CompressStrips(File& scratch);
    void FinishCompression();
    void WriteRowToCompressor(const uint8_t* row);
    // The main compressor's failing status, thrown: a write into the work file that failed as an
    // OrxError with its words, any other status as PTErrorCodes.
    [[noreturn]] void ThrowCompressorStatus(int32_t status);
    void MakeThumbnailJPEGs();
    // The record's datasets (not the zero bytes after them) and their length; null without any.
    const uint8_t* IptcDatasets(uint32_t& length);
    // The one check of every part the file carries in a segment: a part longer than its
    // segment holds (`most`, of JPEGSegments) refuses the export with words before the target
    // is touched, OrxError 1303 from SaveFile; no part is left out of a file reported written.
    static void RefuseWhatCannotFit(const std::string& what, uint64_t bytes, uint64_t most);
    // The parts known before anything is rendered, taken and checked then, once: the source's
    // Exif data with the copyright it adds to the IPTC record, the record, the settings text
    // with the exported size in it, and the profile (copied once, kept until its segments are
    // built).
    void TakePartsKnownAhead();
    std::string SettingsTextToWrite();
    // Each segment built; the Exif block and the preview are checked here, their builder,
    // thumbnail and preview, and the profile, freed once their segment is built.
    std::vector<uint8_t> ExifSegment();
    std::vector<uint8_t> PhotoshopSegment();
    std::vector<uint8_t> ProfileSegments();
    std::vector<uint8_t> PreviewSegment();
    std::unique_ptr<JPEGCompressor> CompressThumbnail(Thumbnail& thumbnail, int32_t quality);
    std::unique_ptr<JPEGCompressor> CompressPreviewToFit(Thumbnail& preview);
    void BuildExifBlock();
    void AppendCompressedData(File& target, ExportTargetFile& scratch);

    std::unique_ptr<Thumbnail> exifThumbnail_;
    bool compressed_ = false;
    std::unique_ptr<JPEGCompressor> mainCompressor_;
    std::unique_ptr<JPEGCompressor> exifThumbnailJPEG_;
    std::unique_ptr<JPEGCompressor> previewJPEG_;
    int32_t savedSamplesPerPixel_ = 0;
    int32_t savedBytesPerSample_ = 0;
    int32_t colourMode_ = 0;
    int32_t qualityKind_ = 0;
    int32_t components_ = 0;
    int32_t densityUnit_ = 1;
    std::array<int32_t, 64> luminanceTable_{};
    std::array<int32_t, 64> chrominanceTable_{};
    int32_t tableQuality_ = 0;
    bool tablesValid_ = false;
    bool grayscaleLook_ = false;
    bool formatChanged_ = false;
    std::string settingsText_;      // as written, taken before the rendering
    std::vector<uint8_t> profile_;  // the profile the file carries, taken before the rendering
};

}  // namespace PictavelCore
