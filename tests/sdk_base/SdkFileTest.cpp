// The SDK's file object over the platform's handle-level calls: open modes, positions,
// short reads, copies that never replace, time stamps and DOS times, and the path helpers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/common/ScratchFolder.h"

using namespace TethrixSdk;

namespace {

// The Win32 codes the file layer answers with, as statuses.
constexpr SdkStatus kFileMissing{Platform::kErrorFileNotFound};
constexpr SdkStatus kFolderMissing{Platform::kErrorPathNotFound};
constexpr SdkStatus kFileThere{Platform::kErrorFileExists};
constexpr SdkStatus kSeekBeforeStart{Platform::kErrorNegativeSeek};
constexpr SdkStatus kPathTooLong{Platform::kErrorFilenameExcedRange};

int OpenDescriptorCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

// The local zone for the life of the scope (a POSIX rule, no zone database needed).
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<std::string> previous_;
};

constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return int64_t(timegm(&tm));
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

void SetModificationTime(const std::string& path, int64_t seconds) {
    Platform::FileHandle file =
        Platform::CreateFile(path, Platform::FileAccess::kWrite, Platform::FileDisposition::kOpenExisting);
    ASSERT_TRUE(file.IsValid());
    const uint64_t stamp = Platform::FileTimeFromUnix(seconds);
    ASSERT_TRUE(Platform::SetFileTimes(file, &stamp, &stamp));
}

// ---- open modes ------------------------------------------------------------------------------

struct OpenCase {
    const char* label;
    int32_t mode;
    bool exists;
    bool parentExists;
    SdkStatus status;
    const char* contentAfter;  // null: the file does not exist afterwards
};

TEST(SdkFileOpen, ModeAndExistenceGiveTheWin32Codes) {
    const OpenCase cases[] = {
        {"read, missing file", SdkFile::kModeRead, false, true, kFileMissing, nullptr},
        {"read, missing folder", SdkFile::kModeRead, false, false, kFolderMissing, nullptr},
        {"read, present", SdkFile::kModeRead, true, true, sdk_status::kOk, "old data"},
        {"create new, present", SdkFile::kModeCreateNew, true, true, kFileThere, "old data"},
        {"create new, missing", SdkFile::kModeCreateNew, false, true, sdk_status::kOk, ""},
        {"create new, missing folder", SdkFile::kModeCreateNew, false, false, kFolderMissing, nullptr},
        {"open always, present keeps data", SdkFile::kModeOpenAlways, true, true, sdk_status::kOk, "old data"},
        {"open always, missing creates", SdkFile::kModeOpenAlways, false, true, sdk_status::kOk, ""},
        {"create always, present truncates", SdkFile::kModeCreateAlways, true, true, sdk_status::kOk, ""},
        {"any other mode creates or truncates", 7, true, true, sdk_status::kOk, ""},
    };
    for (const OpenCase& c : cases) {
        ScratchFolder scratch;
        const std::string folder = c.parentExists ? scratch.Path() : scratch / "missing";
        const std::string path = folder + "/A001.TIF";
        if (c.exists) scratch.Write("A001.TIF", "old data");
        Platform::ScopedDebugCapture capture;
        SdkFile file;
        EXPECT_EQ(file.Open(path, c.mode), c.status) << c.label;
        EXPECT_EQ(file.IsOpen(), c.status == sdk_status::kOk) << c.label;
        if (c.status != sdk_status::kOk) {
            EXPECT_EQ(capture.Lines(), std::vector<std::string>{"File open failed with error " +
                                                                std::to_string(ToCode(c.status)) + "\n"})
                << c.label;
        } else {
            EXPECT_TRUE(capture.Lines().empty()) << c.label;
        }
        EXPECT_EQ(file.Close(), sdk_status::kOk) << c.label;
        if (c.contentAfter) {
            EXPECT_EQ(ScratchFolder::Read(path), c.contentAfter) << c.label;
        } else {
            EXPECT_FALSE(ScratchFolder::Exists(path)) << c.label;
        }
    }
}

TEST(SdkFileOpen, RefusesOverLongPathsWithoutCuttingThem) {
    ScratchFolder scratch;
    const std::string longPath = scratch.Path() + "/" + std::string(300 - scratch.Path().size(), 'n');
    SdkFile file;
    EXPECT_EQ(file.Open(longPath, SdkFile::kModeCreateAlways), 206u);
    EXPECT_FALSE(ScratchFolder::Exists(longPath.substr(0, 259)));
}

TEST(SdkFileOpen, ASecondWriterNeitherGetsInNorTruncates) {
    ScratchFolder scratch;
    const std::string path = scratch / "held.bin";
    SdkFile first;
    ASSERT_EQ(first.Open(path, SdkFile::kModeCreateNew), 0u);
    ASSERT_EQ(first.Write("precious", 8), 0u);
    EXPECT_TRUE(Platform::IsOpenForWriting(path)) << "the write lock shows the file as in use";

    SdkFile second;
    EXPECT_EQ(second.Open(path, SdkFile::kModeCreateAlways), 32u);
    EXPECT_EQ(ScratchFolder::Read(path), "precious");
    ASSERT_EQ(first.Close(), sdk_status::kOk);
    EXPECT_EQ(second.Open(path, SdkFile::kModeOpenAlways), 0u) << "free again once closed";
}

// ---- positions, reads and writes -------------------------------------------------------------

struct SeekCase {
    const char* label;
    int32_t distance;
    int32_t origin;
    SdkStatus status;
    uint32_t position;
};

TEST(SdkFileSeek, SetsTheAbsolutePositionOrMarksItInvalid) {
    ScratchFolder scratch;
    const std::string path = scratch.Write("ten.bin", "0123456789");
    const SeekCase cases[] = {
        {"from the start", 4, SdkFile::kFromStart, sdk_status::kOk, 4},
        {"from the current position", 3, SdkFile::kFromCurrent, sdk_status::kOk, 7},
        {"back from the current position", -2, SdkFile::kFromCurrent, sdk_status::kOk, 5},
        {"from the end", -2, SdkFile::kFromEnd, sdk_status::kOk, 8},
        {"any other origin is the end", 0, 9, sdk_status::kOk, 10},
        {"past the end is allowed", 5, SdkFile::kFromEnd, sdk_status::kOk, 15},
        {"before the start fails", -1, SdkFile::kFromStart, kSeekBeforeStart, SdkFile::kInvalidPosition},
        {"the position stays invalid", -100, SdkFile::kFromEnd, kSeekBeforeStart, SdkFile::kInvalidPosition},
        {"until a seek succeeds", 1, SdkFile::kFromStart, sdk_status::kOk, 1},
    };
    SdkFile file;
    ASSERT_EQ(file.Open(path, SdkFile::kModeRead), 0u);
    for (const SeekCase& c : cases) {
        EXPECT_EQ(file.Seek(c.distance, c.origin), c.status) << c.label;
        EXPECT_EQ(file.Position(), c.position) << c.label;
    }
    char byte = 0;
    ASSERT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_EQ(byte, '1') << "a failed seek did not move the file";
    EXPECT_EQ(file.Position(), 1u) << "reads leave the position alone";
}

TEST(SdkFileReadWrite, WritesAdvanceThePositionAndReadsReportShortCounts) {
    ScratchFolder scratch;
    const std::string path = scratch / "data.bin";
    SdkFile writer;
    ASSERT_EQ(writer.Open(path, SdkFile::kModeCreateNew), 0u);
    ASSERT_EQ(writer.Write("abcdef", 6), 0u);
    ASSERT_EQ(writer.Write("gh", 2), 0u);
    EXPECT_EQ(writer.Position(), 8u);
    uint32_t size = 0;
    EXPECT_EQ(writer.GetSize(&size), 0u);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(writer.Flush(), 0u);
    ASSERT_EQ(writer.Close(), sdk_status::kOk);
    EXPECT_EQ(writer.Position(), 0u);

    SdkFile reader;
    ASSERT_EQ(reader.Open(path, SdkFile::kModeRead), 0u);
    char buffer[16] = {};
    uint32_t got = 99;
    EXPECT_EQ(reader.Read(buffer, 16, &got), 0u);
    EXPECT_EQ(got, 8u) << "a read at the end is short and says so";
    EXPECT_EQ(std::string(buffer, got), "abcdefgh");

    // The file shrinks between open and read: the count shows it instead of stale bytes.
    ASSERT_EQ(reader.Seek(0, SdkFile::kFromStart), 0u);
    std::filesystem::resize_file(path, 3);
    EXPECT_EQ(reader.Read(buffer, 8, &got), 0u);
    EXPECT_EQ(got, 3u);
    // It vanishes: the open file still reads what it had.
    ASSERT_EQ(reader.Seek(0, SdkFile::kFromStart), 0u);
    std::filesystem::remove(path);
    EXPECT_EQ(reader.Read(buffer, 8, &got), 0u);
    EXPECT_EQ(got, 3u);
}

TEST(SdkFileReadWrite, FailuresOnAClosedOrFullFile) {
    SdkFile closed;
    char byte = 0;
    uint32_t size = 7;
    EXPECT_EQ(closed.Read(&byte, 1), 6u);
    EXPECT_EQ(closed.GetSize(&size), 6u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(closed.Flush(), 6u);
    EXPECT_EQ(closed.Close(), 0u);
    EXPECT_EQ(closed.Close(), 0u) << "closing twice is harmless";

    SdkFile full;
    ASSERT_EQ(full.Open("/dev/full", SdkFile::kModeOpenAlways), 0u);
    Platform::ScopedDebugCapture capture;
    EXPECT_EQ(full.Write("x", 1), 112u);
    EXPECT_EQ(full.Position(), 0u);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"File write failed with error 112\n"});
}

TEST(SdkFileLifetime, ADestroyedOpenFileLeavesNoDescriptor) {
    ScratchFolder scratch;
    const std::string path = scratch.Write("a.bin", "x");
    const int before = OpenDescriptorCount();
    {
        SdkFile file;
        ASSERT_EQ(file.Open(path, SdkFile::kModeRead), 0u);
        ASSERT_EQ(file.Open(path, SdkFile::kModeOpenAlways), 0u) << "reopening closes the first descriptor";
        EXPECT_EQ(OpenDescriptorCount(), before + 1);
        SdkFile moved = std::move(file);
        EXPECT_TRUE(moved.IsOpen());
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(SdkFileLifetime, AssignSharesTheFileUntilEitherClosesIt) {
    ScratchFolder scratch;
    const std::string path = scratch.Write("a.bin", "0123456789");
    const std::string other = scratch.Write("b.cal", "cal");
    const int before = OpenDescriptorCount();
    {
        SdkFile first;
        ASSERT_EQ(first.Open(path, SdkFile::kModeRead), 0u);
        ASSERT_EQ(first.Seek(4, SdkFile::kFromStart), 0u);

        SdkFile second;
        second.Assign(first);
        EXPECT_EQ(second.Path(), first.Path());
        EXPECT_TRUE(second.IsOpen());
        EXPECT_EQ(second.Position(), 0u);
        EXPECT_EQ(OpenDescriptorCount(), before + 1) << "one file, two objects";
        char byte = 0;
        ASSERT_EQ(second.Read(&byte, 1), 0u);
        EXPECT_EQ(byte, '4') << "the file's own offset is shared";

        // Opening another file through the copy leaves the original's file open.
        ASSERT_EQ(second.Open(other, SdkFile::kModeRead), 0u);
        EXPECT_TRUE(first.IsOpen());
        ASSERT_EQ(first.Read(&byte, 1), 0u);
        EXPECT_EQ(byte, '5');
        EXPECT_EQ(second.Close(), 0u);
        EXPECT_TRUE(first.IsOpen());

        second.Assign(first);
        EXPECT_EQ(second.Close(), 0u);
        EXPECT_FALSE(first.IsOpen()) << "closing through either closes it";
        EXPECT_EQ(first.Read(&byte, 1), 6u);
        EXPECT_EQ(first.Close(), 0u);
        EXPECT_EQ(OpenDescriptorCount(), before);

        // A folder-only object hands over its folder; MakePath then joins from it.
        SdkFile folder;
        ASSERT_EQ(folder.InitWithFolder(scratch.Path()), 0u);
        SdkFile local;
        local.Assign(folder);
        std::string joined;
        ASSERT_EQ(local.MakePath(&joined, "b.cal"), 0u);
        EXPECT_EQ(joined, other);
        EXPECT_FALSE(local.IsOpen());
    }
    {
        SdkFile first;
        ASSERT_EQ(first.Open(path, SdkFile::kModeRead), 0u);
        {
            SdkFile second;
            second.Assign(first);
        }
        EXPECT_TRUE(first.IsOpen()) << "a sharer that goes away leaves the file open";
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

// ---- copies --------------------------------------------------------------------------------

TEST(SdkFileCopy, IntoAMissingFolderRetriesTwentyOneTimes) {
    ScratchFolder scratch;
    const std::string source = scratch.Write("src.bin", "payload");
    SdkFile::TakeCopyRetryCount();
    EXPECT_EQ(SdkFile::CopyFileWithRetry(source, scratch / "missing/dst.bin"), 3u);
    EXPECT_EQ(SdkFile::TakeCopyRetryCount(), 21u);
    EXPECT_EQ(SdkFile::TakeCopyRetryCount(), 0u);
}

TEST(SdkFileCopy, NeverReplacesAnExistingFile) {
    ScratchFolder scratch;
    const std::string source = scratch.Write("src.bin", "new bytes");
    const std::string target = scratch.Write("dst.bin", "keep me");
    SdkFile::TakeCopyRetryCount();
    EXPECT_EQ(SdkFile::CopyFileWithRetry(source, target), 80u);
    EXPECT_EQ(ScratchFolder::Read(target), "keep me");
    EXPECT_EQ(SdkFile::TakeCopyRetryCount(), 0u);
}

TEST(SdkFileCopy, CopiesBytesAndTheEarlierTime) {
    ScratchFolder scratch;
    const std::string source = scratch.Write("src.bin", std::string(100000, 'z'));
    // Written on 2 March 2001; its birth time (now, where kept) is later, so the write time wins.
    const int64_t written = UtcSeconds(2001, 3, 2, 10, 0, 0);
    SetModificationTime(source, written);
    const std::string target = scratch / "dst.bin";
    ASSERT_EQ(SdkFile::CopyFileWithRetry(source, target), 0u);
    EXPECT_EQ(ScratchFolder::Read(target), std::string(100000, 'z'));
    EXPECT_EQ(int64_t(StatOf(target).st_mtime), written);
}

TEST(SdkFileCopy, TimesBefore1990BecomeTheFirstOf1990) {
    ScratchFolder scratch;
    const std::string source = scratch.Write("old.bin", "x");
    const std::string target = scratch.Write("copy.bin", "x");
    SetModificationTime(source, UtcSeconds(1985, 6, 1, 12, 0, 0));
    SdkFile::CopyFileTimes(source, target);
    // Where the file system keeps no birth time, both times are 1985 and both are ignored;
    // where it does, the birth time (now) is the only date after 1990 and is used.
    const int64_t birth = Platform::BirthTime(source).value_or(0);
    const int64_t expected =
        birth < UtcSeconds(1990, 1, 2, 0, 0, 0) ? UtcSeconds(1990, 1, 1, 0, 0, 0) : birth - birth % 2;
    EXPECT_EQ(int64_t(StatOf(target).st_mtime), expected);
    SdkFile::CopyFileTimes(scratch / "missing", target);  // a failure stays silent
    EXPECT_EQ(int64_t(StatOf(target).st_mtime), expected);
}

// ---- DOS times -------------------------------------------------------------------------------

TEST(SdkFileDosTime, SetDosTimeUsesTheZoneRulesOfTheDate) {
    ScopedZone zone(kCentralEurope);
    struct Season {
        const char* label;
        uint16_t date, time;
        int64_t utc;
    };
    const Season seasons[] = {
        {"winter, UTC+1", uint16_t((21 << 9) | (1 << 5) | 15), uint16_t(10 << 11), UtcSeconds(2001, 1, 15, 9, 0, 0)},
        {"summer, UTC+2", uint16_t((21 << 9) | (7 << 5) | 15), uint16_t(10 << 11), UtcSeconds(2001, 7, 15, 8, 0, 0)},
        {"last day of summer time", uint16_t((21 << 9) | (10 << 5) | 27), uint16_t((23 << 11) | (30 << 5)),
         UtcSeconds(2001, 10, 27, 21, 30, 0)},
    };
    ScratchFolder scratch;
    for (const Season& s : seasons) {
        const std::string path = scratch.Write("t.bin", "x");
        SdkFile file;
        ASSERT_EQ(file.Open(path, SdkFile::kModeOpenAlways), 0u);
        EXPECT_EQ(file.SetDosTime(s.date, s.time), 0u) << s.label;
        ASSERT_EQ(file.Close(), sdk_status::kOk) << s.label;
        EXPECT_EQ(int64_t(StatOf(path).st_mtime), s.utc) << s.label;
        EXPECT_EQ(int64_t(StatOf(path).st_atime), s.utc) << s.label;
        uint16_t date = 0, time = 0;
        SdkFile::FileTimeToDos(Platform::FileTimeFromUnix(s.utc), &date, &time);
        EXPECT_EQ(date, s.date) << s.label << ": round trip";
        EXPECT_EQ(time, s.time) << s.label << ": round trip";
    }
}

TEST(SdkFileDosTime, InvalidDosWordsAreRefused) {
    ScratchFolder scratch;
    SdkFile file;
    ASSERT_EQ(file.Open(scratch / "t.bin", SdkFile::kModeCreateNew), 0u);
    EXPECT_EQ(file.SetDosTime(uint16_t((21 << 9) | (13 << 5) | 1), 0), 87u) << "month 13";
    EXPECT_EQ(file.SetDosTime(uint16_t((21 << 9) | (2 << 5) | 29), 0), 87u) << "29 February 2001";
    EXPECT_EQ(file.SetDosTime(uint16_t((20 << 9) | (2 << 5) | 29), 0), 0u) << "29 February 2000";
}

struct DosConversionCase {
    const char* label;
    int64_t utc;
    bool converts;
    uint16_t date, time;
};

TEST(SdkFileDosTime, FileTimeToDosInTheLocalZone) {
    const DosConversionCase cases[] = {
        {"1 March 2001 10:00:00", UtcSeconds(2001, 3, 1, 10, 0, 0), true, 0x2A61, 0x5000},
        {"odd seconds are truncated", UtcSeconds(2001, 3, 1, 10, 0, 59), true, 0x2A61, 0x501D},
        {"first DOS day", UtcSeconds(1980, 1, 1, 0, 0, 0), true, 0x0021, 0},
        {"last DOS second", UtcSeconds(2107, 12, 31, 23, 59, 58), true, 0xFF9F, 0xBF7D},
        {"before 1980", UtcSeconds(1979, 12, 31, 23, 59, 59), false, 0, 0},
        {"after 2107", UtcSeconds(2108, 1, 1, 0, 0, 0), false, 0, 0},
        {"before 1970", -86400, false, 0, 0},
    };
    for (const DosConversionCase& c : cases) {  // the tests run with TZ=UTC
        uint16_t date = 0xFFFF, time = 0xFFFF;
        SdkFile::FileTimeToDos(Platform::FileTimeFromUnix(c.utc), &date, &time);
        EXPECT_EQ(date, c.date) << c.label;
        EXPECT_EQ(time, c.time) << c.label;
        uint16_t d = 0, t = 0;
        EXPECT_EQ(Platform::FileTimeToDos(Platform::FileTimeFromUnix(c.utc), &d, &t), c.converts) << c.label;
        if (c.converts) {
            uint64_t back = 0;
            ASSERT_TRUE(Platform::DosToFileTime(d, t, &back)) << c.label;
            EXPECT_EQ(Platform::UnixFromFileTime(back), c.utc - (c.utc % 2 + 2) % 2) << c.label;
        }
    }
}

// ---- names and paths -------------------------------------------------------------------------

struct ExtractCase {
    std::string path;
    const char* extension;
    std::optional<std::string> name;
    std::string pathAfter;
};

TEST(SdkFileNames, ExtractFileName) {
    const ExtractCase cases[] = {
        {"/img/A001.TIF", "tif", "A001.TIF", "/img/A001.TIF"},
        {"/img/A001.TIF", "jpg", std::nullopt, "/img/A001.TIF"},
        {"/img/A001.TIF", nullptr, "A001.TIF", "/img"},
        {"A001.TIF", nullptr, "A001.TIF", ""},
        {"/img/.tif", "tif", std::nullopt, "/img/.tif"},  // found at index 0 only
        {"/img/" + std::string(256, 'n'), nullptr, std::nullopt, "/img/" + std::string(256, 'n')},
        {"/img/" + std::string(255, 'n'), nullptr, std::string(255, 'n'), "/img"},
    };
    for (const ExtractCase& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(SdkFile::ExtractFileName(path, c.extension), c.name) << c.path.substr(0, 20);
        EXPECT_EQ(path, c.pathAfter) << c.path.substr(0, 20);
    }
}

TEST(SdkFileNames, NameWithExtensionAndTrimToFolder) {
    struct Case {
        std::string path;
        std::string extension;
        SdkStatus status;
        std::string name;
    };
    const Case cases[] = {
        {"/img/A001.TIF", "tif", sdk_status::kOk, "A001.TIF"},
        {"A001.TIF", "TIF", sdk_status::kOk, "A001.TIF"},
        {"/img/A001", "tif", sdk_status::kOk, ""},
        {"/img/A001.TIFF", "tif", sdk_status::kOk, ""},
        {"/img.d/A001", "d/A001", sdk_status::kOk, "A001"},
        {"/img/" + std::string(300, 'n') + ".tif", "tif", kPathTooLong, ""},
    };
    for (const Case& c : cases) {
        std::string name = "stale";
        EXPECT_EQ(SdkFile::NameWithExtension(c.path, c.extension, &name), c.status) << c.path.substr(0, 20);
        EXPECT_EQ(name, c.name) << c.path.substr(0, 20);
    }
    EXPECT_EQ(SdkFile::NameWithExtension("/a/b.tif", "tif", nullptr), 0x410Du);

    const std::pair<std::string, std::string> trims[] = {
        {"/img/A001.TIF", "/img"}, {"/img", "/img"}, {"A001.TIF", "A001.TIF"}, {"/a.d/b", "/a.d"}};
    for (const auto& [before, after] : trims) {
        std::string path = before;
        SdkFile::TrimToFolder(path);
        EXPECT_EQ(path, after) << before;
    }
}

TEST(SdkFileNames, FoldersAndJoinedPaths) {
    struct Case {
        std::string folder;
        std::string name;
        SdkStatus folderStatus;
        SdkStatus joinStatus;
        std::string joined;
    };
    const std::string folder258(258, 'f');
    const Case cases[] = {
        {"/img", "A001.TIF", sdk_status::kOk, sdk_status::kOk, "/img/A001.TIF"},
        {"/img/", "A001.TIF", sdk_status::kOk, sdk_status::kOk, "/img/A001.TIF"},
        {"", "A001.TIF", sdk_status::kOk, sdk_status::kOk, "/A001.TIF"},
        {folder258, "", sdk_status::kOk, sdk_status::kOk, folder258 + "/"},
        {folder258, "x", sdk_status::kOk, kPathTooLong, ""},
        {std::string(259, 'f'), "", kPathTooLong, sdk_status::kOk,
         "/"},  // refused: the object keeps its previous folder
    };
    for (const Case& c : cases) {
        SdkFile file;
        ASSERT_EQ(file.InitWithFolder("/"), 0u);
        EXPECT_EQ(file.InitWithFolder(c.folder), c.folderStatus) << c.folder.substr(0, 20);
        std::string joined;
        EXPECT_EQ(file.MakePath(&joined, c.name), c.joinStatus) << c.folder.substr(0, 20);
        EXPECT_EQ(joined, c.joined) << c.folder.substr(0, 20);
    }
}

TEST(SdkFileHelpers, IsDirectoryAndDeleteFile) {
    ScratchFolder scratch;
    scratch.Write("a.bin", "x");
    int32_t flag = -1;
    EXPECT_EQ(SdkFile::IsDirectory(scratch.Path(), &flag), 0u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(SdkFile::IsDirectory(scratch / "a.bin", &flag), 0u);
    EXPECT_EQ(flag, 0);
    flag = -1;
    EXPECT_EQ(SdkFile::IsDirectory(scratch / "none", &flag), 2u);
    EXPECT_EQ(flag, 0);

    EXPECT_EQ(SdkFile::DeleteFile(scratch.Path() + "/", "a.bin"), 0u);
    EXPECT_FALSE(ScratchFolder::Exists(scratch / "a.bin"));
    EXPECT_EQ(SdkFile::DeleteFile(scratch / "a.bin", ""), 2u);
}

}  // namespace
