// Where a module named "X.dll" is found: libX.so, then X.so, in the program folder, its PlugIns
// folder, then the folders of TETHRIX_MODULE_PATH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/LoadModule.h"
#include "foundation/WinDLLModule.h"
#include "platform/LastError.h"
#include "platform/Modules.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedModuleSearchPath.h"
#include "tests/support/common/ScratchFolder.h"

namespace {

using namespace PictavelCore;

// Some real module to copy under the names a case needs.
std::string AnyModule() { return Platform::ProgramFolder() + "/libTLXGen3Body.so"; }

// The file a bare name resolves to, or "" when nothing loads.
std::string Found(const std::string& name) {
    const Platform::ModuleHandle handle = Platform::LoadLibrary(name);
    if (!handle) return "";
    const std::string path = Platform::ModulePath(handle);
    Platform::FreeLibrary(handle);
    return path;
}

TEST(ModuleSearch, ABareNameIsFoundAsLibXThenXFolderByFolder) {
    ScratchFolder scratch;
    const std::string a = scratch.MakeFolder("a");
    const std::string b = scratch.MakeFolder("b");
    const std::string third = scratch.MakeFolder("c");
    for (const std::string& file :
         {a + "/X.so", b + "/libX.so", third + "/libY.so", third + "/Y.so", third + "/libZ.so"})
        std::filesystem::copy_file(AnyModule(), file);
    std::filesystem::create_directory(b + "/libW.so");  // a folder of that name is no module
    std::filesystem::copy_file(AnyModule(), third + "/W.so");
    Platform::ScopedModuleSearchPath search({a, b, third});
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"X.dll", a + "/X.so"},         // the earlier folder wins over the preferred name
        {"Y.dll", third + "/libY.so"},  // within a folder libY.so comes first
        {"z.DLL", ""},                  // file names keep their case
        {"Z.DLL", third + "/libZ.so"},  // the extension's case does not matter
        {"Z", third + "/libZ.so"},      // nor whether it is given
        {"W.dll", third + "/W.so"},
        {"V.dll", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.name), c.expected) << c.name;
    Platform::SetLastError(0);
    EXPECT_EQ(Platform::LoadLibrary("V.dll"), 0u);
    EXPECT_EQ(Platform::GetLastError(), uint32_t(Platform::kErrorModNotFound));
}

TEST(ModuleSearch, TheFoldersAreTheProgramsThenItsPlugInsThenTheVariablesOwn) {
    ScratchFolder scratch;
    const std::string extra = scratch.MakeFolder("extra");
    std::filesystem::copy_file(AnyModule(), extra + "/libOnlyHere.so");
    const char* saved = std::getenv("TETHRIX_MODULE_PATH");
    const std::string previous = saved ? saved : "";
    setenv("TETHRIX_MODULE_PATH", ("/no/such::" + extra).c_str(), 1);
    const std::string program = Platform::ProgramFolder();
    EXPECT_EQ(Platform::ModuleSearchPath(),
              (std::vector<std::string>{program, program + "/PlugIns", "/no/such", extra}));
    EXPECT_EQ(Found("OnlyHere.dll"), extra + "/libOnlyHere.so");
    EXPECT_EQ(Found("QLNXSimReader.dll"), program + "/PlugIns/libQLNXSimReader.so");
    {
        OrxRef<LoadableModule> driver = LoadModule("TLXGen4Body.dll");
        ASSERT_TRUE(driver);
        EXPECT_EQ(static_cast<WinDLLModule&>(*driver).GetPath(), "TLXGen4Body.dll") << "the name as given";
    }
    if (saved)
        setenv("TETHRIX_MODULE_PATH", previous.c_str(), 1);
    else
        unsetenv("TETHRIX_MODULE_PATH");
}

}  // namespace
