// Files saved by captures of the program's camera raw images, as outside readers see them: the
// raw file of a picture read into memory, saved with a changed look, is a TIFF that tiffinfo and
// exiftool read and whose attribute table simraw-dump lists with the change; the camera's JPEG
// of a two-file picture passes jpeginfo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "camera_images/proimage/ProImage.h"
#include "platform/folders/SystemFolders.h"
#include "tests/camera_core/capture/CameraRawImages.h"
#include "tests/camera_core/capture/CaptureFixture.h"
#include "tests/support/common/CommandOutput.h"

namespace {

using namespace TethrixCore;
using capturetest::CaptureFixture;

// The standard output of `command`, and its exit status.
std::string RunTool(const std::string& command, int& status) {
    return testsupport::CommandOutput(command + " 2>&1", &status);
}

// With the program's camera raw images in place of the stand-ins.
class SavedFiles : public CaptureFixture {
protected:
    SavedFiles() { page.sizeBuffer = true; }
    // The captures go before the images' driver and pool.
    ~SavedFiles() override {
        if (manager) Drop();
    }

    // What simraw-dump lists of the file at `path`.
    static std::string Dump(const std::string& path) {
        int status = 0;
        const std::string dump = RunTool(Platform::ProgramFolder() + "/simraw-dump " + path, status);
        EXPECT_EQ(status, 0) << dump;
        return dump;
    }
    // How simraw-dump shows levels written back from `atCapture`: each to one decimal.
    static std::string WrittenLevels(const PictavelCore::ImageProcessParam::Levels& atCapture) {
        std::string text = "1957 type 19 count 3:";
        for (const float level : atCapture) {
            char value[32];
            const double rounded = level == 0.0f ? 0.0 : std::floor(double(level) * 10.0 + 0.5) / 10.0;
            std::snprintf(value, sizeof value, " %g", rounded);
            text += value;
        }
        return text + "\n";
    }

    capturetest::ScopedCameraRawImages images;
};

TEST_F(SavedFiles, ARawFileWithAChangedLookCarriesItAndOutsideReadersReadIt) {
    // The page gives every new picture the look the user has chosen once its preview is shown:
    // turned, cropped, levels on.
    page.inside = [&](const std::string& line) {
        if (line.rfind("OnPreviewRendered", 0) != 0) return;
        PictavelCore::ImageProcessParam look = Made(0)->GetProcessParam();
        look.rotation = 90.0f;
        look.crop = PictavelCore::PTRect(10, 20, 209, 139);
        look.levelsOn = true;
        look.levels = {2.0f, 2.0f, 2.0f};
        Made(0)->SetProcessParam(look);
    };
    StartSession("memory=DCR", kSaveAutomatic);
    Shoot();
    const std::string camera = destination.Write("camera.DCR", CameraBytes("SIM00001.DCR"));
    Tick();
    const OrxRef<LumoCapture> capture = Current();
    ASSERT_TRUE(capture);
    ASSERT_TRUE(capture->IsPrefilled());
    ASSERT_TRUE(dynamic_cast<PictavelCore::ProImage*>(capture->GetImage().Get())) << "the program's image";
    EXPECT_EQ(Heard("page: OnPreviewRendered SIM00001.DCR"), 1);
    EXPECT_EQ(Heard("page: OnImageSaved SIM00001.DCR"), 1);
    const std::string raw = destination / "SIM00001.DCR";
    ASSERT_TRUE(ScratchFolder::Exists(raw));
    EXPECT_NE(SavedBytes("SIM00001.DCR"), ScratchFolder::Read(camera));

    const std::string before = Dump(camera);
    EXPECT_NE(before.find("1922 type 15 count 1: 0\n"), std::string::npos) << before;
    EXPECT_NE(before.find("1923 type 18 count 1: 0 0 0 0\n"), std::string::npos) << before;
    EXPECT_NE(before.find("1960 type 1 count 1: 0\n"), std::string::npos) << before;
    const std::string dump = Dump(raw);
    EXPECT_NE(dump.find("1922 type 15 count 1: 90\n"), std::string::npos) << dump;
    // {top, left, bottom + 1, right + 1}
    EXPECT_NE(dump.find("1923 type 18 count 1: 20 10 140 210\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("1960 type 1 count 1: 1\n"), std::string::npos) << dump;
    // The levels go back as the image gave them at the capture, to one decimal.
    EXPECT_NE(dump.find(WrittenLevels(capture->GetAtCaptureParam().levels)), std::string::npos) << dump;
    EXPECT_NE(dump.find("make Talvo\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("526 type 5 count 13: \"SIM00001.DCR\""), std::string::npos) << dump;

    int status = 0;
    const std::string tiff = RunTool("tiffinfo " + raw, status);
    EXPECT_EQ(status, 0) << tiff;
    EXPECT_NE(tiff.find("Bits/Sample: 16"), std::string::npos) << tiff;
    const std::string exif = RunTool("exiftool -s -s -s -Make " + raw, status);
    EXPECT_EQ(status, 0) << exif;
    EXPECT_EQ(exif, "Talvo\n");

    EndAndDrop();
    EXPECT_FALSE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR")) << "saved, it leaves the camera with its capture";
    EXPECT_EQ(sim.Misuse(), 0);
}

TEST_F(SavedFiles, TheJpegOfATwoFilePicturePassesJpeginfo) {
    StartSession("memory=JPG preview=1", kSaveAutomatic);
    Shoot();
    const std::string camera = CameraBytes("SIM00001.JPG");
    Tick();
    ASSERT_TRUE(Current());
    EXPECT_TRUE(Current()->IsTwoFileMode());
    EXPECT_EQ(Heard("page: OnPreviewRendered SIM00001.JPG"), 1) << "the preview of its raw file";
    const std::string jpeg = destination / "SIM00001.JPG";
    ASSERT_TRUE(ScratchFolder::Exists(jpeg));
    EXPECT_EQ(SavedBytes("SIM00001.JPG"), camera);
    EXPECT_FALSE(sim.FileExists("Cam", "/MEMORY/SIM00001.JPG")) << "saved, it leaves the camera";
    int status = 0;
    const std::string check = RunTool("jpeginfo -c " + jpeg, status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("OK"), std::string::npos) << check;

    // The raw file the preview was read from goes with the capture, after the image let it go.
    EndAndDrop();
    EXPECT_FALSE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR"));
    EXPECT_EQ(sim.Misuse(), 0);
}

}  // namespace
