#pragma once
// What a family-0 file from the raw-file generator develops with, put together for the reference
// model of the plain develop: the file's raster and curve, and the built-in driver settings of
// its camera line (white balance, matrices, tone points and gamma). Written from the formats and
// settings as documented, not from the image layer's code.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/raw_image/RefModels.h"

namespace family0 {

struct LineSettings {
    std::array<int32_t, 9> highSaturation;
    std::array<int32_t, 9> lowSaturation;
    std::array<int32_t, 9> rgb;
    std::array<uint16_t, 3> daylight;
    std::array<std::array<int32_t, 2>, 5> points;  // TSTRT, TSTOP, CCENTER, SSTRT, SSTOP (x, y)
    double gamma;                                  // the first value of the COLOR and MONO pairs
};

// The built-in settings of camera lines 0, 1 and 2 (profile keys M3, M5, M6).
inline const LineSettings& BuiltIn(int32_t line) {
    static const LineSettings kLines[3] = {
        {{15, 12, 5, 6, 29, -3, -12, -1, 45},
         {13, 13, 6, 7, 29, -4, -19, 2, 49},
         {90, -41, -17, -33, 64, 1, 3, -9, 38},
         {135, 235, 80},
         {{{25, 19}, {1, 1}, {0, 0}, {1995, 2277}, {8700, 4095}}},
         1.8},
        {{16, 12, 4, 5, 36, -9, -29, -7, 68},
         {14, 13, 5, 5, 33, -6, -26, 1, 57},
         {90, -41, -17, -33, 64, 1, 3, -9, 38},
         {147, 235, 99},
         {{{25, 19}, {1, 1}, {0, 0}, {1995, 2277}, {8700, 4095}}},
         1.8},
        {{16, 12, 4, 4, 36, -8, -28, -7, 67},
         {15, 12, 5, 6, 33, -7, -27, -6, 65},
         {90, -41, -17, -33, 64, 1, 3, -9, 38},
         {145, 233, 97},
         {{{25, 13}, {1, 1}, {0, 0}, {1122, 1768}, {8700, 4095}}},
         1.8},
    };
    return kLines[line < 0 || line > 2 ? 0 : line];
}

inline int32_t CameraLine(uint32_t width, uint32_t height) {
    if (width == 1280 && height == 1024) return 0;
    if (width == 1536 && height == 1024) return 1;
    return 2;
}

inline std::array<int32_t, 18> Over32(const std::array<int32_t, 9>& values) {
    std::array<int32_t, 18> pairs{};
    for (size_t i = 0; i < 9; ++i) {
        pairs[2 * i] = values[i];
        pairs[2 * i + 1] = 32;
    }
    return pairs;
}

inline uint32_t Packed(const std::array<int32_t, 2>& point) {
    return static_cast<uint32_t>(static_cast<uint16_t>(point[0])) |
           (static_cast<uint32_t>(static_cast<uint16_t>(point[1])) << 16);
}

// The grey outputs of a colour image take the luminance-chrominance matrix (over 256) times the
// RGB matrix (over 32), over 32.
inline std::array<int32_t, 18> LumaTimes(const std::array<int32_t, 9>& rgb) {
    static const int32_t kLuma[9] = {128, -108, -20, 77, 151, 28, -43, -85, 128};
    std::array<int32_t, 18> pairs{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double value = 0;
            for (int k = 0; k < 3; ++k)
                value += (kLuma[3 * i + k] / 256.0) * (rgb[static_cast<size_t>(3 * k + j)] / 32.0);
            const double scaled = 32.0 * value;
            pairs[static_cast<size_t>(2 * (3 * i + j))] =
                static_cast<int32_t>(scaled >= 0 ? std::trunc(scaled + 0.5) : std::trunc(scaled - 0.5));
            pairs[static_cast<size_t>(2 * (3 * i + j) + 1)] = 32;
        }
    }
    return pairs;
}

// A 64-byte calibration block: the two shading records (five values each) and an unpack level.
inline std::vector<uint8_t> CalibrationBlock(const std::array<int32_t, 5>& colour2,
                                             const std::array<int32_t, 5>& colour3, uint16_t level) {
    std::vector<uint8_t> block(64, 0);
    auto put16 = [&](size_t at, int32_t v) {
        block[at] = static_cast<uint8_t>(v);
        block[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    const std::array<int32_t, 5>* records[2] = {&colour2, &colour3};
    for (size_t k = 0; k < 2; ++k) {
        const size_t at = 16 * k;
        const std::array<int32_t, 5>& r = *records[k];
        block[at] = static_cast<uint8_t>(3 + k);
        put16(at + 6, r[0]);
        put16(at + 10, r[1]);
        put16(at + 4, r[2]);
        put16(at + 8, r[3]);
        for (int b = 0; b < 4; ++b) block[at + 12 + b] = static_cast<uint8_t>(static_cast<uint32_t>(r[4]) >> (8 * b));
    }
    block[32] = 5;
    put16(33, level);
    return block;
}

// The raster of a built file.
inline refmodels::DevelopRaster Raster(const std::vector<uint8_t>& file, rawgen::RawFileBuilder& builder) {
    refmodels::DevelopRaster raster;
    raster.file = file;
    raster.lead = builder.Tiff().BlobOffset(builder.Layout().rawBlob);
    raster.width = builder.Options().width;
    raster.height = builder.Options().height;
    return raster;
}

struct Render {
    int32_t type = 4;
    int32_t subSample = 1;
    int32_t pad = 0;
    int32_t saturation = 0;
    std::array<uint16_t, 3> whiteBalance{};  // 0, 0, 0: the line's daylight
};

// The parameters an opened file of this builder develops with; shading from the file's
// calibration block when it was given one (level and records), else the generator's default.
inline refmodels::DevelopParams Params(const rawgen::RawFileBuilder& builder, const Render& render,
                                       const std::vector<uint8_t>& calFile = {},
                                       std::array<int32_t, 5> colour2 = {0, 0, 0, 0, 0x100000},
                                       std::array<int32_t, 5> colour3 = {0, 0, 0, 0, 0x100000}, uint16_t level = 1) {
    rawgen::RawFileBuilder copy = builder;
    const rawgen::RawFileOptions& o = copy.Options();
    const int32_t line = CameraLine(o.width, o.height);
    const LineSettings& settings = BuiltIn(line);
    refmodels::DevelopParams p;
    p.mosaic = o.colourThumbnail;
    p.sensorKind = line;
    for (int code = 0; code < 256; ++code)
        p.compand[static_cast<size_t>(code)] = rawgen::Family0CurveValue(static_cast<uint8_t>(code));
    p.level = line == 2 ? 0 : level;
    p.whiteBalance = render.whiteBalance == std::array<uint16_t, 3>{} ? settings.daylight : render.whiteBalance;
    // The curve ends at 4095, so the saturation stop is 4095.
    const uint32_t stop = Packed({4095, settings.points[4][1]});
    p.maxSample = 4095;
    p.shading.colour2 = {colour2[0], colour2[1], colour2[2], colour2[3], colour2[4]};
    p.shading.colour3 = {colour3[0], colour3[1], colour3[2], colour3[3], colour3[4]};
    p.calFile = calFile;
    p.colourA = Over32(render.saturation == 0 ? settings.highSaturation : settings.lowSaturation);
    p.colourB = p.mosaic && (render.type == 2 || render.type == 3) ? LumaTimes(settings.rgb) : Over32(settings.rgb);
    if (render.saturation == 0) {
        p.colourLimit = refmodels::RefFilmCurve(0x8000, settings.points[4][1], Packed(settings.points[0]),
                                                Packed(settings.points[1]), Packed(settings.points[3]), stop);
    } else {
        int32_t built = 0;
        p.colourLimit = refmodels::RefGammaCurve(line, 0x8000, 4095, built);
        p.maxSample = built;
    }
    p.outputTable = refmodels::RefGammaTable(4096, 0xFFFF, settings.gamma);
    p.colourPath = render.saturation;
    p.outputType = render.type;
    p.subSample = render.subSample;
    p.pad = render.pad;
    const int32_t margin = render.type == 0 ? 0 : 6;
    p.windowX = p.windowY = margin;
    p.windowWidth = static_cast<int32_t>(o.width) - 2 * margin;
    p.windowHeight = static_cast<int32_t>(o.height) - 2 * margin;
    return p;
}

}  // namespace family0
