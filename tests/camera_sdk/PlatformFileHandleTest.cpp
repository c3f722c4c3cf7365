// The handle-level file calls under the SDK's file object: failures that only injection
// or odd handles produce, and the DOS word conversions.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cerrno>
#include <string>

#include "platform/FileHandle.h"
#include "platform/LastError.h"
#include "platform/ScopedFsFault.h"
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
    platform::FileHandle file =
        platform::CreateFile(path, platform::FileAccess::kRead, platform::FileDisposition::kOpenExisting);
    ASSERT_TRUE(file.IsValid());
    {
        platform::ScopedFsFault fault(platform::FsOp::kClose, EIO);
        EXPECT_FALSE(platform::CloseHandle(file));
        EXPECT_EQ(platform::GetLastError(), 31u);
    }
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_FALSE(platform::CloseHandle(file)) << "never closed twice";
    EXPECT_EQ(platform::GetLastError(), 6u);
}

TEST(PlatformFileHandle, AFullDiskFailsAWriteWith112) {
    ScratchFolder scratch;
    platform::FileHandle file =
        platform::CreateFile(scratch / "full.bin", platform::FileAccess::kWrite, platform::FileDisposition::kCreateNew);
    ASSERT_TRUE(file.IsValid());
    platform::ScopedFsFault full(platform::FsOp::kWrite, ENOSPC, {}, 1, 1);
    EXPECT_TRUE(platform::WriteFile(file, "abc", 3));
    EXPECT_FALSE(platform::WriteFile(file, "def", 3));
    EXPECT_EQ(platform::GetLastError(), 112u);
    EXPECT_TRUE(platform::WriteFile(file, "ghi", 3)) << "the disk had room again";
    EXPECT_EQ(full.Hits(), 1);
    EXPECT_TRUE(platform::CloseHandle(file));
    EXPECT_EQ(ScratchFolder::Read(scratch / "full.bin"), "abcghi");
}

TEST(PlatformFileHandle, InvalidHandlesAndInjectedOpenFailures) {
    platform::FileHandle none;
    uint32_t got = 5;
    char byte = 0;
    uint64_t value = 0;
    EXPECT_FALSE(platform::ReadFile(none, &byte, 1, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(platform::WriteFile(none, &byte, 1));
    EXPECT_FALSE(platform::SeekFile(none, 0, platform::SeekOrigin::kBegin, &value));
    EXPECT_FALSE(platform::FileSize(none, &value));
    EXPECT_EQ(platform::GetLastError(), 6u);

    ScratchFolder scratch;
    const std::string path = scratch.Write("a.bin", "abc");
    platform::ScopedFsFault fault(platform::FsOp::kOpen, EACCES, path);
    platform::FileHandle refused =
        platform::CreateFile(path, platform::FileAccess::kRead, platform::FileDisposition::kOpenExisting);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(platform::GetLastError(), 5u);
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
        EXPECT_EQ(platform::DosToFileTime(c.date, c.time, &fileTime), c.valid) << c.label;
        EXPECT_EQ(platform::LocalDosToUtc(c.date, c.time, &fileTime), c.valid) << c.label;
        if (!c.valid) {
            EXPECT_EQ(platform::GetLastError(), 87u) << c.label;
        }
    }
}

TEST(PlatformDosTimes, FileTimesAndUnixSecondsAgree) {
    EXPECT_EQ(platform::FileTimeFromUnix(0), 116444736000000000ull);
    EXPECT_EQ(platform::UnixFromFileTime(116444736000000000ull), 0);
    EXPECT_EQ(platform::FileTimeFromUnix(1, 999999999), 116444736019999999ull);
    EXPECT_EQ(platform::FileTimeFromUnix(-11644473601), 0u) << "before 1601";
}

}  // namespace
