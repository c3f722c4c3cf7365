// The working memory of a whole-image develop: the bands of a tall strip are rendered on as many
// threads as the pool has, so their buffers share one budget instead of each thread adding a band.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raw_image/pipeline/SdkPipelineV30.h"
#include "tests/raw_image/sdk/AllocationMeter.h"
#include "tests/support/common/WorkerPools.h"
#include "tests/support/raw_image/V30Pipeline.h"
#include "tests/support/raw_image/V30Scene.h"

using namespace TethrixSdk;

namespace {

// Bytes a whole-image render holds at most beyond what was held before it, its buffers new.
uint64_t WorkingBytes(const refmodels::V21Raster& raster, const refmodels::V30Params& p, uint32_t threads,
                      uint32_t bandSamples, std::vector<uint8_t>& image)
{
    v30::Setup setup(raster, p);
    setup.pipeline->SetExecution({&testsupport::Pool(threads), nullptr, bandSamples});
    SdkImageBuffer buffer{image.data(), static_cast<uint32_t>(image.size()), 0, nullptr, nullptr};
    // The first render loads the raster, which an opened image keeps.
    EXPECT_EQ(setup.pipeline->RenderImage(&buffer, nullptr), 0u);
    setup.pipeline->BufferCache().Clear();
    const uint64_t before = allocation_meter::HeldNow();
    allocation_meter::RestartPeak();
    EXPECT_EQ(setup.pipeline->RenderImage(&buffer, nullptr), 0u);
    return allocation_meter::Peak() - before;
}

// A tall image gives more bands than the threads take at once. Past three threads the bands in
// flight share the room of three, so the memory stays about the same on four and eight threads,
// and grows on sixteen by no more than the smallest bands and the workers' own stages. The bytes
// are those of any other band size (the pipeline's own tests).
TEST(DevelopMemory, WholeImageWorkingMemoryDoesNotGrowWithThePool)
{
    const refmodels::V21Raster raster = v30::Scene(64, 8192, 21);
    refmodels::V30Params p = v30::Everything(raster, 4);
    // The chroma filter's rays would only make the test slow: its buffers are a band's like the others'.
    p.chroma = false;
    std::vector<uint8_t> image(static_cast<size_t>(p.windowWidth) * p.windowHeight * 3);
    // Bands of about 900 rows read, of which some 70 again by the neighbours.
    const uint32_t band = 900 * 72;
    const uint64_t four = WorkingBytes(raster, p, 4, band, image);
    const uint64_t eight = WorkingBytes(raster, p, 8, band, image);
    const uint64_t sixteen = WorkingBytes(raster, p, 16, band, image);
    SCOPED_TRACE(::testing::Message() << "working kB on 4, 8, 16 threads: " << four / 1024 << ", " << eight / 1024
                                      << ", " << sixteen / 1024);
    EXPECT_LE(eight, four + four / 5);
    // Sixteen workers' own stage objects weigh on so narrow an image too.
    EXPECT_LE(sixteen, four * 7 / 4);
}

}  // namespace
