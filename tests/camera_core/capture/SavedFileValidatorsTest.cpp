// Files saved by captures, as outside readers see them: the raw file of a picture read into
// memory is a TIFF that tiffinfo and exiftool read and whose attribute table simraw-dump lists;
// the camera's JPEG of a two-file picture passes jpeginfo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/SystemFolders.h"
#include "tests/camera_core/capture/CaptureFixture.h"

namespace {

using namespace TethrixCore;
using capturetest::CaptureFixture;

// The standard output of `command`, and its exit status.
std::string RunTool(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    status = pclose(pipe);
    return out;
}

class SavedFiles : public CaptureFixture {};

TEST_F(SavedFiles, OutsideReadersReadTheSavedRawFileAndTheSavedJpeg) {
    StartSession("memory=DCR", kSaveAutomatic);
    Shoot();
    Tick();
    ASSERT_TRUE(Current()->IsPrefilled());
    const std::string raw = destination / "SIM00001.DCR";
    ASSERT_TRUE(ScratchFolder::Exists(raw));

    int status = 0;
    const std::string tiff = RunTool("tiffinfo " + raw, status);
    EXPECT_EQ(status, 0) << tiff;
    EXPECT_NE(tiff.find("Bits/Sample: 16"), std::string::npos) << tiff;
    const std::string exif = RunTool("exiftool -s -s -s -Make " + raw, status);
    EXPECT_EQ(status, 0) << exif;
    EXPECT_EQ(exif, "Talvo\n");
    const std::string dump = RunTool(platform::ProgramFolder() + "/simraw-dump " + raw, status);
    EXPECT_EQ(status, 0) << dump;
    EXPECT_NE(dump.find("make Talvo\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("526 type 5 count 13: \"SIM00001.DCR\""), std::string::npos) << dump;
    Drop();

    sim.Reset();
    CloseAll();
    StartSession("memory=JPG preview=1", kSaveAutomatic);
    Shoot();
    Tick();
    const std::string jpeg = destination / "SIM00001.JPG";
    ASSERT_TRUE(ScratchFolder::Exists(jpeg));
    const std::string check = RunTool("jpeginfo -c " + jpeg, status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("OK"), std::string::npos) << check;
}

}  // namespace
