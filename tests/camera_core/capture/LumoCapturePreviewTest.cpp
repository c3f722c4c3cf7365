// Opening a plug-in camera's picture and rendering its preview: the raw file in memory with its
// trailer, the image over the memory or over the camera file, the rectangle and the setting
// value the preview takes, the output rectangle by rotation, aborts and failures, and a failed
// open that leaves no reference behind.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/folders/SystemFolders.h"
#include "tests/camera_core/capture/CaptureFixture.h"

namespace {

using namespace TethrixCore;
using capturetest::CaptureFixture;
using PictavelCore::PTRect;
using Lines = std::vector<std::string>;
using FakeImage = TethrixCore::testing::FakeImage;

class CapturePreview : public CaptureFixture {
protected:
    // A picture of a manual session, shown at the tick.
    OrxRef<LumoCapture> ShowOne(const std::string& shot = "") {
        StartSession("memory=DCR", kSaveManual);
        Shoot(shot);
        Tick();
        return Current();
    }
    OrxRef<FakeImage> Image(size_t index = 0) {
        return index < factory.previewImages.size() ? factory.previewImages[index] : OrxRef<FakeImage>();
    }
};

TEST_F(CapturePreview, TheOutputRectangleFollowsTheRotationOfThePicturesParameters) {
    factory.script.resolutions = {{4, PTRect(0, 0, 2999, 1999)}};
    const struct {
        float rotation;
        PTRect output;
    } cases[] = {
        {0.0f, PTRect(0, 0, 2999, 1999)},   {90.0f, PTRect(0, 0, 1999, 2999)}, {180.0f, PTRect(0, 0, 2999, 1999)},
        {270.0f, PTRect(0, 0, 1999, 2999)}, {90.7f, PTRect(0, 0, 1999, 2999)}, {45.0f, PTRect(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        sim.Reset();
        CloseAll();
        factory.script.ownParam.rotation = c.rotation;
        page.previewRect = PTRect(-1, -1, -1, -1);
        ASSERT_TRUE(ShowOne());
        EXPECT_EQ(page.previewRect, c.output);
        Drop();
    }
}

TEST_F(CapturePreview, ThePreviewTakesTheSmallestRectangleAndAValueOfTheImagesList) {
    struct Case {
        std::map<int32_t, PTRect> resolutions;
        std::vector<int32_t> values;
        int32_t kind;   // the key rendered; 0: the capture fails
        int32_t value;  // the setting value rendered with
    };
    const PTRect any(0, 0, 99, 99);
    const std::vector<Case> cases = {
        {{{1, any}, {2, any}, {4, any}}, {3, 0, 5}, 4, 0},
        {{{1, any}, {2, any}}, {3, 5}, 2, 3},
        {{{1, any}, {8, any}}, {}, 1, 0},
        {{{8, any}}, {1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        sim.Reset();
        CloseAll();
        factory.previewImages.clear();
        factory.script.resolutions = c.resolutions;
        factory.script.settingValues = c.values;
        factory.script.ownParam.sharpenMode = 2;
        factory.script.ownParam.sharpenA = 67;
        factory.script.ownParam.percentA = 40;
        OrxRef<LumoCapture> capture = ShowOne();
        OrxRef<FakeImage> image = Image();
        ASSERT_TRUE(image);
        if (c.kind == 0) {
            EXPECT_FALSE(capture);
            EXPECT_EQ(session.errors, std::vector<int32_t>{1701});
            session.errors.clear();
        } else {
            ASSERT_TRUE(capture);
            EXPECT_EQ(image->calls.back(), "Render " + std::to_string(c.kind));
            ASSERT_EQ(image->renderParams.size(), 1u);
            const PictavelCore::ImageProcessParam& rendered = image->renderParams[0];
            EXPECT_EQ(rendered.settingValue, c.value);
            EXPECT_EQ(rendered.percentA, 0);
            EXPECT_EQ(rendered.sharpenMode, 0);
            EXPECT_EQ(rendered.sharpenA, 0);
            EXPECT_EQ(rendered.outputProfileChoice, 1);
            EXPECT_EQ(capture->GetAtCaptureParam().sharpenA, 67) << "the image's own parameters are kept apart";
            EXPECT_EQ(capture->GetAtCaptureParam().percentA, 40);
        }
        capture.Release();
        image.Release();
        Drop();
        factory.previewImages.clear();
        CloseAll();
        EXPECT_EQ(sim.LiveRefs(), 0) << "no IO reference outlives the picture";
        EXPECT_EQ(sim.Misuse(), 0) << "no reference was freed twice";
    }
}

TEST_F(CapturePreview, ARawFileIsReadIntoMemoryWithItsTrailerAndTheImageReadsItThere) {
    factory.script.headerBytes = 0;
    StartSession("memory=DCR", kSaveManual);
    Shoot("kind=DCR size=1048577");
    const std::string bytes = CameraBytes("SIM00001.DCR");
    ASSERT_EQ(bytes.size(), 1048577u);
    factory.script.headerBytes = static_cast<uint32_t>(bytes.size() + 4);
    Tick();
    const OrxRef<LumoCapture> capture = Current();
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->IsPrefilled());
    EXPECT_EQ(sim.CallCount("QLNXRead"), 3 + 1) << "three reads of at most 512 KiB, then the image's";
    const std::vector<uint8_t>& header = Image()->header;
    ASSERT_EQ(header.size(), bytes.size() + 4);
    EXPECT_EQ(std::string(header.begin(), header.end() - 4), bytes);
    EXPECT_EQ(std::vector<uint8_t>(header.end() - 4, header.end()), (std::vector<uint8_t>{0xCE, 0xFA, 0xED, 0xFE}));
    EXPECT_TRUE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR")) << "reading it into memory does not delete it";
}

TEST_F(CapturePreview, APictureTooBigForOneBlockIsNotReadIntoMemory) {
    StartSession("memory=DCR", kSaveManual);
    ASSERT_EQ(sim.AddComputedFile("Cam", "/MEMORY/HUGE.DCR", 0xFFFFFFFDull, 3, true), 0);
    sim.Pump();
    Tick();
    const OrxRef<LumoCapture> capture = Current();
    ASSERT_TRUE(capture);
    EXPECT_FALSE(capture->IsPrefilled()) << "the file and its trailer would pass 32 bits";
    EXPECT_EQ(sim.CallCount("QLNXRead"), 1) << "only the image's own read";
}

TEST_F(CapturePreview, WithoutAnImageFactoryARawPictureCannotBeOpened) {
    CaptureImageFactory* const previous = CaptureImageFactory::Install(nullptr);
    StartSession("memory=DCR", kSaveManual);
    Shoot();
    Tick();
    CaptureImageFactory::Install(previous);
    EXPECT_EQ(session.errors, std::vector<int32_t>{1701});
    EXPECT_FALSE(Current());
    Drop();
    CloseAll();
    EXPECT_EQ(sim.LiveRefs(), 0) << "the IO reference that no image took is freed";
}

TEST_F(CapturePreview, AFailedOpenIsReportedToTheSessionAndLeavesNoReferenceOrCamera) {
    factory.script.openStatus = 1733;
    StartSession("memory=DCR", kSaveAutomatic);
    Shoot();
    Tick();
    EXPECT_EQ(session.errors, std::vector<int32_t>{1733});
    EXPECT_EQ(Heard("session: OnNewCapture"), 0);
    EXPECT_FALSE(Current());
    EXPECT_EQ(Pending(), Lines{}) << "a capture that never took its picture does not wait to be saved";
    factory.previewImages.clear();
    Drop();
    EXPECT_TRUE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR")) << "a picture that never opened is not deleted";
    CloseAll();
    EXPECT_EQ(sim.LiveRefs(), 0);
    EXPECT_EQ(sim.Misuse(), 0) << "the IO reference belongs to the image and is freed once";
}

TEST_F(CapturePreview, AnAbortBeforeOrDuringTheRenderEndsItQuietlyAndAFailureIsReported) {
    const OrxRef<LumoCapture> capture = ShowOne();
    ASSERT_TRUE(capture);
    log.Clear();
    capture->Abort();
    capture->RenderPreview();
    EXPECT_EQ(log.Lines(), Lines{"page: OnPreviewReady SIM00001.DCR 3"});
    EXPECT_EQ(capture->GetState(), kCapturePreviewed);
    EXPECT_EQ(Image()->renderParams.size(), 1u) << "only the first render ran";
    Drop();

    sim.Reset();
    CloseAll();
    factory.previewImages.clear();
    page.inside = [&](const std::string& line) {
        if (line.rfind("OnPreviewReady", 0) == 0) Current()->OnShutter("Cam");
    };
    const OrxRef<LumoCapture> shuttered = ShowOne();
    EXPECT_EQ(Heard("page: OnPreviewRendered"), 0);
    EXPECT_EQ(page.errors, std::vector<int32_t>{});
    page.inside = nullptr;
    Drop();

    sim.Reset();
    CloseAll();
    factory.script.renderFailure = 1707;
    factory.script.color = false;
    ShowOne();
    EXPECT_EQ(Heard("page: OnPreviewReady SIM00001.DCR 1"), 1) << "a grey picture has one channel";
    EXPECT_EQ(page.errors, std::vector<int32_t>{1707});
    EXPECT_EQ(Heard("page: OnPreviewRendered"), 0);
}

TEST_F(CapturePreview, WithoutABufferNothingIsRendered) {
    page.renderTarget = nullptr;
    const OrxRef<LumoCapture> capture = ShowOne();
    ASSERT_TRUE(capture);
    EXPECT_EQ(Image()->renderParams.size(), 0u);
    EXPECT_EQ(capture->GetState(), kCapturePreviewed);
}

class CapturePreviewWithoutMemoryReads : public CaptureFixture {
protected:
    CapturePreviewWithoutMemoryReads()
        : CaptureFixture(ProgramModule("variants/libqlnx_no_AllocIORefFromPtr.so").c_str(), 2) {}
    static std::string ProgramModule(const std::string& name) { return Platform::ProgramFolder() + "/" + name; }
};

TEST_F(CapturePreviewWithoutMemoryReads, TheImageReadsTheCameraFileWhenThePlugInCannotReadMemory) {
    StartSession("memory=DCR", kSaveManual);
    Shoot();
    const std::string bytes = CameraBytes("SIM00001.DCR");
    Tick();
    const OrxRef<LumoCapture> capture = Current();
    ASSERT_TRUE(capture);
    EXPECT_FALSE(capture->IsPrefilled());
    EXPECT_EQ(sim.CallCount("QLNXRead"), 1) << "only the image's own read";
    const std::vector<uint8_t>& header = factory.previewImages[0]->header;
    EXPECT_EQ(std::string(header.begin(), header.end()), bytes.substr(0, 8));
    EXPECT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    EndAndDrop();
    EXPECT_EQ(MemoryFiles(), Lines{});
    EXPECT_EQ(sim.Misuse(), 0) << "the image let go of the camera file before it was deleted";
}

TEST(WriteBackLevels, EachExposureIsRoundedToOneDecimalOrTakesTheReferenceValueThatRoundsAlike) {
    using Levels = PictavelCore::ImageProcessParam::Levels;
    const struct {
        Levels atCapture;
        Levels reference;
        Levels written;
    } cases[] = {
        {{0.0f, 0.04f, 0.05f}, {9.0f, 9.0f, 9.0f}, {0.0f, 0.0f, 0.1f}},
        {{-0.35f, 1.26f, 2.0f}, {9.0f, 9.0f, 9.0f}, {-0.3f, 1.3f, 2.0f}},
        {{0.04f, 1.26f, 2.0f}, {0.01f, 1.31f, 1.25f}, {0.01f, 1.25f, 2.0f}},
        {{1.0f, 1.0f, 1.0f}, {0.96f, 1.04f, 5.0f}, {1.04f, 1.04f, 1.04f}},
    };
    for (const auto& c : cases) {
        const Levels written = LumoCapture::WriteBackLevels(c.atCapture, c.reference);
        for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(written[i], c.written[i]) << i;
    }
}

}  // namespace
