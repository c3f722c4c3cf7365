// The studio runs as long as its client does: its buses and cameras keep no record of what the
// client asks, so that a client polling for hours uses no more memory than at the start
// (bench_sdk_studio_soak measures the hour). A suite of its own: the SDK puts the studio in place
// once per process.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <tethrix_sdk.h>
#include "platform/Aspi.h"
#include "platform/Fw1394.h"
#include "sim/fire/SimFireBus.h"
#include "sim/scsi/ScsiCameraSim.h"
#include "sim/scsi/SimScsiBus.h"
#include "tests/support/common/ScopedVariable.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

constexpr SdkVersionRecord kClientVersion = {2, 1, 2, 0, 28};
constexpr int kClientPolls = 20;

SdkSourceDescriptor StudioCameraOfKind(uint32_t kind) {
    SdkSourceDescriptor camera;
    std::memset(&camera, 0, sizeof camera);
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = kind;
    return camera;
}

}  // namespace

TEST(StudioRecords, AClientsPollsLeaveNoRecordOnTheBusesOrTheCameras) {
    const ScratchFolder work;
    const ScopedVariable scene("TETHRIX_SIMULATE",
                               work.Write("studio.scene",
                                          "fire model=TLXB2C root=TLX00042 charts=1 sounds=0 size=192x128\n"
                                          "scsi model=TLXE3 adapter=0 target=2 charts=1 sounds=0\n")
                                   .c_str());
    const int32_t opened = DCOpenDriver(&kClientVersion, DC_OPEN_WITH_FIRE_MANAGER);
    ASSERT_EQ(opened, DC_STATUS_OPENED_WITH_DEFAULTS);
    SdkSourceDescriptor fire = StudioCameraOfKind(DC_CAMERA_KIND_FIRE);
    SdkSourceDescriptor scsi = StudioCameraOfKind(DC_CAMERA_KIND_SCSI);
    ASSERT_EQ(DCFindFirstCamera(&fire), 0);
    ASSERT_EQ(DCOpenSource(&fire), 0);
    ASSERT_EQ(DCFindFirstCamera(&scsi), 0);
    ASSERT_EQ(DCOpenSource(&scsi), 0);
    for (int poll = 0; poll < kClientPolls; ++poll) {
        SdkSourceDescriptor fireProbe = StudioCameraOfKind(DC_CAMERA_KIND_FIRE);
        SdkSourceDescriptor scsiProbe = StudioCameraOfKind(DC_CAMERA_KIND_SCSI);
        ASSERT_EQ(DCFindFirstCamera(&fireProbe), 0);
        ASSERT_EQ(DCFindFirstCamera(&scsiProbe), 0);
        SdkPollRecord record{};
        ASSERT_EQ(DCPollImages(&fire, &record), 0);
        ASSERT_EQ(DCPollImages(&scsi, &record), 0);
        ASSERT_EQ(record.words[0], 1) << "the SCSI camera's chart";
    }

    auto* fireBus = dynamic_cast<simfire::SimFireBus*>(Platform::fw1394::InstalledBus());
    auto* scsiBus = dynamic_cast<simscsi::SimScsiBus*>(Platform::aspi::InstalledBus());
    ASSERT_NE(fireBus, nullptr);
    ASSERT_NE(scsiBus, nullptr);
    EXPECT_GT(scsiBus->Counters().submitted, uint32_t(kClientPolls)) << "the client's questions crossed the bus";
    EXPECT_TRUE(fireBus->Transcript().empty());
    EXPECT_TRUE(scsiBus->Transcript().empty());
    const auto camera = std::dynamic_pointer_cast<simscsi::ScsiCameraSim>(scsiBus->Attached(0, 2));
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->Selectors().empty());

    EXPECT_EQ(DCCloseSource(&scsi), 0);
    EXPECT_EQ(DCCloseSource(&fire), 0);
    EXPECT_EQ(DCCloseDriver(), 0);
}
