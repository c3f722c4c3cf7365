#pragma once
// The picture the writer tests export: the synthetic formula image with what a camera raw
// image carries besides pixels (colour modes, the quantisation tables of the camera raw
// images, camera texts, the settings text, an imprint, an IPTC record) and, as its file, an
// Exif source from exif-source-gen with or without GPS. It refuses crops and rectangles as a
// camera raw image does, and may deliver noise. Also a profile of an exact size.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "camera_images/export/JPEGQuantTables.h"
#include "foundation/OrxErrp.h"
#include "imaging/ColorEngine.h"
#include "imaging/ColorProfile.h"
#include "imaging/testing/SyntheticImage.h"
#include "tools/exif-source-gen/ExifSourceCatalog.h"
#include "tools/iccgen/IccGen.h"

namespace exporttest {

class ExportTestImage : public PictavelCore::testing::SyntheticImage {
public:
    ExportTestImage(int32_t width, int32_t height, const std::string& sourcePath, bool colour = true)
        : SyntheticImage(width, height) {
        path_ = PictavelCore::FilePathSpec(sourcePath);
        colorImage_ = colour;
        make_ = "Talvo";
        SetTexts("", "TLX Pro Zeta", "SN-4711", "FW 2.0.1",
                 "Camera:  TLX Pro Zeta\nWidth:  " + std::to_string(width) + "\nHeight:  " + std::to_string(height));
        SetDateText("2026:03:14 09:26:53");
        SetImageNumber(42);
    }
    std::vector<int32_t> GetColorModes() override {
        return colorImage_ ? std::vector<int32_t>{2, 0, 1} : std::vector<int32_t>{2, 1};
    }
    bool GetJPEGQuantTable(int32_t chrominance, int32_t selector, int32_t kind, QuantTable& table,
                           int32_t& quality) override {
        return PictavelCore::JPEGQuantTables::Choose(chrominance, selector, kind, table, quality);
    }
    // Noise in place of the formula: what compresses worst (a preview too long for its segment).
    void SetNoise(bool noise) { noise_ = noise; }
    // One grey in place of the formula, the same in every crop.
    void SetFlat(bool flat) { flat_ = flat; }
    // As a camera raw image (on unless turned off): a crop outside the picture is refused, and
    // pixels outside the image cannot be delivered (1707).
    void SetCameraRules(bool on) { cameraRules_ = on; }
    int32_t ValidateProcessParam(const PictavelCore::ImageProcessParam& param) override {
        PictavelCore::PTRect mapped;
        if (cameraRules_)
            if (const int32_t refused = MapRectForRotation(param.crop, param.rotation, mapped, 0.0f)) return refused;
        return SyntheticImage::ValidateProcessParam(param);
    }
    void GetImageRectangleFromCameraSDK(int32_t level, const PictavelCore::ImageProcessParam& param,
                                        const QLNXRect* rect, int32_t rotation, PictavelCore::PlaneLayout& layout,
                                        int32_t pixelType, int32_t subsample,
                                        PictavelCore::ProgressAccumulator* accumulator) override {
        const PictavelCore::PTRect image = GetImageRect();
        if (cameraRules_ && level == 0 && rect &&
            (rect->left < 0 || rect->top < 0 || rect->right > image.right + 1 || rect->bottom > image.bottom + 1))
            ThrowOrxError("ProImage::GetImageRectangleFromCameraSDK", 1707, "ProImage");
        SyntheticImage::GetImageRectangleFromCameraSDK(level, param, rect, rotation, layout, pixelType, subsample,
                                                       accumulator);
        if (!noise_ && !flat_) return;
        const QLNXRect asked = Requests().back().rect;
        uint32_t state = 2463534242u ^ uint32_t(asked.top * 7919 + asked.left);
        for (int32_t y = 0; y < asked.bottom - asked.top; ++y) {
            for (int32_t x = 0; x < asked.right - asked.left; ++x) {
                for (int k = 0; k < layout.Channels() && k < 3; ++k) {
                    if (!layout.plane[k]) continue;
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    const auto value = flat_ ? uint16_t(0x8080) : uint16_t(state);
                    std::memcpy(layout.plane[k] + ptrdiff_t(y) * layout.rowStep + ptrdiff_t(x) * layout.columnStep,
                                &value, sizeof value);
                }
            }
        }
    }
    std::string GetComment() override { return comment_; }
    std::string GetCameraText() override { return make_; }
    void SetComment(const std::string& text) override { comment_ = text; }
    void SetSettingsText(const std::string& text) { cameraSettingsText_ = text; }
    void SetImprint(const std::string& text) { imprintText_ = text; }
    // An IPTC record whose block is exactly `length` bytes (a caption filling it).
    void SetIptcBlockLength(uint16_t length) {
        std::vector<uint8_t> block(length, 0);
        const uint8_t header[5] = {0x1C, 0x02, 0x78, 0x00, 0x05};
        for (size_t i = 0; i < sizeof header && i < block.size(); ++i) block[i] = header[i];
        for (size_t i = 5; i < 10 && i < block.size(); ++i) block[i] = uint8_t('a' + i - 5);
        iptcRecord_.SetBlock(block.data(), length);
    }

    // A record grown by appending captions (2:120) as an editor would, its datasets `used`
    // bytes long (at least 12): its buffer doubles on the way, up to 65,535 bytes.
    void FillIptcTo(uint32_t used) {
        iptcRecord_.Init();
        const std::vector<uint8_t> text(2000, 'c');
        uint32_t at = uint32_t(iptcRecord_.UsedLength());
        while (at < used) {
            // Never leave less than a dataset header and one byte for the last one.
            uint32_t length = std::min<uint32_t>(2000, used - at - 5);
            if (used - at - 5 - length != 0 && used - at - 5 - length < 6) length -= 6;
            if (!iptcRecord_.AddDataSet(38, text.data(), length)) return;
            at = uint32_t(iptcRecord_.UsedLength());
        }
    }

private:
    std::string comment_;
    bool noise_ = false;
    bool flat_ = false;
    bool cameraRules_ = true;
};

// An Exif source written to `path`: the generator's TIFF, with or without GPS, with its
// first SubIFD near the start or past the first 1,000,000 bytes.
inline void WriteExifSource(const std::string& path, bool gps, bool farSubIfd = false) {
    exifgen::TiffSourceOptions options;
    options.gps = gps;
    if (farSubIfd) options.firstSubIfdAt = 1100000;
    const auto bytes = exifgen::ExifSourceCatalog::TiffSource(options);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The bytes of an sRGB-like matrix profile named `name`, grown to exactly `size` bytes when
// `size` is not 0 (a longer description, then zero bytes that the header's size counts).
inline std::vector<uint8_t> ProfileOfSize(const std::string& name, uint32_t size, bool cmyk = false) {
    iccgen::ProfileSpec profile;
    profile.fileName = name + ".icm";
    profile.construction = cmyk ? iccgen::Construction::kCmykOutput : iccgen::Construction::kMatrix;
    profile.matrix = iccgen::SrgbMatrix();
    profile.description = name;
    std::vector<uint8_t> bytes = iccgen::BuildProfile(profile);
    if (size == 0 || bytes.size() >= size) return bytes;
    bytes.resize(size, 0);
    bytes[0] = uint8_t(size >> 24);
    bytes[1] = uint8_t(size >> 16);
    bytes[2] = uint8_t(size >> 8);
    bytes[3] = uint8_t(size);
    return bytes;
}

// Registers the profile with the colour engine; answers its registered name.
inline std::string RegisterProfile(const std::vector<uint8_t>& bytes) {
    using namespace PictavelCore;
    OrxRef<ColorProfile> profile(new ColorProfile(bytes.data(), uint32_t(bytes.size())));
    ColorEngine::Get(0, 1)->RegisterProfile(profile);
    return profile->Name();
}

}  // namespace exporttest
