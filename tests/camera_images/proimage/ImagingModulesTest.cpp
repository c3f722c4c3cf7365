// The imaging modules of the image pool: the camera images' registration opens and closes the
// three drivers and loads the reader plug-ins; opening keeps each failure's code, closing logs
// what fails and still ends everything, images outliving the pool never bring one back.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "camera_images/CameraImageModules.h"
#include "foundation/ImagePoolContainsHook.h"
#include "imaging/ColorEngine.h"
#include "imaging/ImagingModules.h"
#include "imaging/PTErrorCodes.h"
#include "imaging/testing/MinimalImage.h"
#include "platform/DebugOutput.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "tests/camera_images/proimage/ProImageFixture.h"

namespace {

using namespace PictavelCore;
using proimagetest::Code;

// Registers modules while it lives; the pool is gone at both ends.
class ScopedModules {
public:
    explicit ScopedModules(const ImagingModules& modules) : previous_(ImagingModules::Register(modules)) {}
    ~ScopedModules() {
        delete ImagePool::Peek();
        ImagingModules::Register(previous_);
    }

private:
    ImagingModules previous_;
};

std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

template <int N>
void Step() {
    static const char* const kNames[] = {"looks",      "gen3",          "gen4",        "omniback",   "sharpen",
                                         "scale",      "plugins",       "close looks", "close gen3", "close omniback",
                                         "close gen4", "close sharpen", "close scale"};
    Steps().push_back(kNames[N]);
}

[[noreturn]] void ThrowsOrxError() { ThrowOrxError("test", 1730); }
[[noreturn]] void ThrowsStatus() { throw int32_t(7); }
[[noreturn]] void ThrowsPTError() { throw kPTScaleModuleMissing; }
[[noreturn]] void ThrowsBadAlloc() { throw std::bad_alloc(); }

TEST(ImagingModules, ThePoolOpensEachModuleInItsGuardAndKeepsTheCodes) {
    ImagingModules modules;
    modules.openLookDescriptors = &Step<0>;
    modules.openGen3Body = &ThrowsOrxError;
    modules.openGen4Body = &ThrowsStatus;
    modules.openOmniBack = &Step<3>;
    modules.openSharpening = &ThrowsBadAlloc;
    modules.openScaling = &ThrowsPTError;
    modules.loadPlugInsFolder = &Step<6>;
    const ScopedModules scoped(modules);
    Steps().clear();
    ImagePool* pool = ImagePool::Get();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"looks", "omniback", "plugins"}));
    EXPECT_EQ(pool->GetModuleResults(), (std::array<int32_t, 6>{0, 1730, 7, 0, 1502, 2800}));
    EXPECT_EQ(ImagePool::Get(), pool) << "opened once";
    EXPECT_EQ(Steps().size(), 3u);
}

TEST(ImagingModules, AFailingPlugInsFolderReachesTheCallerWithThePoolInPlace) {
    ImagingModules modules;
    modules.openGen4Body = &Step<2>;
    modules.loadPlugInsFolder = &ThrowsOrxError;
    const ScopedModules scoped(modules);
    Steps().clear();
    EXPECT_EQ(Code([] { ImagePool::Get(); }), 1730);
    ASSERT_NE(ImagePool::Peek(), nullptr);
    EXPECT_EQ(Steps(), std::vector<std::string>{"gen4"});
}

TEST(ImagingModules, TheEndClosesEverythingInOrderLogsFailuresAndEndsTheEngine) {
    ImagingModules modules;
    modules.closeLookDescriptors = &ThrowsStatus;
    modules.closeGen3Body = &Step<8>;
    modules.closeOmniBack = &ThrowsOrxError;
    modules.closeGen4Body = &Step<10>;
    modules.closeSharpening = &ThrowsOrxError;
    modules.closeScaling = &Step<12>;
    const ScopedModules scoped(modules);
    Steps().clear();
    ImagePool* pool = ImagePool::Get();
    ASSERT_NE(ColorEngine::Get(0, 1), nullptr);
    EXPECT_TRUE(ImagePoolContains(FilePathSpec("/nowhere")) == false);
    const Platform::ScopedDebugCapture log;
    delete pool;
    EXPECT_EQ(Steps(), (std::vector<std::string>{"close gen3", "close gen4", "close scale"}));
    EXPECT_TRUE(log.Contains("sharpening module")) << "a failure of the sharpening module is logged";
    EXPECT_FALSE(log.Contains("OmniBack")) << "driver failures are ignored";
    EXPECT_EQ(ColorEngine::Peek(), nullptr);
    EXPECT_EQ(ImagePool::Peek(), nullptr);

    // Without an engine none is made at the end.
    pool = ImagePool::Get();
    delete pool;
    EXPECT_EQ(ColorEngine::Peek(), nullptr);
}

TEST(ImagingModules, ImagesOutlivingThePoolNeverBringOneBack) {
    const ScopedModules scoped{ImagingModules{}};
    ScratchFolder scratch;
    ImagePool* pool = ImagePool::Get();
    OrxRef<Image> kept(new PictavelCore::testing::MinimalImage(FilePathSpec(scratch / "a.dcr")));
    pool->AddImage(kept);
    OrxRef<Image> dropped(new PictavelCore::testing::MinimalImage(FilePathSpec(scratch / "b.dcr")));
    pool->AddImage(dropped);
    dropped.Release();
    kept->Open();
    EXPECT_TRUE(ImagePoolContains(FilePathSpec(scratch / "A.DCR"))) << "the foundation asks the pool";
    delete pool;
    EXPECT_FALSE(ImagePoolContains(FilePathSpec(scratch / "a.dcr")));
    kept->Close();
    kept.Release();
    EXPECT_EQ(ImagePool::Peek(), nullptr);
}

// The program's registration: the drivers open with the pool and close with it.
class CameraImageModules : public ::testing::Test {
protected:
    qlnxsim::SimPlugin gen3{"TLXGen3Body.dll"}, gen4{"TLXGen4Body.dll"}, back{"TLXOmniBack.dll"};
};

TEST_F(CameraImageModules, TheDriversOpenWithThePoolAndCloseWithIt) {
    const ImagingModules previous = ImagingModules::Registered();
    RegisterCameraImageModules();
    const int32_t sessions = gen4.LiveSessions();
    ImagePool* pool = ImagePool::Get();
    EXPECT_EQ(pool->GetModuleResults(), (std::array<int32_t, 6>{0, 0, 0, 0, 0, 0}));
    for (int32_t kind : {ProImage::kGen3Body, ProImage::kOmniBack, ProImage::kGen4Body}) {
        EXPECT_TRUE(ProImage::GetDriver(kind)) << kind;
        EXPECT_NE(ProImage::GetDriverSession(kind), 0u) << kind;
    }
    EXPECT_EQ(gen4.LiveSessions(), sessions + 1);
    const auto readers = ProImage::GetPlugIns();
    ASSERT_EQ(readers.size(), 1u) << "the reader of the PlugIns folder, and no driver";
    EXPECT_TRUE(readers[0]->IsImageReader());
    delete pool;
    for (int32_t kind : {ProImage::kGen3Body, ProImage::kOmniBack, ProImage::kGen4Body})
        EXPECT_FALSE(ProImage::GetDriver(kind)) << kind;
    EXPECT_EQ(gen4.LiveSessions(), sessions);
    ImagingModules::Register(previous);
}

TEST_F(CameraImageModules, InitialisationAnswersDecideWhetherADriverOpens) {
    struct Case {
        const char* fault;
        int32_t code;
        bool session;
    };
    const Case cases[] = {
        {nullptr, 0, true},
        {"QLNXInitialize=108x1", 0, true},
        {"QLNXInitialize=101x1", 1733, false},
        {"QLNXInitialize=7x1", 1700, false},
    };
    const int32_t sessions = gen4.LiveSessions();
    for (const auto& c : cases) {
        if (c.fault) {
            ASSERT_EQ(gen4.Fault(c.fault), 0);
        }
        EXPECT_EQ(Code([] { ProImage::OpenGen4BodyDriver(); }), c.code) << (c.fault ? c.fault : "0");
        EXPECT_TRUE(ProImage::GetDriver(ProImage::kGen4Body));
        EXPECT_EQ(ProImage::GetDriverSession(ProImage::kGen4Body) != 0, c.session) << (c.fault ? c.fault : "0");
        EXPECT_EQ(Code([] { ProImage::CloseGen4BodyDriver(); }), 0);
        EXPECT_EQ(gen4.LiveSessions(), sessions) << "no session left behind";
        gen4.ClearFaults();
    }
    EXPECT_EQ(Code([] { ProImage::CloseOmniBackDriver(); }), 0) << "a driver never opened";

    ProImage::OpenGen4BodyDriver();
    ASSERT_EQ(gen4.Fault("QLNXTerminate=113x1"), 0);
    EXPECT_EQ(Code([] { ProImage::CloseGen4BodyDriver(); }), 1700);
    EXPECT_NE(ProImage::GetDriverSession(ProImage::kGen4Body), 0u) << "the slot keeps what would not close";
    EXPECT_EQ(Code([] { ProImage::CloseGen4BodyDriver(); }), 0);
    EXPECT_EQ(gen4.LiveSessions(), sessions);
}

}  // namespace
