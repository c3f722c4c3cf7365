// Read-write access of the platform's file opens, which the camera raw image asks for when it
// writes its settings back: a file another writer holds is refused with 32 before anything is
// opened, and a read-write handle keeps other writers out while it lives.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/ScopedInUseProbe.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using Platform::FileAccess;
using Platform::FileDisposition;

TEST(ReadWriteAccess, AFileHeldByAWriterIsRefusedAndOthersAreKeptOut) {
    ScratchFolder scratch;
    const std::string path = scratch.Write("a.dcr", "0123456789");

    Platform::FileHandle file = Platform::CreateFile(path, FileAccess::kReadWrite, FileDisposition::kOpenExisting);
    ASSERT_TRUE(file.IsValid());
    char byte = 0;
    uint32_t read = 0;
    ASSERT_TRUE(Platform::ReadFile(file, &byte, 1, &read));
    EXPECT_EQ(byte, '0');
    ASSERT_TRUE(Platform::WriteFile(file, "x", 1));

    for (FileAccess second : {FileAccess::kReadWrite, FileAccess::kWrite}) {
        Platform::FileHandle other = Platform::CreateFile(path, second, FileDisposition::kOpenExisting);
        EXPECT_FALSE(other.IsValid());
        EXPECT_EQ(Platform::GetLastError(), Platform::kErrorSharingViolation);
    }
    EXPECT_TRUE(Platform::CreateFile(path, FileAccess::kRead, FileDisposition::kOpenExisting).IsValid())
        << "readers are welcome";
    ASSERT_TRUE(Platform::CloseHandle(file));

    {
        // The probe is asked first: nothing is opened at all.
        const Platform::ScopedInUseProbe busy([](const std::string&) { return true; });
        const Platform::ScopedFsFault wouldFail(Platform::FsOp::kOpen, EIO, path);
        EXPECT_FALSE(Platform::CreateFile(path, FileAccess::kReadWrite, FileDisposition::kOpenExisting).IsValid());
        EXPECT_EQ(Platform::GetLastError(), Platform::kErrorSharingViolation);
        EXPECT_EQ(wouldFail.Hits(), 0);
    }
    {
        const Platform::ScopedFsFault denied(Platform::FsOp::kOpen, EACCES, path);
        EXPECT_FALSE(Platform::CreateFile(path, FileAccess::kReadWrite, FileDisposition::kOpenExisting).IsValid());
        EXPECT_EQ(Platform::GetLastError(), Platform::kErrorAccessDenied);
    }
    EXPECT_FALSE(
        Platform::CreateFile(scratch / "missing", FileAccess::kReadWrite, FileDisposition::kOpenExisting).IsValid());
    EXPECT_EQ(Platform::GetLastError(), 2u);
}

}  // namespace
