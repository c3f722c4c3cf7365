// The studio's SCSI cameras as a client of the exported functions meets them, with
// TETHRIX_SIMULATE naming a scene file (each suite a process of its own, since the SDK puts the
// studio in place once per process): the camera clock runs, and pictures taken 4 s apart carry
// times 4 s apart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "camera_sdk/include/tethrix_sdk.h"
#include "platform/Clock.h"
#include "platform/WaitDrivenClock.h"
#include "tests/support/ScratchFolder.h"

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

// Seconds since 1970 of a file's modification time, which a copy takes from the camera's entry.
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
    platform::WaitDrivenClock clock;
    const platform::ScopedClock installed(clock);
    const ScratchFolder work;
    const StudioSession session(work, "scsi capture=card charts=0 sounds=0\n");
    ASSERT_EQ(session.Opened(), DC_STATUS_OPENED_WITH_DEFAULTS);
    std::vector<SdkSourceDescriptor> cameras = StudioSession::Cameras();
    ASSERT_EQ(cameras.size(), 1u);
    SdkSourceDescriptor& camera = cameras[0];
    ASSERT_EQ(DCOpenSource(&camera), 0);

    // Each call takes the same time on the clock, so calls started 4 s apart meet the camera
    // 4 s apart.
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
