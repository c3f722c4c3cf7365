// The studio's SCSI cameras as a client of the exported functions meets them,
// with TETHRIX_SIMULATE naming a scene file (each suite a process of its own,
// since the SDK puts the studio in place once per process):
// - the camera clock runs: pictures taken 4 s apart carry times 4 s apart;
// - a picture of every sensor and colour copies to the computer and develops,
// to a window of its
//   grey patch and to a JPEG file; the largest sensor's with the body's
//   calibration file, which the studio put beside the pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <tethrix_sdk.h>
#include "platform/Clock.h"
#include "platform/WaitDrivenClock.h"
#include "sim/rawgen/CalFileBuilder.h"
#include "sim/rawgen/StudioChart.h"
#include "tests/support/camera_sdk/StripSink.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

constexpr SdkVersionRecord kDriverVersion = {2, 1, 2, 0, 28};

// The driver open on the scene `text`, closed again at the end.
class StudioSession {
public:
    StudioSession(const ScratchFolder& folder, const std::string& text) {
        setenv("TETHRIX_SIMULATE", folder.Write("studio.scene", text).c_str(), 1);
        opened_ = DCOpenDriver(&kDriverVersion, DC_OPEN_WITHOUT_FIRE_MANAGER);
    }
    ~StudioSession() {
        while (DCCloseDriver() == 0) {
        }
        unsetenv("TETHRIX_SIMULATE");
    }
    StudioSession(const StudioSession&) = delete;
    StudioSession& operator=(const StudioSession&) = delete;
    int32_t Opened() const { return opened_; }

    // Every SCSI camera of the studio, as the search finds them.
    static std::vector<SdkSourceDescriptor> Cameras() {
        std::vector<SdkSourceDescriptor> cameras;
        SdkSourceDescriptor camera;
        std::memset(&camera, 0, sizeof camera);
        camera.type = DC_DESCRIPTOR_CAMERA;
        camera.kind = DC_CAMERA_KIND_SCSI;
        for (int32_t status = DCFindFirstCamera(&camera); status == 0; status = DCFindNextCamera(&camera))
            cameras.push_back(camera);
        return cameras;
    }

private:
    int32_t opened_ = 0;
};

}  // namespace

namespace {

// Seconds since 1970 of a file's modification time, which a copy takes from the
// camera's entry.
int64_t ModifiedSeconds(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : -1;
}

// The camera clock read through the SDK, as seconds since 1970 of its calendar.
int64_t ClockSeconds(SdkSourceDescriptor& camera) {
    SdkScsiConfig config{};
    if (DCGetConfig(&camera, &config) != 0) return -1;
    struct tm broken {};
    broken.tm_year = config.year;
    broken.tm_mon = config.month;
    broken.tm_mday = config.day;
    broken.tm_hour = config.hour;
    broken.tm_min = config.minute;
    broken.tm_sec = config.second;
    return static_cast<int64_t>(timegm(&broken));
}

}  // namespace

TEST(ScsiStudioClock, PicturesTakenFourSecondsApartCarryTimesFourSecondsApart) {
    Platform::WaitDrivenClock clock;
    const Platform::ScopedClock installed(clock);
    const ScratchFolder work;
    const StudioSession session(work, "scsi capture=card charts=0 sounds=0\n");
    ASSERT_EQ(session.Opened(), DC_STATUS_OPENED_WITH_DEFAULTS);
    std::vector<SdkSourceDescriptor> cameras = StudioSession::Cameras();
    ASSERT_EQ(cameras.size(), 1u);
    SdkSourceDescriptor& camera = cameras[0];
    ASSERT_EQ(DCOpenSource(&camera), 0);

    // Each call takes the same time on the clock, so calls started 4 s apart meet
    // the camera 4 s apart.
    const uint64_t read = clock.NowMs();
    const int64_t before = ClockSeconds(camera);
    clock.RunUntil(read + 4000);
    EXPECT_EQ(ClockSeconds(camera) - before, 4) << "the camera clock runs";

    const uint64_t shot = clock.NowMs();
    ASSERT_EQ(DCCaptureImage(&camera), 0);
    clock.RunUntil(shot + 4000);
    ASSERT_EQ(DCCaptureImage(&camera), 0);

    SdkPollRecord poll{};
    ASSERT_EQ(DCPollImages(&camera, &poll), 0);
    ASSERT_EQ(poll.words[0], 2);
    for (int32_t number = 0; number < 2; ++number)
        ASSERT_EQ(DCCopyImageToFolder(&camera, number, work.Path().c_str(), nullptr, 0), 0);
    EXPECT_EQ(ModifiedSeconds(work / "IMG00002.TIF") - ModifiedSeconds(work / "IMG00001.TIF"), 4);
    EXPECT_EQ(DCCloseSource(&camera), 0);
}

namespace {

SdkSourceDescriptor FolderSource(const std::string& path) {
    SdkSourceDescriptor folder;
    std::memset(&folder, 0, sizeof folder);
    folder.type = DC_DESCRIPTOR_FOLDER;
    std::snprintf(folder.location.path, sizeof folder.location.path, "%s", path.c_str());
    return folder;
}

struct SensorCase {
    uint8_t sensor;
    bool colour;
    const char* model;
    uint8_t target;
};

const SensorCase kSensors[] = {
    {0, false, "TLXE3", 0}, {0, true, "TLXE3", 1},  {1, false, "TLXE3", 2},
    {1, true, "TLXE3", 3},  {2, false, "TLXE4", 4}, {2, true, "TLXE3", 5},
};

std::string PictureName(const SensorCase& c) {
    return "S" + std::to_string(c.sensor) + (c.colour ? "C" : "M") + ".TIF";
}

// Develops a 32 x 32 window in the middle of the chart's grey patch, then the
// same window to a JPEG file: the two calls a client develops a picture with.
void Develop(SdkImageDescriptor& image, const SensorCase& c, const std::string& jpeg) {
    const rawgen::ChartRect patch = rawgen::StudioChart::GreyPatch(rawgen::StudioChart::Family0Size(c.sensor));
    const bool colour = image.colorFlag != 0;
    ASSERT_EQ(DCSetImageType(&image, colour ? 4 : 2), 0);
    const SdkRect16 window{static_cast<uint16_t>((patch.left + patch.width / 2) & ~7u),
                           static_cast<uint16_t>((patch.top + patch.height / 2) & ~7u), 32, 32};
    ASSERT_EQ(DCSetOutputWindow(&image, &window), 0);
    StripSink sink(image.geometry.outputBytes);
    SdkImageBuffer strips = sink.Record();
    EXPECT_EQ(DCGetImage(&image, &strips, nullptr), 0);
    EXPECT_EQ(sink.Joined().size(), 32u * 32u * (colour ? 3u : 1u));

    std::vector<uint8_t> rows(image.geometry.outputBytes);
    SdkImageBuffer buffer{rows.data(), static_cast<uint32_t>(rows.size()), 0, nullptr, nullptr};
    const uint32_t options[5] = {0, 0, 0, 1, 0};
    EXPECT_EQ(DCConvertToJPEG(&image, jpeg.c_str(), &buffer, nullptr, options), 0);
    const std::string written = ScratchFolder::Read(jpeg);
    EXPECT_GT(written.size(), 100u);
    EXPECT_EQ(written.substr(0, 2), "\xFF\xD8") << "a JPEG file";
}

}  // namespace

TEST(ScsiStudioDevelop, APictureOfEverySensorAndColourCopiesAndDevelops) {
    const ScratchFolder work;
    const std::string pictures = work.MakeFolder("pictures");
    std::string scene;
    for (const SensorCase& c : kSensors) {
        scene += std::string("scsi model=") + c.model + " target=" + std::to_string(c.target) +
                 " charts=1 sounds=0 sensor=" + std::to_string(c.sensor) + " colour=" + (c.colour ? "1" : "0") +
                 " calibration=\"" + pictures + "\"\n";
    }
    const StudioSession session(work, scene);
    ASSERT_EQ(session.Opened(), DC_STATUS_OPENED_WITH_DEFAULTS);
    std::vector<SdkSourceDescriptor> cameras = StudioSession::Cameras();
    ASSERT_EQ(cameras.size(), std::size(kSensors));
    // The studio is in place once the SDK has looked for a SCSI camera: the
    // bodies of the largest sensor have their calibration files beside the
    // pictures, under the very names the SDK looks for; the others need none.
    for (const char* model : {"TLXE3", "TLXE4"}) {
        const std::string cal = pictures + "/" + model + " bo.cal";
        EXPECT_EQ(ScratchFolder::Read(cal).size(), rawgen::CalFileBuilder::kUsualBytes) << cal;
    }
    for (size_t i = 0; i < cameras.size(); ++i) {
        const SensorCase& c = kSensors[i];
        SCOPED_TRACE(PictureName(c));
        SdkSourceDescriptor& camera = cameras[i];
        ASSERT_EQ(camera.location.scsi.target, c.target);
        ASSERT_EQ(DCOpenSource(&camera), 0);
        EXPECT_EQ(DCCopyImageToFolder(&camera, 0, (pictures + "/" + PictureName(c)).c_str(), nullptr, 0), 0);
        EXPECT_EQ(DCCloseSource(&camera), 0);

        SdkSourceDescriptor folder = FolderSource(pictures);
        ASSERT_EQ(DCOpenSource(&folder), 0);
        SdkImageDescriptor image;
        std::memset(&image, 0, sizeof image);
        ASSERT_EQ(DCOpenImage(&folder, -1, PictureName(c).c_str(), &image), 0);
        const rawgen::ChartSize sensor = rawgen::StudioChart::Family0Size(c.sensor);
        EXPECT_EQ(image.geometry.width + 12, sensor.width) << "the sensor's size, within its margins";
        Develop(image, c, pictures + "/" + PictureName(c) + ".jpg");
        EXPECT_EQ(DCCloseImage(&image), 0);
        EXPECT_EQ(DCCloseSource(&folder), 0);
    }
}
