#include "camera_images/export/ExportJPEGImage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/ExportTargetFile.h"
#include "camera_images/export/ExportWriting.h"
#include "camera_images/export/JPEGCompressor.h"
#include "camera_images/export/JPEGSegments.h"
#include "camera_images/export/Thumbnail.h"
#include "camera_images/export/TiffBuilder.h"
#include "camera_images/export/TiffEntry.h"
#include "foundation/BlockOMemoryLock.h"
#include "foundation/OrxErrp.h"
#include "foundation/StBlockOMemoryPoolExceptionDisabler.h"
#include "imaging/Image.h"
#include "imaging/ImageRendering.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/ProgressAccumulator.h"

namespace PictavelCore {

namespace {

constexpr const char* kJpegSaveFile = "ExportJPEGImage::SaveFile";
constexpr const char* kJpegWhiteLines = "ExportJPEGImage::WriteWhiteLinesOnTopOrBottom";
constexpr int32_t kRowRefused = 2820;
constexpr int32_t kCannotCarry = 1303;
constexpr const char* kExifWords = "the Exif block with its thumbnail";
constexpr const char* kIptcWords = "the IPTC record";
constexpr const char* kSettingsWords = "the camera settings text";
constexpr const char* kPreviewWords = "the large preview";

// The example tables of the JPEG standard (its tables K.1 and K.2), in natural order.
// clang-format off
constexpr std::array<int32_t, 64> kExampleLuminanceTable{
    16, 11, 10, 16, 24, 40, 51, 61,     12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56,     14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77,   24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int32_t, 64> kExampleChrominanceTable{
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// clang-format on

// A write into the target that failed is a short transfer; where the system said why (a full
// disk), the words go with it.
[[noreturn]] void ShortTransfer(const OrxErrp& cause) {
    if (cause && cause->HasGivenText()) ExportTargetFile::Rethrow(kJpegSaveFile, kPTShortTransfer, cause);
    throw kPTShortTransfer;
}

// Segment bytes into the target.
void WriteAll(File& file, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    try {
        file.Write(bytes.data(), 1, bytes.size());
    } catch (const OrxErrp& e) {
        ShortTransfer(e);
    }
}

}  // namespace

ExportJPEGImage::ExportJPEGImage(ImageRendering* rendering, const FilePathSpec& target, PixelArray* output)
    : ExportImage(rendering, target, output) {
    kind_ = kJpeg;
    grayscaleLook_ = rendering_ && rendering_->GetProcessParamRef().colorMode == 2;
}

ExportJPEGImage::~ExportJPEGImage() {
    exifThumbnail_.reset();
    mainCompressor_.reset();
    exifThumbnailJPEG_.reset();
    previewJPEG_.reset();
}

void ExportJPEGImage::SetJPEGPixelFormat() {
    savedSamplesPerPixel_ = outputFormat_->GetSamplesPerPixel();
    savedBytesPerSample_ = outputFormat_->GetBytesPerSample();
    colourMode_ = rendering_->GetProcessParamRef().colorMode;
    OrxRef<Image>& image = rendering_->GetImage();
    const std::vector<int32_t> modes = image ? image->GetColorModes() : std::vector<int32_t>();
    const bool offersColour = std::find(modes.begin(), modes.end(), 0) != modes.end();
    components_ = (colourMode_ == 2 || (colourMode_ == 1 && !offersColour)) ? 1 : 3;
    // Gray rendered through a gray profile stays one component, which that profile describes;
    // the gray look of an RGB profile is written as three equal components.
    if (colourMode_ == 2 && ExportWriting::IsGrayProfile(rendering_->GetProcessParamRef().outputProfileName))
        grayscaleLook_ = false;
    outputFormat_->SetSamplesPerPixel(components_);
    outputFormat_->SetPixelType(components_ == 1 ? PixelArray::kGray : PixelArray::kRGB);
    outputFormat_->SetBytesPerSample(1);
    formatChanged_ = true;
}

void ExportJPEGImage::RestoreArrayFormat() {
    if (!formatChanged_) return;
    outputFormat_->SetSamplesPerPixel(savedSamplesPerPixel_);
    outputFormat_->SetBytesPerSample(savedBytesPerSample_);
    formatChanged_ = false;
}

void ExportJPEGImage::GetQuantTables() {
    tablesValid_ = false;
    OrxRef<Image>& image = rendering_->GetImage();
    if (!image) return;
    Image::QuantTable luminance{}, chrominance{};
    int32_t quality = 0;
    if (!image->GetJPEGQuantTable(0, 0, qualityKind_, luminance, quality)) return;
    if (!image->GetJPEGQuantTable(1, 0, qualityKind_, chrominance, quality)) return;
    std::copy(luminance.begin(), luminance.end(), luminanceTable_.begin());
    std::copy(chrominance.begin(), chrominance.end(), chrominanceTable_.begin());
    tableQuality_ = quality;
    tablesValid_ = true;
}

void ExportJPEGImage::PrepareThumbnails() {
    const PTRect picture(0, 0, int32_t(output_.Width()) - 1, int32_t(output_.Height()) - 1);
    const int32_t samples = outputFormat_->GetSamplesPerPixel();
    thumbnail_ = std::make_unique<Thumbnail>();
    OrxRef<Image>& image = rendering_->GetImage();
    if (image) thumbnail_->SetLimitsForModel(image->GetCameraModel());
    thumbnail_->Setup(picture, samples, 1, Thumbnail::kFit, Thumbnail::kBlockAverage, -1);
    exifThumbnail_ = std::make_unique<Thumbnail>();
    exifThumbnail_->Setup(picture, samples, 1, Thumbnail::kExif, Thumbnail::kBlockAverage, -1);
}

void ExportJPEGImage::StartCompressor(File& scratch) {
    GetQuantTables();
    mainCompressor_ = std::make_unique<JPEGCompressor>(int32_t(output_.Width()), int32_t(output_.Height()), components_,
                                                       tablesValid_ ? luminanceTable_.data() : nullptr,
                                                       tablesValid_ ? chrominanceTable_.data() : nullptr, tableQuality_,
                                                       resolution_, densityUnit_, kBufferChunk, exifThumbnail_.get(),
                                                       thumbnail_.get(), false, grayscaleLook_, &scratch);
    const int32_t status = mainCompressor_->Start();
    if (status != 0) ThrowCompressorStatus(status);
}

void ExportJPEGImage::ThrowCompressorStatus(int32_t status) {
    // A write into the work file that the system refused says why (a full disk, and where).
    const OrxErrp& failure = mainCompressor_->GetSinkFailure();
    if (status == JPEGCompressor::kSinkWriteError && failure && failure->HasGivenText())
        ExportTargetFile::Rethrow(kJpegSaveFile, status, failure);
    throw PTErrorCodes(status);
}

void ExportJPEGImage::WriteRowToCompressor(const uint8_t* row) {
    StBlockOMemoryPoolExceptionDisabler quiet;
    const int32_t status = mainCompressor_->WriteRow(row);
    if (status != 0) ThrowCompressorStatus(status);
}

void ExportJPEGImage::CompressStrips(File& scratch) {
    int32_t stripCount = 1, rowsPerStrip = 0;
    GetStripGeometry(stripCount, rowsPerStrip);
    ProgressAccumulator accumulator(stripCount, progress_);
    PrepareThumbnails();
    BlockOMemoryLock pinnedPreview(thumbnail_.get()), pinnedExif(exifThumbnail_.get());
    StartCompressor(scratch);
    if (scaling_) {
        const ScaledLineSink sink{
            [this](int32_t count, BlockOMemory& whiteRow) { WriteWhiteLinesOnTopOrBottom(count, whiteRow); },
            [this](uint8_t* line, uint64_t /*bytes*/) { WriteRowToCompressor(line); }};
        ScaleCropStrips(rowsPerStrip, accumulator, sink, kJpegSaveFile);
    } else {
        RenderCropStrips(rowsPerStrip, accumulator, [this](int32_t rows, bool first) {
            StampImprintOnce(first);
            for (int32_t y = 0; y < rows; ++y) {
                const uint8_t* row = StripRow(y);
                if (!row) throw kPTShortTransfer;
                WriteRowToCompressor(row);
            }
        });
    }
    FinishCompression();
}

int32_t ExportJPEGImage::WriteWhiteLinesOnTopOrBottom(int32_t count, BlockOMemory& whiteRow) {
    if (count < 1) return count;
    if (!whiteRow.GetData() || whiteRow.GetSize() == 0) ThrowOrxError(kJpegWhiteLines, ExportTargetFile::kCannotWrite);
    std::memset(whiteRow.GetData(), 0xFF, whiteRow.GetSize());
    for (int32_t i = 0; i < count; ++i) {
        int32_t status = 0;
        try {
            status = mainCompressor_->WriteRow(static_cast<const uint8_t*>(whiteRow.GetData()));
        } catch (...) {
            status = kRowRefused;
        }
        if (status != 0)
            ExportTargetFile::Rethrow(kJpegWhiteLines, ExportTargetFile::kCannotWrite,
                                      mainCompressor_->GetSinkFailure());
    }
    return count;
}

void ExportJPEGImage::FinishCompression() {
    const int32_t status = mainCompressor_->Finish();
    if (status != 0) ThrowCompressorStatus(status);
    thumbnail_->Finish();
    exifThumbnail_->Finish();
    compressed_ = true;
    MakeThumbnailJPEGs();
}

std::unique_ptr<JPEGCompressor> ExportJPEGImage::CompressThumbnail(Thumbnail& thumbnail, int32_t quality) {
    const auto width = int32_t(thumbnail.Width());
    const auto height = int32_t(thumbnail.Height());
    // Without a quality of its own a thumbnail takes the library's default tables.
    const bool scaled = quality != kLibraryQuality;
    auto jpeg = std::make_unique<JPEGCompressor>(
        width, height, thumbnail.GetSamplesPerPixel(), scaled ? kExampleLuminanceTable.data() : nullptr,
        scaled ? kExampleChrominanceTable.data() : nullptr, quality, kThumbnailDensity, 1, kThumbnailChunk, nullptr,
        nullptr, false, false, nullptr);
    int32_t status = jpeg->Start();
    const auto* pixels = static_cast<const uint8_t*>(thumbnail.GetData());
    for (int32_t y = 0; status == 0 && y < height; ++y)
        status = jpeg->WriteRow(pixels + ptrdiff_t(y) * thumbnail.GetRowStride());
    if (status == 0) status = jpeg->Finish();
    // A thumbnail that did not compress would sit truncated in its segment.
    if (status != 0) throw PTErrorCodes(status);
    return jpeg;
}

std::unique_ptr<JPEGCompressor> ExportJPEGImage::CompressPreviewToFit(Thumbnail& preview) {
    // A busy picture (fine detail, noise) may make a preview too long for its segment at the
    // usual quality: it is made again at lower ones, so the file still carries it whole.
    std::unique_ptr<JPEGCompressor> jpeg;
    for (const int32_t quality : kPreviewQualities) {
        jpeg = CompressThumbnail(preview, quality);
        if (uint64_t(jpeg->GetSize()) <= JPEGSegments::kMostPreviewBytes) break;
    }
    return jpeg;
}

void ExportJPEGImage::MakeThumbnailJPEGs() {
    if (!compressed_ || !exifThumbnail_ || !thumbnail_ || !exifThumbnail_->IsFinished() || !thumbnail_->IsFinished() ||
        exifThumbnailJPEG_ || previewJPEG_)
        throw kPTThumbnailsNotReady;
    BlockOMemoryLock pinnedExif(exifThumbnail_.get()), pinnedPreview(thumbnail_.get());
    if (exifThumbnail_->GetSamplesPerPixel() == 1) exifThumbnail_->ExpandGrayToRGB();
    exifThumbnailJPEG_ = CompressThumbnail(*exifThumbnail_, kLibraryQuality);
    exifThumbnail_->Free();
    previewJPEG_ = CompressPreviewToFit(*thumbnail_);
    thumbnail_->Free();
}

void ExportJPEGImage::BuildExifBlock() {
    if (!tiffBuilder_) tiffBuilder_ = std::make_unique<TiffBuilder>(TiffBuilder::kExifBlock);
    BlockOMemoryLock pinned(tiffBuilder_.get());
    TiffBuilder& b = *tiffBuilder_;
    OrxRef<Image>& image = rendering_->GetImage();
    // The source's Exif data was read before the rendering (TakePartsKnownAhead).
    if (image) GetMetadata().AddExifEntries(b, 2);

    b.AddIFD(0);
    b.SetNextIFD(1);
    if (image) {
        b.AddASCII(270, image->GetComment());
        const std::string make = image->GetCameraText();
        b.AddASCII(271, make.empty() ? std::string("Unknown") : make);
        AddModelTag(b);
    }
    b.AddShort(274, 1);
    b.AddResolution(282, resolution_);
    b.AddResolution(283, resolution_);
    b.AddShort(296, GetTiffResolutionUnit());
    b.AddASCII(305, GetSoftwareName());
    if (image) b.AddASCII(306, image->GetDateText());
    // Every JPEG file's IFD 0 has it. One component has no colour samples to site: it gets
    // the value readers assume without the tag (centred).
    b.AddShort(531, components_ == 3 || grayscaleLook_ ? 2 : 1);
    if (image) b.AddASCII(33405, image->GetSerialNumber());
    b.AddASCII(33432, GetCopyright());
    b.AddLong(34665, 2);
    if (IsGPSPresent()) b.AddLong(34853, 4);
    if (image && image->GetImageNumber() != -1) b.AddLong(37393, image->GetImageNumber());

    b.AddIFD(1);
    b.AddShort(259, 6);
    b.AddShort(274, 1);
    b.AddResolution(282, resolution_);
    b.AddResolution(283, resolution_);
    b.AddShort(296, GetTiffResolutionUnit());
    if (image) b.AddASCII(305, image->GetFirmwareVersion());
    b.AddLong(513, 0);
    b.AddLong(514, exifThumbnailJPEG_ ? int32_t(exifThumbnailJPEG_->GetSize()) : 0);
    if (exifThumbnailJPEG_ && exifThumbnailJPEG_->GetComponents() == 3) b.AddShort(531, 2);

    b.AddIFD(3);
    b.AddASCII(1, "R98");
    TiffEntry version{2, 7, 4, "0100"};
    b.AddEntry(&version);

    if (IsGPSPresent()) AddGPSIFD(4);
    b.Layout();
}

const uint8_t* ExportJPEGImage::IptcDatasets(uint32_t& length) {
    IPTCNAARecord2& record = GetMetadata().GetIPTCRecord();
    const uint8_t* block = nullptr;
    uint16_t capacity = 0;
    length = 0;
    if (!record.GetBlock(block, capacity) || !block) return nullptr;
    length = uint32_t(std::min<size_t>(record.UsedLength(), capacity));
    return length != 0 ? block : nullptr;
}

void ExportJPEGImage::RefuseWhatCannotFit(const std::string& what, uint64_t bytes, uint64_t most) {
    if (bytes <= most) return;
    ThrowOrxErrorWithText(kJpegSaveFile, kCannotCarry,
                          what + " of " + std::to_string(bytes) +
                              " bytes does not fit in a JPEG file, which holds at most " + std::to_string(most) +
                              " (export it as TIFF); nothing was written");
}

std::string ExportJPEGImage::SettingsTextToWrite() {
    const std::string settings = GetCameraSettingsText();
    if (settings.empty()) return settings;
    return JPEGSegments::ReplaceImageSizeInText(settings, int32_t(output_.Width()), int32_t(output_.Height()));
}

void ExportJPEGImage::TakePartsKnownAhead() {
    // The source's Exif data first: the copyright it gives the IPTC record is in the record
    // checked here, which nothing changes after.
    OrxRef<Image>& image = rendering_->GetImage();
    if (image) GetMetadata().ReadExif(*image, ExifRequest());
    CopyrightToIPTC();
    uint32_t iptcLength = 0;
    IptcDatasets(iptcLength);
    RefuseWhatCannotFit(kIptcWords, iptcLength, JPEGSegments::kMostIptcBytes);
    settingsText_ = SettingsTextToWrite();
    RefuseWhatCannotFit(kSettingsWords, settingsText_.size(), JPEGSegments::kMostSettingsBytes);
    profile_ = ExportWriting::ProfileDescribingPixels(*rendering_, embedProfile_);
    RefuseWhatCannotFit("the output profile \"" + rendering_->GetProcessParamRef().outputProfileName + "\"",
                        profile_.size(), JPEGSegments::kMostProfileBytes);
}

std::vector<uint8_t> ExportJPEGImage::ExifSegment() {
    BuildExifBlock();
    std::vector<uint8_t> segment;
    {
        BlockOMemoryLock pinned(tiffBuilder_.get());
        const uint64_t tiffBytes = tiffBuilder_->GetSize();
        const uint64_t thumbnailBytes = exifThumbnailJPEG_ ? uint64_t(exifThumbnailJPEG_->GetSize()) : 0;
        RefuseWhatCannotFit(kExifWords, tiffBytes + thumbnailBytes, JPEGSegments::kMostExifBytes);
        segment = JPEGSegments::Exif(static_cast<const uint8_t*>(tiffBuilder_->GetData()), tiffBytes,
                                     exifThumbnailJPEG_ ? exifThumbnailJPEG_->GetData() : nullptr, thumbnailBytes);
    }
    tiffBuilder_.reset();
    exifThumbnailJPEG_.reset();
    return segment;
}

std::vector<uint8_t> ExportJPEGImage::PhotoshopSegment() {
    uint32_t length = 0;
    const uint8_t* datasets = IptcDatasets(length);
    return JPEGSegments::Photoshop(datasets, length, resolution_, resolutionUnit_, qualityKind_);
}

std::vector<uint8_t> ExportJPEGImage::ProfileSegments() {
    std::vector<uint8_t> segments = JPEGSegments::IccProfile(profile_.data(), profile_.size());
    profile_ = std::vector<uint8_t>();
    return segments;
}

std::vector<uint8_t> ExportJPEGImage::PreviewSegment() {
    if (!previewJPEG_ || !previewJPEG_->GetData()) return {};
    const uint64_t bytes = uint64_t(previewJPEG_->GetSize());
    RefuseWhatCannotFit(kPreviewWords, bytes, JPEGSegments::kMostPreviewBytes);
    const PTRect preview = thumbnail_ ? thumbnail_->GetRect() : PTRect();
    std::vector<uint8_t> segment =
        JPEGSegments::Preview(previewJPEG_->GetData(), bytes, int32_t(preview.Width()), int32_t(preview.Height()));
    previewJPEG_.reset();
    return segment;
}

void ExportJPEGImage::WriteHeaderSegments(File& target) {
    // Every segment is built (and every part checked) before the first byte is written.
    std::vector<std::vector<uint8_t>> segments;
    segments.push_back(ExifSegment());
    segments.push_back(PhotoshopSegment());
    segments.push_back(JPEGSegments::CameraSettings(settingsText_));
    segments.push_back(ProfileSegments());
    segments.push_back(PreviewSegment());
    WriteAll(target, {0xFF, 0xD8});
    for (const std::vector<uint8_t>& segment : segments) WriteAll(target, segment);
}

void ExportJPEGImage::AppendCompressedData(File& target, ExportTargetFile& scratch) {
    scratch.Flush(kJpegSaveFile);
    const int64_t size = scratch.GetSize();
    if (size < 0) throw kPTShortTransfer;
    scratch.Close();
    scratch.Open(File::kReadBinary);
    std::vector<uint8_t> portion(size_t(std::min<int64_t>(size, kBufferChunk)));
    for (int64_t remaining = size; remaining > 0;) {
        const auto count = size_t(std::min<int64_t>(remaining, kBufferChunk));
        if (scratch.ReadSome(portion.data(), 1, count) != count) throw kPTShortTransfer;
        const size_t skip = count >= 2 && portion[0] == 0xFF && portion[1] == 0xD8 ? 2 : 0;
        try {
            target.Write(portion.data() + skip, 1, count - skip);
        } catch (const OrxErrp& e) {
            ShortTransfer(e);
        }
        remaining -= int64_t(count);
    }
}

void ExportJPEGImage::SaveFile() {
    if (!rendering_ || !outputFormat_ || !array_) return;
    TakeCrop();
    densityUnit_ = resolutionUnit_ == 1 ? 2 : 1;
    ExportWriting::RefuseWhatCannotBeWritten(*rendering_, kJpegSaveFile);
    struct FormatGuard {
        ExportJPEGImage& exporter;
        ~FormatGuard() { exporter.RestoreArrayFormat(); }
    } guard{*this};
    SetJPEGPixelFormat();
    if (const int32_t status = SetUpScaling(components_))
        ThrowOrxErrorWithText(kJpegSaveFile, 2804, ScalingRefusal(status));
    // Refused before anything is rendered where a part is too long already; the thumbnails are
    // checked when the segments are built.
    TakePartsKnownAhead();

    auto target = ExportTargetFile::CreateBeside(target_, kJpegSaveFile);
    auto scratch = ExportTargetFile::CreateWorkFile(target_, kJpegSaveFile);
    CompressStrips(*scratch);
    WriteHeaderSegments(*target);
    AppendCompressedData(*target, *scratch);
    scratch.reset();
    target->Commit(kJpegSaveFile);
    rendering_->SetCrop(crop_);
}

}  // namespace PictavelCore
