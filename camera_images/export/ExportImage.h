#pragma once
// The base of the two image exporters (TIFF and JPEG): one rendered image written to one
// file in the pixel format of an output pixel array. It holds what both formats share: the
// export settings, the output geometry (crop, scaled and written rectangles, white margins),
// strips of at most 20 MiB, the metadata gathered from the image, and the Exif and GPS IFDs.
// The subclass supplies SaveFile. No command of the program reaches an exporter.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_images/export/ExportGeometry.h"
#include "camera_images/export/ExportMetadata.h"
#include "foundation/FilePathSpec.h"
#include "foundation/PTRect.h"

namespace PictavelCore {

class BlockOMemory;
class ExportImageArray;
class ImageRendering;
class PixelArray;
class ProgressAccumulator;
class ProgressCB;
class ScaleFilter;
class Thumbnail;
class TiffBuilder;

// The settings an exporter takes in one record. The ints marked spare are not read.
struct ExportSettings {
    bool scaling = false;
    int32_t scalingMode = 0;
    int32_t resolutionUnit = 0;
    int32_t percent = 100;
    int32_t spareA[4] = {};
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    int32_t spareB[4] = {};
    int32_t resolution = 300;
    int32_t spareC = 0;

    bool IsValid() const { return true; }
};

class ExportImage {
public:
    enum Kind : int32_t { kTiff = 0, kJpeg = 1 };
    enum ScaleMode : int32_t { kScaleByPercent = 0, kScaleToFill = 1, kScaleToFit = 2, kScaleToFitAndPad = 3 };

    // Works on a copy of the rendering; takes a copy of the image's IPTC record.
    ExportImage(ImageRendering* rendering, const FilePathSpec& target, PixelArray* output);
    virtual ~ExportImage();
    ExportImage(const ExportImage&) = delete;
    ExportImage& operator=(const ExportImage&) = delete;

    virtual void SaveFile() = 0;
    virtual ProgressCB* GetProgressCB() const { return progress_; }
    virtual int32_t GetResolutionUnit() const { return resolutionUnit_; }
    virtual int32_t GetResolution() const { return resolution_; }
    virtual bool GetImprintCaption() const { return imprintCaption_; }
    virtual void SetProgressCB(ProgressCB* progress) { progress_ = progress; }
    virtual void SetImprintCaption(bool imprint) { imprintCaption_ = imprint; }
    virtual void SetEmbedProfile(bool embed) { embedProfile_ = embed; }
    virtual bool GetEmbedProfile() const { return embedProfile_; }
    // Takes the scaling switch and mode, unit, percent, box and resolution. Returns 0.
    virtual int32_t SetExportSettings(const ExportSettings& settings);
    virtual void AddEntriesToIFD(const std::vector<ExifEntry>& entries, int32_t ifd);
    virtual int32_t AddGPSIFD(int32_t ifd);
    // 0, or the first nonzero status of the Exif block.
    virtual int32_t AddExifIFD(int32_t ifd);
    virtual std::string GetCameraSettingsText();
    virtual std::string GetSoftwareName() const { return ExportMetadata::kSoftwareName; }
    // Strips of at most 20 MiB of the crop (the whole image when the crop is 1 pixel or less).
    virtual void GetStripGeometry(int32_t& stripCount, int32_t& rowsPerStrip);
    virtual void AddSoundFileNames();
    virtual void AddModelTag(TiffBuilder& builder);
    virtual void SetResolutionUnit(int32_t unit) { resolutionUnit_ = unit; }
    virtual void SetResolution(int32_t resolution) { resolution_ = resolution; }
    // Chooses the scaled geometry and sets the scale filter up. 0, 2807 (bad mode or box),
    // 2804 (output over 18000 pixels) or the filter's set-up status; scaling is then off.
    virtual int32_t SetUpScaling(int32_t samplesPerPixel);
    // What SetUpScaling's nonzero `status` refused, in words ending "; nothing was written".
    std::string ScalingRefusal(int32_t status) const;
    virtual int32_t ScaleByPercent();
    virtual int32_t ScaleToFill();
    virtual int32_t ScaleToFit();
    virtual int32_t ScaleToFitAndPad();

    // 3 (centimetre) for unit 1, else 2 (inch).
    int32_t GetTiffResolutionUnit() const { return ExportMetadata::TiffResolutionUnit(resolutionUnit_); }
    void CopyrightToIPTC();

    int32_t GetKind() const { return kind_; }
    bool IsScaling() const { return scaling_; }
    double GetScaleFactor() const { return scaleFactor_; }
    int32_t GetScaleNumerator() const { return numerator_; }
    int32_t GetScaleDenominator() const { return denominator_; }
    const PTRect& GetCropRect() const { return crop_; }
    const PTRect& GetScaledSourceRect() const { return scaledSource_; }
    const PTRect& GetOutputRect() const { return output_; }
    const PTRect& GetScaledImageRect() const { return scaledImage_; }
    const PTRect& GetMargins() const { return margins_; }
    bool IsGPSPresent() const { return metadata_->IsGPSPresent(); }
    const std::string& GetCopyright() const { return metadata_->GetCopyright(); }
    ExportMetadata& GetMetadata() { return *metadata_; }
    ImageRendering* GetRendering() { return rendering_.get(); }

protected:
    // Crop, scaled source and output all become the rendering's crop (its full rectangle when
    // the crop is 1 pixel wide or high or less). A crop that does not lie in the picture is
    // refused with OrxError 1401 and words.
    void TakeCrop();
    // The image's full rectangle as the rendering sees it; empty without a rendering.
    PTRect ImageRect() const;
    ExportMetadata::ExifRequest ExifRequest() const;
    int32_t ApplyScaling(int32_t status, const ExportScaling& scaled);

    // Renders `crop` into the output array, the rendering's crop moved there. An image that
    // refuses the parameters has the crop rendered at even coordinates (ImageRendering::SetCrop),
    // so the array may hold a little more than `crop`: StripRow reads `crop` where the array
    // holds it.
    void RenderStrip(const PTRect& crop, ProgressAccumulator& accumulator);
    // Row `y` of the strip last rendered, from its left edge; null past the array.
    uint8_t* StripRow(int32_t y);
    // Stamps the image's imprint text into the first strip when the caption is asked for, where
    // the array holds the written picture's top-left corner.
    void StampImprintOnce(bool first);
    // Renders the crop strip by strip; `takeStrip` gets each strip's row count (the first
    // strip marked) while the output array holds it. Below one row a strip is the whole crop.
    void RenderCropStrips(int32_t rowsPerStrip, ProgressAccumulator& accumulator,
                          const std::function<void(int32_t rows, bool first)>& takeStrip);

    // Where the lines of a scaled export go. `whiteLines` writes `count` white lines through
    // the buffer it is given (one output line long, empty without margins); `line` takes each
    // scaled line, widened with white to the output width when the picture has side margins.
    struct ScaledLineSink {
        std::function<void(int32_t count, BlockOMemory& whiteLine)> whiteLines;
        std::function<void(uint8_t* line, uint64_t bytes)> line;
    };
    // Renders the scaled source strip by strip (at least one row each), scales every strip
    // and hands the margins and the scaled lines to `sink` from top to bottom. A strip the
    // filter cannot place is thrown as OrxError of `where` (from `file` and `line`), its other
    // failures as PTErrorCodes.
    void ScaleCropStrips(int32_t rowsPerStrip, ProgressAccumulator& accumulator, const ScaledLineSink& sink,
                         const char* where, const char* file = __builtin_FILE(), int32_t line = __builtin_LINE());

    int32_t kind_ = kTiff;
    std::unique_ptr<ImageRendering> rendering_;
    FilePathSpec target_;
    PixelArray* outputFormat_;
    ExportImageArray* array_;  // the output format when it is an export array, else null
    ProgressCB* progress_ = nullptr;
    int32_t resolutionUnit_ = 0;
    int32_t resolution_ = 300;
    bool imprintCaption_ = false;
    bool embedProfile_ = true;
    std::unique_ptr<Thumbnail> thumbnail_;
    std::unique_ptr<TiffBuilder> tiffBuilder_;
    int32_t scalingMode_ = kScaleByPercent;
    std::unique_ptr<ScaleFilter> scaleFilter_;
    bool scaling_ = false;
    uint8_t filterKind_ = 0;
    int32_t boxWidth_ = 0;
    int32_t boxHeight_ = 0;
    int32_t percent_ = 100;
    int32_t numerator_ = 1;
    int32_t denominator_ = 1;
    double scaleFactor_ = 1.0;
    PTRect crop_;
    PTRect scaledSource_;
    PTRect output_;
    PTRect scaledImage_;
    PTRect margins_;
    PTRect stripRect_;         // the strip last rendered
    int32_t stripColumn_ = 0;  // where it begins in the output array
    int32_t stripRow_ = 0;
    std::unique_ptr<ExportMetadata> metadata_;
};

}  // namespace PictavelCore
