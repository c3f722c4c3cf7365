#pragma once
// Writes TIFF structures for Exif sources in either byte order: IFDs of typed entries, each
// IFD followed by its values, pointers from entries to other IFDs, and the means to break a
// file on purpose (raw value fields, an IFD placed far out, a chosen IFD0 offset, padding).
// Written for the Exif reader's tests; it shares no code with that reader.
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace exifgen {

enum class ByteOrder { kLittle, kBig };

class ExifTiffWriter {
public:
    explicit ExifTiffWriter(ByteOrder order) : order_(order) {}

    // A new IFD; returns its index. IFD 0 is the one the header names.
    int AddIfd();

    void Bytes(int ifd, uint16_t tag, uint16_t type, const std::vector<uint8_t>& values);
    void Ascii(int ifd, uint16_t tag, const std::string& text);
    void Short(int ifd, uint16_t tag, const std::vector<uint16_t>& values);
    void Long(int ifd, uint16_t tag, const std::vector<uint32_t>& values);
    void Rational(int ifd, uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& values);
    void SRational(int ifd, uint16_t tag, const std::vector<std::pair<int32_t, int32_t>>& values);
    // A LONG entry holding the offsets of the target IFDs (one target: the value itself).
    void Pointer(int ifd, uint16_t tag, const std::vector<int>& targets);
    // An entry whose value field is written as given, whatever type and count say.
    void Raw(int ifd, uint16_t tag, uint16_t type, uint32_t count, uint32_t field);

    void SetNext(int ifd, int next) { ifds_[size_t(ifd)].next = next; }
    // The IFD starts at this file offset (later than everything before it).
    void PlaceAt(int ifd, uint64_t offset) { ifds_[size_t(ifd)].placeAt = offset; }
    // The header names this offset instead of IFD 0's.
    void SetIfd0Offset(uint32_t offset) { ifd0Override_ = offset; }
    // Zero bytes after the last IFD up to this size.
    void PadTo(uint64_t size) { padTo_ = size; }

    std::vector<uint8_t> Build() const;

private:
    struct Field {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        std::vector<uint8_t> bytes;  // in the file's byte order
        std::vector<int> targets;    // IFDs whose offsets the value holds
        std::optional<uint32_t> rawField;
    };
    struct Ifd {
        std::vector<Field> fields;
        int next = -1;
        std::optional<uint64_t> placeAt;
    };

    std::endian Order() const;
    void Put16(std::vector<uint8_t>& out, uint16_t v) const;
    void Put32(std::vector<uint8_t>& out, uint32_t v) const;
    void Patch32(std::vector<uint8_t>& out, size_t at, uint32_t v) const;
    void Add(int ifd, Field field) { ifds_[size_t(ifd)].fields.push_back(std::move(field)); }

    ByteOrder order_;
    std::vector<Ifd> ifds_;
    std::optional<uint32_t> ifd0Override_;
    uint64_t padTo_ = 0;
};

}  // namespace exifgen
