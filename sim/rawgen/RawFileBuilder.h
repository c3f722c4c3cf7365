#pragma once
// Synthetic camera raw files of every image class and file version the image factory
// tells apart. Each preset fills a TiffBuilder with the tags its class requires; the
// hooks change the TIFF or the finished bytes to break a file on purpose.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/rawgen/SynthMosaic.h"
#include "sim/rawgen/TiffBuilder.h"

namespace rawgen {

enum class RawClass { Family0, V21, V23, V30, Mode3 };

// Develop data of a raw class's maker IFD beyond what every file of the class carries.
struct RawDevelopTags {
    std::vector<int16_t> darkRows;      // tag 1040
    std::vector<int16_t> darkColumns;   // tag 1039
    uint32_t gainBlockWidth = 0;        // tag 2402 (0: absent)
    uint32_t gainBlockHeight = 0;       // tag 2403
    std::vector<uint8_t> gains;         // tag 2404
    std::vector<uint8_t> noiseProfile;  // tag 3601, as stored
    std::vector<uint8_t> noiseKnots;    // tag 3602
    // Sharpening of the file (tags 2350 to 2357).
    bool sharpening = false;
    uint16_t sharpenLevel = 0;            // 2350
    std::array<int16_t, 25> kernel{};     // 2351
    std::array<uint16_t, 3> leading{};    // 2355
    std::array<uint16_t, 5> coring{};     // 2352, 2353, 2354, 2356, 2357
    uint32_t calibrationRevision = 0;     // tag 3200 (0: absent)
    uint32_t noiseRevision = 0;           // tag 3604 (0: absent)
    uint32_t flatThreshold = 0;           // tag 3662 (0: absent)
    uint32_t thumbnailTableSelect = 0;    // tag 2313 (0: absent)
    std::vector<uint16_t> responseTable;  // tag 2315
    std::vector<uint16_t> defaultTone;    // tag 2341
    std::vector<uint8_t> savedSettings;   // tag 1021 (58 bytes)
    std::optional<uint16_t> value1002;    // tag 1002, a SHORT
    uint16_t samplesPerPixel = 3;         // tag 277 of IFD0
    uint32_t exposureIndex = 100;         // tag 37397 (0: absent)
};

// The family-2 calibration of a V23 file beyond its tables: the adjustment block, the
// interpolator's thresholds, the tone-curve choice and which colour matrices it carries.
struct V23Tags {
    uint32_t reference3122 = 100;
    int32_t chroma3123 = 40;
    int32_t chroma3124 = -30;
    bool adjustment3125 = true;
    // Tags 3109, 3110, 3111, 3142, 3143, 3145 and 3146 (version-2 files).
    std::array<uint16_t, 7> toneScale{40, 2400, 3500, 2800, 2200, 0, 0};
    uint16_t threshold3131 = 600;
    uint16_t threshold3132 = 520;
    uint16_t toneChoice3144 = 0;  // 0: absent
    bool matricesB = true;        // tags 3621 to 3651 of a version-2 file
    bool matricesA = true;        // tags 2000 to 2004 (3620 to 3650 in a version-2 file)
};

// One defective column of tag 2311 (16 bytes: kind, level, column, then unread bytes).
struct DefectEntrySpec {
    uint8_t kind = 1;
    uint8_t level = 0;
    uint16_t column = 0;
};

// The tags of a version-3 file beyond those of V21.
struct RawV30Tags {
    std::vector<uint16_t> curve;           // tag 2317 (empty: the identity over 4096 entries)
    std::vector<uint16_t> lookCurve;       // tag 3610, look 0 (empty: the V21 camera tone curve)
    uint32_t chromaScale = 64;             // tag 3692
    int32_t chromaTransform = 0;           // tag 3693
    std::vector<DefectEntrySpec> defects;  // tag 2311 (none: tags 2310, 2311 and 2319 absent)
    std::optional<int16_t> defectCount;    // tag 2310 (default: the number of entries)
    int16_t defectLevelLimit = 3;          // tag 2319
    std::vector<uint16_t> limitTable;      // tag 2570 (empty: absent)
    bool adjustment = false;               // tags 3109 to 3125 of a usable adjustment block
    int16_t reference3110 = 3311;
    int32_t override3122 = 3010;
};

// The colour data of one camera model: four colour sets over 4096 (tags 2020 to 2023 and 2010 to
// 2013 of a V21 or V30 file; matrices A, B and C of a V23 file), the output matrix (tag 2300) and
// the neutral triples of tags 2120 to 2125 (the camera's record of a grey under each light).
struct ModelColour {
    std::array<std::array<int32_t, 9>, 4> sets{};
    std::array<int32_t, 9> output{};
    std::array<std::array<int32_t, 3>, 6> triples{};
};

struct RawFileOptions {
    RawClass rawClass = RawClass::V21;
    ByteOrder order = ByteOrder::MM;
    std::string model = "TLXB1C";
    uint32_t fileVersion = 0x02000000;
    uint32_t width = 64;  // raw width
    uint32_t height = 48;
    uint32_t thumbnailWidth = 16;
    uint32_t thumbnailHeight = 12;
    bool lossless = false;
    uint32_t imageNumber = 12;
    uint32_t restartInterval = 0;  // of the lossless data, in samples
    bool versionTwoTags = false;   // the optional tags of a second-generation V23 file
    std::string fileVersionText;   // text after the model, e.g. "file version 4"
    bool colourThumbnail = false;  // family 0: three thumbnail planes instead of one grey plane
    // Family 0: the image description (empty: "A" and the image number), the 22-byte process
    // block at byte 40 of the calibration block (empty: an invalid block), and an IPTC block
    // (tag 33723) that lies between the thumbnail and the raw data.
    std::string description;
    std::vector<uint8_t> processBlock;
    std::vector<uint8_t> iptc;
    // Family 0: the 12-bit samples the raw data stands for, width x height of them (empty: the
    // zone-plate pattern); each is stored as the nearest code of the curve.
    std::vector<uint16_t> samples;
    // Family 0: the 64-byte calibration block of tag 65535 (empty: a unit shading record and
    // unpack level 1); the process block still lands at its byte 40.
    std::vector<uint8_t> calibration;
    // Raw classes: the model's own colour data (unset: the values every fixture shares).
    std::optional<ModelColour> colour;
    // The thumbnail's bytes as stored (raw classes: RGB, family 0: one grey plane or three
    // planes); empty: the generator's gradient.
    std::vector<uint8_t> thumbnail;
    // Raw classes: the mosaic is a SynthMosaic scene of this seed (12-bit samples) when set.
    std::optional<SceneSpec> scene;
    uint64_t sceneSeed = 1;
    RawDevelopTags develop;
    V23Tags v23;
    RawV30Tags v30;
};

// Where the IFDs of a built file are, by role (-1 when absent).
struct RawFileLayout {
    int ifd0 = 0;
    int sub0 = -1;
    int sub1 = -1;
    int maker = -1;
    int ifd1 = -1;
    int rawBlob = -1;
    int thumbnailBlob = -1;
};

class RawFileBuilder {
public:
    static RawFileBuilder Family0Raw();
    static RawFileBuilder RawV21(uint32_t version = 0x02000000);
    static RawFileBuilder RawV23(uint32_t version = 0x01000000);
    static RawFileBuilder RawV30(bool lossless = true);
    static RawFileBuilder Mode3Tiff();

    RawFileOptions& Options() { return options_; }
    RawFileBuilder& MutateTiff(std::function<void(TiffBuilder&, const RawFileLayout&)> hook);
    RawFileBuilder& MutateBytes(std::function<void(std::vector<uint8_t>&)> hook);

    std::vector<uint8_t> Build();

    // Valid after Build.
    const TiffBuilder& Tiff() const { return tiff_; }
    const RawFileLayout& Layout() const { return layout_; }
    // The 12-bit samples the raw data stands for (family 0 and plain V23: the curve values of
    // their codes).
    const std::vector<uint16_t>& RawSamples() const { return rawSamples_; }

private:
    explicit RawFileBuilder(RawFileOptions options) : options_(std::move(options)), tiff_(options_.order) {}

    void BuildFamily0();
    void BuildRawClass();
    void BuildMode3();
    void AddCommonTexts(TiffIfd& ifd);
    void AddMakerBase(TiffIfd& maker);
    void AddV21Colour(TiffIfd& maker);
    void AddV23Calibration(TiffIfd& maker);
    void AddDevelopTags(TiffIfd& maker);
    void AddV30Tags(TiffIfd& maker);
    std::vector<uint8_t> RawData();

    RawFileOptions options_;
    TiffBuilder tiff_;
    RawFileLayout layout_;
    std::vector<uint16_t> rawSamples_;
    std::vector<std::function<void(TiffBuilder&, const RawFileLayout&)>> tiffHooks_;
    std::vector<std::function<void(std::vector<uint8_t>&)>> byteHooks_;
};

// The tables a version-2 V23 file carries, by tag (3100 as bytes, the others 16-bit): 3605, 3606,
// 3607, 3608, 3609, 3610 and 3611. Version-1 files carry only 3608 and 3609, with other contents.
std::vector<uint16_t> V23Table(uint16_t tag, bool versionTwo);

// The colour matrices of a V23 file over 4096: kind 0 A (tags 2000 to 2004, 3620 to 3650),
// 1 B (3621 to 3651), 2 C (2010 to 2014), 3 the output matrix (2300); and its neutral triples
// (2120 to 2125, each value over 1).
std::array<int32_t, 9> V23Matrix(int kind, int set);
std::array<int32_t, 3> V23Triple(int set);

// Family 0: the 12-bit value of each 8-bit code (tag 291), and the code nearest a sample.
uint16_t Family0CurveValue(uint8_t code);
uint8_t Family0Code(uint16_t sample);

// Plain V23 data: the 12-bit value of each 8-bit code (tag 291 of sub-IFD 1).
uint16_t V23CurveValue(uint8_t code);

// Rationals of a 3 x 3 matrix with `denominator`, diagonal `diagonal`, the rest 0.
std::vector<int32_t> DiagonalMatrix(int32_t diagonal, int32_t denominator);

}  // namespace rawgen
