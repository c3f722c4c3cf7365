// The studio's SCSI bus as the SDK has it put in place: the charts its cameras hold from the start
// are kept in the picture cache, so that a later start reads them back and makes none; whatever
// else stands at a kept chart's path never holds the start up; the largest sensor's body has its
// calibration file put where the scene says, and a file of that name already there is kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sim/scsi/ScsiCalibrationFile.h"
#include "sim/scsi/ScsiScene.h"
#include "sim/scsi/ScsiStudio.h"
#include "sim/scsi/SimScsiBus.h"
#include "sim/studio/cache/PictureCache.h"
#include "tests/support/common/ScopedVariable.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using simscsi::ScsiSceneCamera;

// Puts the studio of the scene in place, and takes it away again.
uint64_t ChartsMadeByAStart(const std::string& scene, simcache::PictureCache& cache) {
    const uint64_t before = ScsiSceneCamera::ChartsMade();
    const std::unique_ptr<simscsi::SimScsiBus> bus(ScsiStudio::BusFor(scene.c_str(), cache));
    EXPECT_NE(bus, nullptr);
    return ScsiSceneCamera::ChartsMade() - before;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Two cameras of the smallest sensor: one with a chart in memory and two on its card, one without
// a card, whose chart in memory is all it holds.
constexpr const char* kTwoCameras =
    "scsi target=2 memory=1 charts=2 sounds=1\n"
    "scsi target=3 card=0 memory=1 colour=1\n";

}  // namespace

TEST(ScsiStudioCharts, ALaterStartReadsTheChartsBackAndMakesNone) {
    const ScratchFolder work;
    const std::string scene = work.Write("studio.scene", kTwoCameras);
    simcache::PictureCache cache(work / "cache");
    EXPECT_EQ(ChartsMadeByAStart(scene, cache), 4u) << "the first start makes every chart";
    const std::vector<ScsiSceneCamera> cameras = simscsi::ScsiScene::CamerasFor(scene.c_str());
    ASSERT_EQ(cameras.size(), 2u);
    for (const ScsiSceneCamera& camera : cameras) {
        for (const uint32_t n : camera.StartingCharts())
            EXPECT_TRUE(fs::is_regular_file(cache.PathOf(camera.ChartRequest(n).key))) << n;
    }
    EXPECT_EQ(ChartsMadeByAStart(scene, cache), 0u) << "a later start reads every chart back";
}

TEST(ScsiStudioCharts, WhatStandsAtAKeptChartsPathNeverHoldsTheStartUp) {
    const ScratchFolder work;
    const std::string scene = work.Write("studio.scene", kTwoCameras);
    simcache::PictureCache cache(work / "cache");
    const std::vector<ScsiSceneCamera> cameras = simscsi::ScsiScene::CamerasFor(scene.c_str());
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(ChartsMadeByAStart(scene, cache), 4u);
    // A FIFO, which an open would wait on until a writer came, where the first camera's chart on
    // its card was kept.
    const std::string kept = cache.PathOf(cameras[0].ChartRequest(2).key);
    ASSERT_TRUE(fs::remove(kept));
    ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0);
    EXPECT_EQ(ChartsMadeByAStart(scene, cache), 1u) << "that chart alone is made anew";
    EXPECT_TRUE(fs::is_regular_file(kept)) << "and kept in its place";
    EXPECT_EQ(ChartsMadeByAStart(scene, cache), 0u);
}

TEST(ScsiStudioCharts, EverySensorsCardHoldsItsChartsWithRoomForMore) {
    // The largest sensor's three charts (the default) once filled a card of the smallest sensor's
    // size, and the studio could not be built. The charts come from the user's picture cache (the
    // build's in the tests).
    const ScratchFolder work;
    const std::string scene = work.Write("studio.scene", "scsi colour=1 sensor=2\n");
    std::unique_ptr<simscsi::SimScsiBus> bus;
    EXPECT_NO_THROW(bus.reset(ScsiStudio::BusFor(scene.c_str())));
    EXPECT_NE(bus, nullptr);
    ScsiSceneCamera camera;
    for (const uint8_t sensor : {0, 1, 2}) {
        camera.sensor = sensor;
        const uint64_t picture = simscsi::SimRawFileSize(camera.FormatCode());
        EXPECT_GE(camera.CardGeometry().Capacity() * fatgen::kSectorBytes, (3 + 8) * picture) << int(sensor);
    }
    EXPECT_EQ(ScsiSceneCamera().CardGeometry().Capacity(), fatgen::FatGeometry().Capacity())
        << "the smallest sensor's card stays as it was";
}

TEST(ScsiStudioCharts, TheLargestSensorsBodyHasItsCalibrationFilePutWhereTheSceneSays) {
    const ScratchFolder work;
    const std::string pictures = work / "pictures";
    auto line = [&](const std::string& keys) { return "scsi " + keys + " charts=0 calibration=" + pictures + "\n"; };
    const std::string scene =
        work.Write("studio.scene",
                   line("target=2 sensor=2") + line("model=TLXE2V target=3 sensor=2") + line("model=TLXE1 sensor=1"));
    // A file the photographer keeps under the second body's name is theirs.
    fs::create_directories(pictures);
    const std::string own = ScratchFolder::Read(work.Write("pictures/TLXE2V b.cal", "their own calibration"));
    simcache::PictureCache cache(work / "cache");
    EXPECT_EQ(ChartsMadeByAStart(scene, cache), 0u);

    const std::vector<uint8_t> gains = simscsi::ScsiCalibrationFile::Bytes("TLXE3", false);
    const std::string bodysGains(gains.begin(), gains.end());
    EXPECT_EQ(ScratchFolder::Read(pictures + "/TLXE3 bo.cal"), bodysGains);
    EXPECT_EQ(ScratchFolder::Read(pictures + "/TLXE2V b.cal"), own) << "never replaced";
    EXPECT_EQ(NamesIn(pictures), (std::vector<std::string>{"TLXE2V b.cal", "TLXE3 bo.cal"}))
        << "no scratch file is left, and a body of a smaller sensor needs none";
    EXPECT_EQ(ChartsMadeByAStart(scene, cache), 0u);
    EXPECT_EQ(ScratchFolder::Read(pictures + "/TLXE3 bo.cal"), bodysGains);

    // Without a folder of the scene's, the studio's own beside the user's picture cache.
    const ScopedVariable cacheHome("XDG_CACHE_HOME", (work / "home-cache").c_str());
    ChartsMadeByAStart(work.Write("plain.scene", "scsi sensor=2 charts=0\n"), cache);
    EXPECT_EQ(simscsi::ScsiCalibrationFile::DefaultFolder(), work / "home-cache/tethrix/calibration");
    EXPECT_EQ(ScratchFolder::Read(work / "home-cache/tethrix/calibration/TLXE3 bo.cal"), bodysGains);

    EXPECT_EQ(simscsi::ScsiCalibrationFile::NameFor("QRS1"), "QRS1 bod.cal");
    EXPECT_EQ(simscsi::ScsiCalibrationFile::NameFor("ALTTLXP"), "ALTTLXP .cal");
    EXPECT_EQ(simscsi::ScsiCalibrationFile::NameFor("A/B"), "") << "never a path";
}
