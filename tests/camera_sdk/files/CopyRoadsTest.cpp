// The three roads of a copy of a picture with its sound notes (a folder's copy with and without
// progress, and the chunk copy of cameras and cards, run here on a folder): on a file system that
// lacks a step of a write each lands whole, a copy killed there leaves at most an empty claim the
// next copy completes, and a copy that finds its picture saved whole before brings the notes
// still missing beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FolderSourceFixture.h"
#include "PatternFile.h"
#include "camera_sdk/files/SdkFileSource.h"
#include "platform/LastError.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/support/camera_sdk/KilledCopies.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/LackingFileSystems.h"

using namespace TethrixSdk;

namespace {

constexpr uint64_t kPictureSize = 2 * 102400 + 7;  // three chunks of the chunk copy
constexpr int32_t kNameTaken = Platform::kErrorFileExists;

struct CopyReportLog {
    std::vector<int32_t> states;
    static int32_t Callback(int32_t state, int32_t, int32_t, void* user) {
        static_cast<CopyReportLog*>(user)->states.push_back(state);
        return 1;
    }
};

struct CopyRoad {
    const char* name;
    bool withProgress;
    bool chunked;
    // The moments a copy of the picture and one note meets where names are claimed: its copies
    // and writes of data, and each file's five steps of placing (made, committing, flushed,
    // claimed, placed).
    int killMoments;
};
constexpr CopyRoad kCopyRoads[] = {
    {"a folder's copy", false, false, 14},
    {"a folder's copy with progress", true, false, 13},
    {"the chunk copy of cameras and cards", true, true, 14},
};

class CopyRoads : public FolderSourceFixture {
protected:
    void SetUp() override {
        FolderSourceFixture::SetUp();
        folder_.AddPattern("A001.TIF", kPictureSize, At(10, 0), 5);
        folder_.AddWav("A001.WAV", 100, At(10, 1));
        out_ = folder_.AddFolder("out");
    }
    void TearDown() override {
        if (opened_) {
            EXPECT_EQ(source_.Close(), sdk_status::kOk);
        }
        FolderSourceFixture::TearDown();
    }
    void Open() {
        SdkSourceDescriptor descriptor = FolderDescriptor(folder_.Path());
        ASSERT_EQ(source_.Open(&descriptor), 0);
        opened_ = true;
    }
    SdkStatus Copy(const CopyRoad& road, bool withSound = true, CopyReportLog* log = nullptr) {
        CopyReportLog ignored;
        const DCProgressRecord progress{&CopyReportLog::Callback, log != nullptr ? log : &ignored};
        const DCProgressRecord* reporting = road.withProgress ? &progress : nullptr;
        if (road.chunked)
            return source_.SdkFileSystemSource::CopyImageToFolder(0, out_.c_str(), nullptr, withSound, reporting);
        return source_.CopyImageToFolder(0, out_.c_str(), nullptr, withSound, reporting);
    }
    // The copy whole: the picture and each note under its name beside it, nothing else.
    testsupport::FolderSnapshot WholeCopy(const std::vector<std::string>& notes) const {
        testsupport::FolderSnapshot whole{{"A001.TIF", testsupport::DigestOf(folder_.Read("A001.TIF"))}};
        for (size_t i = 0; i < notes.size(); ++i)
            whole[i == 0 ? "A001.WAV" : "A001_" + std::to_string(i + 1) + ".WAV"] =
                testsupport::DigestOf(folder_.Read(notes[i]));
        return whole;
    }
    void EmptyOut() const {
        for (const auto& entry : std::filesystem::directory_iterator(out_)) std::filesystem::remove_all(entry.path());
    }

    SdkFileSource source_;
    std::string out_;
    bool opened_ = false;
};

TEST_F(CopyRoads, EachRoadLandsWhereTheFileSystemLacksAStep) {
    Open();
    for (const testsupport::LackingFileSystem& kind : testsupport::LackingFileSystems()) {
        for (const CopyRoad& road : kCopyRoads) {
            SCOPED_TRACE(std::string(kind.name) + ", " + road.name);
            const testsupport::ScopedLacks lacks(kind);
            EXPECT_EQ(Copy(road), 0);
            EXPECT_EQ(testsupport::SnapshotOf(out_), WholeCopy({"A001.WAV"}));
            EmptyOut();
        }
    }
}

// On a file system with neither hard links nor a rename that never replaces, a client killed at
// every moment of a copy in turn: each name holds nothing, an empty claim or the whole file, and
// the next copy completes what the killed one left (ExpectNoPartLeft).
TEST_F(CopyRoads, ACopyKilledWhereNamesAreClaimedIsCompletedByTheNext) {
    Open();
    const testsupport::LackingFileSystem& exfat = testsupport::LackingFileSystemNamed("exFAT through FUSE");
    const testsupport::ScopedLacks lacks(exfat);
    const sdktest::SavedFile picture{"A001.TIF", folder_.Read("A001.TIF")};
    const sdktest::SavedFile note{"A001.WAV", folder_.Read("A001.WAV")};
    for (const CopyRoad& road : kCopyRoads) {
        SCOPED_TRACE(road.name);
        const auto copy = [&] { return ToCode(Copy(road)); };
        const int kills = sdktest::KillAtEveryMoment([&] { copy(); },
                                                     [&](const std::string& moment) {
                                                         SCOPED_TRACE(moment);
                                                         sdktest::ExpectNoPartLeft(out_, picture, note, copy, true);
                                                     });
        EXPECT_EQ(kills, road.killMoments);
    }
}

// The next copy of a picture whose saved copy is whole (a copy killed between the picture and
// its notes left it so) brings the notes still missing and answers 0, taking away what the
// killed copy left; where the file under the picture's name is another, where a note's name
// holds another file, where nothing is missing, or where the copy is asked without its notes,
// it answers 80 and writes nothing.
TEST_F(CopyRoads, TheNextCopyOfAPictureSavedWholeBringsWhatIsMissing) {
    folder_.AddWav("A001B.WAV", 60, At(10, 2));
    Open();
    const std::vector<std::string> notes{"A001.WAV", "A001B.WAV"};
    const std::vector<uint8_t> picture = folder_.Read("A001.TIF");
    const std::string pictureText(picture.begin(), picture.end());
    const auto text = [&](const std::string& name) {
        const std::vector<uint8_t> bytes = folder_.Read(name);
        return std::string(bytes.begin(), bytes.end());
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> saved;  // what "out" holds before
        bool withSound;
        int32_t answer;
    };
    std::string another = pictureText;
    another[kPictureSize / 2] ^= 1;
    const std::vector<Case> cases = {
        {"the notes are missing and a note's scratch file stays",
         {{"A001.TIF", pictureText}, {".A001.WAV.~txAbC123", "RIFF"}},
         true,
         0},
        {"the second note is missing", {{"A001.TIF", pictureText}, {"A001.WAV", text("A001.WAV")}}, true, 0},
        {"the picture there is another", {{"A001.TIF", another}}, true, kNameTaken},
        {"a note's name holds another file",
         {{"A001.TIF", pictureText}, {"A001.WAV", "another sound"}},
         true,
         kNameTaken},
        {"nothing is missing",
         {{"A001.TIF", pictureText}, {"A001.WAV", text("A001.WAV")}, {"A001_2.WAV", text("A001B.WAV")}},
         true,
         kNameTaken},
        {"the copy is asked without its notes", {{"A001.TIF", pictureText}}, false, kNameTaken},
    };
    for (const Case& c : cases) {
        for (const CopyRoad& road : kCopyRoads) {
            SCOPED_TRACE(std::string(c.what) + ", " + road.name);
            for (const auto& [name, bytes] : c.saved) {
                std::ofstream(out_ + "/" + name, std::ios::binary) << bytes;
            }
            const testsupport::FolderSnapshot before = testsupport::SnapshotOf(out_);
            CopyReportLog log;
            EXPECT_EQ(Copy(road, c.withSound, &log), c.answer);
            if (c.answer == 0) {
                EXPECT_EQ(testsupport::SnapshotOf(out_), WholeCopy(notes));
                if (road.withProgress) {
                    EXPECT_EQ(log.states, (std::vector<int32_t>{DC_PROGRESS_START, DC_PROGRESS_DONE}));
                }
            } else {
                EXPECT_EQ(testsupport::SnapshotOf(out_), before);
                EXPECT_TRUE(log.states.empty());
            }
            EmptyOut();
        }
    }
    EXPECT_EQ(folder_.Read("A001.TIF"), picture) << "the source keeps every byte";
}

}  // namespace
