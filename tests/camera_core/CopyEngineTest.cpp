// The copy engine over a recording camera and a scripted folder: its states and what each
// event does to the listeners and the camera, its queue, numbers and failures.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "camera_core/CopyEngine.h"
#include "camera_core/CoreError.h"
#include "tests/camera_core/support/CopyRecorders.h"
#include "tests/camera_core/support/FakeCamera.h"
#include "tests/camera_core/support/FakeFolder.h"
#include "tests/camera_core/support/Recorders.h"

namespace {

using namespace TethrixCore;
using coretest::CallLog;
using PictavelCore::FilePathSpec;

// Writes down what the engine asks of the camera.
class EngineCamera : public coretest::FakeCamera {
public:
    explicit EngineCamera(CallLog& log) : FakeCamera("Cam"), log_(log) {}
    void EnableSaveToCard(bool enable) override {
        log_.Add("EnableSaveToCard " + std::to_string(enable));
        if (saveError != 0) ThrowCoreError("TLXCamera::EnableSaveToCard", saveError);
    }
    void EnableNewImageList(bool enable) override { log_.Add("EnableNewImageList " + std::to_string(enable)); }
    void GetFirstFolder(OrxRef<AbstractFolder>& folder) override { folder = first; }

    OrxRef<AbstractFolder> first;
    int32_t saveError = 0;

private:
    CallLog& log_;
};

// A folder whose copy writes itself down, reports each image as copied and then runs the
// test's script: the number of images it examined, or an error it throws.
class ScriptedFolder : public coretest::FakeFolder {
public:
    explicit ScriptedFolder(CallLog& log) : FakeFolder("MEMORY", "\\MEMORY"), log_(log) {}
    int32_t CopyContents(const FilePathSpec& destination, PictavelCore::ProgressCB*, int32_t* standingAnswer,
                         int32_t* examined, int32_t keep, std::string base, int32_t* number, int32_t digits,
                         Camera*) override {
        log_.Add("CopyContents " + destination.GetPath() + " " + base + " " + std::to_string(*number) + " " +
                 std::to_string(digits) + " keep " + std::to_string(keep) + " answer " +
                 std::to_string(*standingAnswer));
        for (int32_t i = 0; i < images; ++i) NotifyCopyDone(FilePathSpec("/dest/IMG" + std::to_string(i)));
        if (during) during();
        // As every folder does: the number moves past the pictures named, whatever follows.
        *examined = images;
        if (!base.empty()) *number += images;
        if (error != 0) ThrowCoreError("TLXFolder::CopyContents", error);
        return 0;
    }

    int32_t images = 2;
    int32_t error = 0;
    std::function<void()> during;

private:
    CallLog& log_;
};

class CopyEngineTest : public ::testing::Test {
public:
    CopyEngineTest() : camera(new EngineCamera(log)), folder(new ScriptedFolder(log)), listener(log) {
        camera->first = folder;
        engine = new CopyEngine(OrxRef<Camera>(camera));
        engine->AddCopyEngineEventCB(&listener);
        progress.inside = [this] { log.Add("Progress " + std::to_string(progress.reports.back())); };
    }
    ~CopyEngineTest() override {
        if (engine->IsRunning()) engine->Stop(false);
    }

    void Start(const std::string& base = "IMG_*", int32_t number = 7) {
        engine->StartCopy(FilePathSpec("/dest"), base, number, 4, &progress);
    }
    void Change() { folder->NotifyFolderChanged(); }
    std::vector<std::string> Heard() {
        std::vector<std::string> lines = log.Lines();
        log.Clear();
        return lines;
    }

    CallLog log;
    OrxRef<EngineCamera> camera;
    OrxRef<ScriptedFolder> folder;
    coretest::CopyEngineRecorder listener;
    coretest::ProgressRecorder progress;
    OrxRef<CopyEngine> engine;
};

using Lines = std::vector<std::string>;

TEST_F(CopyEngineTest, StartWatchesTheFolderAndSwitchesSavingToTheCardOff) {
    EXPECT_EQ(engine->GetFolder().Get(), folder.Get());
    Change();
    EXPECT_EQ(engine->QueuedChanges(), 0u) << "an engine that never started does not watch";
    Start();
    EXPECT_EQ(Heard(), (Lines{"EnableNewImageList 1", "EnableSaveToCard 0"}));
    EXPECT_TRUE(engine->IsRunning());
    Change();
    Change();
    EXPECT_EQ(engine->QueuedChanges(), 2u);

    // Starting again only takes the new settings and switches saving again.
    Start("Shot", 40);
    EXPECT_EQ(Heard(), (Lines{"EnableNewImageList 1", "EnableSaveToCard 0"}));
    Change();
    EXPECT_EQ(engine->QueuedChanges(), 3u) << "registered once";
    engine->CopyNext();
    EXPECT_EQ(Heard(), (Lines{"OnNumberChanged 40", "CopyContents /dest Shot 40 4 keep 0 answer 0", "OnCopyDone IMG0",
                              "OnCopyDone IMG1"}));
    EXPECT_EQ(engine->GetNextNumber(), 42);
}

TEST_F(CopyEngineTest, StateTable) {
    struct Case {
        const char* name;
        std::function<void(CopyEngineTest&)> act;
        Lines heard;
        bool running;
        int32_t number;
    };
    const Case cases[] = {
        {"stop while idle finishes at once",
         [](CopyEngineTest& t) { t.engine->Stop(false); },
         {"EnableSaveToCard 1", "EnableNewImageList 0", "OnStopped"},
         false,
         0},
        {"stop while waiting finishes and empties the queue",
         [](CopyEngineTest& t) {
             t.Start();
             t.Change();
             t.Heard();
             t.engine->Stop(false);
             t.engine->CopyNext();
         },
         {"EnableSaveToCard 1", "EnableNewImageList 0", "OnStopped"},
         false,
         7},
        {"a step copies every image of the folder and moves the number on",
         [](CopyEngineTest& t) {
             t.Start();
             t.Change();
             t.Heard();
             t.engine->CopyNext();
         },
         {"OnNumberChanged 7", "CopyContents /dest IMG_* 7 4 keep 0 answer 0", "OnCopyDone IMG0", "OnCopyDone IMG1"},
         true,
         9},
        {"a step with nothing queued does nothing",
         [](CopyEngineTest& t) {
             t.Start();
             t.Heard();
             t.engine->CopyNext();
         },
         {},
         true,
         7},
        {"without a base name no number is announced",
         [](CopyEngineTest& t) {
             t.Start("");
             t.Change();
             t.Heard();
             t.engine->CopyNext();
         },
         {"CopyContents /dest  7 4 keep 0 answer 0", "OnCopyDone IMG0", "OnCopyDone IMG1"},
         true,
         7},
        {"a number announced for an empty folder too, and a listener may change it",
         [](CopyEngineTest& t) {
             t.Start();
             t.folder->images = 0;
             t.listener.renumber = 20;
             t.Change();
             t.Heard();
             t.engine->CopyNext();
         },
         {"OnNumberChanged 7", "CopyContents /dest IMG_* 20 4 keep 0 answer 0"},
         true,
         20},
        {"a full drive: progress 100, then its own call; the number is past the pictures saved before it",
         [](CopyEngineTest& t) {
             t.Start();
             t.folder->error = 10308;
             t.Change();
             t.Heard();
             t.engine->CopyNext();
         },
         {"OnNumberChanged 7", "CopyContents /dest IMG_* 7 4 keep 0 answer 0", "OnCopyDone IMG0", "OnCopyDone IMG1",
          "Progress 100", "OnDriveFull"},
         true,
         9},
        {"a failed delete",
         [](CopyEngineTest& t) {
             t.Start("");
             t.folder->images = 0;
             t.folder->error = 10301;
             t.Change();
             t.Heard();
             t.engine->CopyNext();
         },
         {"CopyContents /dest  7 4 keep 0 answer 0", "Progress 100", "OnDeleteFailed"},
         true,
         7},
        {"any other failure goes to OnCopyError with its code",
         [](CopyEngineTest& t) {
             t.Start("");
             t.folder->images = 0;
             t.folder->error = 23;
             t.Change();
             t.Heard();
             t.engine->CopyNext();
         },
         {"CopyContents /dest  7 4 keep 0 answer 0", "Progress 100", "OnCopyError 23"},
         true,
         7},
        {"a stop during a copy that succeeds waits for its end",
         [](CopyEngineTest& t) {
             t.Start("");
             t.folder->images = 1;
             t.folder->during = [&t] { t.engine->Stop(false); };
             t.Change();
             t.Heard();
             t.engine->CopyNext();
         },
         {"CopyContents /dest  7 4 keep 0 answer 0", "OnCopyDone IMG0", "EnableSaveToCard 1", "EnableNewImageList 0",
          "OnStopped"},
         false,
         7},
        {"a stop during a copy that fails reports the failure, then stops",
         [](CopyEngineTest& t) {
             t.Start("");
             t.folder->images = 0;
             t.folder->error = 10308;
             t.folder->during = [&t] { t.engine->Stop(false); };
             t.Change();
             t.Change();
             t.Heard();
             t.engine->CopyNext();
             t.engine->CopyNext();
         },
         {"CopyContents /dest  7 4 keep 0 answer 0", "Progress 100", "OnDriveFull", "EnableSaveToCard 1",
          "EnableNewImageList 0", "OnStopped"},
         false,
         7},
        {"a stop that lets go of the camera finishes inside the copy, which still completes",
         [](CopyEngineTest& t) {
             t.Start("");
             t.folder->images = 1;
             t.folder->during = [&t] { t.engine->Stop(true); };
             t.Change();
             t.Heard();
             t.engine->CopyNext();
         },
         {"CopyContents /dest  7 4 keep 0 answer 0", "OnCopyDone IMG0", "OnStopped"},
         false,
         7},
        {"a step from inside a step returns at once",
         [](CopyEngineTest& t) {
             t.Start("");
             t.folder->images = 0;
             t.folder->during = [&t] { t.engine->CopyNext(); };
             t.Change();
             t.Change();
             t.Heard();
             t.engine->CopyNext();
         },
         {"CopyContents /dest  7 4 keep 0 answer 0"},
         true,
         7},
        {"two changes before a step give two steps",
         [](CopyEngineTest& t) {
             t.Start("");
             t.folder->images = 0;
             t.Change();
             t.Change();
             t.Heard();
             t.engine->CopyNext();
             t.engine->CopyNext();
             t.engine->CopyNext();
         },
         {"CopyContents /dest  7 4 keep 0 answer 0", "CopyContents /dest  7 4 keep 0 answer 0"},
         true,
         7},
        {"a change queued while not running is used up by a step that copies nothing",
         [](CopyEngineTest& t) {
             t.engine->OnFolderChanged("\\MEMORY");
             t.engine->CopyNext();
         },
         {},
         false,
         0},
        {"copies the folder reports outside a step are not announced while stopped",
         [](CopyEngineTest& t) { t.folder->NotifyCopyDone(FilePathSpec("/dest/x")); },
         {},
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyEngineTest& t = *this;
        t.folder->images = 2;
        t.folder->error = 0;
        t.folder->during = nullptr;
        t.listener.renumber = -1;
        t.camera->saveError = 0;
        t.engine = new CopyEngine(OrxRef<Camera>(t.camera));
        t.engine->AddCopyEngineEventCB(&t.listener);
        t.Heard();
        c.act(t);
        EXPECT_EQ(t.Heard(), c.heard);
        EXPECT_EQ(t.engine->IsRunning(), c.running);
        EXPECT_EQ(t.engine->GetNextNumber(), c.number);
        EXPECT_FALSE(t.engine->IsBusy());
        if (t.engine->IsRunning()) t.engine->Stop(false);
        t.Heard();
    }
}

TEST_F(CopyEngineTest, AStartThatCannotSwitchSavingOffFailsAndDoesNotWatch) {
    camera->saveError = 10013;
    EXPECT_THROW(Start(), OrxErrp);
    EXPECT_FALSE(engine->IsRunning());
    Change();
    EXPECT_EQ(engine->QueuedChanges(), 0u) << "the start undid its own registration";

    // A failed switch while running keeps the engine as it was.
    camera->saveError = 0;
    Start();
    camera->saveError = 10013;
    EXPECT_THROW(Start(), OrxErrp);
    EXPECT_TRUE(engine->IsRunning());
    Change();
    EXPECT_EQ(engine->QueuedChanges(), 1u);

    // Switching saving back on fails: Stop passes it on, a step reports it.
    EXPECT_THROW(engine->Stop(false), OrxErrp);
    camera->saveError = 0;
    Start();
    Change();
    folder->during = [this] {
        camera->saveError = 10013;
        engine->Stop(false);
    };
    Heard();
    engine->CopyNext();
    const Lines heard = Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "OnCopyError 10013");
    camera->saveError = 0;
}

TEST_F(CopyEngineTest, WithoutAFolderTheEngineNeverStarts) {
    camera->first = nullptr;
    const OrxRef<CopyEngine> none(new CopyEngine(OrxRef<Camera>(camera)));
    EXPECT_FALSE(none->GetFolder());
    Heard();
    none->StartCopy(FilePathSpec("/dest"), "", 1, 4, nullptr);
    EXPECT_TRUE(Heard().empty()) << "nothing is asked of the camera and nothing is raised";
    EXPECT_FALSE(none->IsRunning());
    const OrxRef<CopyEngine> noCamera(new CopyEngine(nullptr));
    noCamera->StartCopy(FilePathSpec("/dest"), "", 1, 4, nullptr);
    EXPECT_FALSE(noCamera->IsRunning());
    noCamera->Stop(false);
}

TEST_F(CopyEngineTest, SettingsThePageWrites) {
    Start("", 1);
    engine->SetNextNumber(30);
    engine->SetDigits(6);
    engine->SetBaseName("Wed*");
    engine->SetDestination(FilePathSpec("/elsewhere"));
    coretest::ProgressRecorder other;
    engine->SetProgressListener(&other);
    folder->error = 10308;
    Change();
    Heard();
    engine->CopyNext();
    EXPECT_EQ(Heard(), (Lines{"OnNumberChanged 30", "CopyContents /elsewhere Wed* 30 6 keep 0 answer 0",
                              "OnCopyDone IMG0", "OnCopyDone IMG1", "OnDriveFull"}));
    EXPECT_EQ(other.reports, (std::vector<int>{100}));
    EXPECT_EQ(engine->GetNextNumber(), 32) << "past the two pictures named before the drive filled";
}

TEST_F(CopyEngineTest, ListenersAreAddedOnceAndRemovingAnAbsentOneGives10700) {
    coretest::CopyEngineRecorder second(log);
    engine->AddCopyEngineEventCB(&second);
    engine->AddCopyEngineEventCB(&second);
    engine->AddCopyEngineEventCB(nullptr);
    engine->Stop(false);
    EXPECT_EQ(Heard(), (Lines{"EnableSaveToCard 1", "EnableNewImageList 0", "OnStopped", "OnStopped"}));
    engine->RemoveCopyEngineEventCB(&second);
    engine->RemoveCopyEngineEventCB(nullptr);
    std::string origin;
    try {
        engine->RemoveCopyEngineEventCB(&second);
        ADD_FAILURE() << "no error";
    } catch (const OrxErrp& error) {
        EXPECT_EQ(error->GetCode(), 10700);
        EXPECT_EQ(error->GetOrigin(), "CopyEngine::RemoveCopyEngineEventCB");
    }
    // A listener that removes itself inside a call is skipped afterwards.
    listener.inside = [this] { engine->RemoveCopyEngineEventCB(&listener); };
    engine->Stop(false);
    engine->Stop(false);
    EXPECT_EQ(Heard(), (Lines{"EnableSaveToCard 1", "EnableNewImageList 0", "OnStopped", "EnableSaveToCard 1",
                              "EnableNewImageList 0"}));
    listener.inside = nullptr;
    engine->AddCopyEngineEventCB(&listener);
}

TEST_F(CopyEngineTest, AfterDestructionTheFolderHasNoListener) {
    Start();
    engine = new CopyEngine(OrxRef<Camera>(camera));  // the running engine goes without a stop
    // A report to the folder now reaches no freed engine (the sanitizer would see it).
    Change();
    EXPECT_EQ(engine->QueuedChanges(), 0u);
}

TEST_F(CopyEngineTest, ChangesMayArriveFromAnotherThread) {
    Start();
    std::thread plugIn([this] {
        for (int i = 0; i < 500; ++i) Change();
    });
    size_t steps = 0;
    folder->images = 0;
    folder->error = 0;
    while (steps < 500) {
        if (engine->QueuedChanges() > 0) {
            engine->CopyNext();
            ++steps;
        } else {
            std::this_thread::yield();
        }
    }
    plugIn.join();
    EXPECT_EQ(engine->QueuedChanges(), 0u);
    EXPECT_EQ(steps, 500u);
}

TEST_F(CopyEngineTest, AnEngineDroppedWhileAnotherThreadReportsChangesIsNeverCalledAfterwards) {
    // A plug-in folder reports changes on the plug-in's thread while the page lets go of its
    // engines on its own; each engine unregisters as it goes, and no report reaches a freed one.
    engine.Release();
    std::atomic<bool> done{false};
    std::thread plugInThread([&] {
        while (!done) folder->NotifyFolderChanged();
    });
    for (int round = 0; round < 200; ++round) {
        OrxRef<CopyEngine> shortLived(new CopyEngine(OrxRef<Camera>(camera)));
        shortLived->StartCopy(FilePathSpec("/dest"), "", 1, 4, nullptr);
        shortLived->Stop(false);
        shortLived->StartCopy(FilePathSpec("/dest"), "", 1, 4, nullptr);
    }
    done = true;
    plugInThread.join();
    engine = new CopyEngine(OrxRef<Camera>(camera));
}

}  // namespace
