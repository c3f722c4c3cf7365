#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "InfStoreFixture.h"
#include "platform/FileBytes.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"
#include "platform/Text.h"
#include "tests/install_helpers/TreeSnapshot.h"
#include "tests/support/common/ScratchFolder.h"

namespace reg = Platform::registry;

namespace {

constexpr const char* kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kLevels = "Software\\Microsoft\\Windows\\CurrentVersion\\Setup\\AppLogLevels";
constexpr const char* kRunonce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunonceEx\\CCSZACT";
constexpr uint32_t kEveryLine = 0x3F;  // information, installation, entering and exiting, returns, durations
constexpr uint32_t kLogFile = 0x20000000;
constexpr uint32_t kDebugger = 0x10000000;

class HelperProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_ = scratch_.MakeFolder("Windows");
        driveC_ = scratch_.MakeFolder("c");
        setenv("TETHRIX_REGISTRY_DIR", scratch_.MakeFolder("registry").c_str(), 1);
        setenv("TETHRIX_WINDOWS_DIR", windows_.c_str(), 1);
        setenv("TETHRIX_DRIVE_C", driveC_.c_str(), 1);
        unsetenv("TETHRIX_DEBUG");
        programFiles_ = scratch_ / "Program Files";
        product_ = programFiles_ + "/Talvo/Talvo TLX Tethrix/";
        inf_fixture::WriteInfStore(windows_);
        inf_fixture::WriteDevices(windows_);
        inf_fixture::WriteDriverSources(product_);
        std::filesystem::copy_file(ATTACHDRV, product_ + "attachdrv");
        SeedText(kCurrentVersion, "ProgramFilesDir", programFiles_);
    }

    static void Seed(const char* path, const char* name, uint32_t type, const std::string& bytes) {
        reg::HKey key = 0;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyLocalMachine, path, reg::kKeyAllAccess, &key, nullptr), 0);
        ASSERT_EQ(
            reg::RegSetValueEx(key, name, type, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())),
            0);
        reg::RegCloseKey(key);
    }
    static void SeedText(const char* path, const char* name, const std::string& text) {
        Seed(path, name, reg::kRegSz, text + '\0');
    }
    static void SeedWords(uint32_t word) {
        for (const char* name : {"attachdrv", "detachdrv", "txlib"})
            Seed(kLevels, name, reg::kRegDword, std::string(reinterpret_cast<const char*>(&word), 4));
    }
    // Every value of the HKLM hive: "key|name" -> "type:bytes".
    static std::map<std::string, std::string> Hive() {
        std::map<std::string, std::string> values;
        std::string bytes;
        int err = 0;
        if (!Platform::ReadFileBytes(reg::HiveFilePath(reg::kHkeyLocalMachine), reg::RegistryHive::kMaxFileBytes,
                                     &bytes, &err))
            return values;
        const auto hive = reg::RegistryHive::Parse(bytes);
        EXPECT_TRUE(hive);
        if (!hive) return values;
        hive->ForEachValue(
            [&](const std::string& path, const std::string& name, uint32_t type, const std::string& data) {
                values[Platform::FoldAscii(path) + "|" + name] = std::to_string(type) + ":" + data;
            });
        return values;
    }
    static std::string Dword(uint32_t v) { return "4:" + std::string(reinterpret_cast<const char*>(&v), 4); }

    // Runs a program with `args` in the test's environment; its exit code. Standard error goes
    // to `stderrPath` when one is given.
    static int Run(const std::string& program, const std::vector<std::string>& args,
                   const std::string& stderrPath = {}) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (!stderrPath.empty()) {
                const int fd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                dup2(fd, STDERR_FILENO);
            }
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The deferred run as the system would start it after a restart: the quoted program, then
    // the argument.
    static int Replay(const std::string& data) {
        const std::size_t close = data.find('"', 1);
        EXPECT_EQ(data[0], '"');
        EXPECT_NE(close, std::string::npos);
        EXPECT_EQ(data[close + 1], ' ');
        return Run(data.substr(1, close - 1), {data.substr(close + 2)});
    }
    std::string LogText() const { return ScratchFolder::Read(driveC_ + "/logfile"); }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream in(LogText());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The damaged hives kept beside the HKLM hive.
    static std::vector<std::string> KeptDamagedHives() {
        const std::string hive = reg::HiveFilePath(reg::kHkeyLocalMachine);
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(hive).parent_path())) {
            if (entry.path().string().rfind(hive + ".damaged-", 0) == 0) kept.push_back(entry.path().string());
        }
        return kept;
    }
    static int Occurrences(const std::string& text, const std::string& fragment) {
        int count = 0;
        for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
        return count;
    }
    std::string RunonceData() const { return "\"" + product_ + "attachdrv\" /delayPOSTREBOOT"; }
    std::string Inf(const std::string& name) const { return windows_ + "/inf/" + name; }

    ScratchFolder scratch_;
    std::string windows_, driveC_, programFiles_, product_;
};

TEST_F(HelperProgramsTest, ADeferredInstallRunsAfterTheReplayedRestartAndASecondRunReplaces) {
    SeedWords(kLogFile | kEveryLine);
    const auto store = TreeSnapshot(windows_);
    ASSERT_EQ(Run(ATTACHDRV, {"/delayTRUE", "x"}), 0);
    EXPECT_EQ(TreeSnapshot(windows_), store);
    const std::string data = RunonceData();
    EXPECT_EQ(Hive()[Platform::FoldAscii(kRunonce) + "|attachdrv.exe"], "1:" + data + '\0');

    ASSERT_EQ(Replay(data), 0);
    // The first free numbers of the store: 5 for Cindra, which goes first, then 8.
    EXPECT_EQ(ScratchFolder::Read(Inf("oem5.inf")), inf_fixture::CindraInfText());
    EXPECT_EQ(ScratchFolder::Read(Inf("oem8.inf")), inf_fixture::WireluxInfText());
    EXPECT_TRUE(ScratchFolder::Exists(Inf("oem5.pnf")) && ScratchFolder::Exists(Inf("oem8.pnf")));

    std::filesystem::remove(driveC_ + "/logfile");
    ASSERT_EQ(Replay(data), 0);
    std::vector<std::string> results;
    for (const std::string& line : LogLines())
        if (line.rfind("SetupCopyOEMInf", 0) == 0) results.push_back(line);
    EXPECT_EQ(results, (std::vector<std::string>{"SetupCopyOEMInf SP_COPY_NOOVERWRITE failed, Error is 80: ",
                                                 "SetupCopyOEMInf SP_COPY_REPLACEONLY SUCCEEDED ",
                                                 "SetupCopyOEMInf SP_COPY_NOOVERWRITE failed, Error is 80: ",
                                                 "SetupCopyOEMInf SP_COPY_REPLACEONLY SUCCEEDED "}));
    EXPECT_FALSE(ScratchFolder::Exists(Inf("oem9.inf")));
}

TEST_F(HelperProgramsTest, WithoutItsTokenDetachdrvAddsOnlyItsMissingTraceWords) {
    Seed(kLevels, "detachdrv", reg::kRegDword, std::string(4, '\0'));
    auto hive = Hive();
    const auto tree = TreeSnapshot(windows_);
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"detachtlxnowok"}, {"/delayTRUE"}})
        ASSERT_EQ(Run(DETACHDRV, args), 0);
    EXPECT_EQ(TreeSnapshot(windows_), tree);
    hive[Platform::FoldAscii(kLevels) + "|txlib"] = Dword(0);
    EXPECT_EQ(Hive(), hive);
    EXPECT_FALSE(ScratchFolder::Exists(driveC_ + "/logfile"));
}

TEST_F(HelperProgramsTest, WithItsTokenDetachdrvClearsTheCamerasTracesAndStartsAttachdrv) {
    ASSERT_EQ(Run(DETACHDRV, {"DetachTlxNowOk"}), 0);
    for (const inf_fixture::StoredInf& inf : inf_fixture::StoredInfs()) {
        if (inf.name == "oem0.inf" || inf.name == "oem1.inf") continue;  // their numbers are reused below
        const std::string pnf = inf.name.substr(0, inf.name.size() - 4) + ".pnf";
        EXPECT_EQ(ScratchFolder::Exists(Inf(pnf)), !inf.removed) << pnf;
        if (inf.removed || inf.unreadable) continue;
        EXPECT_EQ(ScratchFolder::Read(Inf(inf.name)), inf_fixture::StoredInfBytes(inf)) << inf.name;
    }
    std::string devices;
    for (const inf_fixture::Device& d : inf_fixture::Devices())
        if (!d.removed) devices += d.classGuid + "\t" + d.instanceId + "\t" + (d.present ? "1" : "0") + "\n";
    EXPECT_EQ(ScratchFolder::Read(windows_ + "/devices.txt"), devices + inf_fixture::kMalformedDeviceLine + "\n");
    // attachdrv ran from the program folder: the driver is in the store again, in the freed numbers.
    EXPECT_EQ(ScratchFolder::Read(Inf("oem0.inf")), inf_fixture::CindraInfText());
    EXPECT_EQ(ScratchFolder::Read(Inf("oem1.inf")), inf_fixture::WireluxInfText());
    EXPECT_EQ(ScratchFolder::Read(Inf("oem0.pnf")),
              "TXPNF1\n" + product_ + "TLX Camera Drivers/TLXDriver/Cindra.inf\n");
    EXPECT_EQ(Hive()[Platform::FoldAscii(kLevels) + "|attachdrv"], Dword(0));
}

TEST_F(HelperProgramsTest, BothProgramsAppendToOneLogInTheLineShapesAndToTheDebugger) {
    SeedWords(kLogFile | kDebugger | kEveryLine);
    scratch_.Write("c/logfile", "an earlier run\n");
    setenv("TETHRIX_DEBUG", "1", 1);
    const std::string stderrPath = scratch_ / "stderr.txt";
    ASSERT_EQ(Run(DETACHDRV, {"DetachTlxNowOk"}, stderrPath), 0);
    unsetenv("TETHRIX_DEBUG");

    const std::string log = LogText();
    ASSERT_EQ(log.rfind("an earlier run\n", 0), 0u);
    EXPECT_EQ(ScratchFolder::Read(stderrPath), log.substr(15));  // every line through both outputs

    // Lines of trace objects: "name: message"; the rest are messages alone.
    const std::regex objectLine(R"(^([A-Za-z0-9:]+): (Entering|Exiting|Duration: -?[0-9]+ ticks\.|Returning .*)$)");
    std::map<std::string, int> open;
    std::vector<std::string> order;
    const std::vector<std::string> lines = LogLines();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        // The set-up objects end after their outputs are gone: only their beginnings show.
        if (!std::regex_match(lines[i], m, objectLine) || m[1] == "detachdrv") continue;
        if (m[2] == "Entering") ++open[m[1]], order.push_back(m[1]);
        if (m[2] == "Exiting") --open[m[1]];
    }
    for (const auto& [name, count] : open) EXPECT_EQ(count, 0) << name;  // each object ends once it began
    const std::vector<std::string> expected = {"WinMain",           "UnInstallSoftware",
                                               "GetTethrixPath",    "PerformInstallActions",
                                               "RemoveOldInfFiles", "DeleteInfPnfFiles"};
    ASSERT_GE(order.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), order.begin()));
    // attachdrv's lines lie between the launch and its end.
    const std::size_t launch = log.find("LaunchExe: \"" + product_ + "attachdrv\" /delayPOSTREBOOT\n\n");
    const std::size_t started = log.find("Command process started '");
    const std::size_t install = log.find("\nInstallSoftware: Entering\n");
    const std::size_t completed = log.find("Command process completed '");
    const std::size_t returned = log.find("LaunchExe: CreateProcess returned 0\n\n");
    EXPECT_TRUE(launch < started && started < install && install < completed && completed < returned)
        << launch << " " << started << " " << install << " " << completed << " " << returned;
    EXPECT_NE(log.find("txWinfo::GetWinOpSys: Entering\n"), std::string::npos);
}

TEST_F(HelperProgramsTest, MissingAndDamagedSurroundingsEndWithZeroAndTouchOnlyTheirOwnFiles) {
    const std::string hivePath = reg::HiveFilePath(reg::kHkeyLocalMachine);
    using Damage = void (*)(const std::string& windows, const std::string& driveC);
    struct Case {
        const char* name;
        Damage damage;
    } cases[] = {
        {"no store", [](const std::string& w, const std::string&) { std::filesystem::remove_all(w + "/inf"); }},
        {"no devices.txt",
         [](const std::string& w, const std::string&) { std::filesystem::remove(w + "/devices.txt"); }},
        {"no Windows folder", [](const std::string& w, const std::string&) { std::filesystem::remove_all(w); }},
        {"no log folder",
         [](const std::string&, const std::string& c) {
             std::filesystem::remove_all(c);
             SeedWords(kLogFile | kEveryLine);
         }},
        {"truncated hive",
         [](const std::string&, const std::string&) {
             std::filesystem::resize_file(reg::HiveFilePath(reg::kHkeyLocalMachine), 40);
         }},
        {"one flipped byte in the hive",
         [](const std::string&, const std::string&) {
             const std::string path = reg::HiveFilePath(reg::kHkeyLocalMachine);
             std::string bytes = ScratchFolder::Read(path);
             bytes[bytes.size() / 2] ^= 0x04;
             int err = 0;
             ASSERT_TRUE(Platform::ReplaceFileBytes(path, bytes, &err)) << err;
         }},
    };
    const std::string errors = scratch_ / "stderr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage(windows_, driveC_);
        const std::string before = ScratchFolder::Read(hivePath);
        const bool damaged = !reg::RegistryHive::Parse(before);
        const bool hadLogFolder = ScratchFolder::Exists(driveC_);
        const auto outside = TreeSnapshot(scratch_ / "Program Files");
        std::filesystem::remove(errors);
        EXPECT_EQ(Run(DETACHDRV, {"DetachTlxNowOk"}, errors), 0);
        EXPECT_EQ(Run(ATTACHDRV, {"/delayPOSTREBOOT"}, errors), 0);
        EXPECT_EQ(TreeSnapshot(scratch_ / "Program Files"), outside);
        EXPECT_EQ(ScratchFolder::Exists(driveC_), hadLogFolder);               // a missing log folder is not made
        EXPECT_TRUE(reg::RegistryHive::Parse(ScratchFolder::Read(hivePath)));  // sound again
        // A damaged hive is kept beside, as it was, and the first helper says so once.
        const std::vector<std::string> kept = KeptDamagedHives();
        const std::string said = ScratchFolder::Read(errors);
        if (damaged) {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(ScratchFolder::Read(kept.front()), before);
            EXPECT_EQ(Occurrences(said, kept.front()), 1) << said;
            std::filesystem::remove(kept.front());
        } else {
            EXPECT_TRUE(kept.empty());
            EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
        }
        // Put the tree back for the next case.
        std::filesystem::create_directories(driveC_);
        std::filesystem::remove_all(windows_);
        std::filesystem::create_directories(windows_);
        inf_fixture::WriteInfStore(windows_);
        inf_fixture::WriteDevices(windows_);
        SeedText(kCurrentVersion, "ProgramFilesDir", programFiles_);
    }
}

}  // namespace
