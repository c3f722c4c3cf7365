#pragma once
// What a version-3 file from the raw-file generator develops with, put together for the V30
// reference model: the 32-bit linear table the exposure builds from the curve of tag 2317, the
// 32-bit dark tables, block gains and noise tables, the white balance of the preset or of explicit
// values, the look's curve and matrix, the chroma settings of tags 3692 and 3693 or the model's,
// the column defects with the limits of the nearest ISO's row, and the sharpening a file without
// saved settings gets. Written from the file formats and the per-model values as documented, not
// from the image layer's code; what V21 files share with them comes from V21Develop.h.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/raw_image/RefModels.h"
#include "tests/support/raw_image/V21Develop.h"

namespace v30 {

// Per model: flat threshold default, oldest calibration and (version-3) noise revision, default
// sharpening level, built-in chroma settings (0 none, 1 or 2) and defect-limit table (0 none).
struct Model {
    std::string name;
    int32_t id;
    uint16_t flatThreshold;
    uint32_t calibration;
    uint32_t noise;
    int32_t sharpenLevel;
    int32_t chromaSettings;
    int32_t limitTable;
    int32_t noiseTable;  // 7 to 9, or 4 of the version-2 tables; 0 none
};

inline const Model& ModelOf(const std::string& name) {
    static const std::vector<Model> kModels = {
        {"TLXB1C", 11, 100, 7, 2, 67, 1, 1, 7}, {"ALTDXC", 12, 100, 7, 2, 67, 1, 1, 7},
        {"TLXA1C", 13, 0, 16, 0, 0, 0, 0, 0},   {"TLXB2C", 14, 160, 7, 3, 67, 1, 2, 8},
        {"ALTDYC", 15, 160, 7, 3, 67, 1, 2, 8}, {"TLXC1C", 16, 100, 3, 2, 67, 1, 1, 7},
        {"TLXC2C", 17, 160, 2, 3, 67, 1, 2, 8}, {"TLXA2C", 18, 160, 16, 10, 67, 1, 3, 9},
        {"TLXC2M", 19, 0, 0, 0, 67, 0, 4, 0},   {"TLXB2M", 20, 0, 7, 0, 67, 0, 4, 0},
        {"TLXC1X", 21, 100, 3, 0, 67, 2, 5, 4}, {"TLXB1X", 22, 100, 3, 0, 67, 2, 5, 4},
    };
    for (const Model& m : kModels) {
        if (m.name == name) return m;
    }
    return kModels.front();
}

struct Render : v21::Render {
    // The sharpening level chosen (saved settings or extension 22); -1: the model's default, on
    // when the file sharpens; 0: off.
    int32_t sharpenLevel = -1;
};

// A built-in noise profile: its ISO codes, and its first and last entries (sigma at 0 and at 4095
// of each table). Entries between them are the image layer's own, so they are drawn on a straight
// line here and a test must choose an ISO speed nearest the first or the last code.
inline std::vector<uint16_t> BuiltInProfile(int32_t table) {
    struct Profile {
        uint16_t firstCode;
        int32_t entries;
        int32_t first[6];
        int32_t last[6];
    };
    // clang-format off
    static const Profile kProfiles[] = {
        {0x8F, 10, {4, 43, 4, 43, 4, 46}, {84, 234, 78, 228, 93, 255}},   // 4
        {0x8F, 10, {3, 35, 3, 34, 5, 56}, {34, 94, 31, 91, 61, 170}},     // 7
        {0x8B, 5, {1, 38, 1, 38, 2, 58}, {6, 76, 6, 76, 9, 101}},         // 8
        {0x89, 10, {5, 9, 6, 8, 22, 75}, {28, 70, 27, 67, 67, 130}},      // 9
    };
    // clang-format on
    const Profile& p = kProfiles[table == 4 ? 0 : table - 6];
    std::vector<uint16_t> values = {static_cast<uint16_t>(p.entries)};
    for (int32_t k = 0; k < p.entries; ++k) values.push_back(static_cast<uint16_t>(p.firstCode + k));
    for (int32_t k = 0; k < p.entries; ++k) {
        values.insert(values.end(), {2, 2, 2});
        for (int t = 0; t < 3; ++t) {
            auto sigma = [&](int i) {
                return static_cast<uint16_t>(p.first[i] + (p.last[i] - p.first[i]) * k / (p.entries - 1));
            };
            values.insert(values.end(), {0, sigma(2 * t), 4095, sigma(2 * t + 1)});
        }
    }
    return values;
}

// The limit rows L1 to L5 and, per built-in table, its first ISO code and the row of each code.
inline std::array<int32_t, 5> LimitRow(int32_t row) {
    static const int32_t kRows[5][5] = {{200, 300, 500, 200, 50},
                                        {250, 350, 550, 200, 50},
                                        {350, 450, 650, 200, 50},
                                        {450, 550, 750, 200, 50},
                                        {300, 400, 600, 200, 50}};
    const auto& r = kRows[row - 1];
    return {r[0], r[1], r[2], r[3], r[4]};
}

inline std::vector<uint16_t> BuiltInLimitTable(int32_t table) {
    struct Table {
        uint16_t firstCode;
        std::vector<int32_t> rows;
    };
    // clang-format off
    static const Table kTables[5] = {
        {0x8F, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4}},
        {0x8B, {1, 1, 1, 2, 2}},
        {0x8D, {1, 1, 1, 2, 2, 5}},
        {0x91, {1, 1, 1, 2, 2}},
        {0x92, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4}},
    };
    // clang-format on
    const Table& t = kTables[table - 1];
    std::vector<uint16_t> values = {static_cast<uint16_t>(t.rows.size())};
    for (size_t k = 0; k < t.rows.size(); ++k) values.push_back(static_cast<uint16_t>(t.firstCode + k));
    for (int32_t row : t.rows) {
        for (int32_t v : LimitRow(row)) values.push_back(static_cast<uint16_t>(v));
    }
    return values;
}

// The index of the code nearest the ISO speed (a tie goes to the higher); -1 when the table's
// first or last code is no ISO code.
inline int32_t NearestIsoEntry(const std::vector<uint16_t>& table, uint32_t iso) {
    if (table.empty() || table[0] == 0 || table.size() < 1u + table[0]) return -1;
    const size_t n = table[0];
    if (v21::IsoOfCode(table[1]) == 0 || v21::IsoOfCode(table[n]) == 0) return -1;
    int32_t chosen = -1;
    int64_t best = INT64_MAX;
    for (size_t k = 0; k < n; ++k) {
        const uint32_t entryIso = v21::IsoOfCode(table[1 + k]);
        const int64_t distance = std::abs(static_cast<int64_t>(entryIso) - iso);
        if (distance < best || (distance == best && entryIso > iso)) {
            best = distance;
            chosen = static_cast<int32_t>(k);
        }
    }
    return chosen;
}

inline void ColumnDefects(const rawgen::RawFileOptions& o, bool calibrationOld, refmodels::V30Params& p) {
    const rawgen::RawV30Tags& v = o.v30;
    const Model& model = ModelOf(o.model);
    bool matched = false;
    if (!calibrationOld) {
        const std::vector<uint16_t> table = !v.limitTable.empty()   ? v.limitTable
                                            : model.limitTable != 0 ? BuiltInLimitTable(model.limitTable)
                                                                    : std::vector<uint16_t>{};
        const int32_t k = NearestIsoEntry(table, o.develop.exposureIndex);
        if (k >= 0) {
            const size_t row = 1 + table[0] + 5 * static_cast<size_t>(k);
            for (size_t i = 0; i < 5; ++i) p.defectLimits[i] = static_cast<int16_t>(table[row + i]);
            matched = true;
        }
    }
    if (v.defects.empty()) return;  // tags 2310, 2311 and 2319 absent
    p.defectLevelLimit = v.defectLevelLimit;
    if (p.defectLevelLimit == 0) return;
    const int16_t count = v.defectCount.value_or(static_cast<int16_t>(v.defects.size()));
    p.defectsEnabled = matched && count > 0;
    for (int16_t k = 0; k < std::min<int16_t>(count, static_cast<int16_t>(v.defects.size())); ++k)
        p.defects.push_back({v.defects[static_cast<size_t>(k)].kind, v.defects[static_cast<size_t>(k)].level,
                             v.defects[static_cast<size_t>(k)].column});
}

// The preset triples of tags 2120 to 2125 and the brightness floats of tags 2200 to 2203 every
// generated file carries.
inline std::array<uint16_t, 3> PresetTriple(int32_t preset) {
    static const uint16_t kTriples[6][3] = {{1400, 2400, 1800}, {900, 2400, 2600},  {1200, 2400, 2100},
                                            {1500, 2400, 1700}, {1300, 2400, 1900}, {1400, 2400, 1800}};
    const auto& t = kTriples[std::clamp(preset, 0, 5)];
    return {t[0], t[1], t[2]};
}

inline float Brightness(int32_t set) {
    static const float kBrightness[4] = {10 / 10.0f, 12 / 10.0f, 8 / 10.0f, 11 / 10.0f};
    return kBrightness[std::clamp(set, 0, 3)];
}

inline std::vector<uint16_t> Identity4096() {
    std::vector<uint16_t> table(4096);
    for (uint32_t i = 0; i < 4096; ++i) table[i] = static_cast<uint16_t>(i);
    return table;
}

inline refmodels::V30Params Params(const rawgen::RawFileBuilder& constBuilder, const Render& render) {
    rawgen::RawFileBuilder builder = constBuilder;
    const rawgen::RawFileOptions& o = builder.Options();
    const rawgen::RawDevelopTags& d = o.develop;
    const rawgen::RawV30Tags& v = o.v30;
    const Model& model = ModelOf(o.model);
    const bool monochrome = v21::Monochrome(o);  // models 19 and 20 are in both tables
    const bool calibrationOld = model.calibration > d.calibrationRevision;
    const uint32_t noiseRevision = d.noiseRevision != 0 ? d.noiseRevision : 17;
    const bool noiseOld = model.noise > noiseRevision;
    const double gain = std::pow(2.0, render.exposure);
    refmodels::V30Params p;
    p.mosaic = !monochrome;

    // Every sensitivity pair holds the exposure index, so the factors reduce to the gain.
    const std::vector<uint16_t> grayResponse = Identity4096();
    const std::vector<uint16_t> curve = v.curve.empty() ? Identity4096() : v.curve;
    const std::vector<uint16_t>& linearSource = render.type == 0 ? grayResponse : curve;
    const double factor = render.type == 0 ? 8.0 : gain * 8.0;
    p.linearLimit = 32760;
    for (uint16_t s : linearSource)
        p.linear.push_back(static_cast<int32_t>(std::min(32760.0, std::trunc(factor * s + 0.5))));

    for (int16_t r : v21::DarkRows(d.darkRows, gain)) p.rowOffsets.push_back(r);
    for (int16_t c : v21::DarkColumns(d.darkColumns, gain)) p.columnOffsets.push_back(c);
    v21::SetGains(p, o);
    if (render.noise) {
        const bool fileProfile = !noiseOld && !d.noiseProfile.empty();
        if (fileProfile || model.noiseTable != 0)
            p.noise = v21::NoiseTables(fileProfile ? v21::ProfileOfFile(o) : BuiltInProfile(model.noiseTable),
                                       d.exposureIndex);
    }

    // Colour set: presets 0 to 3 their own, preset 4 the capture mode's (tag 1020 is 2); a
    // monochrome image always takes preset 0 with its values.
    const int32_t preset = monochrome ? 0 : render.preset;
    // Preset 5's matrix (tag 2025) is that of set 0.
    const int32_t set = preset == 4 ? 2 : preset == 5 ? 0 : preset;
    const bool explicitValues = !monochrome && render.values != std::array<uint16_t, 3>{};
    p.whiteBalance = explicitValues ? render.values : PresetTriple(preset);
    p.balanceMax = 4095;
    if (!explicitValues && d.thumbnailTableSelect == 0) p.neutralCurve = grayResponse;
    p.flatThreshold =
        d.flatThreshold != 0 && !calibrationOld ? static_cast<uint16_t>(d.flatThreshold) : model.flatThreshold;

    std::array<int32_t, 5> coring{};
    if (calibrationOld) {
        p.sharpenPreset = v21::ModelPreset(model.id);
        coring = {1, 5, 10, 2047, 2047};
    } else {
        std::copy(d.leading.begin(), d.leading.end(), p.sharpenPreset.begin());
        std::copy(d.kernel.begin(), d.kernel.end(), p.sharpenPreset.begin() + 3);
        coring = {d.coring[0], d.coring[1], d.coring[2], d.coring[3] != 0 ? d.coring[3] : 256,
                  d.coring[4] != 0 ? d.coring[4] : 1024};
    }
    p.coring = coring;
    const bool sharpenOn = d.sharpening && d.sharpenLevel != 0;
    const int32_t level = render.sharpenLevel >= 0 ? render.sharpenLevel : sharpenOn ? model.sharpenLevel : 0;
    p.sharpenAmount = level != 0 ? v21::DivisorOf(p.sharpenPreset, level) : 0;

    const bool builtInChroma = v.chromaTransform >= 2;
    const bool chromaFilled = !builtInChroma || model.chromaSettings != 0;
    p.chroma = chromaFilled && render.noise;
    p.chromaWeightScale = builtInChroma ? (chromaFilled ? 64 : 0) : static_cast<int32_t>(v.chromaScale);
    p.chromaTransform = builtInChroma ? (model.chromaSettings == 2 ? 1 : 0) : v.chromaTransform;
    ColumnDefects(o, calibrationOld, p);

    // The look's matrix (tag 3670) is the identity, so the set's own matrix is taken.
    p.colourA = v21::Over4096(v21::ColourSet(set));
    p.colourB = p.mosaic && (render.type == 2 || render.type == 3) ? v21::LumaTimesOutput()
                                                                   : v21::Over4096(v21::OutputMatrix());
    if (v.lookCurve.empty()) {
        for (uint32_t i = 0; i < 4096; ++i) p.toneTable.push_back(static_cast<uint16_t>(i * (2 * 4095 - i) / 4095));
    } else {
        p.toneTable = v.lookCurve;
    }
    p.outputTable = v21::OutputTable();
    p.outputScale = render.type >= 12 && render.type <= 16 ? static_cast<float>(Brightness(set) * 1.17) : 0.0f;
    p.developOption = model.id == 21 ? 1 : render.developOption;
    v21::SetOutput(p, render, o);
    return p;
}

inline refmodels::V21Raster Raster(const rawgen::RawFileBuilder& builder) {
    refmodels::V21Raster raster;
    raster.samples = builder.RawSamples();
    raster.width = const_cast<rawgen::RawFileBuilder&>(builder).Options().width;
    raster.height = const_cast<rawgen::RawFileBuilder&>(builder).Options().height;
    return raster;
}

}  // namespace v30
