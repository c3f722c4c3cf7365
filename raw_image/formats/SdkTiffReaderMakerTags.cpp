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

    static SdkStatus Look(const At& at) { return at.reader.HandleLookEntry(at.looks); }

    // A look curve whose count and offset the header keeps too.
    template <auto Count, auto Offset>
    static SdkStatus LookWithData(const At& at)
    {
        if (const SdkStatus status = CountAndValue<Count, Offset>(at)) return status;
        return Look(at);
    }

    // A text of up to four bytes stands in the entry itself.
    static SdkStatus Text1001(const At& at)
    {
        at.header.Text1001 = at.reader.count_ <= 4 ? static_cast<uint32_t>(at.position + 8) : at.reader.value_;
        at.header.Text1001Count = at.reader.count_;
        return sdk_status::kOk;
    }

    // The place of the value is kept for its rewrite.
    static SdkStatus Value1002(const At& at)
    {
        at.header.Value1002 = static_cast<int32_t>(at.reader.value_);
        at.header.Value1002Pos = static_cast<uint32_t>(at.position + 8);
        return sdk_status::kOk;
    }

    // The offset of the first triple is kept too.
    static SdkStatus Triple2120(const At& at)
    {
        if (at.index == 0) at.header.Triple2120Offset = at.reader.value_;
        return at.reader.ReadThreeRationals(at.header.Triple2120[at.index]);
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
    static SdkStatus Value2350(const At& at)
    {
        at.header.Has2350 = 1;
        if (at.reader.type_ == kShort) at.header.Value2350 = at.reader.value_;
        return sdk_status::kOk;
    }

    static SdkStatus Flag3125(const At& at)
    {
        at.header.Flag3125 = at.reader.value_ != 0 ? 1 : 0;
        return sdk_status::kOk;
    }

    static constexpr uint16_t kFirstTag = 1001;
    static constexpr uint16_t kLastTag = 3693;
};

const SdkTiffReader::TagRow* SdkTiffReader::MakerTag::Find(uint32_t tag)
{
    static constexpr TagRow kRows[] = {
        {1001, &Text1001, kAscii},
        {1002, &Value1002},
        {1003, &Value<&H::Value1003>},
        {1004, &Value<&H::Value1004>},
        {1005, &Value<&H::Value1005>, kAnyType, 1008},
        {1009, &CountAndValue<&H::Text1009Count, &H::Text1009Offset>},
        {1010, &Value<&H::Short1010>},
        {1011, &RationalAsFloat<&H::Float1011>},
        {1012, &Value<&H::Short1012>},
        {1013, &Value<&H::Short1013>},
        {1018, &Value<&H::Short1018>},
        {1020, &Value<&H::Short1020>, kShort},
        {1021, &CountAndValue<&H::Block1021Count, &H::Block1021Offset>},
        {1022, &Value<&H::Value1022>},
        {1023, &Value<&H::Value1023>},
        {1026, &CountAndValue<&H::Data1026Count, &H::Data1026Offset>},
        {1033, &RationalFloats<&H::Floats1033, 8>},
        {1036, &AllSignedShorts<&H::Shorts1036>},
        {1039, &CountAndValue<&H::Data1039Count, &H::Data1039Value>, kSShort},
        {1040, &CountAndValue<&H::Data1040Count, &H::Data1040Value>, kSShort},
        {2000, &NineRationals<&H::Matrix2000>, kAnyType, 2003},
        {2004, &NineRationals<&H::Matrix2004>},
        {2010, &NineRationals<&H::Matrix2010>, kAnyType, 2014},
        {2020, &NineRationals<&H::Matrix2020>, kAnyType, 2025},
        {2120, &Triple2120, kAnyType, 2125},
        {2200, &RationalAsFloat<&H::Floats2200>, kAnyType, 2204},
        {2300, &NineRationals<&H::Matrix2300>},
        {2301, &CountAndValue<&H::Data2301Count, &H::Data2301Offset>, kShort},
        {2305, &CountAndValue<&H::Data2305Count, &H::Data2305Offset>},
        {2306, &RationalAsFloat<&H::Float2306>},
        {2310, &Value<&H::Short2310>, kShort},
        {2311, &CountAndValue<&H::Data2311Count, &H::Data2311Offset>},
        {2313, &Value<&H::Value2313>},
        {2315, &CountAndValue<&H::Data2315Count, &H::Data2315Value>, kShort},
        {2317, &CountAndValue<&H::Data2317Count, &H::Data2317Value>, kShort},
        {2318, &RationalAsFloat<&H::Float2318>},
        {2319, &Value<&H::Short2319>, kShort},
        {2320, &RationalFloats<&H::Floats2320, 2>, kAnyType, 2323},
        {2330, &Value<&H::Short2330>, kSShort},
        {2331, &Rational2331, kRational},
        {2340, &NineRationals<&H::Matrix2340>},
        {2341, &CountAndValue<&H::Data2341Count, &H::Data2341Offset>},
        {2350, &Value2350},
        {2351, &SignedShorts<&H::Shorts2351>, kSShort},
        {2352, &Value<&H::Value2352>, kShort},
        {2353, &Value<&H::Value2353>, kShort},
        {2354, &Value<&H::Value2354>, kShort},
        {2355, &SignedShorts<&H::Shorts2355>, kShort},
        {2356, &Value<&H::Value2356>, kShort},
        {2357, &Value<&H::Value2357>, kShort},
        {2400, &Value<&H::Value2400>},
        {2401, &Value<&H::Value2401>},
        {2402, &Value<&H::Value2402>},
        {2403, &Value<&H::Value2403>},
        {2404, &CountAndValue<&H::Data2404Count, &H::Data2404Offset>},
        {2408, &CountAndValue<&H::Data2404Count, &H::Data2404Offset>},
        {2570, &CountAndValue<&H::Data2570Count, &H::Data2570Value>, kShort},
        {3100, &CountAndValue<&H::Data3100Count, &H::Data3100Offset>},
        {3107, &CountAndValue<&H::Data3107Count, &H::Data3107Offset>},
        {3108, &CountAndValue<&H::Data3108Count, &H::Data3108Offset>},
        {3109, &Value<&H::Short3109>},
        {3110, &Value<&H::Short3110>},
        {3111, &Value<&H::Short3111>},
        {3122, &Value<&H::Value3122>},
        {3123, &Value<&H::Value3123>},
        {3124, &Value<&H::Value3124>},
        {3125, &Flag3125},
        {3131, &Value<&H::Value3131>, kShort},
        {3132, &Value<&H::Value3132>, kShort},
        {3142, &Value<&H::Short3142>},
        {3143, &Value<&H::Short3143>},
        {3144, &Value<&H::Short3144>},
        {3145, &Value<&H::Short3145>},
        {3146, &Value<&H::Short3146>},
        {3200, &Value<&H::Value3200>},
        {3502, &Value<&H::FileVersion>},
        {3601, &CountAndValue<&H::Data3601Count, &H::Data3601Offset>, kUndefined},
        {3602, &CountAndValue<&H::Data3602Count, &H::Data3602Offset>, kUndefined},
        {3604, &Value<&H::Value3604>, kLong},
        {3605, &CountAndValue<&H::Data3605Count, &H::Data3605Offset>},
        {3606, &CountAndValue<&H::Data3606Count, &H::Data3606Offset>, kShort},
        {3607, &CountAndValue<&H::Data3607Count, &H::Data3607Offset>},
        {3608, &CountAndValue<&H::Data3107Count, &H::Data3107Offset>},
        {3609, &CountAndValue<&H::Data3108Count, &H::Data3108Offset>},
        // Look curves 0 to 9; the first two keep their data's place in the header too.
        {3610, &LookWithData<&H::Data2341Count, &H::Data2341Offset>},
        {3611, &LookWithData<&H::Data3611Count, &H::Data3611Offset>},
        {3612, &Look, kAnyType, 3619},
        // Matrices 0 to 3 of the colour sets: the first of each pair shares its field with 2000 to 2003.
        {3620, &NineRationals<&H::Matrix2000>, kAnyType, 3650, 10},
        {3621, &NineRationals<&H::Matrix3621>, kAnyType, 3651, 10},
        {3660, &Look},  // the look names
        {3662, &Value<&H::Value3662>, kShort},
        {3670, &Look, kAnyType, 3679},  // the look transforms
        {3680, &Value<&H::Value3680>},
        {3681, &Value<&H::Value3681>},
        {3692, &Value<&H::Value3692>, kLong},
        {3693, &Value<&H::Value3693>, kLong},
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
