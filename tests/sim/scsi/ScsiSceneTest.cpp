// The "scsi" lines of a scene file and the cards they give.
#include <gtest/gtest.h>

#include "sim/fatgen/FatCardChecker.h"
#include "sim/scsi/ScsiScene.h"
#include "sim/scsi/SectorStore.h"

namespace {

using simscsi::ScsiScene;
using simscsi::ScsiSceneCamera;

TEST(ScsiScene, ReadsItsOwnLinesAndPassesOverTheOthers) {
    const std::string text =
        "# a studio\n"
        "camera family=gen4 name=\"TLX Zeta\" cards=1\n"
        "fire model=TLXB2C root=TLX00042\n"
        "scsi\n"
        "scsi model=TLXE1 id=\"SN 7\" adapter=1 target=0 charts=2 sounds=2 memory=1 capture=card sensor=1 colour=1\n"
        "scsi model=TLXE2 card=0\n"
        "scsiX model=TLXE3\n";
    std::vector<int> skipped;
    const std::vector<ScsiSceneCamera> cameras = ScsiScene::Parse(text, &skipped);
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(cameras[0].model, "TLXE3");
    EXPECT_EQ(cameras[0].target, 2);
    EXPECT_EQ(cameras[1].identification, "SN 7");
    EXPECT_EQ(cameras[1].adapter, 1u);
    EXPECT_EQ(cameras[1].target, 0);
    EXPECT_EQ(cameras[1].capture, simscsi::CaptureTarget::kCard);
    EXPECT_EQ(cameras[1].sensor, 1);
    EXPECT_EQ(cameras[1].FormatCode(), 0x81) << "bit 7: a colour sensor";
    EXPECT_EQ(cameras[0].FormatCode(), 0x00);
    EXPECT_FALSE(cameras[2].card);
    EXPECT_EQ(cameras[2].target, 3) << "the next free target";
}

TEST(ScsiScene, SkipsLinesItCannotTake) {
    const std::string text =
        "scsi model=TLXE3 target=4\n"
        "scsi colour=red\n"
        "scsi charts=3 sounds=4\n"
        "scsi target=7\n"
        "scsi target=4\n"
        "scsi model=\"TLXE3\n"
        "scsi charts=-1\n";
    std::vector<int> skipped;
    EXPECT_EQ(ScsiScene::Parse(text, &skipped).size(), 1u);
    EXPECT_EQ(skipped, (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

TEST(ScsiScene, ACameraWithoutChartsHasNoSoundsUnlessItAsksForThem) {
    std::vector<int> skipped;
    const std::vector<ScsiSceneCamera> cameras =
        ScsiScene::Parse("scsi charts=0\nscsi charts=0 sounds=0\nscsi charts=0 sounds=1\n", &skipped);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].charts, 0u);
    EXPECT_EQ(cameras[0].sounds, 0u) << "the default sound needs a chart to belong to";
    EXPECT_EQ(skipped, (std::vector<int>{3})) << "a sound asked for without its chart is still refused";
}

TEST(ScsiScene, TheCardHoldsChartsAndSounds) {
    ScsiSceneCamera camera;
    camera.charts = 3;
    camera.sounds = 2;
    simscsi::SectorStore card(camera.Config().geometry);
    camera.FillCard(card);
    const fatgen::FatCheckReport report = fatgen::FatCardChecker::Check(card);
    EXPECT_TRUE(report.Clean()) << report.Text();
    std::vector<std::string> names;
    for (const auto& file : report.files) names.push_back(file.name);
    EXPECT_EQ(names, (std::vector<std::string>{"IMG00001.TIF", "IMG00001.WAV", "IMG00002.TIF", "IMG00002.WAV",
                                               "IMG00003.TIF"}));
    EXPECT_EQ(fatgen::FatCardChecker::ReadFile(card, "IMG00002.TIF"), camera.Chart(2));
    EXPECT_EQ(camera.Chart(2).size(), simscsi::SimRawFileSize(0));
    EXPECT_NE(camera.Chart(1), camera.Chart(2));
    camera.colour = true;
    EXPECT_EQ(camera.Chart(2).size(), simscsi::SimRawFileSize(0x80)) << "a colour sensor's three thumbnail planes";
    EXPECT_TRUE(ScsiScene::CamerasFor("default").empty());
    EXPECT_TRUE(ScsiScene::CamerasFor(nullptr).empty());
}

}  // namespace

namespace {

TEST(ScsiScene, FaultKeysScriptTheBusForItsAddress) {
    using simscsi::ScsiFaultKind;
    struct Case {
        const char* keys;
        ScsiFaultKind kind;
        int opcode;
        uint64_t afterBytes;
        uint8_t value;
        uint32_t times;
    };
    const Case cases[] = {
        {"unplug=shutter", ScsiFaultKind::kRemoveTarget, 0xEF, 0, 0, 1},
        {"busy=2", ScsiFaultKind::kBusy, 0xEF, 0, 0, 2},
        {"unplug=5000", ScsiFaultKind::kRemoveTarget, -1, 5000, 0, 1},
        {"readfail=6000", ScsiFaultKind::kCheckCondition, -1, 6000, 3, 1},
        {"reset=7000", ScsiFaultKind::kCheckCondition, -1, 7000, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto cameras = ScsiScene::Parse(std::string("scsi adapter=1 target=4 ") + c.keys + "\n");
        ASSERT_EQ(cameras.size(), 1u);
        const std::vector<simscsi::ScsiFaultRule> rules = cameras[0].Faults();
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(rules[0].match.adapter, 1);
        EXPECT_EQ(rules[0].match.target, 4);
        EXPECT_EQ(rules[0].match.opcode, c.opcode);
        EXPECT_EQ(rules[0].match.afterBytes, c.afterBytes);
        EXPECT_EQ(rules[0].action.kind, c.kind);
        EXPECT_EQ(rules[0].action.value, c.value);
        EXPECT_EQ(rules[0].times, c.times);
    }
    const auto full = ScsiScene::Parse("scsi cardfull=1\nscsi\n");
    ASSERT_EQ(full.size(), 2u);
    EXPECT_TRUE(full[0].faults.cardFull);
    EXPECT_TRUE(full[0].Faults().empty()) << "a full card is the camera's own state";
    EXPECT_FALSE(full[1].faults.cardFull);
    std::vector<int> skipped;
    EXPECT_TRUE(ScsiScene::Parse("scsi unplug=10 readfail=20\nscsi busy=0\nscsi reset=soon\n", &skipped).empty());
    EXPECT_EQ(skipped, (std::vector<int>{1, 2, 3})) << "two byte counts, no busy answers, no count";
}

}  // namespace
