// The road of one picture, as the program takes it, on the program's camera raw image: the root
// finds the fourth-generation body, its session is made and started in automatic save, Take
// Picture sends command 8, the plug-in reports the shutter and the new file on its own thread,
// where they are only queued, and the next tick of the root raises everything from the shutter
// to the saved file, the chart rendered into the page's buffer on the way. Once with the raw
// file read into memory, once through 512 KiB reads of a plug-in that cannot read memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camera_core/CameraWerks.h"
#include "camera_core/LumoCaptureManager.h"
#include "camera_core/LumoDCCamera.h"
#include "camera_images/proimage/ProImage.h"
#include "imaging/RenderBuffer.h"
#include "platform/Clock.h"
#include "platform/Modules.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "sim/plugins/client/SimPlugin.h"
#include "tests/camera_core/capture/CameraRawImages.h"
#include "tests/camera_core/capture/CaptureFixture.h"
#include "tests/camera_core/capture/CaptureRecorders.h"
#include "tests/camera_core/support/FakeSdk.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using namespace TethrixCore;
using capturetest::CaptureRecorder;
using capturetest::Hook;
using capturetest::ScopedCameraRawImages;
using capturetest::SessionRecorder;
using coretest::CallLog;
using coretest::CameraRecorder;
using PictavelCore::PixelArray;
using PictavelCore::ProImage;
using PictavelCore::PTRect;
using PictavelCore::RenderBuffer;
using Lines = std::vector<std::string>;

std::string Bin(const std::string& name) { return Platform::ProgramFolder() + "/" + name; }

// The studio's pictures are 240 x 160 with a reduced image of half their size, the smallest
// rectangle a preview may use.
constexpr int32_t kReducedKey = 2;
const PTRect kReducedRect(0, 0, 119, 79);

// The bytes of the rectangle of a buffer of 8-bit RGB without row padding.
std::vector<uint8_t> Pixels(PixelArray& buffer) {
    const auto* data = static_cast<const uint8_t*>(buffer.GetData());
    if (data == nullptr) return {};
    return std::vector<uint8_t>(data, data + size_t(buffer.GetRowStride()) * size_t(buffer.GetRect().Height()));
}

// The saved file rendered again, through the driver of the program's images, with the capture's
// parameters at the key the preview used, into a buffer of the preview's shape.
std::vector<uint8_t> RenderOfSavedFile(const std::string& path, const PictavelCore::ImageProcessParam& param,
                                       const PTRect& rect) {
    OrxRef<ProImage> image(new ProImage(PictavelCore::FilePathSpec(path), ProImage::kGen4Body));
    EXPECT_EQ(image->Open(), 0) << path;
    RenderBuffer buffer;
    buffer.SetPixelType(PixelArray::kRGB);
    buffer.SetBytesPerSample(1);
    buffer.SetRect(rect);
    buffer.SetRowStride(int32_t(rect.Width()) * 3);
    buffer.Create(uint32_t(rect.Width() * rect.Height() * 3));
    image->Render(param, &buffer, false, nullptr, kReducedKey);
    image->Close();
    return Pixels(buffer);
}

// The preview of 120 x 80 pixels of 8-bit RGB.
class Preview {
public:
    explicit Preview(PixelArray& buffer) : pixels_(Pixels(buffer)) {}
    bool Whole() const { return pixels_.size() == size_t(120 * 80 * 3); }
    int32_t At(int32_t x, int32_t y, int32_t c) const { return pixels_[size_t((y * 120 + x) * 3 + c)]; }
    std::vector<int32_t> Pixel(int32_t x, int32_t y) const { return {At(x, y, 0), At(x, y, 1), At(x, y, 2)}; }
    int32_t Luma(int32_t x, int32_t y) const { return At(x, y, 0) + At(x, y, 1) + At(x, y, 2); }
    const std::vector<uint8_t>& Bytes() const { return pixels_; }

private:
    std::vector<uint8_t> pixels_;
};

// The preview shows the chart in whatever colours its parameters give it (a colour mapping
// acts pixel by pixel, so the chart's layout survives any): the rows of the ramp across the top
// third are alike and change along them, and the middle third holds eight uniform patches of
// 15 columns, each unlike the next. And it is what the saved file renders to with the
// capture's parameters.
void ExpectChart(PixelArray& buffer, const std::string& saved, const PictavelCore::ImageProcessParam& param) {
    const Preview preview(buffer);
    ASSERT_TRUE(preview.Whole());
    std::vector<int32_t> ramp;
    for (int32_t x = 0; x < 120; ++x) {
        for (int32_t y = 1; y < 26; ++y) ASSERT_EQ(preview.Pixel(x, y), preview.Pixel(x, 0)) << x << "," << y;
        if (ramp.empty() || ramp.back() != preview.Luma(x, 0)) ramp.push_back(preview.Luma(x, 0));
    }
    EXPECT_GE(ramp.size(), 60u) << "the ramp changes along the row";
    const int32_t patchRow = 40;
    for (int32_t patch = 0; patch < 8; ++patch) {
        const int32_t first = patch * 15;
        for (int32_t x = first + 1; x < first + 15; ++x) {
            ASSERT_EQ(preview.Pixel(x, patchRow), preview.Pixel(first, patchRow)) << "patch " << patch << " at " << x;
        }
        if (patch > 0) {
            EXPECT_NE(preview.Pixel(first, patchRow), preview.Pixel(first - 1, patchRow)) << "patch " << patch;
        }
    }
    EXPECT_EQ(preview.Bytes(), RenderOfSavedFile(saved, param, buffer.GetRect()));
}

// A linear preview shows the chart's own values: the ramp rises from black to near white, the
// fourth patch is red and the fifth green.
void ExpectLinearChart(PixelArray& buffer) {
    const Preview preview(buffer);
    ASSERT_TRUE(preview.Whole());
    for (int32_t x = 1; x < 120; ++x) ASSERT_GE(preview.Luma(x, 10), preview.Luma(x - 1, 10)) << "ramp at " << x;
    EXPECT_LT(preview.Luma(0, 10), 3 * 16);
    EXPECT_GT(preview.Luma(119, 10), 3 * 200);
    EXPECT_GT(preview.At(52, 40, 0), 2 * preview.At(52, 40, 1)) << "red patch";
    EXPECT_GT(preview.At(67, 40, 1), 2 * preview.At(67, 40, 0)) << "green patch";
}

class CaptureRoad : public ::testing::Test {
protected:
    // The program's three driver modules; the fourth-generation one may be another build.
    void Arrange(const std::string& gen4Module) {
        const std::string folder = modules.MakeFolder("modules");
        using Link = std::pair<std::string, std::string>;
        for (const auto& [name, target] :
             {Link{"libTLXGen3Body.so", "libTLXGen3Body.so"}, Link{"libTLXGen4Body.so", gen4Module},
              Link{"libTLXOmniBack.so", "libTLXOmniBack.so"}}) {
            std::filesystem::create_symlink(Bin(target), folder + "/" + name);
        }
        search = std::make_unique<Platform::ScopedModuleSearchPath>(std::vector<std::string>{folder});
        sim = std::make_unique<qlnxsim::SimPlugin>(folder + "/libTLXGen4Body.so");
        sim->Reset();
        images = std::make_unique<ScopedCameraRawImages>();
        ASSERT_EQ(sim->AddCamera("name=Cam memory=DCR"), 0);
        CameraWerks::GetInstance()->OpenDriver();
        CameraWerks::GetInstance()->UpdateCameraList();
        const OrxRef<Camera> listed = CameraWerks::GetInstance()->GetCameraList().GetCamera("Cam");
        camera = OrxRef<LumoDCCamera>(dynamic_cast<LumoDCCamera*>(listed.Get()));
        ASSERT_TRUE(camera);
        camera->AddCameraEventCB(&dialog);
        page.folder = destination.Path();
        page.renderTarget = &buffer;
        page.sizeBuffer = true;
        page.logProgress = true;
        page.clock = [this] { return clock.NowMs(); };
        session.onCapture = [this](const OrxRef<Capture>& capture) { capture->AddCaptureEventCB(&page); };
    }
    ~CaptureRoad() override {
        if (camera) camera->RemoveCameraEventCB(&dialog);
        session.captures.clear();
        manager.Release();
        camera.Release();
        CameraWerks::DestroyInstance();
        images.reset();
        if (sim) {
            EXPECT_EQ(sim->LiveRefs(), 0) << "references left in the plug-in";
            EXPECT_EQ(sim->Misuse(), 0);
        }
    }

    void StartSession() {
        manager = camera->CreateCaptureManager();
        ASSERT_TRUE(dynamic_cast<LumoCaptureManager*>(manager.Get()));
        manager->AddCaptureMgrEventCB(&session);
        manager->StartSession();
        manager->SetSaveMode(kSaveAutomatic);
        manager->SetFileNaming("Road*", 1, 3, 238);
    }

    // Take Picture, the plug-in's thread, and the root's next tick.
    void TakeAndTick() {
        manager->TakePicture();
        sim->Pump();
        EXPECT_EQ(log.Lines(), Lines{}) << "the plug-in's notifications are only queued";
        CameraWerks::GetInstance()->PollCameraList();
    }

    // The picture's raw file is replaced by bytes no image reads before the tick.
    void ExpectUnreadableRawFileReported() {
        StartSession();
        log.Clear();
        manager->TakePicture();
        sim->Pump();
        const std::string path = "/MEMORY/SIM00001.DCR";
        const std::vector<uint8_t> garbage(4096, 0x5A);
        ASSERT_EQ(sim->RemoveFile("Cam", path, false), 0);
        ASSERT_EQ(sim->AddFile("Cam", path, garbage, false), 0);
        CameraWerks::GetInstance()->PollCameraList();

        // The camera raw image's status of a file it cannot open.
        EXPECT_EQ(log.Lines(), (Lines{"dialog: OnShutter Cam", "dialog: OnNewImage Cam " + path,
                                      "session: OnCaptureError " + path + " 1701"}));
        EXPECT_FALSE(manager->GetCurrentCapture());
        EXPECT_FALSE(ScratchFolder::Exists(destination / "SIM00001.DCR"));
        EXPECT_TRUE(manager->EndSession());
        EXPECT_TRUE(sim->FileExists("Cam", path)) << "a picture that never opened is not deleted";
        EXPECT_EQ(sim->FileBytes("Cam", path), garbage);
    }

    Lines RoadLines(const std::string& name, const std::vector<int32_t>& progress) {
        Lines lines = {"dialog: OnShutter Cam",
                       "dialog: OnNewImage Cam /MEMORY/" + name,
                       "session: OnNewCapture " + name,
                       "page: OnPreviewReady " + name + " 3",
                       "page: OnPreviewRendered " + name,
                       "page: OnCompanionFile " + name,
                       "page: GetDestination " + name + " " + name};
        for (const int32_t percent : progress) {
            lines.push_back("page: OnProgress " + name + " " + std::to_string(percent));
        }
        lines.push_back("page: OnImageSaved " + name);
        return lines;
    }

    Platform::FakeClock clock;
    Platform::ScopedClock installedClock{clock};
    coretest::FakeSdk sdk;
    ScratchFolder modules;
    std::unique_ptr<Platform::ScopedModuleSearchPath> search;
    std::unique_ptr<qlnxsim::SimPlugin> sim;
    // After the module it loads; the images outlive the captures that hold them.
    std::unique_ptr<ScopedCameraRawImages> images;
    ScratchFolder destination;
    CallLog log;
    RenderBuffer buffer;
    CameraRecorder dialog{"dialog", log};
    CaptureRecorder page{"page", log};
    SessionRecorder session{"session", log};
    OrxRef<LumoDCCamera> camera;
    OrxRef<CaptureManager> manager;
};

TEST_F(CaptureRoad, APictureReadIntoMemoryIsShownAndSavedAtTheNextTick) {
    Arrange("libTLXGen4Body.so");
    StartSession();
    log.Clear();
    TakeAndTick();
    const Lines calls = sim->CallLog();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "QLNXSendCommand:8"), calls.end());

    const std::string name = "SIM00001.DCR";
    EXPECT_EQ(log.Lines(), RoadLines(name, {0, 100, 100}));
    EXPECT_EQ(page.previewRect, kReducedRect) << "the image's smallest rectangle";
    const OrxRef<LumoCapture> capture(dynamic_cast<LumoCapture*>(manager->GetCurrentCapture().Get()));
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->IsPrefilled());
    const std::string bytes = [&] {
        const std::vector<uint8_t> b = sim->FileBytes("Cam", "/MEMORY/" + name);
        return std::string(b.begin(), b.end());
    }();
    EXPECT_EQ(ScratchFolder::Read(destination / name), bytes);
    EXPECT_EQ(capture->GetImagePath().GetPath(), destination / name);
    EXPECT_EQ(coretest::MaskTemporaryFolders(capture->GetTempFolderPath().GetPath()), destination / "<temp>");
    ExpectChart(buffer, destination / name, capture->GetProcessParam());
    // The page asks for the picture as the camera recorded it.
    PictavelCore::ImageProcessParam linear = capture->GetProcessParam();
    linear.colorMode = 1;
    capture->SetProcessParam(linear);
    log.Clear();
    capture->RenderPreview();
    EXPECT_EQ(log.Lines(), (Lines{"page: OnPreviewReady " + name + " 3", "page: OnPreviewRendered " + name}));
    ExpectLinearChart(buffer);

    // The next picture releases this one: its camera file goes.
    log.Clear();
    TakeAndTick();
    EXPECT_FALSE(sim->FileExists("Cam", "/MEMORY/" + name));
    EXPECT_EQ(capture->GetState(), kCaptureFinished);
    EXPECT_TRUE(sim->FileExists("Cam", "/MEMORY/SIM00002.DCR"));
    EXPECT_EQ(manager->NextFileName(".DCR"), "Road001.DCR") << "the page's renaming asks the session";
    ExpectChart(buffer, destination / "SIM00002.DCR", manager->GetCurrentCapture()->GetProcessParam());

    EXPECT_TRUE(manager->EndSession());
    EXPECT_FALSE(sim->FileExists("Cam", "/MEMORY/SIM00002.DCR"));
    EXPECT_FALSE(coretest::TemporaryFolderLeft(destination.Path()));
    EXPECT_EQ(sim->Misuse(), 0);
}

TEST_F(CaptureRoad, APictureReadInPiecesReportsItsProgressAtMostEvery100Ms) {
    Arrange("variants/libqlnx_no_AllocIORefFromPtr.so");
    StartSession();
    Hook slow{[&] { clock.Advance(40); }};
    sim->OnCall("QLNXRead", 0, &Hook::Call, &slow);
    log.Clear();
    manager->TakePicture();
    sim->Pump();
    // The camera's button made a raw file of a few MiB: its picture and table, then padding,
    // read in six pieces of 512 KiB.
    const std::string name = "SIM00001.DCR";
    std::vector<uint8_t> bytes = sim->FileBytes("Cam", "/MEMORY/" + name);
    ASSERT_LT(bytes.size(), size_t{3 * 1048576});
    bytes.resize(3 * 1048576, 0);
    ASSERT_EQ(sim->RemoveFile("Cam", "/MEMORY/" + name, false), 0);
    ASSERT_EQ(sim->AddFile("Cam", "/MEMORY/" + name, bytes, false), 0);
    CameraWerks::GetInstance()->PollCameraList();

    EXPECT_EQ(log.Lines(), RoadLines(name, {0, 50, 100, 100, 100}));
    ASSERT_EQ(page.progressTimes.size(), 5u);
    EXPECT_GE(page.progressTimes[1] - page.progressTimes[0], 100u);
    EXPECT_GE(page.progressTimes[2] - page.progressTimes[1], 100u);
    EXPECT_EQ(ScratchFolder::Read(destination / name), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(sim->CallCount("QLNXRead"), 6);
    const OrxRef<LumoCapture> capture(dynamic_cast<LumoCapture*>(manager->GetCurrentCapture().Get()));
    ASSERT_TRUE(capture);
    EXPECT_FALSE(capture->IsPrefilled());
    EXPECT_EQ(page.previewRect, kReducedRect);
    ExpectChart(buffer, destination / name, capture->GetProcessParam());

    EXPECT_TRUE(manager->EndSession());
    EXPECT_FALSE(sim->FileExists("Cam", "/MEMORY/" + name));
    EXPECT_EQ(sim->Misuse(), 0);
}

// The plug-in refuses the image a view of the picture read into memory: the preview reads the
// camera file instead, and the save, which needs only the memory, goes on.
TEST_F(CaptureRoad, APictureWhosePreviewCannotReadItsMemoryIsShownFromTheCameraAndSaved) {
    Arrange("libTLXGen4Body.so");
    StartSession();
    ASSERT_EQ(sim->Fault("QLNXAllocIORefFromPtr=113x1"), QLNX_OK);
    log.Clear();
    TakeAndTick();
    const std::string name = "SIM00001.DCR";
    EXPECT_EQ(log.Lines(), RoadLines(name, {0, 100, 100}));
    EXPECT_EQ(sim->CallCount("QLNXAllocIORefFromPtr"), 1);
    const OrxRef<LumoCapture> capture(dynamic_cast<LumoCapture*>(manager->GetCurrentCapture().Get()));
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->IsPrefilled());
    const std::vector<uint8_t> bytes = sim->FileBytes("Cam", "/MEMORY/" + name);
    EXPECT_EQ(ScratchFolder::Read(destination / name), std::string(bytes.begin(), bytes.end()));
    ExpectChart(buffer, destination / name, capture->GetProcessParam());
    EXPECT_TRUE(manager->EndSession());
    EXPECT_FALSE(sim->FileExists("Cam", "/MEMORY/" + name));
}

// A raw file the camera raw image cannot read: the session hears the image's own status, no
// capture is shown or saved and the picture stays on the camera; the reference the image was
// given is freed once (the fixture asks the plug-in as it goes).
TEST_F(CaptureRoad, ARawFileTheImageCannotReadFromMemoryIsReportedAndStaysOnTheCamera) {
    Arrange("libTLXGen4Body.so");
    ExpectUnreadableRawFileReported();
}

TEST_F(CaptureRoad, ARawFileTheImageCannotReadFromTheCameraIsReportedAndStaysOnTheCamera) {
    Arrange("variants/libqlnx_no_AllocIORefFromPtr.so");
    ExpectUnreadableRawFileReported();
}

}  // namespace
