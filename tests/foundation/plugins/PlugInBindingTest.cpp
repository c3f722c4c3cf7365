// The binding of driver plug-ins: which modules are camera drivers, image readers or refused;
// sessions; the order of termination and unloading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/BBPlugIn.h"
#include "foundation/LoadModule.h"
#include "foundation/LoadPlugIns.h"
#include "foundation/OrxErrp.h"
#include "foundation/WinDLLModule.h"
#include "platform/folders/SystemFolders.h"
#include "sim/plugins/qlnx_sim.h"
#include "tests/foundation/plugins/QlnxAbiFromC.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using namespace PictavelCore;

std::string Bin(const std::string& name) { return Platform::ProgramFolder() + "/" + name; }
std::string Variant(const std::string& name) { return Bin("variants/libqlnx_" + name + ".so"); }

// Points QLNX_SIM_JOURNAL at a fresh file while it lives.
class ScopedJournal {
public:
    explicit ScopedJournal(const ScratchFolder& folder) : path_(folder / "journal.txt") {
        setenv("QLNX_SIM_JOURNAL", path_.c_str(), 1);
    }
    ~ScopedJournal() { unsetenv("QLNX_SIM_JOURNAL"); }
    // The lines of one module, without its name.
    std::vector<std::string> Of(const std::string& module) const {
        std::ifstream in(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (line.compare(0, module.size() + 1, module + " ") == 0)
                lines.push_back(Shape(line.substr(module.size() + 1)));
        }
        return lines;
    }

private:
    // "init 536870913 mode=0" -> "init mode=0": session numbers vary.
    static std::string Shape(const std::string& line) {
        std::istringstream words(line);
        std::string out, word;
        while (words >> word) {
            if (!word.empty() && std::all_of(word.begin(), word.end(), ::isdigit)) continue;
            out += (out.empty() ? "" : " ") + word;
        }
        return out;
    }
    std::string path_;
};

OrxRef<BBPlugIn> Bind(const std::string& module) {
    OrxRef<LoadableModule> loaded = LoadModule(module);
    if (!loaded) return nullptr;
    OrxRef<BBPlugIn> plugin(new BBPlugIn(loaded));
    plugin->Load();
    return plugin;
}

TEST(PlugInBinding, ValidityDecidesCameraDriverImageReaderOrRefused) {
    struct Case {
        std::string module;
        bool valid;
        bool driver;
        bool reader;
    };
    std::vector<Case> cases = {
        {"TLXGen3Body.dll", true, true, false},
        {"TLXGen4Body.dll", true, true, false},
        {"TLXOmniBack.dll", true, true, false},
        {Bin("PlugIns/libQLNXSimReader.so"), true, false, true},
        {Variant("reader"), true, false, true},
        // a driver without one of these three is no driver, but it still opens images by path
        {Variant("no_IteratorNext"), true, false, true},
        {Variant("no_IteratorFind"), true, false, true},
        {Variant("no_AllocIORef"), true, false, true},
        // optional entry points
        {Variant("no_AllocIORefFromPtr"), true, true, false},
        {Variant("no_AllocImage"), true, true, false},
    };
    for (const char* required :
         {"Initialize", "Terminate", "FreeRef", "GetAttributeInfo", "GetAttributeValue", "SetAttributeValue",
          "GetImageRectangle", "SampleBalance", "SampleBalanceKelvin", "SavePersistentAttributes"}) {
        cases.push_back({Variant(std::string("no_") + required), false, true, false});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        OrxRef<LoadableModule> module = LoadModule(c.module);
        ASSERT_TRUE(module);
        OrxRef<BBPlugIn> plugin(new BBPlugIn(module));
        EXPECT_EQ(plugin->Load(), c.valid);
        EXPECT_EQ(plugin->IsCameraDriver(), c.driver);
        EXPECT_EQ(plugin->IsImageReader(), c.reader);
    }
}

TEST(PlugInBinding, ModulesThatDoNotLoadAreRefusedWithoutACrash) {
    ScratchFolder folder;
    const std::string junk = folder.Write("junk.so", "not a shared library");
    for (const std::string& path : {junk, folder.Path(), folder / "missing.so", std::string("NoSuchDriver.dll")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(LoadModule(path));
        OrxRef<BBPlugIn> plugin(new BBPlugIn(OrxRef<LoadableModule>(new WinDLLModule(path))));
        EXPECT_FALSE(plugin->Load());
        EXPECT_EQ(plugin->Initialize(), QLNX_INIT_REFUSED) << "nothing to call";
        EXPECT_EQ(plugin->Terminate(), 0);
    }
    OrxRef<BBPlugIn> unbound(new BBPlugIn(nullptr));
    EXPECT_FALSE(unbound->Load());
}

TEST(PlugInBinding, EverySlotHoldsTheEntryPointOfItsName) {
    OrxRef<BBPlugIn> plugin = Bind("TLXGen4Body.dll");
    ASSERT_TRUE(plugin);
    const OrxRef<LoadableModule>& module = plugin->GetModule();
    const std::pair<void*, const char*> named[] = {
        {reinterpret_cast<void*>(plugin->QLNXAllocImageByPath), "QLNXAllocImageByPath"},
        {reinterpret_cast<void*>(plugin->QLNXInitialize), "QLNXInitialize"},
        {reinterpret_cast<void*>(plugin->QLNXSavePersistentAttributes), "QLNXSavePersistentAttributes"},
        {reinterpret_cast<void*>(plugin->QLNXSetCameraAddedNotification), "QLNXSetCameraAddedNotification"},
        {reinterpret_cast<void*>(plugin->QLNXAllocDirItemByPath), "QLNXAllocDirItemByPath"},
        {reinterpret_cast<void*>(plugin->QLNXStartCaptureSession), "QLNXStartCaptureSession"},
        {reinterpret_cast<void*>(plugin->QLNXSetDirectoryUpdateNotification), "QLNXSetDirectoryUpdateNotification"},
        {reinterpret_cast<void*>(plugin->QLNXAllocIORefFromFileHandleRef), "QLNXAllocIORefFromFileHandleRef"},
        {reinterpret_cast<void*>(plugin->QLNXRead), "QLNXRead"},
        {reinterpret_cast<void*>(plugin->QLNXCheckImage), "QLNXCheckImage"},
    };
    for (const auto& [slot, name] : named) EXPECT_EQ(slot, module->GetProc(name)) << name;
    for (int i = 0; i < BBProcs_struct::kSlots; ++i) {
        if (i == BBProcs_struct::kReservedSlot) {
            EXPECT_EQ(plugin->AddressOf(i), nullptr);
            EXPECT_EQ(BBProcs_struct::NameOf(i), nullptr);
            continue;
        }
        EXPECT_NE(plugin->AddressOf(i), nullptr) << BBProcs_struct::NameOf(i);
        EXPECT_EQ(plugin->AddressOf(i), module->GetProc(BBProcs_struct::NameOf(i))) << i;
    }
    for (int outside : {-1, BBProcs_struct::kSlots}) {
        EXPECT_EQ(plugin->AddressOf(outside), nullptr);
        EXPECT_EQ(BBProcs_struct::NameOf(outside), nullptr);
    }
    OrxRef<BBPlugIn> reader = Bind(Variant("no_AllocIORefFromPtr"));
    EXPECT_EQ(reader->QLNXAllocIORefFromPtr, nullptr) << "a missing optional entry point stays null";
}

TEST(PlugInBinding, TwoPlugInsOnOneModuleHoldIndependentSessions) {
    OrxRef<LoadableModule> module = LoadModule("TLXGen4Body.dll");
    ASSERT_TRUE(module);
    auto liveSessions = reinterpret_cast<QLNXSim_LiveSessionsProc>(module->GetProc("QLNXSim_LiveSessions"));
    ASSERT_NE(liveSessions, nullptr);
    OrxRef<BBPlugIn> first(new BBPlugIn(module));
    OrxRef<BBPlugIn> second(new BBPlugIn(module));
    ASSERT_TRUE(first->Load() && second->Load());
    ASSERT_EQ(first->Initialize(), 0);
    ASSERT_EQ(second->Initialize(), 0);
    EXPECT_NE(first->GetSession(), 0u);
    EXPECT_NE(first->GetSession(), second->GetSession());
    EXPECT_EQ(liveSessions(), 2);
    first.Release();
    EXPECT_EQ(liveSessions(), 1);
    QLNXRef it = 0;
    EXPECT_EQ(second->QLNXAllocCameraIterator(second->GetSession(), &it), 0) << "the other session still works";
    EXPECT_EQ(second->QLNXFreeRef(it), 0);
    EXPECT_EQ(second->Terminate(), 0);
    EXPECT_EQ(second->GetSession(), 0u);
    EXPECT_EQ(second->Terminate(), 0) << "nothing left to terminate";
    EXPECT_EQ(liveSessions(), 0);
}

TEST(PlugInBinding, ASecondInitialiseEndsTheSessionItReplaces) {
    OrxRef<BBPlugIn> plugin = Bind("TLXGen3Body.dll");
    ASSERT_TRUE(plugin);
    const OrxRef<LoadableModule> module = plugin->GetModule();
    auto liveSessions = reinterpret_cast<QLNXSim_LiveSessionsProc>(module->GetProc("QLNXSim_LiveSessions"));
    auto fault = reinterpret_cast<QLNXSim_FaultProc>(module->GetProc("QLNXSim_Fault"));
    auto clearFaults = reinterpret_cast<QLNXSim_ClearFaultsProc>(module->GetProc("QLNXSim_ClearFaults"));
    ASSERT_TRUE(liveSessions && fault && clearFaults);
    ASSERT_EQ(plugin->Initialize(), 0);
    const QLNXRef first = plugin->GetSession();
    ASSERT_EQ(plugin->Initialize(), 0);
    EXPECT_NE(plugin->GetSession(), first);
    EXPECT_EQ(liveSessions(), 1) << "the replaced session was terminated";

    const QLNXRef held = plugin->GetSession();
    ASSERT_EQ(fault("QLNXTerminate=111x1"), 0);
    EXPECT_EQ(plugin->Initialize(), QLNX_BUSY) << "the failed termination is the answer";
    EXPECT_EQ(plugin->GetSession(), held) << "and the session stays held";
    EXPECT_EQ(liveSessions(), 1);
    clearFaults();
    plugin.Release();
    EXPECT_EQ(liveSessions(), 0);
}

TEST(PlugInBinding, NoSessionIsOpenedThatCouldNotBeTerminated) {
    OrxRef<BBPlugIn> plugin = Bind(Variant("no_Terminate"));
    ASSERT_TRUE(plugin);
    auto liveSessions =
        reinterpret_cast<QLNXSim_LiveSessionsProc>(plugin->GetModule()->GetProc("QLNXSim_LiveSessions"));
    ASSERT_NE(liveSessions, nullptr);
    EXPECT_NE(plugin->QLNXInitialize, nullptr);
    EXPECT_EQ(plugin->Initialize(), QLNX_INIT_REFUSED);
    EXPECT_EQ(plugin->GetSession(), 0u);
    EXPECT_EQ(liveSessions(), 0);
}

TEST(PlugInBinding, DroppingTheLastReferenceTerminatesOnceThenUnloads) {
    ScratchFolder folder;
    ScopedJournal journal(folder);
    std::filesystem::copy_file(Bin("libTLXOmniBack.so"), folder / "omni.so");
    std::filesystem::copy_file(Bin("libTLXOmniBack.so"), folder / "omni2.so");
    {
        OrxRef<BBPlugIn> plugin = Bind(folder / "omni.so");
        ASSERT_TRUE(plugin);
        ASSERT_EQ(plugin->Initialize(), 0);
    }
    EXPECT_EQ(journal.Of("omni.so"), (std::vector<std::string>{"init mode=0", "terminate live=0", "unload"}));

    {
        OrxRef<BBPlugIn> plugin = Bind(folder / "omni2.so");
        ASSERT_EQ(plugin->Initialize(), 0);
        EXPECT_EQ(plugin->Terminate(), 0);
        OrxRef<LoadableModule> stillHeld = plugin->GetModule();
        plugin.Release();
        EXPECT_EQ(journal.Of("omni2.so"), (std::vector<std::string>{"init mode=0", "terminate live=0"}))
            << "another holder keeps the module loaded";
    }
    EXPECT_EQ(journal.Of("omni2.so"), (std::vector<std::string>{"init mode=0", "terminate live=0", "unload"}));
}

TEST(PlugInBinding, AModuleWhoseSessionWouldNotEndIsNeverUnloaded) {
    ScratchFolder folder;
    ScopedJournal journal(folder);
    std::filesystem::copy_file(Bin("libTLXGen3Body.so"), folder / "stuck.so");
    {
        OrxRef<BBPlugIn> plugin = Bind(folder / "stuck.so");
        ASSERT_TRUE(plugin);
        ASSERT_EQ(plugin->Initialize(), 0);
        auto fault = reinterpret_cast<QLNXSim_FaultProc>(plugin->GetModule()->GetProc("QLNXSim_Fault"));
        ASSERT_EQ(fault("QLNXTerminate=111"), 0);
    }
    EXPECT_EQ(journal.Of("stuck.so"), (std::vector<std::string>{"init mode=0"}))
        << "unloaded under a session that still runs";
}

TEST(PlugInBinding, LoadPlugInsKeepsTheValidInitialisedModulesOfTheFolder) {
    ScratchFolder folder;
    ScopedJournal journal(folder);
    const std::string plugins = folder.MakeFolder("PlugIns");
    auto copy = [&](const std::string& from, const std::string& to) {
        std::filesystem::copy_file(from, plugins + "/" + to);
    };
    copy(Variant("reader"), "a_reader.so");
    copy(Variant("init109"), "b_init109.so");
    copy(Variant("init101"), "c_init101.so");
    copy(Variant("no_Initialize"), "d_noinit.so");
    copy(Bin("libTLXGen4Body.so"), "e_driver.so");
    std::ofstream(plugins + "/f_junk.so") << "junk";
    std::filesystem::create_directory(plugins + "/g_folder");
    {
        std::vector<OrxRef<BBPlugIn>> kept = LoadPlugIns(FilePathSpec(plugins));
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_TRUE(kept[0]->IsImageReader());
        EXPECT_TRUE(kept[1]->IsCameraDriver());
        EXPECT_NE(kept[0]->GetSession(), 0u);
        EXPECT_NE(kept[1]->GetSession(), 0u);
        // refused after initialise: the session it left is terminated before the unload
        for (const char* refused : {"b_init109.so", "c_init101.so"})
            EXPECT_EQ(journal.Of(refused), (std::vector<std::string>{"init mode=0", "terminate live=0", "unload"}))
                << refused;
        EXPECT_EQ(journal.Of("d_noinit.so"), (std::vector<std::string>{"unload"}));
        EXPECT_EQ(journal.Of("e_driver.so"), (std::vector<std::string>{"init mode=0"}));
    }
    EXPECT_EQ(journal.Of("e_driver.so"), (std::vector<std::string>{"init mode=0", "terminate live=0", "unload"}));
    EXPECT_EQ(journal.Of("a_reader.so"), (std::vector<std::string>{"init mode=0", "terminate live=0", "unload"}));
}

TEST(PlugInBinding, LoadPlugInsOfAMissingFolderIsEmptyAndOfAFileThrows) {
    ScratchFolder folder;
    EXPECT_TRUE(LoadPlugIns(FilePathSpec(folder / "absent")).empty());
    const std::string file = folder.Write("file.so", "x");
    try {
        LoadPlugIns(FilePathSpec(file));
        ADD_FAILURE() << "a file is no folder";
    } catch (const OrxErrp& e) {
        EXPECT_EQ(e->GetCode(), 1002);
    }
}

// A plug-in written in C and the binding written in C++ see one layout.
TEST(PlugInBinding, TheInterfaceHeaderGivesCTheSameLayouts) {
    const QlnxAbiLayout c = QlnxAbiLayoutFromC();
    EXPECT_EQ(c.refSize, int32_t(sizeof(QLNXRef)));
    EXPECT_EQ(c.statusSize, int32_t(sizeof(QLNXStatus)));
    EXPECT_EQ(c.rectSize, 16);
    EXPECT_EQ(c.rectRight, int32_t(offsetof(QLNXRect, right)));
    EXPECT_EQ(c.planeLayoutSize, 64);
    EXPECT_EQ(c.planeLayoutColumns, int32_t(offsetof(QLNXPlaneLayout, columns)));
    EXPECT_EQ(c.planeLayoutPlanes, 24);
    EXPECT_EQ(c.planeLayoutReserved, int32_t(offsetof(QLNXPlaneLayout, reserved)));
    EXPECT_EQ(c.entryPointerSize, int32_t(sizeof(QLNXInitializeProc)));
    EXPECT_EQ(c.unusedEntries, 5);
    EXPECT_EQ(c.cardFull, QLNX_CARD_FULL);
    EXPECT_EQ(c.deferredApply, QLNX_DEFERRED_APPLY);
}

TEST(PlugInBinding, LoadModulesInFolderSkipsWhatDoesNotLoad) {
    ScratchFolder folder;
    const std::string modules = folder.MakeFolder("modules");
    std::filesystem::copy_file(Bin("libTLXGen3Body.so"), modules + "/a.so");
    std::filesystem::copy_file(Variant("no_Initialize"), modules + "/b.dll");  // any extension is tried
    std::ofstream(modules + "/c.so") << "junk";
    std::filesystem::create_directory(modules + "/d.so");
    const std::vector<OrxRef<LoadableModule>> loaded = LoadModulesInFolder(modules);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(static_cast<WinDLLModule&>(*loaded[0]).GetPath(), modules + "/a.so");
    EXPECT_EQ(static_cast<WinDLLModule&>(*loaded[1]).GetPath(), modules + "/b.dll");

    for (const auto& [path, code] : {std::pair{folder / "absent", 1000}, std::pair{modules + "/c.so", 1002}}) {
        try {
            LoadModulesInFolder(path);
            ADD_FAILURE() << path;
        } catch (const OrxErrp& e) {
            EXPECT_EQ(e->GetCode(), code) << path;
        }
    }
}

TEST(PlugInBinding, WinDLLModuleLoadsOnceAndUnloads) {
    WinDLLModule module("TLXGen3Body.dll");
    EXPECT_EQ(module.GetProc("QLNXInitialize"), nullptr) << "not loaded yet";
    EXPECT_TRUE(module.Unload()) << "nothing to unload";
    ASSERT_TRUE(module.Load());
    void* entry = module.GetProc("QLNXInitialize");
    EXPECT_NE(entry, nullptr);
    EXPECT_TRUE(module.Load());
    EXPECT_EQ(module.GetProc("QLNXInitialize"), entry);
    EXPECT_EQ(module.GetProc("NoSuchEntry"), nullptr);
    EXPECT_TRUE(module.Unload());
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_EQ(module.GetProc("QLNXInitialize"), nullptr);
}

}  // namespace
