#pragma once
// A small 8-bit picture that an exporter builds while it writes the full-size image: every
// exported row is handed to it once, top to bottom, and it keeps only what it needs,
// averaging small blocks of pixels. Mode 0 fits the picture into the maximum size (156 x 156
// unless a camera model or SetMaxSize says otherwise), mode 1 does the same within a byte
// limit, mode 2 letter-boxes it into 160 x 120 for the Exif segment of a JPEG.
#include <cstdint>
#include <string>

#include "camera_images/export/ExportImageArray.h"
#include "foundation/BlockOMemory.h"
#include "foundation/PTRect.h"

namespace PictavelCore {

class File;

class Thumbnail : public ExportImageArray {
public:
    enum Mode : int32_t { kFit = 0, kFitWithinBytes = 1, kExif = 2 };
    enum Resampling : int32_t { kBilinear = 0, kCopy = 1, kBlockAverage = 2 };
    static constexpr int32_t kExifWidth = 160;
    static constexpr int32_t kExifHeight = 120;
    static constexpr int32_t kExifByteBudget = 8500;

    Thumbnail();
    ~Thumbnail() override;

    // Recreates the pixels when the size differs, then fills them with zero bytes.
    void Create(uint32_t size) override;
    // Frees the work blocks and the pixels.
    void Free() override;
    // Also for both work blocks.
    void SetPurgeLevel(int32_t level) override;

    // Prepares for rows of `source` with the given samples and bytes per sample. The byte
    // limit counts in mode 1 only (-1: none). Throws PTErrorCodes 2202 when copying is asked
    // for a source larger than the maximum, OrxError 2202 when no size fits (see
    // ForceRectToThumbnailLimits).
    void Setup(const PTRect& source, int32_t sourceSamples, int32_t sourceBytes, int32_t mode, int32_t resampling,
               int32_t byteLimit);
    // Takes one source row (null is ignored); PTErrorCodes 2202 for an unknown resampling.
    virtual void AddRow(const uint8_t* row);
    virtual void AddRowBilinear(const uint8_t* row);
    virtual void AddRowCopy(const uint8_t* row);
    virtual void AddRowBlockAverage(const uint8_t* row);
    // Frees the work blocks; the pixels stay.
    void Finish();

    // Reads the pixels of the current rectangle and samples (8-bit) from the file at
    // `offset`. PTErrorCodes 2201 without a rectangle or samples, or on a short read.
    virtual void LoadFromFile(File& file, int64_t offset);
    virtual int32_t GetSpareValue() const { return spareValue_; }
    virtual void SetSpareValue(int32_t value) { spareValue_ = value; }
    virtual int32_t GetMaxWidth() const { return maxWidth_; }
    virtual int32_t GetMaxHeight() const { return maxHeight_; }
    // The limits of the first model text found in `model` (case-sensitive): OmniBack 255,
    // Pro Zeta 375, Pro Theta 375, TLXD2 304, TLXD1X 288, QRS2C 288. -1 when none matches.
    virtual int32_t SetLimitsForModel(const std::string& model);
    virtual void SetMaxSize(const PTRect& rect);
    // One gray sample becomes three equal ones; nothing for other thumbnails.
    virtual void ExpandGrayToRGB();
    virtual int32_t GetByteBudget();

    // Fits `rect` (kept at its left and top) into the maximum size and, outside mode 2, the
    // byte limit (-1: none); returns the scale, source pixels per thumbnail pixel.
    // OrxError 2202 for an empty rectangle or when no size within the limit is found.
    double ForceRectToThumbnailLimits(PTRect& rect, int32_t bytesPerPixel, int32_t byteLimit);

    double GetScale() const { return scale_; }
    int32_t GetMode() const { return mode_; }
    int32_t GetResampling() const { return resampling_; }
    int32_t GetOutputRows() const { return outputRows_; }
    bool IsFinished() const { return finished_; }
    // The picture inside 160 x 120 in mode 2; the fitted size elsewhere.
    int32_t GetLetterboxX() const { return xOffset_; }
    int32_t GetLetterboxY() const { return yOffset_; }
    int32_t GetInnerWidth() const { return innerWidth_; }
    int32_t GetInnerHeight() const { return innerHeight_; }

private:
    struct Column {
        uint32_t offset;  // byte of the source row
        int32_t leftWeight;
        int32_t rightWeight;  // sixteenths
    };

    void BuildColumnTable(int32_t entries);
    const Column* Columns();
    uint8_t* Kept() { return static_cast<uint8_t*>(keptRow_.GetData()); }
    void Keep(const uint8_t* row);
    // The source byte c pixels right of q, held inside the row.
    uint32_t Right(uint32_t q, uint32_t distance) const;
    bool OutputRowFits() const;
    // Counts `row` among the source rows, keeping it when it starts the pair of rows of an
    // output row; true when it ends the pair. `distance`: the bytes from a pixel's sample to the
    // same sample of the pixel the pair's columns are taken with.
    bool EndsRowPair(const uint8_t* row, uint32_t& distance);
    // Where the next output row starts (past the left bar of a letter-boxed picture), and the
    // pixels it takes.
    uint8_t* OutputRowStart();
    int32_t OutputRowWidth() const;
    // Fills the next output row: each sample is `blend(kept, row, left, right, rightWeight)`,
    // left the sample's byte at a column of the table and right the same sample `distance` bytes
    // further (held inside the row), in the kept and the new source row.
    template <typename Blend>
    void WriteOutputRow(const uint8_t* row, uint32_t distance, Blend blend);

    int32_t nextSampleRow_ = 0;
    int32_t outputRows_ = 0;
    int32_t sourceRows_ = 0;
    int32_t halfStep_ = 0;
    int32_t spareValue_ = 0;
    int32_t sourceSamples_ = 0;
    int32_t sourceBytes_ = 0;
    int32_t maxWidth_ = 156;
    int32_t maxHeight_ = 156;
    int32_t mode_ = kFit;
    int32_t yOffset_ = 0;
    int32_t xOffset_ = 0;
    int32_t innerWidth_ = 0;
    int32_t innerHeight_ = 0;
    int32_t byteBudget_ = 0;
    BlockOMemory columnTable_;
    BlockOMemory keptRow_;
    uint64_t sourceRowBytes_ = 0;
    uint64_t writeOffset_ = 0;  // where the next output row goes
    double scale_ = 1.0;
    double rowScale_ = 1.0;  // source rows per thumbnail row
    PTRect sourceRect_;
    int32_t resampling_ = kBlockAverage;
    bool finished_ = false;
};

}  // namespace PictavelCore
