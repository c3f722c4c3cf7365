// The private tags of a maker IFD. Each has one row in the table of MakerTag::Find: the tag (or
// a run of tags that fill one array of the header, element by element), the entry type it is
// read from, and the handler that fills the header. An entry of another type is passed over.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "raw_image/formats/SdkLookTable.h"
#include "raw_image/formats/SdkTiffHeader.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "raw_image/formats/SdkTiffReaderTagRow.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct SdkTiffReader::MakerTag : TagRow {
    // The row of `tag`; null for a tag without one.
    static const TagRow* Find(uint32_t tag);

private:
    template <auto Field>
    static SdkStatus NineRationals(const At& at)
    {
        return at.reader.ReadNineRationals(Slot<int32_t[18]>(at.header.*Field, at.index));
    }

    // As many rationals as the entry counts, at most `Maximum`.
    template <auto Field, uint32_t Maximum>
    static SdkStatus RationalFloats(const At& at)
    {
        uint32_t count = at.reader.count_;
        return at.reader.ReadRationalFloats(Slot<float[Maximum]>(at.header.*Field, at.index), count, Maximum);
    }

    // As many signed shorts as the entry counts, at most the field's; the rest of the field is
    // cleared.
    template <auto Field>
    static SdkStatus SignedShorts(const At& at)
    {
        return ShortsInto(at, at.header.*Field, at.reader.count_);
    }

    // All the field's signed shorts, whatever the entry counts.
    template <auto Field>
    static SdkStatus AllSignedShorts(const At& at)
    {
        using Shorts = std::remove_reference_t<decltype(at.header.*Field)>;
        return ShortsInto(at, at.header.*Field, static_cast<uint32_t>(std::extent_v<Shorts>));
    }

    template <size_t N>
    static SdkStatus ShortsInto(const At& at, int16_t (&field)[N], uint32_t count)
    {
        uint16_t values[N] = {};
        const SdkStatus result = at.reader.ReadShorts(values, count, N);
        for (size_t i = 0; i < N; ++i) field[i] = static_cast<int16_t>(values[i]);
        return result;
    }

    // A run of tags that fills the field's elements from `First` on.
    template <auto Field, uint32_t First>
    static SdkStatus ValuesFrom(const At& at)
    {
        using Element = std::remove_all_extents_t<std::remove_reference_t<decltype(at.header.*Field)>>;
        (at.header.*Field)[First + at.index] = static_cast<Element>(at.reader.value_);
        return sdk_status::kOk;
    }

    static SdkStatus Look(const At& at) { return at.reader.HandleLookEntry(at.looks); }

    // A look curve whose count and offset the header keeps too.
    template <auto Count, auto Offset>
    static SdkStatus LookWithData(const At& at)
    {
        if (const SdkStatus status = CountAndValue<Count, Offset>(at)) return status;
        return Look(at);
    }

    // A text of up to four bytes stands in the entry itself.
    static SdkStatus TextAOffset(const At& at)
    {
        at.header.TextAOffset = at.reader.count_ <= 4 ? static_cast<uint32_t>(at.position + 8) : at.reader.value_;
        at.header.TextACount = at.reader.count_;
        return sdk_status::kOk;
    }

    // The place of the value is kept for its rewrite.
    static SdkStatus Extension3Value(const At& at)
    {
        at.header.Extension3Value = static_cast<int32_t>(at.reader.value_);
        at.header.Extension3ValuePos = static_cast<uint32_t>(at.position + 8);
        return sdk_status::kOk;
    }

    // The offset of the first triple is kept too.
    static SdkStatus PresetTriples(const At& at)
    {
        if (at.index == 0) at.header.PresetTriplesOffset = at.reader.value_;
        return at.reader.ReadThreeRationals(at.header.PresetTriples[at.index]);
    }

    // One rational read as its two longs, without a check of the denominator.
    static SdkStatus Rational2331(const At& at)
    {
        uint32_t values[2] = {};
        uint32_t count = std::min<uint32_t>(at.reader.count_, 1) * 2;
        const SdkStatus result = at.reader.ReadLongs(values, count, 2);
        at.header.Rational2331[0] = static_cast<int32_t>(values[0]);
        at.header.Rational2331[1] = static_cast<int32_t>(values[1]);
        return result;
    }

    // The tag counts as present whatever its type; its value only as a SHORT.
    static SdkStatus SharpenLevel(const At& at)
    {
        at.header.HasSharpenLevel = 1;
        if (at.reader.type_ == kShort) at.header.SharpenLevel = at.reader.value_;
        return sdk_status::kOk;
    }

    static SdkStatus AdjustmentUsable(const At& at)
    {
        at.header.AdjustmentUsable = at.reader.value_ != 0 ? 1 : 0;
        return sdk_status::kOk;
    }

    static constexpr uint16_t kFirstTag = 1001;
    static constexpr uint16_t kLastTag = 3693;
};

const SdkTiffReader::TagRow* SdkTiffReader::MakerTag::Find(uint32_t tag)
{
    static constexpr TagRow kRows[] = {
        {1001, &TextAOffset, kAscii},
        {1002, &Extension3Value},
        {1003, &Value<&H::ActiveLeft>},
        {1004, &Value<&H::ActiveTop>},
        {1005, &Value<&H::ActiveWidth>},
        {1006, &Value<&H::ActiveHeight>},
        {1007, &Value<&H::Value1007>},
        {1008, &Value<&H::Value1008>},
        {1009, &CountAndValue<&H::TextBCount, &H::TextBOffset>},
        {1010, &Value<&H::Extension10Value>},
        {1011, &RationalAsFloat<&H::Extension11Value>},
        {1012, &Value<&H::Extension12Value>},
        {1013, &Value<&H::Extension13Value>},
        {1018, &Value<&H::CaptureSetting>},
        {1020, &Value<&H::CaptureBalanceMode>, kShort},
        {1021, &CountAndValue<&H::SettingsRecordCount, &H::SettingsRecordOffset>},
        {1022, &Value<&H::UnusedCaptureValues>, kAnyType, 1023},
        {1026, &CountAndValue<&H::Data1026Count, &H::Data1026Offset>},
        {1033, &RationalFloats<&H::Floats1033, 8>},
        {1036, &AllSignedShorts<&H::BalanceValues>},
        {1039, &CountAndValue<&H::DarkColumnsCount, &H::DarkColumnsValue>, kSShort},
        {1040, &CountAndValue<&H::DarkRowsCount, &H::DarkRowsValue>, kSShort},
        {2000, &NineRationals<&H::Matrix2000>, kAnyType, 2003},
        {2004, &NineRationals<&H::Matrix2004>},
        {2010, &NineRationals<&H::Matrix2010>, kAnyType, 2014},
        {2020, &NineRationals<&H::Matrix2020>, kAnyType, 2025},
        {2120, &PresetTriples, kAnyType, 2125},
        {2200, &RationalAsFloat<&H::Floats2200>, kAnyType, 2204},
        {2300, &NineRationals<&H::Matrix2300>},
        {2301, &CountAndValue<&H::CameraToneTableCount, &H::CameraToneTableOffset>, kShort},
        {2305, &CountAndValue<&H::ToneTableCount, &H::ToneTableOffset>},
        {2306, &RationalAsFloat<&H::Float2306>},
        {2310, &Value<&H::DefectCount>, kShort},
        {2311, &CountAndValue<&H::DefectEntriesCount, &H::DefectEntriesOffset>},
        {2313, &Value<&H::ThumbnailTableSelect>},
        {2315, &CountAndValue<&H::ResponseTableCount, &H::ResponseTableValue>, kShort},
        {2317, &CountAndValue<&H::CurveTableCount, &H::CurveTableValue>, kShort},
        {2318, &RationalAsFloat<&H::Float2318>},
        {2319, &Value<&H::DefectLevelLimit>, kShort},
        {2320, &RationalFloats<&H::SensitivityPairs, 2>, kAnyType, 2323},
        {2330, &Value<&H::Short2330>, kSShort},
        {2331, &Rational2331, kRational},
        {2340, &NineRationals<&H::Matrix2340>},
        {2341, &CountAndValue<&H::DefaultToneTableCount, &H::DefaultToneTableOffset>},
        {2350, &SharpenLevel},
        {2351, &SignedShorts<&H::Shorts2351>, kSShort},
        {2352, &Value<&H::Value2352>, kShort},
        {2353, &Value<&H::Value2353>, kShort},
        {2354, &Value<&H::Value2354>, kShort},
        {2355, &SignedShorts<&H::Shorts2355>, kShort},
        {2356, &Value<&H::Value2356>, kShort},
        {2357, &Value<&H::Value2357>, kShort},
        {2400, &Value<&H::UnusedGainValues>, kAnyType, 2401},
        {2402, &Value<&H::GainBlockWidth>},
        {2403, &Value<&H::GainBlockHeight>},
        {2404, &CountAndValue<&H::GainBlocksCount, &H::GainBlocksOffset>},
        {2408, &CountAndValue<&H::GainBlocksCount, &H::GainBlocksOffset>},
        {2570, &CountAndValue<&H::DefectLimitsCount, &H::DefectLimitsValue>, kShort},
        {3100, &CountAndValue<&H::Data3100Count, &H::Data3100Offset>},
        {3107, &CountAndValue<&H::ToneEncodeTableCount, &H::ToneEncodeTableOffset>},
        {3108, &CountAndValue<&H::ToneDecodeTableCount, &H::ToneDecodeTableOffset>},
        {3109, &Value<&H::BlackPoint>},
        {3110, &Value<&H::ReferenceLevel>},
        {3111, &Value<&H::WhitePoint>},
        {3122, &Value<&H::ReferenceOverride>},
        {3123, &Value<&H::ChromaOffset1>},
        {3124, &Value<&H::ChromaOffset2>},
        {3125, &AdjustmentUsable},
        {3131, &Value<&H::MosaicThresholdH>, kShort},
        {3132, &Value<&H::MosaicThresholdV>, kShort},
        {3142, &ValuesFrom<&H::FurtherToneScale, 0>, kAnyType, 3143},
        {3144, &Value<&H::ToneChoice>},
        {3145, &ValuesFrom<&H::FurtherToneScale, 2>, kAnyType, 3146},
        {3200, &Value<&H::CalibrationRevision>},
        {3502, &Value<&H::FileVersion>},
        {3601, &CountAndValue<&H::NoiseProfileCount, &H::NoiseProfileOffset>, kUndefined},
        {3602, &CountAndValue<&H::NoiseKnotsCount, &H::NoiseKnotsOffset>, kUndefined},
        {3604, &Value<&H::NoiseRevision>, kLong},
        {3605, &CountAndValue<&H::Data3605Count, &H::Data3605Offset>},
        {3606, &CountAndValue<&H::Data3606Count, &H::Data3606Offset>, kShort},
        {3607, &CountAndValue<&H::Data3607Count, &H::Data3607Offset>},
        {3608, &CountAndValue<&H::ToneEncodeTableCount, &H::ToneEncodeTableOffset>},
        {3609, &CountAndValue<&H::ToneDecodeTableCount, &H::ToneDecodeTableOffset>},
        // Look curves 0 to 9; the first two keep their data's place in the header too.
        {3610, &LookWithData<&H::DefaultToneTableCount, &H::DefaultToneTableOffset>},
        {3611, &LookWithData<&H::CameraToneLookCount, &H::CameraToneLookOffset>},
        {3612, &Look, kAnyType, 3619},
        // Matrices 0 to 3 of the colour sets: the first of each pair shares its field with 2000 to 2003.
        {3620, &NineRationals<&H::Matrix2000>, kAnyType, 3650, 10},
        {3621, &NineRationals<&H::Matrix3621>, kAnyType, 3651, 10},
        {3660, &Look},  // the look names
        {3662, &Value<&H::FlatThreshold>, kShort},
        {3670, &Look, kAnyType, 3679},  // the look transforms
        {3680, &Value<&H::Value3680>},
        {3681, &Value<&H::Value3681>},
        {3692, &Value<&H::ChromaWeightScale>, kLong},
        {3693, &Value<&H::ChromaTransform>, kLong},
    };
    static constexpr Index<kFirstTag, kLastTag> kIndex(kRows, Index<kFirstTag, kLastTag>::kEveryRow);
    return kIndex.Find(tag);
}

SdkStatus SdkTiffReader::HandleMakerEntry(uint64_t entryPosition, SdkTiffHeader& header, SdkLookTable* looks)
{
    const TagRow* row = MakerTag::Find(tag_);
    return row == nullptr ? sdk_status::kOk : row->Read(*this, header, nullptr, looks, entryPosition);
}

SdkStatus SdkTiffReader::HandleLookEntry(SdkLookTable* looks)
{
    const uint32_t tag = tag_;
    if (!looks) return sdk_status::kOk;
    if (tag >= 3610 && tag <= 3619) {
        // The curve must lie in the valid bytes before anything is allocated.
        if (count_ >= 2 && !Fits(value_, 2 * uint64_t{count_})) {
            status_ = sdk_status::kBeyondHeader;
            return status_;
        }
        std::vector<uint16_t> curve;
        try {
            curve.resize(std::max<uint32_t>(count_, 1));
        } catch (const std::bad_alloc&) {
            return sdk_status::kFileNoMemory;
        }
        uint32_t count = count_;
        if (const SdkStatus result = ReadShorts(curve.data(), count, count_)) return result;
        // An empty curve leaves the look as it was.
        if (count_ == 0) return sdk_status::kOk;
        return looks->SetLookData(tag - 3610, std::move(curve));
    }
    if (tag == 3660) {
        // Up to four bytes of names sit in the entry itself, in file order.
        if (count_ <= 4) {
            uint8_t inlineBytes[4];
            for (int i = 0; i < 4; ++i)
                inlineBytes[i] = static_cast<uint8_t>(bigEndian_ ? value_ >> (24 - 8 * i) : value_ >> (8 * i));
            return looks->SetLookBlock(inlineBytes, count_);
        }
        if (!Fits(value_, count_)) {
            status_ = sdk_status::kBeyondHeader;
            return status_;
        }
        return looks->SetLookBlock(base_ + value_, count_);
    }
    // A transform is nine rationals; an entry of fewer is none.
    if (!HoldsRationals(9)) return sdk_status::kOk;
    std::unique_ptr<RationalMatrix> transform(new (std::nothrow) RationalMatrix{});
    if (!transform) return sdk_status::kFileNoMemory;
    const SdkStatus result = ReadNineRationals(transform->data());
    if (result != 0) return result;
    return looks->SetLookTransform(tag - 3670, std::move(transform));
}

}  // namespace TethrixSdk
