// The simulated camera behaves as a real one where the SDK's camera source depends on it:
// no command without a login, its flags are single bytes, it keeps what it holds across a
// leave-and-return, a capture needs its card, an upload replaces its file.
#include <gtest/gtest.h>

#include "BareSbp2Host.h"
#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "sim/fire/ScopedSimFireBus.h"

using namespace simfire;

namespace {

class CameraLikeARealOneTest : public ::testing::Test {
protected:
    CameraLikeARealOneTest() : scoped_(clock_) {}

    Platform::FakeClock clock_{1000};
    Platform::ScopedClock scoped_;
    ScopedSimFireBus sim_;
};

std::vector<uint8_t> QuadletPaddedText(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    while (bytes.size() % 4) bytes.push_back(0);
    return bytes;
}

TEST_F(CameraLikeARealOneTest, CommandsWithoutAValidLoginRunNothing) {
    const uint32_t cam = sim_->Plug(CameraConfig{});
    BareSbp2Host host(sim_.Bus(), cam);
    const auto capture = Descriptor(0xE6, 8, 0, 4);
    const auto get = Descriptor(0xE4, 2, 0, 4);
    ASSERT_TRUE(host.Login());
    ASSERT_EQ(host.Command(get.data(), {}, 4, true)->Sbp(), 0u);
    ASSERT_TRUE(host.Logout());
    const std::optional<HostStatus> refused = host.Command(capture.data(), {0, 0, 0, 0}, 4, false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Sbp(), 10u) << "login ID not recognised";
    sim_->WithCamera(cam, [](SimFireCamera& c) { EXPECT_EQ(c.Commands().CaptureCount(), 0u); });

    // A login that lapsed after a bus reset is no login either.
    CameraConfig config;
    config.reconnectHoldMs = 1000;
    const uint32_t second = sim_->Plug(config);
    BareSbp2Host other(sim_.Bus(), second, 0x0043);
    ASSERT_TRUE(other.Login());
    sim_->BusReset();
    clock_.Advance(1001);
    EXPECT_EQ(other.Command(get.data(), {}, 4, true)->Sbp(), 10u);
}

TEST_F(CameraLikeARealOneTest, TheFlagsTheSourceReadsAreSingleBytes) {
    const uint32_t cam = sim_->Plug(CameraConfig{});
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    for (uint16_t id : {1, 5}) {  // storageFull, asyncCommandBusy
        std::vector<uint8_t> in;
        const auto get = Descriptor(0xE4, id, 0, 4);
        ASSERT_EQ(host.Command(get.data(), {}, 4, true, &in)->Sbp(), 0u);
        EXPECT_EQ(in[0], 0u) << id;
        sim_->WithCamera(cam, [&](SimFireCamera& c) {
            std::vector<uint8_t> value;
            c.Properties().Get(id, &value);
            EXPECT_EQ(value.size(), 1u) << id;
        });
    }
}

TEST_F(CameraLikeARealOneTest, ACameraThatLeavesAndReturnsKeepsWhatItHolds) {
    CameraConfig config;
    config.reset = ResetBehaviour::kLeaveAndReturn;
    config.returnMs = 500;
    const uint32_t cam = sim_->Plug(config);
    {
        BareSbp2Host host(sim_.Bus(), cam);
        ASSERT_TRUE(host.Login());
        const auto capture = Descriptor(0xE6, 8, 0, 4);
        ASSERT_EQ(host.Command(capture.data(), {0, 0, 0, 0}, 4, false)->Sbp(), 0u);
        const auto set = Descriptor(0xE5, 12, 0, 4);  // clockSec
        ASSERT_EQ(host.Command(set.data(), {0, 0, 0x30, 0x39}, 4, false)->Sbp(), 0u);
        const auto reset = Descriptor(0xE6, 10, 0, 4);
        ASSERT_EQ(host.Command(reset.data(), {0, 0, 0, 0}, 4, false)->Sbp(), 0u);
    }
    clock_.Advance(500);
    sim_->Pump();
    const std::vector<uint32_t> cameras = sim_->Cameras();
    ASSERT_EQ(cameras.size(), 1u);
    sim_->WithCamera(cameras[0], [](SimFireCamera& c) {
        EXPECT_TRUE(c.Fs().Exists("TLX00042\\CARD0\\DCIM\\100\\IMG_0001.TIF"));
        EXPECT_EQ(c.Properties().Number("clockSec"), 12345u);
        EXPECT_EQ(c.Fs().FileCount("TLX00042\\PROPERTY"), 1u) << "the property file is not doubled";
    });
}

TEST_F(CameraLikeARealOneTest, ACaptureWithTheCardOutFailsAndMakesNoCard) {
    const uint32_t cam = sim_->Plug(CameraConfig{});
    sim_->RemoveCard(cam, 0);
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    const auto capture = Descriptor(0xE6, 8, 0, 4);
    const std::optional<HostStatus> status = host.Command(capture.data(), {0, 0, 0, 0}, 4, false);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->q[2], kCodeRefused);
    sim_->WithCamera(cam, [](SimFireCamera& c) {
        EXPECT_FALSE(c.Fs().Exists("TLX00042\\CARD0"));
        EXPECT_EQ(c.Commands().CaptureCount(), 0u);
    });
    // Into MEMORY a picture still goes.
    const auto save = Descriptor(0xE5, 8, 0, 1);
    ASSERT_EQ(host.Command(save.data(), {0, 0, 0, 0}, 1, false)->Sbp(), 0u);
    ASSERT_EQ(host.Command(capture.data(), {0, 0, 0, 0}, 4, false)->Sbp(), 0u);
    sim_->WithCamera(cam, [](SimFireCamera& c) { EXPECT_EQ(c.Fs().FileCount("TLX00042\\MEMORY"), 1u); });
}

TEST_F(CameraLikeARealOneTest, AnUploadReplacesTheFileWhenTakenAndImageFilesAreWrittenInPlace) {
    firegen::CameraFsBuilder tree = firegen::CameraFsBuilder::Typical();
    tree.File("CARD0\\A.TIF", firegen::PatternBytes(64, 5));
    CameraConfig config;
    config.tree = tree.Build();
    const uint32_t cam = sim_->Plug(config);
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    const auto open = Descriptor(0xE0, 7, 0, 28);
    ASSERT_EQ(host.Command(open.data(), QuadletPaddedText("TLX00042\\FIRMWARE\\FW0302.BIN"), 28, false)->Sbp(), 0u);
    const auto write = Descriptor(0xE3, 7, 0, 8);
    ASSERT_EQ(host.Command(write.data(), {1, 2, 3, 4, 5, 6, 7, 8}, 8, false)->Sbp(), 0u);
    const auto openImage = Descriptor(0xE0, 8, 0, 24);
    ASSERT_EQ(host.Command(openImage.data(), QuadletPaddedText("TLX00042\\CARD0\\A.TIF"), 24, false)->Sbp(), 0u);
    const auto patch = Descriptor(0xE3, 8, 0, 4);
    ASSERT_EQ(host.Command(patch.data(), {9, 9, 9, 9}, 4, false)->Sbp(), 0u);
    sim_->WithCamera(cam, [](SimFireCamera& c) {
        std::vector<uint8_t> firmware, image;
        c.Fs().Contents("TLX00042\\FIRMWARE\\FW0302.BIN", &firmware);
        EXPECT_EQ(firmware, firegen::PatternBytes(4096, 1)) << "an upload is staged until the camera takes it";
        c.Fs().Contents("TLX00042\\CARD0\\A.TIF", &image);
        EXPECT_EQ(image.size(), 64u);
        EXPECT_EQ(image[0], 9u);
    });
    const auto install = Descriptor(0xE6, 9, 0, 4);
    ASSERT_EQ(host.Command(install.data(), {0, 0, 0, 0}, 4, false)->Sbp(), 0u);
    sim_->WithCamera(cam, [](SimFireCamera& c) {
        std::vector<uint8_t> firmware;
        c.Fs().Contents("TLX00042\\FIRMWARE\\FW0302.BIN", &firmware);
        EXPECT_EQ(firmware, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "taken whole";
    });
}

TEST_F(CameraLikeARealOneTest, TheTranscriptShowsTheRawDescriptor) {
    const uint32_t cam = sim_->Plug(CameraConfig{});
    BareSbp2Host host(sim_.Bus(), cam);
    ASSERT_TRUE(host.Login());
    sim_->ClearTranscript();
    const auto inquiry = InquiryDescriptor(48);
    ASSERT_TRUE(host.Command(inquiry.data(), {}, 48, true));
    bool found = false;
    for (const std::string& line : sim_->Transcript())
        found = found || line.find("descriptor 12 00 00 00 30 00 00 00 00 00 00 00") != std::string::npos;
    EXPECT_TRUE(found);
}

}  // namespace
