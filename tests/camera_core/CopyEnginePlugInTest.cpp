// The copy engine over a plug-in camera's first card folder: the folder learns of new files
// on the plug-in's own thread, the engine queues the change there, and the user-interface
// thread's step copies the camera's new-image list, here without a progress listener.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "camera_core/CopyEngine.h"
#include "tests/camera_core/PlugInFixture.h"
#include "tests/camera_core/support/CopyRecorders.h"
#include "tests/camera_core/support/Recorders.h"
#include "tests/camera_core/support/TemporaryFolders.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using namespace TethrixCore;
using Lines = std::vector<std::string>;

class CopyEnginePlugIn : public PlugInFixture {};

TEST_F(CopyEnginePlugIn, ADirectoryUpdateOnThePlugInsThreadIsQueuedAndTheNewImagesAreCopied) {
    const OrxRef<LumoDCCamera> camera = Open("name=Cam");
    coretest::CallLog log;
    coretest::CopyEngineRecorder listener(log);
    const OrxRef<CopyEngine> engine(new CopyEngine(OrxRef<Camera>(camera)));
    engine->AddCopyEngineEventCB(&listener);
    ASSERT_TRUE(engine->GetFolder());
    EXPECT_EQ(engine->GetFolder()->GetName(), "CARD0");

    // Notes the thread each folder change is reported on.
    std::vector<std::thread::id> threads;
    coretest::FolderRecorder page("page", log);
    page.inside = [&] { threads.push_back(std::this_thread::get_id()); };
    engine->GetFolder()->AddFolderEventCB(&page);

    ScratchFolder destination;
    engine->StartCopy(PictavelCore::FilePathSpec(destination.Path()), "IMG_*", 1, 4, nullptr);
    const std::vector<uint8_t> bytes(4000, 0x5A);
    ASSERT_EQ(sim.AddFile("Cam", "/CARD0/A.DCR", bytes, true), 0);
    EXPECT_EQ(engine->QueuedChanges(), 0u) << "nothing arrives before the plug-in delivers";
    sim.Pump();
    EXPECT_EQ(engine->QueuedChanges(), 1u);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id()) << "the change came on the plug-in's thread";

    log.Clear();
    engine->CopyNext();
    // A plug-in folder tells of each file while it is still in the temporary folder.
    Lines heard = log.Lines();
    for (std::string& line : heard) line = coretest::MaskTemporaryFolders(line);
    EXPECT_EQ(heard, (Lines{"OnNumberChanged 1", "page: OnCopyDone " + destination.Path() + "/<temp>/IMG_0001.DCR",
                            "OnCopyDone IMG_0001.DCR"}));
    EXPECT_EQ(ScratchFolder::Read(destination / "IMG_0001.DCR"), std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(sim.FileExists("Cam", "/CARD0/A.DCR")) << "deleted from the camera once copied";
    EXPECT_EQ(engine->GetNextNumber(), 2);
    EXPECT_EQ(engine->QueuedChanges(), 0u);

    engine->GetFolder()->RemoveFolderEventCB(&page);
    engine->Stop(false);
    EXPECT_EQ(log.Lines().back(), "OnStopped");
    sim.Pump();
}

}  // namespace
