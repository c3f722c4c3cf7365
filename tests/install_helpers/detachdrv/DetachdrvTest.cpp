#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "InfStoreFixture.h"
#include "install_helpers/detachdrv/Detachdrv.h"
#include "install_helpers/support/MainWindow.h"
#include "install_helpers/support/txDebugSupportEx.h"
#include "install_helpers/testing/ScopedWindowFault.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemErrorText.h"
#include "platform/testing/ScopedLaunchDeadline.h"
#include "platform/testing/ScopedSetupFault.h"
#include "tests/install_helpers/HelperTree.h"
#include "tests/install_helpers/TreeSnapshot.h"
#include "tests/support/common/HeldStdin.h"

using namespace TethrixInstall;

namespace dev = Platform::devices;

namespace {

class DetachdrvTest : public HelperTreeTest {
protected:
    void SetUp() override {
        HelperTreeTest::SetUp();
        inf_fixture::WriteInfStore(windows_);
        inf_fixture::WriteDevices(windows_);
        SeedTraceWord("detachdrv", kTraceToLogFile | kTraceInfo);
    }
    // Tracing as detachdrv sets it up, fresh as in a new process.
    struct Tracing {
        struct Fresh {
            Fresh() { ResetTracingForTesting(); }
        } fresh;  // first, before the trace objects read their words
        txDebugSupportEx<16> library{"txlib"};
        txDebugSupportEx<Detachdrv::kTraceId> program{"detachdrv"};
    };
    std::string Inf(const std::string& name) const { return windows_ + "/inf/" + name; }
    std::string DevicesText(bool (*keep)(const inf_fixture::Device&)) const {
        std::string text;
        for (const auto& d : inf_fixture::Devices())
            if (keep(d)) text += d.classGuid + "\t" + d.instanceId + "\t" + (d.present ? "1" : "0") + "\n";
        return text + inf_fixture::kMalformedDeviceLine + "\n";
    }
};

TEST_F(DetachdrvTest, OnlyMarkedInfFilesWithinTheScanGoWithTheirPnf) {
    {
        Tracing tracing;
        Detachdrv::RemoveOldInfFiles();
    }
    for (const inf_fixture::StoredInf& inf : inf_fixture::StoredInfs()) {
        SCOPED_TRACE(inf.name);
        const std::string pnf = inf.name.substr(0, inf.name.size() - 4) + ".pnf";
        EXPECT_EQ(ScratchFolder::Exists(Inf(inf.name)), !inf.removed);
        EXPECT_EQ(ScratchFolder::Exists(Inf(pnf)), !inf.removed);
        if (!inf.removed && !inf.unreadable) {
            EXPECT_EQ(ScratchFolder::Read(Inf(inf.name)), inf_fixture::StoredInfBytes(inf));
        }
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("RemoveOldInfFiles: Found a inf " + Inf("oem1.inf") + " \n\nDeleteFile of " + Inf("oem1.inf") +
                       " SUCCESS\nDeleteFile of " + Inf("oem1.pnf") + " SUCCESS\n"),
              std::string::npos);
    EXPECT_NE(log.find("RemoveOldInfFiles: read " + Inf("oem7.inf") + " failed with error 31\n\n"), std::string::npos);
    EXPECT_EQ(log.find("oem2.inf"), std::string::npos);
}

TEST_F(DetachdrvTest, ThePnfIsFoundBesideItsInfWhateverTheFoldersAreCalled) {
    struct Case {
        const char* inf;
        const char* pnf;
    } cases[] = {
        {"/w/my.info/inf/oem12.inf", "/w/my.info/inf/oem12.pnf"},
        {"/w/inf/OEM3.INF", "/w/inf/OEM3.pnf"},
        {"/w/a.b/oem.x.inf", "/w/a.b/oem.x.pnf"},
        {"/w/a.b/noext", "/w/a.b/noext.pnf"},
    };
    for (const Case& c : cases) EXPECT_EQ(Detachdrv::PnfPathFor(c.inf), c.pnf) << c.inf;

    // A Windows folder below "my.info": the companion of oem12.inf goes, "my.pnf" stays.
    const std::string windows = scratch_.MakeFolder("my.info/Windows");
    setenv("TETHRIX_WINDOWS_DIR", windows.c_str(), 1);
    inf_fixture::WriteInfStore(windows);
    const std::string decoy = scratch_.Write("my.pnf", "not ours");
    Detachdrv::DeleteInfPnfFiles(windows + "/inf/oem12.inf");
    EXPECT_FALSE(ScratchFolder::Exists(windows + "/inf/oem12.inf"));
    EXPECT_FALSE(ScratchFolder::Exists(windows + "/inf/oem12.pnf"));
    EXPECT_EQ(ScratchFolder::Read(decoy), "not ours");
}

TEST_F(DetachdrvTest, OnlyTheCamerasDevicesOfTheFourClassesAreRemoved) {
    {
        Tracing tracing;
        for (int index = -1; index <= 4; ++index) Detachdrv::RemoveTalvoCamera(index);
    }
    EXPECT_EQ(ScratchFolder::Read(windows_ + "/devices.txt"),
              DevicesText([](const inf_fixture::Device& d) { return !d.removed; }));
    const std::string log = LogText();
    EXPECT_NE(log.find("SetupDiGetDeviceInstanceId: instance 1394\\talvo&e026&3e\\00e0260002b3c4d5 is a Talvo camera\n"
                       "SetupDiRemoveDevice: SUCCEEDED\n"
                       "SetupDiGetDeviceInstanceId: instance ROOT\\UNKNOWN\\0000 skipped\n"),
              std::string::npos);
    EXPECT_EQ(log.find("00E0260005E6F708"), std::string::npos);  // another class: never listed
}

TEST_F(DetachdrvTest, AFailingClassIsTracedAndTheNextClassStillRuns) {
    const std::string text122 = Platform::SystemErrorText(122);
    const std::string text13 = Platform::SystemErrorText(13);
    {
        Tracing tracing;
        dev::ScopedSetupFault noList(dev::SetupCall::kGetClassDevs, 122);
        Detachdrv::RemoveTalvoCamera(0);
        Detachdrv::RemoveTalvoCamera(1);
        dev::ScopedSetupFault noEnum(dev::SetupCall::kEnumDeviceInfo, 13);
        Detachdrv::RemoveTalvoCamera(2);
        Detachdrv::RemoveTalvoCamera(3);
    }
    EXPECT_EQ(LogText(),
              "SetupDiGetClassDevs failed\n"
              "Code: 0x8007007a Text: " +
                  text122.substr(0, text122.size() - 2) +
                  "\n"
                  "SetupDiGetDeviceInstanceId: instance 1394\\talvo&e026&3e\\00e0260002b3c4d5 is a Talvo camera\n"
                  "SetupDiRemoveDevice: SUCCEEDED\n"
                  "SetupDiGetDeviceInstanceId: instance ROOT\\UNKNOWN\\0000 skipped\n"
                  "SetupDiEnumDeviceInfo failed\n"
                  "Code: 0x8007000d Text: " +
                  text13.substr(0, text13.size() - 2) +
                  "\n"
                  "SetupDiGetDeviceInstanceId: instance 1394\\TALVO&E026&3E\\00E0260004D5E6F7 is a Talvo camera\n"
                  "SetupDiRemoveDevice: SUCCEEDED\n"
                  "SetupDiGetDeviceInstanceId: instance PCI\\VEN_104C&DEV_8023\\3&1 skipped\n");
}

TEST_F(DetachdrvTest, DeviceCallFailuresKeepTheDevice) {
    {
        Tracing tracing;
        dev::ScopedSetupFault noId(dev::SetupCall::kGetDeviceInstanceId, 31);
        dev::ScopedSetupFault noRemove(dev::SetupCall::kRemoveDevice, 5, 1);
        Detachdrv::RemoveTalvoCamera(0);  // the id of the first device fails, the camera is the first
        Detachdrv::RemoveTalvoCamera(2);  // its camera's removal fails
    }
    EXPECT_EQ(ScratchFolder::Read(windows_ + "/devices.txt"),
              DevicesText([](const inf_fixture::Device&) { return true; }));
    EXPECT_EQ(LogText(),
              "SetupDiGetDeviceInstanceId: failed: 31\n"
              "SetupDiGetDeviceInstanceId: instance USB\\VID_04A9&PID_3110\\0001 skipped\n"
              "SetupDiGetDeviceInstanceId: instance 1394\\TALVO&E026&3D\\00E0260003C4D5E6 is a Talvo camera\n"
              "SetupDiRemoveDevice: failed: 5\n");
}

class LaunchExeTest : public DetachdrvTest {
protected:
    void SetUp() override {
        DetachdrvTest::SetUp();
        folder_ = scratch_.MakeFolder("Program Files/Talvo/Talvo TLX Tethrix") + "/";
        std::filesystem::copy_file(FAKE_CHILD, folder_ + "fake_child");
        record_ = scratch_ / "record.txt";
        setenv("FAKE_CHILD_RECORD", record_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("FAKE_CHILD_RECORD");
        DetachdrvTest::TearDown();
    }
    std::string Quoted(const char* name, const char* args) const { return "\"" + folder_ + name + "\" " + args; }
    std::string folder_, record_;
};

TEST_F(LaunchExeTest, TheQuotedProgramRunsInItsFolderAndItsEndIsAwaited) {
    {
        Tracing tracing;
        EXPECT_EQ(Detachdrv::LaunchExe(txString(folder_.c_str()), "fake_child", "exit7"), 0);
    }
    const std::string command = Quoted("fake_child", "exit7");
    EXPECT_EQ(LogText(), "LaunchExe: " + command + "\n\nCommand process started '" + command +
                             "'\nCommand process completed '" + command + "'\nLaunchExe: CreateProcess returned 0\n\n");
    EXPECT_EQ(ScratchFolder::Read(record_),
              folder_.substr(0, folder_.size() - 1) + "\n" + folder_ + "fake_child\nexit7\n");
}

TEST_F(LaunchExeTest, AFolderLongerThanAnyFixedBufferStillRuns) {
    std::string deep = folder_;
    for (int i = 0; i < 6; ++i) deep += "a folder with a long name, blanks and more text " + std::to_string(i) + "/";
    ASSERT_GT(deep.size(), 300u);
    std::filesystem::create_directories(deep);
    std::filesystem::copy_file(FAKE_CHILD, deep + "fake_child");
    EXPECT_EQ(Detachdrv::LaunchExe(txString(deep.c_str()), "fake_child", "exit0"), 0);
    EXPECT_EQ(ScratchFolder::Read(record_), deep.substr(0, deep.size() - 1) + "\n" + deep + "fake_child\nexit0\n");
}

TEST_F(LaunchExeTest, ABlockingChildTimesOutAndAMissingOneDoesNotStart) {
    HeldStdin held;
    Platform::ScopedLaunchDeadline deadline(0);
    EXPECT_EQ(Detachdrv::LaunchExe(txString(folder_.c_str()), "fake_child", "block"), 258);
    ASSERT_EQ(deadline.Started().size(), 1u);
    const pid_t child = deadline.Started()[0];
    EXPECT_EQ(kill(child, 0), 0);  // left running
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    {
        Tracing tracing;
        EXPECT_EQ(Detachdrv::LaunchExe(txString(folder_.c_str()), "Missing.exe", "x"), Detachdrv::kNotStarted);
    }
    const std::string command = Quoted("missing", "x");
    EXPECT_EQ(LogText(), "LaunchExe: " + command + "\n\nCould not start command process '" + command +
                             "'\nLaunchExe: CreateProcess returned -22\n\n");
}

TEST_F(LaunchExeTest, WithoutTheTokenNothingHappensAndWithItEverythingDoes) {
    SeedText(kCurrentVersion, "ProgramFilesDir", scratch_ / "Program Files");
    std::filesystem::copy_file(FAKE_CHILD, folder_ + "attachdrv");
    const auto before = TreeSnapshot(windows_);
    for (const char* line : {"", "detachtlxnowok", "DetachTlxNowO", "/delayTRUE"}) {
        Tracing tracing;
        EXPECT_EQ(Detachdrv::UnInstallSoftware(txString(line)), 0);
    }
    EXPECT_EQ(TreeSnapshot(windows_), before);
    EXPECT_FALSE(ScratchFolder::Exists(record_));
    {
        ScopedWindowFault noWindow;
        Tracing tracing;
        EXPECT_EQ(Detachdrv::WinMain("DetachTlxNowOk"), 0);
    }
    EXPECT_EQ(TreeSnapshot(windows_), before);

    {
        Tracing tracing;
        EXPECT_EQ(Detachdrv::WinMain("x DetachTlxNowOk y"), 0);
    }
    EXPECT_STREQ(Detachdrv::ProgramFolder().GetText(), folder_.c_str());
    EXPECT_EQ(ScratchFolder::Read(record_),
              folder_.substr(0, folder_.size() - 1) + "\n" + folder_ + "attachdrv\n/delayPOSTREBOOT\n");
    EXPECT_FALSE(ScratchFolder::Exists(Inf("oem0.inf")));
    EXPECT_EQ(ScratchFolder::Read(windows_ + "/devices.txt"),
              DevicesText([](const inf_fixture::Device& d) { return !d.removed; }));
    const std::string log = LogText();
    EXPECT_EQ(log.find("Call RemoveOldInfFiles \n\n"), 0u);
    EXPECT_NE(log.find("Run the Installer Action \n\nLaunchExe: " + Quoted("attachdrv", "/delayPOSTREBOOT")),
              std::string::npos);
}

}  // namespace
