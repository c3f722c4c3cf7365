// Every road of the C interface that reads a file of the computer, met with something that is
// not a regular file at the name it reads (a named pipe without a writer, a socket, a folder, a
// device, a link to one of them): each answers a status at once, never waits in the open and
// never opens what it refuses (a device's open may have effects), and leaves the folder as it
// was (no half-written picture beside the photographer's files).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "sdk_base/status/SdkStatus.h"
#include "sim/rawgen/RawFileBuilder.h"
#include "tests/support/camera_sdk/SdkDriverFixture.h"
#include "tests/support/common/FinishesWithin.h"
#include "tests/support/common/FolderSnapshot.h"
#include "tests/support/common/NonRegularEntries.h"
#include "tests/support/common/OpenWatch.h"
#include "tests/support/common/ScopedVariable.h"
#include "tests/support/common/ScratchFolder.h"

using namespace TethrixSdk;

namespace {

constexpr int32_t kNotARegularFile = 5;  // as for a folder: access denied

// A family-0 picture of no camera line of its own: its flat field comes from the calibration
// file "TLXE3 bo.cal" beside it.
std::string FlatFieldPicture() {
    rawgen::RawFileBuilder builder = rawgen::RawFileBuilder::Family0Raw();
    builder.Options().width = 96;
    builder.Options().height = 72;
    builder.Options().colourThumbnail = true;
    const std::vector<uint8_t> bytes = builder.Build();
    return std::string(bytes.begin(), bytes.end());
}

class NonRegularFilesTest : public SdkDriverFixture<> {
public:
    // For the roads of the table.
    using SdkDriverFixture::CloseDriverCompletely;
    using SdkDriverFixture::NewImage;

    // `folder` as a source of the SDK, with the picture "F0.TIF" in it.
    SdkSourceDescriptor& OpenFolder(const ScratchFolder& folder) {
        folder.Write("F0.TIF", FlatFieldPicture());
        SdkSourceDescriptor descriptor;
        std::memset(&descriptor, 0, sizeof descriptor);
        descriptor.type = DC_DESCRIPTOR_FOLDER;
        std::snprintf(descriptor.location.path, sizeof descriptor.location.path, "%s", folder.Path().c_str());
        SdkSourceDescriptor& source = KeepSource(descriptor);
        EXPECT_EQ(DCOpenSource(&source), 0);
        return source;
    }

    SdkImageDescriptor& OpenPicture(SdkSourceDescriptor& source) {
        SdkImageDescriptor& image = NewImage();
        EXPECT_EQ(DCOpenImage(&source, -1, "F0.TIF", &image), 0);
        return image;
    }

    // What a road opened before the table put its entry in place.
    SdkSourceDescriptor* source = nullptr;
    SdkImageDescriptor* image = nullptr;
};

// One road: `before` runs while a regular file (or nothing) is at `name`, then the table puts
// its entry there and `read` reads it and answers the status the client sees.
struct Road {
    const char* what;
    const char* name;
    bool regularFirst;  // a regular file stands at `name` while `before` runs
    std::function<void(NonRegularFilesTest&, const ScratchFolder&)> before;
    std::function<int32_t(NonRegularFilesTest&, const ScratchFolder&)> read;
    int32_t expected;
};

void OpenThePicture(NonRegularFilesTest& test, const ScratchFolder& folder) {
    test.source = &test.OpenFolder(folder);
    test.image = &test.OpenPicture(*test.source);
}

void OpenTheFolder(NonRegularFilesTest& test, const ScratchFolder& folder) { test.source = &test.OpenFolder(folder); }

int32_t SoundOfThePicture(NonRegularFilesTest& test, const ScratchFolder&) {
    SdkSoundInfo info{};
    const int32_t listed = DCGetSoundInfo(test.image, 0, &info);
    if (listed != 0) return listed;
    std::vector<uint8_t> data(info.size + 1);
    return DCGetSound(test.image, &info, data.data());
}

TEST_F(NonRegularFilesTest, EveryRoadThatReadsAnswersAtOnce) {
    const std::vector<Road> roads = {
        {"the calibration file, through DCConvertToJPEG", "TLXE3 bo.cal", false, OpenThePicture,
         [](NonRegularFilesTest& test, const ScratchFolder& folder) {
             std::vector<uint8_t> memory(size_t{test.image->geometry.outputWidth} * 3 * 64 + 4096);
             SdkImageBuffer buffer{memory.data(), static_cast<uint32_t>(memory.size()), 0, nullptr, nullptr};
             const uint32_t options[5] = {0, 1, 0, 1, 0};
             return DCConvertToJPEG(test.image, (folder / "OUT.JPG").c_str(), &buffer, nullptr, options);
         },
         kNotARegularFile},
        {"a picture, through DCOpenImageFile", "P.TIF", false, nullptr,
         [](NonRegularFilesTest& test, const ScratchFolder& folder) {
             return DCOpenImageFile((folder / "P.TIF").c_str(), &test.NewImage());
         },
         ToCode(sdk_status::kSourceNotOpen)},  // as for a file that is not there
        {"a picture of a folder, through DCOpenImage", "P.TIF", false, nullptr,
         [](NonRegularFilesTest& test, const ScratchFolder& folder) {
             OpenTheFolder(test, folder);
             return DCOpenImage(test.source, -1, "P.TIF", &test.NewImage());
         },
         ToCode(sdk_status::kNoSuchEntry)},  // no picture: it is not listed
        {"a picture put in place after the folder was listed, through DCOpenImage", "P.TIF", true, OpenTheFolder,
         [](NonRegularFilesTest& test, const ScratchFolder&) {
             return DCOpenImage(test.source, -1, "P.TIF", &test.NewImage());
         },
         kNotARegularFile},
        {"a picture's sound, through DCGetSound", "F0.WAV", false, nullptr,
         [](NonRegularFilesTest& test, const ScratchFolder& folder) {
             OpenThePicture(test, folder);
             return SoundOfThePicture(test, folder);
         },
         ToCode(sdk_status::kInvalid)},  // the picture has no sound: it is not listed
        {"a sound put in place after it was listed, through DCGetSound", "F0.WAV", true, OpenThePicture,
         SoundOfThePicture, kNotARegularFile},
        {"an ICC profile, through DCTCMSSetProfile", "P.icc", false, OpenThePicture,
         [](NonRegularFilesTest& test, const ScratchFolder& folder) {
             uint32_t context = 0;
             int32_t library = -1;
             if (const int32_t opened = DCTCMSOpen(&context, &library)) return opened;
             SdkProfileRecord record{};
             SdkProfileHeader header{};
             const int32_t status = DCTCMSSetProfile(test.image, 3, (folder / "P.icc").c_str(), 0, &record, &header);
             EXPECT_EQ(DCTCMSClose(context, nullptr), 0);
             return status;
         },
         ToCode(sdk_status::kColorLoadHeaderFailed)},  // as for a file that cannot be read
        {"the driver's profile, through DCOpenDriver", "ZOZOD.prf", false, nullptr,
         [](NonRegularFilesTest& test, const ScratchFolder& folder) {
             // The profile is read at the first open only.
             test.CloseDriverCompletely();
             const ScopedVariable system("TETHRIX_SYSTEM_DIR", folder.Path().c_str());
             const SdkVersionRecord version{2, 1, 2, 0, 28};
             return DCOpenDriver(&version, DC_OPEN_WITHOUT_FIRE_MANAGER);
         },
         DC_STATUS_OPENED_WITH_DEFAULTS},
    };
    for (const Road& road : roads) {
        for (const testsupport::NonRegularEntry& entry : testsupport::NonRegularEntries()) {
            const std::string what = std::string(road.what) + " finding " + entry.what;
            SCOPED_TRACE(what);
            const ScratchFolder folder;
            const std::string path = folder / road.name;
            if (road.regularFirst) folder.Write(road.name, std::string(64, 'r'));
            if (road.before) road.before(*this, folder);
            std::filesystem::remove(path);
            if (!entry.make(path)) {
                std::printf("[ SKIPPED  ] %s: cannot be made here\n", what.c_str());
                continue;
            }
            const testsupport::FolderSnapshot before = testsupport::SnapshotOf(folder.Path());
            const testsupport::OpenWatch watch(path);
            ASSERT_TRUE(watch.Watching());
            int32_t status = -1;
            testsupport::FinishesWithin(what, [&] { status = road.read(*this, folder); });
            EXPECT_EQ(status, road.expected);
            if (!entry.systemFile) {
                EXPECT_EQ(watch.Opens(), 0) << "refused without being opened";
            }
            // Each earlier file stays as it was; the only one that may come is the picture a road
            // that lists the folder itself puts there before it reads.
            for (const std::string& added :
                 testsupport::AddedKeepingTheRest(before, testsupport::SnapshotOf(folder.Path())))
                EXPECT_EQ(added, "F0.TIF") << "a file the road left behind";
        }
    }
}

}  // namespace
