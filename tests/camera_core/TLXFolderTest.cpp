// The SDK family's card folder over the scripted SDK: opening, walking the sub-folders,
// counting with retries, emptiness, renaming, deleting, and listening to its camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/camera_core/SdkFamilyFixture.h"

namespace {

using namespace TethrixCore;
using namespace sdkfamily;

class TLXFolderTest : public SdkFamilyFixture {
protected:
    // The paths of a walk: GetFirstFolder on `first`, then GetNextFolder on `next(folder)`.
    static std::vector<std::string> Walk(AbstractFolder& first, bool onPrevious) {
        std::vector<std::string> paths;
        OrxRef<AbstractFolder> folder;
        first.GetFirstFolder(folder);
        while (folder) {
            paths.push_back(folder->GetPath());
            if (onPrevious) {
                OrxRef<AbstractFolder> previous = folder;
                previous->GetNextFolder(folder);
            } else {
                first.GetNextFolder(folder);
            }
        }
        return paths;
    }
};

TEST_F(TLXFolderTest, OpeningGivesPathAndName) {
    StandardCamera();
    const OrxRef<TLXFolder> folder = FolderAt("\\CARD0\\DCIM");
    EXPECT_TRUE(folder->IsOpen());
    EXPECT_EQ(folder->GetPath(), "\\CARD0\\DCIM");
    EXPECT_EQ(folder->GetName(), "DCIM");
    EXPECT_EQ(FolderAt("\\MEMORY")->GetName(), "MEMORY");

    std::string origin;
    EXPECT_EQ(ErrorCode([&] { FolderAt("\\NOWHERE"); }, &origin), 10312);
    EXPECT_EQ(origin, "TLXCamera::TLXFolder");
    EXPECT_EQ(ErrorCode([&] { FolderAt("\\" + std::string(300, 'x')); }), 10312) << "a path beyond the field";
    EXPECT_EQ(sdk.OpenFolders(), 2) << "the root and the folder held here: the others closed as they went";

    // A folder of a camera of another family stays closed.
    const OrxRef<TLXFolder> closed(new TLXFolder(nullptr, "\\MEMORY"));
    EXPECT_FALSE(closed->IsOpen());
    EXPECT_EQ(closed->GetPath(), "");
}

TEST_F(TLXFolderTest, WalksGoOnOverTheParentOrThePreviousSubFolder) {
    AddStandardCamera();
    sdk.AddFolder(kCamera, "\\CARD0\\DCIM\\100TLX");
    sdk.AddFolder(kCamera, "\\CARD0\\DCIM\\101TLX");
    sdk.AddFolder(kCamera, "\\CARD0\\MISC");
    ListCameras();
    const OrxRef<TLXCamera> camera = Listed();

    EXPECT_EQ(Walk(*camera->GetRootFolder(), false), (std::vector<std::string>{"\\MEMORY", "\\CARD0", "\\CARD1"}));
    EXPECT_EQ(Walk(*FolderAt("\\CARD0"), false), (std::vector<std::string>{"\\CARD0\\DCIM", "\\CARD0\\MISC"}));
    EXPECT_EQ(Walk(*FolderAt("\\CARD0\\DCIM"), true),
              (std::vector<std::string>{"\\CARD0\\DCIM\\100TLX", "\\CARD0\\DCIM\\101TLX"}))
        << "a deeper walk goes on over the previous sub-folder";
    EXPECT_TRUE(Walk(*FolderAt("\\CARD1"), false).empty());

    OrxRef<AbstractFolder> child;
    sdk.Script("DCFindFirstFolder", 0x5E01);
    std::string origin;
    EXPECT_EQ(ErrorCode([&] { camera->GetRootFolder()->GetFirstFolder(child); }, &origin), 10305);
    EXPECT_EQ(origin, "TLXFolder::GetFirstFolder");
    camera->GetRootFolder()->GetFirstFolder(child);
    sdk.Script("DCFindNextFolder", 0x5E01);
    EXPECT_EQ(ErrorCode([&] { camera->GetRootFolder()->GetNextFolder(child); }, &origin), 10305);
    EXPECT_EQ(origin, "TLXFolder::GetNextFolder");
}

TEST_F(TLXFolderTest, SubFoldersListenToTheirCameraAndStopWhenTheyGo) {
    AddStandardCamera();
    ListCameras();
    OrxRef<AbstractFolder> memory;
    Listed()->GetFirstFolder(memory);
    coretest::FolderRecorder listener("", log);
    memory->AddFolderEventCB(&listener);
    sdk.QueueEvent(kCamera, 4);
    Root().PollCameraList();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"OnFolderChanged \\MEMORY"}));
    memory->RemoveFolderEventCB(&listener);
    memory.Release();
    // The camera no longer holds the address of the folder that went.
    sdk.QueueEvent(kCamera, 4);
    Root().PollCameraList();

    // Once the camera is gone, a walk finds nothing.
    const OrxRef<TLXFolder> card = FolderAt("\\CARD0");
    sdk.QueueEvent(kCamera, 256);
    Root().PollCameraList();
    OrxRef<AbstractFolder> child(card);
    card->GetFirstFolder(child);
    EXPECT_FALSE(child);
    card->GetNextFolder(child);
    EXPECT_FALSE(child);
}

TEST_F(TLXFolderTest, CountsRetryFourTimes) {
    AddStandardCamera();
    sdk.AddImage(kCamera, "\\MEMORY", {"A.DCR", "a"});
    sdk.AddImage(kCamera, "\\MEMORY", {"B.DCR", "b"});
    ListCameras();
    const OrxRef<TLXFolder> memory = FolderAt("\\MEMORY");
    EXPECT_EQ(memory->GetImageCount(), 2);
    EXPECT_FALSE(memory->IsEmpty());
    EXPECT_TRUE(FolderAt("\\CARD1")->IsEmpty());

    sdk.Script("DCPollImages", 0x5E01, 3);
    EXPECT_EQ(memory->GetImageCount(), 2) << "the fourth poll answers";
    sdk.Script("DCPollImages", 0x5E01, 4);
    std::string origin;
    EXPECT_EQ(ErrorCode([&] { memory->GetImageCount(); }, &origin), 10307);
    EXPECT_EQ(origin, "TLXFolder::GetImageCount");
    sdk.Script("DCPollImages", 0x5E01);
    EXPECT_EQ(ErrorCode([&] { memory->IsEmpty(); }, &origin), 10303);
    EXPECT_EQ(origin, "TLXFolder::IsEmpty");

    // A closed folder cannot count and does nothing else.
    memory->Close();
    EXPECT_FALSE(memory->IsOpen());
    memory->Close();
    EXPECT_EQ(ErrorCode([&] { memory->GetImageCount(); }), 10307);
    EXPECT_EQ(ErrorCode([&] { memory->IsEmpty(); }), 10303);
    const int32_t calls = int32_t(sdk.CallLog().size());
    memory->Rename("OTHER");
    memory->DeleteContents(0);
    memory->DeleteImage("A.DCR");
    EXPECT_EQ(int32_t(sdk.CallLog().size()), calls);
    EXPECT_EQ(memory->GetPath(), "\\MEMORY");
}

TEST_F(TLXFolderTest, RenameTakesThePathTheSdkGives) {
    AddStandardCamera();
    sdk.AddFolder(kCamera, "\\CARD0\\DCIM\\100TLX");
    ListCameras();
    const OrxRef<TLXFolder> folder = FolderAt("\\CARD0\\DCIM");
    folder->Rename("PICS");
    EXPECT_EQ(folder->GetPath(), "\\CARD0\\PICS");
    EXPECT_EQ(folder->GetName(), "PICS");
    EXPECT_TRUE(sdk.HasFolder(kCamera, "\\CARD0\\PICS\\100TLX"));

    std::string origin;
    sdk.Script("DCModifyFolder", 0x5E01);
    EXPECT_EQ(ErrorCode([&] { folder->Rename("OTHER"); }, &origin), 10300);
    EXPECT_EQ(origin, "TLXFolder::Rename");
    const int32_t renames = sdk.Calls("DCModifyFolder");
    EXPECT_EQ(ErrorCode([&] { folder->Rename(std::string(256, 'n')); }), 10300);
    EXPECT_EQ(sdk.Calls("DCModifyFolder"), renames) << "a name beyond 255 characters never reaches the SDK";
    EXPECT_EQ(folder->GetPath(), "\\CARD0\\PICS");
}

TEST_F(TLXFolderTest, DeletesByNumberRetryABusyCameraAndByNameOnlyOnce) {
    AddStandardCamera();
    for (const char* name : {"A.DCR", "B.DCR", "C.DCR", "D.DCR"}) sdk.AddImage(kCamera, "\\MEMORY", {name, "x"});
    ListCameras();
    const OrxRef<TLXFolder> memory = FolderAt("\\MEMORY");

    sdk.Script("DCDeleteImage", 0x1040000, 4);
    memory->DeleteContents(1);
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), (std::vector<std::string>{"A.DCR", "C.DCR", "D.DCR"}));
    sdk.Script("DCDeleteImage", 0x1040000, 5);
    std::string origin;
    EXPECT_EQ(ErrorCode([&] { memory->DeleteContents(0); }, &origin), 10301);
    EXPECT_EQ(origin, "TLXFolder::DeleteContents");
    sdk.Script("DCDeleteImage", 0x70000);
    EXPECT_EQ(ErrorCode([&] { memory->DeleteContents(0); }), 0) << "an image already gone counts as deleted";
    sdk.Script("DCDeleteImage", 0x5E01);
    EXPECT_EQ(ErrorCode([&] { memory->DeleteContents(0); }), 10301);

    memory->DeleteImage("C.DCR");
    EXPECT_EQ(memory->DeletedNames(), (std::vector<std::string>{"C.DCR"}));
    memory->DeleteImage("NOPE.DCR");
    EXPECT_EQ(memory->DeletedNames().size(), 1u) << "a name the camera does not have is not noted";
    sdk.Script("DCDeleteImage", 0x1040000);
    EXPECT_EQ(ErrorCode([&] { memory->DeleteImage("D.DCR"); }, &origin), 10301) << "no retry by name";
    EXPECT_EQ(origin, "TLXFolder::DeleteContents");
}

}  // namespace
