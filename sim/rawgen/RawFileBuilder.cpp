#include "sim/rawgen/RawFileBuilder.h"

#include "platform/ByteOrder.h"
#include "sim/rawgen/CameraTagSets.h"
#include "sim/rawgen/LosslessJpegEncoder.h"
#include "sim/rawgen/MosaicPattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace rawgen {
namespace {

constexpr uint32_t kFamily0FirstIfd = 768;
// The IFDs and their values fill a fixed 2048-byte header; thumbnail and raw data follow.
constexpr uint32_t kFamily0HeaderBytes = 2048;
constexpr uint32_t kFamily0ValuesFrom = 8;
constexpr uint32_t kFamily0IfdBlockBytes = 256;

std::vector<int32_t> Triple(int32_t a, int32_t b, int32_t c) { return {a, 1, b, 1, c, 1}; }

}  // namespace

uint16_t Family0CurveValue(uint8_t code) { return static_cast<uint16_t>(uint32_t{code} * code * 4095 / (255 * 255)); }

uint8_t Family0Code(uint16_t sample)
{
    // The curve rises with the code, so one walk over the samples finds every nearest code.
    static const std::array<uint8_t, 4096> nearest = [] {
        std::array<uint8_t, 4096> table{};
        uint32_t code = 0;
        for (int32_t value = 0; value < 4096; ++value) {
            while (code < 255 && std::abs(Family0CurveValue(static_cast<uint8_t>(code + 1)) - value) <=
                                     std::abs(Family0CurveValue(static_cast<uint8_t>(code)) - value))
                ++code;
            table[static_cast<size_t>(value)] = static_cast<uint8_t>(code);
        }
        return table;
    }();
    return nearest[sample & 0x0FFF];
}

uint16_t V23CurveValue(uint8_t code) { return static_cast<uint16_t>(code * 16u); }

std::vector<int32_t> DiagonalMatrix(int32_t diagonal, int32_t denominator)
{
    std::vector<int32_t> pairs;
    for (int i = 0; i < 9; ++i) {
        pairs.push_back(i % 4 == 0 ? diagonal : 0);
        pairs.push_back(denominator);
    }
    return pairs;
}

RawFileBuilder RawFileBuilder::Family0Raw()
{
    RawFileOptions o;
    o.rawClass = RawClass::Family0;
    o.order = ByteOrder::II;
    o.model = "TLXE3";
    o.fileVersion = 0;
    return RawFileBuilder(o);
}

RawFileBuilder RawFileBuilder::RawV21(uint32_t version)
{
    RawFileOptions o;
    o.rawClass = RawClass::V21;
    o.model = "TLXB1C";
    o.fileVersion = version;
    return RawFileBuilder(o);
}

RawFileBuilder RawFileBuilder::RawV23(uint32_t version)
{
    RawFileOptions o;
    o.rawClass = RawClass::V23;
    o.model = "TLXA1C";
    o.fileVersion = version;
    o.versionTwoTags = version >= 0x02000000;
    return RawFileBuilder(o);
}

RawFileBuilder RawFileBuilder::RawV30(bool lossless)
{
    RawFileOptions o;
    o.rawClass = RawClass::V30;
    o.model = "TLXC1C";
    o.fileVersion = 0x03000000;
    o.lossless = lossless;
    return RawFileBuilder(o);
}

RawFileBuilder RawFileBuilder::Mode3Tiff()
{
    RawFileOptions o;
    o.rawClass = RawClass::Mode3;
    o.model = "TLXB2C";
    o.width = 640;
    o.height = 8;
    return RawFileBuilder(o);
}

RawFileBuilder& RawFileBuilder::MutateTiff(std::function<void(TiffBuilder&, const RawFileLayout&)> hook)
{
    tiffHooks_.push_back(std::move(hook));
    return *this;
}

RawFileBuilder& RawFileBuilder::MutateBytes(std::function<void(std::vector<uint8_t>&)> hook)
{
    byteHooks_.push_back(std::move(hook));
    return *this;
}

std::vector<uint8_t> RawFileBuilder::Build()
{
    tiff_ = TiffBuilder(options_.order);
    layout_ = RawFileLayout{};
    switch (options_.rawClass) {
    case RawClass::Family0:
        BuildFamily0();
        break;
    case RawClass::Mode3:
        BuildMode3();
        break;
    default:
        BuildRawClass();
        break;
    }
    for (auto& hook : tiffHooks_) hook(tiff_, layout_);
    std::vector<uint8_t> bytes = tiff_.Build();
    for (auto& hook : byteHooks_) hook(bytes);
    return bytes;
}

void RawFileBuilder::AddCommonTexts(TiffIfd& ifd)
{
    std::vector<uint8_t> model(options_.model.begin(), options_.model.end());
    model.resize(16, 0);
    // The text after the model field is where a newer file states its version.
    std::vector<uint8_t> trailer(options_.fileVersionText.begin(), options_.fileVersionText.end());
    trailer.resize(16, 0);
    model.insert(model.end(), trailer.begin(), trailer.end());
    ifd.AddBytes(272, kAscii, model);
    ifd.AddAscii(305, "tethrix rawgen 1");
    ifd.AddAscii(306, "2026:12:12 10:11:12");
    ifd.AddAscii(33405, options_.model + " body");
}

std::vector<uint8_t> RawFileBuilder::RawData()
{
    const uint32_t w = options_.width, h = options_.height;
    rawSamples_ = options_.samples.size() == static_cast<size_t>(w) * h ? options_.samples : MosaicSamples12(w, h);
    if (options_.scene) {
        SceneSpec recipe = *options_.scene;
        recipe.width = w;
        recipe.height = h;
        recipe.bits = 12;
        const Mosaic scene = SynthMosaic::Make(recipe, options_.sceneSeed);
        for (size_t i = 0; i < rawSamples_.size(); ++i)
            rawSamples_[i] = static_cast<uint16_t>(std::clamp<int32_t>(scene.samples[i], 0, 4095));
    }
    std::vector<uint8_t> data;
    if (options_.lossless) {
        // V23 data holds 8-bit codes at any precision; they stand for their curve values.
        if (options_.rawClass == RawClass::V23) {
            std::vector<uint16_t> codes;
            for (uint16_t& sample : rawSamples_) {
                codes.push_back(static_cast<uint16_t>(sample >> 4));
                sample = V23CurveValue(static_cast<uint8_t>(sample >> 4));
            }
            LosslessFrame frame{static_cast<int>(w / 2), static_cast<int>(h), 2, codes};
            LosslessOptions lossless;
            lossless.precision = 12;
            lossless.predictor = 1;
            lossless.restartInterval = options_.restartInterval;
            return EncodeLossless(frame, lossless);
        }
        // The frame borrows the samples for the encode: a real-size mosaic is tens of megabytes.
        LosslessFrame frame{static_cast<int>(w / 2), static_cast<int>(h), 2, std::move(rawSamples_)};
        LosslessOptions lossless;
        lossless.precision = 12;
        lossless.predictor = 1;
        lossless.restartInterval = options_.restartInterval;
        std::vector<uint8_t> encoded = EncodeLossless(frame, lossless);
        rawSamples_ = std::move(frame.samples);
        return encoded;
    }
    ByteWriter out(ByteOrder::MM);
    for (uint16_t& sample : rawSamples_) {
        if (options_.rawClass == RawClass::V23) {
            // Host-order 8-bit codes widened to 16 bits, expanded through the tag-291 curve;
            // the data then stands for the curve value of its code, not for the scene sample.
            const auto code = static_cast<uint8_t>(sample >> 4);
            out.U8(code);
            out.U8(0);
            sample = V23CurveValue(code);
        } else if (options_.rawClass == RawClass::V30 && options_.model.rfind("TLXA", 0) == 0) {
            // Family 2 keeps its 12-bit samples as they are, in host order.
            out.U8(static_cast<uint8_t>(sample & 0xFF));
            out.U8(static_cast<uint8_t>(sample >> 8));
        } else {
            out.U16(static_cast<uint16_t>(sample << 4));
        }
    }
    return out.Take();
}

void RawFileBuilder::BuildFamily0()
{
    const uint32_t w = options_.width, h = options_.height;
    const uint32_t tw = options_.thumbnailWidth, th = options_.thumbnailHeight;
    const uint32_t planes = options_.colourThumbnail ? 3 : 1;
    tiff_.FirstIfdAt(kFamily0FirstIfd);
    tiff_.BlobsFrom(kFamily0HeaderBytes);
    // The camera's own layout: IFD0's values in front of it, IFD0 alone in a 256-byte block.
    TiffIfd& ifd0 = tiff_.AddIfd().ValuesFrom(kFamily0ValuesFrom).ReserveBytes(kFamily0IfdBlockBytes);
    TiffIfd& sub0 = tiff_.AddIfd();
    TiffIfd& sub1 = tiff_.AddIfd();
    layout_.sub0 = 1;
    layout_.sub1 = 2;
    // The thumbnail (one grey plane, or red, green and blue planes) follows the header; the
    // raw mosaic is one companded byte a pixel, so the file has the SCSI camera's size.
    const size_t thumbnailBytes = static_cast<size_t>(tw) * th * planes;
    layout_.thumbnailBlob = tiff_.AddBlob(options_.thumbnail.size() == thumbnailBytes ? options_.thumbnail
                                          : options_.colourThumbnail                  ? ThumbnailPlanes(tw, th)
                                                                                      : GreyThumbnail(tw, th));
    const int iptcBlob = options_.iptc.empty() ? -1 : tiff_.AddBlob(options_.iptc);
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(w) * h);
    rawSamples_ = options_.samples.size() == static_cast<size_t>(w) * h ? options_.samples : MosaicSamples12(w, h);
    for (uint16_t& sample : rawSamples_) {
        const uint8_t code = Family0Code(sample);
        raw.push_back(code);
        sample = Family0CurveValue(code);
    }
    layout_.rawBlob = tiff_.AddBlob(raw, true);

    ifd0.Add(256, kLong, {tw}).Add(257, kLong, {th});
    std::string description = options_.description;
    if (description.empty()) description = "A" + std::to_string(options_.imageNumber);
    ifd0.AddAscii(270, description);
    ifd0.AddAscii(271, "Tethrix");
    std::vector<uint8_t> model(options_.model.begin(), options_.model.end());
    model.resize(16, 0);
    ifd0.AddBytes(272, kAscii, model);
    ifd0.AddRefs(273, {{TiffRef::Kind::Blob, layout_.thumbnailBlob}});
    ifd0.Add(279, kLong, {tw * th});
    std::vector<uint32_t> curve;
    for (uint32_t code = 0; code < 256; ++code) curve.push_back(Family0CurveValue(static_cast<uint8_t>(code)));
    ifd0.Add(291, kShort, curve);
    ifd0.AddAscii(305, "tethrix rawgen 1");
    ifd0.AddAscii(306, "2026:12:12 10:11:12");
    ifd0.AddRefs(330, {{TiffRef::Kind::Ifd, 1}, {TiffRef::Kind::Ifd, 2}});
    ifd0.AddAscii(33405, options_.model + " body");
    // Calibration block: 16-byte little-endian entries ended by a type-0 entry; the
    // process block sits at block byte 40, behind the end entry at byte 32.
    std::vector<uint8_t> calibration(64, 0);
    calibration[0] = 3;          // shading record: first to fourth values 0,
    calibration[12 + 2] = 0x10;  // fifth value 0x100000
    calibration[16] = 5;         // unpack level entry
    calibration[17] = 1;         // level 1
    calibration[40] = 0x01;      // process block: a checksum without contents
    if (options_.calibration.size() == calibration.size()) calibration = options_.calibration;
    if (!options_.processBlock.empty())
        std::copy(options_.processBlock.begin(),
                  options_.processBlock.begin() + std::min<size_t>(22, options_.processBlock.size()),
                  calibration.begin() + 40);
    ifd0.AddBytes(65535, kUndefined, calibration);
    if (iptcBlob >= 0) {
        ifd0.AddRefs(33723, {{TiffRef::Kind::Blob, iptcBlob}});
        ifd0.WriteCount(33723, static_cast<uint32_t>((options_.iptc.size() + 3) / 4));
    }
    ifd0.PadToEntries(9);

    // Sub-IFD 0 of a colour file holds the three thumbnail planes; that of a monochrome
    // file describes the raw data, as sub-IFD 1 does in both.
    auto describeRaw = [&](TiffIfd& ifd) {
        ifd.Add(256, kLong, {w}).Add(257, kLong, {h}).Add(277, kShort, {1});
        ifd.AddRefs(273, {{TiffRef::Kind::Blob, layout_.rawBlob}});
        ifd.Add(279, kLong, {w * h});
        ifd.AddRationals(282, {300, 1}).AddRationals(283, {300, 1}).Add(296, kShort, {2});
        ifd.PadToEntries(9);
    };
    if (options_.colourThumbnail) {
        const uint32_t plane = tw * th;
        sub0.Add(256, kLong, {tw}).Add(257, kLong, {th}).Add(277, kShort, {planes});
        sub0.AddRefs(273, {{TiffRef::Kind::Blob, layout_.thumbnailBlob, 0},
                           {TiffRef::Kind::Blob, layout_.thumbnailBlob, plane},
                           {TiffRef::Kind::Blob, layout_.thumbnailBlob, 2 * plane}});
        sub0.Add(279, kLong, {plane, plane, plane});
        sub0.PadToEntries(9);
    } else {
        describeRaw(sub0);
    }
    describeRaw(sub1);
}

// Colour data of a V21 file: four colour sets over 4096 with equal row sums, their neutral
// triples and brightness, sensitivities that match the exposure index, and a camera tone curve.
void RawFileBuilder::AddV21Colour(TiffIfd& maker)
{
    static const int32_t kSets[4][9] = {
        {5200, -800, -304, -600, 5000, -304, -200, -1100, 5396},
        {4800, -500, -204, -400, 4700, -204, -300, -900, 5296},
        {5000, -700, -204, -500, 4900, -304, -250, -1000, 5346},
        {5100, -750, -254, -550, 4950, -304, -220, -1050, 5366},
    };
    static const int32_t kOutput[9] = {4600, -400, -104, -300, 4500, -104, -100, -500, 4696};
    static const int32_t kTriples[6][3] = {{1400, 2400, 1800}, {900, 2400, 2600},  {1200, 2400, 2100},
                                           {1500, 2400, 1700}, {1300, 2400, 1900}, {1400, 2400, 1800}};
    const ModelColour* own = options_.colour ? &*options_.colour : nullptr;
    auto set = [&](size_t k) { return own ? own->sets[k].data() : kSets[k]; };
    auto over4096 = [](const int32_t* values) {
        std::vector<int32_t> pairs;
        for (int i = 0; i < 9; ++i) pairs.insert(pairs.end(), {values[i], 4096});
        return pairs;
    };
    for (uint16_t k = 0; k < 4; ++k) {
        maker.AddRationals(static_cast<uint16_t>(2020 + k), over4096(set(k)), kSRational);
        maker.AddRationals(static_cast<uint16_t>(2010 + k), over4096(set(k)), kSRational);
    }
    maker.AddRationals(2024, over4096(set(2)), kSRational);
    maker.AddRationals(2025, over4096(set(0)), kSRational);
    maker.AddRationals(2300, over4096(own ? own->output.data() : kOutput), kSRational);
    for (uint16_t k = 0; k < 6; ++k) {
        const int32_t* t = own ? own->triples[k].data() : kTriples[k];
        maker.AddRationals(static_cast<uint16_t>(2120 + k), Triple(t[0], t[1], t[2]));
    }
    static const int32_t kBrightness[5][2] = {{10, 10}, {12, 10}, {8, 10}, {11, 10}, {0, 1}};
    for (uint16_t k = 0; k < 5; ++k)
        maker.AddRationals(static_cast<uint16_t>(2200 + k), {kBrightness[k][0], kBrightness[k][1]});
    maker.AddRationals(2306, {150, 1});
    const auto index = static_cast<int32_t>(options_.develop.exposureIndex);
    for (uint16_t tag = 2320; tag <= 2323; ++tag) maker.AddRationals(tag, {index, 1, index, 1});
    std::vector<uint32_t> tone(4096);
    for (uint32_t i = 0; i < 4096; ++i) tone[i] = i * (2 * 4095 - i) / 4095;
    maker.Add(2301, kShort, tone);
    maker.Add(2330, kSShort, {7});
    maker.AddRationals(2331, {5, 7});
}

// Values between knots on straight lines (integer, truncating), over `length` entries.
static std::vector<uint16_t> Knotted(size_t length, std::vector<std::pair<int32_t, int32_t>> knots)
{
    std::vector<uint16_t> table(length, 0);
    for (size_t k = 0; k + 1 < knots.size(); ++k) {
        const auto [x0, y0] = knots[k];
        const auto [x1, y1] = knots[k + 1];
        for (int32_t x = x0; x <= x1 && x < static_cast<int32_t>(length); ++x)
            table[static_cast<size_t>(x)] = static_cast<uint16_t>(y0 + (y1 - y0) * (x - x0) / std::max(x1 - x0, 1));
    }
    return table;
}

std::vector<uint16_t> V23Table(uint16_t tag, bool versionTwo)
{
    switch (tag) {
    case 3100: {
        std::vector<uint16_t> bytes = Knotted(1024, {{0, 0}, {64, 70}, {256, 150}, {1023, 255}});
        return bytes;
    }
    case 3605:
        return Knotted(4096, {{0, 0}, {284, 1136}, {1024, 2551}, {4095, 4081}});
    case 3606:
        return Knotted(4096, {{0, 0}, {1152, 288}, {2048, 649}, {3072, 1642}, {4095, 4095}});
    case 3607:
        return Knotted(4096, {{0, 0}, {64, 5491}, {1024, 30662}, {4095, 65535}});
    case 3608: {
        std::vector<uint16_t> table(4096);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = versionTwo ? static_cast<uint16_t>(std::floor(1000.0 * std::log10(i + 1.0) + 0.5))
                                  : static_cast<uint16_t>(i * 3612 / 4095);
        return table;
    }
    case 3609: {
        std::vector<uint16_t> table(3613);
        for (size_t j = 0; j < table.size(); ++j)
            table[j] = versionTwo ? static_cast<uint16_t>(std::floor(std::pow(10.0, j / 1000.0) + 0.5) - 1)
                                  : static_cast<uint16_t>(j * 4095 / 3612);
        return table;
    }
    case 3610:
        return Knotted(4096, {{0, 0}, {256, 900}, {1024, 2300}, {4095, 4095}});
    case 3611:
        return Knotted(4096, {{0, 0}, {64, 300}, {512, 1800}, {2048, 3500}, {4095, 4095}});
    default:
        return {};
    }
}

std::array<int32_t, 9> V23Matrix(int kind, int set)
{
    const int32_t s = set * 40;
    switch (kind) {
    case 0:
        return {5000 + s, -700, -204 - s, -500, 4900 + s, -304 - s, -250, -1000, 5346};
    case 1:
        return {4700 - s, -300, -304 + s, -400, 4800, -304, -150, -800 + s, 5046 - s};
    case 2:
        return {4096 + s, -20, -20 - s, -30, 4126 + s, -30 - s, -10, -50, 4156};
    default:
        return {4600, -400, -104, -300, 4500, -104, -100, -500, 4696};
    }
}

std::array<int32_t, 3> V23Triple(int set)
{
    static const int32_t kTriples[6][3] = {{2650, 2568, 2480}, {2610, 2568, 2560}, {2700, 2568, 2420},
                                           {2630, 2568, 2510}, {2680, 2568, 2450}, {2650, 2568, 2480}};
    const auto& t = kTriples[std::clamp(set, 0, 5)];
    return {t[0], t[1], t[2]};
}

// Tables, adjustment block, thresholds, colour matrices and neutral triples of a V23 file, with
// sensitivities that match the exposure index.
void RawFileBuilder::AddV23Calibration(TiffIfd& maker)
{
    const bool two = options_.versionTwoTags;
    const V23Tags& v = options_.v23;
    auto words = [](const std::vector<uint16_t>& values) {
        return std::vector<uint32_t>(values.begin(), values.end());
    };
    auto over4096 = [](const std::array<int32_t, 9>& values) {
        std::vector<int32_t> pairs;
        for (int32_t value : values) pairs.insert(pairs.end(), {value, 4096});
        return pairs;
    };
    maker.Add(3608, kShort, words(V23Table(3608, two)));
    maker.Add(3609, kShort, words(V23Table(3609, two)));
    if (two) {
        for (uint16_t tag : {3605, 3606, 3607, 3610, 3611}) maker.Add(tag, kShort, words(V23Table(tag, true)));
        const std::vector<uint16_t> curve = V23Table(3100, true);
        maker.AddBytes(3100, kUndefined, std::vector<uint8_t>(curve.begin(), curve.end()));
        static const uint16_t kScaleTags[7] = {3109, 3110, 3111, 3142, 3143, 3145, 3146};
        for (size_t k = 0; k < 7; ++k) maker.Add(kScaleTags[k], kShort, {v.toneScale[k]});
    }
    maker.Add(3122, kLong, {v.reference3122});
    maker.Add(3123, kSLong, {static_cast<uint32_t>(v.chroma3123)});
    maker.Add(3124, kSLong, {static_cast<uint32_t>(v.chroma3124)});
    maker.Add(3125, kShort, {v.adjustment3125 ? 1u : 0u});
    maker.Add(3131, kShort, {v.threshold3131}).Add(3132, kShort, {v.threshold3132});
    if (v.toneChoice3144 != 0) maker.Add(3144, kShort, {v.toneChoice3144});

    // A model of its own has one matrix of each kind per set (set 4 is set 2, the capture set).
    const ModelColour* own = options_.colour ? &*options_.colour : nullptr;
    auto matrix = [own](int kind, int set) {
        if (!own) return V23Matrix(kind, set);
        return kind == 3 ? own->output : own->sets[static_cast<size_t>(set > 3 ? 2 : set)];
    };
    auto triple = [own](int set) {
        if (!own) return V23Triple(set);
        return own->triples[static_cast<size_t>(std::clamp(set, 0, 5))];
    };
    for (uint16_t tag = 2020; tag <= 2024; ++tag) maker.AddRationals(tag, DiagonalMatrix(4096, 4096));
    maker.AddRationals(2300, over4096(matrix(3, 0)), kSRational);
    for (int set = 0; set < 5; ++set)
        maker.AddRationals(static_cast<uint16_t>(2010 + set), over4096(matrix(2, set)), kSRational);
    if (v.matricesA) {
        for (int set = 0; set < 4; ++set)
            maker.AddRationals(static_cast<uint16_t>(two ? 3620 + 10 * set : 2000 + set), over4096(matrix(0, set)),
                               kSRational);
        maker.AddRationals(2004, over4096(matrix(0, 4)), kSRational);
    }
    if (two && v.matricesB) {
        for (int set = 0; set < 4; ++set)
            maker.AddRationals(static_cast<uint16_t>(3621 + 10 * set), over4096(matrix(1, set)), kSRational);
    }
    for (int set = 0; set < 6; ++set) {
        const std::array<int32_t, 3> t = triple(set);
        maker.AddRationals(static_cast<uint16_t>(2120 + set), Triple(t[0], t[1], t[2]));
    }
    const auto index = static_cast<int32_t>(options_.develop.exposureIndex);
    for (uint16_t tag = 2320; tag <= 2323; ++tag) maker.AddRationals(tag, {index, 1, index, 1});
}

void RawFileBuilder::AddDevelopTags(TiffIfd& maker)
{
    const RawDevelopTags& d = options_.develop;
    auto shorts = [](const auto& values) {
        std::vector<uint32_t> words;
        for (auto v : values) words.push_back(static_cast<uint16_t>(v));
        return words;
    };
    if (!d.darkRows.empty()) maker.Add(1040, kSShort, shorts(d.darkRows));
    if (!d.darkColumns.empty()) maker.Add(1039, kSShort, shorts(d.darkColumns));
    if (d.gainBlockWidth != 0) maker.Add(2402, kLong, {d.gainBlockWidth});
    if (d.gainBlockHeight != 0) maker.Add(2403, kLong, {d.gainBlockHeight});
    if (!d.gains.empty()) maker.AddBytes(2404, kUndefined, d.gains);
    if (!d.noiseProfile.empty()) maker.AddBytes(3601, kUndefined, d.noiseProfile);
    if (!d.noiseKnots.empty()) maker.AddBytes(3602, kUndefined, d.noiseKnots);
    if (d.sharpening) {
        maker.Add(2350, kShort, {d.sharpenLevel});
        maker.Add(2351, kSShort, shorts(d.kernel));
        maker.Add(2352, kShort, {d.coring[0]}).Add(2353, kShort, {d.coring[1]}).Add(2354, kShort, {d.coring[2]});
        maker.Add(2355, kShort, shorts(d.leading));
        maker.Add(2356, kShort, {d.coring[3]}).Add(2357, kShort, {d.coring[4]});
    }
    if (d.calibrationRevision != 0) maker.Add(3200, kLong, {d.calibrationRevision});
    if (d.noiseRevision != 0) maker.Add(3604, kLong, {d.noiseRevision});
    if (d.flatThreshold != 0) maker.Add(3662, kShort, {d.flatThreshold});
    if (d.thumbnailTableSelect != 0) maker.Add(2313, kLong, {d.thumbnailTableSelect});
    if (!d.responseTable.empty()) maker.Add(2315, kShort, shorts(d.responseTable));
    if (!d.defaultTone.empty()) maker.Add(2341, kShort, shorts(d.defaultTone));
    if (!d.savedSettings.empty()) maker.AddBytes(1021, kUndefined, d.savedSettings);
    if (d.value1002) maker.Add(1002, kShort, {*d.value1002});
}

void RawFileBuilder::AddMakerBase(TiffIfd& maker)
{
    const RawClass rawClass = options_.rawClass;
    maker.Add(3502, kLong, {options_.fileVersion});
    maker.Add(1003, kLong, {4}).Add(1004, kLong, {4});
    maker.Add(1005, kLong, {options_.width - 8}).Add(1006, kLong, {options_.height - 8});
    maker.Add(1007, kLong, {2}).Add(1008, kLong, {2});
    maker.Add(1018, kShort, {1}).Add(1020, kShort, {2});
    if (rawClass == RawClass::V21 || rawClass == RawClass::V30) {
        AddV21Colour(maker);
        AddDevelopTags(maker);
    } else if (rawClass == RawClass::V23) {
        AddV23Calibration(maker);
        AddDevelopTags(maker);
    } else {
        for (uint16_t tag = 2020; tag <= 2024; ++tag) maker.AddRationals(tag, DiagonalMatrix(4096, 4096));
        maker.AddRationals(2300, DiagonalMatrix(1000, 1000));
        for (uint16_t tag = 2120; tag <= 2124; ++tag) maker.AddRationals(tag, Triple(2, 1, 3));
        for (uint16_t tag = 2320; tag <= 2323; ++tag) maker.AddRationals(tag, {3, 2, 5, 4});
    }
    if (rawClass == RawClass::V21 || rawClass == RawClass::V30) {
        // Tone table: gamma 1.8 over 4096 entries, as the class builds one for a file without it.
        std::vector<uint32_t> tone(4096);
        for (uint32_t i = 0; i < 4096; ++i)
            tone[i] = static_cast<uint32_t>(std::floor(65535.0 * std::pow(i / 4095.0, 1.0 / 1.8) + 0.5));
        maker.Add(2305, kShort, tone);
    }
    if (rawClass == RawClass::V30) AddV30Tags(maker);
}

// Looks, curve, chroma settings, column defects and the adjustment block of a version-3 file.
void RawFileBuilder::AddV30Tags(TiffIfd& maker)
{
    const RawV30Tags& v = options_.v30;
    auto words = [](const auto& values) {
        std::vector<uint32_t> out;
        for (auto value : values) out.push_back(static_cast<uint16_t>(value));
        return out;
    };
    std::vector<uint32_t> curve = words(v.curve);
    if (curve.empty()) {
        for (uint32_t i = 0; i < 4096; ++i) curve.push_back(i);
    }
    maker.Add(2317, kShort, curve);
    std::vector<uint32_t> look = words(v.lookCurve);
    if (look.empty()) {
        for (uint32_t i = 0; i < 4096; ++i) look.push_back(i * (2 * 4095 - i) / 4095);
    }
    maker.Add(3610, kShort, look);
    maker.AddRationals(3670, DiagonalMatrix(32768, 32768), kSRational);
    maker.Add(3692, kLong, {v.chromaScale}).Add(3693, kLong, {static_cast<uint32_t>(v.chromaTransform)});
    if (options_.develop.noiseRevision == 0) maker.Add(3604, kLong, {17});
    const std::string looks = std::string("Product") + '\0' + "Portrait" + '\0' + "Studio" + '\0';
    maker.AddBytes(3660, kUndefined, std::vector<uint8_t>(looks.begin(), looks.end()));
    if (!v.defects.empty()) {
        std::vector<uint8_t> entries;
        for (const DefectEntrySpec& d : v.defects) {
            std::vector<uint8_t> entry(16, 0);
            entry[0] = d.kind;
            entry[1] = d.level;
            const std::endian order = options_.order == ByteOrder::MM ? std::endian::big : std::endian::little;
            Platform::Store16(&entry[2], d.column, order);
            entries.insert(entries.end(), entry.begin(), entry.end());
        }
        maker.Add(2310, kShort,
                  {static_cast<uint16_t>(v.defectCount.value_or(static_cast<int16_t>(v.defects.size())))});
        maker.AddBytes(2311, kUndefined, entries);
        maker.Add(2319, kShort, {static_cast<uint16_t>(v.defectLevelLimit)});
    }
    if (!v.limitTable.empty()) maker.Add(2570, kShort, words(v.limitTable));
    // The identification and calibration tags a white-balance file carries, of several types.
    maker.AddAscii(1001, options_.model + " serial 4711");
    for (uint16_t k = 0; k < 5; ++k) {
        maker.AddRationals(static_cast<uint16_t>(2000 + k), {static_cast<int32_t>(5000 + 250 * k), 1});
        maker.Add(static_cast<uint16_t>(2100 + k), kShort,
                  {static_cast<uint32_t>(100 + k), 200, static_cast<uint32_t>(300 + k)});
        maker.Add(static_cast<uint16_t>(2110 + k), kSShort, {static_cast<uint16_t>(-5 - k), 7});
    }
    maker.AddRationals(2014, DiagonalMatrix(4096, 4096), kSRational);
    if (v.adjustment) {
        maker.Add(3109, kShort, {64}).Add(3110, kShort, {static_cast<uint16_t>(v.reference3110)});
        maker.Add(3111, kShort, {4000}).Add(3122, kLong, {static_cast<uint32_t>(v.override3122)});
        maker.Add(3125, kLong, {1});
    }
}

void RawFileBuilder::BuildRawClass()
{
    const uint32_t w = options_.width, h = options_.height;
    const uint32_t tw = options_.thumbnailWidth, th = options_.thumbnailHeight;
    tiff_.HeaderLengthWord();
    TiffIfd& ifd0 = tiff_.AddIfd();
    TiffIfd& sub0 = tiff_.AddIfd();
    TiffIfd& sub1 = tiff_.AddIfd();
    TiffIfd& maker = tiff_.AddIfd();
    layout_.sub0 = 1;
    layout_.sub1 = 2;
    layout_.maker = 3;
    const bool ownThumbnail = options_.thumbnail.size() == static_cast<size_t>(tw) * th * 3;
    layout_.thumbnailBlob = tiff_.AddBlob(ownThumbnail ? options_.thumbnail : RgbThumbnail(tw, th));
    std::vector<uint8_t> raw = RawData();
    // The strip byte count is that of the stored data, compressed or not.
    const auto rawBytes = static_cast<uint32_t>(raw.size());
    layout_.rawBlob = tiff_.AddBlob(std::move(raw), true);

    ifd0.AddAscii(270, "Studio frame " + std::to_string(options_.imageNumber));
    AddCommonTexts(ifd0);
    if (options_.rawClass == RawClass::V30) ifd0.AddAscii(271, "Talvo").AddAscii(315, "Studio crew");
    ifd0.Add(256, kLong, {tw}).Add(257, kLong, {th}).Add(277, kShort, {options_.develop.samplesPerPixel});
    ifd0.Add(37393, kLong, {options_.imageNumber});
    ifd0.AddRefs(330, {{TiffRef::Kind::Ifd, 1}, {TiffRef::Kind::Ifd, 2}});
    ifd0.AddRefs(33424, {{TiffRef::Kind::Ifd, 3}});
    if (options_.develop.exposureIndex != 0)
        ifd0.AddRationals(37397, {static_cast<int32_t>(options_.develop.exposureIndex), 1});
    ifd0.AddRationals(33434, {1, 125}).AddRationals(33437, {56, 10});
    ifd0.PadToEntries(9);

    sub0.Add(256, kLong, {tw}).Add(257, kLong, {th}).Add(277, kShort, {3});
    sub0.AddRefs(273, {{TiffRef::Kind::Blob, layout_.thumbnailBlob}});
    sub0.Add(279, kLong, {tw * th * 3});
    sub0.PadToEntries(9);

    std::vector<uint32_t> curve;
    const uint32_t curveLength = options_.rawClass == RawClass::V23 ? 256 : 4096;
    for (uint32_t i = 0; i < curveLength; ++i)
        curve.push_back(options_.rawClass == RawClass::V23 ? V23CurveValue(static_cast<uint8_t>(i)) : i);
    sub1.Add(291, kShort, curve);
    sub1.Add(256, kLong, {w}).Add(257, kLong, {h});
    sub1.AddRefs(273, {{TiffRef::Kind::Blob, layout_.rawBlob}});
    sub1.Add(279, kLong, {rawBytes});
    sub1.Add(258, kShort, {12}).Add(259, kShort, {options_.lossless ? 7u : 1u});
    sub1.AddRationals(282, {300, 1}).AddRationals(283, {300, 1}).Add(296, kShort, {2});
    sub1.PadToEntries(9);

    AddMakerBase(maker);
    maker.PadToEntries(9);
}

void RawFileBuilder::BuildMode3()
{
    const uint32_t w = options_.width, h = options_.height;
    const uint32_t tw = options_.thumbnailWidth, th = options_.thumbnailHeight;
    tiff_.HeaderLengthWord();
    TiffIfd& ifd0 = tiff_.AddIfd();
    TiffIfd& ifd1 = tiff_.AddIfd();
    TiffIfd& maker = tiff_.AddIfd();
    layout_.ifd1 = 1;
    layout_.maker = 2;
    layout_.thumbnailBlob = tiff_.AddBlob(RgbThumbnail(tw, th));
    layout_.rawBlob = tiff_.AddBlob(RgbThumbnail(w, h), true);

    ifd0.Add(256, kLong, {w}).Add(257, kLong, {h}).Add(277, kShort, {3}).Add(259, kShort, {1});
    ifd0.AddRefs(273, {{TiffRef::Kind::Blob, layout_.rawBlob}});
    ifd0.Add(279, kLong, {w * h * 3});
    ifd0.AddAscii(270, "Wide frame");
    AddCommonTexts(ifd0);
    ifd0.Add(37393, kLong, {options_.imageNumber});
    ifd0.AddRationals(282, {300, 1}).AddRationals(283, {300, 1}).Add(296, kShort, {2});
    ifd0.AddRefs(33424, {{TiffRef::Kind::Ifd, 2}});
    ifd0.LinkTo(1);
    ifd0.PadToEntries(9);

    AddRgbThumbnailIfd(ifd1, layout_.thumbnailBlob, tw, th);

    AddCommonMakerTags(maker, "caption text");
    maker.PadToEntries(9);
}

}  // namespace rawgen
