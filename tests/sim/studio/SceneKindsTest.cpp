// One scene file names every simulated device of the studio: the plug-in modules take the
// camera lines, the SDK's studio the fire and scsi lines, and no reader reports another's.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "sim/fire/CameraFs.h"
#include "sim/plugins/core/SimScene.h"
#include "sim/scsi/ScsiScene.h"
#include "sim/studio/FireScene.h"
#include "sim/studio/SceneFile.h"
#include "tests/support/common/ScopedVariable.h"

namespace {

using simstudio::FireScene;
using simstudio::FireSceneCamera;

const char* kStudio =
    "# studio\n"
    "camera family=gen4 name=\"Zeta 1\" cards=1\n"
    "fire model=TLXB2C root=TLX00042\n"
    "scsi adapter=0 target=2\n"
    "fire model=TLXA1C root=\"TLX 7\" cards=2 charts=2 sounds=2 folder=DCIM\\200 size=192x128\n"
    "lamp power=on\n"
    "fire model=TLXB2C root=TLX00042\n"
    "fire model=TLXB2C root=TLX00099 sounds=5 charts=1\n"
    "fire model=TLXB2C root=TLX00098 colour=red\n"
    "fire model=WAYTOOLONGMODELNAME root=TLX00097\n"
    "fire model=TLXB2C root=TLX00096 size=8x8\n";

}  // namespace

TEST(SceneKinds, EachReaderTakesItsOwnLinesAndPassesOverTheOthers) {
    std::vector<int> pluginSkipped;
    const auto bodies = qlnxsim::SimScene::Parse(kStudio, &pluginSkipped);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(pluginSkipped, std::vector<int>{6}) << "only the line of no known kind";

    std::vector<int> fireSkipped;
    const std::vector<FireSceneCamera> cameras = FireScene::Parse(kStudio, &fireSkipped);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(fireSkipped, (std::vector<int>{7, 8, 9, 10, 11}))
        << "a repeated root, more sounds than charts, an unknown key, a model name too long, a chart too small";
    EXPECT_EQ(cameras[1].model, "TLXA1C");
    EXPECT_EQ(cameras[1].root, "TLX 7");
    EXPECT_EQ(cameras[1].cards, 2u);
    EXPECT_EQ(cameras[1].folder, "DCIM\\200");
    EXPECT_EQ(cameras[1].PictureSize().width, 192u);
    EXPECT_EQ(cameras[1].PictureSize().height, 128u);
    EXPECT_EQ(cameras[0].PictureSize().width, 3072u) << "without a size, the model's sensor";
    EXPECT_EQ(cameras[0].PictureSize().height, 2048u);

    std::vector<int> scsiSkipped;
    const std::vector<simscsi::ScsiSceneCamera> scsi = simscsi::ScsiScene::Parse(kStudio, &scsiSkipped);
    ASSERT_EQ(scsi.size(), 1u);
    EXPECT_EQ(scsi[0].target, 2);
    EXPECT_TRUE(scsiSkipped.empty());

    std::vector<int> unknown;
    EXPECT_EQ(simscene::Lines(kStudio, &unknown).size(), 9u);
    EXPECT_EQ(unknown, std::vector<int>{6});
}

TEST(SceneKinds, TheShippedStudioAndTheDefaultNameTheSdkCamera) {
    const std::string path = std::string(TETHRIX_SOURCE_DIR) + "/sim/plugins/scenes/studio.scene";
    const std::vector<FireSceneCamera> shipped = FireScene::CamerasFor(path.c_str());
    ASSERT_EQ(shipped.size(), 1u);
    EXPECT_EQ(shipped[0].root, "TLX00042");
    std::vector<int> skipped;
    EXPECT_EQ(qlnxsim::SimScene::Parse(*simscene::ReadFile(path), &skipped).size(), 4u);
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(FireScene::CamerasFor("default").size(), 1u);
    EXPECT_TRUE(FireScene::CamerasFor(nullptr).empty());
    EXPECT_TRUE(FireScene::CamerasFor("").empty());
    EXPECT_TRUE(FireScene::CamerasFor("/no/such/scene").empty());
}

TEST(SceneKinds, TheShippedThreeKindsSceneNamesOneDeviceOfEachKind) {
    const std::string path = std::string(TETHRIX_SOURCE_DIR) + "/sim/plugins/scenes/three-kinds.scene";
    std::vector<int> skipped;
    EXPECT_EQ(qlnxsim::SimScene::Parse(*simscene::ReadFile(path), &skipped).size(), 1u);
    EXPECT_TRUE(skipped.empty());
    const auto bodies = qlnxsim::SimScene::CamerasFor("gen4", path.c_str());
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].name, "TLX Zeta");
    const std::vector<FireSceneCamera> fire = FireScene::CamerasFor(path.c_str());
    ASSERT_EQ(fire.size(), 1u);
    EXPECT_EQ(fire[0].model, "TLXB2C");
    const std::vector<simscsi::ScsiSceneCamera> scsi = simscsi::ScsiScene::CamerasFor(path.c_str());
    ASSERT_EQ(scsi.size(), 1u);
    EXPECT_TRUE(scsi[0].card);
    EXPECT_EQ(scsi[0].charts, 3u);
    EXPECT_EQ(simscsi::ScsiScene::CamerasFor("default").size(), 0u) << "the default studio has no SCSI camera";
}

TEST(SceneKinds, TheDefaultCameraHoldsChartsAndASoundAndShootsCharts) {
    FireSceneCamera camera;
    camera.size = {192, 128};
    const simfire::CameraConfig config = camera.Config();
    EXPECT_EQ(config.model, "TLXB2C");
    simfire::CameraFs fs(config.tree);
    EXPECT_EQ(fs.RootName(), "TLX00042");
    EXPECT_EQ(fs.FileCount("TLX00042\\CARD0\\100TLX"), 4u);
    EXPECT_EQ(fs.FileCount("TLX00042\\MEMORY"), 0u);
    std::vector<uint8_t> chart;
    ASSERT_EQ(fs.Contents("TLX00042\\CARD0\\100TLX\\TLX_0002.TIF", &chart), 0u);
    EXPECT_EQ(chart, camera.Chart(2));
    EXPECT_TRUE(fs.Exists("TLX00042\\CARD0\\100TLX\\TLX_0001.WAV"));
    EXPECT_EQ(config.capture(1), camera.Chart(4)) << "new pictures follow the charts";
    bool folderSet = false;
    for (const auto& property : config.properties) {
        if (property.key == "storageFolderName") folderSet = property.value == firegen::TextValue("100TLX");
    }
    EXPECT_TRUE(folderSet);
    // the program lists the properties under their groups: the list opens with one, and every
    // property carries a label of its own
    ASSERT_FALSE(config.properties.empty());
    EXPECT_EQ(config.properties.front().kind, 7u);
    for (const auto& property : config.properties)
        if (property.kind != 7) {
            EXPECT_NE(property.label, property.key);
        }
    FireSceneCamera cardless;
    cardless.cards = 0;
    simfire::CameraFs empty(cardless.Config().tree);
    EXPECT_FALSE(empty.Exists("TLX00042\\CARD0"));
}

TEST(SceneKinds, FaultKeysOfAFireLineScriptTheCamera) {
    using simfire::FaultAction;
    struct Case {
        const char* keys;
        FaultAction action;
        std::optional<uint8_t> opcode;
        std::optional<uint16_t> subCommand;
        uint32_t bytes;
        uint32_t code;
        uint32_t times;
    };
    const Case cases[] = {
        {"unplug=shutter", FaultAction::kLeaveBeforeRunning, 0xE6, 8, 0, 0, 1},
        {"busy=3", FaultAction::kCameraError, 0xE6, 8, 0, 0x50000, 3},
        {"cardfull=1", FaultAction::kCameraError, 0xE6, 8, 0, 0x220000, UINT32_MAX},
        {"unplug=5000", FaultAction::kLeaveAfterTotal, 0xE2, std::nullopt, 5000, 0x220000, UINT32_MAX},
        {"readfail=6000", FaultAction::kFailAfterTotal, 0xE2, std::nullopt, 6000, 0x220000, UINT32_MAX},
        {"reset=7000", FaultAction::kResetAfterTotal, 0xE2, std::nullopt, 7000, 0x220000, UINT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto cameras = FireScene::Parse(std::string("fire size=64x48 ") + c.keys + "\n");
        ASSERT_EQ(cameras.size(), 1u);
        const std::vector<simfire::FaultRule> rules = cameras[0].Config().faults;
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(rules[0].action, c.action);
        EXPECT_EQ(rules[0].opcode, c.opcode);
        EXPECT_EQ(rules[0].subCommand, c.subCommand);
        EXPECT_EQ(rules[0].bytes, c.bytes);
        EXPECT_EQ(rules[0].code, c.code);
        EXPECT_EQ(rules[0].times, c.times);
    }
    EXPECT_TRUE(FireScene::Parse("fire size=64x48\n")[0].Config().faults.empty());
    EXPECT_TRUE(FireScene::Parse("fire size=64x48\n")[0].Config().clockRuns) << "a studio camera's clock runs";
    EXPECT_FALSE(FireScene::Parse("fire size=64x48 clock=stop\n")[0].Config().clockRuns);
    std::vector<int> skipped;
    EXPECT_TRUE(FireScene::Parse("fire unplug=10 reset=20\nfire busy=0\nfire unplug=later\n", &skipped).empty());
    EXPECT_EQ(skipped, (std::vector<int>{1, 2, 3})) << "two byte counts, no busy answers, no count";

    FireSceneCamera full;
    full.faults.cardFull = true;
    full.size = {64, 48};
    for (const auto& property : full.Config().properties) {
        SCOPED_TRACE(property.key);
        if (property.key == "storageFull") {
            EXPECT_EQ(property.value, std::vector<uint8_t>{1});
        }
        if (property.key == "storageImagesRemaining") {
            EXPECT_EQ(property.value, firegen::BigEndianValue(0));
        }
    }
}

TEST(SceneKinds, EveryKindMovesDataAtTheSpeedOfItsBus) {
    struct Case {
        const char* keys;
        const char* variable;  // TETHRIX_SIMULATE_RATE; null: unset
        uint64_t fire;         // bytes a second, 0: no limit
        uint64_t scsi;
    };
    const Case cases[] = {
        {"", nullptr, 40000000, 10000000},
        {"rate=40", nullptr, 40000000, 40000000},
        {"rate=3", "unlimited", 3000000, 3000000},
        {"rate=unlimited", nullptr, 0, 0},
        {"rate=0", nullptr, 0, 0},
        {"", "unlimited", 0, 0},
        {"", "25", 25000000, 25000000},
        {"", "fast", 40000000, 10000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " with " + (c.variable ? c.variable : "(unset)"));
        const ScopedVariable rate("TETHRIX_SIMULATE_RATE", c.variable);
        const std::vector<FireSceneCamera> fire = FireScene::Parse(std::string("fire size=64x48 ") + c.keys + "\n");
        ASSERT_EQ(fire.size(), 1u);
        EXPECT_EQ(fire[0].bytesPerSecond, c.fire);
        EXPECT_EQ(fire[0].Config().bytesPerSecond, c.fire);
        const std::vector<simscsi::ScsiSceneCamera> scsi =
            simscsi::ScsiScene::Parse(std::string("scsi ") + c.keys + "\n");
        ASSERT_EQ(scsi.size(), 1u);
        EXPECT_EQ(scsi[0].bytesPerSecond, c.scsi);
    }
    const auto camera = qlnxsim::SimScene::Parse("camera family=gen4 name=A rate=12\ncamera family=gen4 name=B\n");
    ASSERT_EQ(camera.size(), 2u);
    EXPECT_EQ(camera[0].bytesPerSecond, uint64_t{12000000});
    EXPECT_FALSE(camera[1].bytesPerSecond) << "the studio's usual speed, which the module puts in";
    std::vector<int> skipped;
    EXPECT_TRUE(FireScene::Parse("fire rate=fast\nfire rate=-1\nfire rate=100001\n", &skipped).empty());
    EXPECT_EQ(skipped, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(simscsi::ScsiScene::Parse("scsi rate=1.5\n").empty());
}

TEST(SceneKinds, AnIeee1394CamerasClockStartsAtTheComputersLocalTime) {
    Platform::FakeClock clock(1000, 1765000000);
    const Platform::ScopedClock installed(clock);
    // The tests run in UTC, where the local time is the universal one.
    for (const char* line : {"fire size=64x48\n", "fire size=64x48 clock=stop\n"}) {
        SCOPED_TRACE(line);
        for (const auto& property : FireScene::Parse(line)[0].Config().properties) {
            if (property.key == "clockSec") {
                EXPECT_EQ(property.value, firegen::BigEndianValue(1765000000));
            }
        }
    }
}
