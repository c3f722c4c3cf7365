#pragma once
// One row of a table of IFD tags (SdkTiffReader::IfdTag, SdkTiffReader::MakerTag): the tag, or a run
// of tags that fill one array of the header element by element; the entry type it is read from;
// and the handler that fills the header. An entry of another type is passed over. The handlers
// both tables use are here; each table keeps its own beside its rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "raw_image/formats/SdkTiffHeader.h"
#include "raw_image/formats/SdkTiffReader.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

struct SdkTiffReader::TagRow {
    // What a handler works on: the entry the reader has read, where the entry stands, the records
    // it may fill, and the tag's place in its run.
    struct At {
        SdkTiffReader& reader;
        SdkTiffHeader& header;
        SdkResolutionInfo* resolution;
        SdkLookTable* looks;
        uint64_t position;
        uint32_t index;
    };
    using Handler = SdkStatus (*)(const At&);
    static constexpr uint16_t kAnyType = 0;

    uint16_t first = 0;
    Handler handle = nullptr;
    uint16_t type = kAnyType;  // the entry type the tag is read from
    uint16_t last = 0;         // the last tag of a run; 0 for a row of one tag
    uint16_t step = 1;         // the distance of the tags of a run

    constexpr uint16_t Last() const { return last == 0 ? first : last; }

    // Reads the entry the reader holds, whose tag is one of this row's.
    SdkStatus Read(SdkTiffReader& reader, SdkTiffHeader& header, SdkResolutionInfo* resolution, SdkLookTable* looks,
                   uint64_t position) const
    {
        if (type != kAnyType && reader.type_ != type) return sdk_status::kOk;
        const auto index = static_cast<uint32_t>(step == 1 ? reader.tag_ - first : (reader.tag_ - first) / step);
        return handle({reader, header, resolution, looks, position, index});
    }

    // The rows of the tags First to Last by tag, for a lookup without a search. A tag in two rows
    // does not compile, nor, for an index of every row, a tag outside the range.
    template <uint16_t First, uint16_t Last>
    class Index {
    public:
        enum Rows { kEveryRow, kRowsInRange };

        template <size_t N>
        constexpr Index(const TagRow (&rows)[N], Rows indexed) : rows_(rows)
        {
            static_assert(N < 255, "a row number must fit in a byte");
            for (size_t r = 0; r < N; ++r) {
                for (uint32_t tag = rows[r].first; tag <= rows[r].Last(); tag += rows[r].step) {
                    const bool inRange = tag >= First && tag <= Last;
                    if (!inRange && indexed == kEveryRow) throw "a tag outside the range of the index";
                    if (!inRange) continue;
                    if (rowOfTag_[tag - First] != 0) throw "a tag in two rows";
                    rowOfTag_[tag - First] = static_cast<uint8_t>(r + 1);
                }
            }
        }

        // The row of `tag`; null for a tag without one.
        constexpr const TagRow* Find(uint32_t tag) const
        {
            if (tag < First || tag > Last) return nullptr;
            const uint8_t row = rowOfTag_[tag - First];
            return row == 0 ? nullptr : &rows_[row - 1];
        }

    private:
        const TagRow* rows_;
        std::array<uint8_t, Last - First + 1> rowOfTag_{};  // row number + 1 of each tag; 0 for none
    };

protected:
    using H = SdkTiffHeader;

    // The part of the header a handler fills: the whole field, or the element of a field that
    // holds one per tag of the run.
    template <class Wanted, class Field>
    static Wanted& Slot(Field& field, uint32_t index)
    {
        if constexpr (std::is_same_v<Field, Wanted>)
            return field;
        else
            return field[index];
    }

    // The entry's value field in the type of the header's field (its low bits for a narrower one).
    template <auto Field>
    static SdkStatus Value(const At& at)
    {
        using Element = std::remove_all_extents_t<std::remove_reference_t<decltype(at.header.*Field)>>;
        Slot<Element>(at.header.*Field, at.index) = static_cast<Element>(at.reader.value_);
        return sdk_status::kOk;
    }

    // The entry's count and its value field, which is the offset of the data when they do not
    // fit in it.
    template <auto Count, auto Value>
    static SdkStatus CountAndValue(const At& at)
    {
        at.header.*Count = at.reader.count_;
        at.header.*Value = static_cast<std::remove_reference_t<decltype(at.header.*Value)>>(at.reader.value_);
        return sdk_status::kOk;
    }

    template <auto Field>
    static SdkStatus RationalAsFloat(const At& at)
    {
        SdkStatus result = sdk_status::kOk;
        Slot<float>(at.header.*Field, at.index) = at.reader.FirstRationalAsFloat(result);
        return result;
    }
};

}  // namespace TethrixSdk
