#include "raw_image/pipeline/SdkJpegPipeline.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>

#include <jerror.h>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/formats/JpegErrorManager.h"
#include "raw_image/pipeline/JpegImageRender.h"
#include "raw_image/pipeline/JpegMemorySource.h"
#include "raw_image/pipeline/JpegRowBlocks.h"
#include "raw_image/pipeline/SdkOutputWriter.h"
#include "raw_image/stages/StageAlloc.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kJpegSampleShift = 8;
constexpr int32_t kOneWarning = 1;
constexpr int32_t kFewWarnings = 5;

// Rec. 601 luma in thousandths, as the camera's own grey conversion weighs the channels.
int32_t GreyOfRgb(int32_t red, int32_t green, int32_t blue) { return 299 * red + 587 * green + 114 * blue; }

SdkStatus WarningStatus(int32_t warnings)
{
    if (warnings > kFewWarnings) return sdk_status::kJpegManyWarnings;
    if (warnings > kOneWarning) return sdk_status::kJpegSomeWarnings;
    return warnings == kOneWarning ? sdk_status::kJpegOneWarning : sdk_status::kOk;
}

}  // namespace

SdkJpegPipeline::SdkJpegPipeline() = default;

SdkJpegPipeline::~SdkJpegPipeline() = default;

SdkStatus SdkJpegPipeline::MeasureClickBalance(const SdkRect16&, uint16_t*, const ClickContext&)
{
    return sdk_status::kJpegNotSupported;
}

SdkJpegPipeline::SampleLayout SdkJpegPipeline::LayoutFor(int32_t samplesHint) const
{
    const PipelineParams& p = Params();
    SampleLayout layout;
    // An image without colour data holds one grey sample a pixel, whatever type is asked for.
    if (p.MosaicData == 0) {
        layout.bytesPerSample = 1;
        layout.alreadyGrey = true;
    } else if (p.OutputType == output_type::kGray8) {
        if (samplesHint == 3) {
            layout.greyFromThree = true;
        } else {
            layout.bytesPerSample = 1;
            layout.alreadyGrey = true;
        }
    }
    return layout;
}

void SdkJpegPipeline::FitRasterTo(int32_t bytesPerSample)
{
    if (Raster() != nullptr && RasterOwned() && rasterSampleBytes_ < bytesPerSample) ReleaseRaster();
    if (Raster() == nullptr) rasterSampleBytes_ = bytesPerSample;
}

// ---- decode --------------------------------------------------------------------------------------

namespace {

// Rows straight into a raster: row `index` at index x the row's bytes, within the frame and
// within `capacity` bytes (0: a caller's buffer of unknown size).
class RasterRows : public JpegRowTarget {
public:
    RasterRows(uint8_t* raster, uint64_t capacity) : raster_(raster), capacity_(capacity) {}

    bool Begin(uint64_t rowBytes, uint64_t rows) override
    {
        rowBytes_ = rowBytes;
        limit_ = rowBytes * rows;
        return true;
    }

    uint8_t* Row(uint64_t index) override
    {
        const uint64_t at = index * rowBytes_;
        if (at >= limit_ || (capacity_ != 0 && at + rowBytes_ > capacity_)) return nullptr;
        return raster_ + at;
    }

private:
    uint8_t* raster_;
    uint64_t capacity_;
    uint64_t rowBytes_ = 0;
    uint64_t limit_ = 0;
};

// The library met a marker where it needed the scan's data, and the marker ends the scan: the
// stream holds no more of the frame, whose remaining rows the library would make up from nothing.
// A restart marker out of turn only damages its interval; decoding goes on behind it.
bool ScanDataEnded(const jpeg_decompress_struct& info, const SdkJpegErrorManager& errors, long warningsBefore)
{
    const int marker = info.unread_marker;
    return errors.pub.num_warnings > warningsBefore && errors.pub.msg_code == JWRN_HIT_MARKER && marker != 0 &&
           (marker < JPEG_RST0 || marker > JPEG_RST0 + 7);
}

}  // namespace

uint64_t SdkJpegPipeline::OwnedRasterBytes(uint64_t dataStart, int32_t) const
{
    return dataStart + Params().RasterDataBytes;
}

SdkStatus SdkJpegPipeline::DecodeRaster(int32_t, int32_t, int32_t, int32_t)
{
    const PipelineParams& p = Params();
    const uint64_t stored = uint64_t{p.RasterLeadBytes} + p.RasterDataBytes;
    const SdkStatus status = RasterOrigin() + LoadedBytes() < stored ? sdk_status::kRasterIncomplete : sdk_status::kOk;
    if (RasterDecoded() || status != 0) return status;
    return RasterOwned() ? DecodeIntoOwnRaster() : DecodeInCallersBuffer();
}

SdkStatus SdkJpegPipeline::DecodeIntoOwnRaster()
{
    JpegRowBlocks rows;
    const SdkStatus decoded = DecodeJpegStream(Raster(), LoadedBytes(), rows);
    if (decoded != 0 && !sdk_status::IsJpegWarning(decoded)) return decoded;
    ReleaseRaster();
    std::unique_ptr<uint8_t[]> pixels = rows.Join();
    if (!pixels) return sdk_status::kJpegNoMemory;
    AdoptDecodedRaster(std::move(pixels), rows.Bytes());
    return decoded;
}

SdkStatus SdkJpegPipeline::DecodeInCallersBuffer()
{
    const PipelineParams& p = Params();
    const uint64_t length = LoadedBytes();
    if (length > kLargestBuffer) return sdk_status::kJpegNoMemory;
    std::unique_ptr<uint8_t[]> compressed = StageAlloc<uint8_t>(static_cast<size_t>(length));
    if (!compressed) return sdk_status::kJpegNoMemory;
    std::memcpy(compressed.get(), Raster(), static_cast<size_t>(length));
    const SdkStatus decoded = DecodeJpegRaster(compressed.get(), length);
    if (decoded == 0 || sdk_status::IsJpegWarning(decoded)) {
        const int32_t sampleBytes = p.MosaicData != 0 && p.OutputType != output_type::kGray8 ? 3 : 1;
        MarkRasterDecoded(uint64_t{p.RasterWidth} * p.RasterHeight * static_cast<uint64_t>(sampleBytes));
    }
    return decoded;
}

SdkStatus SdkJpegPipeline::DecodeJpegRaster(const uint8_t* compressed, uint64_t length)
{
    uint8_t* raster = MutableRaster();
    if (raster == nullptr) return sdk_status::kNoRaster;
    RasterRows rows(raster, RasterCapacity());
    return DecodeJpegStream(compressed, length, rows);
}

// Nothing with a destructor lives in this frame: an error of the library jumps back into it.
SdkStatus SdkJpegPipeline::DecodeJpegStream(const uint8_t* compressed, uint64_t length, JpegRowTarget& rows)
{
    const PipelineParams& p = Params();
    const bool colour = p.MosaicData != 0;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    SdkJpegErrorManager errors;
    JpegMemorySource source;
    // Kept across the library's longjmp, so volatile: the stage and the result are held as codes.
    volatile int32_t stage = ToCode(sdk_status::kJpegCreateStage);
    volatile int32_t result = ToCode(sdk_status::kOk);
    volatile bool created = false;
    volatile int32_t warnings = 0;
    info.err = InitJpegErrorManager(errors);
    lastWarnings_ = 0;
    if (setjmp(errors.jump) != 0) {
        if (stage == ToCode(sdk_status::kJpegDestroyStage))
            return result != 0 ? FromCode(result) : sdk_status::kJpegNoStage;
        result = stage;
        stage = ToCode(sdk_status::kJpegDestroyStage);
        if (created) jpeg_destroy_decompress(&info);
        return FromCode(result);
    }
    jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
    created = true;
    info.mem->max_memory_to_use = static_cast<long>(kLibraryMemoryBytes);
    AttachJpegMemorySource(&info, source, compressed, static_cast<size_t>(length));
    stage = ToCode(sdk_status::kJpegReadHeaderStage);
    jpeg_read_header(&info, TRUE);
    // Arithmetic coding makes up data for a frame of any size once a marker ends its scan; the
    // cameras' files are Huffman-coded.
    if (info.image_width != p.RasterWidth || info.image_height != p.RasterHeight ||
        info.num_components != (colour ? 3 : 1) || info.arith_code) {
        result = ToCode(sdk_status::kJpegStreamMismatch);
    } else {
        if (colour && p.OutputType == output_type::kGray8) info.out_color_space = JCS_GRAYSCALE;
        stage = ToCode(sdk_status::kJpegDimensionsStage);
        jpeg_calc_output_dimensions(&info);
        info.dct_method = JDCT_IFAST;
        stage = ToCode(sdk_status::kJpegStartStage);
        jpeg_start_decompress(&info);
        stage = ToCode(sdk_status::kJpegScanlinesStage);
        const uint64_t rowBytes = uint64_t{info.output_width} * static_cast<uint64_t>(info.output_components);
        if (!rows.Begin(rowBytes, info.output_height)) result = ToCode(sdk_status::kJpegNoMemory);
        for (uint64_t index = 0; result == 0 && info.output_scanline < info.output_height; ++index) {
            JSAMPROW row = rows.Row(index);
            if (row == nullptr) {
                result = ToCode(sdk_status::kJpegNoMemory);
                break;
            }
            const long warningsBefore = errors.pub.num_warnings;
            jpeg_read_scanlines(&info, &row, 1);
            // A stream whose scan ends early fails as a cut one does.
            if (ScanDataEnded(info, errors, warningsBefore)) result = ToCode(sdk_status::kJpegScanlinesStage);
        }
        if (result == 0) {
            stage = ToCode(sdk_status::kJpegFinishStage);
            jpeg_finish_decompress(&info);
        }
    }
    warnings = static_cast<int32_t>(errors.pub.num_warnings);
    stage = ToCode(sdk_status::kJpegDestroyStage);
    jpeg_destroy_decompress(&info);
    created = false;
    lastWarnings_ = warnings;
    if (result != 0) return FromCode(result);
    return WarningStatus(warnings);
}

// ---- renders -------------------------------------------------------------------------------------

void SdkJpegPipeline::UnpackJpegStrip(int16_t* a, int16_t* b, int16_t* c, const uint8_t* data, int32_t subSample,
                                      int32_t width, int32_t rows, int32_t shift, bool alreadyGrey, bool greyFromThree)
{
    const int32_t h = std::max(subSample, 1);
    const int32_t columns = width / h;
    const int32_t outRows = rows / h;
    const int32_t pixelBytes = alreadyGrey ? 1 : 3;
    if (h == 1 && !alreadyGrey && !greyFromThree) {
        SplitRgb8(reinterpret_cast<uint16_t*>(a), reinterpret_cast<uint16_t*>(b), reinterpret_cast<uint16_t*>(c), data,
                  static_cast<size_t>(width) * static_cast<size_t>(rows), shift);
        return;
    }
    size_t out = 0;
    for (int32_t r = 0; r < outRows; ++r) {
        const uint8_t* row = data + static_cast<ptrdiff_t>(r) * h * width * pixelBytes;
        for (int32_t x = 0; x < columns; ++x, ++out) {
            const uint8_t* pixel = row + static_cast<ptrdiff_t>(x) * h * pixelBytes;
            if (alreadyGrey) {
                b[out] = static_cast<int16_t>(static_cast<uint16_t>(pixel[0] << shift));
            } else if (greyFromThree) {
                b[out] = static_cast<int16_t>(
                    static_cast<uint16_t>((GreyOfRgb(pixel[0], pixel[1], pixel[2]) << shift) / 1000));
            } else {
                a[out] = static_cast<int16_t>(static_cast<uint16_t>(pixel[0] << shift));
                b[out] = static_cast<int16_t>(static_cast<uint16_t>(pixel[1] << shift));
                c[out] = static_cast<int16_t>(static_cast<uint16_t>(pixel[2] << shift));
            }
        }
    }
}

SdkStatus SdkJpegPipeline::RenderImage(SdkImageBuffer* buffer, const SdkRenderProgress* progress)
{
    return RenderJpegData(buffer, progress, 0, 1);
}

SdkStatus SdkJpegPipeline::RenderJpegData(SdkImageBuffer* buffer, const SdkRenderProgress* progress, uint32_t leadBytes,
                                          int32_t samplesHint)
{
    if (buffer == nullptr) return sdk_status::kInvalid;
    FitRasterTo(LayoutFor(samplesHint).bytesPerSample);
    JpegImageRender render(*this, leadBytes, samplesHint);
    SdkStatus status = render.Begin(*buffer);
    if (status == 0) status = RunStrips(render, *buffer, progress);
    return MapImageError(status);
}

SdkStatus SdkJpegPipeline::RenderThumbnail(void* buffer)
{
    const PipelineParams& p = Params();
    if (p.ThumbnailData.empty() || buffer == nullptr) return sdk_status::kInvalid;
    int32_t bytesPerSample = 0, channels = 0;
    if (const SdkStatus status = GetOutputFormat(p.OutputType, bytesPerSample, channels)) return status;
    const uint64_t width = p.ThumbnailComponents[6];
    const uint64_t height = p.ThumbnailComponents[7];
    const uint64_t pixels = width * height;
    // The stored bytes must hold every pixel the thumbnail's size promises.
    if (pixels == 0 || width > INT16_MAX || height > INT16_MAX || !p.ThumbnailData.Holds(3 * pixels))
        return sdk_status::kBadThumbnailSize;
    std::unique_ptr<int16_t[]> planes = StageAllocZeroed<int16_t>(static_cast<size_t>(3 * pixels));
    if (!planes) return sdk_status::kProcessingNoMemory;
    int16_t* red = planes.get();
    int16_t* green = red + pixels;
    int16_t* blue = green + pixels;
    const uint8_t* rgb = p.ThumbnailData.data();
    if (p.OutputType == output_type::kGray8) {
        for (uint64_t i = 0; i < pixels; ++i) {
            const uint8_t* pixel = rgb + 3 * i;
            green[i] =
                static_cast<int16_t>(static_cast<uint16_t>((256 * GreyOfRgb(pixel[0], pixel[1], pixel[2])) / 1000));
        }
    } else {
        SplitRgb8(reinterpret_cast<uint16_t*>(red), reinterpret_cast<uint16_t*>(green),
                  reinterpret_cast<uint16_t*>(blue), rgb, static_cast<size_t>(pixels), kJpegSampleShift);
    }
    SdkOutputWriter writer;
    writer.Setup(p.OutputType, static_cast<float>(RotationDegrees()), 0, 0, p.PadBytes, static_cast<int32_t>(width),
                 static_cast<int32_t>(height), bytesPerSample, channels);
    const bool colour = p.MosaicData != 0;
    const SdkStatus status = colour ? writer.WriteStrip(red, green, blue, nullptr, static_cast<uint8_t*>(buffer))
                                    : writer.WriteStrip(green, green, green, nullptr, static_cast<uint8_t*>(buffer));
    return MapImageError(status);
}

}  // namespace TethrixSdk
