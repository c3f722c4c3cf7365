// SimRaw pictures: what the generator writes, the parser reads back, and the parser's refusal
// of damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/simraw/SimRawParser.h"
#include "sim/simraw/SimRawWriter.h"
#include "tests/sim/plugins/SimTestSession.h"

namespace {

using simraw::SimRawInfo;
using simraw::SimRawParser;

std::vector<uint8_t> Picture(uint64_t padTo = 0) {
    simraw::SimRawPicture p;
    p.width = 64;
    p.height = 40;
    p.model = "TLX G3";
    p.padTo = padTo;
    p.attributes = simraw::SimRawWriter::StandardAttributes(p, "SIM00007.DCR", "SN9", "3.2.1", 7);
    p.attributes.AddInt32s(1969, 8, {1, 2, 3});
    p.attributes.AddInt32s(1921, 5, {});  // an empty text
    return simraw::SimRawWriter::Write(p);
}

TEST(SimRaw, TheParserReadsBackWhatTheGeneratorWrote) {
    const auto bytes = Picture();
    SimRawInfo info;
    std::string error;
    ASSERT_TRUE(SimRawParser::Parse(bytes.data(), bytes.size(), info, error)) << error;
    EXPECT_EQ(info.make, "Talvo");
    EXPECT_EQ(info.model, "TLX G3");
    EXPECT_EQ(info.width, 64u);
    EXPECT_EQ(info.height, 40u);
    EXPECT_EQ(info.levels, 2u) << "the sensor's data and the thumbnail";
    const std::string dump = SimRawParser::Dump(info);
    for (const char* line :
         {"526 type 5 count 13: \"SIM00007.DCR\"\n", "528 type 2 count 1: 7\n", "403 type 2 count 1: 32\n",
          "530 type 2 count 3: 0 1 2\n", "1969 type 8 count 3: 1 2 3\n", "1921 type 5 count 0: \"\"\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "in\n" << dump;
    EXPECT_LT(dump.find("401 "), dump.find("526 ")) << "sorted by id";

    const auto padded = Picture(100000);
    EXPECT_EQ(padded.size(), 100000u);
    EXPECT_TRUE(SimRawParser::Parse(padded.data(), padded.size(), info, error)) << error;
}

// A picture is stored as compactly as the camera's own raw files: one 16-bit sample a pixel (a
// colour mosaic, or grey on a monochrome body) and a small RGB thumbnail.
TEST(SimRaw, APictureKeepsOneSampleAPixelAndAThumbnail) {
    for (const bool monochrome : {false, true}) {
        simraw::SimRawPicture p;
        p.width = 600;
        p.height = 400;
        p.monochrome = monochrome;
        p.attributes = simraw::SimRawWriter::StandardAttributes(p, "SIM00001.DCR", "SN", "1.0", 1);
        const auto bytes = simraw::SimRawWriter::Write(p);
        SimRawInfo info;
        std::string error;
        ASSERT_TRUE(SimRawParser::Parse(bytes.data(), bytes.size(), info, error)) << error;
        ASSERT_EQ(info.pixelLevels.size(), 2u);
        EXPECT_EQ(info.pixelLevels[0].samples, 1u);
        EXPECT_EQ(info.pixelLevels[0].mosaic, !monochrome);
        EXPECT_EQ(info.pixelLevels[0].width, 600u);
        EXPECT_EQ(info.pixelLevels[1].samples, 3u);
        EXPECT_EQ(info.pixelLevels[1].width, 200u) << "longest side at most 256";
        EXPECT_LT(bytes.size(), 600u * 400u * 2u + 200u * 133u * 6u + 8192u) << "about 2 bytes a pixel";
    }
}

TEST(SimRaw, ACameraTakesPicturesOfItsSize) {
    const struct {
        const char* camera;
        uint32_t width;
        uint32_t height;
    } cases[] = {{"name=Cam", 240, 160}, {"name=Cam size=320x202", 320, 202}, {"name=Cam size=3x2", 3, 2}};
    for (const auto& c : cases) {
        simtest::SimSession s("TLXGen4Body.dll", c.camera);
        ASSERT_EQ(s.sim.Shutter("Cam"), 0) << c.camera;
        const auto bytes = s.sim.FileBytes("Cam", "/MEMORY/SIM00001.DCR");
        SimRawInfo info;
        std::string error;
        ASSERT_TRUE(SimRawParser::Parse(bytes.data(), bytes.size(), info, error)) << error;
        EXPECT_EQ(info.width, c.width) << c.camera;
        EXPECT_EQ(info.height, c.height) << c.camera;
    }
    qlnxsim::SimPlugin sim("TLXGen4Body.dll");
    sim.Reset();
    for (const char* bad : {"name=A size=1x5", "name=B size=640", "name=C size=20001x10", "name=D pictures=21"})
        EXPECT_NE(sim.AddCamera(bad), 0) << bad;
}

TEST(SimRaw, DamagedFilesAreRefusedNotRead) {
    const auto good = Picture();
    const uint32_t ifd0 = good[4] | good[5] << 8 | good[6] << 16 | uint32_t(good[7]) << 24;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    auto putU32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // the table entry of IFD0 (tag 65000 sorts last)
    const uint16_t entries = uint16_t(good[ifd0] | good[ifd0 + 1] << 8);
    const size_t tableEntry = ifd0 + 2 + size_t(entries - 1) * 12;
    const uint32_t tableAt = good[tableEntry + 8] | good[tableEntry + 9] << 8 | good[tableEntry + 10] << 16 |
                             uint32_t(good[tableEntry + 11]) << 24;
    const Case cases[] = {
        {"truncated header", [](auto& b) { b.resize(6); }},
        {"big-endian mark", [](auto& b) { b[0] = b[1] = 'M'; }},
        {"IFD past the end", [&](auto& b) { putU32(b, 4, uint32_t(b.size())); }},
        {"entry count past the end",
         [&](auto& b) {
             b[ifd0] = 0xFF;
             b[ifd0 + 1] = 0x0F;
         }},
        {"table offset past the end", [&](auto& b) { putU32(b, tableEntry + 8, uint32_t(b.size() - 4)); }},
        {"table count too large", [&](auto& b) { putU32(b, tableAt + 8, 0x10000000); }},
        {"record bytes past the table", [&](auto& b) { putU32(b, tableAt + 12 + 12, 0x7FFFFFF0); }},
        {"no SATT mark", [&](auto& b) { b[tableAt] = 'X'; }},
        {"unknown field type", [&](auto& b) { b[ifd0 + 2 + 2] = 99; }},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        SimRawInfo info;
        std::string error;
        EXPECT_FALSE(SimRawParser::Parse(bytes.data(), bytes.size(), info, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(SimRaw, AShotCarriesTheCamerasIdentity) {
    simtest::SimSession s("TLXGen4Body.dll");
    ASSERT_EQ(s.sim.Shutter("Cam"), 0);
    ASSERT_EQ(s.sim.Shutter("Cam"), 0);
    const auto bytes = s.sim.FileBytes("Cam", "/MEMORY/SIM00002.DCR");
    SimRawInfo info;
    std::string error;
    ASSERT_TRUE(SimRawParser::Parse(bytes.data(), bytes.size(), info, error)) << error;
    EXPECT_EQ(info.model, "TLX Pro Zeta");
    const std::string dump = SimRawParser::Dump(info);
    EXPECT_NE(dump.find("526 type 5 count 13: \"SIM00002.DCR\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("528 type 2 count 1: 2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("503 type 5 count 6: \"4.1.0\""), std::string::npos) << dump;
    EXPECT_NE(bytes, s.sim.FileBytes("Cam", "/MEMORY/SIM00001.DCR")) << "each picture its own chart";
}

}  // namespace
