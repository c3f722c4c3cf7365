// One image rendered, thumbnailed and clicked from several threads at once: the calls take turns
// under the image's lock, and each gives what it gives alone.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "raw_image/raw_classes/SdkImageV21.h"
#include "tests/raw_image/raw_classes/V21Fixture.h"
#include "tests/support/camera_sdk/StripSink.h"

using namespace TethrixSdk;

namespace {

class RenderLock : public v21test::RawClassTest {};

TEST_F(RenderLock, CallsFromSeveralThreadsTakeTurns)
{
    const rawiotest::Opened opened = OpenV21(v21test::File());
    ASSERT_EQ(opened.status, 0u);
    SdkImageBase& image = *opened.image;
    SdkImageDescriptor d = image.Info();
    ASSERT_EQ(sdk_status::kOk, image.UpdateDescriptorGeometry(&d.geometry));
    const uint32_t bytes = 8 * (d.geometry.outputBytes / d.geometry.outputHeight);
    auto render = [&] {
        StripSink sink(bytes);
        SdkImageBuffer record = sink.Record();
        EXPECT_EQ(image.GetImage(&record, nullptr), 0);
        return sink.Joined();
    };
    const std::vector<uint8_t> alone = render();
    std::vector<uint8_t> thumbnail(d.geometry.thumbnailBytes);
    ASSERT_EQ(image.GetThumbnail(thumbnail.data()), 0);
    std::vector<std::vector<uint8_t>> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                results[t] = render();
                std::vector<uint8_t> own(thumbnail.size());
                EXPECT_EQ(image.GetThumbnail(own.data()), 0);
                EXPECT_EQ(own, thumbnail);
                const SdkRect16 rect{8, 8, 8, 8};
                uint16_t values[3] = {};
                EXPECT_EQ(image.CalculateWhiteBalance(&rect, values), 0);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::vector<uint8_t>& result : results) EXPECT_EQ(result, alone);
}

}  // namespace
