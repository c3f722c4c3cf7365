// tethrix-rawgen: writes generated raw files and lossless JPEG streams into a folder,
// as fuzz seeds and for looking at with outside tools.
//   tethrix-rawgen <folder> [tiff|lossless|images|gps|raw|jpegdata|all]
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sim/rawgen/BaselineJpegMaker.h"
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/GpsTextGen.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "sim/rawgen/LosslessJpegEncoder.h"
#include "sim/rawgen/MosaicPattern.h"
#include "sim/rawgen/NoiseProfileBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "sim/rawgen/SavedSettingsBuilder.h"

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
        {"family0.tif", RawFileBuilder::Family0Raw()},      {"v21_plain.tif", RawFileBuilder::RawV21(0x02000000)},
        {"v23_v1.tif", RawFileBuilder::RawV23(0x01000000)}, {"v23_v2.tif", RawFileBuilder::RawV23(0x02020000)},
        {"v30_lossless.tif", RawFileBuilder::RawV30(true)}, {"mode3.tif", RawFileBuilder::Mode3Tiff()},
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
                   std::vector<uint8_t>(camera.begin() + jpeg.JpegOffset(), camera.end())) &&
         ok;
    for (Seed& seed : seeds) {
        seed.builder.Options().width = 16;
        seed.builder.Options().height = 8;
        seed.builder.Options().thumbnailWidth = 4;
        seed.builder.Options().thumbnailHeight = 3;
        if (seed.builder.Options().rawClass == rawgen::RawClass::Mode3) seed.builder.Options().width = 520;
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
                frame.samples.push_back(
                    rawgen::MosaicSample12(static_cast<uint32_t>(i % 9), static_cast<uint32_t>(i / 9)));
            rawgen::LosslessOptions options;
            options.predictor = predictor;
            options.restartInterval = index % 2 ? 18 : 0;
            ok = WriteFile(folder + "/ljpeg_" + std::to_string(index++) + ".jpg",
                           rawgen::EncodeLossless(frame, options)) &&
                 ok;
        }
    }
    return ok;
}

// A V30 file whose first directory claims 0x86000000 columns: read as a wide picture, its saved
// window was once scaled to that frame through an integer that cannot hold it.
std::vector<uint8_t> WideV30WithSavedWindow()
{
    rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV30(false);
    raw.Options().develop.savedSettings = rawgen::SavedSettingsBuilder().Build();
    raw.MutateTiff([](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
        t.Ifd(l.ifd0).Remove(256);
        t.Ifd(l.ifd0).Add(256, rawgen::kLong, {0x86000000u});
    });
    return raw.Build();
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
    for (size_t i = 1; i < block.size(); ++i) sum += block[i];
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
    rawgen::CameraJpegBuilder greyJpeg;
    greyJpeg.Options().width = 16;
    greyJpeg.Options().height = 8;
    greyJpeg.Options().grey = true;
    greyJpeg.Options().order = rawgen::ByteOrder::II;
    ok = WriteFile(folder + "/camera_grey.jpg", greyJpeg.Build()) && ok;
    rawgen::RawFileBuilder wide = rawgen::RawFileBuilder::Mode3Tiff();
    wide.Options().width = 520;
    wide.Options().height = 4;
    wide.Options().thumbnailWidth = 4;
    wide.Options().thumbnailHeight = 2;
    ok = WriteFile(folder + "/wide.tif", wide.Build()) && ok;
    // Rasters that the fuzz target's 64 KB buffer takes in several strips.
    rawgen::RawFileBuilder tall = rawgen::RawFileBuilder::Family0Raw();
    tall.Options().width = 64;
    tall.Options().height = 480;
    tall.Options().thumbnailWidth = 8;
    tall.Options().thumbnailHeight = 60;
    tall.Options().colourThumbnail = true;
    tall.Options().processBlock = block;
    ok = WriteFile(folder + "/family0_strips.tif", tall.Build()) && ok;
    wide.Options().height = 48;
    wide.Options().thumbnailWidth = 26;
    wide.Options().thumbnailHeight = 3;
    ok = WriteFile(folder + "/wide_strips.tif", wide.Build()) && ok;
    ok = WriteFile(folder + "/v30_wide_saved_window.tif", WideV30WithSavedWindow()) && ok;
    return ok;
}

// JPEG-data seeds: width and height (16-bit, big-endian) and a flag byte (bit 0 colour, bit 1
// grey output) in front of a stream.
bool WriteJpegDataSeeds(const std::string& folder)
{
    struct Seed {
        const char* name;
        bool grey;
        rawgen::BaselineJpegMaker maker;
    };
    const Seed seeds[] = {
        {"clean", false, rawgen::BaselineJpegMaker(24, 16)},
        {"grey", true, rawgen::BaselineJpegMaker(24, 16, true)},
        {"warnings", false, rawgen::BaselineJpegMaker(24, 16).JunkBeforeMarkers(6)},
        {"truncated", false, rawgen::BaselineJpegMaker(24, 16).TruncateTo(400)},
        {"taller", false, rawgen::BaselineJpegMaker(24, 16).TallerBy(8)},
    };
    bool ok = true;
    for (const Seed& seed : seeds) {
        std::vector<uint8_t> bytes = {0, 24, 0, 16, static_cast<uint8_t>(seed.grey ? 0 : 1)};
        const std::vector<uint8_t> stream = seed.maker.Build();
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        ok = WriteFile(folder + "/" + seed.name + ".bin", bytes) && ok;
    }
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
        ok = WriteFile(folder + "/gps_" + std::to_string(index++) + ".txt",
                       std::vector<uint8_t>(text.begin(), text.end())) &&
             ok;
    return ok;
}

std::vector<uint16_t> Ramp(uint32_t count, uint32_t top)
{
    std::vector<uint16_t> values(count);
    for (uint32_t i = 0; i < count; ++i) values[i] = static_cast<uint16_t>(count > 1 ? i * top / (count - 1) : top);
    return values;
}

std::vector<uint32_t> Words(const std::vector<uint16_t>& values) { return {values.begin(), values.end()}; }

// Raw files that reach the tables the other seeds leave out: the thumbnail table tag 2313 chooses
// (2315), a file's own default tone (2341), short dark tags, three gain maps, looks beyond the
// first (3611 to 3619 with their transforms 3671 to 3679), a defect count above the entries the
// tag holds, the tone table a version-2 family-2 file chooses (3144), and a version-3 file whose
// gray response curve (291) holds a single value, which is refused.
bool WriteTableSeeds(const std::string& folder, const rawgen::NoiseProfileBuilder& profile,
                     const std::array<std::vector<rawgen::NoiseProfileBuilder::Knot>, 3>& knots,
                     const rawgen::SavedSettingsBuilder& settings)
{
    bool ok = true;
    const auto small = [](rawgen::RawFileOptions& o) {
        o.width = 24;
        o.height = 16;
        o.thumbnailWidth = 6;
        o.thumbnailHeight = 4;
    };
    {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV21();
        rawgen::RawFileOptions& o = raw.Options();
        small(o);
        o.order = rawgen::ByteOrder::II;
        o.develop.darkRows = {-30};
        o.develop.darkColumns = std::vector<int16_t>(64, -4);
        o.develop.gainBlockWidth = o.develop.gainBlockHeight = 8;
        o.develop.gains = std::vector<uint8_t>(3 * 6, 120);
        o.develop.noiseRevision = 2;
        o.develop.noiseKnots = rawgen::NoiseProfileBuilder::KnotBytes(knots, o.order);
        o.develop.thumbnailTableSelect = 1;
        o.develop.responseTable = Ramp(256, 4095);
        o.develop.defaultTone = Ramp(4096, 4095);
        o.develop.savedSettings = settings.Build();
        ok = WriteFile(folder + "/raw/v21_tables.tif", raw.Build()) && ok;
    }
    {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV30(true);
        rawgen::RawFileOptions& o = raw.Options();
        small(o);
        o.order = rawgen::ByteOrder::MM;
        o.model = "TLXA1C";
        o.develop.darkRows = {-30, -26};
        o.develop.darkColumns = std::vector<int16_t>(24, -4);
        o.develop.gainBlockWidth = o.develop.gainBlockHeight = 8;
        o.develop.gains = std::vector<uint8_t>(4 * 6, 136);
        o.develop.noiseProfile = profile.ProfileBytes(o.order);
        o.develop.thumbnailTableSelect = 1;
        o.develop.responseTable = Ramp(4096, 4095);
        o.v30.defects = {{1, 0, 7}, {1, 0, 8}, {2, 1, 15}};
        o.v30.defectCount = 9;
        raw.MutateTiff([](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
            rawgen::TiffIfd& maker = t.Ifd(l.maker);
            for (uint16_t look = 1; look < 10; ++look) {
                maker.Add(static_cast<uint16_t>(3610 + look), rawgen::kShort, Words(Ramp(4096 - 256 * look, 4095)));
                maker.AddRationals(static_cast<uint16_t>(3670 + look), rawgen::DiagonalMatrix(32768 + look, 32768),
                                   rawgen::kSRational);
            }
        });
        ok = WriteFile(folder + "/raw/v30_tables.tif", raw.Build()) && ok;
    }
    {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV23(0x02020000);
        rawgen::RawFileOptions& o = raw.Options();
        small(o);
        o.order = rawgen::ByteOrder::MM;
        o.v23.toneChoice3144 = 2;
        o.v23.matricesB = false;
        o.develop.noiseProfile = profile.ProfileBytes(o.order);
        ok = WriteFile(folder + "/raw/v23_tables.tif", raw.Build()) && ok;
    }
    {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV30(false);
        rawgen::RawFileOptions& o = raw.Options();
        small(o);
        raw.MutateTiff([](rawgen::TiffBuilder& t, const rawgen::RawFileLayout& l) {
            t.Ifd(l.sub1).Remove(291);
            t.Ifd(l.sub1).Add(291, rawgen::kShort, {4095});
        });
        ok = WriteFile(folder + "/raw/v30_gray_response_one.tif", raw.Build()) && ok;
    }
    return ok;
}

// Raw files whose develop takes several strips: a window of 64 x 64 pixels rendered through the
// fuzz target's 6 KB buffer is four strips, which the render pool develops on its threads, and
// a thumbnail of 32 x 24 pixels. One of each raw class and byte order, compressed or not.
bool WriteStripSeeds(const std::string& folder, const rawgen::NoiseProfileBuilder& profile,
                     rawgen::SavedSettingsBuilder settings)
{
    settings.window = {4, 4, 64, 64};
    settings.activeWidth = 88;
    settings.activeHeight = 72;
    const auto sized = [](rawgen::RawFileOptions& o, rawgen::ByteOrder order, bool lossless) {
        o.width = 96;
        o.height = 80;
        o.thumbnailWidth = 32;
        o.thumbnailHeight = 24;
        o.order = order;
        o.lossless = lossless;
    };
    bool ok = true;
    {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV21();
        sized(raw.Options(), rawgen::ByteOrder::II, true);
        raw.Options().develop.darkRows = {-30, -28};
        raw.Options().develop.darkColumns = std::vector<int16_t>(96, -4);
        raw.Options().develop.sharpening = true;
        raw.Options().develop.sharpenLevel = 1;
        raw.Options().develop.savedSettings = settings.Build();
        ok = WriteFile(folder + "/raw/v21_strips.tif", raw.Build()) && ok;
    }
    {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV23(0x02020000);
        sized(raw.Options(), rawgen::ByteOrder::MM, false);
        raw.Options().model = "TLXA2C";
        ok = WriteFile(folder + "/raw/v23_strips.tif", raw.Build()) && ok;
    }
    {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV30(false);
        sized(raw.Options(), rawgen::ByteOrder::MM, false);
        raw.Options().develop.noiseProfile = profile.ProfileBytes(rawgen::ByteOrder::MM);
        raw.Options().develop.savedSettings = settings.Build();
        raw.Options().v30.defects = {{1, 0, 7}, {1, 1, 40}};
        ok = WriteFile(folder + "/raw/v30_strips.tif", raw.Build()) && ok;
    }
    return ok;
}

// Raw files of the raw classes with their develop tags (dark tables, gains, noise, sharpening and
// a settings record), settings records and noise data on their own.
bool WriteRawSeeds(const std::string& folder)
{
    bool ok = true;
    rawgen::NoiseProfileBuilder profile;
    profile.Add({0x8C, {4, 40, 5, 41, 6, 42}, 4095}).Add({0x92, {8, 60, 9, 61, 10, 62}, 4095});
    const std::array<std::vector<rawgen::NoiseProfileBuilder::Knot>, 3> knots = {
        std::vector<rawgen::NoiseProfileBuilder::Knot>{{0, 5}, {4095, 60}},
        std::vector<rawgen::NoiseProfileBuilder::Knot>{{0, 6}, {2000, 30}, {4095, 61}},
        std::vector<rawgen::NoiseProfileBuilder::Knot>{{0, 7}, {4095, 62}}};
    rawgen::SavedSettingsBuilder settings;
    settings.window = {4, 4, 16, 8};
    settings.activeWidth = 16;
    settings.activeHeight = 8;
    settings.preset = 1;
    settings.exposure = 5000;
    settings.noiseLevel = 100;
    int index = 0;
    for (bool lossless : {false, true}) {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV21();
        rawgen::RawFileOptions& o = raw.Options();
        o.order = lossless ? rawgen::ByteOrder::MM : rawgen::ByteOrder::II;
        o.lossless = lossless;
        o.width = 24;
        o.height = 16;
        o.thumbnailWidth = 6;
        o.thumbnailHeight = 4;
        o.develop.darkRows = {-30, -28, -26};
        o.develop.darkColumns = std::vector<int16_t>(24, -4);
        o.develop.gainBlockWidth = o.develop.gainBlockHeight = 8;
        o.develop.gains = std::vector<uint8_t>(3 * 6, 130);
        o.develop.calibrationRevision = 7;
        o.develop.noiseRevision = 2;
        o.develop.sharpening = true;
        o.develop.sharpenLevel = 1;
        o.develop.leading = {16, 8, 4};
        o.develop.kernel[12] = 8;
        o.develop.coring = {1, 5, 10, 2047, 2047};
        if (lossless)
            o.develop.noiseKnots = rawgen::NoiseProfileBuilder::KnotBytes(knots, o.order);
        else
            o.develop.noiseProfile = profile.ProfileBytes(o.order);
        o.develop.savedSettings = settings.Build();
        o.develop.value1002 = 0;
        ok = WriteFile(folder + "/raw/v21_" + std::to_string(index++) + ".tif", raw.Build()) && ok;
    }
    // Family-2 files: a version-1 file of model 13 (the class's tables) and a lossless version-2
    // file of model 18 with its own full tables.
    index = 0;
    for (bool versionTwo : {false, true}) {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV23(versionTwo ? 0x02020000 : 0x01000000);
        rawgen::RawFileOptions& o = raw.Options();
        o.model = versionTwo ? "TLXA2C" : "TLXA1C";
        o.order = versionTwo ? rawgen::ByteOrder::II : rawgen::ByteOrder::MM;
        o.lossless = versionTwo;
        o.width = 24;
        o.height = 16;
        o.thumbnailWidth = 6;
        o.thumbnailHeight = 4;
        ok = WriteFile(folder + "/raw/v23_" + std::to_string(index++) + ".tif", raw.Build()) && ok;
    }
    // Version-3 files: column defects (a pair among them), a limit table, the adjustment block.
    for (bool lossless : {false, true}) {
        rawgen::RawFileBuilder raw = rawgen::RawFileBuilder::RawV30(lossless);
        rawgen::RawFileOptions& o = raw.Options();
        o.order = lossless ? rawgen::ByteOrder::II : rawgen::ByteOrder::MM;
        o.model = lossless ? "TLXC1X" : "TLXB1C";
        o.width = 24;
        o.height = 16;
        o.thumbnailWidth = 6;
        o.thumbnailHeight = 4;
        o.develop.darkRows = {-30, -28, -26};
        o.develop.darkColumns = std::vector<int16_t>(24, -4);
        o.develop.calibrationRevision = 16;
        o.develop.noiseProfile = profile.ProfileBytes(o.order);
        o.develop.savedSettings = settings.Build();
        o.v30.defects = {{1, 0, 7}, {1, 1, 10}, {1, 0, 11}, {2, 0, 14}};
        o.v30.limitTable = {2, 0x8C, 0x92, 200, 300, 500, 200, 50, 250, 350, 550, 200, 50};
        o.v30.chromaTransform = lossless ? 2 : 0;
        o.v30.adjustment = true;
        ok = WriteFile(folder + "/raw/v30_" + std::to_string(lossless ? 1 : 0) + ".tif", raw.Build()) && ok;
    }
    ok = WriteTableSeeds(folder, profile, knots, settings) && ok;
    ok = WriteStripSeeds(folder, profile, settings) && ok;
    ok = WriteFile(folder + "/raw/v30_wide_saved_window.tif", WideV30WithSavedWindow()) && ok;
    ok = WriteFile(folder + "/settings/v3.bin", settings.Build()) && ok;
    settings.version = 1;
    settings.preset = 5;
    settings.values = {900, 1000, 1200};
    ok = WriteFile(folder + "/settings/v1.bin", settings.Build()) && ok;
    settings.badChecksum = true;
    ok = WriteFile(folder + "/settings/broken.bin", settings.Build()) && ok;
    for (auto order : {rawgen::ByteOrder::MM, rawgen::ByteOrder::II}) {
        std::vector<uint8_t> iso = {0, 100};
        std::vector<uint8_t> bytes = profile.ProfileBytes(order);
        bytes.insert(bytes.begin(), iso.begin(), iso.end());
        ok = WriteFile(folder + "/noise/profile_" + std::to_string(index) + ".bin", bytes) && ok;
        bytes = rawgen::NoiseProfileBuilder::KnotBytes(knots, order);
        bytes.insert(bytes.begin(), iso.begin(), iso.end());
        ok = WriteFile(folder + "/noise/knots_" + std::to_string(index++) + ".bin", bytes) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tethrix-rawgen <folder> [tiff|lossless|images|gps|raw|jpegdata|all]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string what = argc > 2 ? argv[2] : "all";
    bool ok = true;
    if (what == "tiff" || what == "all") ok = WriteTiffSeeds(folder) && ok;
    if (what == "lossless" || what == "all") ok = WriteLosslessSeeds(folder) && ok;
    if (what == "images" || what == "all") ok = WriteImageSeeds(folder) && ok;
    if (what == "gps" || what == "all") ok = WriteGpsSeeds(folder) && ok;
    // Into the folders raw, settings and noise of the given folder.
    if (what == "raw" || what == "all") ok = WriteRawSeeds(folder) && ok;
    if (what == "jpegdata" || what == "all") ok = WriteJpegDataSeeds(folder) && ok;
    return ok ? 0 : 1;
}
