#include "raw_image/pipeline/RawStripWorker.h"

#include "raw_image/image/ImageStatus.h"
#include "raw_image/pipeline/RawImageRender.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/stages/SdkCfaFilter.h"
#include "raw_image/stages/SdkSharpenFilter.h"
#include "raw_image/stages/SdkSigmaNoiseFilter.h"

RawStripWorker::RawStripWorker(const RawImageRender& render) : common_(render) {}

RawStripWorker::~RawStripWorker() = default;

bool RawStripWorker::AllocatePlanes(uint64_t fourthPlaneBytes)
{
    const StripBufferSizes& sizes = common_.Sizes();
    const bool ok = AllocateBytes(plane1_, sizes.plane1) && AllocateBytes(plane2_, sizes.plane2) &&
                    AllocateBytes(plane3_, sizes.plane3) &&
                    (fourthPlaneBytes == 0 || AllocateBytes(plane4_, fourthPlaneBytes));
    if (ok && fourthPlaneBytes == 0) plane4_.reset();
    return ok;
}

uint32_t RawStripWorker::SourceRect(SdkImagePipeline& pipeline, int32_t index, StripRect& rect) const
{
    const SdkRect16& window = common_.Window();
    return pipeline.GetStripSourceRect(index, common_.Plan(), window.x, window.y, window.width, window.height, rect,
                                       common_.Rotation(), common_.Clip());
}

void RawStripWorker::CopyStoredSamples(const SdkImagePipeline& pipeline, const StripRect& rect, int16_t* strip,
                                       RegionClip& clip)
{
    const PipelineParams& p = pipeline.Params();
    pipeline.CopyRegion(rect.x, rect.y, rect.width, rect.height, reinterpret_cast<uint8_t*>(strip), p.StoredSampleBytes,
                        2, p.RasterLeadBytes, clip);
}

uint32_t RawStripWorker::SplitMosaic(int16_t* strip, int32_t width, int32_t bandRows, int32_t innerRows,
                                     int32_t innerColumns, int32_t passThrough, int16_t*& green, int16_t*& colour2,
                                     int16_t*& colour3)
{
    const int32_t rowMargin = common_.Plan().rowMargin;
    int16_t* band = strip + static_cast<ptrdiff_t>(rowMargin) * width;
    const int16_t* above = rowMargin >= 3 ? band - 3 * static_cast<ptrdiff_t>(width) : band;
    const int16_t* below = band + static_cast<ptrdiff_t>(bandRows) * width;
    mosaic_->SetBuffers(above, band, below, plane1_.get(), plane2_.get(), plane3_.get(),
                        static_cast<int16_t>(bandRows), static_cast<int16_t>(width), passThrough);
    if (const uint32_t status = mosaic_->Process(green, colour2, colour3)) return status;
    const int32_t s = common_.SubSample();
    if (passThrough != 0 && s > 1) {
        SampleMosaicCells(band, width, innerRows / s, innerColumns / s);
        green = colour2 = colour3 = plane1_.get();
    }
    return image_status::kOk;
}

void RawStripWorker::SampleMosaicCells(const int16_t* band, int32_t bandWidth, int32_t rows, int32_t columns) const
{
    const int32_t s = common_.SubSample();
    for (int32_t i = 0; i < rows; ++i) {
        const int16_t* row = band + static_cast<ptrdiff_t>(i / 2 * 2 * s + i % 2) * bandWidth;
        int16_t* out = plane1_.get() + static_cast<ptrdiff_t>(i) * columns;
        for (int32_t j = 0; j < columns; ++j)
            out[j] = row[j / 2 * 2 * s + j % 2];
    }
}

uint32_t RawStripWorker::FilterNoise(const SdkImagePipeline& pipeline, int16_t* strip, int32_t width, int32_t height)
{
    const PipelineParams& p = pipeline.Params();
    SdkSigmaNoiseFilter noise;
    noise.SetExecution(pipeline.Execution());
    SigmaNoiseSettings& n = noise.Settings();
    n.width = static_cast<uint16_t>(width);
    n.height = static_cast<uint16_t>(height);
    n.tableLength = p.NoiseLevel;
    n.colour2Table = p.NoiseParam1;
    n.greenTable = p.NoiseParam2;
    n.colour3Table = p.NoiseParam3;
    return noise.Apply(strip);
}

uint32_t RawStripWorker::Sharpen(const SdkImagePipeline& pipeline, const SharpenSettings& settings, int32_t width,
                                 int32_t rows, int16_t* colour2, int16_t* green, int16_t* colour3)
{
    SdkSharpenFilter sharpen;
    sharpen.SetExecution(pipeline.Execution());
    sharpen.Settings() = settings;
    sharpen.Settings().width = static_cast<uint16_t>(width);
    sharpen.Settings().height = static_cast<uint16_t>(rows);
    return sharpen.Apply(colour2, green, colour3);
}

uint32_t RawStripWorker::ConvertColour(std::mutex& lock, int16_t* colour2, int16_t* green, int16_t* colour3,
                                       int16_t* fourth, uint16_t columns, uint16_t rows) const
{
    const SdkColorConvertStage& colour = common_.Colour();
    std::unique_lock<std::mutex> held(lock, std::defer_lock);
    if (colour.Settings().colorMode == 4) held.lock();
    return colour.ApplyStrip(colour2, green, colour3, fourth, columns, rows);
}

uint32_t RawStripWorker::WriteStrip(int32_t type, int32_t margin, int32_t columns, int32_t rows, const int16_t* colour2,
                                    const int16_t* green, const int16_t* colour3, const int16_t* fourth, uint8_t* out,
                                    uint32_t& bytes) const
{
    SdkOutputWriter writer;
    writer.Setup(type, static_cast<float>(common_.Rotation()), margin, margin, common_.PadBytes(), columns, rows,
                 common_.BytesPerSample(), common_.Channels());
    if (const uint32_t status = writer.WriteStrip(colour2, green, colour3, fourth, out)) return status;
    bytes = writer.GetStripPadBytes() + static_cast<uint32_t>(rows) * static_cast<uint32_t>(columns) *
                                            static_cast<uint32_t>(common_.BytesPerSample() * common_.Channels());
    return image_status::kOk;
}
