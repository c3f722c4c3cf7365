// Modules that the program and its tests load with dlopen: none may carry thread-local
// storage. A loaded module's thread-local blocks are dynamic, and the leak checker of the
// sanitizer builds crashes on them at exit depending on the process's layout, a failure that
// shows only in some build folders.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// True when the ELF file at `path` has a PT_TLS program header; false when it has none or is
// no 64-bit ELF file.
bool HasThreadLocalStorage(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    if (std::string(reinterpret_cast<const char*>(header.e_ident), SELFMAG) != ELFMAG ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr)) {
        return false;
    }
    for (Elf64_Half i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr program{};
        in.seekg(std::streamoff(header.e_phoff + uint64_t(i) * sizeof program));
        if (!in.read(reinterpret_cast<char*>(&program), sizeof program)) return false;
        if (program.p_type == PT_TLS) return true;
    }
    return false;
}

TEST(LoadedModules, CarryNoThreadLocalStorage) {
    const char* folder = std::getenv("TETHRIX_MODULE_PATH");
    if (folder == nullptr || !fs::is_directory(folder)) GTEST_SKIP() << "no module folder";
    std::vector<std::string> modules;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The SDK library is linked, not loaded: its thread-local blocks are static.
        if (!entry.is_regular_file() || entry.path().extension() != ".so" || name == "libtethrixsdk.so") continue;
        modules.push_back(name);
        EXPECT_FALSE(HasThreadLocalStorage(entry.path())) << entry.path();
    }
    EXPECT_FALSE(modules.empty()) << "the colour, plug-in, sharpening and scaling modules are beside the tests";
}

}  // namespace
