#include "camera_sdk/frame/SdkJpegConverter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/ReplacementFile.h"
#include "raw_image/common/OutputType.h"
#include "raw_image/formats/JpegErrorManager.h"
#include "raw_image/formats/JpegQuantTables.h"
#include "raw_image/formats/PhotoshopBlock.h"
#include "raw_image/image/SdkHandleLookup.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/image/SdkImageClassTable.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"
#include "sdk_base/status/Win32Status.h"

namespace TethrixSdk {

namespace {

constexpr uint32_t kConversionCapability = 0x100;
constexpr uint32_t kMaxOption = 2;
constexpr int32_t kResolutionExtension = 29;
constexpr int32_t kIptcExtension = 26;
constexpr int32_t kTagLookupHidden = 10;
constexpr int32_t kFileReadHidden = 11;
constexpr size_t kCameraTableCapacity = 130;
constexpr size_t kOneCameraTable = 66;
constexpr uint16_t kAfter1990 = 0x1421;

}  // namespace

SdkJpegConverter::SdkJpegConverter() {
    std::memset(&compress_, 0, sizeof compress_);
    std::memset(&errors_, 0, sizeof errors_);
    std::memset(&destination_, 0, sizeof destination_);
    destination_.owner = this;
}

SdkJpegConverter::~SdkJpegConverter() {
    if (compressorExists_) jpeg_destroy_compress(&compress_);
    sdk_status::Ignore(file_.Close(), "the conversion has ended and its result is returned");
    // An unfinished file goes with its ReplacementFile.
}

// ---- the conversion ----------------------------------------------------------------------------------

SdkStatus SdkJpegConverter::Convert(SdkImageDescriptor* descriptor, const char* path, SdkImageBuffer* buffer,
                                    void* userData, const uint32_t* options) {
    if (descriptor == nullptr || path == nullptr || buffer == nullptr || options == nullptr)
        return sdk_status::kInvalid;
    descriptor_ = descriptor;
    path_ = path;
    imageBuffer_ = buffer;
    userData_ = userData;
    options_ = {options[0], options[1], options[2], options[3], options[4]};
    EnterStage(sdk_status::kJpegConversionStart);
    result_ = ToCode(sdk_status::kOk);

    const bool colour = descriptor->colorFlag != 0 && !output_type::IsGray(descriptor->outputType);
    workingType_ = colour ? output_type::kRgb8 : output_type::kGray8;
    components_ = colour ? 3 : 1;
    if ((descriptor->capabilities & kConversionCapability) == 0) {
        if (descriptor->entryKind == kKindJpeg) return sdk_status::kJpegConversionNotAllowed;
        if (descriptor->entryKind == kKindWideTiff) return sdk_status::kNotForThisImage;
    }
    if (options_.sizeOption > kMaxOption || options_.qualityOption > kMaxOption) return sdk_status::kJpegBadOption;
    bufferSize_ = buffer->size;

    SdkStatus status = SaveImageSettings();
    if (status == 0) status = PrepareImage();
    if (status == 0) status = PreparePhotoshopBlock();
    if (status == 0) status = ComputeGeometry();
    if (status == 0) status = AllocateBuffers();
    if (status == 0) status = OpenOutput();
    result_ = ToCode(status);
    if (!status)
        sdk_status::Ignore(RunCompressor(),
                           "its result is kept in result_, where the commit of the file may still change it");

    GiveFileTime();
    CloseOutput();
    RestoreImageSettings();
    block_ = {};
    rowPointers_ = {};
    photoshopBlock_ = {};
    if (compressorExists_) {
        EnterStage(sdk_status::kJpegCompressDestroyStage);
        jpeg_destroy_compress(&compress_);
        compressorExists_ = false;
    }
    imageBuffer_->size = bufferSize_;
    return Result();
}

SdkStatus SdkJpegConverter::SaveImageSettings() {
    if (const SdkStatus status = FromCode(DCGetSubSample(descriptor_, &savedSubSample_))) return status;
    if (const SdkStatus status = FromCode(DCGetImageType(descriptor_, &savedType_))) return status;
    if (const SdkStatus status = FromCode(DCGetImagePadBytes(descriptor_, &savedPad_))) return status;
    settingsSaved_ = true;
    return sdk_status::kOk;
}

SdkStatus SdkJpegConverter::PrepareImage() {
    if (workingType_ != savedType_) {
        if (const SdkStatus status = FromCode(DCSetImageType(descriptor_, workingType_))) return status;
    }
    if (savedSubSample_ != 1) {
        if (const SdkStatus status = FromCode(DCSetSubSample(descriptor_, 1))) return status;
    }
    if (const SdkStatus status = FromCode(DCSetImagePadBytes(descriptor_, 0))) return status;
    return FromCode(DCGetExtension(descriptor_, kResolutionExtension, &resolution_));
}

// An image without an IPTC record gives a file without the Photoshop segment.
SdkStatus SdkJpegConverter::PreparePhotoshopBlock() {
    photoshopBlock_.clear();
    SdkIptcExtension iptc{};
    if (DCGetExtension(descriptor_, kIptcExtension, &iptc) != 0) return sdk_status::kOk;
    return BuildPhotoshopBlock(iptc.data, iptc.data != nullptr ? iptc.length : 0, &resolution_, photoshopBlock_);
}

// A buffer must hold a strip and the two rows kept between strips.
SdkStatus SdkJpegConverter::ComputeGeometry() {
    sourceWidth_ = static_cast<int32_t>(std::min<uint32_t>(descriptor_->geometry.outputWidth, INT32_MAX / 4));
    sourceHeight_ = static_cast<int32_t>(std::min<uint32_t>(descriptor_->geometry.outputHeight, INT32_MAX));
    rowBytes_ = static_cast<uint32_t>(components_ * sourceWidth_);
    if (rowBytes_ == 0 || bufferSize_ / rowBytes_ < 3) return sdk_status::kInvalid;
    int32_t n = static_cast<int32_t>(bufferSize_ / rowBytes_);
    if (n % 2 != 0) --n;
    switch (options_.sizeOption) {
        case 1:
            n -= n % 3;
            outputWidth_ = sourceWidth_ / 3 * 2;
            outputRowsPerBuffer_ = n / 3 * 2;
            outputHeight_ = sourceHeight_ / 3 * 2;
            break;
        case 2:
            outputWidth_ = sourceWidth_ / 2;
            outputRowsPerBuffer_ = n / 2;
            outputHeight_ = sourceHeight_ / 2;
            break;
        default:
            outputWidth_ = sourceWidth_;
            outputRowsPerBuffer_ = n;
            outputHeight_ = sourceHeight_;
            break;
    }
    sourceRowsPerBuffer_ = n;
    return sdk_status::kOk;
}

SdkStatus SdkJpegConverter::AllocateBuffers() {
    rows_ = static_cast<uint8_t*>(imageBuffer_->buffer);
    if (rows_ == nullptr) return sdk_status::kInvalid;
    try {
        block_.assign(kBlockBytes, 0);
        rowPointers_.resize(static_cast<size_t>(sourceRowsPerBuffer_));
    } catch (const std::bad_alloc&) {
        return sdk_status::kJpegNoMemory;
    }
    const size_t outputRow = static_cast<size_t>(outputWidth_) * static_cast<size_t>(components_);
    for (size_t i = 0; i < rowPointers_.size(); ++i) rowPointers_[i] = rows_ + i * outputRow;
    rowsWritten_ = 0;
    rowsKept_ = 0;
    return sdk_status::kOk;
}

// The file is written beside the target and put in its place once complete (ReplacementFile):
// without `overwrite` it is linked to the target's name, which fails (80) when anything stands
// there; with it a regular file there is replaced, a link is written through, and a read-only
// file, a named pipe, a device, a folder, a link to one of them or a loop of links is refused
// (5) before anything is written.
SdkStatus SdkJpegConverter::OpenOutput() {
    const auto placement = options_.overwrite != 0 ? Platform::ReplacementFile::Placement::kReplace
                                                   : Platform::ReplacementFile::Placement::kNeverReplace;
    Platform::ReplacementFile::Failure failure;
    bool ownerTaken = true;
    output_ = Platform::ReplacementFile::Begin(path_, placement, failure, &ownerTaken);
    if (!output_) return Refuse(failure);
    if (!ownerTaken)
        Platform::OutputDebugString("DCConvertToJPEG: " + output_->Target() +
                                    " is written with this process's owner and group");
    file_.Adopt(Platform::FileHandle(::fcntl(output_->Fd(), F_DUPFD_CLOEXEC, 0)));
    return file_.IsOpen() ? sdk_status::kOk : FromWin32(Platform::Win32FromErrno(errno));
}

SdkStatus SdkJpegConverter::Refuse(const Platform::ReplacementFile::Failure& failure) {
    Platform::OutputDebugString("DCConvertToJPEG: " + failure.words);
    return FromWin32(failure.win32Error != 0 ? failure.win32Error : Platform::kErrorGenFailure);
}

// Nothing with a destructor lives in this frame: a library failure jumps back into it.
SdkStatus SdkJpegConverter::RunCompressor() {
    EnterStage(sdk_status::kJpegErrorManagerStage);
    compress_.err = InitJpegErrorManager(errors_);
    if (setjmp(errors_.jump) != 0) {
        const bool whileCleaningUp = stageCode_ == ToCode(sdk_status::kJpegAfterFailureStage);
        if (!whileCleaningUp) result_ = stageCode_;
        if (result_ == 0) result_ = ToCode(sdk_status::kJpegNoStage);
        EnterStage(sdk_status::kJpegAfterFailureStage);
        if (!whileCleaningUp && compressorExists_) jpeg_destroy_compress(&compress_);
        compressorExists_ = false;
        return Result();
    }
    EnterStage(sdk_status::kJpegCompressCreateStage);
    jpeg_CreateCompress(&compress_, JPEG_LIB_VERSION, sizeof compress_);
    compress_.err = &errors_.pub;
    compressorExists_ = true;
    StartCompressor();
    if (result_ != 0) return Result();
    if (const SdkStatus status = WriteImage()) {
        result_ = ToCode(status);
        return status;
    }
    EnterStage(sdk_status::kJpegCompressFinishStage);
    jpeg_finish_compress(&compress_);
    if (writeError_) result_ = ToCode(writeError_);
    return Result();
}

void SdkJpegConverter::StartCompressor() {
    destination_.pub.init_destination = InitDestination;
    destination_.pub.empty_output_buffer = EmptyOutputBuffer;
    destination_.pub.term_destination = TermDestination;
    writeError_ = sdk_status::kOk;
    compress_.dest = &destination_.pub;
    compress_.image_width = static_cast<JDIMENSION>(outputWidth_);
    compress_.image_height = static_cast<JDIMENSION>(outputHeight_);
    compress_.input_components = components_;
    compress_.in_color_space = components_ == 3 ? JCS_RGB : JCS_GRAYSCALE;
    EnterStage(sdk_status::kJpegDefaultsStage);
    jpeg_set_defaults(&compress_);
    // The Photoshop segment goes behind the 20 bytes of SOI and JFIF header the library writes.
    compress_.write_JFIF_header = TRUE;
    compress_.density_unit = static_cast<UINT8>(resolution_.unit);
    compress_.X_density = static_cast<UINT16>(resolution_.value);
    compress_.Y_density = static_cast<UINT16>(resolution_.value);
    if (const SdkStatus status = SetQuantTables()) {
        result_ = ToCode(status);
        return;
    }
    EnterStage(sdk_status::kJpegCompressStartStage);
    jpeg_start_compress(&compress_, TRUE);
}

// ---- quantisation tables -------------------------------------------------------------------------------

SdkStatus SdkJpegConverter::SetQuantTables() {
    SdkImage* const found = SdkHandleLookup::Image(descriptor_->handle);
    if (found == nullptr) return sdk_status::kInvalid;
    const int32_t row = static_cast<int32_t>(3 * options_.sizeOption + options_.qualityOption);
    const QuantRow builtIn = BuiltInQuantRow(QuantSetOfModel(descriptor_->modelId), row);
    QuantTable luminance = *builtIn.luminance;
    QuantTable chrominance = *builtIn.chrominance;
    int32_t quality = builtIn.quality;
    const auto* image = dynamic_cast<const SdkImageBase*>(found);
    std::vector<uint8_t> camera;
    if (image != nullptr && image->GetVersionFlag() == 0 && descriptor_->family != 0 && ReadCameraQuantTables(camera)) {
        quality = camera[1];
        std::copy(camera.begin() + 2, camera.begin() + 66, luminance.begin());
        if (camera.size() == kCameraTableCapacity)
            std::copy(camera.begin() + 66, camera.begin() + 130, chrominance.begin());
        else
            chrominance = luminance;
    }
    const int scale = jpeg_quality_scaling(quality);
    EnterStage(sdk_status::kJpegQuantTableStage);
    unsigned int table[64];
    std::copy(luminance.begin(), luminance.end(), table);
    jpeg_add_quant_table(&compress_, 0, table, scale, TRUE);
    std::copy(chrominance.begin(), chrominance.end(), table);
    jpeg_add_quant_table(&compress_, 1, table, scale, TRUE);
    return sdk_status::kOk;
}

// The camera's table tag of the chosen row, when it holds one table (66 bytes) or two (130).
bool SdkJpegConverter::ReadCameraQuantTables(std::vector<uint8_t>& data) {
    data.clear();
    SdkImage* const found = SdkHandleLookup::Image(descriptor_->handle);
    if (found == nullptr) return false;
    SdkTagLookupHidden lookup{};
    lookup.tag = CameraQuantTag(static_cast<int32_t>(3 * options_.sizeOption + options_.qualityOption));
    if (found->GetHidden(kTagLookupHidden, &lookup) != 0) return false;
    const uint32_t bytes = lookup.byteCount;
    if (lookup.value == 0 || lookup.typeSize == 0 || bytes < kOneCameraTable || bytes > kCameraTableCapacity)
        return false;
    try {
        data.assign(kCameraTableCapacity, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uint32_t request[2] = {lookup.value, bytes};
    std::memcpy(data.data(), request, sizeof request);
    if (found->GetHidden(kFileReadHidden, data.data()) != 0) {
        data.clear();
        return false;
    }
    data.resize(bytes);
    return true;
}

// ---- the rows ----------------------------------------------------------------------------------------

SdkStatus SdkJpegConverter::WriteImage() {
    EnterStage(sdk_status::kJpegWriteScanlinesStage);
    // A copy of the caller's record carries the strip callback, so the caller's stays as it was.
    SdkImageBuffer record = *imageBuffer_;
    record.strip = &SdkJpegConverter::OnStrip;
    record.size = bufferSize_ - 2 * rowBytes_;
    record.user = this;
    const SdkStatus status = FromCode(DCGetImage(descriptor_, &record, userData_));
    if (stripFailed_) return FromCode(stageCode_);
    if (status) return status;
    if (options_.sizeOption != 0 && rowsWritten_ < outputHeight_) CompleteLastRows();
    return sdk_status::kOk;
}

void* SdkJpegConverter::OnStrip(void* buffer, uint32_t bytes, void* user) {
    auto* converter = static_cast<SdkJpegConverter*>(user);
    return buffer != nullptr && converter != nullptr ? converter->TakeStrip(bytes) : nullptr;
}

// Runs inside the render: a library failure returns here, not across the render's frames, and
// stops the render by giving it no buffer.
void* SdkJpegConverter::TakeStrip(uint32_t bytes) {
    std::jmp_buf outer;
    std::memcpy(outer, errors_.jump, sizeof outer);
    if (setjmp(errors_.jump) != 0) {
        std::memcpy(errors_.jump, outer, sizeof outer);
        stripFailed_ = true;
        return nullptr;
    }
    const int32_t rows = static_cast<int32_t>(bytes / rowBytes_) + rowsKept_;
    int32_t output = rows;
    int32_t kept = 0;
    if (options_.sizeOption == 1) {
        output = DownsizeTwoThirds(rows_, rows, sourceWidth_, components_);
        kept = rows % 3;
    } else if (options_.sizeOption == 2) {
        output = DownsizeHalf(rows_, rows, sourceWidth_, components_);
        kept = rows % 2;
    }
    WriteRows(output);
    // The rows of an incomplete group move to the start, where the next strip continues them.
    if (kept != 0)
        std::memmove(rows_, rows_ + static_cast<size_t>(rows - kept) * rowBytes_,
                     static_cast<size_t>(kept) * rowBytes_);
    rowsKept_ = kept;
    std::memcpy(errors_.jump, outer, sizeof outer);
    return rows_ + static_cast<size_t>(kept) * rowBytes_;
}

void SdkJpegConverter::WriteRows(int32_t count) {
    if (count <= 0) return;
    const int32_t rows = std::min(count, static_cast<int32_t>(rowPointers_.size()));
    const JDIMENSION written = jpeg_write_scanlines(&compress_, rowPointers_.data(), static_cast<JDIMENSION>(rows));
    rowsWritten_ += static_cast<int32_t>(written);
}

// The rows of a group the image ended in: the last real row repeats until the group is whole.
void SdkJpegConverter::CompleteLastRows() {
    const int32_t group = options_.sizeOption == 1 ? 3 : 2;
    if (rowsKept_ == 0 || rowsKept_ >= group) return;
    for (int32_t r = rowsKept_; r < group; ++r)
        std::memmove(rows_ + static_cast<size_t>(r) * rowBytes_, rows_ + static_cast<size_t>(rowsKept_ - 1) * rowBytes_,
                     rowBytes_);
    const int32_t output = options_.sizeOption == 1 ? DownsizeTwoThirds(rows_, group, sourceWidth_, components_)
                                                    : DownsizeHalf(rows_, group, sourceWidth_, components_);
    WriteRows(std::min(output, outputHeight_ - rowsWritten_));
    rowsKept_ = 0;
}

namespace {

// The downsizers work in place: every output row lies at or before the first source row it is
// made of, so each group is read before anything is written over it. The component count is a
// template parameter, so the pixel loops have a fixed stride.
template <size_t C>
void TwoThirdsOfGroups(uint8_t* rows, int32_t groups, size_t row, int32_t triples) {
    const size_t outputRow = static_cast<size_t>(triples) * 2 * C;
    for (int32_t g = 0; g < groups; ++g) {
        const uint8_t* a = rows + static_cast<size_t>(3 * g) * row;
        const uint8_t* b = a + row;
        const uint8_t* d = b + row;
        // The first output row only reads row a; the second may lie over a's tail, so it comes after.
        uint8_t* first = rows + static_cast<size_t>(2 * g) * outputRow;
        for (int32_t t = 0; t < triples; ++t) {
            const size_t p = static_cast<size_t>(3 * t) * C;
            uint8_t pair[2 * C];
            for (size_t k = 0; k < C; ++k) {
                pair[k] = a[p + k];
                pair[C + k] = static_cast<uint8_t>((a[p + C + k] + a[p + 2 * C + k]) >> 1);
            }
            std::memcpy(first + static_cast<size_t>(2 * t) * C, pair, 2 * C);
        }
        uint8_t* second = first + outputRow;
        for (int32_t t = 0; t < triples; ++t) {
            const size_t p = static_cast<size_t>(3 * t) * C;
            uint8_t pair[2 * C];
            for (size_t k = 0; k < C; ++k) {
                pair[k] = static_cast<uint8_t>((b[p + k] + d[p + k]) >> 1);
                pair[C + k] =
                    static_cast<uint8_t>((b[p + C + k] + b[p + 2 * C + k] + d[p + C + k] + d[p + 2 * C + k]) >> 2);
            }
            std::memcpy(second + static_cast<size_t>(2 * t) * C, pair, 2 * C);
        }
    }
}

template <size_t C>
void HalfOfPairs(uint8_t* rows, int32_t pairs, size_t row, int32_t columns) {
    const size_t outputRow = static_cast<size_t>(columns) * C;
    for (int32_t j = 0; j < pairs; ++j) {
        const uint8_t* top = rows + static_cast<size_t>(2 * j) * row;
        const uint8_t* bottom = top + row;
        uint8_t* out = rows + static_cast<size_t>(j) * outputRow;
        for (int32_t x = 0; x < columns; ++x) {
            const size_t p = static_cast<size_t>(2 * x) * C;
            uint8_t pixel[C];
            for (size_t k = 0; k < C; ++k)
                pixel[k] = static_cast<uint8_t>((top[p + k] + top[p + C + k] + bottom[p + k] + bottom[p + C + k]) >> 2);
            std::memcpy(out + static_cast<size_t>(x) * C, pixel, C);
        }
    }
}

}  // namespace

int32_t SdkJpegConverter::DownsizeTwoThirds(uint8_t* rows, int32_t sourceRows, int32_t width, int32_t components) {
    const int32_t groups = sourceRows / 3;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(components);
    if (components == 1)
        TwoThirdsOfGroups<1>(rows, groups, row, width / 3);
    else
        TwoThirdsOfGroups<3>(rows, groups, row, width / 3);
    return 2 * groups;
}

int32_t SdkJpegConverter::DownsizeHalf(uint8_t* rows, int32_t sourceRows, int32_t width, int32_t components) {
    const int32_t pairs = sourceRows / 2;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(components);
    if (components == 1)
        HalfOfPairs<1>(rows, pairs, row, width / 2);
    else
        HalfOfPairs<3>(rows, pairs, row, width / 2);
    return pairs;
}

// ---- destination --------------------------------------------------------------------------------------

void SdkJpegConverter::InitDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    SdkJpegConverter& self = *destination->owner;
    destination->pub.next_output_byte = self.block_.data();
    destination->pub.free_in_buffer = kBlockBytes;
    self.blocksWritten_ = 0;
}

boolean SdkJpegConverter::EmptyOutputBuffer(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    SdkJpegConverter& self = *destination->owner;
    self.WriteBlock(kBlockBytes);
    destination->pub.next_output_byte = self.block_.data();
    destination->pub.free_in_buffer = kBlockBytes;
    return TRUE;
}

void SdkJpegConverter::TermDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    SdkJpegConverter& self = *destination->owner;
    self.WriteBlock(kBlockBytes - destination->pub.free_in_buffer);
    if (!self.writeError_) self.writeError_ = self.file_.Flush();
}

// Never fails towards the library: the first write error is kept and ends the conversion.
void SdkJpegConverter::WriteBlock(size_t length) {
    if (!writeError_)
        writeError_ =
            blocksWritten_ == 0 ? WriteFirstBlock(length) : file_.Write(block_.data(), static_cast<uint32_t>(length));
    ++blocksWritten_;
}

SdkStatus SdkJpegConverter::WriteFirstBlock(size_t length) {
    const size_t head = std::min<size_t>(length, kJfifHeadBytes);
    SdkStatus status = file_.Write(block_.data(), static_cast<uint32_t>(head));
    if (!status && !photoshopBlock_.empty())
        status = file_.Write(photoshopBlock_.data(), static_cast<uint32_t>(photoshopBlock_.size()));
    photoshopBlock_ = {};
    if (!status && length > head) status = file_.Write(block_.data() + head, static_cast<uint32_t>(length - head));
    return status;
}

// ---- the end of a conversion ------------------------------------------------------------------------

// A successful conversion takes the capture date of its source entry, when it has one after 1990.
void SdkJpegConverter::GiveFileTime() {
    if (options_.keepFileTime != 0 || result_ != 0 || !file_.IsOpen()) return;
    SdkImage* const found = SdkHandleLookup::Image(descriptor_->handle);
    if (found == nullptr || found->GetSource() == nullptr) return;
    int32_t entry = 0;
    found->GetEntryIndex(&entry);
    uint32_t size = 0;
    uint16_t date = 0, time = 0;
    if (found->GetSource()->GetImageInfo(entry, &size, &date, &time) != 0) return;
    if (date > kAfter1990 && time != 0)
        sdk_status::Ignore(file_.SetDosTime(date, time),
                           "the picture is complete; only its date stays the time of writing");
}

void SdkJpegConverter::CloseOutput() {
    if (!output_) return;
    sdk_status::Ignore(file_.Close(), "the compressor flushed every byte; the commit below reports what fails");
    Platform::ReplacementFile::Failure failure;
    if (result_ == 0 && !output_->Commit(failure)) result_ = ToCode(Refuse(failure));
    output_.reset();
}

// The results of the restore are not reported: the conversion's own result stands.
void SdkJpegConverter::RestoreImageSettings() {
    if (!settingsSaved_) return;
    if (DCSetImagePadBytes(descriptor_, savedPad_) != 0) return;
    if (savedType_ != workingType_ && DCSetImageType(descriptor_, savedType_) != 0) return;
    if (savedSubSample_ != 1) DCSetSubSample(descriptor_, savedSubSample_);
}

SdkStatus ConvertImageToJpeg(SdkImageDescriptor* image, const char* outputPath, SdkImageBuffer* buffer, void* userData,
                             const uint32_t* options) {
    std::unique_ptr<SdkJpegConverter> converter(new (std::nothrow) SdkJpegConverter);
    if (!converter) return sdk_status::kInvalid;
    return converter->Convert(image, outputPath, buffer, userData, options);
}

}  // namespace TethrixSdk
