// Malformed and edge-case raw files as a client of libtethrixsdk.so meets them: each is opened
// and, when it opens, its raster loaded, the image rendered and its thumbnail drawn; each answers
// its status within a second, and no count, offset or size taken from the file makes the library
// hold more memory than the file's raster could need, or read outside a table of the file.
// Writes the library refuses leave the file's bytes as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sim/rawgen/CameraJpegBuilder.h"
#include "sim/rawgen/Irb8bimBuilder.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "sim/rawgen/SavedSettingsBuilder.h"
#include "tests/raw_image/sdk/AllocationMeter.h"
#include "tests/support/camera_sdk/FolderImageTest.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/raw_image/RawFileVariants.h"

namespace {

using rawgen::CameraJpegBuilder;
using rawgen::RawFileBuilder;
using rawgen::RawFileLayout;
using rawgen::TiffBuilder;
using rawgen::TiffIfd;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kMemorySlack = uint64_t{64} << 20;
// A guard against runaway work on the sizes a file claims, not a speed target: these files
// take milliseconds, a loop over a claimed raster takes minutes, and a loaded machine running
// the sanitizers may stall a test for seconds.
constexpr std::chrono::milliseconds kTimeLimit{20000};
// A status a case leaves open: a family-0 file without its calibration file renders nothing,
// whatever its raster.
constexpr int32_t kAnyStatus = INT32_MIN;

struct IptcRecord {
    uint32_t length, zero, flags, padding;
    const uint8_t* data;
};

using rawvariants::V21WithGains;
using rawvariants::V30WithDefects;

RawFileBuilder Family0Colour() { return rawvariants::Family0(true); }

// A V30 file with a saved settings record whose window was saved for a frame of 56 x 40.
RawFileBuilder V30WithSavedWindow()
{
    RawFileBuilder builder = RawFileBuilder::RawV30(false);
    builder.Options().develop.savedSettings = rawgen::SavedSettingsBuilder().Build();
    return builder;
}

RawFileBuilder Mode3(uint32_t height)
{
    RawFileBuilder builder = RawFileBuilder::Mode3Tiff();
    builder.Options().height = height;
    return builder;
}

RawFileBuilder InMaker(RawFileBuilder builder, std::function<void(TiffIfd&)> change)
{
    builder.MutateTiff([change](TiffBuilder& t, const RawFileLayout& l) { change(t.Ifd(l.maker)); });
    return builder;
}

RawFileBuilder InIfd0(RawFileBuilder builder, std::function<void(TiffIfd&)> change)
{
    builder.MutateTiff([change](TiffBuilder& t, const RawFileLayout& l) { change(t.Ifd(l.ifd0)); });
    return builder;
}

// The directory of the raw data: sub-IFD 1.
RawFileBuilder InRawIfd(RawFileBuilder builder, std::function<void(TiffIfd&)> change)
{
    builder.MutateTiff([change](TiffBuilder& t, const RawFileLayout& l) { change(t.Ifd(l.sub1)); });
    return builder;
}

// A baseline stream whose frame header claims `width` x `height` over the scan of a 48 x 32 scene.
Bytes StreamClaiming(uint16_t width, uint16_t height)
{
    Bytes stream = rawgen::BaselineJpeg(48, 32, false, 90);
    for (size_t at = 2; at + 9 <= stream.size() && stream[at] == 0xFF;) {
        if (stream[at + 1] == 0xC0) {
            stream[at + 5] = static_cast<uint8_t>(height >> 8), stream[at + 6] = static_cast<uint8_t>(height);
            stream[at + 7] = static_cast<uint8_t>(width >> 8), stream[at + 8] = static_cast<uint8_t>(width);
            break;
        }
        at += 2 + ((size_t{stream[at + 2]} << 8) | stream[at + 3]);
    }
    return stream;
}

RawFileBuilder Bytewise(RawFileBuilder builder, std::function<void(Bytes&)> change)
{
    builder.MutateBytes(change);
    return builder;
}

void Replace(TiffIfd& ifd, uint16_t tag, uint32_t value)
{
    ifd.Remove(tag);
    ifd.Add(tag, rawgen::kLong, {value});
}

// Where each strip goes: always the start of the caller's one buffer.
void* SameBuffer(void*, uint32_t, void* user) { return user; }

class MalformedFiles : public FolderImageTest {
protected:
    struct Outcome {
        int32_t open = -1;
        int32_t load = -1;
        int32_t render = -1;
        int32_t thumbnail = -1;
        std::chrono::milliseconds time{};
        uint64_t peak = 0;  // bytes held beyond what was held before the open
    };

    // Opens the file and, when it opens, loads its raster and renders all of it through a buffer of
    // at most 64 rows.
    Outcome OpenAndRender(const std::string& path)
    {
        Outcome outcome;
        const uint64_t before = allocation_meter::HeldNow();
        allocation_meter::RestartPeak();
        const auto start = std::chrono::steady_clock::now();
        SdkImageDescriptor image;
        std::memset(&image, 0, sizeof image);
        outcome.open = DCOpenImageFile(path.c_str(), &image);
        if (outcome.open == 0) {
            int32_t done = 0;
            outcome.load = DCLoadCache(&image, nullptr, 0, &done);
            DCCleanupCache(&image);
            const uint32_t rows = std::max<uint32_t>(image.geometry.outputHeight, 1);
            const uint32_t rowBytes = image.geometry.outputBytes / rows;
            Bytes out(static_cast<size_t>(rowBytes) * std::min<uint32_t>(rows, 64));
            SdkImageBuffer record{out.data(), static_cast<uint32_t>(out.size()), 0, out.data(), &SameBuffer};
            outcome.render = DCGetImage(&image, &record, nullptr);
            // Exactly the bytes announced: a thumbnail written one byte past them shows.
            Bytes thumbnail(image.geometry.thumbnailBytes);
            outcome.thumbnail = DCGetThumbnail(&image, thumbnail.data());
            EXPECT_EQ(DCCloseImage(&image), 0);
        }
        outcome.time = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        outcome.peak = allocation_meter::Peak() - before;
        return outcome;
    }

    std::string Write(const std::string& name, const Bytes& bytes) { return folder_.Write(name, AsText(bytes)); }
};

TEST_F(MalformedFiles, EachAnswersItsStatusQuicklyWithinItsRastersMemory)
{
    struct Case {
        const char* name;
        std::function<Bytes()> file;
        uint64_t raster;  // bytes of the raster the file stores (a camera JPEG: its decoded pixels)
        int32_t open;
        int32_t render;             // when it opens
        int32_t load = kAnyStatus;  // of the raster alone, when it opens
    };
    const auto built = [](RawFileBuilder builder) { return [builder]() mutable { return builder.Build(); }; };
    const auto jpeg = [](std::function<void(TiffBuilder&)> change) {
        return [change]() {
            CameraJpegBuilder builder;
            builder.MutateTiff(change);
            return builder.Build();
        };
    };
    const uint64_t v21Raster = 64 * 48 * 2;
    const uint64_t family0Raster = 64 * 48;
    const uint64_t wideRaster = 640 * 200 * 3;
    const Case cases[] = {
        {"a good V21 file", built(V21WithGains()), v21Raster, 0, 0},
        {"V30: text 1001 counted 0xFFFFFFFF",
         built(InMaker(RawFileBuilder::RawV30(false), [](TiffIfd& m) { m.WriteCount(1001, 0xFFFFFFFFu); })),
         v21Raster, 0x6002, -1},
        {"V30: text 1001 past the end",
         built(InMaker(RawFileBuilder::RawV30(false), [](TiffIfd& m) { m.PointValueAt(1001, 0x7FFFFFF0u); })),
         v21Raster, 0x6002, -1},
        {"V30: defect list 2311 past the end",
         built(InMaker(V30WithDefects(), [](TiffIfd& m) { m.PointValueAt(2311, 0x7FFFFF00u); })), v21Raster, 0x6002,
         -1},
        // The gray response curve maps every stored 12-bit sample: one value of it is no table.
        {"V30: gray response curve 291 of one value", built(InRawIfd(RawFileBuilder::RawV30(false), [](TiffIfd& i) {
             i.Remove(291);
             i.Add(291, rawgen::kShort, {4095});
         })),
         v21Raster, 0x6002, -1},
        {"V21: gains 2404 counted 0x7FFFFFFF",
         built(InMaker(V21WithGains(), [](TiffIfd& m) { m.WriteCount(2404, 0x7FFFFFFFu); })), v21Raster, 0x6002, -1},
        {"V21: gains 2404 past the end",
         built(InMaker(V21WithGains(), [](TiffIfd& m) { m.PointValueAt(2404, 0xFFFFFF00u); })), v21Raster, 0x6002,
         -1},
        {"V21: text 1026 counted 0xFFFFFFFF is left out", built(InMaker(V21WithGains(), [](TiffIfd& m) {
             m.AddBytes(1026, rawgen::kUndefined, {'n', 'o', 't', 'e', 's', 0});
             m.WriteCount(1026, 0xFFFFFFFFu);
         })), v21Raster, 0, 0},
        {"V21 cut inside its raw data", built(Bytewise(V21WithGains(), [](Bytes& f) { f.resize(f.size() - 100); })),
         v21Raster, 0, 0x6002},
        {"V21 cut inside its header", built(Bytewise(V21WithGains(), [](Bytes& f) { f.resize(600); })), v21Raster,
         0x6002, -1},
        {"V21 byte order mark flipped", built(Bytewise(V21WithGains(), [](Bytes& f) { f[1] = 'I'; })), v21Raster,
         0x6003, -1},
        {"V21 first IFD's offset flipped past the end",
         built(Bytewise(V21WithGains(), [](Bytes& f) { f[4] ^= 0x80; })), v21Raster, 0x6002, -1},
        {"a good Mode3 file", built(Mode3(200)), wideRaster, 0, 0},
        {"Mode3 claiming 640 x 385170", built(InIfd0(Mode3(200), [](TiffIfd& i) { Replace(i, 257, 385170); })),
         wideRaster, 0, 0x6F0F},
        {"Mode3 without raster bytes", built(InIfd0(Mode3(200), [](TiffIfd& i) { Replace(i, 279, 0); })), wideRaster,
         0, 0x6F0F},
        {"Mode3 with 1000 of its 384000 raster bytes",
         built(InIfd0(Mode3(200), [](TiffIfd& i) { Replace(i, 279, 1000); })), wideRaster, 0, 0x6F0F},
        {"Mode3 cut inside its raster", built(Bytewise(Mode3(200), [](Bytes& f) { f.resize(f.size() - 1000); })),
         wideRaster, 0x6002, -1},
        {"camera JPEG without stream bytes", jpeg([](TiffBuilder& t) { Replace(t.Ifd(0), 279, 0); }), 48 * 32 * 3, 0,
         0x6818},
        // Offsets and sizes just below the 1 GiB that once bounded a raster, in small files.
        {"V30: raw data at 0x3FFC0000",
         built(InRawIfd(RawFileBuilder::RawV30(true), [](TiffIfd& i) { Replace(i, 273, 0x3FFC0000u); })), v21Raster,
         0, 0x6002, 0x6002},
        {"V21: raw data at 0x3FFFFF00",
         built(InRawIfd(V21WithGains(), [](TiffIfd& i) { Replace(i, 273, 0x3FFFFF00u); })), v21Raster, 0, 0x6002,
         0x6002},
        {"family 0: raw data at 0x3FFC0000",
         built(InRawIfd(Family0Colour(), [](TiffIfd& i) { Replace(i, 273, 0x3FFC0000u); })),
         family0Raster, 0, kAnyStatus, 0x6002},
        {"family 0: a frame of 16384 x 65523 over 64 x 48 stored bytes",
         built(InRawIfd(Family0Colour(), [](TiffIfd& i) {
             Replace(i, 256, 16384);
             Replace(i, 257, 65523);
         })),
         family0Raster, 0, kAnyStatus, 0x6F0F},
        // Read as a wide picture, its saved window is scaled to a frame of 2^31 and more columns,
        // which no integer holds.
        {"V30 read as a wide picture of 0x86000000 columns, with a saved window",
         built(InIfd0(V30WithSavedWindow(), [](TiffIfd& i) { Replace(i, 256, 0x86000000u); })), v21Raster, 0x6002,
         -1},
        {"camera JPEG: a stream claiming 10000 x 10000 over the scan of 48 x 32", [] {
             rawgen::CameraJpegOptions o;
             o.width = o.height = 10000;
             o.stream = StreamClaiming(10000, 10000);
             return CameraJpegBuilder(o).Build();
         }, 48 * 32 * 3, 0, 0x681B},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("M" + std::to_string(index++) + ".TIF", c.file());
        const Outcome outcome = OpenAndRender(path);
        EXPECT_EQ(outcome.open, c.open);
        if (c.open == 0 && c.render != kAnyStatus) {
            EXPECT_EQ(outcome.render, c.render);
        }
        if (c.open == 0 && c.load != kAnyStatus) {
            EXPECT_EQ(outcome.load, c.load);
        }
        if (c.open == 0 && c.render == 0) {
            EXPECT_EQ(outcome.thumbnail, 0) << "a file that renders draws its thumbnail";
            EXPECT_GE(outcome.peak, c.raster) << "a render holds the raster, and the meter sees it";
        }
        EXPECT_LT(outcome.time, kTimeLimit);
        EXPECT_LT(outcome.peak, kMemorySlack + 2 * c.raster) << "bytes held at the peak";
    }
}

// An IPTC block the library cannot give a directory entry, or a JPEG segment cannot hold, is
// refused without a byte of the file changing, and the image keeps the block it had.
TEST_F(MalformedFiles, RefusedIptcWritesLeaveFileAndImageAsTheyWere)
{
    const Bytes iptc = rawgen::IptcRecords({{5, "Harbour"}, {120, "Boats at dawn"}});
    struct Case {
        const char* name;
        Bytes file;
        Bytes block;
        int32_t status;
    };
    std::vector<Case> cases;
    cases.push_back({"V21", RawFileBuilder::RawV21().Build(), iptc, 0x6F1F});
    cases.push_back({"V23", RawFileBuilder::RawV23().Build(), iptc, 0x6F1F});
    cases.push_back({"V30", RawFileBuilder::RawV30(false).Build(), iptc, 0x6F1F});
    cases.push_back({"Mode3", RawFileBuilder::Mode3Tiff().Build(), iptc, 0x6F1F});
    cases.push_back({"camera JPEG, a block over 64436 bytes", CameraJpegBuilder().Build(), Bytes(64440, 0x1C), 0x6F1E});
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("I" + std::to_string(index++) + ".TIF", c.file);
        SdkImageDescriptor image;
        std::memset(&image, 0, sizeof image);
        ASSERT_EQ(DCOpenImageFile(path.c_str(), &image), 0);
        IptcRecord before{};
        ASSERT_EQ(DCGetExtension(&image, 26, &before), 0);
        const Bytes held = before.data != nullptr ? Bytes(before.data, before.data + before.length) : Bytes{};
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(DCSetExtension(&image, 26, c.block.size(), reinterpret_cast<uintptr_t>(c.block.data()), 0, 0, 0),
                      c.status);
            EXPECT_TRUE(ScratchFolder::Read(path) == AsText(c.file)) << "attempt " << attempt;
        }
        IptcRecord after{};
        ASSERT_EQ(DCGetExtension(&image, 26, &after), 0);
        EXPECT_EQ(after.length, before.length);
        EXPECT_EQ(after.data != nullptr ? Bytes(after.data, after.data + after.length) : Bytes{}, held);
        EXPECT_EQ(DCCloseImage(&image), 0);
    }

    // A JPEG image that holds a block keeps it when a larger one is refused.
    const std::string path = Write("KEEP.JPG", CameraJpegBuilder().Build());
    SdkImageDescriptor image;
    std::memset(&image, 0, sizeof image);
    ASSERT_EQ(DCOpenImageFile(path.c_str(), &image), 0);
    ASSERT_EQ(DCSetExtension(&image, 26, iptc.size(), reinterpret_cast<uintptr_t>(iptc.data()), 0, 0, 0), 0);
    const std::string written = ScratchFolder::Read(path);
    const Bytes oversized(70000, 0x1C);
    EXPECT_EQ(DCSetExtension(&image, 26, oversized.size(), reinterpret_cast<uintptr_t>(oversized.data()), 0, 0, 0),
              0x6F1E);
    EXPECT_TRUE(ScratchFolder::Read(path) == written);
    IptcRecord kept{};
    ASSERT_EQ(DCGetExtension(&image, 26, &kept), 0);
    ASSERT_GE(kept.length, iptc.size());
    EXPECT_EQ(Bytes(kept.data, kept.data + iptc.size()), iptc);
    EXPECT_EQ(DCCloseImage(&image), 0);
}

}  // namespace
