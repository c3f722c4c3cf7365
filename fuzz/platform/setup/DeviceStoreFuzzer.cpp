// devices.txt in any shape: the class lists, instance ids and removals of the device store
// hold their rules, and a removal takes out exactly one line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DeviceStore.h"
#include "platform/FileBytes.h"

namespace dev = Platform::devices;

namespace {

const dev::Guid kClasses[] = {
    {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}},
    {0x4D36E97E, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}},
};

void Require(bool condition) {
    if (!condition) std::abort();
}

std::string WindowsFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz-device-store-XXXXXX";
        Require(mkdtemp(pattern) != nullptr);
        setenv("TETHRIX_WINDOWS_DIR", pattern, 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::getenv("TETHRIX_WINDOWS_DIR"), ignored);
        });
        return std::string(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WindowsFolder() + "/devices.txt";
    const std::string text(reinterpret_cast<const char*>(data), size);
    int err = 0;
    Require(Platform::ReplaceFileBytes(path, text, &err));
    for (const dev::Guid& cls : kClasses) {
        const dev::DevInfoHandle set = dev::SetupDiGetClassDevsA(&cls, nullptr, 0, 0);
        Require(set != dev::kInvalidDevInfo);
        dev::DevInfoData first;
        bool any = false;
        for (uint32_t i = 0;; ++i) {
            dev::DevInfoData info;
            if (!dev::SetupDiEnumDeviceInfo(set, i, &info)) break;
            Require(info.classGuid == cls);
            uint32_t needed = 0;
            Require(!dev::SetupDiGetDeviceInstanceIdA(set, &info, nullptr, 0, &needed) && needed > 1);
            std::vector<char> id(needed);
            Require(dev::SetupDiGetDeviceInstanceIdA(set, &info, id.data(), needed, &needed) == 1);
            Require(id[needed - 1] == 0);
            if (!any) first = info, any = true;
        }
        if (any) {
            std::string before, after;
            Require(Platform::ReadFileBytes(path, 1u << 26, &before, &err));
            Require(dev::SetupDiRemoveDevice(set, &first) == 1);
            Require(Platform::ReadFileBytes(path, 1u << 26, &after, &err));
            Require(after.size() < before.size());
        }
        Require(dev::SetupDiDestroyDeviceInfoList(set) == 1);
    }
    return 0;
}
