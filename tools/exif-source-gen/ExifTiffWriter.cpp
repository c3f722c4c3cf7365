#include "tools/exif-source-gen/ExifTiffWriter.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ByteOrder.h"

namespace exifgen {

int ExifTiffWriter::AddIfd() {
    ifds_.emplace_back();
    return int(ifds_.size()) - 1;
}

std::endian ExifTiffWriter::Order() const { return order_ == ByteOrder::kBig ? std::endian::big : std::endian::little; }

void ExifTiffWriter::Put16(std::vector<uint8_t>& out, uint16_t v) const { Platform::Append16(out, v, Order()); }

void ExifTiffWriter::Put32(std::vector<uint8_t>& out, uint32_t v) const { Platform::Append32(out, v, Order()); }

void ExifTiffWriter::Patch32(std::vector<uint8_t>& out, size_t at, uint32_t v) const {
    Platform::Store32(&out[at], v, Order());
}

void ExifTiffWriter::Bytes(int ifd, uint16_t tag, uint16_t type, const std::vector<uint8_t>& values) {
    Add(ifd, {tag, type, uint32_t(values.size()), values, {}, {}});
}

void ExifTiffWriter::Ascii(int ifd, uint16_t tag, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    Add(ifd, {tag, 2, uint32_t(bytes.size()), bytes, {}, {}});
}

void ExifTiffWriter::Short(int ifd, uint16_t tag, const std::vector<uint16_t>& values) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : values) Put16(bytes, v);
    Add(ifd, {tag, 3, uint32_t(values.size()), bytes, {}, {}});
}

void ExifTiffWriter::Long(int ifd, uint16_t tag, const std::vector<uint32_t>& values) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : values) Put32(bytes, v);
    Add(ifd, {tag, 4, uint32_t(values.size()), bytes, {}, {}});
}

void ExifTiffWriter::Rational(int ifd, uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& values) {
    std::vector<uint8_t> bytes;
    for (const auto& [n, d] : values) {
        Put32(bytes, n);
        Put32(bytes, d);
    }
    Add(ifd, {tag, 5, uint32_t(values.size()), bytes, {}, {}});
}

void ExifTiffWriter::SRational(int ifd, uint16_t tag, const std::vector<std::pair<int32_t, int32_t>>& values) {
    std::vector<uint8_t> bytes;
    for (const auto& [n, d] : values) {
        Put32(bytes, uint32_t(n));
        Put32(bytes, uint32_t(d));
    }
    Add(ifd, {tag, 10, uint32_t(values.size()), bytes, {}, {}});
}

void ExifTiffWriter::Pointer(int ifd, uint16_t tag, const std::vector<int>& targets) {
    Add(ifd, {tag, 4, uint32_t(targets.size()), std::vector<uint8_t>(targets.size() * 4, 0), targets, {}});
}

void ExifTiffWriter::Raw(int ifd, uint16_t tag, uint16_t type, uint32_t count, uint32_t field) {
    Add(ifd, {tag, type, count, {}, {}, field});
}

std::vector<uint8_t> ExifTiffWriter::Build() const {
    std::vector<uint8_t> out;
    if (order_ == ByteOrder::kBig)
        out = {'M', 'M', 0, 42};
    else
        out = {'I', 'I', 42, 0};
    Put32(out, 0);

    std::vector<uint32_t> ifdOffsets(ifds_.size(), 0);
    std::vector<size_t> nextFields(ifds_.size(), 0);
    // Where the value (or the offset of the values) of each pointer field is.
    struct PendingPointer {
        size_t at;
        std::vector<int> targets;
    };
    std::vector<PendingPointer> pointers;

    for (size_t i = 0; i < ifds_.size(); ++i) {
        const Ifd& ifd = ifds_[i];
        if (out.size() & 1) out.push_back(0);
        if (ifd.placeAt) {
            if (*ifd.placeAt < out.size()) throw std::logic_error("an IFD placed over earlier bytes");
            out.resize(size_t(*ifd.placeAt), 0);
        }
        ifdOffsets[i] = uint32_t(out.size());
        std::vector<Field> fields = ifd.fields;
        std::stable_sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
        Put16(out, uint16_t(fields.size()));
        std::vector<size_t> valueFields;
        for (const Field& f : fields) {
            Put16(out, f.tag);
            Put16(out, f.type);
            Put32(out, f.count);
            valueFields.push_back(out.size());
            if (f.rawField)
                Put32(out, *f.rawField);
            else if (f.bytes.size() <= 4) {
                std::vector<uint8_t> field = f.bytes;
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            } else
                Put32(out, 0);
        }
        nextFields[i] = out.size();
        Put32(out, 0);
        for (size_t k = 0; k < fields.size(); ++k) {
            const Field& f = fields[k];
            if (f.rawField) continue;
            size_t valueAt = valueFields[k];
            if (f.bytes.size() > 4) {
                if (out.size() & 1) out.push_back(0);
                Patch32(out, valueFields[k], uint32_t(out.size()));
                valueAt = out.size();
                out.insert(out.end(), f.bytes.begin(), f.bytes.end());
            }
            if (!f.targets.empty()) pointers.push_back({valueAt, f.targets});
        }
    }
    for (const PendingPointer& p : pointers)
        for (size_t k = 0; k < p.targets.size(); ++k) Patch32(out, p.at + 4 * k, ifdOffsets[size_t(p.targets[k])]);
    for (size_t i = 0; i < ifds_.size(); ++i)
        if (ifds_[i].next >= 0) Patch32(out, nextFields[i], ifdOffsets[size_t(ifds_[i].next)]);
    Patch32(out, 4, ifd0Override_ ? *ifd0Override_ : (ifds_.empty() ? 0 : ifdOffsets[0]));
    if (padTo_ > out.size()) out.resize(size_t(padTo_), 0);
    return out;
}

}  // namespace exifgen
