#pragma once
// The develop engine of one image: holds the develop settings as typed parameters (codes 0
// to 92), keeps the stored raster, and renders the image strip by strip into the caller's
// buffer, its thumbnail, and click-balance measurements. The plain pipeline develops the 8-bit
// companded data of family-0 files: raw unpacking with balance tables, a sensor calibration
// correction, mosaic interpolation, a tone table, colour conversion and the output format. The
// develop pipelines of the other raw formats derive from it and replace its rendering slots.
//
// A caller sets a parameter with Set<code>(value), which also tells the pipeline of the change.
// A render is described as a StripRender and run by RunStrips, the one place that decides in
// which order (and on which threads) strips are rendered: RenderExecutor on the render pool.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include <tethrix_sdk.h>
#include "raw_image/pipeline/OutputFormatTable.h"
#include "raw_image/pipeline/PipelineParams.h"
#include "raw_image/pipeline/StripPlan.h"
#include "raw_image/stages/RegionClip.h"
#include "raw_image/stages/StageExecution.h"
#include "raw_image/stages/StripBufferCache.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkLut;
class SdkRawLut8;
class SdkSensorCorrection;
class StripRender;

// The caller's progress record of a render: a DCProgressRecord.
using SdkRenderProgress = DCProgressRecord;

// What the image knows of its raw data beside the click rectangle; the develop pipelines read it.
struct ClickContext {
    int32_t* balanceWord = nullptr;
    uint32_t rawOffset = 0;
    uint32_t rawWidth = 0;
    uint32_t rawHeight = 0;
    uint32_t rawByteCount = 0;
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    uint32_t bytesPerSample = 1;
};

class SdkImagePipeline {
public:
    static constexpr int32_t kRasterGuardBytes = 64;
    // Bytes in front of the stored data that a raster of the pipeline's own holds besides the
    // data: a strip's margin left of the first raster row takes its samples from them, as a
    // margin of any other row takes them from the row before.
    static constexpr uint64_t kLeadTailBytes = 4096;
    // The largest raster or strip buffer a render takes on; larger ones count as failed
    // allocations.
    static constexpr uint64_t kLargestBuffer = uint64_t{1} << 30;

    SdkImagePipeline();
    virtual ~SdkImagePipeline();

    SdkImagePipeline(const SdkImagePipeline&) = delete;
    SdkImagePipeline& operator=(const SdkImagePipeline&) = delete;

    const PipelineParams& Params() const { return params_; }

    // Stores the value in the parameter's slot and tells the pipeline of the change; the
    // pipeline's answer.
    template <PipelineParam Code, typename Value>
    SdkStatus Set(Value&& value)
    {
        PipelineParamSlot<Code>::Of(params_) = std::forward<Value>(value);
        return ParameterChanged(Code);
    }

    // The first failure among the answers of several Set calls, which are all made, in order;
    // kOk when every one was taken.
    static SdkStatus FirstFailure(std::initializer_list<SdkStatus> answers)
    {
        for (const SdkStatus answer : answers) {
            if (answer) return answer;
        }
        return sdk_status::kOk;
    }

    template <PipelineParam Code>
    const typename PipelineParamSlot<Code>::Type& Get() const
    {
        return PipelineParamSlot<Code>::Of(params_);
    }

    // ---- virtual operations, in slot order -----------------------------------------------------
    // The two unpack stages and the calibration stage (shading for sensor kinds 0 and 1, flat
    // field for 2); existing stages are kept. 0x6F01, 0x6F0B for another sensor kind, or the
    // stages' set-up status.
    virtual SdkStatus CreateStages();
    // Bytes per sample and channels of an output type; 0x4113 for a type the pipeline cannot give.
    virtual SdkStatus GetOutputFormat(int32_t type, int32_t& bytesPerSample, int32_t& channels);
    virtual SdkStatus GetStripBufferSizes(StripBufferSizes& sizes, int32_t columns, int32_t rows, int32_t subSample,
                                          int32_t bytesPerSample);
    virtual SdkStatus RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress);
    virtual SdkStatus RenderThumbnail(void* buffer);
    virtual SdkStatus ParameterChanged(PipelineParam code);
    virtual SdkStatus ClassifyBalancePoint(const uint16_t* values, int32_t threshold, float factor, int32_t* kind);
    // rect: raster pixels; values: the three neutral values, colour 2, green, colour 3.
    virtual SdkStatus MeasureClickBalance(const SdkRect16& rect, uint16_t* values, const ClickContext& context);
    virtual SdkStatus DecodeRaster(int32_t value, int32_t first, int32_t second, int32_t third);
    virtual SdkStatus PlanStrips(uint32_t bufferBytes, int32_t windowX, int32_t windowY, int32_t windowWidth,
                                 int32_t windowHeight, StripPlan& plan, int32_t rotation, int32_t padBytes,
                                 int32_t outputType);
    virtual SdkStatus GetStripSourceRect(int32_t index, const StripPlan& plan, int32_t windowX, int32_t windowY,
                                         int32_t windowWidth, int32_t windowHeight, StripRect& rect, int32_t rotation,
                                         const RegionClip& clip);
    virtual SdkStatus FitStripSize(int32_t subSample, int32_t& size, int32_t total);
    // The columns and rows RenderThumbnail writes (before turning); 0x6F0B when it cannot render.
    virtual SdkStatus GetThumbnailSize(int32_t& columns, int32_t& rows) const;

    // ---- raster -----------------------------------------------------------------------------------
    // Loads the stored data into the raster, in chunks of 64 KiB when `chunkCount` is positive;
    // `done` becomes 1 once everything is in. A raster of the pipeline's own holds the stored
    // data and the kLeadTailBytes in front of it (a JPEG stream: the file from its first byte).
    // A caller's buffer becomes the raster and is never freed by the pipeline; it receives the
    // file from its first byte and must hold the lead and data bytes. Before anything is taken
    // or read, the stored bytes must lie in the file (0x6002) and be able to hold the raster the
    // pipeline renders (CheckStoredPixels).
    SdkStatus LoadRawData(void* buffer, int32_t chunkCount, int32_t* done, int32_t bytesPerSample);
    // 0 when the stored bytes can hold the raster this pipeline renders from them; otherwise the
    // status a load or render returns. Plain data stores a byte a pixel: fewer stored bytes than
    // pixels is 0x6F0F.
    virtual SdkStatus CheckStoredPixels() const;
    void ReleaseRaster();
    SdkStatus ResetDecodedRaster();
    // Copies a raster rectangle into `destination` (width x height samples of bytesPerSample
    // bytes); the first sample lies `leadBytes` into the file, whose byte RasterOrigin() the raster
    // starts with. Rows outside the raster are cut: zero-filled and counted in the clip record;
    // columns are not clipped, a margin past the left or right edge takes the neighbouring raster
    // bytes, and bytes outside what was loaded read as 0. Mode 2 with one byte per sample widens
    // the copy to 16-bit samples in place.
    SdkStatus CopyRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination,
                         int32_t bytesPerSample, int32_t mode, uint32_t leadBytes, RegionClip& clip) const;
    // The raster's first byte, which is the file's byte RasterOrigin().
    const uint8_t* Raster() const { return raster_; }
    uint64_t RasterOrigin() const { return rasterOrigin_; }
    // Where the stored data begins in the raster, and its first byte (null without a raster).
    uint64_t RasterDataStart() const { return uint64_t{params_.RasterLeadBytes} - rasterOrigin_; }
    const uint8_t* RasterData() const { return raster_ != nullptr ? raster_ + RasterDataStart() : nullptr; }
    // Bytes loaded into the raster from its start.
    uint64_t LoadedBytes() const { return loaded_; }
    bool RasterOwned() const { return rasterOwned_; }
    bool RasterDecoded() const { return decoded_; }
    // Bytes the raster holds from its start: what was loaded, or more once decoding has
    // widened it; never more than a raster of the pipeline's own was allocated with.
    uint64_t RasterExtent() const
    {
        const uint64_t extent = std::max(loaded_, decodedEnd_);
        return rasterOwned_ ? std::min(extent, rasterCapacity_) : extent;
    }
    // Bytes the raster was allocated with after its start (0 for a caller's buffer: unknown).
    uint64_t RasterCapacity() const { return rasterCapacity_; }

    // ---- render helpers shared with the develop pipelines ---------------------------------------
    SdkStatus ChooseStageModes(int32_t outputType, int32_t mosaic, StageModes& modes, int32_t subSample,
                               int32_t colorPath);
    // The type actually written under the image's colour record (4-channel and Lab/Luv targets).
    int32_t AdjustOutputType(int32_t type) const;
    // The tone stage's mode and length (MaxSampleValue + 1); in mode 0 a new ramp to 0xFFFF.
    SdkStatus PrepareToneTable(SdkLut& lut, int32_t toneMode);
    // Where the stages of a render run; the render pool and the best kernels by default.
    // The stages of this pipeline keep their working buffers in its buffer cache.
    void SetExecution(const StageExecution& execution)
    {
        execution_ = execution;
        execution_.buffers = &bufferCache_;
    }
    const StageExecution& Execution() const { return execution_; }
    // The strip workers' buffers, kept from one render to the next.
    StripBufferCache& BufferCache() const { return bufferCache_; }

    SdkRawLut8* MainUnpackStage() const { return mainUnpack_.get(); }
    SdkRawLut8* ClickUnpackStage() const { return clickUnpack_.get(); }
    SdkSensorCorrection* CalibrationStage() const { return calibration_.get(); }
    const uint16_t* ToneTable() const { return toneTable_.get(); }

protected:
    PipelineParams& MutableParams() { return params_; }
    uint8_t* MutableRaster() { return raster_; }
    // The raster now holds decoded samples up to `end` bytes from its start.
    void MarkRasterDecoded(uint64_t end)
    {
        decoded_ = true;
        decodedEnd_ = end;
    }
    // The decoded samples of `bytes` bytes in `storage` become the raster, which starts at the
    // file's first byte, in place of the loaded one; the stored bytes count as loaded.
    void AdoptDecodedRaster(std::unique_ptr<uint8_t[]> storage, uint64_t bytes);
    // Whether a raster of the pipeline's own holds the file from its first byte (a JPEG stream
    // does) instead of the stored data and the bytes just in front of it.
    virtual bool RasterFromFileStart() const { return false; }
    // Bytes a raster of the pipeline's own is allocated with, the stored data starting `dataStart`
    // bytes into it: room for the data and for the raster's pixels decoded in place.
    virtual uint64_t OwnedRasterBytes(uint64_t dataStart, int32_t bytesPerSample) const;
    // The raster rectangle strip `index` of the plan reads: its part of the window with
    // `rowMargin` rows above and below it and `columnMargin` columns on each side; turned by 180
    // or 270 degrees the strips count from the window's other end. Another angle, or a rectangle
    // past 16 bits, leaves `rect` alone.
    static SdkStatus StripRectWithMargins(int32_t index, const StripPlan& plan, int32_t windowX, int32_t windowY,
                                          int32_t rotation, int64_t rowMargin, int64_t columnMargin, StripRect& rect);
    // Runs the strips of a render; every pipeline's image render ends here.
    virtual SdkStatus RunStrips(StripRender& render, const SdkImageBuffer& buffer, const SdkRenderProgress* progress);
    // The rotation parameter in whole degrees (0 for a value that is not a finite number).
    int32_t RotationDegrees() const;

private:
    mutable StripBufferCache bufferCache_;
    friend class PlainImageRender;

    SdkStatus SetUpUnpackStage(SdkRawLut8& stage) const;
    SdkStatus CheckStoredBytes() const;
    SdkStatus AllocateRaster(int32_t bytesPerSample);
    SdkStatus SetCalibrationName();
    SdkStatus CheckThumbnailType(int32_t type) const;
    SdkStatus ReadClickRows(const SdkRect16& rect, std::unique_ptr<uint8_t[]>& codes,
                            std::unique_ptr<int16_t[]>& samples);

    PipelineParams params_;
    StageExecution execution_;

    // The raster: file bytes from rasterOrigin_ on (the end of the lead, then the stored data).
    std::unique_ptr<uint8_t[]> rasterStorage_;
    uint8_t* raster_ = nullptr;
    bool rasterOwned_ = false;
    uint64_t rasterOrigin_ = 0;
    uint64_t loaded_ = 0;
    uint64_t rasterCapacity_ = 0;
    bool decoded_ = false;
    uint64_t decodedEnd_ = 0;

    std::unique_ptr<uint16_t[]> toneTable_;
    std::unique_ptr<SdkRawLut8> mainUnpack_;
    std::unique_ptr<SdkRawLut8> clickUnpack_;
    std::unique_ptr<SdkSensorCorrection> calibration_;
};

}  // namespace TethrixSdk
