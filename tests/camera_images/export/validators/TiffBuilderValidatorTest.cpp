// A TIFF file made of the builder's header, an 8-bit RGB strip and a thumbnail strip, as the
// TIFF exporter lays it out, read by tiffdump and tiffinfo.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "camera_images/export/TiffBuilder.h"
#include "imaging/metadata/TiffTypeSize.h"
#include "tests/camera_images/export/validators/SingleValueEntries.h"
#include "tests/support/common/ScratchFolder.h"
#include "tests/support/validators/ValidatorRunner.h"

using namespace PictavelCore;
using testsupport::ValidatorRunner;

namespace {

constexpr int32_t kTiffWidth = 6, kTiffHeight = 4, kThumbWidth = 3, kThumbHeight = 2;

using exportvalidators::Long;
using exportvalidators::Short;
void Float(TiffBuilder& b, uint16_t tag, float v) {
    TiffEntry e{tag, kTiffFloat, 1, &v};
    b.AddEntry(&e);
}

void Picture(TiffBuilder& b, int32_t w, int32_t h) {
    Long(b, 254, 0);
    Long(b, 256, w);
    Long(b, 257, h);
    const uint16_t bits[3] = {8, 8, 8};
    TiffEntry e{258, kTiffShort, 3, bits};
    b.AddEntry(&e);
    Short(b, 259, 1);
    Short(b, 262, 2);
}

// The header of a TIFF file with IFD 0 (main), IFD 1 (thumbnail), IFD 2 (private) and
// IFD 3 (Exif), then both strips.
std::string MakeTiff(const std::string& path) {
    TiffBuilder b(TiffBuilder::kTiffFile);
    const uint32_t mainBytes = 3 * kTiffWidth * kTiffHeight;
    b.SetMainImageBytes(mainBytes);
    b.AddIFD(0);
    Picture(b, kTiffWidth, kTiffHeight);
    b.AddASCII(271, "Talvo");
    b.AddASCII(272, "Talvo TLX Pro Zeta");
    Long(b, 273, 0);
    Short(b, 277, 3);
    Long(b, 278, kTiffHeight);
    Long(b, 279, int32_t(mainBytes));
    Float(b, 282, 300.0f);
    Float(b, 283, 300.0f);
    Short(b, 284, 1);
    Short(b, 296, 2);
    b.AddASCII(305, "TALVO PROFESSIONAL TLX Imagora 4.3.0.7 W");
    b.AddASCII(306, "2026:03:14 09:26:53 and more");
    Long(b, 33424, 2);
    const uint8_t iptc[12] = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04, 0x1C, 0x02, 0x78, 0x00, 0x00};
    TiffEntry e{33723, kTiffLong, 3, iptc};
    b.AddEntry(&e);
    Long(b, 34665, 3);
    b.AddASCII(36867, "2026:03:14 09:26:53");
    b.SetNextIFD(1);

    b.AddIFD(1);
    Picture(b, kThumbWidth, kThumbHeight);
    Long(b, 273, 1);
    Short(b, 277, 3);
    Long(b, 278, kThumbHeight);
    Long(b, 279, 3 * kThumbWidth * kThumbHeight);
    Float(b, 282, 300.0f);
    Float(b, 283, 300.0f);
    Short(b, 284, 1);
    Short(b, 296, 2);

    b.AddIFD(2);
    const uint8_t version[4] = {1, 0, 0, 0};
    e = {0, kTiffByte, 4, version};
    b.AddEntry(&e);
    b.AddASCII(1009, "Camera:  TLX Pro Zeta\nWidth:  6\nHeight:  4");
    Long(b, 3302, 2);

    b.AddIFD(3);
    e = {36864, kTiffUndefined, 4, "0221"};
    b.AddEntry(&e);
    Short(b, 40961, 1);
    Long(b, 40962, kTiffWidth);
    Long(b, 40963, kTiffHeight);
    b.Layout();

    std::string bytes(static_cast<const char*>(b.GetData()), b.GetSize());
    for (uint32_t i = 0; i < mainBytes; ++i) bytes += char(i * 7);
    for (int32_t i = 0; i < 3 * kThumbWidth * kThumbHeight; ++i) bytes += char(200 + i);
    std::ofstream(path, std::ios::binary) << bytes;
    return bytes;
}

TEST(TiffBuilderValidators, TiffdumpReadsTheLaidOutHeader) {
    TETHRIX_REQUIRE_VALIDATOR("tiffdump");
    ScratchFolder folder;
    const std::string path = folder / "built.tif";
    const std::string bytes = MakeTiff(path);
    const uint32_t t = uint32_t(bytes.size()) - 3 * kTiffWidth * kTiffHeight - 3 * kThumbWidth * kThumbHeight;

    const auto run = ValidatorRunner::Run({"tiffdump", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string& out = run.out;
    EXPECT_NE(out.find("Magic: 0x4d4d <big-endian> Version: 0x2a"), std::string::npos) << out;
    EXPECT_NE(out.find("StripOffsets (273) LONG (4) 1<" + std::to_string(t) + ">"), std::string::npos) << out;
    EXPECT_NE(out.find("StripOffsets (273) LONG (4) 1<" + std::to_string(t + 3 * kTiffWidth * kTiffHeight) + ">"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("XResolution (282) RATIONAL (5) 1<300>"), std::string::npos) << out;
    EXPECT_NE(out.find("DateTime (306) ASCII (2) 20<2026:03:14 09:26:53\\0>"), std::string::npos) << out;
    // The IPTC block's bytes as they were given, read as big-endian LONGs: 0x1c020000,
    // 0x0200041c and 0x02780000.
    EXPECT_NE(out.find("33723 (0x83bb) LONG (4) 3<469893120 33555484 41418752>"), std::string::npos) << out;
    EXPECT_EQ(t % 16, 0u);
    // Three directories, IFD 0 linked to IFD 1 and no further; the private and Exif IFDs by pointer.
    std::regex directory("Directory \\d+: offset (\\d+) \\(0x[0-9a-f]+\\) next (\\d+)");
    std::vector<std::pair<unsigned long, unsigned long>> dirs;
    for (std::sregex_iterator it(out.begin(), out.end(), directory), end; it != end; ++it)
        dirs.emplace_back(std::stoul((*it)[1]), std::stoul((*it)[2]));
    ASSERT_EQ(dirs.size(), 2u) << out;
    EXPECT_EQ(dirs[0].first, 8u);
    EXPECT_EQ(dirs[0].second, dirs[1].first);
    EXPECT_EQ(dirs[1].second, 0u);
}

TEST(TiffBuilderValidators, TiffinfoReadsBothImages) {
    TETHRIX_REQUIRE_VALIDATOR("tiffinfo");
    ScratchFolder folder;
    const std::string path = folder / "built.tif";
    MakeTiff(path);
    const auto run = ValidatorRunner::Run({"tiffinfo", "-D", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Image Width: 6 Image Length: 4"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Image Width: 3 Image Length: 2"), std::string::npos) << run.out;
    // The only complaints allowed are about tags that libtiff does not know in a main IFD: the
    // private IFD's pointer and DateTimeOriginal.
    std::string err = run.err;
    for (size_t at; (at = err.find('\n')) != std::string::npos;) {
        const std::string line = err.substr(0, at);
        err.erase(0, at + 1);
        EXPECT_TRUE(line.find("tag 33424") != std::string::npos || line.find("tag 36867") != std::string::npos) << line;
    }
}

}  // namespace
