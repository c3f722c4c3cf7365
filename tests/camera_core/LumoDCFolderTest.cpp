// Card folders of plug-in cameras: the picture count walked once and cleared only by the
// plug-in's directory updates, the walk of sub-folders, names, renames and the raw extension
// that the plug-in's session names.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "camera_core/LumoDCFolder.h"
#include "tests/camera_core/PlugInFixture.h"
#include "tests/camera_core/support/Recorders.h"

namespace {

using namespace TethrixCore;
using coretest::CallLog;
using coretest::FolderRecorder;
using Lines = std::vector<std::string>;

class PlugInFolder : public PlugInFixture {
protected:
    void SetUp() override {
        camera = Open("name=Cam");
        for (const char* name : {"IMG1.JPG", "IMG1.WAV", "NOTES.TXT", "img1.jpg", "IMG2.TIF", "IMG3.DCR"}) {
            ASSERT_EQ(sim.AddFile("Cam", std::string("/CARD0/") + name, {1, 2, 3}), 0);
        }
        card = FolderAt(*camera, {"CARD0"});
    }
    LumoDCFolder& Card() { return static_cast<LumoDCFolder&>(*card); }
    int32_t Walks() { return sim.CallCount("QLNXAllocDirectoryIterator"); }

    OrxRef<LumoDCCamera> camera;
    OrxRef<AbstractFolder> card;
};

TEST_F(PlugInFolder, PicturesAreCountedByNameWithCaseAndCachedUntilADirectoryUpdate) {
    EXPECT_EQ(Card().GetFileCount(".JPG"), 1) << "img1.jpg is no picture";
    EXPECT_EQ(Card().GetFileCount(".WAV"), 1);
    EXPECT_EQ(Card().GetFileCount(""), 6) << "every file, never the DCIM folder";
    EXPECT_EQ(card->GetImageCount(), 3);
    EXPECT_FALSE(card->IsEmpty());

    CallLog log;
    FolderRecorder listener("", log);
    card->AddFolderEventCB(&listener);
    const int32_t walks = Walks();
    ASSERT_EQ(sim.AddFile("Cam", "/CARD0/IMG4.JPG", {4}), 0);  // without telling anyone
    EXPECT_EQ(card->GetImageCount(), 3);
    ASSERT_EQ(sim.DirectoryUpdate("Cam", "/CARD0", 1), 0);
    sim.Pump();
    EXPECT_EQ(card->GetImageCount(), 3) << "code 1 is no change of the folder's children";
    EXPECT_EQ(Walks(), walks);
    EXPECT_EQ(log.Lines(), Lines{});

    ASSERT_EQ(sim.DirectoryUpdate("Cam", "/CARD0", QLNX_DIR_CHILD_ADDED), 0);
    sim.Pump();
    EXPECT_EQ(card->GetImageCount(), 4);
    EXPECT_EQ(Walks(), walks + 3) << "one walk per picture extension";
    ASSERT_EQ(sim.RemoveFile("Cam", "/CARD0/IMG2.TIF"), 0);  // child removed: code 10
    sim.Pump();
    EXPECT_EQ(card->GetImageCount(), 3);
    EXPECT_EQ(log.Lines(), (Lines{"OnFolderChanged \\CARD0", "OnFolderChanged \\CARD0"}));
    card->RemoveFolderEventCB(&listener);
}

TEST_F(PlugInFolder, AnUpdateDuringTheCountLeavesItUncached) {
    ASSERT_EQ(sim.AddFile("Cam", "/CARD0/LATE.JPG", {4}), 0);
    struct Update {
        qlnxsim::SimPlugin* sim;
        static void Run(void* user) {
            auto* self = static_cast<Update*>(user);
            self->sim->DirectoryUpdate("Cam", "/CARD0", QLNX_DIR_CHILD_ADDED);
            self->sim->Pump();
        }
    } update{&sim};
    // The update arrives while the walk of the second extension runs.
    sim.OnCall("QLNXAllocDirectoryIterator", 2, &Update::Run, &update);
    EXPECT_EQ(card->GetImageCount(), 4);
    const int32_t walks = Walks();
    EXPECT_EQ(card->GetImageCount(), 4);
    EXPECT_EQ(Walks(), walks + 3) << "the count made during the update was not kept";
    EXPECT_EQ(card->GetImageCount(), 4);
    EXPECT_EQ(Walks(), walks + 3);
}

TEST_F(PlugInFolder, CountingFailuresGive10307) {
    const struct {
        const char* fault;
        int32_t code;
    } cases[] = {
        {"QLNXAllocDirectoryIterator=111", 10307},
        {"QLNXIteratorReset=111", 10307},
        {"QLNXIteratorNext=106@2", 10307},
        {"QLNXGetAttributeInfo:601=106", 10307},
    };
    for (const auto& c : cases) {
        sim.Fault(c.fault);
        EXPECT_EQ(Code([&] { card->GetImageCount(); }), c.code) << c.fault;
        EXPECT_EQ(Code([&] { card->IsEmpty(); }), c.code) << c.fault;
        sim.ClearFaults();
    }
    EXPECT_EQ(card->GetImageCount(), 3) << "a failed count is not cached";
}

TEST_F(PlugInFolder, TheRawExtensionIsTheOneTheSessionNames) {
    CloseAll();
    const char nef[] = ".NEF";
    ASSERT_EQ(sim.SetAttribute("", "session", QLNX_ATTR_RAW_EXTENSION, QLNX_TYPE_TEXT, 4, nef, 4), 0);
    camera = Open("name=Nikonish");
    ASSERT_EQ(sim.AddFile("Nikonish", "/MEMORY/A.NEF", {1}), 0);
    ASSERT_EQ(sim.AddFile("Nikonish", "/MEMORY/B.DCR", {2}), 0);
    const OrxRef<AbstractFolder> memory = FolderAt(*camera, {"MEMORY"});
    EXPECT_EQ(static_cast<LumoDCFolder&>(*memory).GetRawExtension(), ".NEF");
    EXPECT_EQ(memory->GetImageCount(), 1);
}

TEST_F(PlugInFolder, TheWalkPassesOverFilesAndEndsWithNull) {
    OrxRef<AbstractFolder> folder;
    card->GetFirstFolder(folder);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetName(), "DCIM");
    EXPECT_EQ(folder->GetPath(), "\\CARD0\\DCIM");
    card->GetNextFolder(folder);
    EXPECT_FALSE(folder);

    const OrxRef<AbstractFolder> root = camera->GetRootFolder();
    std::vector<std::string> names;
    for (root->GetFirstFolder(folder); folder; root->GetNextFolder(folder)) names.push_back(folder->GetPath());
    EXPECT_EQ(names, (Lines{"\\MEMORY", "\\CARD0", "\\CARD1"}));
    EXPECT_EQ(root->GetName(), "");
    EXPECT_EQ(FolderAt(*camera, {"CARD0", "DCIM", "100TLX"})->GetPath(), "\\CARD0\\DCIM\\100TLX");

    sim.Fault("QLNXIteratorReset=111");
    EXPECT_EQ(Code([&] { card->GetFirstFolder(folder); }), 111);
    sim.ClearFaults();
    sim.Fault("QLNXIteratorNext=113");
    EXPECT_EQ(Code([&] { root->GetNextFolder(folder); }), 113);
}

TEST_F(PlugInFolder, ARenameChangesTheCameraNotThisObject) {
    OrxRef<AbstractFolder> folder = FolderAt(*camera, {"CARD0", "DCIM", "100TLX"});
    folder->Rename("200NEW");
    EXPECT_EQ(folder->GetName(), "100TLX");
    EXPECT_EQ(folder->GetPath(), "\\CARD0\\DCIM\\100TLX");
    EXPECT_EQ(FolderAt(*camera, {"CARD0", "DCIM", "200NEW"})->GetName(), "200NEW");
    EXPECT_EQ(Code([&] { card->Rename("CARD9"); }), 10300) << "the camera names its cards";
    EXPECT_EQ(Code([&] { folder->Rename("a/b"); }), 10300);
}

TEST_F(PlugInFolder, ExtensionsAreTestedByteForByteAtTheEnd) {
    QLNXRef item = 0;
    ASSERT_EQ(plugin->QLNXAllocDirItemByPath(camera->GetCameraRef(), "/CARD0/IMG1.JPG", &item), 0);
    const DirItemRef held(plugin, item);
    EXPECT_TRUE(Card().HasExtension(item, ".JPG"));
    EXPECT_FALSE(Card().HasExtension(item, ".jpg"));
    EXPECT_TRUE(Card().HasExtension(item, ""));
    EXPECT_TRUE(Card().HasExtension(item, "IMG1.JPG"));
    EXPECT_FALSE(Card().HasExtension(item, "XIMG1.JPG")) << "longer than the name";
    const int32_t notText = 7;
    ASSERT_EQ(sim.SetAttribute("Cam", "/CARD0/IMG1.JPG", QLNX_ATTR_ITEM_NAME, QLNX_TYPE_INTEGER, 1, &notText, 4), 0);
    EXPECT_FALSE(Card().HasExtension(item, ".JPG")) << "a name that is no text is empty";
    EXPECT_TRUE(Card().HasExtension(item, ""));
    sim.Fault("QLNXGetAttributeInfo:601=106");
    EXPECT_EQ(Code([&] { Card().HasExtension(item, ".JPG"); }), 10800);
}

TEST_F(PlugInFolder, TheUpdateNotificationEndsWithTheFolderAndMovesWithARearm) {
    CallLog log;
    FolderRecorder listener("", log);
    {
        OrxRef<AbstractFolder> folder = FolderAt(*camera, {"CARD0", "DCIM", "100TLX"});
        folder->AddFolderEventCB(&listener);
        static_cast<LumoDCFolder&>(*folder).RearmDirectoryNotification();
        ASSERT_EQ(sim.DirectoryUpdate("Cam", "/CARD0/DCIM/100TLX", QLNX_DIR_CHILD_ADDED), 0);
        sim.Pump();
        EXPECT_EQ(log.Lines(), (Lines{"OnFolderChanged \\CARD0\\DCIM\\100TLX"})) << "once: the old registration went";
    }
    ASSERT_EQ(sim.DirectoryUpdate("Cam", "/CARD0/DCIM/100TLX", QLNX_DIR_CHILD_ADDED), 0);
    sim.Pump();
    EXPECT_EQ(log.Lines().size(), 1u) << "the folder is gone, and so is its registration";
    EXPECT_EQ(sim.Misuse(), 0);
}

}  // namespace
