// The SDK family's folder copy over the scripted SDK: names and numbers, the file-exists
// answers, progress, transient and final SDK statuses, sound files, camera names that would
// leave the destination, and what a failed or stopped copy leaves behind (nothing of the
// failed image, everything copied before it).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/SdkStatuses.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/camera_core/SdkFamilyFixture.h"
#include "tests/camera_core/support/CopyRecorders.h"
#include "tests/camera_core/support/TemporaryFolders.h"
#include "tests/camera_core/support/ThrownErrorCode.h"
#include "tests/support/common/FolderSnapshot.h"

namespace {

namespace fs = std::filesystem;
using namespace TethrixCore;
using namespace sdkfamily;
using PictavelCore::FilePathSpec;

struct Copy {
    int32_t standing = 0;
    int32_t keep = 1;
    std::string base;
    int32_t number = 7;
    int32_t digits = 4;
    PictavelCore::ProgressCB* progress = nullptr;
    // Out.
    int32_t examined = -1;
};

class TLXFolderCopyTest : public SdkFamilyFixture {
protected:
    TLXFolderCopyTest() {
        answerer.answer = coretest::FolderRecorder::kLeaveChoice;
        AddStandardCamera();
        destination = scratch.MakeFolder("dest");
    }

    void AddImages(const std::vector<std::string>& names, const std::string& folder = "\\MEMORY") {
        for (const std::string& name : names) sdk.AddImage(kCamera, folder, {name, "bytes of " + name});
    }

    // The row's folder let go of, then back to the start, for the next row of a table.
    void StartOver(TLXFolder& folder) {
        folder.RemoveFolderEventCB(&answerer);
        StartOver();
    }
    // Back to an empty destination and a fresh camera, for the next row of a table.
    void StartOver() {
        fs::remove_all(destination);
        fs::create_directory(destination);
        CameraWerks::DestroyInstance();
        sdk.RemoveAllCameras();
        AddStandardCamera();
    }

    // Lists the camera and opens the folder with the answerer listening.
    OrxRef<TLXFolder> Open(const std::string& path = "\\MEMORY") {
        ListCameras();
        OrxRef<TLXFolder> folder = FolderAt(path);
        folder->AddFolderEventCB(&answerer);
        return folder;
    }

    int32_t Run(TLXFolder& folder, Copy& copy) {
        return folder.CopyContents(FilePathSpec(destination), copy.progress, &copy.standing, &copy.examined, copy.keep,
                                   copy.base, &copy.number, copy.digits, nullptr);
    }

    // Every file below the destination, as paths relative to it.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(destination)) {
            files.push_back(fs::relative(entry.path(), destination).string() + (entry.is_directory() ? "/" : ""));
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(destination + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string destination;
    // The names of the files a call of `kind` ("OnFileExists", "OnCopyDone") named, in order;
    // they are taken from the log.
    std::vector<std::string> Named(const std::string& kind) {
        std::vector<std::string> names;
        for (const std::string& line : log.Lines()) {
            if (line.rfind(kind + " ", 0) == 0) names.push_back(FilePathSpec(line.substr(kind.size() + 1)).GetName());
        }
        return names;
    }

    // A copy that deletes what it saves, of `name` alone, as `copy` is set up: the camera
    // refuses to delete the picture, which stays on it, saved.
    OrxRef<TLXFolder> SaveButKeep(const std::string& name, Copy& copy) {
        AddImages({name});
        const OrxRef<TLXFolder> folder = Open();
        copy.keep = 0;
        sdk.Script("DCDeleteImage", 0x5E01);
        EXPECT_EQ(coretest::ErrorCode([&] { Run(*folder, copy); }), kErrDeleteFailed);
        return folder;
    }

    // The same, numbered from "Shot": the picture is saved as Shot0007.
    OrxRef<TLXFolder> SaveAsShotButKeep(const std::string& name, Copy& copy) {
        copy.base = "Shot";
        const OrxRef<TLXFolder> folder = SaveButKeep(name, copy);
        EXPECT_EQ(Files(), std::vector<std::string>{"Shot0007.DCR"});
        return folder;
    }

    // The first picture of the camera's memory, as the camera holds it.
    coretest::FakeSdk::Image& FirstPicture() { return sdk.CameraNamed(kCamera).folders["\\MEMORY"].images.front(); }

    // Answers file-exists questions from its script; no answer leaves the question open.
    coretest::FolderRecorder answerer{"", log};
};

TEST_F(TLXFolderCopyTest, AnEmptyOrClosedFolderCopiesNothingAndMakesNoTemporaryFolder) {
    const OrxRef<TLXFolder> card = Open("\\CARD1");
    Copy copy;
    EXPECT_EQ(Run(*card, copy), 0);
    EXPECT_EQ(copy.examined, 0);
    AddImages({"A.DCR"});
    const OrxRef<TLXFolder> memory = FolderAt("\\MEMORY");
    memory->Close();
    copy.examined = -1;
    EXPECT_EQ(Run(*memory, copy), 0);
    EXPECT_EQ(copy.examined, 0);
    EXPECT_TRUE(Files().empty());
}

TEST_F(TLXFolderCopyTest, NamesAndNumbers) {
    struct Case {
        const char* name;
        std::string base;
        int32_t keep;
        std::vector<std::string> files;
        int32_t numberAfter;
        std::vector<std::string> onCamera;
    };
    const Case cases[] = {
        {"camera names, kept", "", 1, {"IMG_0101.DCR", "IMG_0102.JPG"}, 7, {"IMG_0101.DCR", "IMG_0102.JPG"}},
        {"a base name with its asterisk at the end",
         "IMG_*",
         1,
         {"IMG_0007.DCR", "IMG_0008.JPG"},
         9,
         {"IMG_0101.DCR", "IMG_0102.JPG"}},
        {"a base name without an asterisk",
         "Shot",
         1,
         {"Shot0007.DCR", "Shot0008.JPG"},
         9,
         {"IMG_0101.DCR", "IMG_0102.JPG"}},
        {"deleted from the camera", "IMG_*", 0, {"IMG_0007.DCR", "IMG_0008.JPG"}, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddImages({"IMG_0101.DCR", "IMG_0102.JPG"});
        const OrxRef<TLXFolder> folder = Open();
        Copy copy;
        copy.base = c.base;
        copy.keep = c.keep;
        EXPECT_EQ(Run(*folder, copy), 0);
        EXPECT_EQ(copy.examined, 2);
        EXPECT_EQ(copy.number, c.numberAfter);
        EXPECT_EQ(Files(), c.files) << "no temporary folder is left";
        EXPECT_EQ(Read(c.files[0]), "bytes of IMG_0101.DCR");
        EXPECT_EQ(Read(c.files[1]), "bytes of IMG_0102.JPG");
        EXPECT_EQ(Named("OnCopyDone"), c.files);
        EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), c.onCamera);
        folder->RemoveFolderEventCB(&answerer);
        log.Clear();
        StartOver();
    }
}

// The copy stops at the first picture that would need a number past the largest, before it
// touches it: the pictures before it are saved, it stays on the camera.
TEST_F(TLXFolderCopyTest, APictureWithoutANumberLeftStaysOnTheCamera) {
    AddImages({"A.DCR", "B.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    Copy copy;
    copy.base = "Shot";
    copy.keep = 0;
    copy.number = std::numeric_limits<int32_t>::max() - 1;
    std::ofstream(destination + "/Shot2147483645.DCR") << "an earlier picture";
    const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(destination);
    EXPECT_EQ(coretest::ErrorCode([&] { Run(*folder, copy); }), kErrNumbersUsedUp);
    EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::TreeSnapshotOf(destination)),
              std::vector<std::string>{"Shot2147483646.DCR"});
    EXPECT_EQ(Read("Shot2147483646.DCR"), "bytes of A.DCR");
    EXPECT_EQ(copy.number, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(copy.examined, 1);
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), std::vector<std::string>{"B.DCR"});
}

// A saved picture the camera would not delete is told once; the pictures after it are saved all
// the same, and no later copy saves it again: it deletes it once the camera deletes again.
TEST_F(TLXFolderCopyTest, ASavedPictureTheCameraWouldNotDeleteIsNeverSavedAgain) {
    AddImages({"A.DCR", "B.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    Copy copy;
    copy.base = "Shot";
    copy.keep = 0;
    sdk.Script("DCDeleteImage", 0x5E01);
    std::ofstream(destination + "/Shot0006.DCR") << "an earlier picture";
    const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(destination);
    EXPECT_EQ(coretest::ErrorCode([&] { Run(*folder, copy); }), kErrDeleteFailed);
    const std::vector<std::string> saved = {"Shot0007.DCR", "Shot0008.DCR"};
    EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::TreeSnapshotOf(destination)), saved);
    EXPECT_EQ(Named("OnCopyDone"), saved);
    EXPECT_EQ(copy.number, 9);
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), std::vector<std::string>{"A.DCR"});

    // A folder of its own, as a new copy engine makes one: the camera still refuses, now C too.
    AddImages({"C.DCR"});
    log.Clear();
    const OrxRef<TLXFolder> again = Open();
    sdk.Script("DCDeleteImage", 0x5E01, 0);
    EXPECT_EQ(coretest::ErrorCode([&] { Run(*again, copy); }), kErrDeleteFailed);
    EXPECT_EQ(Named("OnCopyDone"), std::vector<std::string>{"Shot0009.DCR"}) << "A.DCR uses no number";
    EXPECT_EQ(Read("Shot0009.DCR"), "bytes of C.DCR");
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), (std::vector<std::string>{"A.DCR", "C.DCR"}));

    // Now the camera lets them go.
    sdk.Unscript("DCDeleteImage");
    AddImages({"D.DCR"});
    log.Clear();
    EXPECT_EQ(Run(*folder, copy), 0);
    EXPECT_EQ(Named("OnCopyDone"), std::vector<std::string>{"Shot0010.DCR"});
    EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::TreeSnapshotOf(destination)),
              (std::vector<std::string>{"Shot0007.DCR", "Shot0008.DCR", "Shot0009.DCR", "Shot0010.DCR"}));
    EXPECT_TRUE(sdk.ImageNames(kCamera, "\\MEMORY").empty());
    EXPECT_EQ(copy.number, 11);
    again->RemoveFolderEventCB(&answerer);
}

// A camera may hold another picture under the name of one it kept after its save, listed
// otherwise or alike (the same size and time): that one is saved like any new picture, and only
// then leaves the camera. A listing alike never takes it for the kept one: its bytes are read
// before the camera is asked to delete it.
TEST_F(TLXFolderCopyTest, AnotherPictureUnderTheNameOfOneSavedBeforeIsSaved) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t time;
    };
    const Case cases[] = {
        {"listed otherwise", "a new picture under the old name", 0},
        {"listed alike", "BYTES OF A.DCR", 0},
        {"of as many bytes, listed later", "BYTES OF A.DCR", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy copy;
        const OrxRef<TLXFolder> folder = SaveAsShotButKeep("A.DCR", copy);

        coretest::FakeSdk::Image& kept = FirstPicture();
        kept.bytes = c.bytes;
        kept.time = c.time;
        EXPECT_EQ(Run(*folder, copy), 0);
        EXPECT_EQ(Files(), (std::vector<std::string>{"Shot0007.DCR", "Shot0008.DCR"}));
        EXPECT_EQ(Read("Shot0007.DCR"), "bytes of A.DCR");
        EXPECT_EQ(Read("Shot0008.DCR"), c.bytes);
        EXPECT_TRUE(sdk.ImageNames(kCamera, "\\MEMORY").empty());
        StartOver(*folder);
    }
}

// After a lost answer the SDK may not tell the camera's file under the saved picture's name from
// it (DC_STATUS_DELETE_UNPROVEN): the copy that deletes what it saves, and Delete From Card after a copy that
// kept them, read the file and ask again only when it holds the bytes saved. Another picture there
// stays, nothing is told, and the next copy saves it; a file that cannot be read stays and the
// photographer is told: the next copy that deletes reads it again and deletes it, the next Copy
// keeps it as every Copy does (a file the photographer may delete).
TEST_F(TLXFolderCopyTest, AnUnprovenDeleteIsAskedAgainOnlyForTheBytesSaved) {
    constexpr int32_t kUnreadable = 0x4404;
    struct Case {
        const char* name;
        std::string holds;  // what the camera holds under the name once the copy read it
        bool readable;
        int32_t error;
        std::vector<std::string> left;           // on the camera after the copy
        std::vector<std::string> files;          // in the destination after the next copy
        std::vector<std::string> filesFromCard;  // the same after Delete From Card
    };
    const Case cases[] = {
        {"the picture saved", "bytes of A.DCR", true, 0, {}, {"Shot0007.DCR"}, {"Shot0007.DCR"}},
        {"another picture",
         "BYTES OF A.DCR",
         true,
         0,
         {"A.DCR"},
         {"Shot0007.DCR", "Shot0008.DCR"},
         {"Shot0007.DCR", "Shot0008.DCR"}},
        {"a file that cannot be read",
         "bytes of A.DCR",
         false,
         kErrDeleteUnproven,
         {"A.DCR"},
         {"Shot0007.DCR"},
         {"Shot0007.DCR", "Shot0008.DCR"}},
    };
    for (const bool fromCard : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(fromCard ? "Delete From Card: " : "the copy deletes: ") + c.name);
            AddImages({"A.DCR"});
            const OrxRef<TLXFolder> folder = Open();
            Copy copy;
            copy.base = "Shot";
            copy.keep = fromCard ? 1 : 0;
            const auto copyAndDelete = [&] {
                int32_t error = coretest::ErrorCode([&] { Run(*folder, copy); });
                if (fromCard && error == 0) {
                    folder->DeleteCopiedContents([&](const std::string&, const OrxErrp& e) { error = e->GetCode(); });
                }
                return error;
            };
            bool changed = false;
            sdk.duringCopy = [&](const std::string&) {
                if (!std::exchange(changed, true)) FirstPicture().bytes = c.holds;
            };
            sdk.Script("DCDeleteImage", DC_STATUS_DELETE_UNPROVEN);
            if (!c.readable) sdk.Script("DCCopyImageToFolderWithProgressCB", kUnreadable, 1, 1);
            EXPECT_EQ(copyAndDelete(), c.error);
            EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), c.left);
            EXPECT_EQ(Files(), std::vector<std::string>{"Shot0007.DCR"});

            sdk.duringCopy = nullptr;
            sdk.Unscript("DCCopyImageToFolderWithProgressCB");
            EXPECT_EQ(copyAndDelete(), 0);
            const std::vector<std::string>& files = fromCard ? c.filesFromCard : c.files;
            EXPECT_EQ(Files(), files);
            EXPECT_EQ(Read(files.back()), c.holds);
            EXPECT_TRUE(sdk.ImageNames(kCamera, "\\MEMORY").empty());
            StartOver(*folder);
        }
    }
}

// The camera refused to delete a saved picture; then the photographer's import program moves the
// saved file away, or the photographer changes it. The camera's picture leaves it only once it is
// saved again, under the next name (after the new picture, which goes first); the photographer's
// file stays as it is.
TEST_F(TLXFolderCopyTest, AKeptPictureLeavesTheCameraOnlyWhileItsSavedCopyIsThere) {
    struct Case {
        const char* name;
        std::function<void(const std::string& saved, const std::string& elsewhere)> change;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"moved out of the folder",
         [](const std::string& saved, const std::string& elsewhere) { fs::rename(saved, elsewhere); },
         {"Shot0008.DCR", "Shot0009.DCR"}},
        {"changed",
         [](const std::string& saved, const std::string&) { std::ofstream(saved) << "retouched"; },
         {"Shot0007.DCR", "Shot0008.DCR", "Shot0009.DCR"}},
        {"cut short",
         [](const std::string& saved, const std::string&) { fs::resize_file(saved, fs::file_size(saved) - 1); },
         {"Shot0007.DCR", "Shot0008.DCR", "Shot0009.DCR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy copy;
        const OrxRef<TLXFolder> folder = SaveAsShotButKeep("A.DCR", copy);
        const std::string elsewhere = scratch.MakeFolder("imported") + "/Shot0007.DCR";
        c.change(destination + "/Shot0007.DCR", elsewhere);
        const std::string before = fs::exists(elsewhere) ? "" : Read("Shot0007.DCR");

        AddImages({"B.DCR"});
        EXPECT_EQ(Run(*folder, copy), 0);
        EXPECT_EQ(Files(), c.files);
        EXPECT_EQ(Read("Shot0008.DCR"), "bytes of B.DCR");
        EXPECT_EQ(Read("Shot0009.DCR"), "bytes of A.DCR") << "saved again under the next name";
        if (!before.empty()) {
            EXPECT_EQ(Read("Shot0007.DCR"), before) << "the photographer's file stays";
        }
        EXPECT_TRUE(sdk.ImageNames(kCamera, "\\MEMORY").empty());
        fs::remove_all(scratch.Path() + "/imported");
        StartOver(*folder);
    }
}

// A kept picture whose saved copy the photographer changed is saved again; when that save fails
// (the camera cannot read the picture, or the file system refuses to put it in place), every
// file of the destination keeps its bytes, the picture stays on the camera and the photographer
// is told. The next copy saves it.
TEST_F(TLXFolderCopyTest, AKeptPictureSavedAgainKeepsEveryFileOfTheDestinationWhenTheSaveFails) {
    constexpr int32_t kUnreadable = 0x4404;
    struct Case {
        const char* name;
        bool cameraFails;
    };
    const Case cases[] = {{"the camera cannot read it", true}, {"it cannot be put in place", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy copy;
        const OrxRef<TLXFolder> folder = SaveAsShotButKeep("A.DCR", copy);
        std::ofstream(destination + "/Shot0007.DCR") << "retouched";
        AddImages({"B.DCR"});
        const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(destination);

        // B is saved first; the save of A again is the copy's second read.
        std::optional<Platform::ScopedFsFault> placing;
        if (c.cameraFails) {
            sdk.Script("DCCopyImageToFolderWithProgressCB", kUnreadable, 1, 1);
        } else {
            placing.emplace(Platform::FsOp::kRename, EIO, destination + "/Shot0009.DCR");
        }
        EXPECT_NE(coretest::ErrorCode([&] { Run(*folder, copy); }), 0) << "the photographer is told";
        if (placing) {
            EXPECT_EQ(placing->Hits(), 1) << "the fault met the save";
        }
        placing.reset();
        sdk.Unscript("DCCopyImageToFolderWithProgressCB");
        EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::TreeSnapshotOf(destination)),
                  std::vector<std::string>{"Shot0008.DCR"})
            << "every earlier file keeps its bytes; nothing of A is added";
        EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), std::vector<std::string>{"A.DCR"}) << "A stays on the camera";

        EXPECT_EQ(Run(*folder, copy), 0);
        EXPECT_EQ(Read("Shot0007.DCR"), "retouched");
        EXPECT_EQ(Read(Files().back()), "bytes of A.DCR") << "saved again under the next name";
        EXPECT_TRUE(sdk.ImageNames(kCamera, "\\MEMORY").empty());
        StartOver(*folder);
    }
}

// A camera whose listing never ends is not believed: the kept picture is known by its bytes, and
// the copy ends.
TEST_F(TLXFolderCopyTest, AListingThatNeverEndsIsNotBelieved) {
    Copy copy;
    const OrxRef<TLXFolder> folder = SaveAsShotButKeep("A.DCR", copy);
    sdk.Script("DCFindNextFolder", 0, 0);
    AddImages({"B.DCR"});
    EXPECT_EQ(Run(*folder, copy), 0);
    sdk.Unscript("DCFindNextFolder");
    EXPECT_EQ(Files(), (std::vector<std::string>{"Shot0007.DCR", "Shot0008.DCR"})) << "A is not saved twice";
    EXPECT_TRUE(sdk.ImageNames(kCamera, "\\MEMORY").empty());
    folder->RemoveFolderEventCB(&answerer);
}

// A picture the camera kept and then renamed, with its bytes, is the saved one: it is not saved
// twice, also when the camera gave it a new time, under a new name or under its own (a card
// formatted again that got the picture back). A new picture of as many bytes under a new name is
// another one, and is saved.
TEST_F(TLXFolderCopyTest, AKeptPictureTheCameraRenamedIsNotSavedTwice) {
    struct Case {
        const char* name;
        std::string newName;
        std::string bytes;  // under the new name
        uint32_t time;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"the picture renamed", "IMG_0100.DCR", "bytes of IMG_0001.DCR", 0, {"Shot0007.DCR", "Shot0008.DCR"}},
        {"the picture renamed with a new time",
         "IMG_0100.DCR",
         "bytes of IMG_0001.DCR",
         30,
         {"Shot0007.DCR", "Shot0008.DCR"}},
        {"the picture under its name with a new time",
         "IMG_0001.DCR",
         "bytes of IMG_0001.DCR",
         30,
         {"Shot0007.DCR", "Shot0008.DCR"}},
        {"another picture of as many bytes",
         "IMG_0100.DCR",
         "BYTES OF IMG_0001.DCR",
         0,
         {"Shot0007.DCR", "Shot0008.DCR", "Shot0009.DCR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Copy copy;
        const OrxRef<TLXFolder> folder = SaveAsShotButKeep("IMG_0001.DCR", copy);
        coretest::FakeSdk::Image& kept = FirstPicture();
        kept.name = c.newName;
        kept.bytes = c.bytes;
        kept.time = c.time;
        AddImages({"B.DCR"});
        EXPECT_EQ(Run(*folder, copy), 0);
        EXPECT_EQ(Files(), c.files);
        EXPECT_EQ(Read(c.files.back()), "bytes of B.DCR");
        EXPECT_TRUE(sdk.ImageNames(kCamera, "\\MEMORY").empty()) << "the camera deletes again";
        StartOver(*folder);
    }
}

// A card that refuses every delete keeps every saved picture. A kept picture is known by the
// camera's listing from then on (when the listing could not be read, once a read showed it to be
// the saved one), so later copies do not read it again, and the camera is not asked for the kept
// pictures while it refuses to delete the new one. A camera that deletes new pictures but keeps
// old ones is asked for one kept picture a copy, the one refused least recently, which is read
// first: a listing never shows a picture to be the one saved for a delete. Once the camera deletes
// again, every kept picture leaves it in that copy, each read before it is asked for.
TEST_F(TLXFolderCopyTest, KeptPicturesAreKnownByTheListingAndAskedForOnlyWhenTheCameraDeletes) {
    AddImages({"A.DCR", "B.DCR", "C.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    Copy copy;
    copy.base = "Shot";
    copy.keep = 0;
    sdk.Script("DCDeleteImage", 0x5E01, 0);
    sdk.Script("DCFindFirstFolder", 0x5E01, 0);
    EXPECT_EQ(coretest::ErrorCode([&] { Run(*folder, copy); }), kErrDeleteFailed);
    ASSERT_EQ(sdk.ImageNames(kCamera, "\\MEMORY").size(), 3u);
    sdk.Unscript("DCFindFirstFolder");
    struct Counts {
        int32_t reads, deletes;
    };
    const auto counted = [&](const std::function<void()>& step) {
        const Counts before{sdk.Calls("DCCopyImageToFolderWithProgressCB"), sdk.Calls("DCDeleteImage")};
        step();
        return Counts{sdk.Calls("DCCopyImageToFolderWithProgressCB") - before.reads,
                      sdk.Calls("DCDeleteImage") - before.deletes};
    };
    const auto newPicture = [&](const std::string& name) {
        AddImages({name});
        EXPECT_EQ(coretest::ErrorCode([&] { Run(*folder, copy); }), kErrDeleteFailed);
    };

    Counts counts = counted([&] { newPicture("D.DCR"); });
    EXPECT_EQ(counts.reads, 4) << "each kept picture not listed yet is read once to know it, and D is saved";
    EXPECT_EQ(counts.deletes, 1) << "D alone";
    counts = counted([&] { newPicture("E.DCR"); });
    EXPECT_EQ(counts.reads, 1) << "E alone is read: D too is known by its listing";
    EXPECT_EQ(counts.deletes, 1) << "E alone";

    // The camera deletes the new picture but keeps the old ones.
    for (const char* picture : {"F.DCR", "G.DCR"}) {
        sdk.Script("DCDeleteImage", 0x5E01, 1, 1);
        AddImages({picture});
        counts = counted([&] { EXPECT_EQ(Run(*folder, copy), 0); });
        EXPECT_EQ(counts.reads, 2) << picture << " and the kept picture asked for";
        EXPECT_EQ(counts.deletes, 2) << picture << " and one kept picture";
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"Shot0007.DCR", "Shot0008.DCR", "Shot0009.DCR", "Shot0010.DCR",
                                                 "Shot0011.DCR", "Shot0012.DCR", "Shot0013.DCR"}))
        << "no kept picture is saved again";
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY").size(), 5u);

    // The card lets go again: the new picture, then every kept one.
    sdk.Unscript("DCDeleteImage");
    AddImages({"H.DCR"});
    counts = counted([&] { EXPECT_EQ(Run(*folder, copy), 0); });
    EXPECT_EQ(counts.reads, 6) << "H and the five kept pictures";
    EXPECT_EQ(counts.deletes, 6);
    EXPECT_TRUE(sdk.ImageNames(kCamera, "\\MEMORY").empty());
    EXPECT_EQ(Files().size(), 8u);
}

TEST_F(TLXFolderCopyTest, ADeletedNameTheCameraStillReportsIsSkippedAndUsesNoNumber) {
    AddImages({"A.DCR", "B.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    Copy copy;
    copy.base = "IMG_*";
    copy.keep = 0;
    copy.number = 1;
    ASSERT_EQ(Run(*folder, copy), 0);
    EXPECT_EQ(folder->DeletedNames(), (std::vector<std::string>{"A.DCR", "B.DCR"}));

    // The camera still lists A (as a slow camera may), and has a new C.
    AddImages({"A.DCR", "C.DCR"});
    copy.number = 3;
    ASSERT_EQ(Run(*folder, copy), 0);
    EXPECT_EQ(copy.examined, 2);
    EXPECT_EQ(Files(), (std::vector<std::string>{"IMG_0001.DCR", "IMG_0002.DCR", "IMG_0003.DCR"}))
        << "A takes no number";
    EXPECT_EQ(Read("IMG_0003.DCR"), "bytes of C.DCR");
    EXPECT_EQ(copy.number, 4);
    EXPECT_EQ(folder->DeletedNames(), (std::vector<std::string>{"A.DCR", "C.DCR"}))
        << "B is no longer reported and leaves the list";
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), (std::vector<std::string>{"A.DCR"}));
}

// A name the copy deleted is free again: the camera's next picture under it is saved, whether its
// listing tells it apart (another size or time) or is alike (its bytes tell). Only the deleted
// picture itself, still listed as it was, is passed over.
TEST_F(TLXFolderCopyTest, ANameTheCopyDeletedIsFreeForTheCamerasNextPicture) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t time;
        bool saved;
    };
    const Case cases[] = {
        {"another size", "a later picture", 0, true},
        {"as many bytes, listed later", "BYTES OF A.DCR", 30, true},
        {"listed alike", "BYTES OF A.DCR", 0, true},
        {"the deleted picture itself", "bytes of A.DCR", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddImages({"A.DCR"});
        const OrxRef<TLXFolder> folder = Open();
        Copy copy;
        copy.base = "IMG_*";
        copy.keep = 0;
        copy.number = 1;
        ASSERT_EQ(Run(*folder, copy), 0);
        sdk.AddImage(kCamera, "\\MEMORY", {"A.DCR", c.bytes, {}, c.time});
        ASSERT_EQ(Run(*folder, copy), 0);
        if (c.saved) {
            EXPECT_EQ(Files(), (std::vector<std::string>{"IMG_0001.DCR", "IMG_0002.DCR"}));
            EXPECT_EQ(Read("IMG_0002.DCR"), c.bytes);
            EXPECT_TRUE(sdk.ImageNames(kCamera, "\\MEMORY").empty());
        } else {
            EXPECT_EQ(Files(), std::vector<std::string>{"IMG_0001.DCR"});
            EXPECT_EQ(copy.number, 2) << "it takes no number";
        }
        StartOver(*folder);
    }
}

TEST_F(TLXFolderCopyTest, FileExistsAnswers) {
    struct Case {
        const char* name;
        int32_t standing;
        std::vector<int32_t> answers;
        int32_t result;
        int32_t examined;
        std::vector<std::string> asked;
        int32_t standingAfter;
        // The three destination files: "new" replaced, "old" kept; the saved-as file.
        std::string a, b, c, savedAs;
    };
    const Case cases[] = {
        {"1 replaces this file", 0, {1, 3, 3}, 0, 3, {"A.DCR", "B.DCR", "C.DCR"}, 0, "new", "old", "old", ""},
        {"2 replaces all and is asked once", 0, {2}, 0, 3, {"A.DCR"}, 2, "new", "new", "new", ""},
        {"3 skips", 0, {3, 3, 3}, 0, 3, {"A.DCR", "B.DCR", "C.DCR"}, 0, "old", "old", "old", ""},
        {"4 saves as another file", 0, {4, 3, 3}, 0, 3, {"A.DCR", "B.DCR", "C.DCR"}, 0, "old", "old", "old", "new"},
        {"5 ends the copy where it is", 0, {3, 5}, 0, 1, {"A.DCR", "B.DCR"}, 0, "old", "old", "old", ""},
        {"a standing 2 replaces without asking", 2, {}, 0, 3, {}, 2, "new", "new", "new", ""},
        {"a standing 3 skips without asking", 3, {}, 0, 3, {}, 3, "old", "old", "old", ""},
        {"a standing 1 is no standing answer", 1, {}, 10309, 0, {}, 1, "old", "old", "old", ""},
        {"no answer", 0, {}, 10309, 0, {"A.DCR"}, 0, "old", "old", "old", ""},
        {"answer 0", 0, {0}, 10309, 0, {"A.DCR"}, 0, "old", "old", "old", ""},
        {"answer 6 after a replaced file", 0, {1, 6}, 10309, 1, {"A.DCR", "B.DCR"}, 0, "new", "old", "old", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddImages({"A.DCR", "B.DCR", "C.DCR"});
        for (const char* name : {"A.DCR", "B.DCR", "C.DCR"}) scratch.Write("dest/" + std::string(name), "old");
        const std::string other = scratch.MakeFolder("other");
        answerer.answers = c.answers;
        answerer.saveAs = other + "/SAVED.DCR";
        const OrxRef<TLXFolder> folder = Open();
        Copy copy;
        copy.standing = c.standing;
        std::string origin;
        int32_t result = 0;
        const int32_t code = ErrorCode([&] { result = Run(*folder, copy); }, &origin);
        EXPECT_EQ(code != 0 ? code : result, c.result);
        if (code != 0) {
            EXPECT_EQ(origin, "TLXFolder::CopyContents");
        }
        EXPECT_EQ(copy.examined, c.examined) << "also when the copy fails";
        EXPECT_EQ(Named("OnFileExists"), c.asked);
        EXPECT_EQ(copy.standing, c.standingAfter);
        const auto content = [&](const std::string& name) { return Read(name) == "old" ? "old" : "new"; };
        EXPECT_EQ(content("A.DCR"), c.a);
        EXPECT_EQ(content("B.DCR"), c.b);
        EXPECT_EQ(content("C.DCR"), c.c);
        EXPECT_EQ(fs::exists(other + "/SAVED.DCR") ? "new" : "", c.savedAs);
        EXPECT_FALSE(coretest::TemporaryFolderLeft(destination)) << "no temporary folder is left";
        EXPECT_FALSE(coretest::TemporaryFolderLeft(other));
        folder->RemoveFolderEventCB(&answerer);
        log.Clear();
        fs::remove_all(other);
        StartOver();
    }
}

TEST_F(TLXFolderCopyTest, ProgressIsTheShareOfEachImageInTheWholeCopy) {
    AddImages({"A.DCR", "B.DCR", "C.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    sdk.copyPercentages = {0, 99};
    coretest::ProgressRecorder progress;
    Copy copy;
    copy.progress = &progress;
    ASSERT_EQ(Run(*folder, copy), 0);
    // Each image's 0 and 99 from the SDK, then its final 100.
    EXPECT_EQ(progress.reports, (std::vector<int>{0, 33, 33, 33, 66, 67, 67, 100, 100}));

    // Without a listener the SDK is given no callback.
    fs::remove_all(destination);
    fs::create_directory(destination);
    AddImages({"D.DCR"});
    Copy quiet;
    quiet.standing = 2;
    EXPECT_EQ(Run(*folder, quiet), 0);
    EXPECT_EQ(progress.reports.size(), 9u);
}

TEST_F(TLXFolderCopyTest, AStopFromTheProgressListenerEndsTheCopyWithNothingOfTheImageInFlight) {
    AddImages({"A.DCR", "B.DCR", "C.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    sdk.copyPercentages = {0, 50};
    coretest::ProgressRecorder progress;
    progress.stopAt = 5;  // the 50 of the second image
    Copy copy;
    copy.progress = &progress;
    copy.keep = 0;
    EXPECT_EQ(Run(*folder, copy), 10803);
    EXPECT_EQ(copy.examined, 1);
    EXPECT_EQ(Files(), (std::vector<std::string>{"A.DCR"}));
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), (std::vector<std::string>{"B.DCR", "C.DCR"}));

    // A listener that throws inside the SDK's callback stops the copy, and its error comes out
    // once the SDK has returned.
    progress.stopAt = 0;
    progress.inside = [] { throw OrxErrp(new OrxError("Listener::Progress", 4242, __FILE__, __LINE__)); };
    EXPECT_EQ(ErrorCode([&] { Run(*folder, copy); }), 4242);
    EXPECT_EQ(Files(), (std::vector<std::string>{"A.DCR"}));
    EXPECT_EQ(sdk.Calls("DCCopyImageToFolderWithProgressCB"), 3) << "a thrown error is not retried";
}

TEST_F(TLXFolderCopyTest, TransientStatusesAreRetriedUpToFiveTimes) {
    struct Case {
        int32_t status;
        int32_t times;
        int32_t code;
    };
    const Case cases[] = {{23, 4, 0}, {23, 5, 23}, {0x1040000, 4, 0}, {0x1040000, 5, 0x1040000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " x" + std::to_string(c.times));
        AddImages({"A.DCR"});
        const OrxRef<TLXFolder> folder = Open();
        sdk.Script("DCCopyImageToFolderWithProgressCB", c.status, c.times);
        Copy copy;
        std::string text;
        try {
            Run(*folder, copy);
        } catch (const OrxErrp& error) {
            EXPECT_EQ(error->GetCode(), c.code);
            text = error->GetText();
        }
        if (c.code != 0) {
            EXPECT_NE(text.find("error code is value return from: 'CopyImageToFolder'."), std::string::npos) << text;
            EXPECT_TRUE(Files().empty());
        } else {
            EXPECT_EQ(Files(), (std::vector<std::string>{"A.DCR"}));
        }
        StartOver();
    }
}

TEST_F(TLXFolderCopyTest, AFailedImageLeavesNothingOfItselfAndKeepsWhatWasCopiedBefore) {
    struct Case {
        int32_t status;
        int32_t code;
    };
    const Case cases[] = {
        {112, 10308}, {0x110324, 10310}, {0x4404, 10311}, {0x110323, 0x110323}, {0x110312, 0x110312},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        AddImages({"A.DCR", "B.DCR", "C.DCR"});
        const OrxRef<TLXFolder> folder = Open();
        sdk.Script("DCCopyImageToFolderWithProgressCB", c.status, 1, 1);
        coretest::ProgressRecorder progress;
        Copy copy;
        copy.keep = 0;
        copy.progress = &progress;
        copy.base = "IMG_*";
        std::string origin;
        EXPECT_EQ(ErrorCode([&] { Run(*folder, copy); }, &origin), c.code);
        EXPECT_EQ(origin, "TLXFolder::CopyContents");
        EXPECT_EQ(Files(), (std::vector<std::string>{"IMG_0007.DCR"})) << "no temporary file or folder";
        EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), (std::vector<std::string>{"B.DCR", "C.DCR"}))
            << "the image in flight stays on the camera";
        EXPECT_EQ(copy.examined, 1);
        EXPECT_EQ(copy.number, 8) << "IMG_0007 is taken; the image in flight used no name";
        StartOver();
    }
}

TEST_F(TLXFolderCopyTest, SoundsLieBesideTheirPictureNamedAfterItAndNoTemporaryFolderStays) {
    // A with one sound, B without, C with two; a picture of the copy fails in some rows.
    struct Case {
        const char* name;
        std::string base;
        int32_t keep;
        int32_t failingImage;  // 0: none; else the 1-based image whose copy answers 112
        std::vector<std::string> files;
        std::vector<std::string> onCamera;
    };
    const Case cases[] = {
        {"camera names, kept",
         "",
         1,
         0,
         {"A.DCR", "A.WAV", "B.DCR", "C.DCR", "C.WAV", "C_2.wav"},
         {"A.DCR", "B.DCR", "C.DCR"}},
        {"numbered, deleted from the camera",
         "IMG_*",
         0,
         0,
         {"IMG_0007.DCR", "IMG_0007.WAV", "IMG_0008.DCR", "IMG_0009.DCR", "IMG_0009.WAV", "IMG_0009_2.wav"},
         {}},
        {"a later picture fails, kept", "IMG_*", 1, 2, {"IMG_0007.DCR", "IMG_0007.WAV"}, {"A.DCR", "B.DCR", "C.DCR"}},
        {"a later picture fails, deleted from the camera",
         "IMG_*",
         0,
         3,
         {"IMG_0007.DCR", "IMG_0007.WAV", "IMG_0008.DCR"},
         {"C.DCR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk.AddImage(kCamera, "\\MEMORY", {"A.DCR", "a", {{"A.WAV", "sound of a"}}});
        sdk.AddImage(kCamera, "\\MEMORY", {"B.DCR", "b"});
        sdk.AddImage(kCamera, "\\MEMORY", {"C.DCR", "c", {{"NOTE1.WAV", "first of c"}, {"note2.wav", "second of c"}}});
        const OrxRef<TLXFolder> folder = Open();
        if (c.failingImage != 0) sdk.Script("DCCopyImageToFolderWithProgressCB", 112, 1, c.failingImage - 1);
        Copy copy;
        copy.base = c.base;
        copy.keep = c.keep;
        EXPECT_EQ(ErrorCode([&] { Run(*folder, copy); }), c.failingImage != 0 ? 10308 : 0);
        EXPECT_EQ(Files(), c.files) << "no temporary folder, and no sound in one";
        const std::string a = c.base.empty() ? "A" : "IMG_0007";
        EXPECT_EQ(Read(a + ".WAV"), "sound of a");
        if (c.failingImage == 0) {
            const std::string third = c.base.empty() ? "C" : "IMG_0009";
            EXPECT_EQ(Read(third + ".WAV"), "first of c");
            EXPECT_EQ(Read(third + "_2.wav"), "second of c");
        }
        EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), c.onCamera);
        StartOver(*folder);
    }
}

TEST_F(TLXFolderCopyTest, ASoundNeverReplacesAFileAndOneThatCannotBePlacedKeepsItsPictureOnTheCamera) {
    // A sound of another day lies where the new picture's sound would go: the new sound takes
    // the next name after it.
    scratch.Write("dest/IMG_0007.WAV", "kept");
    sdk.AddImage(kCamera, "\\MEMORY", {"A.DCR", "a", {{"A.WAV", "new sound"}, {"A2.WAV", "second sound"}}});
    const OrxRef<TLXFolder> folder = Open();
    Copy copy;
    copy.base = "IMG_*";
    copy.keep = 0;
    ASSERT_EQ(Run(*folder, copy), 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"IMG_0007.DCR", "IMG_0007.WAV", "IMG_0007_2.WAV", "IMG_0007_3.WAV"}));
    EXPECT_EQ(Read("IMG_0007.WAV"), "kept");
    EXPECT_EQ(Read("IMG_0007_2.WAV"), "new sound");
    EXPECT_EQ(Read("IMG_0007_3.WAV"), "second sound");

    // The sound of B cannot be moved out of the temporary folder: B is saved, the copy says
    // so, and B with its sound stays on the camera.
    sdk.AddImage(kCamera, "\\MEMORY", {"B.DCR", "b", {{"B.WAV", "sound of b"}}});
    sdk.AddImage(kCamera, "\\MEMORY", {"C.DCR", "c"});
    Platform::ScopedFsFault stuck(Platform::FsOp::kRename, EIO, destination + "/IMG_0008.WAV");
    EXPECT_EQ(ErrorCode([&] { Run(*folder, copy); }), 10306);
    EXPECT_EQ(stuck.Hits(), 1);
    EXPECT_EQ(Read("IMG_0008.DCR"), "b");
    EXPECT_FALSE(coretest::TemporaryFolderLeft(destination));
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), (std::vector<std::string>{"B.DCR", "C.DCR"}));
    EXPECT_EQ(copy.number, 9) << "IMG_0008 is taken";
    EXPECT_EQ(Named("OnCopyDone"), (std::vector<std::string>{"IMG_0007.DCR", "IMG_0008.DCR"}));
}

// Folders of the photographer's named as temporary folders once were, and one a copy that
// never ended left, each holding files under the next names, are none of the copy's business: a
// whole copy adds its picture and sound beside them, a failed one adds nothing, and every one
// of their files and folders stays as it was.
TEST_F(TLXFolderCopyTest, ThePhotographersFoldersNamedLikeTemporaryOnesStayAsTheyWere) {
    struct Case {
        const char* name;
        int32_t status;  // the SDK's answer to the copy; 0 copies
        int32_t code;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"a whole copy", 0, 0, {"Trip001.TIF", "Trip001.WAV"}},
        {"a copy the full disk ends", 112, 10308, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::PlaceLookalikeFolders(destination, "Trip001.TIF");
        const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(destination);
        sdk.AddImage(kCamera, "\\MEMORY", {"IMG_0001.TIF", "picture", {{"IMG_0001.WAV", "sound"}}});
        const OrxRef<TLXFolder> folder = Open();
        if (c.status != 0) sdk.Script("DCCopyImageToFolderWithProgressCB", c.status, 1);
        Copy copy;
        copy.base = "Trip";
        copy.number = 1;
        copy.digits = 3;
        copy.keep = 0;
        EXPECT_EQ(ErrorCode([&] { Run(*folder, copy); }), c.code);
        EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::TreeSnapshotOf(destination)), c.added);
        StartOver(*folder);
    }
}

TEST_F(TLXFolderCopyTest, CameraNamesThatWouldLeaveTheDestinationAreUnreadable) {
    for (const std::string& bad :
         {std::string("../x.DCR"), std::string("a/b.DCR"), std::string("a\\b.DCR"), std::string(".."), std::string("."),
          std::string("tab\t.DCR"), std::string(), std::string("a:b.DCR"), std::string("a?b.DCR")}) {
        SCOPED_TRACE(bad);
        AddImages({"GOOD.DCR", bad});
        const OrxRef<TLXFolder> folder = Open();
        Copy copy;
        std::string origin;
        EXPECT_EQ(ErrorCode([&] { Run(*folder, copy); }, &origin), 10311);
        EXPECT_EQ(origin, "TLXFolder::CopyContents, DCGetImageName");
        EXPECT_TRUE(Files().empty()) << "names are read before anything is copied";
        EXPECT_FALSE(fs::exists(scratch.Path() + "/x.DCR"));
        CameraWerks::DestroyInstance();
        sdk.RemoveAllCameras();
        AddStandardCamera();
    }
    AddImages({"A.DCR", "B.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    sdk.Script("DCGetImageName", 0x5E01, 1, 1);
    Copy copy;
    EXPECT_EQ(ErrorCode([&] { Run(*folder, copy); }), 10311);
    EXPECT_TRUE(Files().empty());
}

TEST_F(TLXFolderCopyTest, AFileThatAppearsAtTheTargetMeanwhileIsNeverReplaced) {
    AddImages({"A.DCR", "B.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    sdk.duringCopy = [&](const std::string& target) {
        if (target.find("B.DCR") != std::string::npos) scratch.Write("dest/B.DCR", "someone else's");
    };
    Copy copy;
    EXPECT_EQ(ErrorCode([&] { Run(*folder, copy); }), 10306);
    EXPECT_EQ(Files(), (std::vector<std::string>{"A.DCR", "B.DCR"}));
    EXPECT_EQ(Read("B.DCR"), "someone else's");
}

TEST_F(TLXFolderCopyTest, ADestinationThatIsNoFolderFailsBeforeAnything) {
    AddImages({"A.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    Copy copy;
    destination = scratch.Path() + "/missing";
    EXPECT_NE(ErrorCode([&] { Run(*folder, copy); }), 0);
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(sdk.Calls("DCCopyImageToFolderWithProgressCB"), 0);
}

// A picture the camera kept after its save, listed after two new ones that take the last
// numbers: no number wraps round to a negative one, the copy stops at the first picture without
// a number, and so does every later copy.
TEST_F(TLXFolderCopyTest, APictureSkippedAsSavedNearTheLargestNumberNeverWrapsTheNumber) {
    Copy copy;
    copy.base = "IMG_";
    copy.number = 1;
    const OrxRef<TLXFolder> folder = SaveButKeep("KEPT.DCR", copy);
    // The camera lists two new pictures before the kept one, and two after it.
    coretest::FakeSdk::Folder& memory = sdk.CameraNamed(kCamera).folders["\\MEMORY"];
    memory.images.insert(memory.images.begin(), {{"A.DCR", "a"}, {"B.DCR", "b"}});
    AddImages({"C.DCR", "D.DCR"});
    copy.number = std::numeric_limits<int32_t>::max() - 2;
    const testsupport::FolderSnapshot before = testsupport::TreeSnapshotOf(destination);
    sdk.Script("DCDeleteImage", 0x5E01, 1, 2);  // A and B go, the kept picture stays
    EXPECT_EQ(coretest::ErrorCode([&] { Run(*folder, copy); }), kErrNumbersUsedUp);
    EXPECT_EQ(copy.number, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), (std::vector<std::string>{"KEPT.DCR", "C.DCR", "D.DCR"}));
    EXPECT_EQ(coretest::ErrorCode([&] { Run(*folder, copy); }), kErrNumbersUsedUp);
    EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::TreeSnapshotOf(destination)),
              (std::vector<std::string>{"IMG_2147483645.DCR", "IMG_2147483646.DCR"}));
    EXPECT_EQ(copy.number, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(sdk.ImageNames(kCamera, "\\MEMORY"), (std::vector<std::string>{"C.DCR", "D.DCR"}));
}

// The photographer sets Start From while a copy runs: the pictures after the one in flight take
// the chosen number on, and the copy leaves the number past them.
TEST_F(TLXFolderCopyTest, AStartFromChosenDuringTheCopyIsKept) {
    AddImages({"A.DCR", "B.DCR", "C.DCR"});
    const OrxRef<TLXFolder> folder = Open();
    sdk.copyPercentages = {0, 50};
    coretest::ProgressRecorder progress;
    Copy copy;
    copy.base = "IMG_*";
    copy.keep = 0;
    copy.progress = &progress;
    progress.inside = [&] {
        if (progress.reports.size() == 2) copy.number = 500;  // the first picture's 50
    };
    ASSERT_EQ(Run(*folder, copy), 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"IMG_0007.DCR", "IMG_0500.DCR", "IMG_0501.DCR"}));
    EXPECT_EQ(Read("IMG_0500.DCR"), "bytes of B.DCR");
    EXPECT_EQ(copy.number, 502);
}

// Delete From Card After Copying deletes by name exactly the pictures the copy saved: the one
// skipped in the file-exists question stays on the card, the photographer's file keeps its
// bytes, a picture that came after the copy stays, and a failed delete is told by its name.
TEST_F(TLXFolderCopyTest, DeleteFromCardDeletesExactlyThePicturesTheCopySaved) {
    const std::string card = "\\CARD0\\DCIM";
    AddImages({"IMG_0001.TIF", "IMG_0002.TIF", "IMG_0003.TIF"}, card);
    scratch.Write("dest/IMG_0002.TIF", "from another card");
    const OrxRef<TLXFolder> folder = Open(card);
    answerer.answers = {kSkipFile};
    Copy copy;
    ASSERT_EQ(Run(*folder, copy), 0);
    EXPECT_EQ(copy.examined, 3);
    AddImages({"IMG_0004.TIF"}, card);
    std::vector<std::string> failed;
    const auto tell = [&](const std::string& name, const OrxErrp& error) {
        failed.push_back(name + " " + std::to_string(error->GetCode()));
    };
    sdk.Script("DCDeleteImage", 0x5E01);
    folder->DeleteCopiedContents(tell);
    EXPECT_EQ(failed, std::vector<std::string>{"IMG_0001.TIF 10301"});
    EXPECT_EQ(sdk.ImageNames(kCamera, card),
              (std::vector<std::string>{"IMG_0001.TIF", "IMG_0002.TIF", "IMG_0004.TIF"}));
    EXPECT_EQ(Read("IMG_0002.TIF"), "from another card");
    EXPECT_EQ(Read("IMG_0003.TIF"), "bytes of IMG_0003.TIF");

    // Deleted once: a second call has nothing left to delete.
    failed.clear();
    folder->DeleteCopiedContents(tell);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(sdk.ImageNames(kCamera, card),
              (std::vector<std::string>{"IMG_0001.TIF", "IMG_0002.TIF", "IMG_0004.TIF"}));

    // A copy that deletes as it goes leaves nothing to delete afterwards.
    copy.keep = 0;
    answerer.answers = {kSkipFile, kSkipFile};
    ASSERT_EQ(Run(*folder, copy), 0);
    folder->DeleteCopiedContents(tell);
    EXPECT_EQ(sdk.ImageNames(kCamera, card), (std::vector<std::string>{"IMG_0001.TIF", "IMG_0002.TIF"}));
    folder->RemoveFolderEventCB(&answerer);
}

}  // namespace
