#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/FileBytes.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "platform/testing/ScopedRegistryFault.h"
#include "tests/support/common/ScratchFolder.h"

using namespace Platform::registry;

namespace {

constexpr const char* kSettings = "Software\\Talvo\\TLX Tethrix\\Settings";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("TETHRIX_REGISTRY_DIR", (scratch_ / "registry").c_str(), 1); }
    void TearDown() override { EXPECT_EQ(OpenKeyCount(), 0u); }

    // Creates the key (all access) and stores one value.
    static void Put(HKey root, const char* path, const char* name, uint32_t type, const std::string& bytes) {
        HKey key = 0;
        ASSERT_EQ(RegCreateKeyEx(root, path, kKeyAllAccess, &key, nullptr), 0);
        ASSERT_EQ(
            RegSetValueEx(key, name, type, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())), 0);
        RegCloseKey(key);
    }
    static void PutDword(HKey root, const char* path, const char* name, uint32_t value) {
        Put(root, path, name, kRegDword, std::string(reinterpret_cast<const char*>(&value), 4));
    }

    // The value's type and bytes through a fresh read handle; the code on failure.
    struct Read {
        int32_t code = 0;
        uint32_t type = 0;
        std::string bytes;
    };
    static Read Get(HKey root, const char* path, const char* name) {
        Read r;
        HKey key = 0;
        r.code = RegOpenKeyEx(root, path, kKeyRead, &key);
        if (r.code != 0) return r;
        uint32_t size = 0;
        r.code = RegQueryValueEx(key, name, &r.type, nullptr, &size);
        if (r.code == 0) {
            r.bytes.assign(size, '\xEE');
            r.code = RegQueryValueEx(key, name, &r.type, reinterpret_cast<uint8_t*>(r.bytes.data()), &size);
            r.bytes.resize(size);
        }
        RegCloseKey(key);
        return r;
    }

    ScratchFolder scratch_;
};

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytesAcrossHandles) {
    const uint32_t dword = 0x20000028;
    const std::string binary("\x00\x01\xFF\x7F", 4);
    Put(kHkeyLocalMachine, kSettings, "Text", kRegSz, std::string("abc\0", 4));
    Put(kHkeyLocalMachine, kSettings, "Expand", kRegExpandSz, std::string("%WINDIR%\\inf\0", 13));
    PutDword(kHkeyLocalMachine, kSettings, "Word", dword);
    Put(kHkeyLocalMachine, kSettings, "Blob", kRegBinary, binary);
    Put(kHkeyLocalMachine, kSettings, "", kRegSz, std::string("default\0", 8));

    struct Case {
        const char* name;
        uint32_t type;
        std::string bytes;
    } cases[] = {
        {"Text", kRegSz, std::string("abc\0", 4)},
        {"Expand", kRegExpandSz, std::string("%WINDIR%\\inf\0", 13)},  // never expanded
        {"Word", kRegDword, std::string(reinterpret_cast<const char*>(&dword), 4)},
        {"Blob", kRegBinary, binary},
        {"", kRegSz, std::string("default\0", 8)},
        {nullptr, kRegSz, std::string("default\0", 8)},  // null names the default value too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        const Read r = Get(kHkeyLocalMachine, kSettings, c.name);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.bytes, c.bytes);
    }
    EXPECT_TRUE(ScratchFolder::Exists(HiveFilePath(kHkeyLocalMachine)));
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreAsciiCaseAndKeepTheirOwn) {
    Put(kHkeyCurrentUser, kSettings, "Path", kRegSz, std::string("/opt/x\0", 7));
    Put(kHkeyCurrentUser, "SOFTWARE\\talvo\\tlx tethrix\\settings", "PATH", kRegSz, std::string("/opt/y\0", 7));
    EXPECT_EQ(Get(kHkeyCurrentUser, "software\\TALVO\\Tlx Tethrix\\SETTINGS", "path").bytes,
              std::string("/opt/y\0", 7));
    // Empty components are ignored.
    EXPECT_EQ(Get(kHkeyCurrentUser, "Software\\\\Talvo\\TLX Tethrix\\Settings\\", "Path").code, 0);

    std::string bytes;
    int err = 0;
    ASSERT_TRUE(Platform::ReadFileBytes(HiveFilePath(kHkeyCurrentUser), RegistryHive::kMaxFileBytes, &bytes, &err));
    const auto hive = RegistryHive::Parse(bytes);
    ASSERT_TRUE(hive);
    std::vector<std::string> seen;
    hive->ForEachValue([&](const std::string& path, const std::string& name, uint32_t, const std::string&) {
        seen.push_back(path + "|" + name);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Software|", "Software\\Talvo|", "Software\\Talvo\\TLX Tethrix|",
                                              "Software\\Talvo\\TLX Tethrix\\Settings|",
                                              "Software\\Talvo\\TLX Tethrix\\Settings|Path"}));
}

TEST_F(RegistryTest, TheThreeRootsAreSeparateHives) {
    Put(kHkeyClassesRoot, "CLSID\\{X}\\LocalServer32", "", kRegSz, std::string("cr\0", 3));
    Put(kHkeyCurrentUser, "CLSID\\{X}\\LocalServer32", "", kRegSz, std::string("cu\0", 3));
    EXPECT_EQ(Get(kHkeyClassesRoot, "CLSID\\{X}\\LocalServer32", "").bytes, std::string("cr\0", 3));
    EXPECT_EQ(Get(kHkeyCurrentUser, "CLSID\\{X}\\LocalServer32", "").bytes, std::string("cu\0", 3));
    EXPECT_EQ(Get(kHkeyLocalMachine, "CLSID\\{X}\\LocalServer32", "").code, 2);
    EXPECT_NE(HiveFilePath(kHkeyClassesRoot), HiveFilePath(kHkeyCurrentUser));
    EXPECT_EQ(HiveFilePath(0x1234), "");
}

TEST_F(RegistryTest, MissingKeysValuesAndHandlesGiveTheirCodes) {
    HKey key = 77;
    EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, kSettings, kKeyRead, &key), 2);
    EXPECT_EQ(key, 0u);
    Put(kHkeyCurrentUser, kSettings, "A", kRegSz, std::string("x\0", 2));
    EXPECT_EQ(Get(kHkeyCurrentUser, kSettings, "B").code, 2);

    ASSERT_EQ(RegOpenKeyEx(kHkeyCurrentUser, kSettings, kKeyRead, &key), 0);
    ASSERT_EQ(RegCloseKey(key), 0);
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "A", nullptr, nullptr, &size), 6);  // closed
    EXPECT_EQ(RegCloseKey(key), 6);
    EXPECT_EQ(RegOpenKeyEx(key, nullptr, kKeyRead, &key), 6);
    EXPECT_EQ(RegCloseKey(kHkeyLocalMachine), 0);  // the roots are never closed
    EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, kSettings, kKeyRead, nullptr), 87);
}

TEST_F(RegistryTest, ReadsNeedRoomForTheTerminatingNul) {
    // A 260-byte text stored without its NUL, and one stored with it.
    const std::string bare(260, 'p');
    Put(kHkeyLocalMachine, kSettings, "Bare", kRegSz, bare);
    Put(kHkeyLocalMachine, kSettings, "Terminated", kRegSz, std::string(259, 'q') + '\0');
    HKey key = 0;
    ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, kSettings, kKeyRead, &key), 0);

    struct Case {
        const char* name;
        uint32_t buffer;
        int32_t code;
        uint32_t size;  // after the call
    } cases[] = {
        {"Bare", 260, 234, 261},
        {"Bare", 261, 0, 261},
        {"Terminated", 259, 234, 260},
        {"Terminated", 260, 0, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.buffer));
        std::vector<uint8_t> buffer(300, 0xAB);
        uint32_t size = c.buffer;
        EXPECT_EQ(RegQueryValueEx(key, c.name, nullptr, buffer.data(), &size), c.code);
        EXPECT_EQ(size, c.size);
        if (c.code == 0) {
            EXPECT_EQ(buffer[c.size - 1], 0);  // always terminated
            EXPECT_EQ(buffer[c.size], 0xAB);   // and nothing written past the size
        } else {
            EXPECT_EQ(buffer[0], 0xAB);  // a refused read writes nothing
        }
    }
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Bare", nullptr, nullptr, &size), 0);
    EXPECT_EQ(size, 261u);
    uint8_t one = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Bare", nullptr, &one, nullptr), 87);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesActOnlyWithTheAccessTheyWereOpenedWith) {
    Put(kHkeyLocalMachine, kSettings, "V", kRegSz, std::string("1\0", 2));
    const uint32_t one = 1;
    const auto* data = reinterpret_cast<const uint8_t*>(&one);

    HKey read = 0, query = 0, setOnly = 0, upgraded = 0, child = 0;
    ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, kSettings, kKeyRead, &read), 0);
    EXPECT_EQ(RegSetValueEx(read, "W", kRegDword, data, 4), 5);
    EXPECT_EQ(RegCreateKeyEx(read, "Child", kKeyRead, &child, nullptr), 5);
    ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, kSettings, kKeySetValue, &setOnly), 0);
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueEx(setOnly, "V", nullptr, nullptr, &size), 5);
    EXPECT_EQ(RegSetValueEx(setOnly, "W", kRegDword, data, 4), 0);
    // Reopening a handle with more rights is how a read key becomes writable.
    ASSERT_EQ(RegOpenKeyEx(read, nullptr, kKeyRead | kKeyWrite, &upgraded), 0);
    EXPECT_EQ(RegSetValueEx(upgraded, "W", kRegDword, data, 4), 0);
    EXPECT_EQ(RegCreateKeyEx(upgraded, "Child", kKeyRead, &child, nullptr), 0);
    ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, "", kKeyQueryValue, &query), 0);
    EXPECT_EQ(RegQueryValueEx(query, "V", nullptr, nullptr, &size), 2);  // the root's own values: none

    // The roots hold no values of their own.
    EXPECT_EQ(RegSetValueEx(kHkeyCurrentUser, "Top", kRegDword, data, 4), 5);
    // REG_DWORD takes 4 bytes exactly.
    EXPECT_EQ(RegSetValueEx(upgraded, "Short", kRegDword, data, 2), 87);
    for (HKey k : {read, query, setOnly, upgraded, child}) EXPECT_EQ(RegCloseKey(k), 0);
}

TEST_F(RegistryTest, CreateMakesEveryMissingParentAndTellsNewFromExisting) {
    HKey key = 0;
    uint32_t disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(kHkeyLocalMachine, "A\\B\\C\\D", kKeyRead, &key, &disposition), 0);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(kHkeyLocalMachine, "a\\b\\c\\d", kKeyRead, &key, &disposition), 0);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    RegCloseKey(key);
    for (const char* path : {"A", "A\\B", "A\\B\\C"}) {
        ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, path, kKeyRead, &key), 0) << path;
        RegCloseKey(key);
    }
    // Relative to an open key.
    HKey parent = 0, child = 0;
    ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, "A\\B", kKeyAllAccess, &parent), 0);
    ASSERT_EQ(RegCreateKeyEx(parent, "E", kKeyRead, &child, &disposition), 0);
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    RegCloseKey(child);
    ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, "A\\B\\E", kKeyRead, &child), 0);
    RegCloseKey(child);
    RegCloseKey(parent);
}

TEST_F(RegistryTest, InjectedFaultsActOnTheirKeyAndOperationOnly) {
    Put(kHkeyLocalMachine, kSettings, "V", kRegSz, std::string("1\0", 2));
    Put(kHkeyLocalMachine, "Other", "V", kRegSz, std::string("1\0", 2));
    const uint32_t one = 1;
    const auto* data = reinterpret_cast<const uint8_t*>(&one);
    HKey key = 0;
    {
        // Readable but not writable, as for a user without rights on the key.
        ScopedRegistryFault denyWrite(RegistryOp::kOpen, kHkeyLocalMachine, "SOFTWARE\\talvo\\tlx tethrix\\settings", 5,
                                      ScopedRegistryFault::kEveryTime, 0, kKeySetValue);
        EXPECT_EQ(RegOpenKeyEx(kHkeyLocalMachine, kSettings, kKeyRead | kKeyWrite, &key), 5);
        ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, kSettings, kKeyRead, &key), 0);
        HKey again = 0;
        EXPECT_EQ(RegOpenKeyEx(key, nullptr, kKeyAllAccess, &again), 5);
        RegCloseKey(key);
        ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, "Other", kKeyAllAccess, &key), 0);
        RegCloseKey(key);
        EXPECT_EQ(denyWrite.Hits(), 2);
    }
    {
        ScopedRegistryFault query(RegistryOp::kQuery, kHkeyLocalMachine, kSettings, 1016, 1, 1);
        ScopedRegistryFault set(RegistryOp::kSet, kHkeyLocalMachine, kSettings, 5, 1);
        ASSERT_EQ(RegOpenKeyEx(kHkeyLocalMachine, kSettings, kKeyAllAccess, &key), 0);
        uint32_t size = 0;
        EXPECT_EQ(RegQueryValueEx(key, "V", nullptr, nullptr, &size), 0);     // skipped
        EXPECT_EQ(RegQueryValueEx(key, "V", nullptr, nullptr, &size), 1016);  // failed
        EXPECT_EQ(RegQueryValueEx(key, "V", nullptr, nullptr, &size), 0);     // used up
        EXPECT_EQ(RegSetValueEx(key, "W", kRegDword, data, 4), 5);
        EXPECT_EQ(RegSetValueEx(key, "W", kRegDword, data, 4), 0);
        RegCloseKey(key);
    }
    {
        ScopedRegistryFault create(RegistryOp::kCreate, kHkeyCurrentUser, "New\\Key", 5);
        EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, "New\\Key", kKeyRead, &key, nullptr), 5);
        EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "New", kKeyRead, &key), 2);  // nothing was created
    }
}

TEST_F(RegistryTest, DamagedHiveFilesReadAsAbsentAndAreReplacedByTheNextChange) {
    Put(kHkeyCurrentUser, kSettings, "Path", kRegSz, std::string("/opt/tethrix\0", 13));
    PutDword(kHkeyCurrentUser, kSettings, "Audible", 1);
    const std::string path = HiveFilePath(kHkeyCurrentUser);
    const std::string good = ScratchFolder::Read(path);

    std::string flipped = good;
    flipped[flipped.size() - 3] ^= 0x20;
    std::string badMagic = good;
    badMagic[0] = 'X';
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated by one byte", good.substr(0, good.size() - 1)},
        {"truncated to its header", good.substr(0, 24)},
        {"one body byte changed", flipped},
        {"other magic", badMagic},
        {"a trailing byte", good + "x"},
        {"empty", ""},
        {"text", "[Settings]\nPath=/opt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_.Write("registry/HKCU.hive", c.bytes);
        HKey key = 0;
        EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, kSettings, kKeyRead, &key), 2);
        EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, "Software", kKeyRead, &key), 2);
    }
    // A change writes a sound hive again, holding only what was written since.
    PutDword(kHkeyCurrentUser, kSettings, "Audible", 0);
    EXPECT_EQ(Get(kHkeyCurrentUser, kSettings, "Audible").code, 0);
    EXPECT_EQ(Get(kHkeyCurrentUser, kSettings, "Path").code, 2);
    // A folder where the hive file should be: absent, and a change fails cleanly.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    EXPECT_EQ(Get(kHkeyCurrentUser, kSettings, "Audible").code, 2);
    HKey key = 0;
    EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, kSettings, kKeyRead, &key, nullptr), kErrorRegistryIoFailed);
}

// The damaged hives kept beside the live one: file name -> bytes.
std::map<std::string, std::string> KeptDamagedHives(const std::string& hivePath) {
    std::map<std::string, std::string> kept;
    const std::filesystem::path hive(hivePath);
    for (const auto& entry : std::filesystem::directory_iterator(hive.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(hive.filename().string() + ".damaged-", 0) == 0) kept[name] = ScratchFolder::Read(entry.path());
    }
    return kept;
}

int NoticesNaming(const Platform::ScopedDebugCapture& capture, const std::string& fragment) {
    int count = 0;
    for (const std::string& line : capture.Lines()) count += line.find(fragment) != std::string::npos;
    return count;
}

TEST_F(RegistryTest, AChangeOverADamagedHiveKeepsTheDamagedFileBesideAndSaysSoOnce) {
    Put(kHkeyCurrentUser, kSettings, "Path", kRegSz, std::string("/opt/tethrix\0", 13));
    const std::string path = HiveFilePath(kHkeyCurrentUser);
    std::string damaged = ScratchFolder::Read(path);
    damaged[damaged.size() - 3] ^= 0x20;
    scratch_.Write("registry/HKCU.hive", damaged);

    Platform::ScopedDebugCapture capture;
    EXPECT_EQ(Get(kHkeyCurrentUser, kSettings, "Path").code, 2);
    EXPECT_TRUE(KeptDamagedHives(path).empty());  // reading alone keeps the file as it is
    EXPECT_EQ(ScratchFolder::Read(path), damaged);

    PutDword(kHkeyCurrentUser, kSettings, "Audible", 1);
    PutDword(kHkeyCurrentUser, kSettings, "Audible", 0);
    EXPECT_EQ(Get(kHkeyCurrentUser, kSettings, "Audible").code, 0);
    auto kept = KeptDamagedHives(path);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.begin()->second, damaged);
    EXPECT_EQ(NoticesNaming(capture, kept.begin()->first), 1);

    // Damaged again within the same second: a second copy, the first one untouched.
    std::string again = ScratchFolder::Read(path);
    again.back() ^= 0x01;
    scratch_.Write("registry/HKCU.hive", again);
    PutDword(kHkeyCurrentUser, kSettings, "Audible", 1);
    kept = KeptDamagedHives(path);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.begin()->second, damaged);
    EXPECT_EQ(std::next(kept.begin())->second, again);

    // An empty file holds nothing to keep.
    scratch_.Write("registry/HKCU.hive", "");
    PutDword(kHkeyCurrentUser, kSettings, "Audible", 0);
    EXPECT_EQ(KeptDamagedHives(path).size(), 2u);
    EXPECT_EQ(Get(kHkeyCurrentUser, kSettings, "Audible").code, 0);
}

TEST_F(RegistryTest, EveryCutOfAHiveIsRefusedAndEveryWholeOneRoundTrips) {
    RegistryHive hive;
    ASSERT_TRUE(hive.CreateKey("Software\\Talvo\\TLX Tethrix\\Last Used"));
    ASSERT_TRUE(hive.SetValue("Software\\Talvo\\TLX Tethrix\\Last Used", "Saved IPP", kRegSz, std::string(40, 'i')));
    ASSERT_TRUE(hive.SetValue("software\\talvo", "Word", kRegDword, std::string(4, '\x01')));
    EXPECT_FALSE(hive.SetValue("Missing", "V", kRegSz, "x"));
    EXPECT_FALSE(hive.SetValue("", "V", kRegSz, "x"));
    const std::string bytes = hive.Serialise();
    for (std::size_t n = 0; n < bytes.size(); ++n) ASSERT_FALSE(RegistryHive::Parse(bytes.substr(0, n))) << n;
    const auto back = RegistryHive::Parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Serialise(), bytes);
    EXPECT_EQ(back->FindValue("SOFTWARE\\TALVO", "word")->data, std::string(4, '\x01'));
    EXPECT_EQ(back->KeyCount(), 4u);
}

TEST_F(RegistryTest, ProcessesSharingAHiveLoseNoWrite) {
    constexpr int kChildren = 4;
    constexpr int kWrites = 12;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                HKey key = 0;
                const uint32_t value = uint32_t(c * 100 + i);
                failures += RegCreateKeyEx(kHkeyLocalMachine, "Shared", kKeyAllAccess, &key, nullptr) != 0;
                const std::string name = "v" + std::to_string(c) + "_" + std::to_string(i);
                failures +=
                    RegSetValueEx(key, name.c_str(), kRegDword, reinterpret_cast<const uint8_t*>(&value), 4) != 0;
                RegCloseKey(key);
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int c = 0; c < kChildren; ++c)
        for (int i = 0; i < kWrites; ++i) {
            const std::string name = "v" + std::to_string(c) + "_" + std::to_string(i);
            const Read r = Get(kHkeyLocalMachine, "Shared", name.c_str());
            ASSERT_EQ(r.code, 0) << name;
            uint32_t value = 0;
            std::memcpy(&value, r.bytes.data(), 4);
            EXPECT_EQ(value, uint32_t(c * 100 + i));
        }
}

TEST_F(RegistryTest, AFolderThatCannotBeMadeFailsWritesAndReadsAsEmpty) {
    scratch_.Write("not-a-folder", "x");
    setenv("TETHRIX_REGISTRY_DIR", (scratch_ / "not-a-folder/registry").c_str(), 1);
    HKey key = 0;
    EXPECT_EQ(RegCreateKeyEx(kHkeyCurrentUser, kSettings, kKeyRead, &key, nullptr), kErrorRegistryIoFailed);
    EXPECT_EQ(RegOpenKeyEx(kHkeyCurrentUser, kSettings, kKeyRead, &key), 2);
}

}  // namespace
