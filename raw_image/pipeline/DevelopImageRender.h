#pragma once
// What the V21 render and the later renders built on its stages decide alike before the first
// strip: the develop modes, the mosaic stage, the balance tables, the output ramp, the sharpening
// settings and the decoded raster. Each adds its own margins, sharpening rule and buffer sizes.
#include <array>
#include <cstdint>
#include <memory>

#include "raw_image/pipeline/RawImageRender.h"
#include "raw_image/pipeline/SdkPipelineV21.h"
#include "raw_image/stages/SdkLut.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkCfaFilter;

enum class V21MosaicStage { Decimate, QuadSplit, InterpolateA, InterpolateB };

class DevelopImageRender : public RawImageRender {
public:
    // Lets go of the colour transform when a conversion used one.
    using RawImageRender::End;

    const DevelopModes& Modes() const { return modes_; }
    using RawImageRender::FourthPlaneBytes;
    V21MosaicStage MosaicStage() const { return mosaicStage_; }
    using RawImageRender::Mosaic;
    using RawImageRender::WrittenType;
    int32_t Scale() const { return scale_; }
    // Stage settings the workers copy before each strip.
    const SdkLut& Balance() const { return balance_; }
    // The three balance tables, colour 2, green and colour 3, each cut to the entries the render
    // looks up.
    const std::array<TableView<uint16_t>, 3>& BalanceTables() const { return balanceTables_; }
    const SdkLut& Ramp() const { return ramp_; }
    const SharpenSettings& Sharpening() const { return sharpening_; }
    using RawImageRender::ColourLock;
    using RawImageRender::NoteConversion;
    // A mosaic stage of the render's kind for one worker; null when it cannot be had.
    std::unique_ptr<SdkCfaFilter> NewMosaicStage() const;

protected:
    explicit DevelopImageRender(SdkPipelineV21& pipeline);

    // Formats, develop modes and the window, with the samples' precision scale; 0 or the first
    // error.
    SdkStatus ChooseFormats(int32_t scale);
    // Interpolation at full size (B with a flat threshold), a quad split or decimation when
    // sub-sampling or without a mosaic.
    void ChooseMosaicStage();
    // The balance stage and its tables of `entries`, of which the render looks up the first `used`.
    SdkStatus PrepareBalance(int32_t entries, int32_t used);
    SdkStatus PrepareColour(int32_t margin);
    void PrepareSharpening();
    SdkStatus PrepareRamp();
    SdkStatus LoadRaster();
    // Adds the reach from a cut edge (of rows, or columns) of the noise filter, when it runs, and
    // of the mosaic stage.
    void AddNoiseReach(Reach& reach) const;
    void AddMosaicReach(Reach& reach, bool rows) const;
    // A full-size mosaic interpolated into planes, not passed through.
    bool Interpolated() const;

    SdkLut balance_;
    std::array<TableView<uint16_t>, 3> balanceTables_;
    SharpenSettings sharpening_;

private:
    SdkPipelineV21& pipeline_;
    int32_t scale_ = 1;
    bool linearise_ = false;
    DevelopModes modes_;
    V21MosaicStage mosaicStage_ = V21MosaicStage::InterpolateA;
    SdkLut ramp_;
};

}  // namespace TethrixSdk
