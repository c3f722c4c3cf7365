#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/ReplacementFile.h"
#include "platform/ScopedFreeSpaceProbe.h"
#include "platform/ScopedInUseProbe.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/ScratchFolder.h"

using namespace Platform;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { SetLastError(0); }
    ScratchFolder scratch_;
};

TEST_F(FileSystemTest, RenameAndMoveRefuseAnExistingTarget) {
    const std::string a = scratch_.Write("a", "first");
    const std::string b = scratch_.Write("b", "second");
    struct Case {
        const char* name;
        bool (*call)(const std::string&, const std::string&);
    } cases[] = {{"rename", RenameNoReplace}, {"move", MoveNoReplace}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(c.call(a, b));
        EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(ScratchFolder::Read(a), "first");
    EXPECT_EQ(ScratchFolder::Read(b), "second");
}

TEST_F(FileSystemTest, RenameFailuresTellMissingFileFromMissingFolder) {
    const std::string a = scratch_.Write("a", "x");
    EXPECT_FALSE(RenameNoReplace(scratch_ / "none", scratch_ / "c"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(RenameNoReplace(a, scratch_ / "none/c"));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST_F(FileSystemTest, MoveAcrossVolumesKeepsModeAndTime) {
    const std::string a = scratch_.Write("a", std::string(70000, 'q'));
    ASSERT_EQ(chmod(a.c_str(), 0604), 0);
    const timespec times[2] = {{1100000000, 0}, {1200000000, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    ScopedFsFault otherVolume(FsOp::kRename, EXDEV, a);
    ASSERT_TRUE(MoveNoReplace(a, scratch_ / "moved"));
    struct stat st {};
    ASSERT_EQ(stat((scratch_ / "moved").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 500);
    EXPECT_FALSE(ScratchFolder::Exists(a));
}

TEST_F(FileSystemTest, MoveAcrossVolumesThatCannotCopyKeepsTheSource) {
    const std::string a = scratch_.Write("a", "keep");
    ScopedFsFault otherVolume(FsOp::kRename, EXDEV, a);
    ScopedFsFault diskFull(FsOp::kCopyData, ENOSPC, a);
    EXPECT_FALSE(MoveNoReplace(a, scratch_ / "moved"));
    EXPECT_EQ(GetLastError(), kErrorNotSameDevice);
    EXPECT_EQ(ScratchFolder::Read(a), "keep");
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "moved"));
}

TEST_F(FileSystemTest, CopyCreatesItsTargetExclusively) {
    const std::string a = scratch_.Write("a", "source");
    const std::string b = scratch_.Write("b", "target");
    struct Case {
        std::string from;
        std::string to;
        bool failIfExists;
        uint32_t error;
    } cases[] = {
        {a, b, true, kErrorFileExists},
        {a, b, false, kErrorFileExists},  // never a replace, whatever the flag
        {a, a, false, kErrorFileExists},
        {scratch_ / "none", scratch_ / "c", true, kErrorFileNotFound},
        {a, scratch_ / "none/c", true, kErrorPathNotFound},
        {scratch_.Path(), scratch_ / "c", true, kErrorAccessDenied},  // a folder is no file to copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        SetLastError(0);
        EXPECT_FALSE(CopyFile(c.from, c.to, c.failIfExists));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(ScratchFolder::Read(a), "source");
    EXPECT_EQ(ScratchFolder::Read(b), "target");
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "c"));
}

TEST_F(FileSystemTest, CopyKeepsBytesModeAndTime) {
    std::string bytes(300000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
    const std::string a = scratch_.Write("a", bytes);
    ASSERT_EQ(chmod(a.c_str(), 0444), 0);
    const timespec times[2] = {{1300000000, 0}, {1400000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    ASSERT_TRUE(CopyFile(a, scratch_ / "b"));
    EXPECT_EQ(ScratchFolder::Read(scratch_ / "b"), bytes);
    struct stat st {};
    ASSERT_EQ(stat((scratch_ / "b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);
}

TEST_F(FileSystemTest, FailedCopyRemovesThePartialTarget) {
    const std::string a = scratch_.Write("a", std::string(1000, 'x'));
    struct Case {
        FsOp op;
        int err;
        int skip;
        uint32_t error;
    } cases[] = {
        {FsOp::kCopyData, ENOSPC, 0, kErrorDiskFull},
        {FsOp::kCopyData, ENOSPC, 1, kErrorDiskFull},  // after the data went over
        {FsOp::kCopyData, EIO, 1, kErrorGenFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        ScopedFsFault fault(c.op, c.err, {}, 1, c.skip);
        EXPECT_FALSE(CopyFile(a, scratch_ / "b"));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(fault.Hits(), 1);
        EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "b"));
    }
}

// The copy is written beside its target and given the name only once whole: a file that comes
// to the name while it is written stays, the copy fails with 80, and nothing of it stays.
TEST_F(FileSystemTest, ACopyKeepsAFileThatComesToItsTargetMeanwhile) {
    const std::string a = scratch_.Write("a", std::string(1000, 'x'));
    static std::string arriving;
    arriving = scratch_ / "b";
    const testsupport::FolderSnapshot before = testsupport::SnapshotOf(scratch_.Path());
    ReplacementFile::SetStepObserverForTesting([](ReplacementFile::Step step) {
        if (step == ReplacementFile::Step::kCommitting) std::ofstream(arriving) << "arrived";
    });
    EXPECT_FALSE(CopyFile(a, arriving));
    ReplacementFile::SetStepObserverForTesting(nullptr);
    EXPECT_EQ(GetLastError(), kErrorFileExists);
    EXPECT_EQ(ScratchFolder::Read(arriving), "arrived");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.Path()), {}), 2) << "nothing of the copy";
    EXPECT_EQ(testsupport::AddedKeepingTheRest(before, testsupport::SnapshotOf(scratch_.Path())),
              std::vector<std::string>{"b"})
        << "the source as it was, and the file that came";
}

TEST_F(FileSystemTest, DeleteFile) {
    const std::string a = scratch_.Write("a", "x");
    EXPECT_TRUE(DeleteFile(a));
    EXPECT_FALSE(ScratchFolder::Exists(a));
    EXPECT_FALSE(DeleteFile(a));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(DeleteFile(scratch_.Path()));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_TRUE(ScratchFolder::Exists(scratch_.Path()));
}

TEST_F(FileSystemTest, FreeBytes) {
    EXPECT_TRUE(FreeBytesAvailable(scratch_.Path()).has_value());
    EXPECT_FALSE(FreeBytesAvailable(scratch_ / "none").has_value());
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(FileSystemTest, FreeSpaceProbeCanBeReplaced) {
    std::vector<std::string> asked;
    {
        ScopedFreeSpaceProbe probe([&](const std::string& path) -> std::optional<uint64_t> {
            asked.push_back(path);
            if (path == "/failing") return std::nullopt;
            return 4096;
        });
        EXPECT_EQ(FreeBytesAvailable(scratch_.Path()), std::optional<uint64_t>(4096));
        EXPECT_FALSE(FreeBytesAvailable("/failing").has_value());
    }
    EXPECT_FALSE(FreeBytesAvailable(scratch_ / "none").has_value()) << "the real probe is back";
    EXPECT_EQ(asked, (std::vector<std::string>{scratch_.Path(), "/failing"}));
}

TEST_F(FileSystemTest, InUseProbeSeesWritersOnly) {
    const std::string a = scratch_.Write("a", "x");
    const int reader = open(a.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    const bool leases = fcntl(reader, F_SETLEASE, F_RDLCK) == 0;
    if (leases) fcntl(reader, F_SETLEASE, F_UNLCK);
    if (!leases) {
        close(reader);
        GTEST_SKIP() << "this file system refuses leases";
    }
    EXPECT_FALSE(IsOpenForWriting(a));
    EXPECT_FALSE(IsOpenForWriting(scratch_ / "none"));
    const int writer = open(a.c_str(), O_WRONLY);
    SetLastError(0);
    EXPECT_TRUE(IsOpenForWriting(a));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    close(writer);
    close(reader);
    EXPECT_FALSE(IsOpenForWriting(a));

    struct sigaction current {};
    sigaction(SIGIO, nullptr, &current);
    EXPECT_NE(current.sa_handler, SIG_DFL) << "a lease broken during the probe must not end the process";
}

TEST_F(FileSystemTest, InUseProbeSeesOpenFileDescriptionWriteLocks) {
    const std::string a = scratch_.Write("a", "x");
    const int locker = open(a.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(locker, F_OFD_SETLK, &lock), 0);
    EXPECT_TRUE(IsOpenForWriting(a));
    close(locker);
}

TEST_F(FileSystemTest, InUseProbeCanBeReplaced) {
    std::vector<std::string> asked;
    {
        ScopedInUseProbe probe([&](const std::string& path) {
            asked.push_back(path);
            return path == "/busy";
        });
        EXPECT_TRUE(IsOpenForWriting("/busy"));
        EXPECT_FALSE(IsOpenForWriting("/idle"));
    }
    EXPECT_FALSE(IsOpenForWriting("/busy"));
    EXPECT_EQ(asked, (std::vector<std::string>{"/busy", "/idle"}));
}

TEST_F(FileSystemTest, BirthTimeOrModificationTime) {
    const std::string a = scratch_.Write("a", "x");
    const auto born = BirthTime(a);
    ASSERT_TRUE(born.has_value());
    EXPECT_GT(*born, 1600000000);
    EXPECT_FALSE(BirthTime(scratch_ / "none").has_value());
}

TEST_F(FileSystemTest, AttributesFollowTheOwnersWriteBit) {
    const std::string a = scratch_.Write("a", "x");
    ASSERT_EQ(chmod(a.c_str(), 0666), 0);
    EXPECT_EQ(GetFileAttributes(a), kFileAttributeNormal);
    EXPECT_EQ(GetFileAttributes(scratch_.Path()), kFileAttributeDirectory);
    EXPECT_EQ(GetFileAttributes(scratch_ / "none"), kInvalidFileAttributes);

    ASSERT_TRUE(SetFileAttributes(a, kFileAttributeReadOnly));
    struct stat st {};
    stat(a.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << "read-only takes every write bit";
    EXPECT_EQ(GetFileAttributes(a), kFileAttributeReadOnly);
    EXPECT_FALSE(IsWritable(a));

    ASSERT_TRUE(SetFileAttributes(a, kFileAttributeNormal));
    stat(a.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "clearing it gives back the owner's write bit only";
    EXPECT_TRUE(IsWritable(a));

    ScopedFsFault refused(FsOp::kChmod, EPERM, a);
    EXPECT_FALSE(SetFileAttributes(a, kFileAttributeReadOnly));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

TEST_F(FileSystemTest, ListFolderSortsAndFiltersByExtension) {
    for (const char* name : {"b.tif", "A.TIF", "c.Tif", "d.tiff", "tif", "e.jpg", ".hidden.tif"})
        scratch_.Write(name, "x");
    scratch_.MakeFolder("sub.tif");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"", {".hidden.tif", "A.TIF", "b.tif", "c.Tif", "d.tiff", "e.jpg", "sub.tif", "tif"}},
        {"*.*", {".hidden.tif", "A.TIF", "b.tif", "c.Tif", "d.tiff", "e.jpg", "sub.tif", "tif"}},
        {"*.tif", {".hidden.tif", "A.TIF", "b.tif", "c.Tif", "sub.tif"}},
        {"*.JPG", {"e.jpg"}},
        {"*.raw", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto names = ListFolder(scratch_.Path(), c.pattern);
        ASSERT_TRUE(names.has_value());
        EXPECT_EQ(*names, c.names);
    }
    EXPECT_FALSE(ListFolder(scratch_ / "none").has_value());
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(ListFolder(scratch_ / "b.tif").has_value());
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST_F(FileSystemTest, VolumeOfAPathInTheRealMountTable) {
    const VolumeInfo root = VolumeOf("/");
    EXPECT_EQ(root.mountPoint, "/");
    EXPECT_NE(root.driveType, kDriveNoRootDir);
    const VolumeInfo missing = VolumeOf(scratch_ / "none/deeper/x.tif");
    EXPECT_EQ(missing.mountPoint, VolumeOf(scratch_.Path()).mountPoint) << "the nearest existing folder decides";
}

TEST_F(FileSystemTest, StreamsAreCloseOnExecAndCloseFaultsStillClose) {
    const std::string a = scratch_.Write("a", "x");
    FILE* stream = OpenStream(a, "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(fcntl(fileno(stream), F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(CloseStream(stream, a), 0);

    stream = OpenStream(a, "rb");
    ScopedFsFault fault(FsOp::kClose, EIO, a);
    EXPECT_EQ(CloseStream(stream, a), EOF);  // LeakSanitizer sees a stream left open
    EXPECT_EQ(GetLastError(), kErrorGenFailure);

    ScopedFsFault refused(FsOp::kOpen, EACCES, a);
    EXPECT_EQ(OpenStream(a, "rb"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_EQ(OpenStream(scratch_ / "none", "rb"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST(ScopedFsFaultTest, CountsSkipsAndPaths) {
    ScopedFsFault fault(FsOp::kUnlink, EBUSY, "/x", 2, 1);
    EXPECT_EQ(FsCallError(FsOp::kUnlink, "/y"), 0);
    EXPECT_EQ(FsCallError(FsOp::kRename, "/x"), 0);
    EXPECT_EQ(FsCallError(FsOp::kUnlink, "/x"), 0);  // skipped
    EXPECT_EQ(FsCallError(FsOp::kUnlink, "/x"), EBUSY);
    EXPECT_EQ(FsCallError(FsOp::kUnlink, "/a", "/x"), EBUSY);  // either path of a two-path call
    EXPECT_EQ(FsCallError(FsOp::kUnlink, "/x"), 0);
    EXPECT_EQ(fault.Hits(), 2);
}

}  // namespace
