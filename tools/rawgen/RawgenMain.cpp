// tethrix-rawgen: writes generated raw files and lossless JPEG streams into a folder,
// as fuzz seeds and for looking at with outside tools.
//   tethrix-rawgen <folder> [tiff|lossless|images|gps|all]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/rawgen/CameraJpegBuilder.h"
#include "tools/rawgen/GpsTextGen.h"
#include "tools/rawgen/Irb8bimBuilder.h"
#include "tools/rawgen/LosslessJpegEncoder.h"
#include "tools/rawgen/MosaicPattern.h"
#include "tools/rawgen/RawFileBuilder.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteTiffSeeds(const std::string& folder)
{
    using rawgen::RawFileBuilder;
    struct Seed {
        const char* name;
        RawFileBuilder builder;
    };
    std::vector<Seed> seeds = {
        {"family0.tif", RawFileBuilder::Family0Raw()},
        {"v21_plain.tif", RawFileBuilder::RawV21(0x02000000)},
        {"v23_v1.tif", RawFileBuilder::RawV23(0x01000000)},
        {"v23_v2.tif", RawFileBuilder::RawV23(0x02020000)},
        {"v30_lossless.tif", RawFileBuilder::RawV30(true)},
        {"mode3.tif", RawFileBuilder::Mode3Tiff()},
    };
    seeds[1].builder.Options().order = rawgen::ByteOrder::II;
    bool ok = true;
    rawgen::CameraJpegBuilder jpeg;
    jpeg.Options().width = 16;
    jpeg.Options().height = 8;
    jpeg.Options().jfif = true;
    // The TIFF reader sees a camera JPEG's Exif block from its byte-order mark on.
    const std::vector<uint8_t> camera = jpeg.Build();
    ok = WriteFile(folder + "/camera_exif.tif",
                   std::vector<uint8_t>(camera.begin() + jpeg.JpegOffset(), camera.end())) && ok;
    for (Seed& seed : seeds) {
        seed.builder.Options().width = 16;
        seed.builder.Options().height = 8;
        seed.builder.Options().thumbnailWidth = 4;
        seed.builder.Options().thumbnailHeight = 3;
        if (seed.builder.Options().rawClass == rawgen::RawClass::Mode3)
            seed.builder.Options().width = 520;
        ok = WriteFile(folder + "/" + seed.name, seed.builder.Build()) && ok;
    }
    return ok;
}

bool WriteLosslessSeeds(const std::string& folder)
{
    bool ok = true;
    int index = 0;
    for (int predictor : {1, 4, 7}) {
        for (int components : {1, 2, 3}) {
            rawgen::LosslessFrame frame{9, 4, components, {}};
            for (int i = 0; i < frame.width * frame.height * components; ++i)
                frame.samples.push_back(rawgen::MosaicSample12(static_cast<uint32_t>(i % 9), static_cast<uint32_t>(i / 9)));
            rawgen::LosslessOptions options;
            options.predictor = predictor;
            options.restartInterval = index % 2 ? 18 : 0;
            ok = WriteFile(folder + "/ljpeg_" + std::to_string(index++) + ".jpg",
                           rawgen::EncodeLossless(frame, options)) && ok;
        }
    }
    return ok;
}

// Whole files for the image factory and the marker scan: family-0 files with a valid process
// block, IPTC and GPS text, and camera JPEGs with APP0, APP8 and APP13 in both places.
bool WriteImageSeeds(const std::string& folder)
{
    bool ok = true;
    rawgen::RawFileBuilder colour = rawgen::RawFileBuilder::Family0Raw();
    colour.Options().width = 24;
    colour.Options().height = 20;
    colour.Options().thumbnailWidth = 3;
    colour.Options().thumbnailHeight = 2;
    colour.Options().colourThumbnail = true;
    colour.Options().iptc = rawgen::IptcRecords({{120, "seed"}});
    colour.Options().iptc.resize((colour.Options().iptc.size() + 3) / 4 * 4, 0);
    colour.Options().description = "A3 " + rawgen::GllSentence({});
    std::vector<uint8_t> block(22, 0);
    block[1] = 0x41;  // type 4, daylight
    block[14] = 12, block[16] = 8, block[10] = 6, block[12] = 6;
    int sum = 0;
    for (size_t i = 1; i < block.size(); ++i)
        sum += block[i];
    block[0] = static_cast<uint8_t>(sum);
    colour.Options().processBlock = block;
    ok = WriteFile(folder + "/family0_colour.tif", colour.Build()) && ok;
    rawgen::RawFileBuilder grey = rawgen::RawFileBuilder::Family0Raw();
    grey.Options().width = 20;
    grey.Options().height = 20;
    grey.Options().thumbnailWidth = 2;
    grey.Options().thumbnailHeight = 2;
    ok = WriteFile(folder + "/family0_grey.tif", grey.Build()) && ok;

    rawgen::CameraJpegBuilder jpeg;
    jpeg.Options().width = 16;
    jpeg.Options().height = 8;
    jpeg.Options().jfif = true;
    jpeg.Options().app8 = rawgen::App8Form::IForm;
    jpeg.Options().app13 = rawgen::Irb8bimBuilder().AddIptc({0x1C, 2, 120, 0, 1, 'x'}).AddResolutionInfo(300).Build();
    ok = WriteFile(folder + "/camera_app13_first.jpg", jpeg.Build()) && ok;
    jpeg.Options().app13AfterApp1 = true;
    jpeg.Options().app8 = rawgen::App8Form::OtherForm;
    ok = WriteFile(folder + "/camera_app13_after.jpg", jpeg.Build()) && ok;
    return ok;
}

bool WriteGpsSeeds(const std::string& folder)
{
    rawgen::GgaFields noHdop;
    noHdop.hdop = "";
    const std::string texts[] = {
        rawgen::GllSentence({}),
        "A1 " + rawgen::GgaSentence({}) + "\n",
        rawgen::GgaSentence(noHdop),
        "$PXYZ " + rawgen::ReceiverRecord(-33.5, 151.25, 58),
    };
    bool ok = true;
    int index = 0;
    for (const std::string& text : texts)
        ok = WriteFile(folder + "/gps_" + std::to_string(index++) + ".txt", std::vector<uint8_t>(text.begin(), text.end())) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tethrix-rawgen <folder> [tiff|lossless|images|gps|all]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string what = argc > 2 ? argv[2] : "all";
    bool ok = true;
    if (what == "tiff" || what == "all")
        ok = WriteTiffSeeds(folder) && ok;
    if (what == "lossless" || what == "all")
        ok = WriteLosslessSeeds(folder) && ok;
    if (what == "images" || what == "all")
        ok = WriteImageSeeds(folder) && ok;
    if (what == "gps" || what == "all")
        ok = WriteGpsSeeds(folder) && ok;
    return ok ? 0 : 1;
}
