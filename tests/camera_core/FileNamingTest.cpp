// Numbered file names, the suffix test and the top-level folder test.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "tests/camera_core/support/FakeFolder.h"
#include "tests/camera_core/support/ThrownErrorCode.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using TethrixCore::HasSuffix;
using TethrixCore::MakeNumberedFileName;

std::string Numbered(const std::string& nameTemplate, int32_t number, int32_t digits, const std::string& imageName) {
    std::string name = "stale";
    MakeNumberedFileName(imageName, number, name, nameTemplate, digits);
    return name;
}

TEST(FileNaming, NumberedNamesTakeTheNumberAtTheStarAndTheImageNamesExtension) {
    struct Row {
        const char* nameTemplate;
        int32_t number;
        int32_t digits;
        const char* imageName;
        const char* expected;
    };
    const Row rows[] = {
        {"Shoot*", 7, 4, "IMG_0012.DCR", "Shoot0007.DCR"},
        {"A*B", 7, 4, "IMG_0012.DCR", "A0007B.DCR"},
        {"Shoot", 12, 3, "X.JPG", "Shoot012.JPG"},    // no star: the number goes last
        {"IMG_", 12345, 4, ".JPG", "IMG_12345.JPG"},  // more digits than asked are kept
        {"Wedding*A", 8, 4, ".JPG", "Wedding0008A.JPG"},
        {"Shoot*", 7, 4, "A.B.DCR", "Shoot0007.B.DCR"},  // the extension runs from the first '.'
        {"Shoot*", 7, 4, "NODOT", "Shoot0007"},
        {"*", 0, 1, "X.TIF", "0.TIF"},
        {"A*B*C", 3, 2, "X.JPG", "A03B*C.JPG"},  // only the first star takes the number
        {"N", -5, 4, "X.JPG", "N-0005.JPG"},
        {"N", 5, -1, "X.JPG", "N5.JPG"},  // a negative digit count asks for none
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Numbered(row.nameTemplate, row.number, row.digits, row.imageName), row.expected)
            << row.nameTemplate << " " << row.number << " " << row.imageName;
    }
}

TEST(FileNaming, ALongTemplateIsCutToTheRoomAndATooLongNameFailsCleanlyAtThePathLayer) {
    const std::string long300(300, 'T');
    const std::string cut = Numbered(long300, 7, 4, "IMG.JPG");
    EXPECT_EQ(cut, std::string(259 - 4 - 4, 'T') + "0007.JPG");
    EXPECT_EQ(cut.size(), 259u);

    // Text after the star is not cut: the name grows past 259 characters and a destination
    // path refuses it, without anything written past a buffer.
    const std::string tooLong = Numbered("A*" + long300, 7, 4, "IMG.JPG");
    EXPECT_EQ(tooLong, "A0007" + long300 + ".JPG");
    ScratchFolder scratch;
    PictavelCore::FilePathSpec destination(scratch.Path());
    try {
        destination.Append(tooLong);
        FAIL() << "the path layer took a name of " << tooLong.size() << " characters";
    } catch (const OrxErrp& error) {
        EXPECT_EQ(error->GetCode(), 1001);
    }

    // A digit count that cannot fit is bounded, not formatted into a huge text.
    EXPECT_GT(Numbered("N", 1, 2000000000, ".JPG").size(), 259u);
    EXPECT_LT(Numbered("N", 1, 2000000000, ".JPG").size(), 300u);
}

// The last number a name may take leaves room for the one after it.
TEST(FileNaming, RunningNumbersStopBelowTheLargestNumber) {
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(TethrixCore::RunningNumber(7, 3, "here"), 10);
    EXPECT_EQ(TethrixCore::RunningNumber(kLargest - 2, 1, "here"), kLargest - 1);
    const std::pair<int32_t, int64_t> usedUp[] = {{kLargest - 1, 1}, {kLargest, 0}, {kLargest - 1, kLargest}};
    for (const auto& [firstNumber, numberOffset] : usedUp) {
        const int32_t first = firstNumber;
        const int64_t offset = numberOffset;
        std::string origin;
        EXPECT_EQ(coretest::ErrorCode([&] { TethrixCore::RunningNumber(first, offset, "here"); }, &origin),
                  TethrixCore::kErrNumbersUsedUp)
            << first << " + " << offset;
        EXPECT_EQ(origin, "here");
    }
}

TEST(FileNaming, SuffixesCompareByteForByte) {
    EXPECT_TRUE(HasSuffix("IMG_0001.DCR", ".DCR"));
    EXPECT_FALSE(HasSuffix("IMG_0001.dcr", ".DCR"));
    EXPECT_FALSE(HasSuffix("DCR", ".DCR"));
    EXPECT_TRUE(HasSuffix(".DCR", ".DCR"));
    EXPECT_TRUE(HasSuffix("anything", ""));
    EXPECT_TRUE(HasSuffix("", ""));
    EXPECT_FALSE(HasSuffix("X.DCR.JPG", ".DCR"));
}

TEST(FileNaming, TopLevelFoldersLieDirectlyUnderThePictureFolderOrTheCard) {
    struct Row {
        const char* path;
        bool dcf;
        bool expected;
    };
    const Row rows[] = {
        {"\\DCIM\\100ABC", true, true},
        {"\\DCIM\\100ABC\\SUB", true, false},
        {"\\DCIM\\", true, false},
        {"\\CARD0\\DCIM\\100TLX", true, true},
        {"\\CARD0\\100TLX", true, false},
        {"\\CARD0\\FOLDER", false, true},
        {"\\CARD0", false, false},
        {"\\CARD0\\", false, false},
        {"\\CARD0\\A\\B", false, false},
        {"\\MEMORY", false, false},
        {"", false, false},
        {"\\DCIM\\100ABC\\", true, false},
        {"\\CARD0\\FOLDER\\", false, false},
        {"\\CARD0\\\\FOLDER", false, false},
        {"FOLDER", false, false},
    };
    for (const Row& row : rows) {
        OrxRef<coretest::FakeFolder> folder(new coretest::FakeFolder("x", row.path));
        EXPECT_EQ(folder->IsTopLevelFolder(row.dcf), row.expected) << row.path << (row.dcf ? " with DCF" : "");
    }
}

}  // namespace
