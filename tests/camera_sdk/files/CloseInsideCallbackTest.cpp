// Closes that a client asks for from inside a copy's progress callback, as the program's progress
// dialog does when its event loop closes a source or the SDK: each close answers at once and the
// handles it closed name nothing from then on, yet what the copy still uses goes only when the
// copy returns. The copy finishes whole, and then nothing of what was closed stays open or counted.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "FolderSourceFixture.h"
#include "PatternFile.h"
#include "camera_sdk/frame/SdkDriverState.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/OpenDescriptors.h"

using namespace TethrixSdk;
using testsupport::DescriptorsInto;

namespace {

// Three chunks of a folder copy: the copy reports twice below 100 percent.
constexpr uint32_t kPictureBytes = 2 * 0xA0000 + 11;
constexpr uint32_t kPictureNumber = 7;

// What the callback closes, and how the SDK stands once the copy has returned.
struct InsideCase {
    const char* name;
    std::function<void(SdkSourceDescriptor& source, SdkImageDescriptor& image)> close;
    bool sdkOpenAfter;
};

void PrintTo(const InsideCase& c, std::ostream* out) { *out << c.name; }

void CloseSourceInside(SdkSourceDescriptor& source, SdkImageDescriptor&) {
    SdkSourceDescriptor copy = source;
    EXPECT_EQ(DCCloseSource(&source), 0);
    EXPECT_EQ(source.handle, 0u) << "the descriptor is zeroed at once";
    SdkPollRecord poll{};
    EXPECT_EQ(DCPollImages(&copy, &poll), DC_STATUS_INVALID) << "the handle names nothing any more";
}

void CloseImageThenSourceInside(SdkSourceDescriptor& source, SdkImageDescriptor& image) {
    SdkImageDescriptor copy = image;
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(image.handle, 0);
    EXPECT_EQ(DCCloseImage(&copy), DC_STATUS_INVALID) << "closed once";
    CloseSourceInside(source, image);
}

void CloseDriverInside(SdkSourceDescriptor& source, SdkImageDescriptor&) {
    EXPECT_EQ(DCCloseDriver(), 0);
    SdkPollRecord poll{};
    EXPECT_EQ(DCPollImages(&source, &poll), DC_STATUS_INVALID) << "the SDK is closed";
    EXPECT_EQ(DCCloseDriver(), DC_STATUS_INVALID);
}

void CloseDriverAndOpenAgainInside(SdkSourceDescriptor& source, SdkImageDescriptor& image) {
    CloseDriverInside(source, image);
    const SdkVersionRecord version{2, 1, 2, 0, 28};
    EXPECT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    SdkPollRecord poll{};
    EXPECT_EQ(DCPollImages(&source, &poll), DC_STATUS_INVALID) << "the objects the close closed stay closed";
}

const InsideCase kCases[] = {
    {"TheSource", &CloseSourceInside, true},
    {"AnImageOfTheSourceThenTheSource", &CloseImageThenSourceInside, true},
    {"TheDriver", &CloseDriverInside, false},
    {"TheDriverWhichThenOpensAgain", &CloseDriverAndOpenAgainInside, true},
};

class CloseInsideCallback : public FolderSourceFixture, public ::testing::WithParamInterface<InsideCase> {
protected:
    struct Inside {
        std::function<void()> close;
        int reports = 0;
        static int32_t Callback(int32_t state, int32_t, int32_t, void* user) {
            auto* inside = static_cast<Inside*>(user);
            if (state == DC_PROGRESS_RUNNING && inside->reports++ == 0) inside->close();
            return 1;
        }
    };
};

TEST_P(CloseInsideCallback, ClosesAtOnceAndFreesWhenTheCopyReturns) {
    folder_.AddPattern("A001.TIF", kPictureBytes, At(10, 0), kPictureNumber);
    const std::string out = folder_.AddFolder("out");
    int32_t driverOnly = -1;
    ASSERT_EQ(DCGetMemoryUsage(&driverOnly), 0);
    SdkSourceDescriptor& source = OpenFolder();
    // Opened twice: the earlier object waits among the source's orphans, which count too.
    SdkImageDescriptor& image = OpenImage(source, 0);
    OpenImage(source, 0);
    const testsupport::FolderSnapshot before = testsupport::SnapshotOf(folder_.Path());

    Inside inside;
    inside.close = [&] { GetParam().close(source, image); };
    const DCProgressRecord progress{&Inside::Callback, &inside};
    SdkSourceDescriptor running = source;
    EXPECT_EQ(DCCopyImageToFolderWithProgressCB(&running, 0, out.c_str(), nullptr, 0, &progress), 0);
    ASSERT_GT(inside.reports, 1) << "the copy went on reporting after the close";

    EXPECT_TRUE(hostfix::PatternFile::Matches(out + "/A001.TIF", kPictureNumber, kPictureBytes)) << "a whole copy";
    const std::vector<std::string> added =
        testsupport::AddedKeepingTheRest(before, testsupport::SnapshotOf(folder_.Path()));
    EXPECT_EQ(added, std::vector<std::string>{"out/A001.TIF"});
    EXPECT_EQ(DescriptorsInto(folder_.Path()), 0) << "every file the closed objects held is let go";
    int32_t memory = -1;
    ASSERT_EQ(DCGetMemoryUsage(&memory), 0);
    EXPECT_EQ(memory, GetParam().sdkOpenAfter ? driverOnly : 0) << "nothing closed is counted";
    EXPECT_EQ(DCCloseDriver(), GetParam().sdkOpenAfter ? 0 : DC_STATUS_INVALID);
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseInsideCallback, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InsideCase>& info) { return info.param.name; });

}  // namespace
