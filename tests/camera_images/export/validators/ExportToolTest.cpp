// tethrix-export as its users run it: a SimRaw picture through the camera raw image and the
// simulated driver into TIFF and JPEG files that the outside tools accept; a failure prints
// its code and exits with 1, wrong usage is named and exits with 2, and the help lists every
// option. Under a file size limit (as prlimit makes it, which the words name with the folder) or
// ended by a signal, the export leaves neither a half-written target nor a scratch file, and a
// file that stood at the target stays as it was. A target that is not a regular file is refused and kept, and an
// output profile that cannot serve is named with what is wrong with it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/folders/SystemFolders.h"
#include "sim/simraw/SimRawPresets.h"
#include "sim/simraw/SimRawWriter.h"
#include "tests/camera_images/export/ExportWriterFixture.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/validators/ValidatorRunner.h"

extern char** environ;

using namespace exporttest;
using testsupport::ToolResult;
using testsupport::ValidatorRunner;

namespace {

// The big-endian word at `at`, written in place.
void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + size_t(i)) = uint8_t(value >> (24 - 8 * i));
}

uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 | uint32_t(bytes.at(at + 2)) << 8 |
           bytes.at(at + 3);
}

// Where the profile's tag `signature` starts (its tag table follows the 128-byte header).
size_t TagOffset(const std::vector<uint8_t>& profile, const char (&signature)[5]) {
    const uint32_t count = BigEndian32(profile, 128);
    for (size_t i = 0; i < count; ++i) {
        if (std::memcmp(&profile.at(132 + 12 * i), signature, 4) == 0) return BigEndian32(profile, 136 + 12 * i);
    }
    ADD_FAILURE() << "the profile has no tag " << signature;
    return 0;
}

// The start of a command line that runs a program of the sanitized builds with every
// allocation above 64 MiB ending it (the sanitizers' own cap; other builds run it as it is).
std::vector<std::string> WithAllocationsAbove64MiBFatal() {
    const auto withCap = [](const char* name) {
        const char* options = std::getenv(name);
        return std::string(name) + "=" + (options ? std::string(options) + ":" : "") +
               "max_allocation_size_mb=64:allocator_may_return_null=0";
    };
    return {"env", withCap("ASAN_OPTIONS"), withCap("TSAN_OPTIONS")};
}

class ExportToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = Platform::ProgramFolder() + "/tethrix-export";
        simraw::SimRawPicture p;
        p.width = 600;
        p.height = 400;
        p.gps = true;
        p.model = simraw::SimRawPresets::Model("zeta_2048");
        p.attributes = simraw::SimRawPresets::Attributes("zeta_2048", p, simraw::SimRawIdentity{});
        const auto bytes = simraw::SimRawWriter::Write(p);
        input_ = folder_ / "ZETA0001.DCR";
        std::ofstream(input_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The writers put nothing into the temporary folder: make it one the tests look into.
        scratch_ = folder_ / "tmp";
        ASSERT_EQ(std::system(("mkdir -p '" + scratch_ + "'").c_str()), 0);
        oldTmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", scratch_.c_str(), 1);
    }
    void TearDown() override {
        if (oldTmp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmp_.c_str(), 1);
    }

    ToolResult Run(std::vector<std::string> arguments, const std::string& fileSizeLimit = "") {
        std::vector<std::string> argv;
        if (!fileSizeLimit.empty()) argv = {"prlimit", "--fsize=" + fileSizeLimit};
        argv.push_back(tool_);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return ValidatorRunner::Run(argv);
    }

    ScratchFolder folder_;
    ScratchFolder elsewhere_;  // beside folder_, made before TMPDIR points into it
    std::string tool_, input_, scratch_, oldTmp_;
};

TEST_F(ExportToolTest, ExportsTiffAndJpegThatTheToolsAccept) {
    TETHRIX_REQUIRE_VALIDATOR("tiffinfo");
    TETHRIX_REQUIRE_VALIDATOR("jpeginfo");
    const std::string tif = folder_ / "out.tif", jpg = folder_ / "out.jpg";
    ToolResult run = Run({"--bits", "16", "--scale", "pad:500x500", "--imprint", input_, tif});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ValidatorRunner::Run({"tiffinfo", "-D", tif}).exitCode, 0);
    run = Run({"--quality", "1", "--unit", "cm", input_, jpg});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ToolResult info = ValidatorRunner::Run({"jpeginfo", "-c", jpg});
    EXPECT_NE(info.out.find(" OK"), std::string::npos) << info.out;
    EXPECT_TRUE(FolderNames(scratch_).empty()) << "no scratch file stays";
}

// The help lists every option with its values, its default and an example per format.
// Wrong usage is refused before anything is read or written (ExportCommandLineTest checks
// each option); the message names the option.
TEST_F(ExportToolTest, TheHelpListsEveryOptionAndWrongUsageIsNamed) {
    const ToolResult help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--format tiff|jpeg",
                               "--driver gen3|gen4|omniback",
                               "--bits 8|16",
                               "--colour-mode 0|1|2",
                               "--profile NAME",
                               "--profile-file PATH",
                               "--no-embed",
                               "--scale percent:N",
                               "--scale fill:WxH",
                               "--scale fit:WxH",
                               "--scale pad:WxH",
                               "--resolution N",
                               "--unit inch|cm",
                               "--quality 0|1|2",
                               "--imprint",
                               "--progress",
                               "--help",
                               "--rotate 0|90|180|270",
                               "--crop L,T,R,B",
                               "[300]"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find(".DCR ZETA0001.tif"), std::string::npos);
    EXPECT_NE(help.out.find(".DCR ZETA0001.jpg"), std::string::npos);

    // A crop of one column the writers would take for none, and write the whole picture.
    struct Case {
        std::vector<std::string> arguments;
        const char* said;
    };
    const Case cases[] = {
        {{"--quality", "abc", input_, folder_ / "a.jpg"}, "--quality takes 0, 1 or 2"},
        {{input_, folder_ / "a.png"}, "OUT must end in"},
        {{"--crop", "599,0,599,399", input_, folder_ / "a.tif"},
         "tethrix-export: --crop 599,0,599,399 is one pixel wide; the writers cannot export a single column or row "
         "(they would write the whole picture), so a crop takes at least 2 x 2 pixels\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ToolResult run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(FolderNames(folder_.Path()).size(), 2u) << "only the input and the scratch folder";
    }
}

// A failure prints its code and, where the export says what went wrong, its words.
TEST_F(ExportToolTest, AFailurePrintsItsCodeAndExitsWithOne) {
    ToolResult run = Run({"--scale", "percent:20000", input_, folder_ / "huge.tif"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("code 2804"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(": scaling the 600 x 400 picture to 20000% yields 120000 x 80000 pixels, more than 18000 "
                           "on a side; nothing was written\n"),
              std::string::npos)
        << run.err;
    run = Run({"--scale", "percent:1", input_, folder_ / "none.jpg"});
    EXPECT_EQ(run.exitCode, 0) << "6 x 4 pixels are left: " << run.err;
    run = Run({input_, folder_ / "missing/x.jpg"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("code 1802"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the folder \"" + folder_ / "missing" + "\" does not exist; nothing was written"),
              std::string::npos)
        << run.err;
    run = Run({folder_ / "missing.DCR", folder_ / "x.tif"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("code 1701"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cannot be opened: the file cannot be opened (system error 2)"), std::string::npos)
        << run.err;
}

// What cannot be exported is refused with words that say why, and exit status 1: a damaged
// capture, a crop the turned picture does not hold, and a program folder without the camera
// drivers (the tool alone in a folder of its own, outside the folder whose bytes the test
// compares: the tool is large, and hashing it twice a row cost most of the test's time), which
// names the files the program looks for, or the file it found and could not load.
TEST_F(ExportToolTest, AFailureSaysWhy) {
    std::ifstream in(input_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string damaged = folder_ / "DAMAGED.DCR";
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const std::string lone = elsewhere_.Path();
    ASSERT_EQ(std::system(("cp '" + tool_ + "' '" + lone + "/'").c_str()), 0);
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::string code, words;  // what follows "export failed with ", and the words at the end
    };
    const Case cases[] = {
        {"a damaged capture",
         {damaged, folder_ / "a.tif"},
         "code 1701 (tethrix-export, tethrix_export_main.cpp line ",
         ": \"" + damaged +
             "\" cannot be opened: the camera driver cannot read the file as a picture of its camera: it is damaged "
             "or of another kind (status 114)\n"},
        {"a crop past the turned picture",
         {"--rotate", "90", "--crop", "0,0,400,599", input_, folder_ / "b.tif"},
         "code 1401 (ImageRendering::SetCrop, ImageRendering line 380)",
         ": the crop (0, 0) to (400, 599) does not lie in the 400 x 600 picture turned by 90 degrees (code 14)\n"},
        {"no driver modules",
         {input_, folder_ / "c.tif"},
         "code 1700 (ProImage::OpenGen4BodyDriver, ProImage line ",
         ": the camera driver libTLXGen4Body.so or TLXGen4Body.so is in none of the module folders (" + lone + ", " +
             lone + "/PlugIns)\n"},
        {"a driver module that is no module",
         {input_, folder_ / "d.tif"},
         "code 1700 (ProImage::OpenGen4BodyDriver, ProImage line ",
         ": the camera driver " + lone + "/PlugIns/TLXGen4Body.so cannot be loaded\n"},
    };
    // The tests find the modules on the module path; the lone tool is run without it.
    const char* modulePath = std::getenv("TETHRIX_MODULE_PATH");
    const std::string kept = modulePath ? modulePath : "";
    unsetenv("TETHRIX_MODULE_PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> argv;
        const std::string label = c.label;
        if (label == "no driver modules" || label == "a driver module that is no module")
            argv.push_back(lone + "/tethrix-export");
        if (label == "a driver module that is no module") {
            ASSERT_EQ(mkdir((lone + "/PlugIns").c_str(), 0755), 0);
            std::ofstream(lone + "/PlugIns/TLXGen4Body.so") << "no module";
        }
        const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(folder_.Path());
        const ToolResult run = argv.empty() ? Run(c.arguments) : [&] {
            argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
            return ValidatorRunner::Run(argv);
        }();
        EXPECT_EQ(testsupport::TreeSnapshotOf(folder_.Path()), before) << "the folder is as it was";
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err.rfind("tethrix-export: export failed with " + c.code, 0), 0u) << run.err;
        EXPECT_TRUE(run.err.size() > c.words.size() &&
                    run.err.compare(run.err.size() - c.words.size(), c.words.size(), c.words) == 0)
            << run.err;
    }
    if (modulePath) setenv("TETHRIX_MODULE_PATH", kept.c_str(), 1);
    EXPECT_FALSE(ScratchFolder::Exists(folder_ / "a.tif") || ScratchFolder::Exists(folder_ / "b.tif") ||
                 ScratchFolder::Exists(folder_ / "c.tif") || ScratchFolder::Exists(folder_ / "d.tif"));
}

// The export as its users run it with a turn and a crop at the turned picture's edge: the
// file holds exactly the crop, at every rotation, and the picture turned by 180 degrees is
// the unturned one read backwards.
TEST_F(ExportToolTest, ACropAtTheEdgeOfTheTurnedPictureExports) {
    TETHRIX_REQUIRE_VALIDATOR("convert");
    struct Case {
        const char* rotate;
        const char* crop;
        int width, height;
    };
    const Case cases[] = {{"90", "393,0,399,599", 7, 600}, {"270", "0,593,399,599", 400, 7}, {"90", "0,0,6,6", 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rotate) + " " + c.crop);
        const std::string tif = folder_ / "edge.tif";
        const ToolResult run = Run({"--rotate", c.rotate, "--crop", c.crop, input_, tif});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const ToolResult size = ValidatorRunner::Run({"identify", "-format", "%w %h", tif + "[0]"});
        EXPECT_EQ(size.out, std::to_string(c.width) + " " + std::to_string(c.height));
    }
    ASSERT_EQ(Run({"--rotate", "0", "--crop", "0,0,6,399", input_, folder_ / "left.tif"}).exitCode, 0);
    ASSERT_EQ(Run({"--rotate", "180", "--crop", "593,0,599,399", input_, folder_ / "right.tif"}).exitCode, 0);
    const ToolResult left = ValidatorRunner::Run({"convert", folder_ / "left.tif[0]", "-rotate", "180", "rgb:-"});
    const ToolResult right = ValidatorRunner::Run({"convert", folder_ / "right.tif[0]", "rgb:-"});
    ASSERT_EQ(left.exitCode, 0) << left.err;
    EXPECT_EQ(left.out.size(), 7u * 400u * 3u);
    EXPECT_TRUE(left.out == right.out) << "the same pixels, turned";
}

// Every scale of a small picture exports, through the camera raw image that takes no crop
// near its right or bottom edge: a picture smaller than 8 x 8 as it is, scaled and padded, and
// one scaled so far that its rendering comes in two strips, the second beginning 2 rows above
// the bottom (as percent:30000 and fill, fit or pad to 18000 of a 17 x 13 picture end).
TEST_F(ExportToolTest, EveryScaleOfASmallPictureExports) {
    const auto write = [&](int32_t width, int32_t height) {
        simraw::SimRawPicture p;
        p.width = width;
        p.height = height;
        p.model = simraw::SimRawPresets::Model("zeta_2048");
        p.attributes = simraw::SimRawPresets::Attributes("zeta_2048", p, simraw::SimRawIdentity{});
        const auto bytes = simraw::SimRawWriter::Write(p);
        const std::string path = folder_ / ("P" + std::to_string(width) + "X" + std::to_string(height) + ".DCR");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    };
    const std::string seven = write(7, 7), nine = write(9, 9);
    struct Case {
        std::vector<std::string> options;
        std::string in;
        const char* out;
        uint32_t width, height;
    };
    const Case cases[] = {
        {{}, seven, "seven.jpg", 7, 7},
        {{"--scale", "percent:300"}, seven, "percent.tif", 21, 21},
        {{"--scale", "pad:30x20"}, seven, "pad.jpg", 30, 20},
        {{"--bits", "16", "--scale", "percent:20800"}, nine, "two-strips.tif", 1872, 1872},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::vector<std::string> arguments = c.options;
        const std::string out = folder_ / c.out;
        arguments.insert(arguments.end(), {c.in, out});
        const ToolResult run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto file = ReadFile(out);
        uint32_t width = 0, height = 0;
        if (out.back() == 'f') {
            TiffWalker walker(file);
            width = walker.Number(walker.Chain()[0], 256);
            height = walker.Number(walker.Chain()[0], 257);
        } else {
            for (const Segment& s : JpegSegments(file)) {
                if (s.marker != 0xC0) continue;
                height = Be16(file, s.offset + 5);
                width = Be16(file, s.offset + 7);
            }
        }
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// A target that is not a regular file is refused with words that say what stands there, and
// is left as it was: a named pipe stays a pipe (it is not replaced by a file, and no export
// waits on it).
TEST_F(ExportToolTest, ATargetThatIsNoRegularFileIsRefusedAndLeftAsItIs) {
    for (const char* name : {"pipe.tif", "pipe.jpg"}) {
        SCOPED_TRACE(name);
        const std::string target = folder_ / name;
        ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
        const ToolResult run = Run({input_, target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("code 1802"), std::string::npos) << run.err;
        const std::string said =
            "the target \"" + target + "\" is a named pipe, not a regular file; nothing was written";
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        struct stat after {};
        ASSERT_EQ(lstat(target.c_str(), &after), 0);
        EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "the pipe stays";
        const auto names = FolderNames(folder_.Path());
        EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0);
        EXPECT_TRUE(FolderNames(scratch_).empty()) << "a scratch file stayed";
    }
}

// An output profile must be one the colour engine holds, in every colour mode: a name it does
// not hold, or a file that is no profile, is wrong usage named before anything is read. A
// profile it holds that cannot be the output, named or given as a file, fails the export with
// words that say why. The gray output profiles are held by their names.
TEST_F(ExportToolTest, AnOutputProfileThatCannotServeIsNamed) {
    const std::string notAProfile = folder_ / "notes.icc";
    std::ofstream(notAProfile) << "these are no colour profile's bytes, though there are more than enough of them "
                                  "to pass for a header if one only counted them: 128 and then some more";
    // A camera's profile: an input profile that the colour library could also use the other way.
    std::vector<uint8_t> camera = ProfileOfSize("Test Camera Input", 0);
    std::memcpy(&camera[12], "scnr", 4);
    const std::string inputProfile = folder_ / "camera.icc";
    std::ofstream(inputProfile, std::ios::binary)
        .write(reinterpret_cast<const char*>(camera.data()), std::streamsize(camera.size()));
    struct Case {
        std::vector<std::string> options;
        int exitCode;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {{"--profile", "Nonexistent"}, 2, {"tethrix-export: no colour profile is named \"Nonexistent\"\nusage: "}},
        {{"--colour-mode", "0", "--profile", "Nonexistent"}, 2, {"no colour profile is named \"Nonexistent\""}},
        {{"--profile-file", notAProfile}, 2, {"--profile-file: \"" + notAProfile + "\" is not an ICC profile"}},
        {{"--profile-file", folder_ / "missing.icc"}, 2, {"missing.icc\" cannot be read, or is empty"}},
        {{"--colour-mode", "0", "--profile", "Talvo TLX Portrait Look"},
         1,
         {"code 1728 (ExportTIFFImage::SaveFile, ExportWriting.cpp line ",
          "): the profile \"Talvo TLX Portrait Look\" is an input profile, not an output profile; nothing was "
          "written\n"}},
        {{"--colour-mode", "0", "--profile-file", inputProfile},
         1,
         {"code 1728 (ExportTIFFImage::SaveFile, ExportWriting.cpp line ",
          "): the profile \"Test Camera Input\" is an input profile, not an output profile; nothing was written\n"}},
        {{"--colour-mode", "2", "--profile", "Talvo Gray"}, 0, {}},
    };
    const std::string target = folder_ / "profiled.tif";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {input_, target});
        const ToolResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        for (const std::string& said : c.said) EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        EXPECT_EQ(std::ifstream(target).good(), c.exitCode == 0) << "written only when the profile serves";
        std::remove(target.c_str());
    }
    // A profile the engine holds is taken in the linear copy too (it renders through none).
    EXPECT_EQ(Run({"--profile", "Talvo sRGB", input_, target}).exitCode, 0);
}

// A profile whose description claims more than its bytes hold is no profile, refused before
// anything is sized by that claim: the tool runs with every allocation above 64 MiB fatal, and
// the largest claim would take 2 GiB.
TEST_F(ExportToolTest, AProfileWhoseDescriptionClaimsMoreThanItHoldsIsNoProfile) {
    struct Case {
        const char* what;
        double version;
        uint32_t count;  // of characters (v2) or of records (v4)
    };
    const Case cases[] = {
        {"a v2 description of two billion characters", 2.1, 0x7FFFFFF0},
        {"a v4 description of 33554432 records", 4.3, 0x02000000},
    };
    const std::string damaged = folder_ / "damaged.icc";
    const std::string target = folder_ / "profiled.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        iccgen::ProfileSpec spec;
        spec.fileName = "damaged.icc";
        spec.matrix = iccgen::SrgbMatrix();
        spec.description = "Damaged";
        spec.version = c.version;
        std::vector<uint8_t> bytes = iccgen::BuildProfile(spec);
        PutBigEndian32(bytes, TagOffset(bytes, "desc") + 8, c.count);
        std::ofstream(damaged, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::vector<std::string> argv = WithAllocationsAbove64MiBFatal();
        argv.insert(argv.end(), {tool_, "--colour-mode", "0", "--profile-file", damaged, input_, target});
        const ToolResult run = ValidatorRunner::Run(argv);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("\"" + damaged + "\" is not an ICC profile"), std::string::npos) << run.err;
        EXPECT_FALSE(std::ifstream(target).good());
    }
}

TEST_F(ExportToolTest, AFullDiskLeavesNeitherTargetNorScratchAndKeepsTheOlderFile) {
    TETHRIX_REQUIRE_VALIDATOR("prlimit");
    struct Case {
        const char* target;
        const char* limit;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"full.tif", "100000", {"code 1812"}},
        {"full.jpg", "10000", {"code 2114", "code 1812"}},
    };
    // The words name the folder and what stopped the write.
    const std::string said = ": the file in the folder \"" + folder_.Path() +
                             "\" reached the largest size this process may write (its file size limit)\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        for (bool older : {false, true}) {
            const std::string target = folder_ / c.target;
            std::remove(target.c_str());
            if (older) std::ofstream(target) << "an older picture";
            const testsupport::FolderSnapshot before = testsupport::SnapshotOf(folder_.Path());
            const ToolResult run = Run({input_, target}, c.limit);
            EXPECT_TRUE(testsupport::AddedKeepingTheRest(before, testsupport::SnapshotOf(folder_.Path())).empty())
                << "the folder is as it was";
            EXPECT_EQ(run.exitCode, 1) << run.err;
            bool known = false;
            for (const std::string& code : c.codes) known = known || run.err.find(code) != std::string::npos;
            EXPECT_TRUE(known) << run.err;
            EXPECT_TRUE(run.err.size() > said.size() && run.err.substr(run.err.size() - said.size()) == said)
                << run.err;
            const auto kept = ReadFile(target);
            EXPECT_EQ(std::string(kept.begin(), kept.end()), older ? "an older picture" : "");
            const auto names = FolderNames(folder_.Path());
            EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0)
                << "a temporary file stayed beside the target";
            EXPECT_TRUE(FolderNames(scratch_).empty()) << "a scratch file stayed";
        }
    }
}

// A disk that is full indeed: a file system of 64 KiB, mounted for the export alone in a mount
// namespace of its own (where the system lets the test make one). The export says the disk is
// full and names the folder, and leaves the file system empty.
TEST_F(ExportToolTest, AFullDiskIsNamedWithItsFolder) {
    TETHRIX_REQUIRE_VALIDATOR("unshare");
    const std::string disk = folder_ / "disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (ValidatorRunner::Run(
            {"unshare", "--map-root-user", "--mount", "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk})
            .exitCode != 0)
        GTEST_SKIP() << "no file system can be mounted in a namespace of the test's own here";
    // The listing of the disk after the export follows the tool's own words.
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 9; \"$2\" \"$3\" \"$1/$4\"; rc=$?; "
        "ls -A \"$1\"; exit $rc";
    for (const char* name : {"full.tif", "full.jpg"}) {
        SCOPED_TRACE(name);
        const ToolResult run = ValidatorRunner::Run(
            {"unshare", "--map-root-user", "--mount", "sh", "-c", script, "sh", disk, tool_, input_, name});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        const std::string said = ": the disk that holds the folder \"" + disk + "\" is full\n";
        EXPECT_TRUE(run.err.size() > said.size() && run.err.substr(run.err.size() - said.size()) == said) << run.err;
        EXPECT_EQ(run.out, "") << "the disk holds nothing";
    }
}

// A pipe of one page, already full: a child writing its first progress line to it blocks
// there until it dies, so the test's signal lands while the export is under way.
class FullPipe {
public:
    FullPipe() {
        EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0);
        fcntl(fds_[1], F_SETPIPE_SZ, 4096);
        const int flags = fcntl(fds_[1], F_GETFL);
        fcntl(fds_[1], F_SETFL, flags | O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (write(fds_[1], filler.data(), filler.size()) > 0) {
        }
        fcntl(fds_[1], F_SETFL, flags);
    }
    ~FullPipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    int WriteEnd() const { return fds_[1]; }

private:
    int fds_[2] = {-1, -1};
};

// Waits (at most a minute) until a file whose name begins with a dot appears in `folder`.
bool AwaitDotFile(int inotify) {
    alignas(inotify_event) char events[4096];
    for (int polls = 0; polls < 60; ++polls) {
        pollfd ready{inotify, POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0) continue;
        const ssize_t got = read(inotify, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && event->name[0] == '.') return true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

TEST_F(ExportToolTest, ASignalLeavesTheOlderTargetWholeAndNoScratchFile) {
    struct Case {
        const char* target;
        int signal;
    };
    for (const Case& c : {Case{"kept.tif", SIGTERM}, Case{"kept.jpg", SIGINT}}) {
        SCOPED_TRACE(c.target);
        const std::string target = folder_ / c.target;
        std::ofstream(target) << "an older picture";
        const testsupport::FolderSnapshot before = testsupport::SnapshotOf(folder_.Path());
        const int inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(inotify, 0);
        inotify_add_watch(inotify, folder_.Path().c_str(), IN_CREATE);
        FullPipe progress;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, progress.WriteEnd(), STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, c.signal);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<std::string> arguments = {tool_, "--progress", input_, target};
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, tool_.c_str(), &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);

        EXPECT_TRUE(AwaitDotFile(inotify)) << "the export never began its file";
        close(inotify);
        kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "ended as the signal ends it: " << status;
        const auto kept = ReadFile(target);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "an older picture");
        std::string leftOver;
        for (const std::string& name : FolderNames(folder_.Path())) {
            if (name[0] == '.') leftOver += " " + name;
        }
        EXPECT_EQ(leftOver, "") << "a temporary file stayed beside the target";
        EXPECT_TRUE(FolderNames(scratch_).empty()) << "a scratch file stayed";
        EXPECT_TRUE(testsupport::AddedKeepingTheRest(before, testsupport::SnapshotOf(folder_.Path())).empty())
            << "the folder is as it was";
    }
}

}  // namespace
