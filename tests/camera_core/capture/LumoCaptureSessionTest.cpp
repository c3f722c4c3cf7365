// Capture sessions of plug-in cameras: which new files become captures, which of them wait to be
// saved, which is shown and saved at once, and when each camera file leaves the camera, over
// save mode, memory type and fast preview; file captures, files outside the memory, the JPEG
// pruning, the digital back's long exposure, removed files and an unchanged save mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/camera_core/capture/CaptureFixture.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/camera_core/support/ThrownErrorCode.h"

namespace {

using namespace TethrixCore;
using capturetest::CaptureFixture;
using Lines = std::vector<std::string>;

class CaptureSession : public CaptureFixture {};

TEST_F(CaptureSession, SaveModeMemoryTypeAndFastPreviewDecideWhatWaitsWhatIsSavedAndWhenTheCameraFilesGo) {
    struct Case {
        SaveMode mode;
        const char* memory;
        bool fastPreview;
        Lines pending;      // after the shot's tick
        bool shown;         // current and rendered
        const char* saved;  // the file at the destination, "" none
        Lines afterShot;    // the camera's memory after the tick
        Lines afterEnd;     // after the session ended
        Lines afterDrop;    // after the manager and every capture went
    };
    const std::string dcr = "SIM00001.DCR";
    const std::string jpg = "SIM00001.JPG";
    const std::vector<Case> cases = {
        {kSaveToCard, "DCR", true, {}, false, "", {}, {}, {}},
        {kSaveToCard, "JPG", true, {}, false, "", {}, {}, {}},
        {kSaveAutomatic, "DCR", true, {}, true, "SIM00001.DCR", {dcr}, {}, {}},
        {kSaveAutomatic, "DCR", false, {}, true, "SIM00001.DCR", {dcr}, {}, {}},
        {kSaveAutomatic, "JPG", true, {}, true, "SIM00001.JPG", {dcr}, {}, {}},
        {kSaveAutomatic, "JPG", false, {dcr}, true, "", {dcr}, {dcr}, {dcr}},
        {kSaveManual, "DCR", true, {}, true, "", {dcr}, {}, {}},
        {kSaveManual, "DCR", false, {}, true, "", {dcr}, {}, {}},
        {kSaveManual, "JPG", true, {jpg}, true, "", {dcr, jpg}, {jpg}, {}},
        {kSaveManual, "JPG", false, {dcr}, true, "", {dcr}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("mode ") + std::to_string(c.mode) + " " + c.memory +
                                 (c.fastPreview ? " fast preview" : " no fast preview");
        SCOPED_TRACE(name);
        sim.Reset();
        CloseAll();
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directories(destination.Path());
        StartSession(std::string("memory=") + c.memory + (c.fastPreview ? "" : " nopreview=1"), c.mode);
        Shoot();
        const std::string wanted = c.saved[0] ? CameraBytes(c.saved) : std::string();
        Tick();

        EXPECT_EQ(Pending(), c.pending);
        EXPECT_EQ(static_cast<bool>(Current()), c.shown);
        EXPECT_EQ(Heard("page: OnPreviewRendered"), c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(Current()->GetState(), kCapturePreviewed);
        }
        EXPECT_EQ(page.progress.empty(), c.saved[0] == 0);
        if (c.saved[0]) {
            EXPECT_EQ(SavedBytes(c.saved), wanted);
            EXPECT_EQ(page.progress.front(), 0);
            EXPECT_EQ(page.progress.back(), 100);
        }
        EXPECT_EQ(MemoryFiles(), c.afterShot);
        EXPECT_TRUE(manager->EndSession());
        EXPECT_EQ(MemoryFiles(), c.afterEnd);
        Drop();
        EXPECT_EQ(MemoryFiles(), c.afterDrop);
        EXPECT_FALSE(TempFolderLeft()) << "an empty temporary folder goes at the end of the session";
        EXPECT_EQ(sim.Misuse(), 0) << "no camera file was deleted while an image read it";
        page.progress.clear();
        log.Clear();
    }
}

TEST_F(CaptureSession, FileCapturesAreAnnouncedApartNeverShownAndSavedAtOnceOnlyInAutomaticSave) {
    for (const SaveMode mode : {kSaveAutomatic, kSaveManual}) {
        SCOPED_TRACE(mode);
        sim.Reset();
        CloseAll();
        StartSession("memory=DCR", mode);
        Shoot("kind=RCF size=5000");
        Shoot("kind=TIF");
        const std::string rcf = CameraBytes("SIM00001.RCF");
        Tick();
        EXPECT_EQ(Heard("session: OnNewFileCapture"), 2);
        EXPECT_EQ(Heard("session: OnNewCapture"), 0);
        EXPECT_EQ(Heard("page: OnPreviewReady"), 0);
        EXPECT_FALSE(Current());
        EXPECT_EQ(Saved("SIM00001.RCF"), mode == kSaveAutomatic);
        EXPECT_EQ(Saved("SIM00002.TIF"), mode == kSaveAutomatic);
        if (mode == kSaveAutomatic) {
            EXPECT_EQ(SavedBytes("SIM00001.RCF"), rcf);
        }
        EXPECT_EQ(Pending(), Lines{});
        EXPECT_EQ(factory.previewImages.size(), 0u) << "no image is opened for them";
        Drop();
        for (const char* name : {"SIM00001.RCF", "SIM00002.TIF"}) std::remove((destination / name).c_str());
    }
}

TEST_F(CaptureSession, OnlyFilesInTheCamerasMemoryMakeCapturesAndOnlyWithTheirExtensionAtTheEnd) {
    StartSession("memory=DCR", kSaveAutomatic);
    // The plug-in passes the texts as they are until the notifications are delivered.
    const Lines paths = {"/CARD0/DCIM/100TLX/A.DCR", "/MEMORY/B.DCR.BAK", "/MEMORY/C.dcr", "/MEMORY/D.WAV"};
    for (const std::string& path : paths) {
        ASSERT_EQ(sim.Emit("Cam", 9, path.data(), static_cast<int32_t>(path.size())), 0);
    }
    sim.Pump();
    Tick();
    // The picture on the card is told: nothing else would say where the shutter's picture went.
    EXPECT_EQ(log.Lines(), Lines{"session: OnPictureOnCard /CARD0/DCIM/100TLX/A.DCR"});
    EXPECT_EQ(factory.previewImages.size(), 0u);
}

TEST_F(CaptureSession, ANewRawPictureGivesUpTheOneShownBeforeItBecomesCurrent) {
    StartSession("memory=DCR", kSaveManual);
    Shoot();
    Tick();
    const OrxRef<LumoCapture> first = Current();
    ASSERT_TRUE(first);
    Shoot();
    EXPECT_EQ(MemoryFiles(), (Lines{"SIM00001.DCR", "SIM00002.DCR"}));
    Tick();
    EXPECT_EQ(first->GetState(), kCaptureFinished);
    EXPECT_EQ(first->GetImageFileState(), kFileGone) << "an unsaved picture of a manual session goes on release";
    EXPECT_EQ(Current()->GetFileName(), "SIM00002.DCR");
    EXPECT_EQ(MemoryFiles(), (Lines{"SIM00002.DCR"}));
    EXPECT_EQ(Heard("page: OnPreviewRendered"), 2);
}

TEST_F(CaptureSession, AJpegPrunesTheWaitingCapturesThatAlreadyHaveTheirsAndKeepsItsOwn) {
    page.folder.reset();  // nobody gives a destination: the captures keep waiting
    StartSession("memory=JPG preview=1", kSaveAutomatic);
    Shoot();
    Tick();
    const OrxRef<LumoCapture> first = Current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetImageCameraPath(), "/MEMORY/SIM00001.JPG");
    EXPECT_EQ(first->GetImageFileState(), kFileCopyEnded) << "no destination given";
    EXPECT_EQ(Pending(), (Lines{"SIM00001.JPG"}));

    Shoot();
    Tick();
    EXPECT_EQ(Pending(), (Lines{"SIM00001.JPG", "SIM00002.JPG"})) << "pictures saved nowhere wait for a later save";
    EXPECT_EQ(first->GetImageFileState(), kFileGone);
    EXPECT_EQ(MemoryFiles(), (Lines{"SIM00001.JPG", "SIM00002.DCR", "SIM00002.JPG"}))
        << "the first picture's raw file went when it was given up; its JPEG, saved nowhere, stays on the camera";
    EXPECT_EQ(Heard("page: OnCompanionFile"), 2);
    EXPECT_FALSE(TempFolderLeft());
}

TEST_F(CaptureSession, ARemovedImageFileNoLongerWaits) {
    page.folder.reset();
    StartSession("memory=DCR", kSaveAutomatic);
    Shoot();
    Tick();
    EXPECT_EQ(Pending(), (Lines{"SIM00001.DCR"}));
    ASSERT_EQ(sim.RemoveFile("Cam", "/MEMORY/SIM00001.DCR", true), 0);
    sim.Pump();
    Tick();
    EXPECT_EQ(Pending(), Lines{});
}

TEST_F(CaptureSession, TheSameSaveModeChangesNothingOnTheCameraAndTheCardModeGivesUpTheCurrentCapture) {
    StartSession("memory=DCR", kSaveManual);
    Shoot();
    Tick();
    const OrxRef<LumoCapture> shown = Current();
    const int32_t writes = sim.CallCount("QLNXSetAttributeValue");
    manager->SetSaveMode(kSaveManual);
    EXPECT_EQ(sim.CallCount("QLNXSetAttributeValue"), writes);
    EXPECT_EQ(Current(), shown);

    manager->SetSaveMode(kSaveToCard);
    EXPECT_FALSE(Current());
    EXPECT_EQ(shown->GetState(), kCaptureFinished);
    EXPECT_EQ(MemoryFiles(), Lines{});
    bool saving = false;
    bool preview = true;
    camera->GetProperty("saveEnable")->GetBoolValue(saving);
    camera->GetProperty("enableFastPreview")->GetBoolValue(preview);
    EXPECT_TRUE(saving);
    EXPECT_FALSE(preview);
}

TEST_F(CaptureSession, ARefusedSwitchKeepsTheSessionsModeAndIsTriedAgainByTheNextCall) {
    StartSession("memory=DCR", kSaveToCard);
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1004=113x1"), 0);
    EXPECT_EQ(coretest::ErrorCode([&] { manager->SetSaveMode(kSaveAutomatic); }), 10013);
    EXPECT_EQ(manager->GetSaveMode(), kSaveToCard) << "what the camera does";
    bool saving = false;
    ASSERT_TRUE(camera->GetProperty("saveEnable")->Refresh(1));
    camera->GetProperty("saveEnable")->GetBoolValue(saving);
    EXPECT_TRUE(saving) << "the camera still saves to its card";
    manager->SetSaveMode(kSaveAutomatic);
    EXPECT_EQ(manager->GetSaveMode(), kSaveAutomatic);
    Shoot();
    Tick();
    EXPECT_TRUE(Saved("SIM00001.DCR")) << "the second call switched the camera";
}

TEST_F(CaptureSession, ASessionWhoseStartIsRefusedListensAllTheSame) {
    camera = Open("name=Cam memory=DCR save=0");
    manager = camera->CreateCaptureManager();
    ASSERT_TRUE(manager);
    manager->AddCaptureMgrEventCB(&session);
    ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1004=113x1"), 0);
    EXPECT_EQ(coretest::ErrorCode([&] { manager->StartSession(); }), 10013);
    manager->SetSaveMode(kSaveAutomatic);
    Shoot();
    Tick();
    EXPECT_TRUE(Saved("SIM00001.DCR")) << "the session heard the new picture";
}

// A camera that refuses every setting for good, whichever way it saves when it is refused: the
// session reads back what the camera does and does that, and the picture goes where the
// session's mode says. A camera that keeps its pictures in its memory is what saving to the
// computer needs, so a session that was to save to the card saves them automatically.
TEST_F(CaptureSession, ARefusedSettingLeavesTheSessionDoingWhatTheCameraDoes) {
    enum Goes { kToCard, kSaved, kWaits };
    struct Case {
        const char* what;
        const char* save;  // how the camera saves when the session starts
        SaveMode before;   // the session's mode, taken before the camera refuses ("start": none)
        SaveMode wanted;
        int32_t thrown;  // what the switch to `wanted` throws
        SaveMode after;
        Goes picture;
    };
    const Case cases[] = {
        {"the start, a camera keeping its pictures", "save=0", kSaveToCard, kSaveToCard, 10013, kSaveAutomatic, kSaved},
        {"the start, then automatic", "save=0", kSaveToCard, kSaveAutomatic, 0, kSaveAutomatic, kSaved},
        {"the start, a camera saving to its card", "save=1", kSaveToCard, kSaveAutomatic, 10013, kSaveToCard, kToCard},
        {"automatic to the card", "save=1", kSaveAutomatic, kSaveToCard, 10013, kSaveAutomatic, kSaved},
        {"manual to the card", "save=1", kSaveManual, kSaveToCard, 10013, kSaveManual, kWaits},
        // The camera keeps its pictures in its memory already: the memory size it refuses is no
        // refusal of the mode.
        {"automatic to manual", "save=1", kSaveAutomatic, kSaveManual, 0, kSaveManual, kWaits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.Reset();
        CloseAll();
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directories(destination.Path());
        camera = Open(std::string("name=Cam memory=DCR ") + c.save);
        manager = camera->CreateCaptureManager();
        ASSERT_TRUE(manager);
        manager->AddCaptureMgrEventCB(&session);
        const bool atTheStart = c.before == kSaveToCard;
        if (!atTheStart) {
            manager->StartSession();
            manager->SetSaveMode(c.before);
        }
        ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1004=113"), 0);
        if (atTheStart) {
            EXPECT_EQ(coretest::ErrorCode([&] { manager->StartSession(); }),
                      std::string(c.save) == "save=0" ? 10013 : 0)
                << "only a camera that has to switch to its card refuses the start";
        }
        EXPECT_EQ(coretest::ErrorCode([&] { manager->SetSaveMode(c.wanted); }), c.thrown);
        EXPECT_EQ(manager->GetSaveMode(), c.after);
        const Lines inMemory = Shoot();
        Tick();
        EXPECT_EQ(inMemory.empty(), c.picture == kToCard) << "where the camera put the picture";
        EXPECT_EQ(Saved("SIM00001.DCR"), c.picture == kSaved);
        EXPECT_EQ(static_cast<bool>(Current()), c.picture != kToCard) << "a picture in memory is taken up";
        sim.ClearFaults();
        Drop();
    }
}

// A picture that arrives in the camera's memory is taken up whatever the session was set to: the
// camera was set elsewhere, or it refused the card and could not tell what it does. The session
// takes up what the camera does, its listeners hear of it before the picture's capture, and the
// picture is saved.
TEST_F(CaptureSession, APictureInTheCamerasMemoryIsTakenUpAndSavedWhateverTheSessionWasSetTo) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a refusal the camera could not tell about" : "the camera set elsewhere");
        sim.Reset();
        CloseAll();
        camera = Open("name=Cam memory=DCR save=0");
        manager = camera->CreateCaptureManager();
        ASSERT_TRUE(manager);
        manager->AddCaptureMgrEventCB(&session);
        if (refused) {
            ASSERT_EQ(sim.Fault("QLNXSetAttributeValue:1004=113"), 0);
            ASSERT_EQ(sim.Fault("QLNXGetAttributeValue:1004=113"), 0);
            EXPECT_EQ(coretest::ErrorCode([&] { manager->StartSession(); }), 10013);
            EXPECT_FALSE(manager->KnowsWhereTheCameraSaves()) << "nothing is claimed";
            sim.ClearFaults();
        } else {
            manager->StartSession();
            EXPECT_TRUE(manager->KnowsWhereTheCameraSaves());
            ASSERT_EQ(sim.SetProperty("Cam", "saveEnable", "0"), 0);
        }
        EXPECT_EQ(manager->GetSaveMode(), kSaveToCard);
        log.Clear();
        Shoot();
        Tick();
        EXPECT_EQ(manager->GetSaveMode(), kSaveAutomatic);
        EXPECT_TRUE(manager->KnowsWhereTheCameraSaves());
        const Lines lines = log.Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "session: OnSaveModeTakenUp 2") << "heard before the picture";
        EXPECT_EQ(lines[1], "session: OnNewCapture SIM00001.DCR");
        EXPECT_EQ(Heard("session: OnSaveModeTakenUp"), 1);
        EXPECT_TRUE(Saved("SIM00001.DCR"));
        Drop();
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directories(destination.Path());
    }
}

// The session follows a camera set elsewhere when asked to: where it keeps its pictures is read,
// a change is taken up and heard, and a camera that cannot be read leaves the session as it is.
TEST_F(CaptureSession, FollowingTheCameraTakesUpWhereItSavesAsReadFromIt) {
    struct Case {
        const char* what;
        SaveMode mode;
        const char* saveEnable;  // set on the camera; "" none
        bool readable;
        SaveMode after;
        int32_t heard;
    };
    const Case cases[] = {
        {"to the card, set to memory", kSaveToCard, "0", true, kSaveAutomatic, 1},
        {"automatic, set to the card", kSaveAutomatic, "1", true, kSaveToCard, 1},
        {"manual, set to the card", kSaveManual, "1", true, kSaveToCard, 1},
        {"automatic, as it is", kSaveAutomatic, "", true, kSaveAutomatic, 0},
        {"automatic, set to the card, unreadable", kSaveAutomatic, "1", false, kSaveAutomatic, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.Reset();
        CloseAll();
        StartSession("memory=DCR", c.mode);
        if (c.saveEnable[0] != 0) {
            ASSERT_EQ(sim.SetProperty("Cam", "saveEnable", c.saveEnable), 0);
        }
        if (!c.readable) {
            ASSERT_EQ(sim.Fault("QLNXGetAttributeValue:1004=113"), 0);
        }
        manager->FollowTheCamera();
        EXPECT_EQ(manager->GetSaveMode(), c.after);
        EXPECT_EQ(Heard("session: OnSaveModeTakenUp " + std::to_string(c.after)), c.heard);
        EXPECT_EQ(Heard("session: OnSaveModeTakenUp"), c.heard);
        sim.ClearFaults();
        Drop();
    }
}

// An automatic save without a destination tells so once, by its picture, which stays on the
// camera; once a destination is given, the session saves what waited there.
TEST_F(CaptureSession, AnAutomaticSaveWithoutADestinationIsToldAndSavedOnceOneIsGiven) {
    page.folder.reset();
    StartSession("memory=DCR", kSaveAutomatic);
    Shoot();
    const std::string bytes = CameraBytes("SIM00001.DCR");
    Tick();
    EXPECT_EQ(page.errors, std::vector<int32_t>{10314});
    EXPECT_EQ(Pending(), Lines{"SIM00001.DCR"});
    EXPECT_EQ(MemoryFiles(), Lines{"SIM00001.DCR"}) << "the picture stays on the camera";
    manager->SaveWhatWaits();
    EXPECT_EQ(page.errors, (std::vector<int32_t>{10314, 10314})) << "still no destination";
    page.folder = destination.Path();
    manager->SaveWhatWaits();
    EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
    EXPECT_EQ(Pending(), Lines{});
    EndAndDrop();
    EXPECT_EQ(MemoryFiles(), Lines{}) << "saved, it leaves the camera with its session";
}

// The session's listener is asked and told of every capture the session holds, not only of the
// one it heard of last: with no one listening to the captures themselves, three pictures without a
// destination are each told, and once a destination is given every one of them is saved there,
// oldest first.
TEST_F(CaptureSession, EveryPictureThatWaitedIsAskedAndToldThroughTheSessionsListener) {
    session.onCapture = nullptr;
    session.logSaves = true;
    StartSession("memory=DCR", kSaveAutomatic);
    const Lines names = {"SIM00001.DCR", "SIM00002.DCR", "SIM00003.DCR"};
    for (size_t i = 0; i < names.size(); ++i) {
        Shoot();
        Tick();
    }
    Lines failed;
    for (const std::string& line : log.Lines()) {
        if (line.rfind("session: OnCaptureFailed", 0) == 0) failed.push_back(line);
    }
    EXPECT_EQ(failed,
              (Lines{"session: OnCaptureFailed SIM00001.DCR 10314", "session: OnCaptureFailed SIM00002.DCR 10314",
                     "session: OnCaptureFailed SIM00003.DCR 10314"}));
    EXPECT_EQ(Pending(), names);
    EXPECT_EQ(MemoryFiles(), names);

    log.Clear();
    session.folder = destination.Path();
    manager->SaveWhatWaits();
    for (const std::string& name : names) EXPECT_TRUE(Saved(name)) << name;
    Lines saved;
    for (const std::string& line : log.Lines()) {
        if (line.rfind("session: OnCaptureSaved", 0) == 0) saved.push_back(line);
    }
    EXPECT_EQ(saved, (Lines{"session: OnCaptureSaved SIM00001.DCR", "session: OnCaptureSaved SIM00002.DCR",
                            "session: OnCaptureSaved SIM00003.DCR"}));
    EXPECT_EQ(Heard("session: OnCaptureFailed"), 0);
    EXPECT_EQ(Pending(), Lines{});
    EXPECT_EQ(MemoryFiles(), Lines{"SIM00003.DCR"}) << "the one shown leaves the camera with its preview";
    EndAndDrop();
    EXPECT_EQ(MemoryFiles(), Lines{});
}

// A camera set to its card and then back to its memory, elsewhere or by a picture that arrives
// there, brings the session back to the mode it last saved to the computer in, not to automatic
// save unless that was it.
TEST_F(CaptureSession, TheSessionReturnsToTheComputerModeItWasLastSetTo) {
    for (const SaveMode mode : {kSaveAutomatic, kSaveManual}) {
        for (const bool byPicture : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (byPicture ? " a picture arrives" : " the camera is followed"));
            sim.Reset();
            CloseAll();
            StartSession("memory=DCR", mode);
            EXPECT_EQ(manager->GetComputerMode(), mode);
            ASSERT_EQ(sim.SetProperty("Cam", "saveEnable", "1"), 0);
            manager->FollowTheCamera();
            ASSERT_EQ(manager->GetSaveMode(), kSaveToCard);
            ASSERT_EQ(sim.SetProperty("Cam", "saveEnable", "0"), 0);
            if (byPicture) {
                Shoot();
                Tick();
            } else {
                manager->FollowTheCamera();
            }
            EXPECT_EQ(manager->GetSaveMode(), mode);
            EXPECT_EQ(Heard("session: OnSaveModeTakenUp " + std::to_string(mode)), 1);
            Drop();
        }
    }
}

TEST_F(CaptureSession, ACameraGoneDuringASessionEndsItQuietly) {
    StartSession("memory=JPG preview=1", kSaveManual);
    Shoot();
    Tick();
    const OrxRef<LumoCapture> shown = Current();
    ASSERT_TRUE(shown);
    ASSERT_EQ(sim.RemoveCamera("Cam"), 0);
    sim.Pump();
    EXPECT_NO_THROW(Tick());
    EXPECT_EQ(shown->GetState(), kCaptureFinished);
    EXPECT_EQ(shown->GetImageFileState(), kFileGone);
    EXPECT_EQ(manager->GetSaveMode(), kSaveToCard);
    EXPECT_EQ(page.errors, std::vector<int32_t>{});
    Drop();
    EXPECT_EQ(sim.Misuse(), 0);
}

TEST_F(CaptureSession, AFailedDeletionIsReportedAndLeavesTheStatesAndAGoingCaptureSaysNothing) {
    StartSession("memory=JPG preview=1", kSaveManual);
    Shoot();
    Tick();
    OrxRef<LumoCapture> shown = Current();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->IsTwoFileMode());
    ASSERT_EQ(sim.Fault("QLNXDeleteDirItem=113"), 0);
    EXPECT_TRUE(manager->EndSession());
    // The end gives the capture up, and the card mode it returns to gives it up once more.
    EXPECT_EQ(page.errors, (std::vector<int32_t>{10301, 10301})) << "the raw file could not go";
    EXPECT_EQ(shown->GetState(), kCaptureReleased);
    EXPECT_EQ(shown->GetImageFileState(), kFileHeld);
    EXPECT_EQ(MemoryFiles(), (Lines{"SIM00001.DCR", "SIM00001.JPG"}));

    shown.Release();
    Drop();
    EXPECT_EQ(page.errors, (std::vector<int32_t>{10301, 10301})) << "nothing is reported while the capture goes";
    EXPECT_EQ(MemoryFiles(), (Lines{"SIM00001.DCR", "SIM00001.JPG"}));
    EXPECT_EQ(sim.Misuse(), 0);
}

// The memory type is read again after every new file. A camera that fails to tell it is asked
// again; when it never does, the picture is reported by its path, stays on the camera, and the
// camera's other listeners still hear of the file. At the next picture it is taken up again and
// saved before that picture, without a second report.
TEST_F(CaptureSession, AMemoryTypeTheCameraFailsToTellIsAskedAgainAndAPictureNeverTakenIsReportedAndSavedNext) {
    coretest::CameraRecorder dialog{"dialog", log};
    for (const int32_t failures : {1, 2, 3, 5}) {
        SCOPED_TRACE(failures);
        const bool taken = failures < 3;
        sim.Reset();
        CloseAll();
        std::filesystem::remove_all(destination.Path());
        std::filesystem::create_directories(destination.Path());
        session.errors.clear();
        page.errors.clear();
        StartSession("memory=DCR", kSaveAutomatic);
        camera->AddCameraEventCB(&dialog);
        Shoot();
        const std::string bytes = CameraBytes("SIM00001.DCR");
        ASSERT_EQ(sim.Fault("QLNXGetAttributeValue:1004=113x" + std::to_string(failures)), 0);
        EXPECT_NO_THROW(Tick());
        EXPECT_EQ(Heard("dialog: OnNewImage Cam /MEMORY/SIM00001.DCR"), 1);
        if (taken) {
            EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
            EXPECT_EQ(session.errors, std::vector<int32_t>{});
        } else {
            EXPECT_EQ(Heard("session: OnCaptureError /MEMORY/SIM00001.DCR 10008"), 1);
            EXPECT_FALSE(Current());
            EXPECT_EQ(Pending(), Lines{});
            EXPECT_FALSE(Saved("SIM00001.DCR"));
            EXPECT_EQ(CameraBytes("SIM00001.DCR"), bytes) << "the picture stays on the camera";
        }
        sim.ClearFaults();
        log.Clear();
        Shoot();
        Tick();
        EXPECT_EQ(SavedBytes("SIM00001.DCR"), bytes);
        EXPECT_EQ(SavedBytes("SIM00002.DCR"), CameraBytes("SIM00002.DCR")) << "the next picture";
        EXPECT_EQ(Heard("page: OnImageSaved"), taken ? 1 : 2);
        if (!taken) {
            const Lines lines = log.Lines();
            const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("OnImageSaved") != line.npos;
            });
            ASSERT_NE(first, lines.end());
            EXPECT_EQ(*first, "page: OnImageSaved SIM00001.DCR") << "the picture that waited is saved first";
        }
        EXPECT_EQ(session.errors, taken ? std::vector<int32_t>{} : std::vector<int32_t>{10008}) << "told once";
        EXPECT_EQ(page.errors, std::vector<int32_t>{});
        camera->RemoveCameraEventCB(&dialog);
        EndAndDrop();
        EXPECT_FALSE(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR"));
        EXPECT_EQ(sim.Misuse(), 0);
    }
}

// A picture whose camera JPEG had not come when the camera went will not be saved: in automatic
// save it is told, by its raw file's path; one already saved, and in manual save any, is not.
TEST_F(CaptureSession, APictureAutomaticSaveWasStillToCopyIsToldWhenItsCameraGoes) {
    for (const SaveMode mode : {kSaveAutomatic, kSaveManual}) {
        SCOPED_TRACE(mode);
        sim.Reset();
        CloseAll();
        session.errors.clear();
        log.Clear();
        StartSession("memory=JPG preview=1", mode);
        Shoot();
        Tick();
        Shoot("kind=DCR");  // its JPEG is still to come
        Tick();
        ASSERT_EQ(sim.RemoveCamera("Cam"), 0);
        sim.Pump();
        EXPECT_NO_THROW(Tick());
        const Lines told =
            mode == kSaveAutomatic ? Lines{"session: OnCaptureError /MEMORY/SIM00002.DCR 10202"} : Lines{};
        Lines heard;
        for (const std::string& line : log.Lines()) {
            if (line.rfind("session: OnCaptureError", 0) == 0) heard.push_back(line);
        }
        EXPECT_EQ(heard, told);
        Drop();
        EXPECT_EQ(sim.Misuse(), 0);
    }
}

class DigitalBackSession : public CaptureFixture {
protected:
    DigitalBackSession() : CaptureFixture("TLXOmniBack.dll", 1) {}
};

TEST_F(DigitalBackSession, ALongExposureGivesUpThePictureShownBeforeTheShutter) {
    for (const char* setting : {"Off", "On"}) {
        SCOPED_TRACE(setting);
        sim.Reset();
        CloseAll();
        StartSession("memory=DCR", kSaveManual);
        Shoot();
        Tick();
        const OrxRef<LumoCapture> shown = Current();
        ASSERT_TRUE(shown);
        ASSERT_EQ(sim.SetProperty("Cam", "longExposure", setting), 0);
        manager->TakePicture();
        const bool long_ = std::string(setting) == "On";
        EXPECT_EQ(shown->GetState(), long_ ? kCaptureFinished : kCapturePreviewed);
        EXPECT_EQ(sim.FileExists("Cam", "/MEMORY/SIM00001.DCR"), !long_);
        EXPECT_EQ(sim.CallCount("QLNXSendCommand"), 1);
        Drop();
    }
}

TEST_F(CaptureSession, WithoutACurrentCaptureOrOnAnotherModelAPictureGoesStraightToTheCamera) {
    StartSession("memory=DCR", kSaveManual);
    manager->TakePicture();
    EXPECT_EQ(sim.CallCount("QLNXSendCommand"), 1);
    sim.Pump();
    Tick();
    ASSERT_TRUE(Current());
    manager->TakePicture();
    EXPECT_EQ(Current()->GetState(), kCapturePreviewed);
    EXPECT_EQ(sim.CallCount("QLNXSendCommand"), 2);
}

}  // namespace
