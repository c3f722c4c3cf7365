// A client that ends without closing its folder source, its images and an image file: the last
// DCCloseDriver closes them all, so no file of the folder stays open and nothing is counted,
// also of an image opened twice.
#include <gtest/gtest.h>

#include <string>

#include "FolderSourceFixture.h"
#include "camera_sdk/frame/SdkDriverState.h"
#include "tests/support/common/OpenDescriptors.h"

using namespace TethrixSdk;
using testsupport::DescriptorsInto;

namespace {

using DriverCloseTest = FolderSourceFixture;

TEST_F(DriverCloseTest, TheLastCloseClosesTheSourcesImagesAndFilesLeftOpen) {
    folder_.AddPattern("A001.TIF", 20000, At(10, 0));
    folder_.AddPattern("A002.TIF", 20000, At(10, 1));
    const std::string single = folder_.AddPattern("B001.TIF", 20000, At(10, 2));
    SdkSourceDescriptor& source = OpenFolder();
    SdkImageDescriptor& first = OpenImage(source, 0);
    SdkImageDescriptor& second = OpenImage(source, 1);
    // Opened again: the earlier object of the second waits among the source's orphans.
    OpenImage(source, 1);
    int32_t status = -1;
    SdkImageDescriptor& file = OpenImageFile(single, &status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(DescriptorsInto(folder_.Path()), 0) << "the open images hold their files";

    ASSERT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(DescriptorsInto(folder_.Path()), 0);
    int32_t memory = -1;
    ASSERT_EQ(DCGetMemoryUsage(&memory), 0);
    EXPECT_EQ(memory, 0);

    const SdkVersionRecord version{2, 1, 2, 0, 28};
    ASSERT_EQ(DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    ASSERT_EQ(DCGetMemoryUsage(&memory), 0);
    EXPECT_EQ(memory, int32_t(SdkDriverState::MemorySize()));
    EXPECT_EQ(DCCloseImage(&first), DC_STATUS_INVALID) << "the handles of the earlier open name nothing";
    EXPECT_EQ(DCCloseImage(&file), DC_STATUS_INVALID);
    EXPECT_EQ(DCCloseSource(&source), DC_STATUS_NO_HANDLE);
    first.handle = second.handle = file.handle = 0;
    source.handle = 0;
}

}  // namespace
