// The writers on file systems that lack a step of a write (no hard links, no rename that never
// replaces, no modes, no times, no flush): each step is taken as not offered, every file still
// lands whole and nothing is ever replaced that was not to be; and what a writer cut off on such
// a file system leaves is taken by the next write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/ReplacementFile.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/LackingFileSystems.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using Platform::ReplacementFile;
using Placement = ReplacementFile::Placement;

bool WriteWhole(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// Writes `bytes` for `target` and puts the file in place; the Win32 code of the failure, or 0.
uint32_t PlaceBytes(const std::string& target, const std::string& bytes, Placement placement) {
    ReplacementFile::Failure failure;
    auto file = ReplacementFile::Begin(target, placement, failure);
    if (file) {
        EXPECT_TRUE(WriteWhole(file->Fd(), bytes));
        file->Commit(failure);
    }
    return failure.win32Error;
}

int CountScratchFiles(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += ReplacementFile::IsScratchName(entry.path().filename().string()) ? 1 : 0;
    return count;
}

TEST(LackingFileSystem, EveryWriterPutsItsFileInPlaceAndReplacesNothingElse) {
    using Platform::GetLastError;
    for (const testsupport::LackingFileSystem& kind : testsupport::LackingFileSystems()) {
        SCOPED_TRACE(kind.name);
        ScratchFolder folder;
        folder.Write("source", "copied bytes");
        folder.Write("taken", "the photographer's");
        folder.Write("old", "old");
        folder.Write("moving", "moved bytes");
        folder.Write("renamed", "renamed bytes");
        const testsupport::ScopedLacks lacks(kind);

        EXPECT_EQ(PlaceBytes(folder / "new", "new", Placement::kNeverReplace), 0u);
        EXPECT_EQ(PlaceBytes(folder / "old", "replaced", Placement::kReplace), 0u);
        EXPECT_EQ(PlaceBytes(folder / "taken", "never", Placement::kNeverReplace), Platform::kErrorFileExists);
        {
            // A file that comes to the free name while the file is written is kept.
            ReplacementFile::Failure failure;
            auto file = ReplacementFile::Begin(folder / "arriving", Placement::kNeverReplace, failure);
            EXPECT_TRUE(file && WriteWhole(file->Fd(), "never")) << failure.words;
            folder.Write("arriving", "arrived");
            EXPECT_TRUE(file && !file->Commit(failure));
            EXPECT_EQ(failure.win32Error, Platform::kErrorFileExists) << failure.words;
        }
        EXPECT_TRUE(Platform::CopyFile(folder / "source", folder / "copy")) << GetLastError();
        EXPECT_FALSE(Platform::CopyFile(folder / "source", folder / "taken"));
        EXPECT_EQ(GetLastError(), Platform::kErrorFileExists);
        EXPECT_TRUE(Platform::RenameNoReplace(folder / "renamed", folder / "renamed2")) << GetLastError();
        EXPECT_FALSE(Platform::RenameNoReplace(folder / "source", folder / "taken"));
        EXPECT_EQ(GetLastError(), Platform::kErrorAlreadyExists);
        EXPECT_TRUE(Platform::MoveNoReplace(folder / "moving", folder / "moved")) << GetLastError();
        EXPECT_FALSE(Platform::MoveNoReplace(folder / "source", folder / "taken"));
        EXPECT_GT(lacks.Hits(), 0);

        const testsupport::FolderSnapshot expected = {
            {"arriving", testsupport::DigestOf(std::string("arrived"))},
            {"copy", testsupport::DigestOf(std::string("copied bytes"))},
            {"moved", testsupport::DigestOf(std::string("moved bytes"))},
            {"new", testsupport::DigestOf(std::string("new"))},
            {"old", testsupport::DigestOf(std::string("replaced"))},
            {"renamed2", testsupport::DigestOf(std::string("renamed bytes"))},
            {"source", testsupport::DigestOf(std::string("copied bytes"))},
            {"taken", testsupport::DigestOf(std::string("the photographer's"))},
        };
        EXPECT_EQ(testsupport::SnapshotOf(folder.Path()), expected) << "every file whole, no scratch file left";
    }
}

// Where a file system has neither hard links nor a rename that never replaces, a writer killed
// between its claim of the name and its rename leaves an empty file under the name (and its
// whole scratch file): the next write to the name takes that claim and sweeps the scratch file.
// Nothing that could be anything else is ever taken: an empty file someone holds, an empty file
// of two names, a file with bytes, and an empty file where hard links are offered (where no
// writer claims a name) all stay.
TEST(LackingFileSystem, TheClaimOfAKilledWriterIsTakenByTheNextWriteAndNothingElseIs) {
    const testsupport::LackingFileSystem& exfat = testsupport::LackingFileSystemNamed("exFAT through FUSE");
    ASSERT_TRUE(exfat.claims);
    {
        ScratchFolder folder;
        const std::string target = folder / "picture.jpg";
        {
            const testsupport::ScopedLacks lacks(exfat);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ReplacementFile::SetStepObserverForTesting([](ReplacementFile::Step step) {
                    if (step == ReplacementFile::Step::kClaimed) ::kill(::getpid(), SIGKILL);
                });
                PlaceBytes(target, "killed", Placement::kNeverReplace);
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            EXPECT_EQ(ScratchFolder::Read(target), "") << "only an empty claim stands under the name";
            EXPECT_TRUE(ReplacementFile::IsLeftClaim(target));
            EXPECT_EQ(CountScratchFiles(folder.Path()), 1);
            EXPECT_EQ(PlaceBytes(target, "whole", Placement::kNeverReplace), 0u);
        }
        EXPECT_EQ(testsupport::SnapshotOf(folder.Path()),
                  (testsupport::FolderSnapshot{{"picture.jpg", testsupport::DigestOf(std::string("whole"))}}));
    }

    struct Case {
        const char* what;
        bool lacking;
        std::function<void(const ScratchFolder&)> make;  // what stands at "picture.jpg"
    };
    static int heldFd = -1;
    const Case cases[] = {
        {"an empty file someone holds", true,
         [](const ScratchFolder& folder) {
             heldFd = ::open((folder / "picture.jpg").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
             struct flock lock {};
             lock.l_type = F_WRLCK;
             lock.l_whence = SEEK_SET;
             ASSERT_EQ(::fcntl(heldFd, F_OFD_SETLK, &lock), 0);
         }},
        {"an empty file of two names", true,
         [](const ScratchFolder& folder) {
             folder.Write("picture.jpg", "");
             ASSERT_EQ(::link((folder / "picture.jpg").c_str(), (folder / "backup.jpg").c_str()), 0);
         }},
        {"a file with bytes", true, [](const ScratchFolder& folder) { folder.Write("picture.jpg", "x"); }},
        {"an empty file where hard links are offered", false,
         [](const ScratchFolder& folder) { folder.Write("picture.jpg", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        folder.Write("mover", "bytes of their own");
        c.make(folder);
        const testsupport::FolderSnapshot before = testsupport::SnapshotOf(folder.Path());
        {
            std::unique_ptr<testsupport::ScopedLacks> lacks;
            if (c.lacking) lacks = std::make_unique<testsupport::ScopedLacks>(exfat);
            EXPECT_EQ(PlaceBytes(folder / "picture.jpg", "new", Placement::kNeverReplace), Platform::kErrorFileExists);
            EXPECT_FALSE(Platform::RenameNoReplace(folder / "mover", folder / "picture.jpg"));
        }
        EXPECT_EQ(testsupport::SnapshotOf(folder.Path()), before);
        if (heldFd >= 0) ::close(heldFd);
        heldFd = -1;
    }
}

// A rename refused with EPERM (a folder's sticky bit, an immutable file) is the failure it is,
// not a file system without hard links: RenameNoReplace takes no other road, claims no name, and
// nothing comes to the name.
TEST(LackingFileSystem, ARenameRefusedWithEpermIsAFailureNotALackOfLinks) {
    static bool claimed = false;
    ReplacementFile::SetStepObserverForTesting([](ReplacementFile::Step step) {
        if (step == ReplacementFile::Step::kClaimed) claimed = true;
    });
    ScratchFolder folder;
    folder.Write("mover", "bytes of their own");
    const testsupport::FolderSnapshot before = testsupport::SnapshotOf(folder.Path());
    {
        const Platform::ScopedFsFault refused(Platform::FsOp::kRenameNoReplace, EPERM);
        EXPECT_FALSE(Platform::RenameNoReplace(folder / "mover", folder / "picture.jpg"));
        EXPECT_EQ(Platform::GetLastError(), Platform::kErrorAccessDenied);
        EXPECT_EQ(refused.Hits(), 1);
    }
    ReplacementFile::SetStepObserverForTesting(nullptr);
    EXPECT_FALSE(claimed);
    EXPECT_EQ(testsupport::SnapshotOf(folder.Path()), before);
}

// A folder cannot be renamed over a claim: it keeps the answer that it cannot be linked, and
// nothing comes to the new name.
TEST(LackingFileSystem, AFolderIsNotRenamedOverAClaim) {
    ScratchFolder folder;
    folder.MakeFolder("shoot");
    folder.Write("shoot/picture.jpg", "bytes");
    const testsupport::ScopedLacks lacks(testsupport::LackingFileSystemNamed("exFAT through FUSE"));
    EXPECT_FALSE(Platform::RenameNoReplace(folder / "shoot", folder / "renamed"));
    EXPECT_FALSE(ScratchFolder::Exists(folder / "renamed"));
    EXPECT_EQ(ScratchFolder::Read(folder / "shoot/picture.jpg"), "bytes");
}

}  // namespace
