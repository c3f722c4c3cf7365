// The one way both picture writers put a file in place: what each kind of target gets, the
// scratch files a killed writer leaves and the sweep of the next write, which takes only
// files of its own pattern that no process holds.
#include "platform/ReplacementFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/LastError.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using Platform::ReplacementFile;

std::vector<std::string> ScratchNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (ReplacementFile::IsScratchName(name)) names.push_back(name);
    }
    return names;
}

bool WriteAll(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// Writes `bytes` for `target` and puts the file in place; the failure when it could not.
ReplacementFile::Failure Replace(const std::string& target, const std::string& bytes,
                                 ReplacementFile::Placement placement = ReplacementFile::Placement::kReplace) {
    ReplacementFile::Failure failure;
    auto file = ReplacementFile::Begin(target, placement, failure);
    if (!file) return failure;
    EXPECT_TRUE(WriteAll(file->Fd(), bytes));
    file->Commit(failure);
    return failure;
}

TEST(ReplacementFile, EachKindOfTargetGetsWhatThePolicySays) {
    using Placement = ReplacementFile::Placement;
    struct Case {
        const char* label;
        std::function<void(const ScratchFolder&)> make;  // what stands at "target"
        Placement placement;
        uint32_t error;      // 0: the new bytes are put in place
        const char* words;   // of the refusal, after the target's path
        const char* holder;  // the name that holds the new bytes
        const char* kept;    // a name that keeps "old", or empty
    };
    const auto old = [](const ScratchFolder& f, const char* name) { f.Write(name, "old"); };
    const Case cases[] = {
        {"nothing", [](const ScratchFolder&) {}, Placement::kReplace, 0, "", "target", ""},
        {"nothing, never replacing", [](const ScratchFolder&) {}, Placement::kNeverReplace, 0, "", "target", ""},
        {"a regular file", [&](const ScratchFolder& f) { old(f, "target"); }, Placement::kReplace, 0, "", "target", ""},
        {"a regular file, never replacing", [&](const ScratchFolder& f) { old(f, "target"); }, Placement::kNeverReplace,
         Platform::kErrorFileExists, "\" exists and is not replaced; nothing was written", "", "target"},
        {"a read-only file",
         [&](const ScratchFolder& f) {
             old(f, "target");
             ASSERT_EQ(::chmod((f / "target").c_str(), 0444), 0);
         },
         Placement::kReplace, Platform::kErrorAccessDenied, "\" is read-only; nothing was written", "", "target"},
        {"a link to a read-only file",
         [&](const ScratchFolder& f) {
             old(f, "stored");
             ASSERT_EQ(::chmod((f / "stored").c_str(), 0444), 0);
             ASSERT_EQ(::symlink("stored", (f / "target").c_str()), 0);
         },
         Placement::kReplace, Platform::kErrorAccessDenied, "\" is read-only; nothing was written", "", "stored"},
        {"a hard-linked file",
         [&](const ScratchFolder& f) {
             old(f, "other");
             ASSERT_EQ(::link((f / "other").c_str(), (f / "target").c_str()), 0);
         },
         Placement::kReplace, 0, "", "target", "other"},
        {"a symbolic link",
         [&](const ScratchFolder& f) {
             old(f, "stored");
             ASSERT_EQ(::symlink("stored", (f / "target").c_str()), 0);
         },
         Placement::kReplace, 0, "", "stored", ""},
        {"a symbolic link, never replacing",
         [&](const ScratchFolder& f) { ASSERT_EQ(::symlink("nowhere", (f / "target").c_str()), 0); },
         Placement::kNeverReplace, Platform::kErrorFileExists, "\" exists and is not replaced; nothing was written", "",
         ""},
        {"a named pipe", [](const ScratchFolder& f) { ASSERT_EQ(::mkfifo((f / "target").c_str(), 0644), 0); },
         Placement::kReplace, Platform::kErrorAccessDenied,
         "\" is a named pipe, not a regular file; nothing was written", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder folder;
        c.make(folder);
        const std::string target = folder / "target";
        const ReplacementFile::Failure failure = Replace(target, "new", c.placement);
        EXPECT_EQ(failure.win32Error, c.error);
        if (c.error != 0) {
            EXPECT_EQ(failure.words, "the target \"" + target + c.words);
        } else {
            EXPECT_EQ(ScratchFolder::Read(folder / c.holder), "new");
        }
        if (*c.kept != '\0') {
            EXPECT_EQ(ScratchFolder::Read(folder / c.kept), "old");
        }
        EXPECT_TRUE(ScratchNamesIn(folder.Path()).empty());
    }
}

// Something that comes to the target while the file is written: a file, where nothing may be
// replaced, wins; a read-only file is not replaced either.
TEST(ReplacementFile, WhatComesToTheTargetMeanwhileIsKept) {
    for (const bool neverReplace : {true, false}) {
        SCOPED_TRACE(neverReplace ? "never replacing" : "replacing");
        ScratchFolder folder;
        const std::string target = folder / "target";
        ReplacementFile::Failure failure;
        auto file = ReplacementFile::Begin(
            target, neverReplace ? ReplacementFile::Placement::kNeverReplace : ReplacementFile::Placement::kReplace,
            failure);
        ASSERT_TRUE(file) << failure.words;
        ASSERT_TRUE(WriteAll(file->Fd(), "new"));
        folder.Write("target", "arrived");
        if (!neverReplace) {
            ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
        }
        EXPECT_FALSE(file->Commit(failure));
        EXPECT_EQ(failure.win32Error, neverReplace ? Platform::kErrorFileExists : Platform::kErrorAccessDenied);
        EXPECT_EQ(ScratchFolder::Read(target), "arrived");
        EXPECT_TRUE(ScratchNamesIn(folder.Path()).empty());
    }
}

// Putting the file in place meets a file system that refuses a step: one without hard links
// (FAT answers the link with EPERM) gets the file by a rename that never replaces, which still
// keeps a file that came meanwhile; one that cannot flush (EINVAL) keeps the file as durable as
// it can be; a flush of the file that fails leaves the target as it was; a folder that cannot
// be flushed once the file has a free name takes the file away again, and one whose replaced
// file is gone leaves the new file in place, with the failure all the same.
TEST(ReplacementFile, AStepTheFileSystemRefusesGivesTheFileOrTheOldState) {
    using Placement = ReplacementFile::Placement;
    using Platform::FsOp;
    struct Case {
        const char* label;
        Placement placement;
        FsOp op;
        int err;
        int skip;             // calls of `op` that pass first
        bool comesMeanwhile;  // a file comes to the free name while the file is written
        uint32_t error;
        const char* now;  // what the target holds afterwards ("" for nothing)
    };
    const Case cases[] = {
        {"no hard links", Placement::kNeverReplace, FsOp::kRename, EPERM, 0, false, 0, "new"},
        {"no hard links, a file came", Placement::kNeverReplace, FsOp::kRename, EPERM, 0, true,
         Platform::kErrorFileExists, "arrived"},
        {"the file cannot be flushed here", Placement::kNeverReplace, FsOp::kSync, EINVAL, 0, false, 0, "new"},
        {"the folder cannot be flushed here", Placement::kReplace, FsOp::kSync, EINVAL, 1, false, 0, "new"},
        {"the file's flush fails", Placement::kReplace, FsOp::kSync, EIO, 0, false, 31, "old"},
        {"the file system turned read-only", Placement::kNeverReplace, FsOp::kSync, EROFS, 0, false,
         Platform::kErrorAccessDenied, ""},
        {"the folder's flush fails for a free name", Placement::kNeverReplace, FsOp::kSync, EIO, 1, false, 31, ""},
        {"the folder's flush fails for a replaced file", Placement::kReplace, FsOp::kSync, EIO, 1, false, 31, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder folder;
        const std::string target = folder / "target";
        if (c.placement == Placement::kReplace) folder.Write("target", "old");
        ReplacementFile::Failure failure;
        auto file = ReplacementFile::Begin(target, c.placement, failure);
        ASSERT_TRUE(file) << failure.words;
        ASSERT_TRUE(WriteAll(file->Fd(), "new"));
        if (c.comesMeanwhile) folder.Write("target", "arrived");
        {
            Platform::ScopedFsFault refused(c.op, c.err, {}, 1, c.skip);
            EXPECT_EQ(file->Commit(failure), c.error == 0) << failure.words;
            EXPECT_EQ(refused.Hits(), 1);
        }
        EXPECT_EQ(failure.win32Error, c.error) << failure.words;
        EXPECT_EQ(ScratchFolder::Exists(target) ? ScratchFolder::Read(target) : "", c.now);
        EXPECT_TRUE(ScratchNamesIn(folder.Path()).empty());
    }
}

TEST(ReplacementFile, TheFolderIsNamedWhenNoFileCanBeMadeThere) {
    ScratchFolder folder;
    ReplacementFile::Failure failure;
    EXPECT_FALSE(ReplacementFile::Begin(folder / "missing/target", ReplacementFile::Placement::kReplace, failure));
    EXPECT_EQ(failure.words, "the folder \"" + folder / "missing" + "\" does not exist; nothing was written");
}

TEST(ReplacementFile, OnlyNamesOfItsOwnPatternCount) {
    for (const char* name : {".IMG_0001.tif.~txA1b2C3", ".x.~tx000000", ".~tx.~txzzzzzz"}) {
        EXPECT_TRUE(ReplacementFile::IsScratchName(name)) << name;
    }
    for (const char* name : {".IMG_0001.tif.backup", ".~txA1b2C3", "x.~txA1b2C3", ".x.~txA1b2C", ".x.~txA1b2C!",
                             ".x.~TXA1b2C3", ".x.~txA1b2C3.tif", ".~0123456789.tmp"}) {
        EXPECT_FALSE(ReplacementFile::IsScratchName(name)) << name;
    }
}

// A writer killed at each step: the target shows the old bytes or the whole new ones, and the
// next file begun in the folder takes away what the killed one left. A file another process
// is still writing, and files of other names, stay.
TEST(ReplacementFile, AKilledWriterLeavesTheOldOrTheNewFileAndTheNextWriteSweeps) {
    using Step = ReplacementFile::Step;
    struct Case {
        const char* label;
        ReplacementFile::Placement placement;
        Step killAt;
    };
    const Case cases[] = {
        {"made", ReplacementFile::Placement::kReplace, Step::kMade},
        {"written, not synced", ReplacementFile::Placement::kReplace, Step::kCommitting},
        {"synced", ReplacementFile::Placement::kReplace, Step::kSynced},
        {"renamed", ReplacementFile::Placement::kReplace, Step::kPlaced},
        {"linked", ReplacementFile::Placement::kNeverReplace, Step::kPlaced},
        {"linked, scratch name gone", ReplacementFile::Placement::kNeverReplace, Step::kScratchNameGone},
    };
    static Step killAt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder folder;
        const std::string target = folder / "picture.jpg";
        const bool fresh = c.placement == ReplacementFile::Placement::kNeverReplace;
        if (!fresh) folder.Write("picture.jpg", "old");
        folder.Write(".picture.jpg.backup", "the photographer's own");
        killAt = c.killAt;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ReplacementFile::SetStepObserverForTesting([](Step step) {
                if (step == killAt) ::kill(::getpid(), SIGKILL);
            });
            ReplacementFile::Failure failure;
            auto file = ReplacementFile::Begin(target, c.placement, failure);
            if (!file || !WriteAll(file->Fd(), "new ")) ::_exit(2);
            if (!WriteAll(file->Fd(), "and whole")) ::_exit(2);
            file->Commit(failure);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const std::string now = ScratchFolder::Exists(target) ? ScratchFolder::Read(target) : "(none)";
        EXPECT_TRUE(now == (fresh ? "(none)" : "old") || now == "new and whole") << now;

        // A file another writer holds now is not taken by the sweep.
        ReplacementFile::Failure failure;
        auto held = ReplacementFile::Begin(folder / "other.jpg", ReplacementFile::Placement::kReplace, failure);
        ASSERT_TRUE(held);
        const std::string heldName = held->Path().substr(held->Path().rfind('/') + 1);
        EXPECT_EQ(ReplacementFile::SweepStaleFiles(folder.Path()), 0);
        auto next = ReplacementFile::Begin(folder / "next.jpg", ReplacementFile::Placement::kReplace, failure);
        ASSERT_TRUE(next);
        const std::string nextName = next->Path().substr(next->Path().rfind('/') + 1);
        std::vector<std::string> left = ScratchNamesIn(folder.Path());
        std::sort(left.begin(), left.end());
        std::vector<std::string> expected{heldName, nextName};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected) << "only the files being written stay";
        EXPECT_EQ(ScratchFolder::Read(folder / ".picture.jpg.backup"), "the photographer's own");
        EXPECT_TRUE(ScratchFolder::Exists(target) || fresh);
    }
}

// A writer makes its file and locks it a moment later; a sweep that found the file between the
// two holds it itself, so the writer's lock fails (and it makes another) rather than the sweep
// removing a file its writer holds. A file the process may only write (a write-only target's,
// mode 0200) is locked for writing and swept too; one it may neither read nor write stays.
// CI runs as root, who may open anything: the refused opens are made by the fault scope, as a
// user other than root meets them.
TEST(ReplacementFile, TheSweepHoldsTheFileItRemovesAndTakesWriteOnlyFiles) {
    using Step = ReplacementFile::Step;
    struct Case {
        const char* label;
        mode_t mode;
        int refusedOpens;  // the sweep's opens of the file refused with EACCES
        bool swept;
    };
    const Case cases[] = {
        {"a file that may be read", 0600, 0, true},
        {"a write-only file", 0200, 1, true},
        {"a file that may be neither read nor written", 0600, 2, false},
    };
    static int writersFd;
    static std::atomic<int> writerLocked;  // -1: the sweep held no file
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchFolder folder;
        const std::string made = folder / ".picture.jpg.~txAbC123";
        writersFd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, c.mode);
        ASSERT_GE(writersFd, 0);
        struct stat before {};
        ASSERT_EQ(::fstat(writersFd, &before), 0);
        writerLocked = -1;
        ReplacementFile::SetStepObserverForTesting([](Step step) {
            if (step != Step::kSweepHolds) return;
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            writerLocked = ::fcntl(writersFd, F_OFD_SETLK, &lock) == 0 ? 1 : 0;
        });
        std::unique_ptr<Platform::ScopedFsFault> refused;
        if (c.refusedOpens != 0)
            refused = std::make_unique<Platform::ScopedFsFault>(Platform::FsOp::kOpen, EACCES, made, c.refusedOpens);
        ReplacementFile::Failure failure;
        auto other = ReplacementFile::Begin(folder / "other.jpg", ReplacementFile::Placement::kReplace, failure);
        ReplacementFile::SetStepObserverForTesting(nullptr);
        ASSERT_TRUE(other) << failure.words;
        if (refused) {
            EXPECT_EQ(refused->Hits(), c.refusedOpens);
        }
        struct stat after {};
        const bool stays = ::lstat(made.c_str(), &after) == 0 && after.st_ino == before.st_ino;
        EXPECT_EQ(stays, !c.swept);
        EXPECT_EQ(writerLocked, c.swept ? 0 : -1) << "the writer's lock fails while the sweep holds its file";
        ::close(writersFd);
    }
}

// Writers in several processes, each with several threads, write files into one folder at the
// same time, every Begin sweeping the folder while the others' files are being made: every
// commit lands with its own bytes, and no scratch file stays.
TEST(ReplacementFile, ConcurrentWritersInOneFolderAllLand) {
    constexpr int kProcesses = 4, kThreads = 3, kFiles = 30;
    ScratchFolder folder;
    auto name = [&](int p, int t, int f) {
        return folder / ("p" + std::to_string(p) + "t" + std::to_string(t) + "f" + std::to_string(f) + ".jpg");
    };
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child != 0) {
            children.push_back(child);
            continue;
        }
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int f = 0; f < kFiles; ++f) {
                    const std::string target = name(p, t, f);
                    const ReplacementFile::Failure failure = Replace(target, target);
                    if (failure.win32Error != 0) {
                        ::fprintf(stderr, "%s: %s\n", target.c_str(), failure.words.c_str());
                        ++failed;
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        ::_exit(std::min(failed.load(), 100));
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failed commits: " << WEXITSTATUS(status);
    }
    int landed = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int t = 0; t < kThreads; ++t)
            for (int f = 0; f < kFiles; ++f) landed += ScratchFolder::Read(name(p, t, f)) == name(p, t, f) ? 1 : 0;
    EXPECT_EQ(landed, kProcesses * kThreads * kFiles);
    EXPECT_TRUE(ScratchNamesIn(folder.Path()).empty());
}

}  // namespace
