// tethrix-export as its users run it: a SimRaw picture through the camera raw image and the
// simulated driver into TIFF and JPEG files that the outside tools accept; a failure prints
// its code and exits with 1. Under a file size limit (a full disk, as prlimit makes it) the
// export fails with 1812 or 2114 and leaves neither the target nor a scratch file, and a file
// that stood at the target stays as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/SystemFolders.h"
#include "tests/camera_images/export/ExportWriterFixture.h"
#include "tests/support/validators/ValidatorRunner.h"
#include "tools/simraw/SimRawPresets.h"
#include "tools/simraw/SimRawWriter.h"

using namespace exporttest;
using testsupport::ToolResult;
using testsupport::ValidatorRunner;

namespace {

class ExportToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = platform::ProgramFolder() + "/tethrix-export";
        simraw::SimRawPicture p;
        p.width = 600;
        p.height = 400;
        p.gps = true;
        p.model = simraw::SimRawPresets::Model("zeta_2048");
        p.attributes = simraw::SimRawPresets::Attributes("zeta_2048", p, simraw::SimRawIdentity{});
        const auto bytes = simraw::SimRawWriter::Write(p);
        input_ = folder_ / "ZETA0001.DCR";
        std::ofstream(input_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The JPEG writer's scratch file goes into the temporary folder: make it this one.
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

TEST_F(ExportToolTest, AFailurePrintsItsCodeAndWrongUsageIsRefused) {
    ToolResult run = Run({"--scale", "percent:20000", input_, folder_ / "huge.tif"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("code 2804"), std::string::npos) << run.err;
    run = Run({folder_ / "missing.DCR", folder_ / "x.tif"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("code 1701"), std::string::npos) << run.err;
    EXPECT_EQ(Run({"--scale", "sideways", input_, folder_ / "x.tif"}).exitCode, 2);
    EXPECT_EQ(Run({input_}).exitCode, 2);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        for (bool older : {false, true}) {
            const std::string target = folder_ / c.target;
            std::remove(target.c_str());
            if (older) std::ofstream(target) << "an older picture";
            const ToolResult run = Run({input_, target}, c.limit);
            EXPECT_EQ(run.exitCode, 1) << run.err;
            bool known = false;
            for (const std::string& code : c.codes) known = known || run.err.find(code) != std::string::npos;
            EXPECT_TRUE(known) << run.err;
            const auto kept = ReadFile(target);
            EXPECT_EQ(std::string(kept.begin(), kept.end()), older ? "an older picture" : "");
            const auto names = FolderNames(folder_.Path());
            EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }), 0)
                << "a temporary file stayed beside the target";
            EXPECT_TRUE(FolderNames(scratch_).empty()) << "a scratch file stayed";
        }
    }
}

}  // namespace
