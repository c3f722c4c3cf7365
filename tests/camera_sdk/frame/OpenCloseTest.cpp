// Opening and closing the SDK: nesting, flags, the manager's initialisation codes, a
// failed open leaving nothing behind, manager ownership and the memory counter.

#include "foundation/testing/AllocFailureInjector.h"
#include "sdk_base/status/SdkStatus.h"
#include "tests/camera_sdk/frame/SdkFrameFixture.h"

using namespace TethrixSdk;

namespace {

class OpenCloseTest : public SdkFrameFixture {
protected:
    static int32_t Open(uint32_t flags) { return DCOpenDriver(nullptr, flags); }
    static int32_t Memory() {
        int32_t bytes = -1;
        EXPECT_EQ(DCGetMemoryUsage(&bytes), 0);
        return bytes;
    }
};

TEST_F(OpenCloseTest, NestedOpensNeedAsManyCloses) {
    const int32_t base = Memory();
    EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    const int32_t opened = Memory();
    EXPECT_GT(opened, base);
    EXPECT_EQ(Open(DC_OPEN_WITHOUT_FIRE_MANAGER), 0) << "a nested open answers 0 and ignores its flags";
    EXPECT_EQ(SdkRequireFireManager(), 0) << "the manager of the first open stays";
    EXPECT_EQ(ScriptedFireManager::Current().created, 1);
    EXPECT_EQ(Open(7), 0) << "even flags that the first open would refuse";
    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(SdkFrame::OpenCount(), 1u);
    EXPECT_EQ(Memory(), opened);
    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(SdkFrame::OpenCount(), 0u);
    EXPECT_EQ(Memory(), base);
    EXPECT_EQ(ScriptedFireManager::Current().closed, 1);
    EXPECT_EQ(ScriptedFireManager::Current().destroyed, 1);
    EXPECT_EQ(DCCloseDriver(), DC_STATUS_INVALID);
}

TEST_F(OpenCloseTest, FlagsOtherThanZeroAndOneKeepTheSdkClosed) {
    for (const uint32_t flags : {2u, 3u, 0x80000000u}) {
        SCOPED_TRACE(flags);
        const int32_t base = Memory();
        EXPECT_EQ(Open(flags), DC_STATUS_BAD_FLAGS);
        EXPECT_EQ(SdkFrame::OpenCount(), 0u);
        EXPECT_EQ(SdkFrame::Sources(), nullptr);
        EXPECT_EQ(Memory(), base);
        EXPECT_EQ(ScriptedFireManager::Current().created, 0);
        EXPECT_EQ(DCCloseDriver(), 0) << "the close releases the state the failed open left";
        EXPECT_EQ(DCCloseDriver(), DC_STATUS_INVALID);
    }
}

TEST_F(OpenCloseTest, ManagerInitialisationCodesDecideTheOpen) {
    struct Case {
        int32_t initializeCode;
        int32_t result;
        bool open;
        bool manager;
    };
    const Case cases[] = {
        {0, DC_STATUS_OPENED_WITH_DEFAULTS, true, true},
        {DC_STATUS_FIRE_OS_NOT_SUPPORTED, DC_STATUS_FIRE_OS_NOT_SUPPORTED, true, false},
        {DC_STATUS_FIRE_SETUP_LIBRARY_MISSING, DC_STATUS_FIRE_SETUP_LIBRARY_MISSING, true, false},
        {DC_STATUS_FIRE_SETUP_REFUSED, DC_STATUS_FIRE_SETUP_REFUSED, true, false},
        {0x110312, 0x110312, false, false},
        {DC_STATUS_NO_FIRE_MANAGER, DC_STATUS_NO_FIRE_MANAGER, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initializeCode);
        ScriptedFireManager::Install(c.initializeCode);
        const int32_t base = Memory();
        EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), c.result);
        EXPECT_EQ(SdkFrame::OpenCount(), c.open ? 1u : 0u);
        EXPECT_EQ(SdkFrame::Sources() != nullptr, c.open);
        EXPECT_EQ(SdkFrame::FireManager() != nullptr, c.manager);
        const ScriptedFireManager::Script& script = ScriptedFireManager::Current();
        EXPECT_EQ(script.created, 1);
        EXPECT_EQ(script.closed, c.manager ? 0 : 1) << "a manager that failed to initialise is closed";
        EXPECT_EQ(script.destroyed, c.manager ? 0 : 1);
        EXPECT_EQ(DCCloseDriver(), 0);
        EXPECT_EQ(Memory(), base);
        EXPECT_EQ(script.destroyed, 1);
        EXPECT_EQ(script.closed, 1);
    }
}

TEST_F(OpenCloseTest, WithoutAnyManagerTheSdkOpensAndManagerCallsAnswerNoManager) {
    // A creator that can make no manager at all.
    SdkFireManagerFactory::SetCreator([]() -> std::unique_ptr<SdkFireManager> { return nullptr; });
    EXPECT_EQ(SdkRequireFireManager(), DC_STATUS_SDK_NOT_OPEN);
    EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    EXPECT_EQ(SdkRequireFireManager(), DC_STATUS_NO_FIRE_MANAGER);
    SdkSourceDescriptor camera{};
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = DC_CAMERA_KIND_FIRE;
    EXPECT_EQ(DCOpenSource(&camera), DC_STATUS_NO_FIRE_MANAGER);
    EXPECT_EQ(DCFindFirstCamera(&camera), DC_STATUS_NO_FIRE_MANAGER);
}

TEST_F(OpenCloseTest, FlagsOneOpensWithoutCreatingAManager) {
    EXPECT_EQ(Open(DC_OPEN_WITHOUT_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    EXPECT_EQ(ScriptedFireManager::Current().created, 0);
    EXPECT_EQ(SdkRequireFireManager(), DC_STATUS_NO_FIRE_MANAGER);
}

TEST_F(OpenCloseTest, ReopenAfterAFailedOpenStartsAfreshWithoutLeaks) {
    const int32_t base = Memory();
    ScriptedFireManager::Install(0x5E01);
    EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), 0x5E01);
    EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), 0x5E01) << "a second failed open replaces the leftover state";
    ScriptedFireManager::Install(0);
    EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(Memory(), base) << "the sizes counted by the failed opens are taken back";
}

TEST_F(OpenCloseTest, ManagerMadeByEnumerationIsAdoptedAndDestroyedByTheLastClose) {
    SdkSourceDescriptor camera{};
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = DC_CAMERA_KIND_FIRE;
    EXPECT_EQ(DCFindFirstCamera(&camera), DC_STATUS_BAD_CAMERA_KIND) << "no probe class, but a manager";
    ASSERT_NE(SdkFrame::FireManager(), nullptr);
    EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS);
    EXPECT_EQ(ScriptedFireManager::Current().created, 1) << "the open keeps the existing manager";
    EXPECT_EQ(ScriptedFireManager::Current().destroyed, 0);
    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(ScriptedFireManager::Current().closed, 1);
    EXPECT_EQ(ScriptedFireManager::Current().destroyed, 1);
    EXPECT_EQ(SdkFrame::FireManager(), nullptr);
}

TEST_F(OpenCloseTest, OpenThatRunsOutOfMemoryLeavesTheSdkClosed) {
    using PictavelCore::AllocFailureInjector;
    const int32_t base = Memory();
    int32_t result = DC_STATUS_NO_MEMORY;
    int failedOpens = 0;
    // Every budget short of what an open needs fails somewhere else on its way.
    for (uint64_t budget = 0; result == DC_STATUS_NO_MEMORY && budget < 0x10000; budget += 8) {
        SCOPED_TRACE(budget);
        ScriptedFireManager::Install(0);
        {
            const AllocFailureInjector injector(AllocFailureInjector::Mode::kBudget, budget);
            result = Open(DC_OPEN_WITH_FIRE_MANAGER);
        }
        if (result != DC_STATUS_NO_MEMORY) {
            break;
        }
        ++failedOpens;
        EXPECT_EQ(SdkFrame::OpenCount(), 0u);
        EXPECT_EQ(SdkFrame::Sources(), nullptr) << "no table of a closed SDK takes sources";
        EXPECT_EQ(SdkFrame::Images(), nullptr);
        EXPECT_EQ(SdkFrame::FireManager(), nullptr);
        const ScriptedFireManager::Script& script = ScriptedFireManager::Current();
        EXPECT_EQ(script.destroyed, script.created) << "no manager outlives a failed open";
        EXPECT_EQ(script.closed, script.created);
        const int32_t close = DCCloseDriver();
        EXPECT_TRUE(close == 0 || close == DC_STATUS_INVALID) << close;
        EXPECT_EQ(Memory(), base);
    }
    EXPECT_EQ(result, DC_STATUS_OPENED_WITH_DEFAULTS);
    EXPECT_GT(failedOpens, 1);
    EXPECT_EQ(DCCloseDriver(), 0);
    EXPECT_EQ(Memory(), base);
}

TEST_F(OpenCloseTest, ManagerThatRunsOutOfMemoryLeavesTheSdkClosed) {
    const int32_t base = Memory();
    {
        SCOPED_TRACE("the manager cannot be made");
        SdkFireManagerFactory::SetCreator([]() -> std::unique_ptr<SdkFireManager> { throw std::bad_alloc(); });
        EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), DC_STATUS_NO_MEMORY);
        EXPECT_EQ(SdkFrame::OpenCount(), 0u);
        EXPECT_EQ(SdkFrame::Sources(), nullptr) << "no table of a closed SDK takes sources";
        EXPECT_EQ(SdkFrame::Images(), nullptr);
        EXPECT_EQ(DCCloseDriver(), 0) << "the close releases the state the failed open left";
        EXPECT_EQ(Memory(), base);
    }
    {
        SCOPED_TRACE("the manager's initialisation runs out of memory");
        ScriptedFireManager::Install(0);
        ScriptedFireManager::Current().initializeRunsOutOfMemory = true;
        EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), DC_STATUS_NO_MEMORY);
        EXPECT_EQ(SdkFrame::OpenCount(), 0u);
        EXPECT_EQ(SdkFrame::Sources(), nullptr);
        EXPECT_EQ(SdkFrame::FireManager(), nullptr);
        EXPECT_EQ(ScriptedFireManager::Current().closed, 1);
        EXPECT_EQ(ScriptedFireManager::Current().destroyed, 1);
        EXPECT_EQ(DCCloseDriver(), 0);
        EXPECT_EQ(Memory(), base);
    }
    {
        SCOPED_TRACE("enumeration's manager runs out of memory");
        ScriptedFireManager::Install(0);
        ScriptedFireManager::Current().initializeRunsOutOfMemory = true;
        SdkSourceDescriptor camera{};
        camera.type = DC_DESCRIPTOR_CAMERA;
        camera.kind = DC_CAMERA_KIND_FIRE;
        EXPECT_EQ(DCFindFirstCamera(&camera), DC_STATUS_NO_MEMORY);
        EXPECT_EQ(SdkFrame::FireManager(), nullptr) << "no half-initialised manager is kept";
        EXPECT_EQ(ScriptedFireManager::Current().destroyed, 1);
    }
    {
        SCOPED_TRACE("a manager made by enumeration stays");
        ScriptedFireManager::Install(0);
        SdkSourceDescriptor camera{};
        camera.type = DC_DESCRIPTOR_CAMERA;
        camera.kind = DC_CAMERA_KIND_FIRE;
        sdk_status::Ignore(FromCode(DCFindFirstCamera(&camera)), "only the manager the enumeration makes matters");
        ASSERT_NE(SdkFrame::FireManager(), nullptr);
        SdkFireManagerFactory::SetCreator([]() -> std::unique_ptr<SdkFireManager> { throw std::bad_alloc(); });
        EXPECT_EQ(Open(DC_OPEN_WITH_FIRE_MANAGER), DC_STATUS_OPENED_WITH_DEFAULTS) << "no manager is made again";
        EXPECT_EQ(DCCloseDriver(), 0);
        EXPECT_EQ(ScriptedFireManager::Current().destroyed, 1);
    }
}

TEST_F(OpenCloseTest, CloseOfAClosedSdkStillReleasesTheManagerOfAnEnumeration) {
    SdkSourceDescriptor camera{};
    camera.type = DC_DESCRIPTOR_CAMERA;
    camera.kind = DC_CAMERA_KIND_FIRE;
    sdk_status::Ignore(FromCode(DCFindFirstCamera(&camera)), "only the manager the enumeration makes matters");
    ASSERT_NE(SdkFrame::FireManager(), nullptr);
    EXPECT_EQ(DCCloseDriver(), DC_STATUS_INVALID) << "the SDK was never opened";
    EXPECT_EQ(SdkFrame::FireManager(), nullptr);
    EXPECT_EQ(ScriptedFireManager::Current().closed, 1);
    EXPECT_EQ(ScriptedFireManager::Current().destroyed, 1);
}

TEST_F(OpenCloseTest, MemoryUsageRefusesANullOutput) { EXPECT_EQ(DCGetMemoryUsage(nullptr), DC_STATUS_NULL_OUTPUT); }

}  // namespace
