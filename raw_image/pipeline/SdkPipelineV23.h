#pragma once
// The develop pipeline of family-2 raw images (SdkImageV23): 16-bit mosaic codes, plain or
// losslessly compressed, developed strip by strip through the raw-output table, a 4-bit shift, the
// mosaic tone table, the sigma noise filter, mosaic interpolation, sharpening, white-balance tables,
// a composed tone curve inside the colour stage and the output ramp. Two variants: model 13 (B)
// interpolates with interpolator C in strip order and builds its balance tables from the mosaic
// tone table; every other model (A) interpolates with B and balances with plain ramps.
//
// The balance tables and the composed tone curve stay between renders until the image marks them
// dirty in its tone settings; a failed rebuild leaves the flag set. The image also asks it for the
// balance computations behind its white-balance presets and clicked neutral points.
#include <array>
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/SdkPipelineV21.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct ToneSettings;

// What ChooseDevelopModesB gives each stage; a mode of 2 makes a stage skip its work.
struct DevelopModesB {
    int32_t unread = 2;
    int32_t passThrough = 0;
    int32_t output = 0;  // the interpolator's output mode
    int32_t balance = 0;
    int32_t noise = 0;  // the noise filter runs unless 2; also the mode of the second mosaic table
    int32_t colour = 2;
    int32_t colourFlag = 1;
    int32_t ramp = 2;
    int32_t shift = 1;
    int32_t raw = 2;
    int32_t tone = 1;  // the mosaic tone table of variant A
};

class SdkPipelineV23 : public SdkPipelineV21 {
public:
    static constexpr int32_t kSingleStripSteps = 9;
    static constexpr int32_t kTableEntries = 4096;
    static constexpr uint16_t kBalanceMaximum = 4092;
    static constexpr int32_t kToneScale = 3613;  // samples of the main and contrast curves
    static constexpr int32_t kVariantBModel = 13;
    static constexpr int32_t kMaxGainModel = 18;
    static constexpr int32_t kToneReferenceMode = 5;

    enum class Variant { A, B };

    SdkPipelineV23();
    ~SdkPipelineV23() override;

    SdkStatus CreateStages() override;
    SdkStatus GetOutputFormat(int32_t type, int32_t& bytesPerSample, int32_t& channels) override;
    SdkStatus RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress) override;
    SdkStatus RenderThumbnail(void* buffer) override;
    SdkStatus ParameterChanged(PipelineParam code) override;
    SdkStatus MeasureClickBalance(const SdkRect16& rect, uint16_t* values, const ClickContext& context) override;

    virtual SdkStatus RenderDevelopA(SdkImageBuffer* buffer, const SdkRenderProgress* progress);
    virtual SdkStatus RenderDevelopB(SdkImageBuffer* buffer, const SdkRenderProgress* progress);
    virtual SdkStatus ChooseDevelopModesB(int32_t type, int32_t mosaic, int32_t reserved, int32_t option,
                                          int32_t noiseLevel, DevelopModesB& modes);

    // ---- tables the renders share ----------------------------------------------------------------
    // Three 4096-entry tables (colour 2, green, colour 3) from the neutral's gains: scaled copies
    // of `source`, or ramps without one. Kept while `dirty` is 0; 1 again after a failure.
    SdkStatus BuildBalanceTables(int32_t count, const BalanceTriple& neutral, int32_t mode,
                                 std::unique_ptr<uint16_t[]>& tables, TableView<uint16_t> source, int32_t& dirty);
    // The 4096-entry curve the colour stage applies to each channel: main and contrast curves on
    // the tone scale, between the encode and decode tables, into the output tone table.
    SdkStatus ComposeToneCurve(TableView<uint16_t> outputTable, int32_t balanceMode);
    SdkStatus BuildOutputRamp(int32_t mode);

    // ---- balance computations of the image ----------------------------------------------------
    SdkStatus ComputeNeutralGains(uint16_t r, uint16_t g, uint16_t b, double* gains);
    SdkStatus ComputeToneNeutral(double* out);
    SdkStatus NeutralFromPick(uint16_t r, uint16_t g, uint16_t b, uint16_t* neutral);
    // sets: six sets of three numerator/denominator pairs (set 0 the reference, set `index` the preset).
    SdkStatus ComputePresetBalance(int32_t index, const uint32_t sets[6][6], double* out);
    SdkStatus ConvertBalanceRatios(const double* ratios, const RationalMatrix& block, double* out);

    // ---- inspection ----------------------------------------------------------------------------
    Variant VariantOf() const;
    // A balance table of the render or of the thumbnail: colour 2, green or colour 3 (none before
    // the first build).
    TableView<uint16_t> RenderBalanceTable(int32_t colour) const { return ColourTable(renderBalance_, colour); }
    TableView<uint16_t> ThumbnailBalanceTable(int32_t colour) const { return ColourTable(thumbnailBalance_, colour); }
    TableView<uint16_t> ComposedCurve() const { return {curve_.get(), kTableEntries}; }
    TableView<uint16_t> OutputRamp() const { return {ramp_.get(), rampLength_}; }
    uint32_t BalanceBuildCount() const { return balanceBuilds_; }
    uint32_t CurveBuildCount() const { return curveBuilds_; }
    std::unique_ptr<uint16_t[]>& RenderBalanceStorage() { return renderBalance_; }
    std::unique_ptr<uint16_t[]>& ThumbnailBalanceStorage() { return thumbnailBalance_; }
    ToneSettings* Tone() const;
    int32_t BalanceMode() const;

private:
    SdkStatus RenderDevelop(SdkImageBuffer* buffer, const SdkRenderProgress* progress, Variant variant);
    static TableView<uint16_t> ColourTable(const std::unique_ptr<uint16_t[]>& tables, int32_t colour);

    std::unique_ptr<uint16_t[]> renderBalance_;     // three tables of kTableEntries
    std::unique_ptr<uint16_t[]> thumbnailBalance_;  // three tables of kTableEntries
    std::unique_ptr<uint16_t[]> curve_;             // kTableEntries
    std::unique_ptr<uint16_t[]> ramp_;
    uint32_t rampLength_ = 0;
    uint32_t balanceBuilds_ = 0;
    uint32_t curveBuilds_ = 0;
};

}  // namespace TethrixSdk
