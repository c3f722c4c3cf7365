#include "tools/exif-source-gen/ExifSourceCatalog.h"

#include <stdexcept>

#include "platform/ByteOrder.h"
#include "sim/simraw/SimCompanions.h"

namespace exifgen {
namespace {

using R = std::pair<uint32_t, uint32_t>;

struct Segment {
    uint16_t marker;
    std::vector<uint8_t> bytes;  // marker, length and payload
};

// The segments of a JPEG up to its scan; the rest (scan and EOI) stays as one piece.
std::vector<Segment> SplitHeader(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& rest) {
    std::vector<Segment> out;
    size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        const uint16_t marker = Platform::LoadBig16(&jpeg[at]);
        if (marker == 0xFFDA) break;
        const size_t length = Platform::LoadBig16(&jpeg[at + 2]);
        out.push_back(
            {marker, std::vector<uint8_t>(jpeg.begin() + ptrdiff_t(at), jpeg.begin() + ptrdiff_t(at + 2 + length))});
        at += 2 + length;
    }
    rest.assign(jpeg.begin() + ptrdiff_t(at), jpeg.end());
    return out;
}

std::vector<uint8_t> App1(const std::vector<uint8_t>& tiff, size_t declaredLength = 0) {
    const size_t length = declaredLength ? declaredLength : tiff.size() + 8;
    if (length > 0xFFFF) throw std::length_error("an Exif block too large for APP1");
    std::vector<uint8_t> out{0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

std::vector<uint8_t> SmallJpeg() { return simraw::SimCompanions::Jpeg(16, 16, 7); }

void AddIfd0Basics(ExifTiffWriter& w, int ifd0) {
    w.Long(ifd0, 254, {0});
    w.Long(ifd0, 256, {64});
    w.Long(ifd0, 257, {48});
    w.Short(ifd0, 258, {16, 16, 16});
    w.Short(ifd0, 259, {1});
    w.Short(ifd0, 262, {2});
    w.Ascii(ifd0, 271, known::kMake);
    w.Ascii(ifd0, 272, known::kModel);
    w.Short(ifd0, 274, {1});
    w.Rational(ifd0, 282, {{300, 1}});
    w.Rational(ifd0, 283, {{300, 1}});
    w.Short(ifd0, 296, {2});
    w.Ascii(ifd0, 305, "Camera firmware 2.0.4");
    w.Ascii(ifd0, 306, "2026:03:14 09:27:00");
    w.Ascii(ifd0, 315, "A. Photographer");
    w.Rational(ifd0, 318, {{3127, 10000}, {3290, 10000}});
    w.Rational(ifd0, 319, {{64, 100}, {33, 100}, {30, 100}, {60, 100}, {15, 100}, {6, 100}});
    w.Rational(ifd0, 529, {{299, 1000}, {587, 1000}, {114, 1000}});
    w.Short(ifd0, 531, {1});
    w.Ascii(ifd0, 33432, known::kCopyright);
}

void AddExifIfd(ExifTiffWriter& w, int exif, bool exposureIndex) {
    w.Rational(exif, 33434, {{known::kExifExposure[0], known::kExifExposure[1]}});
    w.Rational(exif, 33437, {{56, 10}});
    w.Short(exif, 34850, {3});
    w.Bytes(exif, 36864, 7, {'0', '2', '2', '1'});
    w.Ascii(exif, 36867, known::kDateOriginal);
    w.Ascii(exif, 36868, "2026:03:14 09:26:54");
    w.Bytes(exif, 37121, 7, {1, 2, 3, 0});
    w.SRational(exif, 37380, {{-1, 3}});
    w.Rational(exif, 37381, {{40, 10}});
    w.Short(exif, 37383, {5});
    w.Short(exif, 37384, {0});
    w.Short(exif, 37385, {16});
    w.Rational(exif, 37386, {{80, 1}});
    w.Bytes(exif, 37510, 7, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'S', 't', 'u', 'd', 'i', 'o'});
    w.Bytes(exif, 40960, 7, {'0', '1', '0', '0'});
    w.Short(exif, 40961, {1});
    w.Long(exif, 40962, {64});
    w.Long(exif, 40963, {48});
    if (exposureIndex) w.Rational(exif, 41493, {{known::kExifExposureIndex[0], known::kExifExposureIndex[1]}});
    w.Short(exif, 41495, {2});
    w.Bytes(exif, 41728, 7, {3});
    w.Short(exif, 41985, {0});
    w.Short(exif, 41986, {1});
    w.Short(exif, 41987, {0});
    w.Short(exif, 41989, {80});
    w.Short(exif, 41990, {0});
}

void AddGpsIfd(ExifTiffWriter& w, int gps) {
    w.Bytes(gps, 0, 1, {2, 2, 0, 0});
    w.Ascii(gps, 1, "N");
    w.Rational(gps, 2, {{48, 1}, {8, 1}, {3000, 100}});
    w.Ascii(gps, 3, "E");
    w.Rational(gps, 4, {{11, 1}, {34, 1}, {1234, 100}});
    w.Bytes(gps, 5, 1, {0});
    w.Rational(gps, 6, {{520, 1}});
    w.Rational(gps, 7, {{9, 1}, {26, 1}, {53, 1}});
    w.Ascii(gps, 18, "WGS-84");
    w.Ascii(gps, 29, "2026:03:14");
}

// A plain TIFF with one IFD0 of the given entries count and a short Exif IFD.
ExifTiffWriter MinimalWriter(ByteOrder order, int& ifd0, int& exif) {
    ExifTiffWriter w(order);
    ifd0 = w.AddIfd();
    exif = w.AddIfd();
    w.Ascii(ifd0, 271, known::kMake);
    w.Pointer(ifd0, 34665, {exif});
    return w;
}

}  // namespace

std::vector<uint8_t> ExifSourceCatalog::TiffSource(const TiffSourceOptions& o) {
    ExifTiffWriter w(o.order);
    const int ifd0 = w.AddIfd();
    AddIfd0Basics(w, ifd0);

    if (o.privateIfd) {
        const int priv = w.AddIfd();
        w.Pointer(ifd0, 33424, {priv});
        w.Rational(priv, 33434, {{known::kPrivateExposure[0], known::kPrivateExposure[1]}});
        w.Rational(priv, 33437, {{known::kPrivateFNumber[0], known::kPrivateFNumber[1]}});
        w.Ascii(priv, 36867, known::kDateOriginal);
        if (!o.exposureIndexInIfd0)
            w.Rational(priv, 37397, {{known::kPrivateExposureIndex[0], known::kPrivateExposureIndex[1]}});
    }
    if (o.exposureIndexInIfd0)
        w.Rational(ifd0, 37397, {{known::kPrivateExposureIndex[0], known::kPrivateExposureIndex[1]}});

    const int exif = w.AddIfd();
    w.Pointer(ifd0, 34665, {exif});
    AddExifIfd(w, exif, !o.exposureIndexInIfd0);
    if (o.interop) {
        const int interop = w.AddIfd();
        w.Pointer(exif, 40965, {interop});
        w.Ascii(interop, 1, "R98");
        w.Bytes(interop, 2, 7, {'0', '1', '0', '0'});
    }
    if (o.gps) {
        const int gps = w.AddIfd();
        w.Pointer(ifd0, 34853, {gps});
        AddGpsIfd(w, gps);
    }
    if (o.subIfds > 0) {
        std::vector<int> subs;
        for (int i = 0; i < o.subIfds; ++i) {
            const int sub = w.AddIfd();
            subs.push_back(sub);
            w.Long(sub, 254, {1});
            w.Long(sub, 256, {uint32_t(32 >> i)});
            w.Long(sub, 257, {uint32_t(24 >> i)});
        }
        // TIFF/EP tags that move to their Exif numbers; the third SubIFD is never read.
        w.Bytes(subs[0], 33422, 1, {0, 1, 1, 2});
        if (subs.size() > 1) w.Short(subs[1], 37392, {3});
        if (subs.size() > 2) w.Short(subs[2], 37390, {4000});
        w.Pointer(ifd0, 330, subs);
        if (o.firstSubIfdAt != 0) w.PlaceAt(subs[0], o.firstSubIfdAt);
    }
    return w.Build();
}

std::vector<uint8_t> ExifSourceCatalog::JpegSource(const std::vector<uint8_t>& tiff, JpegLayout layout) {
    std::vector<uint8_t> rest;
    const auto segments = SplitHeader(SmallJpeg(), rest);
    std::vector<uint8_t> out{0xFF, 0xD8};
    const auto app1 = App1(tiff);
    bool placed = false;
    if (layout == JpegLayout::kApp1First) {
        out.insert(out.end(), app1.begin(), app1.end());
        placed = true;
    }
    for (const Segment& s : segments) {
        if (s.marker == 0xFFE0 && layout != JpegLayout::kApp0ThenApp1) continue;
        out.insert(out.end(), s.bytes.begin(), s.bytes.end());
        const bool after = (layout == JpegLayout::kApp0ThenApp1 && s.marker == 0xFFE0) ||
                           (layout == JpegLayout::kDqtThenApp1 && s.marker == 0xFFDB);
        if (after && !placed) {
            out.insert(out.end(), app1.begin(), app1.end());
            placed = true;
        }
    }
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::vector<uint8_t> ExifSourceCatalog::Ifd0At(uint32_t offset) {
    int ifd0 = 0, exif = 0;
    ExifTiffWriter w = MinimalWriter(ByteOrder::kLittle, ifd0, exif);
    w.Short(exif, 40961, {1});
    w.SetIfd0Offset(offset);
    return w.Build();
}

std::vector<uint8_t> ExifSourceCatalog::ExifIfdBeyondBuffer() {
    int ifd0 = 0, exif = 0;
    ExifTiffWriter w = MinimalWriter(ByteOrder::kBig, ifd0, exif);
    w.Short(exif, 40961, {1});
    w.PlaceAt(exif, 1200000);
    w.PadTo(1500000);
    return w.Build();
}

std::vector<uint8_t> ExifSourceCatalog::ManyEntries(uint32_t count, ByteOrder order) {
    int ifd0 = 0, exif = 0;
    ExifTiffWriter w = MinimalWriter(order, ifd0, exif);
    for (uint32_t i = 0; i < count; ++i) w.Short(exif, uint16_t(50000 + i), {uint16_t(i)});
    return w.Build();
}

// An Exif IFD whose values lie beyond the file: each such entry is left out, the rest read.
std::vector<uint8_t> ExifSourceCatalog::ValuesPastBuffer() {
    auto build = [](uint32_t tailOffset) {
        int ifd0 = 0, exif = 0;
        ExifTiffWriter w = MinimalWriter(ByteOrder::kLittle, ifd0, exif);
        w.Raw(exif, 33434, 5, 1, 0xFFFFFFF0u);   // exposure time far out
        w.Raw(exif, 36867, 2, 20, 0x7FFFFFFFu);  // a date far out
        w.Raw(exif, 37510, 7, 64, tailOffset);   // 64 bytes claimed where 32 are left
        w.Short(exif, 40961, {1});               // one entry that reads
        return w.Build();
    };
    const size_t size = build(0).size();
    return build(uint32_t(size - 32));
}

std::vector<uint8_t> ExifSourceCatalog::OverflowingCounts() {
    int ifd0 = 0, exif = 0;
    ExifTiffWriter w = MinimalWriter(ByteOrder::kBig, ifd0, exif);
    w.Raw(exif, 33434, 5, 0x20000001u, 16);  // 8 x count passes 32 bits
    w.Raw(exif, 37510, 7, 0xFFFFFFFFu, 16);
    w.Raw(exif, 37386, 12, 0x40000000u, 16);
    w.Short(exif, 40961, {1});
    return w.Build();
}

std::vector<uint8_t> ExifSourceCatalog::ZeroRationals(bool zeroNumerators) {
    ExifTiffWriter w(ByteOrder::kBig);
    const int ifd0 = w.AddIfd();
    const int priv = w.AddIfd();
    w.Ascii(ifd0, 271, known::kMake);
    w.Pointer(ifd0, 33424, {priv});
    if (zeroNumerators) {
        w.Rational(priv, 33434, {{0, 125}});
        w.Rational(priv, 33437, {{0, 1}});
        w.Rational(priv, 37397, {{0, 1}});
    } else {
        w.Rational(priv, 33434, {{1, 0}});
        w.Rational(priv, 33437, {{8, 0}});
        w.Rational(priv, 37397, {{100, 0}});
    }
    return w.Build();
}

std::vector<uint8_t> ExifSourceCatalog::GpsRationalCount(uint32_t count) {
    ExifTiffWriter w(ByteOrder::kLittle);
    const int ifd0 = w.AddIfd();
    const int gps = w.AddIfd();
    w.Ascii(ifd0, 271, known::kMake);
    w.Pointer(ifd0, 34853, {gps});
    w.Ascii(gps, 1, "N");
    std::vector<R> values(count, R{1, 1});
    w.Rational(gps, 2, values);
    return w.Build();
}

std::vector<uint8_t> ExifSourceCatalog::ShortApp1() {
    std::vector<uint8_t> rest;
    const auto segments = SplitHeader(SmallJpeg(), rest);
    std::vector<uint8_t> out{0xFF, 0xD8};
    // "Exif" 00 00 and only four bytes of a TIFF header.
    const std::vector<uint8_t> app1{0xFF, 0xE1, 0x00, 0x0C, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    out.insert(out.end(), app1.begin(), app1.end());
    for (const Segment& s : segments) out.insert(out.end(), s.bytes.begin(), s.bytes.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::vector<uint8_t> ExifSourceCatalog::FirstBytes(size_t size) {
    TiffSourceOptions options;
    auto bytes = TiffSource(options);
    bytes.resize(size);
    return bytes;
}

std::vector<NamedSource> ExifSourceCatalog::All() {
    std::vector<NamedSource> out;
    TiffSourceOptions ii;
    TiffSourceOptions mm;
    mm.order = ByteOrder::kBig;
    mm.subIfds = 3;
    mm.interop = true;
    TiffSourceOptions epInIfd0 = mm;
    epInIfd0.exposureIndexInIfd0 = true;
    epInIfd0.privateIfd = false;
    const auto iiTiff = TiffSource(ii);
    const auto mmTiff = TiffSource(mm);
    out.push_back({"source_ii.tif", iiTiff});
    out.push_back({"source_mm.tif", mmTiff});
    out.push_back({"source_mm_ep_ifd0.tif", TiffSource(epInIfd0)});
    out.push_back({"source_app1_first.jpg", JpegSource(iiTiff, JpegLayout::kApp1First)});
    out.push_back({"source_app0_app1.jpg", JpegSource(mmTiff, JpegLayout::kApp0ThenApp1)});
    out.push_back({"broken_dqt_first.jpg", JpegSource(iiTiff, JpegLayout::kDqtThenApp1)});
    out.push_back({"broken_ifd0_zero.tif", Ifd0At(0)});
    out.push_back({"broken_ifd0_past_end.tif", Ifd0At(0x10000)});
    out.push_back({"broken_exif_ifd_beyond_buffer.tif", ExifIfdBeyondBuffer()});
    out.push_back({"broken_1001_entries.tif", ManyEntries(1001, ByteOrder::kLittle)});
    out.push_back({"broken_values_past_buffer.tif", ValuesPastBuffer()});
    out.push_back({"broken_overflowing_counts.tif", OverflowingCounts()});
    out.push_back({"broken_zero_numerators.tif", ZeroRationals(true)});
    out.push_back({"broken_zero_denominators.tif", ZeroRationals(false)});
    out.push_back({"broken_gps_rational_count5.tif", GpsRationalCount(5)});
    out.push_back({"broken_short_app1.jpg", ShortApp1()});
    for (size_t size = 0; size < 8; ++size)
        out.push_back({"broken_" + std::to_string(size) + "_bytes.tif", FirstBytes(size)});
    return out;
}

}  // namespace exifgen
