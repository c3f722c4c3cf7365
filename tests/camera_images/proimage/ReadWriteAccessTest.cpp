// Read-write access of the platform's file opens, which the camera raw image asks for when it
// writes its settings back: a file another writer holds is refused with 32 before anything is
// opened, and a read-write handle keeps other writers out while it lives.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/ScopedFsFault.h"
#include "platform/ScopedInUseProbe.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using platform::FileAccess;
using platform::FileDisposition;

TEST(ReadWriteAccess, AFileHeldByAWriterIsRefusedAndOthersAreKeptOut) {
    ScratchFolder scratch;
    const std::string path = scratch.Write("a.dcr", "0123456789");

    platform::FileHandle file = platform::CreateFile(path, FileAccess::kReadWrite, FileDisposition::kOpenExisting);
    ASSERT_TRUE(file.IsValid());
    char byte = 0;
    uint32_t read = 0;
    ASSERT_TRUE(platform::ReadFile(file, &byte, 1, &read));
    EXPECT_EQ(byte, '0');
    ASSERT_TRUE(platform::WriteFile(file, "x", 1));

    for (FileAccess second : {FileAccess::kReadWrite, FileAccess::kWrite}) {
        platform::FileHandle other = platform::CreateFile(path, second, FileDisposition::kOpenExisting);
        EXPECT_FALSE(other.IsValid());
        EXPECT_EQ(platform::GetLastError(), platform::kErrorSharingViolation);
    }
    EXPECT_TRUE(platform::CreateFile(path, FileAccess::kRead, FileDisposition::kOpenExisting).IsValid())
        << "readers are welcome";
    ASSERT_TRUE(platform::CloseHandle(file));

    {
        // The probe is asked first: nothing is opened at all.
        const platform::ScopedInUseProbe busy([](const std::string&) { return true; });
        const platform::ScopedFsFault wouldFail(platform::FsOp::kOpen, EIO, path);
        EXPECT_FALSE(platform::CreateFile(path, FileAccess::kReadWrite, FileDisposition::kOpenExisting).IsValid());
        EXPECT_EQ(platform::GetLastError(), platform::kErrorSharingViolation);
        EXPECT_EQ(wouldFail.Hits(), 0);
    }
    {
        const platform::ScopedFsFault denied(platform::FsOp::kOpen, EACCES, path);
        EXPECT_FALSE(platform::CreateFile(path, FileAccess::kReadWrite, FileDisposition::kOpenExisting).IsValid());
        EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied);
    }
    EXPECT_FALSE(
        platform::CreateFile(scratch / "missing", FileAccess::kReadWrite, FileDisposition::kOpenExisting).IsValid());
    EXPECT_EQ(platform::GetLastError(), 2u);
}

}  // namespace
