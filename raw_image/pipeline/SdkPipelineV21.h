#pragma once
// The develop pipeline of SdkImageV21 images: 16-bit sensor samples, plain or losslessly
// compressed, developed strip by strip through the compand table, the sigma noise filter, the
// precision shift, dark offsets, block gains, the white-balance tables, mosaic interpolation (A,
// or B with a flat threshold), sharpening, the output ramp and the colour stage into the output
// type. It also renders the stored 8-bit RGB thumbnail, measures a clicked neutral rectangle on
// the calibrated raw data or on the thumbnail, and classifies a neutral colour.
//
// The balance tables (with the neutral triple they were built from) and the output ramp are kept
// between renders; the raster is decoded once. The later raw pipelines derive from this one and
// keep its thumbnail, click, decoding, mode table and balance operations.
#include <array>
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/SdkImagePipeline.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkLut;
struct SdkColumnDefects;

// What ChooseDevelopModes gives each stage of a render. A mode of 2 makes a stage skip its work;
// three-plane table stages map all planes in mode 0 and the second only in mode 1.
struct DevelopModes {
    int32_t unread = 2;  // a further first output, read by neither render
    int32_t passThrough = 0;
    int32_t output = 0;   // the interpolator's output mode
    int32_t compand = 0;  // also the precision shift's
    int32_t colour = 2;
    int32_t colourFlag = 1;
    int32_t balance = 0;
    int32_t offset = 0;
    int32_t gain = 0;
    int32_t ramp = 2;
};

class SdkPipelineV21 : public SdkImagePipeline {
public:
    // Progress steps of a render of one strip.
    static constexpr int32_t kSingleStripSteps = 10;
    // Entries of the balance tables and the output ramp.
    static constexpr int32_t kTableEntries = 4096;
    // A calibrated raw sample this high in a clicked rectangle is taken as clipped.
    static constexpr int32_t kClickRawLimit = 3000;
    static constexpr int32_t kClickThumbnailLimit = 4095;

    SdkPipelineV21();
    ~SdkPipelineV21() override;

    SdkStatus CreateStages() override;
    SdkStatus GetOutputFormat(int32_t type, int32_t& bytesPerSample, int32_t& channels) override;
    SdkStatus RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress) override;
    SdkStatus RenderThumbnail(void* buffer) override;
    SdkStatus ParameterChanged(PipelineParam code) override;
    // class 1 when the triple leans to colour 3, else 0 or 2 by the factor (threshold, factor:
    // the image's tags 2330 and 2331).
    SdkStatus ClassifyBalancePoint(const uint16_t* values, int32_t threshold, float factor, int32_t* kind) override;
    // On the calibrated raw data, or on the thumbnail when the image's balance word is set.
    SdkStatus MeasureClickBalance(const SdkRect16& rect, uint16_t* values, const ClickContext& context) override;
    // Decodes the loaded raster once: a lossless stream into 12-bit samples, or plain samples
    // byte-swapped (swap) and shifted right by 4 (shift), or 8-bit samples widened (widen).
    SdkStatus DecodeRaster(int32_t value, int32_t swap, int32_t shift, int32_t widen) override;
    // Stored data may be a compressed stream of any length; the raster it decodes into is bounded
    // by the image's checked sides.
    SdkStatus CheckStoredPixels() const override;
    SdkStatus GetThumbnailSize(int32_t& columns, int32_t& rows) const override;

    // ---- slots the later raw pipelines keep or replace ---------------------------------------
    virtual SdkStatus ChooseDevelopModes(int32_t type, int32_t mosaic, int32_t reserved, int32_t option,
                                         DevelopModes& modes);
    // Gains that bring each neutral value up to the largest; 0x6F14 when one is 0.
    virtual SdkStatus ComputeBalanceGains(uint16_t u, uint16_t v, uint16_t w, float& gu, float& gv, float& gw,
                                          bool linearise);
    // Nothing in this pipeline; the rect is the strip's raster rectangle.
    virtual SdkStatus CorrectColumnDefects(int16_t* strip, const StripRect& rect, const SdkColumnDefects& defects);
    // Calibrates the samples of a clicked raw rectangle in place (rows of rect.width samples).
    virtual SdkStatus MeasureBalanceRect(const SdkRect16& rect, int16_t* samples, int32_t scale);

    // ---- what the renders share -----------------------------------------------------------------
    // Builds the three balance tables for the neutral triple, as ramps over `count` entries, unless
    // they are current.
    SdkStatus PrepareBalanceTables(const BalanceTriple& neutral, int32_t count, uint16_t maximum, bool linearise);
    // The output ramp for a ramp mode other than 2: 0x6603 for an output scale of 0.0.
    SdkStatus PrepareOutputRamp(SdkLut& stage, int32_t mode, uint16_t maximum);
    // ThumbnailTableSelect and BalanceLinear both 0: neutral values are mapped through the
    // compand table before the gains.
    bool Linearise() const;
    // The largest calibrated sample: the last compand table entry (0 without a table).
    int32_t CalibratedMaximum() const;
    // The precision scale of a render (PrecisionScale with offsets and a compand table, else 1).
    int32_t RenderScale() const;

    int32_t RotationInDegrees() const { return RotationDegrees(); }

    // All kTableEntries of a balance table (none before the first build).
    TableView<uint16_t> BalanceTable(int32_t colour) const;
    const uint16_t* OutputRamp() const { return ramp_.get(); }
    // How often the balance tables were built.
    uint32_t BalanceBuilds() const { return balanceBuilds_; }

private:
    SdkStatus MeasureRawClick(const SdkRect16& rect, uint16_t* values);
    SdkStatus MeasureThumbnailClick(const SdkRect16& rect, uint16_t* values, const ClickContext& context);
    SdkStatus DecodeLossless(uint8_t* raster, uint64_t dataStart, uint64_t capacity);

    std::unique_ptr<uint16_t[]> balanceTables_;  // three tables of kTableEntries, colour 2, green, colour 3
    std::array<int32_t, 3> cachedNeutral_{-1, -1, -1};
    uint32_t balanceBuilds_ = 0;
    std::unique_ptr<uint16_t[]> ramp_;
};

}  // namespace TethrixSdk
