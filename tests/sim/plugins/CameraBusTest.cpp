// A simulated plug-in camera on its bus: its files cross at the camera's speed, a run of reads
// at that speed as a whole and never faster, whatever the client's pauses, and a camera of the
// studio's scene starts its clock at the computer's local time (the tests run in UTC).
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "sim/plugins/core/SimCamera.h"
#include "sim/plugins/core/SimCameraSetup.h"
#include "sim/plugins/core/SimFamily.h"

namespace {

using Clock = std::chrono::steady_clock;

qlnxsim::SimCamera CameraWith(const char* setup) {
    return qlnxsim::SimCamera(1, qlnxsim::SimFamily::Of(qlnxsim::FamilyKind::Gen4Body),
                              *qlnxsim::SimCameraSetup::Parse(setup));
}

}  // namespace

TEST(CameraBus, ReadsTakeTheTimeOfTheCamerasBusAndARunKeepsItsSpeed) {
    qlnxsim::SimCamera camera = CameraWith("name=Zeta rate=40");
    const Clock::time_point before = Clock::now();
    // 4 MB at 40 MB a second: 100 ms, whatever the pieces.
    Clock::time_point ends{};
    for (int read = 0; read < 40; ++read) ends = camera.ReadEnds(100000, Clock::now());
    EXPECT_GE(ends - before, std::chrono::milliseconds(100));
    EXPECT_LE(ends - Clock::now(), std::chrono::milliseconds(100));

    // Each end is taken before the time it is compared with: the order in which a comparison's
    // two sides are evaluated is the compiler's.
    qlnxsim::SimCamera unlimited = CameraWith("name=Fast rate=unlimited");
    const Clock::time_point unlimitedEnds = unlimited.ReadEnds(100000000, Clock::now());
    EXPECT_LE(unlimitedEnds, Clock::now()) << "no limit: the read ends at once";
    qlnxsim::SimCamera testsOwn = CameraWith("name=Test");
    const Clock::time_point testsOwnEnds = testsOwn.ReadEnds(100000000, Clock::now());
    EXPECT_LE(testsOwnEnds, Clock::now()) << "a test's camera has no limit unless it asks";
}

// A client that reads a file in pieces, one at a time, and works 1 to 2 ms between them, as the
// program's copies do: the bus is idle through every pause, however short, so the run takes its
// bytes' time on the bus plus all its pauses, and each piece its own time to the nanosecond,
// small ones too. The reads are asked for at moments of the test's, so the run is the same on
// any machine.
TEST(CameraBus, APacedClientsReadsTakeTheirBytesOverTheRatePlusItsPauses) {
    using std::chrono::nanoseconds;
    qlnxsim::SimCamera camera = CameraWith("name=Zeta rate=40");
    const auto busTime = [](uint64_t bytes) { return nanoseconds((bytes * 1000000000u + 39999999u) / 40000000u); };
    const uint64_t sizes[] = {0x80000, 37376, 4097, 1};
    const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
    Clock::time_point now = start;
    nanoseconds pauses{0};
    uint64_t bytes = 0;
    for (uint32_t read = 0; read < 64; ++read) {
        const uint64_t size = sizes[read % 4];
        const nanoseconds pause = std::chrono::microseconds(1000 + 15 * read);
        now += pause;
        const Clock::time_point ends = camera.ReadEnds(size, now);
        EXPECT_EQ(ends - now, busTime(size)) << size << " bytes after " << pause.count() << " ns";
        now = ends;
        pauses += pause;
        bytes += size;
    }
    EXPECT_GE(now - start, busTime(bytes) + pauses);
    EXPECT_LE(now - start, busTime(bytes) + pauses + nanoseconds(64)) << "rounded up once a read";
}

TEST(CameraBus, TheClockIsSetToTheComputersLocalTime) {
    qlnxsim::SimCamera camera = CameraWith("name=Zeta clock=stop");
    EXPECT_EQ(camera.IntOf("clockSec"), 1767268800) << "where it starts before anyone sets it";
    const time_t before = std::time(nullptr);
    camera.SetClockToHostTime();
    const time_t after = std::time(nullptr);
    EXPECT_GE(camera.IntOf("clockSec"), before);
    EXPECT_LE(camera.IntOf("clockSec"), after);
}
