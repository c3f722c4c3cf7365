#include "camera_images/export/ExportMetadata.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "camera_images/export/TiffBuilder.h"
#include "foundation/OrxErrp.h"
#include "imaging/Image.h"
#include "imaging/metadata/TiffTypeSize.h"

namespace PictavelCore {
namespace {

constexpr uint16_t kGPSPointer = 34853;
constexpr uint16_t kInteroperabilityPointer = 40965;
constexpr uint16_t kCFAPattern = 41730;
constexpr uint16_t kRelatedSoundFile = 40964;
constexpr uint16_t kISOSpeed = 34855;
constexpr uint16_t kExposureIndex = 41493;
constexpr uint16_t kCopyright = 33432;
constexpr uint16_t kDateTimeOriginal = 36867;
constexpr uint16_t kDateTimeDigitized = 36868;
constexpr size_t kMaxCopyrightBytes = 128;

uint32_t Inline(const void* bytes, size_t size) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, std::min<size_t>(size, 4));
    return value;
}

void SetUndefined(Exif& exif, uint16_t tag, const char (&bytes)[5]) {
    exif.SetEntry({tag, kTiffUndefined, 4, Inline(bytes, 4), nullptr});
}

}  // namespace

const char* const ExportMetadata::kSoftwareName = "TALVO PROFESSIONAL TLX Imagora 4.3.0.7 W";

ExportMetadata::ExportMetadata(Image* image) {
    if (image) iptc_.Assign(image->GetIPTCRecord());
}

ExportMetadata::~ExportMetadata() { exif_.Close(); }

void ExportMetadata::AddModelTag(TiffBuilder& builder, Image& image) {
    std::string model = image.GetCameraModel();
    if (model.empty()) model = "Unknown";
    if (image.GetCameraText() == "Talvo" && model.find("Talvo") == std::string::npos) model = "Talvo " + model;
    builder.AddASCII(272, model);
}

void ExportMetadata::AddSoundFileNames(Image& image) {
    if (exif_.HasTag(kRelatedSoundFile)) return;
    const std::vector<FilePathSpec> sounds = image.GetSounds();
    if (sounds.empty()) return;
    std::vector<char> names;
    for (const FilePathSpec& sound : sounds) {
        const std::string name = sound.GetName();
        if (name.empty()) return;
        names.insert(names.end(), name.begin(), name.end());
        names.push_back('\0');
    }
    if (sounds.size() > 1) names.push_back('\0');
    soundNames_ = names;
    // The count leaves out the last NUL.
    const size_t count = soundNames_.size() - 1;
    if (count < 2) return;
    ExifEntry entry{kRelatedSoundFile, kTiffAscii, uint32_t(count), 0, nullptr};
    if (count <= 4)
        entry.value = Inline(soundNames_.data(), count);
    else
        entry.data = reinterpret_cast<const uint8_t*>(soundNames_.data());
    exif_.SetEntry(entry);
}

void ExportMetadata::LoadSource(Image& image) {
    // A source that cannot be read leaves the block with the export's own entries only.
    try {
        exif_.Open(image.GetPath());
    } catch (const OrxErrp& e) {
        if (e->GetCode() < 1800 || e->GetCode() >= 1900) throw;
        exif_.Close();
    }
}

void ExportMetadata::AddExportEntries(const ExifRequest& request) {
    const bool threeSamplesOrJpeg = request.samplesPerPixel == 3 || request.kind == kJpeg;
    exif_.SetPixelDimensions(uint32_t(std::max<int64_t>(request.output.Width(), 0)),
                             uint32_t(std::max<int64_t>(request.output.Height(), 0)));
    exif_.SetResolution(float(request.resolution), float(request.resolution), request.tiffUnit);
    SetUndefined(exif_, 36864, "0221");
    if (threeSamplesOrJpeg) {
        const uint8_t components[4] = {1, 2, 3, 0};
        exif_.SetEntry({37121, kTiffUndefined, 4, Inline(components, 4), nullptr});
    }
    SetUndefined(exif_, 40960, "0100");
    exif_.SetEntry({40961, kTiffShort, 1, threeSamplesOrJpeg ? 1u : 65535u, nullptr});
    // The builder puts the interoperability IFD's offset in its place.
    if (request.kind == kJpeg) exif_.SetEntry({kInteroperabilityPointer, kTiffLong, 1, 0, nullptr});
}

// ISO speed from the exposure index when the source has none.
void ExportMetadata::AddISOSpeedFromExposureIndex() {
    ExifEntry index;
    if (exif_.HasTag(kISOSpeed) || exif_.GetEntry(kExposureIndex, &index) != 0) return;
    int64_t speed = 0;
    switch (index.type) {
        case kTiffAscii:
        case kTiffUndefined:
            return;
        case kTiffRational:
        case kTiffSRational: {
            if (!index.data) return;
            uint32_t pair[2];
            std::memcpy(pair, index.data, sizeof pair);
            if (pair[0] == 0 || pair[1] == 0) return;
            speed = index.type == kTiffSRational ? int64_t(int32_t(pair[0])) / int32_t(pair[1])
                                                 : int64_t(pair[0]) / pair[1];
            break;
        }
        default:
            if (TiffValueBytes(index.type, index.count) > 4) return;
            speed = index.value;
            break;
    }
    if (speed == 0) return;
    const uint32_t value = uint32_t(std::clamp<int64_t>(speed, 0, std::numeric_limits<uint16_t>::max()));
    exif_.SetEntry({kISOSpeed, kTiffShort, 1, value, nullptr});
}

int32_t ExportMetadata::AddExifIFD(TiffBuilder& builder, int32_t ifd, Image& image, const ExifRequest& request) {
    const int32_t status = ReadExif(image, request);
    AddExifEntries(builder, ifd);
    return status;
}

int32_t ExportMetadata::ReadExif(Image& image, const ExifRequest& request) {
    LoadSource(image);
    AddExportEntries(request);
    // A source IFD that cannot be read costs only its own entries: what the other IFDs gave
    // and the export's own entries still make the Exif IFD, and its pointer never dangles.
    const int32_t status = exif_.ReadGroups(Exif::kAllButGPS);
    if (status != 0 && exif_.IsTiffSource()) exif_.ComputeAPEXValues();
    AddSoundFileNames(image);

    gpsPresent_ = false;
    if (exif_.HasTag(kGPSPointer)) {
        gpsPresent_ = exif_.IsGPSUsable();
        if (!gpsPresent_) exif_.RemoveTag(kGPSPointer);
    }
    std::string copyright;
    if (exif_.GetASCII(kCopyright, &copyright) == 0) copyright_ = copyright;
    const std::string date = image.GetDateText();
    if (!date.empty()) exif_.SetASCII(date, kDateTimeOriginal);
    AddISOSpeedFromExposureIndex();
    if (!exif_.HasTag(kDateTimeDigitized)) exif_.CopyEntry(kDateTimeDigitized, kDateTimeOriginal);

    if (request.kind == kJpeg) exif_.RemoveTag(1026);
    exif_.RemoveTag(kCFAPattern);
    // A TIFF file has no interoperability IFD: the source's pointer would name IFD 3, which is
    // the Exif IFD itself.
    if (request.kind == kTiff) exif_.RemoveTag(kInteroperabilityPointer);
    return status;
}

void ExportMetadata::AddExifEntries(TiffBuilder& builder, int32_t ifd) {
    AddEntriesToIFD(builder, ExifGroupEntries(), ifd);
}

// The Exif group of the entries as they stand, sorted by tag. (The block's own GetGroup would
// read a source whose reading failed once more, bringing back the entries removed here.)
std::vector<ExifEntry> ExportMetadata::ExifGroupEntries() const {
    std::vector<ExifEntry> entries;
    for (const ExifEntry& e : exif_.GetEntries())
        if (Exif::IsTagInGroup(e.tag, Exif::kExifGroup)) entries.push_back(e);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });
    return entries;
}

int32_t ExportMetadata::AddGPSIFD(TiffBuilder& builder, int32_t ifd) {
    if (!gpsPresent_ || !exif_.IsOpen()) return 0;
    exif_.ClearEntries();
    if (const int32_t status = exif_.ReadGroups(Exif::kReadGPS)) return status;
    std::vector<ExifEntry> entries;
    exif_.GetGroup(Exif::kGPSGroup, entries);
    AddEntriesToIFD(builder, entries, ifd);
    return 0;
}

void ExportMetadata::AddEntriesToIFD(TiffBuilder& builder, const std::vector<ExifEntry>& entries, int32_t ifd) {
    if (entries.empty()) return;
    builder.AddIFD(ifd);
    for (const ExifEntry& e : entries) {
        const void* data = TiffValueBytes(e.type, e.count) <= 4 ? static_cast<const void*>(&e.value) : e.data;
        TiffEntry entry{e.tag, e.type, e.count, data};
        builder.AddEntry(&entry);
    }
    builder.SetNextIFD(0);
}

void ExportMetadata::CopyrightToIPTC() {
    const uint8_t* block = nullptr;
    uint16_t blockLength = 0;
    if (!iptc_.GetBlock(block, blockLength)) return;
    int32_t index = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    for (bool more = iptc_.GetFirstDataSet(index, data, length); more;
         more = iptc_.GetNextDataSet(index, data, length)) {
        if (index != IPTCNAARecord2::kCopyrightNotice || !data || length == 0) continue;
        // IPTC data carries no NUL: the text is the dataset's length, or less at a NUL.
        const auto* text = reinterpret_cast<const char*>(data);
        const void* nul = std::memchr(text, 0, length);
        copyright_.assign(text, nul ? size_t(static_cast<const char*>(nul) - text) : length);
        return;
    }
    if (copyright_.empty()) return;
    iptc_.AddDataSet(IPTCNAARecord2::kCopyrightNotice, copyright_.data(),
                     uint32_t(std::min(copyright_.size(), kMaxCopyrightBytes)));
}

}  // namespace PictavelCore
