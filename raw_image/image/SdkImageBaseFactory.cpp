// The image factory: reads the start of a file through its source, tells a JPEG file from a
// camera TIFF file, reads the TIFF header far enough to know the model family and the file
// version, and creates and opens the image of the class that serves the file.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ByteOrder.h"
#include "raw_image/common/ImageUtilities.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/image/JpegMarkerScan.h"
#include "raw_image/image/SdkImageBase.h"
#include "raw_image/image/SdkImageClassTable.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kKindTiff = 0;
constexpr uint32_t kWideImage = 512;
constexpr uint32_t kHeaderLengthWordEnd = 12;
constexpr uint8_t kMarkerStart = 0xFF, kStartOfImage = 0xD8, kExifSegment = 0xE1;
constexpr uint8_t kStartOfScan = 0xDA, kEndOfImage = 0xD9;
constexpr uint64_t kExifHeadBytes = 10;  // marker, length and "Exif\0\0" in front of the TIFF structure
// The segments in front of the Exif block are followed this far into a file, no further.
constexpr uint64_t kMaxSegmentsBytes = SdkImageBase::kMaxHeaderLength;

struct FileHeaderFacts {
    int32_t family = 4;
    int32_t modelId = 0;
    uint32_t fileVersion = 0;
};

bool StartsWithByteOrderMark(const uint8_t* tiff, uint64_t length)
{
    return length >= 4 && (std::memcmp(tiff, "MM\0*", 4) == 0 || std::memcmp(tiff, "II*\0", 4) == 0);
}

// The TIFF header's check, with a first IFD offset of 0 told apart from a missing mark.
SdkStatus CheckTiffHeader(SdkTiffReader& reader, const uint8_t* tiff, uint64_t length, uint32_t& firstIfd)
{
    firstIfd = 0;
    const SdkStatus status = reader.CheckHeader(tiff, static_cast<size_t>(length), firstIfd);
    if (status == sdk_status::kNotTiff && StartsWithByteOrderMark(tiff, length)) return sdk_status::kFileCorrupt;
    return status;
}

std::string ModelText(const SdkTiffHeader& header)
{
    const size_t count = std::min<size_t>(header.ModelCount, sizeof header.Model);
    const std::string text(header.Model, count);
    return text.substr(0, text.find('\0'));
}

// Model family, model id and file version of the TIFF structure; may turn kind 0 into 3.
// 0 with family 4 when the first IFD lies beyond the bytes given.
SdkStatus ParseFileHeader(const uint8_t* tiff, uint64_t length, int32_t& kind, FileHeaderFacts& facts)
{
    facts = FileHeaderFacts{};
    SdkTiffReader reader;
    uint32_t firstIfd = 0;
    if (const SdkStatus status = CheckTiffHeader(reader, tiff, length, firstIfd); status != 0) return status;
    if (firstIfd > length) return sdk_status::kOk;
    SdkTiffHeader ifd0;
    if (const SdkStatus status = reader.ParseIfd(tiff, length, firstIfd, ifd0, nullptr, nullptr, true); status != 0)
        return status;
    const std::string model = ModelText(ifd0);
    if (!model.empty()) {
        int32_t reserved = 0;
        facts.family = LookUpModel(model.c_str(), &reserved, &facts.modelId);
    }
    if (kind == kKindTiff && ifd0.ImageWidth > kWideImage && facts.modelId != 0) kind = kKindWideTiff;
    if (ifd0.MakerIfdOffset == 0) return sdk_status::kOk;  // no maker IFD: version 0
    SdkTiffHeader maker;
    const SdkStatus status = reader.ParseIfd(tiff, length, ifd0.MakerIfdOffset, maker, nullptr, nullptr, false);
    if (status == 0)
        facts.fileVersion = maker.FileVersion;
    else if (status != sdk_status::kBeyondHeader)
        return kind != kKindTiff ? sdk_status::kNoJpegMarkers : sdk_status::kFileCorrupt;
    return sdk_status::kOk;
}

// The header length word at bytes 8 to 11 of the TIFF structure, at most 1 000 000.
SdkStatus GetHeaderLength(const uint8_t* tiff, uint64_t length, uint32_t& headerLength)
{
    headerLength = 0;
    SdkTiffReader reader;
    uint32_t firstIfd = 0;
    if (const SdkStatus status = CheckTiffHeader(reader, tiff, length, firstIfd); status != 0) return status;
    if (length < kHeaderLengthWordEnd) return sdk_status::kBeyondHeader;
    headerLength = std::min(reader.ReadLong(8), SdkImageBase::kMaxHeaderLength);
    return sdk_status::kOk;
}

// Without a header length word: the raw data of the second sub-IFD starts behind the header.
SdkStatus FindRasterStart(const uint8_t* tiff, uint64_t length, uint32_t& rasterStart)
{
    rasterStart = 0;
    SdkTiffReader reader;
    uint32_t firstIfd = 0;
    if (const SdkStatus status = CheckTiffHeader(reader, tiff, length, firstIfd); status != 0) return status;
    SdkTiffHeader ifd0;
    if (const SdkStatus status = reader.ParseIfd(tiff, length, firstIfd, ifd0, nullptr, nullptr, false); status != 0)
        return status;
    if (ifd0.SubIFDs[1] == 0) return sdk_status::kFileCorrupt;
    SdkTiffHeader raw;
    if (const SdkStatus status = reader.ParseIfd(tiff, length, ifd0.SubIFDs[1], raw, nullptr, nullptr, false);
        status != 0)
        return status;
    rasterStart = raw.StripOffsets[0];
    return sdk_status::kOk;
}

// The steps of the factory up to the choice of the class: the bytes of the header, the kind,
// where the TIFF structure starts and what its header says.
class HeaderProbe {
public:
    HeaderProbe(SdkSource& source, int32_t index, int32_t kind) : source_(source), index_(index), kind_(kind) {}

    SdkStatus Run()
    {
        uint32_t size = 0;
        if (const SdkStatus info = source_.GetImageInfo(index_, &size, nullptr, nullptr)) return info;
        fileSize_ = size;
        if (const SdkStatus status = ReadHead(SdkImageBase::kProbeBytes); status != 0) return status;
        if (const SdkStatus status = ReachExifSegment(); status != 0) return status;
        if (const SdkStatus status = TestJpeg(); status != 0) return status;
        SdkStatus status = ParseFileHeader(Tiff(), TiffLength(), kind_, facts_);
        if (status == sdk_status::kBeyondHeader) {
            facts_.family = 4;
            status = sdk_status::kOk;
        } else if (status == sdk_status::kNotTiff) {
            return kind_ == kKindJpeg ? sdk_status::kNoJpegMarkers : sdk_status::kNotTiff;
        }
        if (status != 0 || facts_.family == 0) return status;
        return ReadWholeHeader();
    }

    int32_t Kind() const { return kind_; }
    const FileHeaderFacts& Facts() const { return facts_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    uint32_t Valid() const { return valid_; }
    uint32_t JpegOffset() const { return markers_.jpegOffset; }

private:
    const uint8_t* Tiff() const { return bytes_.data() + markers_.jpegOffset; }
    uint64_t TiffLength() const { return valid_ - markers_.jpegOffset; }

    SdkStatus ReadHead(uint32_t length)
    {
        valid_ = static_cast<uint32_t>(std::min<uint64_t>(length, fileSize_));
        bytes_.assign(length, 0);
        if (valid_ == 0) return sdk_status::kOk;
        return source_.ReadImageData(index_, valid_, bytes_.data(), 0, 0, 0);
    }

    // Reads `length` bytes from the file's start in all, keeping those already read.
    SdkStatus ReadOn(uint64_t length)
    {
        const auto wanted = static_cast<uint32_t>(std::min<uint64_t>({length, fileSize_, kMaxSegmentsBytes}));
        if (wanted <= valid_ || valid_ < bytes_.size())
            return sdk_status::kOk;  // no more to read, or the whole file is in already
        bytes_.resize(wanted, 0);
        const SdkStatus status = source_.ReadImageData(index_, wanted - valid_, bytes_.data() + valid_, 0, valid_, 0);
        if (status != 0) {
            bytes_.resize(valid_);
            return status;
        }
        valid_ = wanted;
        return sdk_status::kOk;
    }

    // The segments in front of a JPEG file's Exif block (a large Photoshop segment among them)
    // may reach past the first bytes: the file is read on, segment by segment, until its
    // Exif block is in with as many bytes of its TIFF structure as the probe reads of a file
    // that starts with one. A file that is no JPEG file, or whose segments break off before
    // an Exif block, is left as read.
    SdkStatus ReachExifSegment()
    {
        if (valid_ < 4 || bytes_[0] != kMarkerStart || bytes_[1] != kStartOfImage) return sdk_status::kOk;
        for (uint64_t p = 2;;) {
            if (p + 4 > valid_) {
                if (const SdkStatus status = ReadOn(p + SdkImageBase::kProbeBytes); status != 0) return status;
                if (p + 4 > valid_) return sdk_status::kOk;
            }
            const uint8_t marker = bytes_[p + 1];
            if (bytes_[p] != kMarkerStart || marker == kStartOfScan || marker == kEndOfImage) return sdk_status::kOk;
            if (marker == kExifSegment) return ReadOn(p + kExifHeadBytes + SdkImageBase::kProbeBytes);
            p += 2 + uint64_t{Platform::LoadBig16(&bytes_[p + 2])};
        }
    }

    SdkStatus TestJpeg()
    {
        const bool jpeg = ScanJpegMarkers(bytes_.data(), valid_, false, markers_) == 0;
        if (!jpeg) {
            markers_.jpegOffset = 0;
            return kind_ == kKindJpeg ? sdk_status::kNoJpegMarkers : sdk_status::kOk;
        }
        if (kind_ != kKindJpeg) {
            kind_ = kKindJpeg;
            sdk_status::Ignore(source_.SetImageKind(index_, kKindJpeg),
                               "a source that keeps no kinds finds the JPEG again at the next open");
        }
        return sdk_status::kOk;
    }

    // Families 1 to 3 keep their header in front of the raw data: its length is stored at
    // bytes 8 to 11, or, where that word is 0, is where the raw data starts.
    SdkStatus ReadWholeHeader()
    {
        uint32_t length = 0;
        if (const SdkStatus status = GetHeaderLength(Tiff(), TiffLength(), length); status != 0) return status;
        if (length == 0) {
            if (facts_.family < 1 || facts_.family > 3) return sdk_status::kFileCorrupt;
            if (const SdkStatus status = FindRasterStart(Tiff(), TiffLength(), length); status != 0) return status;
            const uint64_t available = fileSize_ - markers_.jpegOffset;
            length = static_cast<uint32_t>(std::min<uint64_t>({length, SdkImageBase::kMaxHeaderLength, available}));
        }
        const uint64_t size = uint64_t{length} + markers_.jpegOffset + 4;
        if (const SdkStatus status = ReadHead(static_cast<uint32_t>(size)); status != 0) return status;
        return ParseFileHeader(Tiff(), TiffLength(), kind_, facts_);
    }

    SdkSource& source_;
    int32_t index_;
    int32_t kind_;
    uint64_t fileSize_ = 0;
    std::vector<uint8_t> bytes_;
    uint32_t valid_ = 0;
    JpegMarkers markers_;
    FileHeaderFacts facts_;
};

SdkStatus FinishStatus(SdkStatus status, int32_t kind)
{
    if (status == sdk_status::kBeyondHeader) status = sdk_status::kFileCorrupt;
    return status != 0 && kind == kKindJpeg ? MapImageError(status) : status;
}

}  // namespace

SdkStatus SdkImageBase::CreateForFile(SdkSource& source, int32_t index, int32_t kind, SdkImageDescriptor* descriptor,
                                      const SdkDriverSettings* settings, SdkSourceDescriptor* sourceDescriptor,
                                      std::unique_ptr<SdkImageBase>& image, const SdkImageEntry& entry)
{
    image.reset();
    if (descriptor == nullptr) return sdk_status::kInvalid;
    HeaderProbe probe(source, index, kind);
    SdkStatus status = sdk_status::kOk;
    try {
        status = probe.Run();
        if (status == 0) {
            const SdkImageClassChoice choice =
                ChooseImageClass(probe.Facts().family, probe.Kind(), probe.Facts().fileVersion);
            const SdkImageCreator create = choice.status == 0 ? FindImageCreator(choice.imageClass) : nullptr;
            if (choice.status != 0)
                status = choice.status;
            else if (create == nullptr)
                status = sdk_status::kNotSupported;
            else if (!(image = create(sourceDescriptor, settings)))
                status = sdk_status::kFileNoMemory;
        }
        if (status == 0 && probe.Kind() == kKindJpeg)
            status = image->ParseJpegMarkers(probe.Bytes().data(), probe.Valid(), true);
        if (status == 0) {
            descriptor->family = probe.Facts().family;
            descriptor->modelId = probe.Facts().modelId;
            image->info_.family = probe.Facts().family;
            const uint32_t offset = probe.JpegOffset();
            status = image->Open(index, descriptor, probe.Bytes().data() + offset, probe.Valid() - offset, entry);
        }
    } catch (const std::bad_alloc&) {
        status = sdk_status::kFileNoMemory;
    }
    return FinishStatus(status, probe.Kind());
}

}  // namespace TethrixSdk
