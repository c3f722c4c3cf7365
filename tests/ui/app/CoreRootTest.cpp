// The program's own core root: the imaging singletons it makes.
#include <gtest/gtest.h>

#include "imaging/ColorEngine.h"
#include "ui/app/CoreRoot.h"

namespace {

using PictavelCore::ColorEngine;

// Every image with a look of its own adds a cache entry: the program's engine must not keep
// them all for the life of the process.
TEST(CoreRoot, TheColourEngineItMakesKeepsABoundedTransformCache) {
    ColorEngine::DeleteInstance();
    TethrixUi::CoreRoot core;
    core.CreateColorEngine();
    ASSERT_TRUE(core.HasColorEngine());
    EXPECT_EQ(ColorEngine::Peek()->GetCacheLimit(), 64u);
    core.DeleteColorEngine();
    EXPECT_FALSE(core.HasColorEngine());
}

}  // namespace
