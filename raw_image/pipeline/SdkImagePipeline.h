#pragma once
// The develop engine of one image: holds the develop settings as typed parameters (codes 0
// to 92) and renders the image, its thumbnail and click-balance measurements from them. The
// plain pipeline develops the 8-bit companded data of family-0 files; the develop pipelines
// of the other raw formats derive from it and replace its rendering operations.
//
// A caller sets a parameter with Set<code>(value), which also tells the pipeline of the
// change. Rendering needs the develop stages; until a pipeline has them its render calls
// answer 0x5305.
#include <cstdint>
#include <utility>

#include "camera_sdk/include/tethrix_sdk.h"
#include "raw_image/pipeline/OutputFormatTable.h"
#include "raw_image/pipeline/PipelineParams.h"

// The caller's progress record of a render: a DCProgressRecord.
using SdkRenderProgress = DCProgressRecord;

class SdkImagePipeline {
public:
    SdkImagePipeline() = default;
    virtual ~SdkImagePipeline();

    SdkImagePipeline(const SdkImagePipeline&) = delete;
    SdkImagePipeline& operator=(const SdkImagePipeline&) = delete;

    const PipelineParams& Params() const { return params_; }

    // Stores the value in the parameter's slot and tells the pipeline of the change; the
    // pipeline's answer.
    template <PipelineParam Code, typename Value>
    uint32_t Set(Value&& value)
    {
        PipelineParamSlot<Code>::Of(params_) = std::forward<Value>(value);
        return ParameterChanged(Code);
    }

    template <PipelineParam Code>
    const typename PipelineParamSlot<Code>::Type& Get() const
    {
        return PipelineParamSlot<Code>::Of(params_);
    }

    virtual uint32_t CreateStages();
    // Bytes per sample and channels of an output type; 0x4113 for a type the pipeline cannot give.
    virtual uint32_t GetOutputFormat(int32_t type, int32_t& bytesPerSample, int32_t& channels);
    virtual uint32_t RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress);
    virtual uint32_t RenderThumbnail(void* buffer);
    virtual uint32_t ParameterChanged(PipelineParam code);
    // rect: sensor pixels; values: the three neutral values, colour 2, green, colour 3.
    virtual uint32_t MeasureClickBalance(const SdkRect16& rect, uint16_t* values);
    virtual uint32_t DecodeRaster(int32_t value, int32_t first, int32_t second, int32_t third);

    uint32_t LoadRawData(void* buffer, int32_t chunkCount, int32_t* done, int32_t bytesPerSample);
    void ReleaseRaster();
    uint32_t ResetDecodedRaster();

protected:
    PipelineParams& MutableParams() { return params_; }

private:
    PipelineParams params_;
};
