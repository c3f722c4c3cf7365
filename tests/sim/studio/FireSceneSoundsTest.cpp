// The sounds of an IEEE-1394 camera of the studio: each belongs to a chart, so the default
// sound goes only with a chart, while a count written in the scene is kept to.
#include <gtest/gtest.h>

#include <vector>

#include "sim/studio/FireScene.h"

namespace {

using simstudio::FireScene;
using simstudio::FireSceneCamera;

TEST(FireSceneSounds, ACameraWithoutChartsHasNoSoundsUnlessItAsksForThem) {
    std::vector<int> skipped;
    const std::vector<FireSceneCamera> cameras = FireScene::Parse(
        "fire root=TLX00001 charts=0\n"
        "fire root=TLX00002 charts=0 sounds=0\n"
        "fire root=TLX00003 charts=0 sounds=1\n"
        "fire root=TLX00004 charts=2\n",
        &skipped);
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[0].charts, 0u);
    EXPECT_EQ(cameras[0].sounds, 0u) << "the default sound needs a chart to belong to";
    EXPECT_EQ(cameras[1].sounds, 0u);
    EXPECT_EQ(cameras[2].sounds, 1u) << "with a chart, the default sound stays";
    EXPECT_EQ(skipped, (std::vector<int>{3})) << "a sound asked for without its chart is still refused";
}

}  // namespace
