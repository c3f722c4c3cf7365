// Faults a scene line asks of a camera, for clients that cannot script the simulator: the
// program and outside clients of the SDK meet them through the plug-in's entry points alone.
#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/plugins/SimTestSession.h"

namespace {

constexpr int32_t kTake = QLNX_COMMAND_TAKE_PICTURE;

TEST(OnDemandFaults, BusyCommandsAndRulesAnswerBeforeTheShutterWorksAgain) {
    const struct {
        const char* camera;
        std::vector<QLNXStatus> answers;  // of consecutive Take Picture commands
    } cases[] = {
        {"name=Cam busy=2", {QLNX_BUSY, QLNX_BUSY, QLNX_OK}},
        {"name=Cam fault=QLNXSendCommand=113x1", {QLNX_TRANSFER_ERROR, QLNX_OK}},
        {"name=Cam fault=QLNXSendCommand=111x1,QLNXSendCommand=113x1", {QLNX_BUSY, QLNX_TRANSFER_ERROR, QLNX_OK}},
        {"name=Cam cardfull=1 save=1", {QLNX_CARD_FULL}},
    };
    for (const auto& c : cases) {
        simtest::SimSession s("TLXGen4Body.dll", c.camera);
        const QLNXRef camera = s.FirstCamera();
        for (const QLNXStatus expected : c.answers) EXPECT_EQ(s.q.SendCommand(camera, kTake), expected) << c.camera;
        s.sim.ClearFaults();
    }
}

TEST(OnDemandFaults, AnUnpluggedCameraIsGoneForEveryLaterCall) {
    {
        simtest::SimSession s("TLXGen4Body.dll", "name=Cam unplug=shutter");
        const QLNXRef camera = s.FirstCamera();
        EXPECT_EQ(s.q.SendCommand(camera, kTake), QLNX_CAMERA_GONE);
        EXPECT_EQ(s.q.SendCommand(camera, kTake), QLNX_CAMERA_GONE);
    }
    {
        simtest::SimSession s("TLXGen4Body.dll", "name=Cam unplug=1000");
        const QLNXRef camera = s.FirstCamera();
        ASSERT_EQ(s.q.SendCommand(camera, kTake), QLNX_OK);
        const QLNXRef item = s.Item(camera, "/MEMORY/SIM00001.DCR");
        QLNXRef io = 0;
        ASSERT_EQ(s.q.AllocIORef(item, &io), 0);
        std::vector<uint8_t> buffer(600);
        EXPECT_EQ(s.q.Read(io, 600, buffer.data()), QLNX_OK);
        EXPECT_EQ(s.q.Read(io, 600, buffer.data()), QLNX_CAMERA_GONE) << "past the 1000th byte";
        EXPECT_EQ(s.q.SendCommand(camera, kTake), QLNX_CAMERA_GONE);
    }
}

TEST(OnDemandFaults, BadFaultKeysRefuseTheCamera) {
    qlnxsim::SimPlugin sim("TLXGen4Body.dll");
    sim.Reset();
    for (const char* bad :
         {"name=A unplug=0", "name=B unplug=soon", "name=C busy=0", "name=D fault=", "name=E fault=a,,b"})
        EXPECT_NE(sim.AddCamera(bad), 0) << bad;
}

}  // namespace
