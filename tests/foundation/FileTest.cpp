#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/File.h"
#include "foundation/OrxErrp.h"
#include "foundation/testing/AllocFailureInjector.h"
#include "platform/DebugOutput.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/support/common/FinishesWithin.h"
#include "tests/support/common/NonRegularEntries.h"
#include "tests/support/common/ScratchFolder.h"

using PictavelCore::File;
using PictavelCore::FilePathSpec;
using Platform::FsOp;
using Platform::ScopedFsFault;

namespace {

struct Thrown {
    int32_t code = 0;
    std::string origin;
};

template <class Action>
Thrown ThrownBy(Action&& action) {
    try {
        action();
    } catch (const OrxErrp& e) {
        return {e->GetCode(), e->GetOrigin()};
    }
    return {};
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A File on a pipe (no name opens one: File::Open refuses what is not a regular file).
class PipeFile : public File {
public:
    using File::File;
    using File::OpenOnDescriptor;
};

class FileTest : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const std::string& bytes = "0123456789") {
        return scratch_.Write(name, bytes);
    }
    static FilePathSpec PathOf(const std::string& path) { return FilePathSpec(path); }

    ScratchFolder scratch_;
};

// Every coded failure, each from the situation that really produces it.
TEST_F(FileTest, EachFailureGivesItsCodeAndOrigin) {
    struct Case {
        const char* scenario;
        std::function<void()> run;
        int32_t code;
        const char* origin;
    };
    const std::string a = Make("a.tif");
    const std::string b = Make("b.tif", "other");
    const std::string sub = scratch_.MakeFolder("sub");
    const std::string readOnly = Make("ro.tif");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);

    const Case cases[] = {
        {"rename into another folder", [&] { File(PathOf(a)).Rename(PathOf(sub + "/a.tif")); }, 1800, "File::Rename"},
        {"rename fails for another reason",
         [&] {
             ScopedFsFault fault(FsOp::kRename, EIO, a);
             File(PathOf(a)).Rename(PathOf(scratch_ / "c.tif"));
         },
         1800, "File::Rename"},
        {"move to the same path in another case", [&] { File(PathOf(a)).Move(PathOf(scratch_ / "A.TIF")); }, 1801,
         "File::Move"},
        {"open a missing file for reading", [&] { File(PathOf(scratch_ / "none")).Open(File::kReadBinary); }, 1802,
         "File::Open"},
        {"open with mode 12", [&] { File(PathOf(a)).Open(12); }, 1802, "File::Open"},
        {"open with mode -1", [&] { File(PathOf(a)).Open(-1); }, 1802, "File::Open"},
        {"close after a buffered write to a full disk",
         [&] {
             File full(PathOf("/dev/full"));
             full.Open(File::kWriteBinary);
             full.Write("x", 1, 1);
             full.Close();
         },
         1803, "File::Close"},
        {"delete a missing file", [&] { File(PathOf(scratch_ / "none")).Delete(); }, 1804, "File::Delete"},
        {"copy onto an existing file", [&] { File(PathOf(a)).Copy(PathOf(b), true); }, 1805, "File::Copy"},
        {"copy onto an existing file without fail-if-exists", [&] { File(PathOf(a)).Copy(PathOf(b), false); }, 1805,
         "File::Copy"},
        {"move an open file",
         [&] {
             File f(PathOf(a));
             f.Open(File::kRead);
             f.Move(PathOf(sub + "/a.tif"));
         },
         1806, "File::Move"},
        {"rename an open file",
         [&] {
             File f(PathOf(a));
             f.Open(File::kRead);
             f.Rename(PathOf(scratch_ / "c.tif"));
         },
         1807, "File::Rename"},
        {"make a missing file writable", [&] { File(PathOf(scratch_ / "none")).MakeWritable(); }, 1808,
         "File::MakeWritable"},
        {"attributes refused",
         [&] {
             ScopedFsFault fault(FsOp::kChmod, EPERM, readOnly);
             File(PathOf(readOnly)).MakeWritable();
         },
         1809, "File::MakeWritable"},
        {"read while closed",
         [&] {
             char c;
             File(PathOf(a)).Read(&c, 1, 1);
         },
         1810, "File::Read"},
        {"read some while closed",
         [&] {
             char c;
             File(PathOf(a)).ReadSome(&c, 1, 1);
         },
         1810, "File::Read"},
        {"write while closed", [&] { File(PathOf(a)).Write("x", 1, 1); }, 1810, "File::Write"},
        {"seek while closed", [&] { File(PathOf(a)).Seek(0, 0); }, 1810, "File::Seek"},
        {"position while closed", [&] { File(PathOf(a)).GetPosition(); }, 1810, "File::GetPosition"},
        {"end-of-file flag while closed", [&] { File(PathOf(a)).IsEOF(); }, 1810, "File::IsEOF"},
        {"read past the end",
         [&] {
             File f(PathOf(a));
             f.Open(File::kReadBinary);
             f.Seek(6, 0);
             char buffer[10];
             f.Read(buffer, 1, 10);
         },
         1811, "File::Read"},
        {"read from a stream opened for writing",
         [&] {
             File f(PathOf(scratch_ / "w.tif"));
             f.Open(File::kWriteBinary);
             char c;
             f.Read(&c, 1, 1);
         },
         1811, "File::Read"},
        {"write more than a full disk takes",
         [&] {
             File full(PathOf("/dev/full"));
             full.Open(File::kWriteBinary);
             const std::string block(1 << 20, 'x');
             full.Write(block.data(), 1, block.size());
         },
         1812, "File::Write"},
        {"write to a stream opened for reading",
         [&] {
             File f(PathOf(a));
             f.Open(File::kRead);
             f.Write("x", 1, 1);
         },
         1812, "File::Write"},
        {"seek before the start",
         [&] {
             File f(PathOf(a));
             f.Open(File::kReadBinary);
             f.Seek(-1, 0);
         },
         1813, "File::Seek"},
        {"move into a missing folder", [&] { File(PathOf(a)).Move(PathOf(scratch_ / "none/a.tif")); }, 1815,
         "File::Move"},
        {"move onto an existing file", [&] { File(PathOf(a)).Move(PathOf(b)); }, 1816, "File::Move"},
        {"position on a pipe",
         [&] {
             int ends[2];
             ASSERT_EQ(pipe(ends), 0);
             ::close(ends[1]);
             PipeFile f(PathOf(scratch_ / "pipe"));
             f.OpenOnDescriptor(ends[0], File::kRead);
             f.GetPosition();
         },
         1817, "File::GetPosition"},
        {"rename refused for access",
         [&] {
             ScopedFsFault fault(FsOp::kRename, EACCES, a);
             File(PathOf(a)).Rename(PathOf(scratch_ / "c.tif"));
         },
         1819, "File::Rename"},
        {"rename onto an existing file", [&] { File(PathOf(a)).Rename(PathOf(b)); }, 1820, "File::Rename"},
        // An empty path names nothing: every operation on it fails with its own code.
        {"open an empty path", [&] { File(PathOf("")).Open(File::kWriteBinary); }, 1802, "File::Open"},
        {"delete an empty path", [&] { File(PathOf("")).Delete(); }, 1804, "File::Delete"},
        {"copy an empty path", [&] { File(PathOf("")).Copy(PathOf(scratch_ / "c.tif"), true); }, 1805, "File::Copy"},
        {"copy to an empty path", [&] { File(PathOf(a)).Copy(PathOf(""), true); }, 1805, "File::Copy"},
        {"move an empty path", [&] { File(PathOf("")).Move(PathOf(scratch_ / "c.tif")); }, 1815, "File::Move"},
        {"move to an empty path", [&] { File(PathOf(a)).Move(PathOf("")); }, 1815, "File::Move"},
        {"rename an empty path", [&] { File(PathOf("")).Rename(PathOf("c.tif")); }, 1800, "File::Rename"},
        {"make an empty path writable", [&] { File(PathOf("")).MakeWritable(); }, 1808, "File::MakeWritable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Thrown thrown = ThrownBy(c.run);
        EXPECT_EQ(thrown.code, c.code);
        EXPECT_EQ(thrown.origin, c.origin);
    }
    // None of the failures above touched the two files.
    EXPECT_EQ(ScratchFolder::Read(a), "0123456789");
    EXPECT_EQ(ScratchFolder::Read(b), "other");
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "c.tif"));
    EXPECT_FALSE(ScratchFolder::Exists(sub + "/a.tif"));
    EXPECT_EQ(File(PathOf("")).GetSize(), -1);
    EXPECT_FALSE(File(PathOf("")).IsInUse());
    EXPECT_TRUE(File(PathOf("")).IsNotWritable());
}

TEST_F(FileTest, RenameAndMoveNeverReplaceAnExistingFile) {
    const std::string a = Make("a.tif", "first");
    const std::string b = Make("b.tif", "second");
    File file(PathOf(a));
    EXPECT_EQ(ThrownBy([&] { file.Rename(PathOf(b)); }).code, 1820);
    EXPECT_EQ(ThrownBy([&] { file.Move(PathOf(b)); }).code, 1816);
    {
        ScopedFsFault otherVolume(FsOp::kRename, EXDEV, a);
        EXPECT_EQ(ThrownBy([&] { file.Move(PathOf(b)); }).code, 1816);
    }
    EXPECT_EQ(ScratchFolder::Read(a), "first");
    EXPECT_EQ(ScratchFolder::Read(b), "second");
    EXPECT_EQ(file.GetPathSpec().GetPath(), a);
}

TEST_F(FileTest, RenameAndMoveTakeTheNewPath) {
    const std::string sub = scratch_.MakeFolder("sub");
    File file(PathOf(Make("a.tif", "bytes")));
    file.Rename(PathOf(scratch_ / "b.tif"));
    EXPECT_EQ(file.GetPathSpec().GetPath(), scratch_ / "b.tif");
    file.Move(PathOf(sub + "/c.tif"));
    EXPECT_EQ(file.GetPathSpec().GetPath(), sub + "/c.tif");
    EXPECT_EQ(ScratchFolder::Read(sub + "/c.tif"), "bytes");
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "a.tif"));
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "b.tif"));
}

// A rename stays in its folder as the file system sees it: "B" and "b" are two folders.
TEST_F(FileTest, RenameStaysInTheFolderTheFileSystemSees) {
    const std::string upper = scratch_.MakeFolder("B");
    const std::string lower = scratch_.MakeFolder("b");
    const std::string source = scratch_.Write("B/x.tif", "bytes");
    File file(PathOf(source));
    const Thrown across = ThrownBy([&] { file.Rename(PathOf(lower + "/y.tif")); });
    EXPECT_EQ(across.code, 1800);
    EXPECT_EQ(across.origin, "File::Rename");
    EXPECT_EQ(ScratchFolder::Read(source), "bytes");
    EXPECT_FALSE(ScratchFolder::Exists(lower + "/y.tif"));
    EXPECT_EQ(file.GetPathSpec().GetPath(), source);

    // Another spelling of the same folder is the same folder.
    const std::string respelt = scratch_ / "b/../B/y.tif";
    file.Rename(PathOf(respelt));
    EXPECT_EQ(file.GetPathSpec().GetPath(), respelt);
    EXPECT_EQ(ScratchFolder::Read(upper + "/y.tif"), "bytes");
    EXPECT_FALSE(ScratchFolder::Exists(source));
}

TEST_F(FileTest, MoveToAnotherVolumeCopiesAndRemovesTheSource) {
    const std::string a = Make("a.tif", std::string(100000, 'z'));
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), old, 0), 0);
    const std::string sub = scratch_.MakeFolder("sub");
    ScopedFsFault otherVolume(FsOp::kRename, EXDEV, a);
    File file(PathOf(a));
    file.Move(PathOf(sub + "/a.tif"));
    EXPECT_EQ(otherVolume.Hits(), 1);
    EXPECT_FALSE(ScratchFolder::Exists(a));
    EXPECT_EQ(ScratchFolder::Read(sub + "/a.tif"), std::string(100000, 'z'));
    struct stat st {};
    ASSERT_EQ(stat((sub + "/a.tif").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
}

TEST_F(FileTest, CopyKeepsBytesAndLeavesNoPartialTarget) {
    const std::string a = Make("a.tif", "content");
    File source(PathOf(a));
    source.Open(File::kReadBinary);
    const std::unique_ptr<File> copy = source.Copy(PathOf(scratch_ / "copy.tif"), true);
    EXPECT_FALSE(copy->IsOpen());
    EXPECT_TRUE(source.IsOpen()) << "the source stays as it was";
    EXPECT_EQ(copy->GetPathSpec().GetPath(), scratch_ / "copy.tif");
    EXPECT_EQ(ScratchFolder::Read(scratch_ / "copy.tif"), "content");

    ScopedFsFault diskFull(FsOp::kCopyData, ENOSPC, {}, 1, 1);  // after the data went over
    EXPECT_EQ(ThrownBy([&] { source.Copy(PathOf(scratch_ / "partial.tif"), true); }).code, 1805);
    EXPECT_FALSE(ScratchFolder::Exists(scratch_ / "partial.tif"));
}

// A write the system refuses says why in words, naming the file's folder: a full disk (as
// /dev/full is), a used-up quota, a file size limit, a read-only file system, a failing disk,
// and any other error with the system's text.
TEST_F(FileTest, AFailedWriteSaysWhyAndWhere) {
    const std::string a = Make("a.tif");
    struct Case {
        int err;  // 0: /dev/full itself
        std::string said;
    };
    const std::string folder = "the folder \"" + scratch_.Path() + "\"";
    const Case cases[] = {
        {0, "the disk that holds the folder \"/dev\" is full"},
        {ENOSPC, "the disk that holds " + folder + " is full"},
        {EDQUOT, "the disk space allowed to this user on the disk that holds " + folder + " is used up"},
        {EFBIG, "the file in " + folder + " reached the largest size this process may write (its file size limit)"},
        {EROFS, folder + " lies on a file system that takes no writes"},
        {EIO, "the disk that holds " + folder + " failed to take the bytes (an input/output error)"},
        {EPERM, "writing into " + folder + " failed: Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        File file(PathOf(c.err == 0 ? std::string("/dev/full") : a));
        file.Open(File::kWriteBinary);
        std::optional<ScopedFsFault> fault;
        if (c.err != 0) fault.emplace(FsOp::kWrite, c.err, a);
        const std::string block(1 << 20, 'x');
        try {
            file.Write(block.data(), 1, block.size());
            ADD_FAILURE() << "the write passed";
        } catch (const OrxErrp& e) {
            EXPECT_EQ(e->GetCode(), 1812);
            EXPECT_EQ(e->GetOrigin(), "File::Write");
            EXPECT_EQ(e->GetText(), c.said);
        }
    }
}

TEST_F(FileTest, OpenKeepsTheFirstStream) {
    const std::string a = Make("a.tif");
    File file(PathOf(a));
    file.Open(File::kReadBinary);
    file.Open(File::kWriteBinary);  // would truncate if it opened again
    EXPECT_EQ(ScratchFolder::Read(a), "0123456789");
    EXPECT_EQ(ThrownBy([&] { file.Write("x", 1, 1); }).code, 1812);
}

TEST_F(FileTest, ReadSomeCountsWhatReadRefuses) {
    File file(PathOf(Make("a.tif")));
    file.Open(File::kReadBinary);
    char buffer[10];
    file.Seek(6, 0);
    EXPECT_EQ(file.ReadSome(buffer, 1, 10), 4u);
    EXPECT_TRUE(file.IsEOF());
    file.Seek(6, 0);
    EXPECT_FALSE(file.IsEOF()) << "a seek clears the end-of-file flag";
    EXPECT_EQ(ThrownBy([&] { file.Read(buffer, 1, 10); }).code, 1811);
    file.Seek(0, 0);
    EXPECT_EQ(file.Read(buffer, 2, 5), 5u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

TEST_F(FileTest, SeekOrigins) {
    File file(PathOf(Make("a.tif")));
    file.Open(File::kReadBinary);
    struct Step {
        int32_t offset;
        int32_t origin;
        int64_t position;
    } steps[] = {{3, 0, 3}, {2, 1, 5}, {-1, 2, 9}, {4, 7, 4}, {-4, 1, 0}, {0, -3, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.origin);
        EXPECT_EQ(file.Seek(s.offset, s.origin), 0);
        EXPECT_EQ(file.GetPosition(), s.position);
    }
}

TEST_F(FileTest, WriteThenReadBackInEveryMode) {
    const std::string path = scratch_ / "modes.bin";
    struct Case {
        int32_t mode;
        const char* before;
        const char* after;
    } cases[] = {
        {File::kWrite, "old", "ab"},           {File::kWriteBinary, "old", "ab"},
        {File::kAppend, "old", "oldab"},       {File::kAppendBinary, "old", "oldab"},
        {File::kReadUpdate, "old", "abd"},     {File::kReadUpdateBinary, "old", "abd"},
        {File::kWriteUpdate, "old", "ab"},     {File::kWriteUpdateBinary, "old", "ab"},
        {File::kAppendUpdate, "old", "oldab"}, {File::kAppendUpdateBinary, "old", "oldab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        scratch_.Write("modes.bin", c.before);
        File file(PathOf(path));
        file.Open(c.mode);
        EXPECT_EQ(file.Write("ab", 1, 2), 2u);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(ScratchFolder::Read(path), c.after);
    }
}

TEST_F(FileTest, CloseAndDeleteStates) {
    const std::string a = Make("a.tif");
    File file(PathOf(a));
    EXPECT_EQ(file.Close(), 0) << "closing a closed file does nothing";
    file.Open(File::kRead);
    file.Delete();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(ScratchFolder::Exists(a));
}

TEST_F(FileTest, FailedCloseStillEndsTheStream) {
    const std::string a = Make("a.tif");
    File file(PathOf(a));
    file.Open(File::kRead);
    {
        ScopedFsFault fault(FsOp::kClose, EIO, a);
        EXPECT_EQ(ThrownBy([&] { file.Close(); }).code, 1803);
    }
    EXPECT_FALSE(file.IsOpen()) << "the stream is gone; keeping it would close it twice";
    file.Open(File::kRead);
    EXPECT_TRUE(file.IsOpen());
}

TEST_F(FileTest, DestructorReportsAFailedCloseWithoutThrowing) {
    const std::string a = Make("a.tif");
    Platform::ScopedDebugCapture capture;
    {
        ScopedFsFault fault(FsOp::kClose, EIO, a);
        File file(PathOf(a));
        file.Open(File::kRead);
    }
    EXPECT_TRUE(capture.Contains("File close failed with error 5\n"));
}

// A File that shows its descriptor, to see that the destructor let go of it.
class FileWithDescriptor : public File {
public:
    using File::File;
    int Descriptor() const { return fileno(Stream()); }
};

TEST_F(FileTest, DestructorClosesAndStaysQuietWithNoMemoryLeft) {
    const std::string a = Make("a.tif");
    for (bool closeFails : {false, true}) {
        SCOPED_TRACE(closeFails ? "close fails" : "close succeeds");
        int descriptor = -1;
        {
            std::optional<ScopedFsFault> fault;
            if (closeFails) fault.emplace(FsOp::kClose, EIO, a);
            auto file = std::make_unique<FileWithDescriptor>(PathOf(a));
            file->Open(File::kRead);
            descriptor = file->Descriptor();
            PictavelCore::AllocFailureInjector nothing(PictavelCore::AllocFailureInjector::Mode::kFailAtLeast, 0);
            file.reset();  // a throw here would end the process
        }
        errno = 0;
        EXPECT_EQ(fcntl(descriptor, F_GETFD), -1) << "the descriptor was left open";
        EXPECT_EQ(errno, EBADF);
    }
}

TEST_F(FileTest, SizeAndWritability) {
    const std::string a = Make("a.tif");
    const std::string readOnly = Make("ro.tif");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    EXPECT_EQ(File(PathOf(a)).GetSize(), 10);
    EXPECT_EQ(File(PathOf(scratch_ / "none")).GetSize(), -1);
    EXPECT_FALSE(File(PathOf(a)).IsNotWritable());
    EXPECT_TRUE(File(PathOf(readOnly)).IsNotWritable());
    EXPECT_TRUE(File(PathOf(scratch_ / "none")).IsNotWritable());
}

TEST_F(FileTest, MakeWritableChangesOnlyAReadOnlyFile) {
    const std::string plain = Make("plain.tif");
    ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
    const std::string readOnly = Make("ro.tif");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    {
        ScopedFsFault anyChange(FsOp::kChmod, EPERM, plain);
        File(PathOf(plain)).MakeWritable();
        EXPECT_EQ(anyChange.Hits(), 0) << "a writable file gets no attribute change";
    }
    File(PathOf(readOnly)).MakeWritable();
    EXPECT_EQ(ModeOf(plain), 0640u);
    EXPECT_EQ(ModeOf(readOnly), 0644u);
    EXPECT_FALSE(File(PathOf(readOnly)).IsNotWritable());
}

TEST_F(FileTest, InUseWhileSomeoneWritesIt) {
    const std::string a = Make("a.tif");
    {
        const int fd = open(a.c_str(), O_RDONLY);
        const bool leases = fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
        if (leases) fcntl(fd, F_SETLEASE, F_UNLCK);
        close(fd);
        if (!leases) GTEST_SKIP() << "this file system refuses leases";
    }
    File probe(PathOf(a));
    EXPECT_FALSE(probe.IsInUse());
    EXPECT_FALSE(File(PathOf(scratch_ / "none")).IsInUse());
    {
        File reader(PathOf(a));
        reader.Open(File::kReadBinary);
        EXPECT_FALSE(probe.IsInUse()) << "a reader does not hold the file";
    }
    File writer(PathOf(a));
    writer.Open(File::kAppendBinary);
    EXPECT_TRUE(probe.IsInUse());
    writer.Close();
    EXPECT_FALSE(probe.IsInUse());
}

// Runs tools/hold-open on a file: the file stays open for writing in another process
// until Release.
class HoldOpen {
public:
    explicit HoldOpen(const std::string& path) {
        const std::string tool = Platform::ProgramFolder() + "/hold-open";
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(path.c_str()), nullptr};
        const bool spawned = posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        input_ = toChild[1];
        char ready[6] = {};
        ready_ = spawned && read(fromChild[0], ready, 6) == 6 && std::string(ready, 6) == "ready\n";
        close(fromChild[0]);
        if (!spawned) pid_ = -1;
    }
    ~HoldOpen() { Release(); }
    bool Ready() const { return ready_; }
    void Release() {
        if (input_ >= 0) close(input_);
        input_ = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool ready_ = false;
};

TEST_F(FileTest, InUseWhileAnotherProcessWritesIt) {
    const std::string a = Make("a.tif");
    File probe(PathOf(a));
    HoldOpen holder(a);
    ASSERT_TRUE(holder.Ready()) << "tools/hold-open did not start";
    if (!probe.IsInUse()) {
        const int fd = open(a.c_str(), O_RDONLY);
        const int leaseError = fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 0 : errno;
        close(fd);
        if (leaseError != EAGAIN && leaseError != EBUSY) GTEST_SKIP() << "this file system refuses leases";
        FAIL() << "a file held open for writing by another process was not in use";
    }
    holder.Release();
    EXPECT_FALSE(probe.IsInUse());
}

TEST_F(FileTest, FreeSpaceIsAskedOfTheFilesFolder) {
    EXPECT_TRUE(File(PathOf(scratch_ / "new.tif")).HasFreeSpace(0));
    EXPECT_TRUE(File(PathOf(scratch_ / "new.tif")).HasFreeSpace(1));
    EXPECT_FALSE(File(PathOf(scratch_ / "none/new.tif")).HasFreeSpace(0)) << "the call fails";
}

// A file opened to be read is a regular file: whatever else stands there (a named pipe without a
// writer, a socket, a folder, a device, a link to one) is refused with 1802 at once. An open that
// writes ("w+b", "ab") keeps a device (/dev/null), and refuses the rest as fast.
TEST_F(FileTest, OpenRefusesWhatIsNoRegularFileWithoutWaiting) {
    for (const testsupport::NonRegularEntry& entry : testsupport::NonRegularEntries()) {
        for (const int32_t mode :
             {File::kReadBinary, File::kReadUpdateBinary, File::kWriteUpdateBinary, File::kAppendBinary}) {
            const std::string what = std::string("open mode ") + std::to_string(mode) + " of " + entry.what;
            SCOPED_TRACE(what);
            const ScratchFolder folder;
            if (!entry.make(folder / "entry")) continue;  // a device needs privilege
            Thrown thrown;
            testsupport::FinishesWithin(what,
                                        [&] { thrown = ThrownBy([&] { File(PathOf(folder / "entry")).Open(mode); }); });
            const bool writes = mode == File::kWriteUpdateBinary || mode == File::kAppendBinary;
            const bool kept = writes && entry.device;
            EXPECT_EQ(thrown.code, kept ? 0 : 1802);
            EXPECT_EQ(thrown.origin, kept ? "" : "File::Open");
        }
    }
}

}  // namespace
