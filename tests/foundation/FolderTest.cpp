// Folders: listing, dates, creation and the change detection with its in-use rule.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "foundation/Folder.h"
#include "foundation/ImagePoolContainsHook.h"
#include "foundation/OrxErrp.h"
#include "platform/FileHandle.h"
#include "platform/ScopedInUseProbe.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/foundation/OrxFailure.h"
#include "tests/support/common/ScratchFolder.h"

using namespace PictavelCore;

namespace {

std::vector<std::string> Names(const std::vector<FilePathSpec>& list) {
    std::vector<std::string> names;
    for (const auto& p : list) names.push_back(p.GetName());
    return names;
}

// GetChanges as names: {changed, added, removed}.
struct Changes {
    bool changed;
    std::vector<std::string> added;
    std::vector<std::string> removed;
    bool operator==(const Changes&) const = default;
};

void PrintTo(const Changes& c, std::ostream* os) {
    auto list = [os](const std::vector<std::string>& names) {
        *os << "[";
        for (const auto& n : names) *os << n << " ";
        *os << "]";
    };
    *os << (c.changed ? "changed " : "unchanged ");
    list(c.added);
    list(c.removed);
}

std::set<std::string> g_poolPaths;
bool PoolHolds(const FilePathSpec& path) { return g_poolPaths.count(path.GetPath()) != 0; }

// A test folder whose in-use answers and image-pool contents the test chooses.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_poolPaths.clear();
        previousHook_ = SetImagePoolContainsHook(&PoolHolds);
    }
    void TearDown() override { SetImagePoolContainsHook(previousHook_); }

    std::string Add(const std::string& name) { return scratch_.Write(name, "x"); }
    void Delete(const std::string& name) { ASSERT_EQ(std::remove((scratch_ / name).c_str()), 0); }
    std::string Path(const std::string& name) const { return scratch_ / name; }

    Changes ChangesOf(Folder& folder) {
        std::vector<FilePathSpec> added{FilePathSpec("stale")}, removed{FilePathSpec("stale")};
        const bool changed = folder.GetChanges(added, removed);
        return {changed, Names(added), Names(removed)};
    }

    ScratchFolder scratch_;
    std::set<std::string> busy_;
    Platform::ScopedInUseProbe probe_{[this](const std::string& path) { return busy_.count(path) != 0; }};
    ImagePoolContainsFn previousHook_ = nullptr;
};

TEST_F(FolderTest, ListingIsCaseInsensitiveWithBytesBreakingTies) {
    for (const char* name : {"b.tif", "a.tif", "A.tif", ".hidden", "C.TIF"}) Add(name);
    scratch_.MakeFolder("sub");
    Folder folder{FilePathSpec(scratch_.Path() + "/")};
    EXPECT_EQ(Names(folder.FolderList()),
              (std::vector<std::string>{".hidden", "A.tif", "a.tif", "b.tif", "C.TIF", "sub"}));
    EXPECT_EQ(folder.FolderList().front().GetPath(), Path(".hidden"));
}

TEST_F(FolderTest, DateIsTheFoldersOwnLastWriteAsAFileTime) {
    const std::string mine = scratch_.MakeFolder("shots");
    const std::string sibling = scratch_.MakeFolder("shots2");  // a name that starts the same
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, mine.c_str(), times, 0), 0);
    const timespec other[2] = {{0, UTIME_OMIT}, {5, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, sibling.c_str(), other, 0), 0);

    Folder folder{FilePathSpec(mine)};
    EXPECT_EQ(folder.GetDate(), 0u);
    EXPECT_EQ(folder.FolderDate(), (1700000000ull + 11644473600ull) * 10000000ull + 1234567ull);
    folder.BuildFileList();
    EXPECT_EQ(folder.GetDate(), folder.FolderDate());
}

TEST_F(FolderTest, PathsThatAreNotFoldersFail) {
    const std::string file = Add("plain.tif");
    const std::string missing = Path("missing");
    struct Case {
        const char* name;
        std::string path;
        void (*call)(Folder&);
        int32_t code;
        const char* origin;
    } cases[] = {
        {"BuildFileList on a file", file, [](Folder& f) { f.BuildFileList(); }, 1002, "Folder::BuildFileList"},
        {"IsModified on a file", file, [](Folder& f) { f.IsModified(); }, 1002, "Folder::IsModified"},
        {"GetChanges on a file", file,
         [](Folder& f) {
             std::vector<FilePathSpec> a, r;
             f.GetChanges(a, r);
         },
         1002, "Folder::GetChanges"},
        {"BuildFileList on a missing path", missing, [](Folder& f) { f.BuildFileList(); }, 1000,
         "FilePathSpec::IsFolder"},
        {"FolderList of a missing path", missing, [](Folder& f) { f.FolderList(); }, 1601, "Folder::FolderList"},
        {"FolderDate of a missing path", missing, [](Folder& f) { f.FolderDate(); }, 1601, "Folder::FolderDate"},
        {"Create of an empty path", "", [](Folder& f) { f.Create(); }, 1602, "Folder::Create"},
        {"Remove of an empty path", "", [](Folder& f) { f.Remove(); }, 1602, "Folder::Remove"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder{FilePathSpec(c.path)};
        auto [code, origin] = OrxFailure([&] { c.call(folder); });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(origin, c.origin);
    }
}

TEST_F(FolderTest, AFolderThatVanishesWhileListedFails1601) {
    Add("a.tif");
    Folder folder{FilePathSpec(scratch_.Path())};
    folder.BuildFileList();
    Platform::ScopedFsFault vanished(Platform::FsOp::kOpen, ENOENT, scratch_.Path());
    std::vector<FilePathSpec> added, removed;
    auto [code, origin] = OrxFailure([&] { folder.GetChanges(added, removed); });
    EXPECT_EQ(code, 1601);
    EXPECT_EQ(origin, "Folder::FolderList");
    EXPECT_EQ(Names(folder.GetFileList()), (std::vector<std::string>{"a.tif"}));
}

TEST_F(FolderTest, CreateAndRemove) {
    Folder existing{FilePathSpec(scratch_.Path())};
    EXPECT_TRUE(existing.Create());
    Folder orphan{FilePathSpec(Path("no/such/parent"))};
    EXPECT_FALSE(orphan.Create());
    // A file where the folder should be is no success: the caller would write into it next.
    Add("taken");
    Folder blocked{FilePathSpec(Path("taken"))};
    EXPECT_FALSE(blocked.Create());
    EXPECT_EQ(ScratchFolder::Read(Path("taken")), "x");
    Folder fresh{FilePathSpec(Path("fresh"))};
    EXPECT_TRUE(fresh.Create());
    EXPECT_TRUE(FilePathSpec(Path("fresh")).IsFolder());
    Add("fresh/inside");
    EXPECT_FALSE(fresh.Remove());  // not empty
    Delete("fresh/inside");
    EXPECT_TRUE(fresh.Remove());
    EXPECT_FALSE(ScratchFolder::Exists(Path("fresh")));
    EXPECT_TRUE(fresh.GetOption());
    fresh.SetOption(false);
    EXPECT_FALSE(fresh.GetOption());
}

TEST_F(FolderTest, IsModifiedComparesWithoutStoring) {
    Add("a.tif");
    Folder folder{FilePathSpec(scratch_.Path())};
    folder.BuildFileList();
    EXPECT_FALSE(folder.IsModified());
    Add("b.tif");
    EXPECT_TRUE(folder.IsModified());
    EXPECT_TRUE(folder.IsModified());
    EXPECT_EQ(Names(folder.GetFileList()), (std::vector<std::string>{"a.tif"}));
}

TEST_F(FolderTest, ChangesSinceTheStoredList) {
    Add("a.tif");
    Add("b.tif");
    Folder folder{FilePathSpec(scratch_.Path())};
    // Before any BuildFileList every entry is new.
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {"a.tif", "b.tif"}, {}}));
    EXPECT_EQ(ChangesOf(folder), (Changes{false, {}, {}}));

    Add("c.tif");
    Delete("a.tif");
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {"c.tif"}, {"a.tif"}}));
    EXPECT_EQ(Names(folder.GetFileList()), (std::vector<std::string>{"b.tif", "c.tif"}));

    // A case-only rename is neither added nor removed; the list keeps the name as it is now.
    ASSERT_EQ(std::rename(Path("b.tif").c_str(), Path("B.TIF").c_str()), 0);
    EXPECT_EQ(ChangesOf(folder), (Changes{false, {}, {}}));
    EXPECT_EQ(Names(folder.GetFileList()), (std::vector<std::string>{"B.TIF", "c.tif"}));

    Delete("B.TIF");
    Delete("c.tif");
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {}, {"B.TIF", "c.tif"}}));
}

// Names that differ only in case are different files here: each one that comes or goes is
// reported once, and only a case-only rename is no change.
TEST_F(FolderTest, NamesThatDifferOnlyInCaseAreReportedOnceEach) {
    Add("img.tif");
    Folder folder{FilePathSpec(scratch_.Path())};
    folder.BuildFileList();

    Add("IMG.TIF");
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {"IMG.TIF"}, {}}));
    EXPECT_EQ(ChangesOf(folder), (Changes{false, {}, {}}));

    Add("Img.tif");
    Delete("img.tif");
    EXPECT_EQ(ChangesOf(folder), (Changes{false, {}, {}})) << "as many names as before: a case-only rename";
    Add("img.tif");
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {"img.tif"}, {}})) << "the new file, not the renamed one";

    Delete("IMG.TIF");
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {}, {"IMG.TIF"}}));

    // A busy twin is held back by its own name and reported once it is complete.
    busy_ = {Add("IMG.TIF")};
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {}, {}}));
    EXPECT_EQ(Names(folder.GetFileList()), (std::vector<std::string>{"Img.tif", "img.tif"}));
    busy_.clear();
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {"IMG.TIF"}, {}}));
    EXPECT_EQ(ChangesOf(folder), (Changes{false, {}, {}}));
}

TEST_F(FolderTest, AFileStillBeingWrittenIsHeldBackUntilItIsComplete) {
    Add("a.tif");
    Folder folder{FilePathSpec(scratch_.Path())};
    folder.BuildFileList();

    busy_ = {Add("b.tif"), Add("c.tif")};  // two busy files in a row
    Add("d.tif");
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {"d.tif"}, {}}));
    EXPECT_EQ(Names(folder.GetFileList()), (std::vector<std::string>{"a.tif", "d.tif"}));

    busy_.erase(Path("b.tif"));
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {"b.tif"}, {}}));
    busy_.clear();
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {"c.tif"}, {}}));
    EXPECT_EQ(ChangesOf(folder), (Changes{false, {}, {}}));
}

TEST_F(FolderTest, ABusyFileThatTheImagePoolHoldsIsReportedAtOnce) {
    Folder folder{FilePathSpec(scratch_.Path())};
    folder.BuildFileList();
    const std::string held = Add("held.tif");
    busy_ = {held, Add("other.tif")};
    g_poolPaths = {held};
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {"held.tif"}, {}}));

    SetImagePoolContainsHook(nullptr);  // without a pool nothing is held
    EXPECT_FALSE(ImagePoolContains(FilePathSpec(held)));
    EXPECT_EQ(ChangesOf(folder), (Changes{true, {}, {}}));
}

// The same without the test probe: a file this process holds open for writing.
TEST(FolderInUse, AFileOpenForWritingIsHeldBackUntilClosed) {
    ScratchFolder scratch;
    Folder folder{FilePathSpec(scratch.Path())};
    folder.BuildFileList();
    Platform::FileHandle writer = Platform::CreateFile(scratch / "writing.tif", Platform::FileAccess::kWrite,
                                                       Platform::FileDisposition::kCreateNew);
    ASSERT_TRUE(writer.IsValid());
    std::vector<FilePathSpec> added, removed;
    EXPECT_TRUE(folder.GetChanges(added, removed));
    EXPECT_TRUE(added.empty());
    ASSERT_TRUE(Platform::CloseHandle(writer));
    EXPECT_TRUE(folder.GetChanges(added, removed));
    EXPECT_EQ(Names(added), (std::vector<std::string>{"writing.tif"}));
}

}  // namespace
