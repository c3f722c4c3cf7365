// The functions that create and register objects, run out of memory at every step of
// their way: each attempt answers DC_STATUS_NO_MEMORY and leaves no object registered or
// counted (and, under the leak checker, none leaked), or it succeeds.

#include <memory>

#include "foundation/testing/AllocFailureInjector.h"
#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

using PictavelCore::AllocFailureInjector;

SdkSourceFactory::Creators OutOfMemoryCreators() {
    SdkSourceFactory::Creators creators;
    creators.fileSource = [](const SdkSourceDescriptor&) -> std::unique_ptr<SdkSource> {
        return std::make_unique<FakeSdkSource>(DC_DESCRIPTOR_FOLDER);
    };
    creators.imageFileSource = []() -> std::unique_ptr<SdkSource> {
        auto source = std::make_unique<FakeSdkSource>(DC_DESCRIPTOR_IMAGE_FILE);
        source->SetMemorySize(500);
        return source;
    };
    creators.openImageFile = [](SdkSource&, SdkSourceDescriptor* own, const char* path,
                                SdkImageDescriptor* image) -> SdkStatus {
        std::strncpy(own->location.path, path, DC_PATH_SIZE - 1);
        image->number = 1;
        return sdk_status::kOk;
    };
    return creators;
}

class OutOfMemoryTest : public SdkFrameFixture {
protected:
    void SetUp() override {
        SdkFrameFixture::SetUp();
        SdkSourceFactory::Replace(OutOfMemoryCreators());
        OpenSdk();
    }

    // Runs the call under growing allocation budgets until it succeeds; every attempt
    // short of that must answer DC_STATUS_NO_MEMORY and change nothing. The number of
    // attempts that ran out of memory.
    template <typename Call>
    static int SweepBudgets(Call&& call) {
        const size_t sources = SdkFrame::Sources()->Count();
        const size_t images = SdkFrame::Images()->Count();
        const int32_t counter = SdkFrameTesting::MemoryCounter();
        int failures = 0;
        for (uint64_t budget = 0; budget < 0x10000; budget += 8) {
            int32_t status = 0;
            {
                const AllocFailureInjector injector(AllocFailureInjector::Mode::kBudget, budget);
                status = call();
            }
            if (status != DC_STATUS_NO_MEMORY) {
                EXPECT_EQ(status, 0) << "budget " << budget;
                return failures;
            }
            ++failures;
            EXPECT_EQ(SdkFrame::Sources()->Count(), sources) << "budget " << budget;
            EXPECT_EQ(SdkFrame::Images()->Count(), images) << "budget " << budget;
            EXPECT_EQ(SdkFrameTesting::MemoryCounter(), counter) << "budget " << budget;
        }
        ADD_FAILURE() << "the call never succeeded";
        return failures;
    }
};

TEST_F(OutOfMemoryTest, OpenSourceRegistersNothingUntilItSucceeds) {
    SdkSourceDescriptor d{};
    d.type = DC_DESCRIPTOR_FOLDER;
    std::strcpy(d.location.path, "/photos");
    d.handle = 0x1234;
    const int failures = SweepBudgets([&] {
        d.handle = 0x1234;
        const int32_t status = DCOpenSource(&d);
        if (status == DC_STATUS_NO_MEMORY) {
            EXPECT_EQ(d.handle, 0x1234u) << "the handle field stays as it was";
        }
        return status;
    });
    EXPECT_GT(failures, 1);
    EXPECT_EQ(DCCloseSource(&d), 0);
}

TEST_F(OutOfMemoryTest, OpenImageRegistersNothingUntilItSucceeds) {
    SdkSourceDescriptor source{};
    AddSource(source);
    SdkImageDescriptor image{};
    const int failures = SweepBudgets([&] { return DCOpenImage(&source, 0, nullptr, &image); });
    EXPECT_GT(failures, 1);
    EXPECT_EQ(DCCloseImage(&image), 0);
}

TEST_F(OutOfMemoryTest, OpenImageFileRegistersNothingUntilItSucceeds) {
    SdkImageDescriptor image{};
    const int failures = SweepBudgets([&] { return DCOpenImageFile("/photos/a.tif", &image); });
    EXPECT_GT(failures, 1);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 1u);
    EXPECT_EQ(DCCloseImage(&image), 0);
    EXPECT_EQ(SdkFrame::Sources()->Count(), 0u);
}

}  // namespace
