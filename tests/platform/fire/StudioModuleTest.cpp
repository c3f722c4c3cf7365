// The studio module as the SDK loads it: what the loader tells when there is no studio to be
// had, what it hands the module, and the real module's buses serving this program's layer.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FolderFixture.h"
#include "platform/DebugOutput.h"
#include "platform/Fw1394.h"
#include "platform/Modules.h"
#include "platform/StudioModule.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "sim/fire/SimFireBus.h"
#include "tests/support/common/Eventually.h"

namespace {

using Platform::studio::HostLayer;
namespace fw = Platform::fw1394;

// A built-in module of the studio's name while it lives: the loader takes it before any file.
class ScopedStudio {
public:
    explicit ScopedStudio(Platform::studio::InstallEntry entry) {
        Platform::RegisterBuiltinModule(Platform::studio::kModuleName, [entry](const std::string& name) -> void* {
            return name == Platform::studio::kInstallEntry ? reinterpret_cast<void*>(entry) : nullptr;
        });
    }
    ~ScopedStudio() { Platform::UnregisterBuiltinModule(Platform::studio::kModuleName); }
    ScopedStudio(const ScopedStudio&) = delete;
    ScopedStudio& operator=(const ScopedStudio&) = delete;
};

uint32_t Refuses(const HostLayer*, const char*) { return 87; }

HostLayer g_handedOver;
std::string g_scene;
uint32_t Records(const HostLayer* host, const char* scene) {
    g_handedOver = *host;
    g_scene = scene;
    return 0;
}

struct FailureCase {
    const char* name;
    Platform::studio::InstallEntry entry;  // served as a built-in module; null: no module at all
    bool entryExported;
    uint32_t status;
    const char* told;
};

class StudioModuleFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StudioModuleFailure, IsToldOnceAndAnswered) {
    const FailureCase& c = GetParam();
    hostfix::FolderFixture empty;
    const Platform::ScopedModuleSearchPath nowhere({empty.Path()});
    std::optional<ScopedStudio> module;
    if (c.entry != nullptr) module.emplace(c.entryExported ? c.entry : nullptr);
    Platform::ScopedDebugCapture capture;

    EXPECT_EQ(Platform::studio::LoadStudio("default"), c.status);
    EXPECT_EQ(fw::InstalledBus(), nullptr);
    std::vector<std::string> notices;
    for (const std::string& line : capture.Lines()) {
        if (line.find("no simulated device") != std::string::npos) notices.push_back(line);
    }
    ASSERT_EQ(notices.size(), 1u) << "one notice, whatever TETHRIX_DEBUG says";
    EXPECT_NE(notices[0].find(c.told), std::string::npos) << notices[0];
}

INSTANTIATE_TEST_SUITE_P(
    Loader, StudioModuleFailure,
    ::testing::Values(FailureCase{"NoModule", nullptr, false, 126, "TethrixStudio.dll"},
                      FailureCase{"NoEntry", &Refuses, false, 127, "no entry TethrixStudio_Install"},
                      FailureCase{"TheModuleRefuses", &Refuses, true, 87, "error 87"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(StudioModule, GetsTheSceneAndTheEntriesOfThisLayer) {
    const ScopedStudio module(&Records);
    Platform::ScopedDebugCapture capture;
    ASSERT_EQ(Platform::studio::LoadStudio("/scenes/a.scene"), 0u);
    EXPECT_EQ(g_scene, "/scenes/a.scene");
    EXPECT_TRUE(capture.Lines().empty());

    ASSERT_EQ(g_handedOver.size, sizeof(HostLayer));
    simfire::SimFireBus bus;
    EXPECT_EQ(g_handedOver.installFireBus(&bus), nullptr);
    EXPECT_EQ(fw::InstalledBus(), &bus) << "the module's bus is this layer's";
    fw::InstallBus(nullptr);
    EXPECT_EQ(&g_handedOver.clock(), &Platform::Clock::Current());
}

// Whether thread `tid` of this process sleeps, blocked in a wait.
bool Sleeps(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    const size_t nameEnd = text.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < text.size() && text[nameEnd + 2] == 'S';
}

// The module file beside the program, with its own copy of the few platform parts it runs on. It
// stays installed to the end of the process, so this suite runs in a process of its own.
TEST(StudioModuleFile, ItsBusesServeThisLayerAndItsCompletionsWakeThisLayersWaiters) {
    hostfix::FolderFixture folder;
    const std::string scene = folder.PathOf("small.scene");
    std::ofstream(scene) << "fire model=TLXB2C root=TLX00042 charts=0 sounds=0 size=64x64\n"
                            "scsi model=TLXE3 charts=0 sounds=0\n";
    ASSERT_EQ(Platform::studio::LoadStudio(scene.c_str()), 0u);
    ASSERT_NE(Platform::aspi::InstalledBus(), nullptr);
    EXPECT_EQ(Platform::aspi::GetASPI32SupportInfo(), 0x0101u) << "one host adapter, for the SCSI camera";
    fw::FireBus* bus = fw::InstalledBus();
    ASSERT_NE(bus, nullptr);
    ASSERT_EQ(bus->Enumerate().size(), 1u);

    fw::Handle handle = 0;
    ASSERT_EQ(fw::Open(bus->Enumerate()[0].path, &handle), 0u);
    fw::Request reset;
    ASSERT_EQ(fw::Control(handle, fw::kIoctlWaitReset, nullptr, &reset), fw::kPending);
    // A waiter of this layer blocks for the request; the module completes it when the handle
    // closes, and the completion has to reach this layer's waiters, not the module's.
    std::atomic<pid_t> waiter{0};
    std::atomic<uint32_t> result{0};
    std::atomic<bool> done{false};
    std::thread waiting([&] {
        waiter = gettid();
        result = fw::GetResult(handle, reset, true, nullptr);
        done = true;
    });
    ASSERT_TRUE(testsupport::Eventually([&] { return waiter != 0 && Sleeps(waiter); }));
    EXPECT_EQ(fw::Close(handle), 0u);
    const bool woken = testsupport::Eventually([&] { return done.load(); });
    EXPECT_TRUE(woken) << "the completion never reached this layer's waiter";
    if (!woken) {
        waiting.detach();
        return;
    }
    waiting.join();
    EXPECT_EQ(result, fw::kAborted);
}

}  // namespace
