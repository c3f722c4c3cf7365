// The chunked copy of the file-system base (the one camera folders and cards use), run on a
// folder of the computer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "FolderSourceFixture.h"
#include "PatternFile.h"
#include "camera_sdk/files/SdkFileSource.h"
#include "sdk_base/status/SdkStatus.h"

using namespace TethrixSdk;

namespace {

constexpr uint32_t kChunk = 102400;

struct Reports {
    std::vector<std::pair<int32_t, int32_t>> seen;
    bool stopAtFirst = false;
    static int32_t Callback(int32_t state, int32_t percent, int32_t, void* user) {
        auto* reports = static_cast<Reports*>(user);
        reports->seen.push_back({state, percent});
        return state == 1 && reports->stopAtFirst ? 0 : 1;
    }
};

class SdkFileSystemSourceCopy : public FolderSourceFixture {
protected:
    void SetUp() override {
        FolderSourceFixture::SetUp();
        folder_.AddPattern("A001.TIF", 2 * kChunk + 7, At(10, 0), 5);
        folder_.AddWav("A001.WAV", 100, At(10, 1));
        folder_.AddPattern("bad:name.tif", 10, At(10, 5));
        out_ = folder_.AddFolder("out");
        SdkSourceDescriptor descriptor = FolderDescriptor(folder_.Path());
        ASSERT_EQ(source_.Open(&descriptor), 0);
    }
    void TearDown() override {
        EXPECT_EQ(source_.Close(), sdk_status::kOk);
        FolderSourceFixture::TearDown();
    }
    SdkStatus BaseCopy(int32_t number, const std::string& destination, const char* name, bool withSound,
                       const DCProgressRecord* progress) {
        return source_.SdkFileSystemSource::CopyImageToFolder(number, destination.c_str(), name, withSound, progress);
    }

    SdkFileSource source_;
    std::string out_;
};

TEST_F(SdkFileSystemSourceCopy, CopiesInChunksWithTheImageTimeAndItsSounds) {
    Reports reports;
    const DCProgressRecord progress{&Reports::Callback, &reports};
    ASSERT_EQ(BaseCopy(0, out_, nullptr, true, &progress), 0);
    EXPECT_TRUE(hostfix::PatternFile::Matches(out_ + "/A001.TIF", 5, 2 * kChunk + 7));
    EXPECT_EQ(folder_.Read("out/A001.WAV"), folder_.Read("A001.WAV"));
    struct stat st {};
    ASSERT_EQ(::stat((out_ + "/A001.TIF").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, At(10, 0));
    // Start, three chunks below 100 percent, done.
    ASSERT_EQ(reports.seen.size(), 5u);
    EXPECT_EQ(reports.seen.front(), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(reports.seen[1].first, 1);
    EXPECT_EQ(reports.seen.back(), (std::pair<int32_t, int32_t>{2, 100}));
    EXPECT_TRUE(source_.CopyModeSet());
}

TEST_F(SdkFileSystemSourceCopy, ToAFilePathOrUnderAGivenName) {
    ASSERT_EQ(BaseCopy(0, out_ + "/x.tif", nullptr, false, nullptr), 0);
    EXPECT_TRUE(hostfix::PatternFile::Matches(out_ + "/x.tif", 5, 2 * kChunk + 7));
    ASSERT_EQ(BaseCopy(0, out_, "y.tif", false, nullptr), 0);
    EXPECT_TRUE(hostfix::PatternFile::Matches(out_ + "/y.tif", 5, 2 * kChunk + 7));
}

TEST_F(SdkFileSystemSourceCopy, TheNullDestinationReadsAllAndWritesNothing) {
    EXPECT_EQ(BaseCopy(0, "null", nullptr, true, nullptr), 0);
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"A001.TIF", "A001.WAV", "bad:name.tif", "out"}));
    EXPECT_TRUE(std::filesystem::is_empty(out_));
}

TEST_F(SdkFileSystemSourceCopy, AStopAtTheFirstReportLeavesNoFileAndStillReportsDone) {
    Reports reports;
    reports.stopAtFirst = true;
    const DCProgressRecord progress{&Reports::Callback, &reports};
    EXPECT_EQ(BaseCopy(0, out_, nullptr, true, &progress), DC_STATUS_STOPPED_BY_CLIENT);
    EXPECT_TRUE(std::filesystem::is_empty(out_));
    ASSERT_EQ(reports.seen.size(), 3u);
    EXPECT_EQ(reports.seen.back().first, 2);
}

TEST_F(SdkFileSystemSourceCopy, RefusesToReplaceOrToWriteUnplainNames) {
    folder_.AddPattern("out/A001.TIF", 3, At(8, 0), 9);
    EXPECT_EQ(BaseCopy(0, out_, nullptr, true, nullptr), 80);
    EXPECT_TRUE(hostfix::PatternFile::Matches(out_ + "/A001.TIF", 9, 3));
    EXPECT_FALSE(folder_.Exists("out/A001.WAV"));
    EXPECT_EQ(BaseCopy(1, out_, nullptr, false, nullptr), sdk_status::kBadEntryName);
    EXPECT_EQ(BaseCopy(0, out_, "../escape.tif", false, nullptr), sdk_status::kBadEntryName);
    EXPECT_EQ(BaseCopy(0, out_, "..", false, nullptr), sdk_status::kBadEntryName);
    EXPECT_EQ(BaseCopy(5, out_, nullptr, false, nullptr), sdk_status::kNoSuchEntry);
    EXPECT_FALSE(folder_.Exists("escape.tif"));
}

TEST_F(SdkFileSystemSourceCopy, TargetNamesOutsideTheSafeRuleAreNeverWritten) {
    for (const std::string& name :
         {std::string("a:b.DCR"), std::string("a\x7F.tif"), std::string("a?b.tif"), std::string(252, 'n') + ".tif"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(BaseCopy(0, out_, name.c_str(), false, nullptr), sdk_status::kBadEntryName);
        EXPECT_FALSE(SdkFileSystemSource::IsPlainName(name.c_str()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(out_));
    EXPECT_TRUE(SdkFileSystemSource::IsPlainName((std::string(251, 'n') + ".tif").c_str()));
}

}  // namespace
