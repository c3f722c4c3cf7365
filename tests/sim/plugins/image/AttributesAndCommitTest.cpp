// Attributes, balance sampling and commits of the simulated plug-ins' image references, and
// the SimRaw files they read and write as outside readers see them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "sim/simraw/SimRawParser.h"
#include "tests/sim/plugins/image/ImageSession.h"
#include "tests/sim/plugins/image/ToolRunner.h"

namespace {

using imagetest::ImageSession;
using imagetest::Picture;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string DumpOf(const std::string& path) {
    const auto bytes = ReadAll(path);
    simraw::SimRawInfo info;
    std::string error;
    if (!simraw::SimRawParser::Parse(bytes.data(), bytes.size(), info, error)) return "unreadable: " + error;
    return simraw::SimRawParser::Dump(info);
}

class ImageAttributes : public ::testing::Test {
protected:
    std::string File(const std::string& preset, int32_t width = 64, int32_t height = 48) {
        return imagetest::WriteFile(scratch_, preset + ".dcr", Picture(preset, width, height));
    }
    ScratchFolder scratch_;
    ImageSession s;
};

TEST_F(ImageAttributes, AReadDeliversWhatFitsTheRoomAndNeverMore) {
    const QLNXRef image = s.OverFile(File("zeta_2048"));
    int32_t type = 0, count = 0;
    ASSERT_EQ(s.info(image, 321, &type, &count), 0);
    EXPECT_EQ(type, 17);
    EXPECT_EQ(count, 3);

    int16_t triple[4] = {-1, -1, -1, -1};
    int32_t room = 2;
    ASSERT_EQ(s.get(image, 321, &room, triple), 0);
    EXPECT_EQ(room, 2);
    EXPECT_EQ(triple[1], 5500);
    EXPECT_EQ(triple[2], -1) << "nothing past the room";

    char text[16];
    std::memset(text, '#', sizeof text);
    room = 5;
    ASSERT_EQ(s.info(image, 526, &type, &count), 0);
    EXPECT_EQ(count, 13) << "texts count their NUL";
    ASSERT_EQ(s.get(image, 526, &room, text), 0);
    EXPECT_EQ(room, 5);
    EXPECT_EQ(std::string(text, 6), "SIM00#") << "a text cut by the room has no NUL";

    room = 4;
    EXPECT_EQ(s.get(image, 9999, &room, triple), QLNX_ATTRIBUTE_NOT_SUPPORTED);
    EXPECT_EQ(room, 0);
    EXPECT_EQ(s.info(image, 9999, &type, &count), QLNX_ATTRIBUTE_NOT_SUPPORTED);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(s.get(image, 321, nullptr, triple), QLNX_INVALID_VALUE);

    const QLNXRef d1x = s.OverFile(File("d1x_1824"));
    EXPECT_EQ(s.info(d1x, 321, &type, &count), QLNX_ATTRIBUTE_NOT_SUPPORTED) << "not a temperature body";
    int32_t exposure = 0;
    room = 1;
    ASSERT_EQ(s.get(d1x, 1965, &room, &exposure), QLNX_ATTRIBUTE_NOT_SUPPORTED) << "no levels, no exposure table";
    room = 1;
    ASSERT_EQ(s.get(image, 1965, &room, &exposure), 0);
}

TEST_F(ImageAttributes, WritesAreSeenByReadsAndTakeTheBodysTypes) {
    const QLNXRef d1x = s.OverFile(File("d1x_1824"));
    const int16_t triple[3] = {1, 2, 3};
    const int32_t one = 1;
    const char comment[] = "hello";
    struct Case {
        const char* name;
        int32_t id, type, count;
        const void* value;
        QLNXStatus status;
    };
    const Case cases[] = {
        {"the body's own attribute", 300, 17, 3, triple, 0},
        {"the body's attribute with another type", 300, 2, 1, &one, QLNX_INVALID_VALUE},
        {"an attribute the body lacks", 321, 17, 3, triple, QLNX_ATTRIBUTE_NOT_SUPPORTED},
        {"a comment, which every body takes", 1905, 5, 6, comment, 0},
        {"a render-only attribute", 1950, 1, 1, &one, 0},
        {"an unknown type", 1921, 3, 1, &one, QLNX_INVALID_VALUE},
        {"a negative count", 1921, 1, -1, &one, QLNX_INVALID_VALUE},
        {"no value", 1921, 1, 1, nullptr, QLNX_INVALID_VALUE},
    };
    for (const auto& c : cases) EXPECT_EQ(s.set(d1x, c.id, c.type, c.count, c.value), c.status) << c.name;
    EXPECT_EQ(s.Triple(d1x, 300), (std::vector<int16_t>{1, 2, 3}));
    char back[8] = {};
    int32_t room = 8;
    ASSERT_EQ(s.get(d1x, 1905, &room, back), 0);
    EXPECT_STREQ(back, "hello");

    const auto journal = s.sim.AttributeJournal(d1x);
    ASSERT_EQ(journal.size(), std::size(cases));
    EXPECT_EQ(journal[0].id, 300);
    EXPECT_EQ(journal[0].bytes, (std::vector<uint8_t>{1, 0, 2, 0, 3, 0}));
    EXPECT_EQ(journal[2].status, QLNX_ATTRIBUTE_NOT_SUPPORTED);
}

TEST_F(ImageAttributes, BalanceIsSampledFromTheStoredData) {
    const QLNXRef image = s.OverFile(File("d1x_1824", 1024, 48));
    int16_t out[3] = {};
    int32_t count = 3;
    const QLNXRect grey{0, 100, 16, 116};  // the grey ramp
    ASSERT_EQ(s.balance(image, 0, &grey, out, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{1000, 1000, 1000}));
    int32_t kelvin = 0;
    ASSERT_EQ(s.kelvin(image, 0, &grey, 0, &kelvin), 0);
    EXPECT_EQ(kelvin, 5500) << "grey needs no correction";

    const QLNXRect patch{16, 0, 32, 16};  // the first colour patch: skin
    ASSERT_EQ(s.balance(image, 0, &patch, out, &count), 0);
    EXPECT_LT(out[0], 1000) << "a red patch: red is taken down";
    EXPECT_GT(out[2], 1000);
    ASSERT_EQ(s.kelvin(image, 0, &patch, 0, &kelvin), 0);
    EXPECT_LT(kelvin, 5500) << "red as under warm light";
    EXPECT_EQ(kelvin % 10, 0);

    struct Case {
        QLNXRect box;
        QLNXStatus status;
    };
    const Case cases[] = {
        {{0, 1016, 16, 1032}, QLNX_BOX_OUTSIDE_IMAGE},
        {{-1, 0, 15, 16}, QLNX_BOX_OUTSIDE_IMAGE},
        {{0, 0, 0, 16}, QLNX_BOX_OUTSIDE_IMAGE},
        {{0, 1008, 16, 1024}, QLNX_BOX_NOT_SAMPLEABLE},  // the white end of the ramp
    };
    for (const auto& c : cases) {
        count = 3;
        EXPECT_EQ(s.balance(image, 0, &c.box, out, &count), c.status) << c.box.left;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(s.kelvin(image, 0, &c.box, 0, &kelvin), c.status);
        EXPECT_EQ(kelvin, 0);
    }
    count = 2;
    EXPECT_EQ(s.balance(image, 0, &grey, out, &count), QLNX_INVALID_VALUE) << "room for fewer than three";
}

TEST_F(ImageAttributes, ACommitAppendsTheTableAndPointsTheFileAtItInOneWrite) {
    const std::string path = File("zeta_2048");
    const auto before = ReadAll(path);
    const QLNXRef image = s.OverFile(path);
    const char comment[] = "committed";
    const int32_t rotation = 90, fullRange = 0;
    ASSERT_EQ(s.set(image, 1905, 5, 10, comment), 0);
    ASSERT_EQ(s.set(image, 1922, 15, 1, &rotation), 0);
    ASSERT_EQ(s.set(image, 1950, 1, 1, &fullRange), 0);
    ASSERT_EQ(s.save(image), 0);

    const auto after = ReadAll(path);
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 8, after.begin())) << "the header is untouched";
    const std::string dump = DumpOf(path);
    EXPECT_NE(dump.find("1905 type 5 count 10: \"committed\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("1922 type 15 count 1: 90"), std::string::npos);
    EXPECT_EQ(dump.find("1950 "), std::string::npos) << "render attributes are never committed";
    const QLNXRef again = s.OverFile(path);
    EXPECT_EQ(s.Int(again, 1922), 90);

    // A second commit of the same reference writes what was set since, once more.
    ASSERT_EQ(s.save(image), 0);
    EXPECT_EQ(DumpOf(path), dump);
}

TEST_F(ImageAttributes, ACommitThatFailsBeforeThePointerIsWrittenLeavesTheOldTable) {
    const std::string path = File("d1x_1824");
    const std::string before = DumpOf(path);
    const QLNXRef image = s.OverFile(path);
    const int32_t rotation = 180;
    ASSERT_EQ(s.set(image, 1922, 15, 1, &rotation), 0);
    ASSERT_EQ(s.sim.Fault("SimCommitPatch=113x1"), 0);
    EXPECT_EQ(s.save(image), QLNX_TRANSFER_ERROR);
    EXPECT_EQ(DumpOf(path), before) << "the table appended last is not in force";
    EXPECT_EQ(s.Int(s.OverFile(path), 1922), 0);
    EXPECT_EQ(s.save(image), 0) << "the next commit writes it";
    EXPECT_EQ(s.Int(s.OverFile(path), 1922), 180);
}

TEST_F(ImageAttributes, OnlyADescriptorOpenForWritingCanBeCommittedTo) {
    const std::string path = File("d1x_1824");
    const auto bytes = ReadAll(path);
    EXPECT_EQ(s.save(s.OverFile(path, /*writable=*/false)), QLNX_READ_ONLY);
    EXPECT_EQ(s.save(s.OverMemory(bytes)), QLNX_READ_ONLY);
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_EQ(s.save(0x7FFFFFF0), QLNX_BAD_REF);
}

TEST_F(ImageAttributes, ImageReferencesNeedASimRawFileAndTheReaderOpensPathsItself) {
    ImageSession reader(imagetest::BuildTool("PlugIns/libQLNXSimReader.so"));
    const std::string path = File("reader");
    QLNXRef image = 0;
    ASSERT_EQ(reader.byPath(reader.session, path.c_str(), &image), 0);
    EXPECT_EQ(reader.Int(image, 532), 1888);
    EXPECT_EQ(reader.byPath(reader.session, (scratch_ / "missing.dcr").c_str(), &image), QLNX_NOT_FOUND);
    EXPECT_EQ(image, 0u);
    const std::string text = scratch_.Write("text.dcr", "not a picture at all");
    EXPECT_EQ(reader.byPath(reader.session, text.c_str(), &image), QLNX_INVALID_VALUE);
    const std::vector<uint8_t> junk(300, 'I');
    QLNXRef io = 0;
    ASSERT_EQ(s.fromPtr(s.session, junk.data(), uint32_t(junk.size()), &io), 0);
    EXPECT_EQ(s.allocImage(s.session, io, &image), QLNX_INVALID_VALUE);
    EXPECT_EQ(s.allocImage(s.session, 0x7FFFFFF0, &image), QLNX_BAD_REF);
}

// What outside readers make of each preset's file, before and after a commit.
// exiftool's output over many files, cut into each file's part at the "======== <path>" line
// that heads it.
std::map<std::string, std::string> PerFile(const std::string& out) {
    std::map<std::string, std::string> parts;
    std::istringstream lines(out);
    std::string* part = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("======== ", 0) == 0) {
            part = &parts[line.substr(9)];
        } else if (part) {
            *part += line + "\n";
        }
    }
    return parts;
}

// Each preset's file is read before and after a commit; exiftool, whose start-up costs far more
// than these files, reads all of them in one run per pass.
TEST_F(ImageAttributes, OutsideReadersAcceptEveryPresetAlsoAfterACommit) {
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("exiftool");
    std::vector<std::pair<std::string, std::string>> files;  // preset, path
    for (const std::string& preset : simraw::SimRawPresets::Names()) {
        simraw::SimRawPicture p;
        p.width = 96;
        p.height = 64;
        p.model = simraw::SimRawPresets::Model(preset);
        p.interoperability = preset == "zeta_2048";
        p.gps = preset == "zeta_2048";
        p.attributes = simraw::SimRawPresets::Attributes(preset, p, simraw::SimRawIdentity{});
        files.emplace_back(preset, imagetest::WriteFile(scratch_, preset + ".dcr", simraw::SimRawWriter::Write(p)));
    }
    ASSERT_GT(files.size(), 1u) << "exiftool heads each file's part only when it reads several";
    std::vector<std::string> validate = {"exiftool", "-validate", "-warning", "-error", "-a"};
    for (const auto& [preset, path] : files) validate.push_back(path);
    for (int pass = 0; pass < 2; ++pass) {
        const auto exif = imagetest::RunTool(validate);
        EXPECT_EQ(exif.exitCode, 0) << "pass " << pass << "\n" << exif.out;
        const auto parts = PerFile(exif.out);
        for (const auto& [preset, path] : files) {
            const auto tiff = imagetest::RunTool({"tiffinfo", "-D", path});
            EXPECT_EQ(tiff.exitCode, 0) << preset << tiff.err;
            std::istringstream warnings(tiff.err);
            // libtiff names the private tags it does not know; nothing else may come.
            for (std::string line; std::getline(warnings, line);)
                EXPECT_TRUE(line.find("Unknown field with tag 33424") != std::string::npos ||
                            line.find("Unknown field with tag 65000") != std::string::npos ||
                            line.find("Unknown field with tag 40965") != std::string::npos)
                    << preset << ": " << line;
            const auto part = parts.find(path);
            ASSERT_NE(part, parts.end()) << preset << ": exiftool did not read it\n" << exif.out;
            EXPECT_NE(part->second.find(": OK"), std::string::npos) << preset << " pass " << pass << "\n"
                                                                    << part->second;
            if (pass == 0) {
                const QLNXRef image = s.OverFile(path);
                const char comment[] = "after a commit";
                ASSERT_EQ(s.set(image, 1905, 5, sizeof comment, comment), 0);
                ASSERT_EQ(s.save(image), 0);
            }
        }
    }
    for (const auto& [preset, path] : files) {
        if (preset != "zeta_2048") continue;
        const auto tags = imagetest::RunTool({"exiftool", "-s", "-InteropIndex", "-GPSLatitudeRef", "-ISO", path});
        EXPECT_NE(tags.out.find("R98"), std::string::npos) << tags.out;
        EXPECT_NE(tags.out.find("North"), std::string::npos);
        EXPECT_NE(tags.out.find("100"), std::string::npos);
    }
}

TEST_F(ImageAttributes, SimrawDumpOfACommittedFileMatchesItsGoldenText) {
    const std::string path = File("theta_2050");
    const QLNXRef image = s.OverFile(path);
    const float levels[3] = {10.0f, 120.0f, 250.0f};
    const int32_t on = 1;
    ASSERT_EQ(s.set(image, 1957, 19, 3, levels), 0);
    ASSERT_EQ(s.set(image, 1960, 1, 1, &on), 0);
    ASSERT_EQ(s.set(image, 1900, 5, 4, "\x1c\x02\x00\x00"), 0);
    ASSERT_EQ(s.save(image), 0);
    const auto dump = imagetest::RunTool({imagetest::BuildTool("simraw-dump"), path});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::string goldenPath = std::string(TETHRIX_SOURCE_DIR) + "/tests/sim/plugins/image/theta_committed.golden";
    if (std::getenv("TETHRIX_UPDATE_GOLDEN")) std::ofstream(goldenPath, std::ios::binary) << dump.out;
    std::ifstream golden(goldenPath);
    const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dump.out, expected);
}

}  // namespace
