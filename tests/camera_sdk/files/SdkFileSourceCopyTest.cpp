// Copying images of a folder of the computer, with progress, stop and sound files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FolderSourceFixture.h"
#include "PatternFile.h"
#include "platform/LastError.h"
#include "platform/ScopedInUseProbe.h"
#include "platform/testing/ScopedFsFault.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/camera_sdk/KilledCopies.h"

using namespace TethrixSdk;

namespace {

constexpr uint32_t kHostChunk = 0xA0000;

struct ProgressLog {
    struct Report {
        int32_t state;
        int32_t percent;
    };
    std::vector<Report> reports;
    int32_t stopAtPercent = 1000;  // answer 0 from this percentage on
    std::string shrinkPath;        // truncated at the first running report
    std::string arrivePath;        // a file written there at the first running report

    static int32_t Callback(int32_t state, int32_t percent, int32_t, void* user) {
        auto* log = static_cast<ProgressLog*>(user);
        log->reports.push_back({state, percent});
        if (state == 1 && !log->shrinkPath.empty()) {
            std::filesystem::resize_file(log->shrinkPath, 10);
            log->shrinkPath.clear();
        }
        if (state == 1 && !log->arrivePath.empty()) {
            std::ofstream(log->arrivePath) << "arrived";
            log->arrivePath.clear();
        }
        return state == 1 && percent >= log->stopAtPercent ? 0 : 1;
    }
    DCProgressRecord Record() { return DCProgressRecord{&ProgressLog::Callback, this}; }
};

class SdkFileSourceCopy : public FolderSourceFixture {
protected:
    void SetUp() override {
        FolderSourceFixture::SetUp();
        target_ = folder_.AddFolder("out");
    }
    std::string target_;
};

time_t ModificationTime(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtime;
}

struct CopyCase {
    const char* what;
    uint64_t size;
    bool withProgress;
};

class SdkFileSourceCopySizes : public SdkFileSourceCopy, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(SdkFileSourceCopySizes, CopiesTheBytesAndTheTimeIntoTheFolder) {
    const CopyCase& param = GetParam();
    folder_.AddPattern("A001.TIF", param.size, At(10, 0), 7);
    SdkSourceDescriptor& source = OpenFolder();
    ProgressLog log;
    DCProgressRecord progress = log.Record();
    const int32_t status = param.withProgress
                               ? DCCopyImageToFolderWithProgressCB(&source, 0, target_.c_str(), nullptr, 0, &progress)
                               : DCCopyImageToFolder(&source, 0, target_.c_str(), nullptr, 0);
    ASSERT_EQ(status, 0);
    const std::string copied = target_ + "/A001.TIF";
    EXPECT_TRUE(hostfix::PatternFile::Matches(copied, 7, param.size));
    EXPECT_EQ(ModificationTime(copied), At(10, 0));
    if (param.withProgress) {
        ASSERT_GE(log.reports.size(), 2u);
        EXPECT_EQ(log.reports.front().state, 0);
        EXPECT_EQ(log.reports.back().state, 2);
        EXPECT_EQ(log.reports.back().percent, 100);
        for (size_t i = 1; i + 1 < log.reports.size(); ++i) {
            EXPECT_EQ(log.reports[i].state, 1);
            EXPECT_LT(log.reports[i].percent, 100);
            EXPECT_GE(log.reports[i].percent, log.reports[i - 1].percent);
        }
    } else {
        EXPECT_TRUE(log.reports.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SdkFileSourceCopySizes,
                         ::testing::Values(CopyCase{"Empty", 0, true}, CopyCase{"OneByte", 1, true},
                                           CopyCase{"ChunkLess1", kHostChunk - 1, true},
                                           CopyCase{"ChunkMore1", kHostChunk + 1, true},
                                           CopyCase{"ThreeChunksOdd", 3 * kHostChunk + 3, true},
                                           CopyCase{"WithoutProgress", 8193, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SdkFileSourceCopy, ToAFilePathTakesThatNameAndToNullDestinationFails) {
    folder_.AddPattern("A001.TIF", 5000, At(10, 0), 3);
    SdkSourceDescriptor& source = OpenFolder();
    const std::string renamed = target_ + "/x.tif";
    ASSERT_EQ(DCCopyImageToFolder(&source, -1, renamed.c_str(), "a001.tif", 0), 0);
    EXPECT_TRUE(hostfix::PatternFile::Matches(renamed, 3, 5000));
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, nullptr, nullptr, 0), sdk_status::kNoImageList);
}

TEST_F(SdkFileSourceCopy, NeverReplacesAFileAtTheTarget) {
    folder_.AddPattern("A001.TIF", 3000, At(10, 0), 1);
    folder_.AddPattern("out/A001.TIF", 100, At(8, 0), 2);
    SdkSourceDescriptor& source = OpenFolder();
    ProgressLog log;
    DCProgressRecord progress = log.Record();
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, target_.c_str(), nullptr, 0), 80);
    EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&source, 0, target_.c_str(), nullptr, 0, &progress), 80);
    EXPECT_TRUE(hostfix::PatternFile::Matches(target_ + "/A001.TIF", 2, 100));
    EXPECT_TRUE(log.reports.empty());  // nothing started, so nothing is done
}

TEST_F(SdkFileSourceCopy, AStopAtHalfWayLeavesNoPartialFileAndStillReportsDone) {
    folder_.AddPattern("A001.TIF", 2 * kHostChunk, At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    ProgressLog log;
    log.stopAtPercent = 50;
    DCProgressRecord progress = log.Record();
    EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&source, 0, target_.c_str(), nullptr, 0, &progress),
              DC_STATUS_STOPPED_BY_CLIENT);
    EXPECT_FALSE(folder_.Exists("out/A001.TIF"));
    ASSERT_EQ(log.reports.size(), 3u);
    EXPECT_EQ(log.reports[1].percent, 50);
    EXPECT_EQ(log.reports[2].state, 2);
    EXPECT_EQ(log.reports[2].percent, 100);
}

// A file that comes to the copy's name while the copy is written (another program saving there)
// stays: the copy, written beside it, is not given the name, answers 80 and leaves nothing.
TEST_F(SdkFileSourceCopy, AFileThatComesToTheNameMeanwhileIsKept) {
    folder_.AddPattern("A001.TIF", 2 * kHostChunk, At(10, 0), 1);
    SdkSourceDescriptor& source = OpenFolder();
    ProgressLog log;
    log.arrivePath = target_ + "/A001.TIF";
    DCProgressRecord progress = log.Record();
    EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&source, 0, target_.c_str(), nullptr, 0, &progress), 80);
    EXPECT_EQ(folder_.Read("out/A001.TIF"), (std::vector<uint8_t>{'a', 'r', 'r', 'i', 'v', 'e', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target_), {}), 1) << "nothing of the copy stays";
}

// The list keeps the low 32 bits of a size; the copy itself goes by the whole file. A sparse
// file of 4 GiB and 5 bytes, stopped at its first report, shows that without copying it all.
TEST_F(SdkFileSourceCopy, AFileOfFourGibibytesOrMoreIsNotTakenForItsLowBits) {
    const std::string path = folder_.AddPattern("BIG.TIF", 5, At(10, 0));
    std::filesystem::resize_file(path, (uint64_t{1} << 32) + 5);
    folder_.SetTime("BIG.TIF", At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    ProgressLog log;
    log.stopAtPercent = 0;
    DCProgressRecord progress = log.Record();
    EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&source, 0, target_.c_str(), nullptr, 0, &progress),
              DC_STATUS_STOPPED_BY_CLIENT);
    ASSERT_EQ(log.reports.size(), 3u);
    EXPECT_EQ(log.reports[1].state, 1);
    EXPECT_EQ(log.reports[1].percent, 0);
    EXPECT_FALSE(folder_.Exists("out/BIG.TIF"));
}

TEST_F(SdkFileSourceCopy, ASourceThatShrinksFailsAndLeavesNoTarget) {
    folder_.AddPattern("A001.TIF", 3 * kHostChunk, At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    ProgressLog log;
    log.shrinkPath = folder_.PathOf("A001.TIF");
    DCProgressRecord progress = log.Record();
    EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&source, 0, target_.c_str(), nullptr, 0, &progress),
              Platform::kErrorHandleEof);
    EXPECT_FALSE(folder_.Exists("out/A001.TIF"));
}

// A copy is made only once its close succeeds: with or without progress, a close of the copy that
// fails (an I/O error) is 31 and leaves no file.
TEST_F(SdkFileSourceCopy, ACopyWhoseCloseFailsIsAFailureAndLeavesNoFile) {
    folder_.AddPattern("A001.TIF", 3 * kHostChunk + 3, At(10, 0), 5);
    SdkSourceDescriptor& source = OpenFolder();
    ProgressLog log;
    DCProgressRecord progress = log.Record();
    // The copy is closed under its scratch name, before it takes its own.
    Platform::ScopedFsFault failedClose(Platform::FsOp::kClose, EIO, target_ + "/.A001.TIF.~tx*", 2);
    EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&source, 0, target_.c_str(), nullptr, 0, &progress), 31);
    EXPECT_FALSE(std::filesystem::exists(target_ + "/A001.TIF"));
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, target_.c_str(), nullptr, 0), 31);
    EXPECT_FALSE(std::filesystem::exists(target_ + "/A001.TIF"));
    EXPECT_EQ(failedClose.Hits(), 2);
    EXPECT_TRUE(hostfix::PatternFile::Matches(folder_.PathOf("A001.TIF"), 5, 3 * kHostChunk + 3));
}

TEST_F(SdkFileSourceCopy, BadInputGivesItsStatusAndWritesNothing) {
    folder_.AddPattern("A001.TIF", 100, At(10, 0));
    folder_.AddPattern("bad\\name.tif", 100, At(10, 1));
    SdkSourceDescriptor& source = OpenFolder();
    const std::string longTarget = target_ + "/" + std::string(254 - target_.size(), 'y') + ".TIF";
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, longTarget.c_str(), nullptr, 0), 0);  // exactly 259 characters
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, (longTarget + "x").c_str(), nullptr, 0), 206);
    EXPECT_EQ(DCCopyImageToFolder(&source, 1, target_.c_str(), nullptr, 0), sdk_status::kBadEntryName);
    EXPECT_EQ(DCCopyImageToFolder(&source, 2, target_.c_str(), nullptr, 0), sdk_status::kNoSuchEntry);
    EXPECT_EQ(DCCopyImageToFolder(&source, -1, target_.c_str(), nullptr, 0), sdk_status::kNullName);
    EXPECT_EQ(DCCopyImageToFolder(&source, -1, target_.c_str(), "", 0), DC_STATUS_NO_IMAGE_SELECTED);
    EXPECT_EQ(DCCopyImageToFolder(&source, -1, target_.c_str(), "none.tif", 0), sdk_status::kNoSuchEntry);
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, folder_.PathOf("missing").c_str(), nullptr, 0), 3);
    EXPECT_EQ(folder_.Names().size(), 3u);
    EXPECT_EQ(std::filesystem::directory_iterator(target_)->path().filename().string().size(),
              259 - target_.size() - 1);
}

TEST_F(SdkFileSourceCopy, AFileStillBeingWrittenIsNotCopied) {
    folder_.AddPattern("A001.TIF", 100, At(10, 0));
    SdkSourceDescriptor& source = OpenFolder();
    const std::string busy = folder_.PathOf("A001.TIF");
    {
        Platform::ScopedInUseProbe probe([&](const std::string& path) { return path == busy; });
        EXPECT_EQ(DCCopyImageToFolder(&source, 0, target_.c_str(), nullptr, 0), 32);
        EXPECT_FALSE(folder_.Exists("out/A001.TIF"));
    }
    // A writer of this very process counts as well.
    SdkFile writer;
    ASSERT_EQ(writer.Open(busy, SdkFile::kModeOpenAlways), 0u);
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, target_.c_str(), nullptr, 0), 32);
    EXPECT_EQ(writer.Close(), sdk_status::kOk);
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, target_.c_str(), nullptr, 0), 0);
}

TEST_F(SdkFileSourceCopy, SoundFilesTravelWithTheirImageOnlyWhenTheFlagIsOne) {
    folder_.AddPattern("A001.TIF", 2 * kHostChunk, At(10, 0), 1);
    folder_.AddWav("A001.WAV", 1000, At(10, 1));
    folder_.AddWav("A001B.WAV", 10, At(10, 2));
    folder_.AddPattern("A002.TIF", 100, At(10, 5), 2);
    folder_.AddWav("A002.WAV", 10, At(10, 6));
    SdkSourceDescriptor& source = OpenFolder();

    EXPECT_EQ(DCCopyImageToFolder(&source, 0, target_.c_str(), nullptr, 2), 0);
    EXPECT_EQ(folder_.Names().size(), 6u);
    EXPECT_FALSE(folder_.Exists("out/A001.WAV"));
    std::filesystem::remove(target_ + "/A001.TIF");

    ProgressLog log;
    DCProgressRecord progress = log.Record();
    ASSERT_EQ(DCCopyImageToFolderWithProgressCB(&source, 0, target_.c_str(), nullptr, 1, &progress), 0);
    // Beside the picture and named after it: the first sound, then numbered ones.
    EXPECT_EQ(folder_.Read("out/A001.WAV"), folder_.Read("A001.WAV"));
    EXPECT_EQ(folder_.Read("out/A001_2.WAV"), folder_.Read("A001B.WAV"));
    EXPECT_FALSE(folder_.Exists("out/A001B.WAV"));
    EXPECT_FALSE(folder_.Exists("out/A002.WAV"));
    EXPECT_EQ(ModificationTime(target_ + "/A001.WAV"), At(10, 1));
    EXPECT_EQ(log.reports.back().state, 2);
    // The image's halves and the sounds share one scale that never reaches 100 before the end.
    EXPECT_EQ(log.reports[1].percent, 49);
}

TEST_F(SdkFileSourceCopy, AnImageCopiedUnderANewNameKeepsItsSoundNotes) {
    folder_.AddPattern("A001.TIF", 9000, At(10, 0), 1);
    folder_.AddWav("A001.WAV", 500, At(10, 1));
    folder_.AddPattern("A002.TIF", 9000, At(10, 5), 2);
    SdkSourceDescriptor& source = OpenFolder();
    ASSERT_EQ(DCCopyImageToFolder(&source, 0, (target_ + "/HOLIDAY1.TIF").c_str(), nullptr, 1), 0);

    int32_t status = -1;
    SdkSourceDescriptor& copies = OpenFolder(target_, &status);
    ASSERT_EQ(status, 0);
    SdkImageDescriptor& image = OpenImage(copies, -1, "holiday1.tif", &status);
    ASSERT_EQ(status, 0);
    SdkSoundInfo info{};
    ASSERT_EQ(DCGetSoundInfo(&image, 0, &info), 0);
    EXPECT_STREQ(info.name, "HOLIDAY1.WAV") << "the sound lies beside the picture, named after it";
    EXPECT_EQ(folder_.Read("out/HOLIDAY1.WAV"), folder_.Read("A001.WAV"));
}

// A sound that cannot be written beside the picture fails the copy whole: the picture it
// wrote goes again, and the file that stood in the sound's way stays as it was.
TEST_F(SdkFileSourceCopy, ACopyWhoseSoundCannotBeWrittenLeavesNothing) {
    folder_.AddPattern("A001.TIF", 9000, At(10, 0), 1);
    folder_.AddWav("A001.WAV", 500, At(10, 1));
    folder_.AddWav("out/HOLIDAY2.WAV", 20, At(9, 0));
    SdkSourceDescriptor& source = OpenFolder();
    const std::vector<uint8_t> earlier = folder_.Read("out/HOLIDAY2.WAV");
    EXPECT_EQ(DCCopyImageToFolder(&source, 0, (target_ + "/HOLIDAY2.TIF").c_str(), nullptr, 1), 80);
    EXPECT_FALSE(folder_.Exists("out/HOLIDAY2.TIF"));
    EXPECT_EQ(folder_.Read("out/HOLIDAY2.WAV"), earlier);
}

// A flush that fails gets one answer on both roads: a file system that keeps no flush for the
// file (EINVAL) leaves the copy as durable as it can be, and it is made; any other failure of
// the copy's flush, or of its folder's, fails the copy with its error and leaves no file. EROFS
// is such a failure: the file system turned read-only under the copy just written.
TEST_F(SdkFileSourceCopy, AFlushThatFailsGetsOneAnswerOnBothRoads) {
    folder_.AddPattern("A001.TIF", kHostChunk + 3, At(10, 0), 5);
    SdkSourceDescriptor& source = OpenFolder();
    const struct {
        int err;
        int32_t status;
    } answers[] = {{EINVAL, 0}, {EROFS, 5}, {EIO, 31}, {ENOSPC, 112}, {EDQUOT, 112}};
    const struct {
        const char* what;
        std::string path;
    } flushes[] = {{"the copy's flush", target_ + "/*"}, {"its folder's flush", target_}};
    for (const auto& flush : flushes) {
        for (const auto& answer : answers) {
            for (const bool withProgress : {false, true}) {
                SCOPED_TRACE(std::string(flush.what) + " answers " + std::strerror(answer.err) +
                             (withProgress ? ", with progress" : ", without progress"));
                ProgressLog log;
                DCProgressRecord progress = log.Record();
                Platform::ScopedFsFault failing(Platform::FsOp::kSync, answer.err, flush.path);
                EXPECT_EQ(withProgress
                              ? DCCopyImageToFolderWithProgressCB(&source, 0, target_.c_str(), nullptr, 0, &progress)
                              : DCCopyImageToFolder(&source, 0, target_.c_str(), nullptr, 0),
                          answer.status);
                EXPECT_EQ(failing.Hits(), 1);
                if (answer.status == 0) {
                    EXPECT_TRUE(hostfix::PatternFile::Matches(target_ + "/A001.TIF", 5, kHostChunk + 3));
                    std::filesystem::remove(target_ + "/A001.TIF");
                }
                EXPECT_TRUE(std::filesystem::is_empty(target_)) << "no copy and no scratch file stays";
            }
        }
    }
    EXPECT_TRUE(hostfix::PatternFile::Matches(folder_.PathOf("A001.TIF"), 5, kHostChunk + 3));
}

// A client killed while DCCopyImageToFolder copies a picture with its sound note, at every
// moment of the copy in turn: the picture's name and the note's hold nothing or the whole file,
// never a part, and the next copy saves what is missing (taking away what the killed one left)
// or, where the picture is whole, replaces nothing. (The progress road writes through the
// camera's chunk copy, killed so in ScsiCopyKillTest.)
TEST_F(SdkFileSourceCopy, AKilledCopyLeavesNoPartOfAPictureOrNoteUnderItsName) {
    folder_.AddPattern("A001.TIF", 2 * kHostChunk + 3, At(10, 0), 5);
    folder_.AddWav("A001.WAV", 1000, At(10, 1));
    SdkSourceDescriptor& source = OpenFolder();
    const sdktest::SavedFile picture{"A001.TIF", folder_.Read("A001.TIF")};
    const sdktest::SavedFile note{"A001.WAV", folder_.Read("A001.WAV")};
    const auto copy = [&] { return DCCopyImageToFolder(&source, 0, target_.c_str(), nullptr, 1); };
    const int kills = sdktest::KillAtEveryMoment([&] { copy(); },
                                                 [&](const std::string& moment) {
                                                     SCOPED_TRACE(moment);
                                                     sdktest::ExpectNoPartLeft(target_, picture, note, copy);
                                                 });
    // Before and after each file's data, and each of the two files at every step of its placing.
    EXPECT_EQ(kills, 14);
}

}  // namespace
