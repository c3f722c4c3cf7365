#include "camera_images/export/ExportTIFFImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "camera_images/export/ExportImageArray.h"
#include "camera_images/export/ExportTargetFile.h"
#include "camera_images/export/ExportWriting.h"
#include "camera_images/export/Thumbnail.h"
#include "camera_images/export/TiffBuilder.h"
#include "camera_images/export/TiffEntry.h"
#include "foundation/BlockOMemoryLock.h"
#include "foundation/OrxErrp.h"
#include "imaging/FixedProfileNames.h"
#include "imaging/Image.h"
#include "imaging/ImageRendering.h"
#include "imaging/ProgressAccumulator.h"

namespace PictavelCore {

namespace {

constexpr const char* kTiffSaveFile = "ExportTIFFImage::SaveFile";
constexpr const char* kTiffWhiteLines = "ExportTIFFImage::WriteWhiteLinesOnTopOrBottom";

// The TIFF writer's errors name it as their source; the lines are those its error reports
// have always given, so a report reads the same from every build.
constexpr const char* kSourceFile = "ExportTIFFImage";
constexpr int32_t kScalingRefusedLine = 229;
constexpr int32_t kStripRefusedLine = 645;
constexpr int32_t kScaledRowLine = 821;
constexpr int32_t kNoWhiteLineLine = 1571;
constexpr int32_t kWhiteLineWriteLine = 1592;

[[noreturn]] void Fail(const char* origin, int32_t code, int32_t line = __builtin_LINE()) {
    ThrowOrxError(origin, code, kSourceFile, line);
}

}  // namespace

ExportTIFFImage::ExportTIFFImage(ImageRendering* rendering, const FilePathSpec& target, PixelArray* output)
    : ExportImage(rendering, target, output) {
    kind_ = kTiff;
}

ExportTIFFImage::~ExportTIFFImage() = default;

int32_t ExportTIFFImage::OutputWidth() const { return int32_t(output_.Width()); }
int32_t ExportTIFFImage::OutputHeight() const { return int32_t(output_.Height()); }

uint64_t ExportTIFFImage::MainImageBytes() const {
    return uint64_t(outputFormat_->GetBytesPerSample()) * uint64_t(outputFormat_->GetSamplesPerPixel()) *
           uint64_t(std::max<int64_t>(output_.Width(), 0)) * uint64_t(std::max<int64_t>(output_.Height(), 0));
}

void ExportTIFFImage::ChooseOutputFormat() {
    OrxRef<Image>& image = rendering_->GetImage();
    const std::vector<int32_t> modes = image ? image->GetColorModes() : std::vector<int32_t>();
    const ImageProcessParam& param = rendering_->GetProcessParamRef();
    ExportWriting::RefuseWhatCannotBeWritten(*rendering_, kTiffSaveFile);
    if (std::find(modes.begin(), modes.end(), 0) == modes.end()) {
        outputFormat_->SetSamplesPerPixel(1);
        outputFormat_->SetPixelType(PixelArray::kGray);
        return;
    }
    switch (param.colorMode) {
        case 1:
            outputFormat_->SetSamplesPerPixel(3);
            break;
        case 2:
            outputFormat_->SetSamplesPerPixel(1);
            outputFormat_->SetPixelType(PixelArray::kGray);
            break;
        case 0:
            ExportWriting::TakeOutputProfileFormat(param, *outputFormat_);
            break;
        default:
            break;
    }
}

int32_t ExportTIFFImage::ColourCode() const {
    if (!rendering_) return 4;
    const ImageProcessParam& param = rendering_->GetProcessParamRef();
    if (param.colorMode == 1) return 1;
    if (param.colorMode == 3) return 3;
    const std::string& name = param.outputProfileName;
    if (!name.empty() && name == FixedProfileNames::Name(FixedProfile::kProPhotoRgb)) return 2;
    if (!name.empty() && name == FixedProfileNames::Name(FixedProfile::kTlxRgb)) return 0;
    return 4;
}

void ExportTIFFImage::WriteIFD0(int32_t next) {
    const int32_t spp = outputFormat_->GetSamplesPerPixel();
    const int32_t bps = outputFormat_->GetBytesPerSample();
    OrxRef<Image>& image = rendering_->GetImage();
    tiffBuilder_->AddIFD(0);
    tiffBuilder_->SetNextIFD(next);
    tiffBuilder_->AddLong(254, 0);
    tiffBuilder_->AddLong(256, OutputWidth());
    tiffBuilder_->AddLong(257, OutputHeight());
    const uint16_t bits[3] = {uint16_t(bps == 2 ? 16 : 8), uint16_t(bps == 2 ? 16 : 8), uint16_t(bps == 2 ? 16 : 8)};
    if (spp == 3) {
        TiffEntry e{258, 3, 3, bits};
        tiffBuilder_->AddEntry(&e);
    } else {
        tiffBuilder_->AddShort(258, bits[0]);
    }
    tiffBuilder_->AddShort(259, 1);
    tiffBuilder_->AddShort(262, spp == 3 ? 2 : 1);
    if (image) {
        tiffBuilder_->AddASCII(270, image->GetComment());
        tiffBuilder_->AddASCII(271, image->GetCameraText());
        AddModelTag(*tiffBuilder_);
    }
    tiffBuilder_->AddLong(273, 0);
    tiffBuilder_->AddShort(277, spp);
    tiffBuilder_->AddLong(278, OutputHeight());
    tiffBuilder_->AddLong(279, int32_t(uint32_t(MainImageBytes())));
    tiffBuilder_->AddResolution(282, resolution_);
    tiffBuilder_->AddResolution(283, resolution_);
    if (spp == 3) tiffBuilder_->AddShort(284, 1);
    tiffBuilder_->AddShort(296, GetTiffResolutionUnit());
    tiffBuilder_->AddASCII(305, GetSoftwareName());
    std::string date = image ? image->GetDateText() : std::string();
    tiffBuilder_->AddASCII(306, date);
    tiffBuilder_->AddLong(33424, 2);
    tiffBuilder_->AddASCII(33432, GetCopyright());
    const uint8_t* block = nullptr;
    uint16_t length = 0;
    if (GetMetadata().GetIPTCRecord().GetBlock(block, length) && block && length != 0) {
        // The count is in 4-byte units: round up and pad with zeros, so no byte of the
        // record is lost.
        iptcBlock_.assign(block, block + length);
        iptcBlock_.resize((size_t(length) + 3) / 4 * 4, 0);
        TiffEntry e{33723, 4, uint32_t(iptcBlock_.size() / 4), iptcBlock_.data()};
        tiffBuilder_->AddEntry(&e);
    }
    tiffBuilder_->AddLong(34665, 3);
    if (!profile_.empty()) {
        TiffEntry e{34675, 7, uint32_t(profile_.size()), profile_.data()};
        tiffBuilder_->AddEntry(&e);
    }
    if (IsGPSPresent()) tiffBuilder_->AddLong(34853, 4);
    tiffBuilder_->AddASCII(36867, date);
}

void ExportTIFFImage::WriteThumbnailIFD() {
    const int32_t samples = thumbnail_->GetSamplesPerPixel();
    const int32_t width = int32_t(thumbnail_->Width());
    const int32_t height = int32_t(thumbnail_->Height());
    tiffBuilder_->AddIFD(1);
    tiffBuilder_->AddLong(254, 0);
    tiffBuilder_->AddLong(256, width);
    tiffBuilder_->AddLong(257, height);
    const uint16_t bits[3] = {8, 8, 8};
    if (outputFormat_->GetSamplesPerPixel() == 3) {
        TiffEntry e{258, 3, 3, bits};
        tiffBuilder_->AddEntry(&e);
    } else {
        tiffBuilder_->AddShort(258, 8);
    }
    tiffBuilder_->AddShort(259, 1);
    tiffBuilder_->AddShort(262, samples == 3 ? 2 : 1);
    tiffBuilder_->AddLong(273, 1);
    tiffBuilder_->AddShort(277, samples);
    tiffBuilder_->AddLong(278, height);
    tiffBuilder_->AddLong(279, samples * width * height);
    tiffBuilder_->AddResolution(282, resolution_);
    tiffBuilder_->AddResolution(283, resolution_);
    tiffBuilder_->AddShort(284, 1);
    tiffBuilder_->AddShort(296, GetTiffResolutionUnit());
}

void ExportTIFFImage::WriteExifIFD() { AddExifIFD(3); }

void ExportTIFFImage::WritePrivateIFD() {
    tiffBuilder_->AddIFD(2);
    const uint8_t version[4] = {1, 0, 0, 0};
    TiffEntry e{0, 1, 4, version};
    tiffBuilder_->AddEntry(&e);
    tiffBuilder_->AddASCII(1009, GetCameraSettingsText());
    tiffBuilder_->AddLong(3302, 2);
    const int32_t codes[2] = {ColourCode(), ColourCode()};
    TiffEntry c{3303, 4, 2, codes};
    tiffBuilder_->AddEntry(&c);
}

void ExportTIFFImage::BuildHeader() {
    if (headerBuilt_) return;
    tiffBuilder_ = std::make_unique<TiffBuilder>(TiffBuilder::kTiffFile);
    BlockOMemoryLock pinned(tiffBuilder_.get());
    tiffBuilder_->SetMainImageBytes(uint32_t(MainImageBytes()));
    WriteExifIFD();
    CopyrightToIPTC();
    WriteIFD0(1);
    WriteThumbnailIFD();
    WritePrivateIFD();
    if (IsGPSPresent()) AddGPSIFD(4);
    tiffBuilder_->Layout();
    headerBuilt_ = true;
}

void ExportTIFFImage::WriteHeader(File& file) {
    BuildHeader();
    BlockOMemoryLock pinned(tiffBuilder_.get());
    file.Write(tiffBuilder_->GetData(), 1, size_t(tiffBuilder_->GetSize()));
}

void ExportTIFFImage::PrepareThumbnail() {
    thumbnail_ = std::make_unique<Thumbnail>();
    const PTRect source = scaling_ ? PTRect(0, 0, int32_t(output_.Width()) - 1, int32_t(output_.Height()) - 1) : crop_;
    thumbnail_->Setup(source, outputFormat_->GetSamplesPerPixel(), outputFormat_->GetBytesPerSample(), Thumbnail::kExif,
                      Thumbnail::kBlockAverage, -1);
}

void ExportTIFFImage::FeedThumbnail(const uint8_t* row) { thumbnail_->AddRow(row); }

void ExportTIFFImage::WriteRow(File& file, uint8_t* row, uint64_t bytes, bool reportAs1812) {
    if (outputFormat_->GetBytesPerSample() == 2) ExportWriting::SwapSamplesToBigEndian(row, bytes);
    if (!reportAs1812) {
        file.Write(row, 1, size_t(bytes));
        return;
    }
    try {
        file.Write(row, 1, size_t(bytes));
    } catch (const OrxErrp& e) {
        ExportTargetFile::Rethrow(kTiffSaveFile, ExportTargetFile::kCannotWrite, e, kSourceFile, kScaledRowLine);
    }
}

void ExportTIFFImage::WriteStrips(File& file) {
    int32_t stripCount = 1, rowsPerStrip = 0;
    GetStripGeometry(stripCount, rowsPerStrip);
    ProgressAccumulator accumulator(stripCount, progress_);
    BlockOMemoryLock pinnedThumbnail(thumbnail_.get());
    WriteHeader(file);
    const uint64_t rowBytes =
        uint64_t(outputFormat_->GetBytesPerSample()) * outputFormat_->GetSamplesPerPixel() * uint64_t(crop_.Width());
    RenderCropStrips(rowsPerStrip, accumulator, [&](int32_t rows, bool first) {
        for (int32_t y = 0; y < rows; ++y) FeedThumbnail(StripRow(y));
        StampImprintOnce(first);
        for (int32_t y = 0; y < rows; ++y) {
            uint8_t* row = StripRow(y);
            if (!row) Fail(kTiffSaveFile, ExportTargetFile::kCannotWrite);
            WriteRow(file, row, rowBytes, false);
        }
    });
}

void ExportTIFFImage::WriteWhiteLinesOnTopOrBottom(File& file, int32_t count, BlockOMemory& line) {
    if (count < 1) return;
    if (!line.GetData() || line.GetSize() == 0) Fail(kTiffWhiteLines, ExportTargetFile::kCannotWrite, kNoWhiteLineLine);
    std::memset(line.GetData(), 0xFF, size_t(line.GetSize()));
    for (int32_t i = 0; i < count; ++i) {
        try {
            file.Write(line.GetData(), 1, size_t(line.GetSize()));
        } catch (const OrxErrp& e) {
            ExportTargetFile::Rethrow(kTiffWhiteLines, ExportTargetFile::kCannotWrite, e, kSourceFile,
                                      kWhiteLineWriteLine);
        }
        FeedThumbnail(static_cast<const uint8_t*>(line.GetData()));
    }
}

void ExportTIFFImage::WriteScaledStrips(File& file) {
    int32_t stripCount = 1, rowsPerStrip = 0;
    GetStripGeometry(stripCount, rowsPerStrip);
    ProgressAccumulator accumulator(stripCount, progress_);
    BlockOMemoryLock pinnedThumbnail(thumbnail_.get());
    WriteHeader(file);
    const ScaledLineSink sink{
        [&](int32_t count, BlockOMemory& whiteLine) { WriteWhiteLinesOnTopOrBottom(file, count, whiteLine); },
        [&](uint8_t* line, uint64_t bytes) {
            // The thumbnail takes the full padded line in host order, before the swap.
            FeedThumbnail(line);
            WriteRow(file, line, bytes, true);
        }};
    ScaleCropStrips(rowsPerStrip, accumulator, sink, kTiffSaveFile, kSourceFile, kStripRefusedLine);
}

void ExportTIFFImage::SaveFile() {
    if (!rendering_ || !outputFormat_ || !array_) return;
    TakeCrop();
    ChooseOutputFormat();
    if (const int32_t status = SetUpScaling(outputFormat_->GetSamplesPerPixel()))
        ThrowOrxErrorWithText(kTiffSaveFile, 2804, ScalingRefusal(status), kSourceFile, kScalingRefusedLine);
    profile_ = ExportWriting::ProfileDescribingPixels(*rendering_, embedProfile_);
    PrepareThumbnail();
    BuildHeader();
    // Every offset of the file is 32 bits: refuse what would not fit before anything is made.
    const uint64_t thumbnailBytes =
        uint64_t(thumbnail_->GetSamplesPerPixel()) * uint64_t(thumbnail_->Width()) * uint64_t(thumbnail_->Height());
    if (uint64_t(tiffBuilder_->GetSize()) + MainImageBytes() + thumbnailBytes > std::numeric_limits<uint32_t>::max())
        Fail(kTiffSaveFile, 2804);
    auto file = ExportTargetFile::CreateBeside(target_, kTiffSaveFile);
    if (scaling_)
        WriteScaledStrips(*file);
    else
        WriteStrips(*file);
    thumbnail_->Finish();
    {
        BlockOMemoryLock pinned(thumbnail_.get());
        file->Write(thumbnail_->GetData(), 1, size_t(thumbnailBytes));
    }
    file->Commit(kTiffSaveFile);
}

}  // namespace PictavelCore
