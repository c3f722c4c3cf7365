#pragma once
// What a V21 file from the raw-file generator develops with, put together for the reference model:
// the raster as decoded, the calibration the file's tags give (dark rows and columns times 8,
// block gains, noise tables), the white balance, colour sets and tone tables the opening chooses,
// and the sharpening a file without saved settings gets. Written from the file formats and the
// per-model values as documented, not from the image layer's code.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/raw_image/RefModels.h"

namespace v21 {

// Per model id: flat threshold, oldest calibration and noise revision, built-in tone (0 none,
// 1 A, 2 B, 3 C) and noise table, default sharpening level.
struct Model {
    std::string name;
    int32_t id;
    uint16_t flatThreshold;
    uint32_t calibration;
    uint32_t noise;
    int32_t noiseTable;
    int32_t sharpenLevel;
};

// The calibration and noise revisions, flat threshold (interpolator B) and sharpening of a test
// file whose develop runs every stage.
inline void SharpenedFileTags(rawgen::RawDevelopTags& d) {
    d.calibrationRevision = 7;
    d.noiseRevision = 2;
    d.flatThreshold = 120;
    d.sharpening = true;
    d.sharpenLevel = 2;
    d.leading = {24, 12, 8};
    d.kernel = {-1, 0, -1, 0, -1, 0, 0, 0, 0, 0, -1, 0, 8, 0, -1, 0, 0, 0, 0, 0, -1, 0, -1, 0, -1};
    d.coring = {1, 4, 12, 1500, 2047};
}

inline const Model& ModelOf(const std::string& name) {
    static const std::vector<Model> kModels = {
        {"TLXB1C", 11, 100, 7, 2, 1, 67}, {"TLXB2C", 14, 160, 7, 2, 3, 67}, {"TLXC1C", 16, 100, 3, 2, 4, 67},
        {"TLXC2C", 17, 160, 2, 2, 5, 67}, {"TLXC2M", 19, 0, 0, 0, 0, 67},   {"TLXB2M", 20, 0, 7, 0, 0, 67},
        {"TLXC1X", 21, 100, 3, 0, 4, 67}, {"TLXB1X", 22, 100, 3, 0, 4, 67},
    };
    for (const Model& m : kModels) {
        if (m.name == name) return m;
    }
    return kModels.front();
}

inline bool Monochrome(const rawgen::RawFileOptions& o) {
    const int32_t id = ModelOf(o.model).id;
    return o.develop.samplesPerPixel != 3 || id == 19 || id == 20;
}

struct Render {
    int32_t type = 4;
    int32_t subSample = 1;
    int32_t pad = 0;
    double exposure = 0.0;
    bool noise = false;  // extension 23 set to 100
    // Explicit neutral values (values mode 1); all 0: the preset's.
    std::array<uint16_t, 3> values{};
    int32_t preset = 4;  // the opening's request: the capture balance
    int32_t developOption = 0;
};

// The colour sets, output matrix, neutral triples and brightness every V21 fixture carries.
inline const int32_t (&ColourSet(int32_t set))[9] {
    static const int32_t kSets[4][9] = {
        {5200, -800, -304, -600, 5000, -304, -200, -1100, 5396},
        {4800, -500, -204, -400, 4700, -204, -300, -900, 5296},
        {5000, -700, -204, -500, 4900, -304, -250, -1000, 5346},
        {5100, -750, -254, -550, 4950, -304, -220, -1050, 5366},
    };
    return kSets[std::clamp(set, 0, 3)];
}

inline std::array<int32_t, 18> Over4096(const int32_t (&values)[9]) {
    std::array<int32_t, 18> pairs{};
    for (size_t i = 0; i < 9; ++i) {
        pairs[2 * i] = values[i];
        pairs[2 * i + 1] = 4096;
    }
    return pairs;
}

inline const int32_t (&OutputMatrix())[9] {
    static const int32_t kOutput[9] = {4600, -400, -104, -300, 4500, -104, -100, -500, 4696};
    return kOutput;
}

inline std::array<uint16_t, 3> NeutralTriple(int32_t set) {
    static const uint16_t kTriples[4][3] = {
        {1400, 2400, 1800}, {900, 2400, 2600}, {1200, 2400, 2100}, {1500, 2400, 1700}};
    const auto& t = kTriples[std::clamp(set, 0, 3)];
    return {t[0], t[1], t[2]};
}

// The grey rows of the luminance-chrominance matrix (over 256) times the output matrix (over 4096),
// over 256.
inline std::array<int32_t, 18> LumaTimesOutput() {
    static const int32_t kLuma[9] = {128, -108, -20, 77, 151, 28, -43, -85, 128};
    std::array<int32_t, 18> pairs{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double value = 0;
            for (int k = 0; k < 3; ++k) value += (kLuma[3 * i + k] / 256.0) * (OutputMatrix()[3 * k + j] / 4096.0);
            const long double scaled = 256.0L * value;
            pairs[static_cast<size_t>(2 * (3 * i + j))] =
                static_cast<int32_t>(scaled >= 0 ? std::trunc(scaled + 0.5L) : std::trunc(scaled - 0.5L));
            pairs[static_cast<size_t>(2 * (3 * i + j) + 1)] = 256;
        }
    }
    return pairs;
}

inline int16_t RoundTimesEight(double scale, double value) {
    const double v = scale * value * 8.0;
    const double r = v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    return static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
}

inline std::vector<int16_t> DarkRows(const std::vector<int16_t>& values, double scale) {
    std::vector<int16_t> rows;
    const double n = static_cast<double>(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        rows.push_back(
            RoundTimesEight(scale, values.front() + (values.back() - values.front()) / n * static_cast<double>(i)));
    return rows;
}

inline double MeanOf(const std::vector<int16_t>& v, size_t first, size_t end) {
    double sum = 0;
    for (size_t i = first; i < end; ++i) sum += v[i];
    return sum / static_cast<double>(end - first);
}

// Each column the mean of the 128 values centred on it; 64 at each end take the edge means.
inline std::vector<int16_t> DarkColumns(const std::vector<int16_t>& v, double scale) {
    const size_t n = v.size();
    std::vector<int16_t> columns(n, 0);
    if (n == 0) return columns;
    if (n <= 64) {
        std::fill(columns.begin(), columns.end(), RoundTimesEight(scale, MeanOf(v, 0, n)));
        return columns;
    }
    for (size_t j = 0; j < n; ++j) {
        if (j < 64)
            columns[j] = RoundTimesEight(scale, MeanOf(v, 0, 64));
        else if (j + 64 >= n)
            columns[j] = RoundTimesEight(scale, MeanOf(v, n - 65, n - 1));
        else
            columns[j] = RoundTimesEight(scale, MeanOf(v, j - 64, j + 64));
    }
    return columns;
}

// The straight line of a knot pair over x1 + 1 entries, rounded half away from zero.
inline std::vector<uint16_t> Line(int32_t y0, int32_t x1, int32_t y1) {
    std::vector<uint16_t> table(static_cast<size_t>(x1) + 1);
    const double slope = static_cast<double>(y1 - y0) / x1;
    for (int32_t j = 0; j <= x1; ++j) {
        const double v = y0 + slope * j;
        table[static_cast<size_t>(j)] = static_cast<uint16_t>(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5));
    }
    return table;
}

// The ISO speed of a code: 0x80 is ISO 6 and every code a third of a stop more.
inline uint32_t IsoOfCode(uint16_t code) {
    static const uint32_t kIso[] = {6,    8,    10,   12,   16,   20,   25,    32,    40,    50,    64,    80,   100,
                                    125,  160,  200,  250,  320,  400,  500,   640,   800,   1000,  1250,  1600, 2000,
                                    2500, 3200, 4000, 5000, 6400, 8000, 10000, 12500, 16000, 20000, 25000, 32000};
    if (code == 0xFF) return 100000;
    return code >= 0x80 && code < 0x80 + sizeof kIso / sizeof kIso[0] ? kIso[code - 0x80] : 0;
}

// The three tables of the profile entry nearest the ISO speed (a tie goes to the higher).
inline std::array<std::vector<uint16_t>, 3> NoiseTables(const std::vector<uint16_t>& profile, uint32_t iso) {
    const size_t n = profile[0];
    size_t chosen = 0;
    int64_t best = INT64_MAX;
    for (size_t k = 0; k < n; ++k) {
        const int64_t distance = std::abs(static_cast<int64_t>(IsoOfCode(profile[1 + k])) - iso);
        if (distance < best || (distance == best && IsoOfCode(profile[1 + k]) > iso)) {
            best = distance;
            chosen = k;
        }
    }
    const size_t block = 1 + n + 15 * chosen + 3;
    std::array<std::vector<uint16_t>, 3> tables;
    for (size_t t = 0; t < 3; ++t)
        tables[t] = Line(profile[block + 4 * t + 1], profile[block + 4 * t + 2], profile[block + 4 * t + 3]);
    return tables;
}

// The built-in profile of table 1: ten entries, codes 0x8F to 0x98.
inline std::vector<uint16_t> BuiltInProfileOne() {
    const int32_t first[6] = {4, 43, 4, 43, 4, 46}, last[6] = {84, 234, 78, 228, 93, 255};
    std::vector<uint16_t> values = {10};
    for (uint16_t k = 0; k < 10; ++k) values.push_back(static_cast<uint16_t>(0x8F + k));
    for (int32_t k = 0; k < 10; ++k) {
        values.insert(values.end(), {2, 2, 2});
        for (int t = 0; t < 3; ++t) {
            auto sigma = [&](int i) {
                return static_cast<uint16_t>(std::floor(first[i] + (last[i] - first[i]) * k / 9.0 + 0.5));
            };
            values.insert(values.end(), {0, sigma(2 * t), 4095, sigma(2 * t + 1)});
        }
    }
    return values;
}

inline std::vector<uint16_t> ProfileOfFile(const rawgen::RawFileOptions& o) {
    const std::vector<uint8_t>& bytes = o.develop.noiseProfile;
    std::vector<uint16_t> values;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        values.push_back(o.order == rawgen::ByteOrder::MM ? static_cast<uint16_t>((bytes[i] << 8) | bytes[i + 1])
                                                          : static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return values;
}

// The preset of the model when the file's calibration is old: centre 8, -1 on the far ring and
// the corners, coring 1, 5, 10, 2047, 2047.
inline std::array<int16_t, 28> ModelPreset(int32_t id) {
    std::array<int16_t, 28> preset{};
    const bool small = id == 14 || id == 15 || id == 17 || id == 19 || id == 20;
    const int16_t leading[3] = {static_cast<int16_t>(id == 18 ? 8
                                                     : small  ? 16
                                                              : 32),
                                static_cast<int16_t>(id == 18 ? 10
                                                     : small  ? 8
                                                              : 16),
                                static_cast<int16_t>(id == 18 ? 16
                                                     : small  ? 4
                                                              : 8)};
    std::copy(leading, leading + 3, preset.begin());
    preset[3 + 12] = 8;
    for (int at : {2, 10, 14, 22, 0, 4, 20, 24}) preset[static_cast<size_t>(3 + at)] = -1;
    return preset;
}

// The leading value a sharpening level selects (0: none).
inline int32_t DivisorOf(const std::array<int16_t, 28>& preset, int32_t level) {
    static const int32_t kRows[3][3] = {{33, 17, 49}, {67, 50, 83}, {100, 84, 100}};
    const int32_t order[3] = {preset[0] > preset[2] ? 0 : 2, 1, preset[0] > preset[2] ? 2 : 0};
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t* row = kRows[order[k]];
        if (level >= row[1] && level <= row[2]) return preset[static_cast<size_t>(k)];
    }
    return 0;
}

inline refmodels::V21Raster Raster(const std::vector<uint8_t>& file, const rawgen::RawFileBuilder& builder) {
    refmodels::V21Raster raster;
    const uint32_t lead = builder.Tiff().BlobOffset(builder.Layout().rawBlob);
    raster.lead.assign(file.begin(), file.begin() + lead);
    raster.samples = builder.RawSamples();
    raster.width = const_cast<rawgen::RawFileBuilder&>(builder).Options().width;
    raster.height = const_cast<rawgen::RawFileBuilder&>(builder).Options().height;
    return raster;
}

// Block gains as the file gives them; three maps are extended by a copy of the second.
template <class Params>
void SetGains(Params& p, const rawgen::RawFileOptions& o) {
    const rawgen::RawDevelopTags& d = o.develop;
    if (d.gains.empty()) return;
    const uint32_t blocks = ((o.width + d.gainBlockWidth - 1) / d.gainBlockWidth) *
                            ((o.height + d.gainBlockHeight - 1) / d.gainBlockHeight);
    p.gains.assign(d.gains.begin(), d.gains.begin() + std::min<size_t>(d.gains.size(), 4 * blocks));
    if (d.gains.size() == 3 * blocks)
        p.gains.insert(p.gains.end(), d.gains.begin() + blocks, d.gains.begin() + 2 * blocks);
    p.gainBlockWidth = static_cast<int32_t>(d.gainBlockWidth);
    p.gainBlockHeight = static_cast<int32_t>(d.gainBlockHeight);
}

// The gamma 1.8 table of tag 2305.
inline std::vector<uint16_t> OutputTable() {
    std::vector<uint16_t> table;
    for (uint32_t i = 0; i < 4096; ++i)
        table.push_back(static_cast<uint16_t>(std::floor(65535.0 * std::pow(i / 4095.0, 1.0 / 1.8) + 0.5)));
    return table;
}

// Type, sub-sampling and pad bytes as asked, and the window: the active area inside margins of 4,
// the whole raster for raw output.
template <class Params>
void SetOutput(Params& p, const Render& render, const rawgen::RawFileOptions& o) {
    p.outputType = render.type;
    p.subSample = render.subSample;
    p.pad = render.pad;
    const int32_t margin = render.type == 0 ? 0 : 4;
    p.windowX = p.windowY = margin;
    p.windowWidth = static_cast<int32_t>(o.width) - 2 * margin;
    p.windowHeight = static_cast<int32_t>(o.height) - 2 * margin;
}

inline refmodels::V21Params Params(const rawgen::RawFileBuilder& constBuilder, const Render& render) {
    rawgen::RawFileBuilder builder = constBuilder;
    const rawgen::RawFileOptions& o = builder.Options();
    const rawgen::RawDevelopTags& d = o.develop;
    const Model& model = ModelOf(o.model);
    const bool calibrationOld = model.calibration > d.calibrationRevision;
    const bool noiseOld = model.noise > d.noiseRevision;
    const double gain = std::pow(2.0, render.exposure);
    refmodels::V21Params p;
    p.mosaic = !Monochrome(o);

    for (uint32_t i = 0; i < 4096; ++i) p.compand.push_back(static_cast<uint16_t>(i));
    if (gain != 1.0) {
        const double k = std::trunc(gain * 1000000.0) / 1000000.0;
        for (uint16_t& v : p.compand) v = static_cast<uint16_t>(std::min(4095.0, std::trunc(k * v + 0.5)));
    }
    p.rowOffsets = DarkRows(d.darkRows, gain);
    p.columnOffsets = DarkColumns(d.darkColumns, gain);
    SetGains(p, o);
    if (render.noise) {
        const std::vector<uint16_t> profile =
            !noiseOld && !d.noiseProfile.empty() ? ProfileOfFile(o) : BuiltInProfileOne();
        p.noise = NoiseTables(profile, d.exposureIndex);
    }

    const int32_t set = render.preset == 4 ? 2 : render.preset;  // capture mode 2 of every fixture
    const bool explicitValues = render.values != std::array<uint16_t, 3>{};
    // Preset 4 takes the values of the class the last click falls in: none yet, the neutral class.
    p.whiteBalance = explicitValues ? render.values : NeutralTriple(render.preset == 4 ? 2 : render.preset);
    p.linearise = !explicitValues;
    p.flatThreshold =
        d.flatThreshold != 0 && !calibrationOld ? static_cast<uint16_t>(d.flatThreshold) : model.flatThreshold;

    if (calibrationOld) {
        p.sharpenPreset = ModelPreset(model.id);
        p.coring = {1, 5, 10, 2047, 2047};
    } else {
        std::copy(d.leading.begin(), d.leading.end(), p.sharpenPreset.begin());
        std::copy(d.kernel.begin(), d.kernel.end(), p.sharpenPreset.begin() + 3);
        p.coring = {d.coring[0], d.coring[1], d.coring[2], d.coring[3] != 0 ? d.coring[3] : 256,
                    d.coring[4] != 0 ? d.coring[4] : 1024};
    }
    const bool sharpenOn = d.sharpening && d.sharpenLevel != 0;
    p.sharpenDivisor = sharpenOn ? DivisorOf(p.sharpenPreset, model.sharpenLevel) : 0;
    p.sharpen = p.sharpenDivisor != 0;

    p.colourA = Over4096(ColourSet(set));
    p.colourB = p.mosaic && (render.type == 2 || render.type == 3) ? LumaTimesOutput() : Over4096(OutputMatrix());
    for (uint32_t i = 0; i < 4096; ++i) p.toneTable.push_back(static_cast<uint16_t>(i * (2 * 4095 - i) / 4095));
    p.outputTable = OutputTable();
    p.outputScale = render.type >= 12 && render.type <= 14 ? 1.0f : 0.0f;
    p.developOption = render.developOption;
    SetOutput(p, render, o);
    return p;
}

}  // namespace v21
