// The handle-level file calls under the SDK's file object: failures that only injection
// or odd handles produce, and the DOS word conversions.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cerrno>
#include <string>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/testing/ScopedFsFault.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

TEST(PlatformFileHandle, AFailedCloseIsReportedAndTheDescriptorIsGone) {
    ScratchFolder scratch;
    const std::string path = scratch.Write("a.bin", "abc");
    const int before = OpenDescriptors();
    Platform::FileHandle file =
        Platform::CreateFile(path, Platform::FileAccess::kRead, Platform::FileDisposition::kOpenExisting);
    ASSERT_TRUE(file.IsValid());
    {
        Platform::ScopedFsFault fault(Platform::FsOp::kClose, EIO);
        EXPECT_FALSE(Platform::CloseHandle(file));
        EXPECT_EQ(Platform::GetLastError(), 31u);
    }
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_FALSE(Platform::CloseHandle(file)) << "never closed twice";
    EXPECT_EQ(Platform::GetLastError(), 6u);
}

TEST(PlatformFileHandle, AFullDiskFailsAWriteWith112) {
    ScratchFolder scratch;
    Platform::FileHandle file =
        Platform::CreateFile(scratch / "full.bin", Platform::FileAccess::kWrite, Platform::FileDisposition::kCreateNew);
    ASSERT_TRUE(file.IsValid());
    Platform::ScopedFsFault full(Platform::FsOp::kWrite, ENOSPC, {}, 1, 1);
    EXPECT_TRUE(Platform::WriteFile(file, "abc", 3));
    EXPECT_FALSE(Platform::WriteFile(file, "def", 3));
    EXPECT_EQ(Platform::GetLastError(), 112u);
    EXPECT_TRUE(Platform::WriteFile(file, "ghi", 3)) << "the disk had room again";
    EXPECT_EQ(full.Hits(), 1);
    EXPECT_TRUE(Platform::CloseHandle(file));
    EXPECT_EQ(ScratchFolder::Read(scratch / "full.bin"), "abcghi");
}

TEST(PlatformFileHandle, InvalidHandlesAndInjectedOpenFailures) {
    Platform::FileHandle none;
    uint32_t got = 5;
    char byte = 0;
    uint64_t value = 0;
    EXPECT_FALSE(Platform::ReadFile(none, &byte, 1, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(Platform::WriteFile(none, &byte, 1));
    EXPECT_FALSE(Platform::SeekFile(none, 0, Platform::SeekOrigin::kBegin, &value));
    EXPECT_FALSE(Platform::FileSize(none, &value));
    EXPECT_EQ(Platform::GetLastError(), 6u);

    ScratchFolder scratch;
    const std::string path = scratch.Write("a.bin", "abc");
    Platform::ScopedFsFault fault(Platform::FsOp::kOpen, EACCES, path);
    Platform::FileHandle refused =
        Platform::CreateFile(path, Platform::FileAccess::kRead, Platform::FileDisposition::kOpenExisting);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(Platform::GetLastError(), 5u);
}

struct DosWordsCase {
    const char* label;
    uint16_t date;
    uint16_t time;
    bool valid;
};

TEST(PlatformDosTimes, RefuseWordsThatNameNoTime) {
    const DosWordsCase cases[] = {
        {"1 March 2001 10:00", 0x2A61, 0x5000, true},
        {"29 February 2000", uint16_t((20 << 9) | (2 << 5) | 29), 0, true},
        {"29 February 2100", uint16_t((120 << 9) | (2 << 5) | 29), 0, false},
        {"month 0", uint16_t((21 << 9) | (0 << 5) | 1), 0, false},
        {"day 0", uint16_t((21 << 9) | (1 << 5) | 0), 0, false},
        {"31 April", uint16_t((21 << 9) | (4 << 5) | 31), 0, false},
        {"hour 24", 0x2A61, uint16_t(24 << 11), false},
        {"minute 60", 0x2A61, uint16_t(60 << 5), false},
        {"second 60", 0x2A61, uint16_t(30), false},
        {"the zero date", 0, 0, false},
    };
    for (const DosWordsCase& c : cases) {
        uint64_t fileTime = 0;
        EXPECT_EQ(Platform::DosToFileTime(c.date, c.time, &fileTime), c.valid) << c.label;
        EXPECT_EQ(Platform::LocalDosToUtc(c.date, c.time, &fileTime), c.valid) << c.label;
        if (!c.valid) {
            EXPECT_EQ(Platform::GetLastError(), 87u) << c.label;
        }
    }
}

TEST(PlatformDosTimes, FileTimesAndUnixSecondsAgree) {
    EXPECT_EQ(Platform::FileTimeFromUnix(0), 116444736000000000ull);
    EXPECT_EQ(Platform::UnixFromFileTime(116444736000000000ull), 0);
    EXPECT_EQ(Platform::FileTimeFromUnix(1, 999999999), 116444736019999999ull);
    EXPECT_EQ(Platform::FileTimeFromUnix(-11644473601), 0u) << "before 1601";
}

}  // namespace
