#pragma once
// Camera JPEG files: a baseline JPEG of a test scene (compressed by libjpeg), with an
// optional JFIF APP0 and an APP1 "Exif" block holding the camera's TIFF structure: the
// main IFD, a thumbnail IFD and the maker IFD.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/rawgen/TiffBuilder.h"

namespace rawgen {

// APP8 resolution segments: the 'I' form (byte 6 from the marker is 'I', resolution unit and
// value at bytes 29 to 33) or the other form (unit at byte 13, value at bytes 24/25 and 28/29).
enum class App8Form { None, IForm, OtherForm };

struct CameraJpegOptions {
    ByteOrder order = ByteOrder::MM;
    std::string model = "TLXB1C";
    uint32_t fileVersion = 0x02000000;
    uint32_t width = 48;
    uint32_t height = 32;
    bool grey = false;
    bool jfif = false;  // a 16-byte JFIF APP0 in front of the APP1 block
    uint16_t jfifDensity = 300;
    uint32_t thumbnailWidth = 8;
    uint32_t thumbnailHeight = 6;
    uint32_t imageNumber = 7;
    int quality = 90;
    // Bytes 8-11 of the TIFF hold the header length, as in the files of families 1 to 3;
    // a family-0 file starts its IFD0 at byte 8.
    bool headerLengthWord = true;
    App8Form app8 = App8Form::None;  // after APP0, before APP13 and APP1
    uint16_t app8Density = 300;
    std::vector<uint8_t> app13;   // a whole APP13 segment (Irb8bimBuilder), or none
    bool app13AfterApp1 = false;  // APP13 behind the Exif block instead of in front of it
    // The JPEG stream the file carries from its SOI on (BaselineJpegMaker); empty: a clean
    // baseline of the scene. Width, height and grey still describe the image in the TIFF.
    std::vector<uint8_t> stream;
    // Camera quantisation tables (tags 3133 to 3141) of the maker IFD, by tag.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> quantTables;
};

// An APP8 resolution segment of the given form.
std::vector<uint8_t> App8Segment(App8Form form, uint16_t density);

class CameraJpegBuilder {
public:
    explicit CameraJpegBuilder(CameraJpegOptions options = {}) : options_(std::move(options)), tiff_(options_.order) {}

    CameraJpegOptions& Options() { return options_; }
    CameraJpegBuilder& MutateTiff(std::function<void(TiffBuilder&)> hook);

    std::vector<uint8_t> Build();

    // Valid after Build: where the TIFF structure starts in the file (APP1 + 10).
    uint32_t JpegOffset() const { return jpegOffset_; }
    const TiffBuilder& Tiff() const { return tiff_; }

private:
    void FillTiff(uint32_t stripOffset, uint32_t stripBytes);

    CameraJpegOptions options_;
    TiffBuilder tiff_;
    uint32_t jpegOffset_ = 0;
    std::vector<std::function<void(TiffBuilder&)>> hooks_;
};

// A baseline JPEG of the test scene, as libjpeg writes it (without a JFIF segment).
std::vector<uint8_t> BaselineJpeg(uint32_t width, uint32_t height, bool grey, int quality);

}  // namespace rawgen
