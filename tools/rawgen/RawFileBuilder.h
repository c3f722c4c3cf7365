#pragma once
// Synthetic camera raw files of every image class and file version the image factory
// tells apart. Each preset fills a TiffBuilder with the tags its class requires; the
// hooks change the TIFF or the finished bytes to break a file on purpose.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/rawgen/TiffBuilder.h"

namespace rawgen {

enum class RawClass { Family0, V21, V23, V30, Mode3 };

struct RawFileOptions {
    RawClass rawClass = RawClass::V21;
    ByteOrder order = ByteOrder::MM;
    std::string model = "TLXB1C";
    uint32_t fileVersion = 0x02000000;
    uint32_t width = 64;            // raw width
    uint32_t height = 48;
    uint32_t thumbnailWidth = 16;
    uint32_t thumbnailHeight = 12;
    bool lossless = false;
    uint32_t imageNumber = 12;
    uint32_t restartInterval = 0;   // of the lossless data, in samples
    bool versionTwoTags = false;    // the optional tags of a second-generation V23 file
    std::string fileVersionText;    // text after the model, e.g. "file version 4"
    bool colourThumbnail = false;   // family 0: three thumbnail planes instead of one grey plane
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
    std::vector<uint8_t> RawData();

    RawFileOptions options_;
    TiffBuilder tiff_;
    RawFileLayout layout_;
    std::vector<uint16_t> rawSamples_;
    std::vector<std::function<void(TiffBuilder&, const RawFileLayout&)>> tiffHooks_;
    std::vector<std::function<void(std::vector<uint8_t>&)>> byteHooks_;
};

// Family 0: the 12-bit value of each 8-bit code (tag 291), and the code nearest a sample.
uint16_t Family0CurveValue(uint8_t code);
uint8_t Family0Code(uint16_t sample);

// Plain V23 data: the 12-bit value of each 8-bit code (tag 291 of sub-IFD 1).
uint16_t V23CurveValue(uint8_t code);

// Rationals of a 3 x 3 matrix with `denominator`, diagonal `diagonal`, the rest 0.
std::vector<int32_t> DiagonalMatrix(int32_t diagonal, int32_t denominator);

}  // namespace rawgen
