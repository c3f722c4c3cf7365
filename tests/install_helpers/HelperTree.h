#pragma once
// The world of a helper program, per test: registry hives, a Windows folder and a drive C in
// a fresh folder, tracing reset, and helpers to seed and read the hives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "install_helpers/support/TraceLevels.h"
#include "install_helpers/testing/ResetTracing.h"
#include "platform/LastError.h"
#include "platform/Registry.h"
#include "tests/support/common/ScratchFolder.h"

class HelperTreeTest : public ::testing::Test {
protected:
    static constexpr Platform::registry::HKey kHklm = Platform::registry::kHkeyLocalMachine;
    static constexpr const char* kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";

    void SetUp() override {
        registry_ = scratch_.MakeFolder("registry");
        windows_ = scratch_.MakeFolder("Windows");
        driveC_ = scratch_.MakeFolder("c");
        setenv("TETHRIX_REGISTRY_DIR", registry_.c_str(), 1);
        setenv("TETHRIX_WINDOWS_DIR", windows_.c_str(), 1);
        setenv("TETHRIX_DRIVE_C", driveC_.c_str(), 1);
        TethrixInstall::ResetTracingForTesting();
        Platform::SetLastError(0);
    }
    void TearDown() override {
        TethrixInstall::ResetTracingForTesting();
        EXPECT_EQ(Platform::registry::OpenKeyCount(), 0u);
    }

    static void Seed(const char* path, const char* name, uint32_t type, const std::string& bytes) {
        namespace reg = Platform::registry;
        reg::HKey key = 0;
        ASSERT_EQ(reg::RegCreateKeyEx(kHklm, path, reg::kKeyAllAccess, &key, nullptr), 0);
        ASSERT_EQ(
            reg::RegSetValueEx(key, name, type, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())),
            0);
        reg::RegCloseKey(key);
    }
    static void SeedDword(const char* path, const char* name, uint32_t value) {
        Seed(path, name, Platform::registry::kRegDword, std::string(reinterpret_cast<const char*>(&value), 4));
    }
    static void SeedText(const char* path, const char* name, const std::string& text) {
        Seed(path, name, Platform::registry::kRegSz, text + '\0');
    }
    static void SeedTraceWord(const char* name, uint32_t value) {
        SeedDword(TethrixInstall::kAppLogLevelsPath, name, value);
    }

    // The stored type and bytes of an HKLM value; code 2 when it is missing.
    struct Stored {
        int32_t code = 0;
        uint32_t type = 0;
        std::string bytes;
        bool operator==(const Stored&) const = default;
    };
    static Stored Value(const char* path, const char* name) {
        namespace reg = Platform::registry;
        Stored s;
        reg::HKey key = 0;
        s.code = reg::RegOpenKeyEx(kHklm, path, reg::kKeyRead, &key);
        if (s.code != 0) return s;
        uint32_t size = 0;
        s.code = reg::RegQueryValueEx(key, name, &s.type, nullptr, &size);
        if (s.code == 0) {
            s.bytes.resize(size);
            s.code = reg::RegQueryValueEx(key, name, &s.type, reinterpret_cast<uint8_t*>(s.bytes.data()), &size);
        }
        reg::RegCloseKey(key);
        return s;
    }
    static Stored Dword(uint32_t value) {
        return Stored{0, Platform::registry::kRegDword, std::string(reinterpret_cast<const char*>(&value), 4)};
    }

    std::string LogText() const { return ScratchFolder::Read(driveC_ + "/logfile"); }

    ScratchFolder scratch_;
    std::string registry_, windows_, driveC_;
};
