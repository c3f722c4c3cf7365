// The tags any IFD may hold: the TIFF and Exif tags and the private ones beside them. Each has one
// row in the table of IfdTag::Find: the tag, the entry type it is read from, and the handler that
// fills the header or the resolution record. An entry of another type is passed over.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "raw_image/common/ImageUtilities.h"
#include "raw_image/formats/SdkTiffHeader.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/formats/SdkTiffReaderTagRow.h"
#include "raw_image/formats/SdkTiffTags.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct SdkTiffReader::IfdTag : TagRow {
    // The row of `tag`; null for a tag without one.
    static const TagRow* Find(uint32_t tag);

private:
    using R = SdkResolutionInfo;

    // As many shorts as the entry counts, at most the field's.
    template <auto Field>
    static SdkStatus Shorts(const At& at)
    {
        uint32_t count = at.reader.count_;
        return at.reader.ReadShorts(at.header.*Field, count, Extent<Field>());
    }

    // As many longs as the entry counts, at most the field's.
    template <auto Field>
    static SdkStatus Longs(const At& at)
    {
        uint32_t count = at.reader.count_;
        return at.reader.ReadLongs(at.header.*Field, count, Extent<Field>());
    }

    // At most `Maximum` bytes of text, as they stand (up to four in the entry itself).
    template <auto Field, uint32_t Maximum>
    static SdkStatus Text(const At& at)
    {
        uint32_t count = at.reader.count_;
        return TextInto<Field, Maximum>(at, count);
    }

    // A text whose count the header keeps too: the bytes taken, or 1 for an empty text.
    template <auto Field, uint32_t Maximum, auto Count>
    static SdkStatus CountedText(const At& at)
    {
        uint32_t count = at.reader.count_;
        const SdkStatus result = TextInto<Field, Maximum>(at, count);
        at.header.*Count = count;
        return result;
    }

    template <auto Field, uint32_t Maximum>
    static SdkStatus TextInto(const At& at, uint32_t& count)
    {
        static_assert(Maximum <= Extent<Field>(), "a text longer than its field");
        return at.reader.ReadAscii(at.header.*Field, count, Maximum, at.position);
    }

    template <auto Field>
    static constexpr uint32_t Extent()
    {
        return static_cast<uint32_t>(std::extent_v<std::remove_reference_t<decltype(std::declval<H&>().*Field)>>);
    }

    static SdkStatus ImageDescription(const At& at)
    {
        const SdkStatus result = CountedText<&H::ImageDescription, 512, &H::ImageDescriptionCount>(at);
        at.header.ImageDescriptionOffset = at.reader.value_;
        return result;
    }

    // A model text longer than four bytes may be followed by the file version, which must be one
    // the reader knows.
    static SdkStatus Model(const At& at)
    {
        const SdkStatus result = CountedText<&H::Model, 16, &H::ModelCount>(at);
        if (result == 0 && at.reader.count_ > 4) return at.reader.CheckFileVersion(at.reader.value_);
        return result;
    }

    // One rational pair and its offset, into the resolution record when one is asked for.
    template <auto Pair, auto Offset>
    static SdkStatus Resolution(const At& at)
    {
        if (!at.resolution) return sdk_status::kOk;
        uint32_t count = std::min<uint32_t>(at.reader.count_, 1);
        at.resolution->*Offset = at.reader.value_;
        return at.reader.ReadRationalPairs(at.resolution->*Pair, count, 1);
    }

    // The unit and the place of its value, kept for its rewrite.
    static SdkStatus ResolutionUnit(const At& at)
    {
        if (at.resolution) {
            at.resolution->ResolutionUnit = at.reader.value_;
            at.resolution->ResolutionUnitPos = static_cast<uint32_t>(at.position) + 8;
        }
        return sdk_status::kOk;
    }

    // The four bytes of the value field as they stand.
    static SdkStatus CfaPattern(const At& at)
    {
        if (at.reader.Fits(at.position + 8, 4))
            std::memcpy(&at.header.CFAPattern, at.reader.base_ + at.position + 8, 4);
        return sdk_status::kOk;
    }

    // One rational as its numerator and denominator; without one the header keeps its own.
    static SdkStatus ExposureTime(const At& at)
    {
        int32_t pair[2] = {at.header.ExposureTimeNum, at.header.ExposureTimeDen};
        uint32_t count = std::min<uint32_t>(at.reader.count_, 1);
        const SdkStatus result = at.reader.ReadRationalPairs(pair, count, 1);
        at.header.ExposureTimeNum = pair[0];
        at.header.ExposureTimeDen = pair[1];
        return result;
    }

    // Where the IPTC data lies and how long it is; the entry's place is kept for its rewrite.
    static SdkStatus Iptc(const At& at)
    {
        at.header.IptcOffset = at.reader.value_;
        const uint64_t bytes = uint64_t{at.reader.count_} * TiffTypeSize(at.reader.type_);
        at.header.IptcLength = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
        at.header.IptcEntryPos = static_cast<uint32_t>(at.position);
        return sdk_status::kOk;
    }

    // Only the entry's place is kept, for its rewrite.
    static SdkStatus SensingMethod(const At& at)
    {
        at.header.SensingMethodEntryPos = static_cast<uint32_t>(at.position);
        return sdk_status::kOk;
    }

    // 64 bytes, kept only when all could be read; the 1021 block lies 40 bytes into them.
    static SdkStatus Block65535(const At& at)
    {
        char block[64] = {};
        uint32_t count = at.reader.count_;
        const SdkStatus result = at.reader.ReadAscii(block, count, 64, at.position);
        if (result == 0) std::memcpy(at.header.Block65535, block, sizeof block);
        at.header.SettingsRecordOffset = at.reader.value_ + 40;
        at.header.SettingsRecordCount = 0;
        return result;
    }
};

const SdkTiffReader::TagRow* SdkTiffReader::IfdTag::Find(uint32_t tag)
{
    using namespace tiff_tag;
    static constexpr TagRow kRows[] = {
        {kNewSubfileType, &Value<&H::NewSubfileType>, kLong},
        {kImageWidth, &Value<&H::ImageWidth>},
        {kImageLength, &Value<&H::ImageLength>},
        {kBitsPerSample, &Shorts<&H::BitsPerSample>, kShort},
        {kCompression, &Value<&H::Compression>, kShort},
        {kPhotometricInterpretation, &Value<&H::PhotometricInterpretation>, kShort},
        {kImageDescription, &ImageDescription, kAscii},
        {kMake, &Text<&H::Make, 16>, kAscii},
        {kModel, &Model, kAscii},
        {kStripOffsets, &Longs<&H::StripOffsets>, kLong},
        {kSamplesPerPixel, &Value<&H::SamplesPerPixel>, kShort},
        {kRowsPerStrip, &Value<&H::RowsPerStrip>, kLong},
        {kStripByteCounts, &Longs<&H::StripByteCounts>, kLong},
        {kMinSampleValue, &Value<&H::MinSampleValue>, kShort},
        {kMaxSampleValue, &Value<&H::MaxSampleValue>, kShort},
        {kXResolution, &Resolution<&R::XResolution, &R::XResolutionOffset>},
        {kYResolution, &Resolution<&R::YResolution, &R::YResolutionOffset>},
        {kPlanarConfiguration, &Value<&H::PlanarConfiguration>, kShort},
        {kGrayResponseUnit, &Value<&H::GrayResponseUnit>, kShort},
        {kGrayResponseCurve, &CountAndValue<&H::GrayResponseCurveCount, &H::GrayResponseCurveOffset>, kShort},
        {kResolutionUnit, &ResolutionUnit},
        {kSoftware, &CountedText<&H::Software, 20, &H::SoftwareCount>, kAscii},
        {kDateTime, &Text<&H::DateTime, 20>, kAscii},
        {kArtist, &Text<&H::Artist, 32>, kAscii},
        {kSubIfds, &Longs<&H::SubIFDs>, kLong},
        {kModel2, &CountedText<&H::Model2, 20, &H::Model2Count>, kAscii},
        {kCfaPattern, &CfaPattern},
        {kMakerIfd, &Value<&H::MakerIfdOffset>},
        {kExposureTime, &ExposureTime},
        {kFNumber, &RationalAsFloat<&H::FNumber>},
        {kIptc, &Iptc},
        {kExposureProgram, &Value<&H::ExposureProgram>},
        {kExposureBiasValue, &RationalAsFloat<&H::ExposureBiasValue>},
        {kSubjectDistance, &RationalAsFloat<&H::SubjectDistance>},
        {kMeteringMode, &Value<&H::MeteringMode>},
        {kFlash, &Value<&H::Flash>},
        {kFocalLength, &RationalAsFloat<&H::FocalLength>},
        {kImageNumber, &Value<&H::ImageNumber>},
        {kExposureIndex, &RationalAsFloat<&H::ExposureIndex>},
        {kSensingMethod, &SensingMethod},
        {kBlock65535, &Block65535, kUndefined},
    };
    // Three ranges of tags, each by an index: the TIFF tags, the Exif tags with the private ones
    // among them, and the camera's block. The maker's private tags lie between the first two.
    using TiffTags = Index<kNewSubfileType, kSubIfds>;
    using ExifTags = Index<kModel2, kSensingMethod>;
    using BlockTags = Index<kBlock65535, kBlock65535>;
    static constexpr TiffTags kTiffTags(kRows, TiffTags::kRowsInRange);
    static constexpr ExifTags kExifTags(kRows, ExifTags::kRowsInRange);
    static constexpr BlockTags kBlockTags(kRows, BlockTags::kRowsInRange);
    constexpr auto find = [](uint32_t wanted) {
        if (wanted <= kSubIfds) return kTiffTags.Find(wanted);
        if (wanted <= kSensingMethod) return kExifTags.Find(wanted);
        return kBlockTags.Find(wanted);
    };
    static_assert(std::ranges::all_of(kRows, [&](const TagRow& row) { return find(row.first) == &row; }),
                  "every row in an index");
    return find(tag);
}

SdkStatus SdkTiffReader::HandleEntry(uint64_t entryPosition, SdkTiffHeader& header, SdkResolutionInfo* resolution,
                                     SdkLookTable* looks)
{
    const TagRow* row = IfdTag::Find(tag_);
    if (row == nullptr) return HandleMakerEntry(entryPosition, header, looks);
    return row->Read(*this, header, resolution, looks, entryPosition);
}

}  // namespace TethrixSdk
