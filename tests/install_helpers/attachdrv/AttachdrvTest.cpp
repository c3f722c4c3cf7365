#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "InfStoreFixture.h"
#include "install_helpers/attachdrv/Attachdrv.h"
#include "install_helpers/support/MainWindow.h"
#include "install_helpers/support/txDebugSupportEx.h"
#include "install_helpers/testing/ScopedWindowFault.h"
#include "platform/FileSystem.h"
#include "platform/OsVersion.h"
#include "platform/Threads.h"
#include "platform/testing/ScopedRegistryFault.h"
#include "platform/testing/ScopedSetupFault.h"
#include "tests/install_helpers/HelperTree.h"

using namespace TethrixInstall;

namespace reg = Platform::registry;

namespace {

constexpr const char* kRunonce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunonceEx\\CCSZACT";

class AttachdrvTest : public HelperTreeTest {
protected:
    void SetUp() override {
        HelperTreeTest::SetUp();
        programFiles_ = scratch_ / "Program Files";
        product_ = programFiles_ + "/Talvo/Talvo TLX Tethrix/";
        SeedText(kCurrentVersion, "ProgramFilesDir", programFiles_);
        inf_fixture::WriteDriverSources(product_);
        scratch_.MakeFolder("Windows/inf");
        SeedTraceWord("attachdrv", kTraceToLogFile | kTraceInfo | kTraceInstall);
    }
    // Runs InstallSoftware between the set-up and the end of tracing, as WinMain does, with
    // tracing as fresh as in a new process.
    int Install(const char* commandLine) {
        ResetTracingForTesting();
        txDebugSupportEx<Attachdrv::kTraceId> trace("attachdrv");
        return Attachdrv::InstallSoftware(txString(commandLine));
    }
    std::set<std::string> Store() const {
        const auto names = Platform::ListFolder(windows_ + "/inf");
        return names ? std::set<std::string>(names->begin(), names->end()) : std::set<std::string>{};
    }
    std::string RunonceData() const { return "\"" + product_ + "attachdrv\" /delayPOSTREBOOT"; }

    std::string programFiles_, product_;
};

TEST_F(AttachdrvTest, ADeferredRunWritesTheRunonceEntryByteForByteAndInstallsNothing) {
    for (const char* line : {"/delayTRUE x", "x /delayTRUE", "/delayNOTTRUE"}) {
        SCOPED_TRACE(line);
        std::filesystem::remove(driveC_ + "/logfile");
        EXPECT_EQ(Install(line), 0);
        EXPECT_EQ(Value(kRunonce, "attachdrv.exe"), (Stored{0, reg::kRegSz, RunonceData() + '\0'}));
        EXPECT_TRUE(Store().empty());
        EXPECT_EQ(LogText(), std::string("\n\n----------------------------------\n\n") + "Entering InstallSoftware: " +
                                 line + "\n\n" + "AddToRunonce: Write reg val attachdrv.exe -  " + RunonceData() +
                                 "\n\n" + "InstallSoftware->DEFFERRING execution until after reboot \n\n");
    }
}

TEST_F(AttachdrvTest, OnXpCindraGoesInBeforeWireluxAndASecondRunReplacesBoth) {
    EXPECT_EQ(Install("/delayPOSTREBOOT"), 0);
    EXPECT_EQ(ScratchFolder::Read(windows_ + "/inf/oem0.inf"), inf_fixture::CindraInfText());
    EXPECT_EQ(ScratchFolder::Read(windows_ + "/inf/oem1.inf"), inf_fixture::WireluxInfText());
    const std::string intro =
        "\n\n----------------------------------\n\nEntering InstallSoftware: /delayPOSTREBOOT\n\n"
        "InstallSoftware->WinXP \n\n";
    EXPECT_EQ(LogText(), intro +
                             "SetupCopyOEMInf SP_COPY_NOOVERWRITE SUCCEEDED \n\n"
                             "SetupCopyOEMInf SP_COPY_NOOVERWRITE SUCCEEDED \n\n");
    std::filesystem::remove(driveC_ + "/logfile");
    EXPECT_EQ(Install("/delayPOSTREBOOT"), 0);
    const std::string replaced =
        "SetupCopyOEMInf SP_COPY_NOOVERWRITE failed, Error is 80: \n\n"
        "SetupCopyOEMInf SP_COPY_REPLACEONLY SUCCEEDED \n\n";
    EXPECT_EQ(LogText(), intro + replaced + replaced);
    EXPECT_EQ(Store(), (std::set<std::string>{"oem0.inf", "oem0.pnf", "oem1.inf", "oem1.pnf"}));
    EXPECT_EQ(Value(kRunonce, "attachdrv.exe").code, 2);
}

TEST_F(AttachdrvTest, TheVersionTableDecidesWhatIsInstalled) {
    struct Case {
        Platform::OsVersion os;
        const char* line;  // "" for none
        bool installs;
    } cases[] = {
        {{Platform::kPlatformWin32Windows, 4, 0}, "InstallSoftware: Windows 95 Not Supported \n\n", false},
        {{Platform::kPlatformWin32Windows, 4, 10},
         "InstallSoftware: Windows 98 or Windows Me Not Supported \n\n",
         false},
        {{Platform::kPlatformWin32Windows, 4, 90},
         "InstallSoftware: Windows 98 or Windows Me Not Supported \n\n",
         false},
        {{Platform::kPlatformWin32Nt, 4, 0}, "InstallSoftware: Windows NT 4.0 Not Supported \n\n", false},
        {{Platform::kPlatformWin32Nt, 5, 0}, "InstallSoftware->Win2K \n\n", true},
        {{Platform::kPlatformWin32Nt, 5, 2}, "", false},
    };
    SeedTraceWord("attachdrv", kTraceToLogFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove_all(windows_ + "/inf");
        scratch_.MakeFolder("Windows/inf");
        std::filesystem::remove(driveC_ + "/logfile");
        Platform::ScopedOsVersion os(c.os);
        Install("/delayPOSTREBOOT");
        EXPECT_EQ(LogText(), c.line);
        EXPECT_EQ(Store().size(), c.installs ? 4u : 0u);
    }
}

TEST_F(AttachdrvTest, FailuresAreTracedAndTheRunStillEndsWithZero) {
    SeedTraceWord("attachdrv", kTraceToLogFile | kTraceInstall);
    {
        // No store: both copies fail with 3, each twice.
        std::filesystem::remove_all(windows_ + "/inf");
        EXPECT_EQ(Install("/delayPOSTREBOOT"), 0);
        const std::string failed =
            "SetupCopyOEMInf SP_COPY_NOOVERWRITE failed, Error is 3: \n\n"
            "SetupCopyOEMInf SP_COPY_REPLACEONLY failed, Error is 3: \n\n";
        EXPECT_EQ(LogText(), "InstallSoftware->WinXP \n\n" + failed + failed);
    }
    {
        // No ProgramFilesDir: the sources are not found.
        scratch_.MakeFolder("Windows/inf");
        std::filesystem::remove(driveC_ + "/logfile");
        std::filesystem::remove(reg::HiveFilePath(kHklm));
        SeedTraceWord("attachdrv", kTraceToLogFile | kTraceInstall);
        EXPECT_EQ(Install("/delayPOSTREBOOT"), 0);
        EXPECT_NE(LogText().find("SP_COPY_NOOVERWRITE failed, Error is 3"), std::string::npos);
        EXPECT_TRUE(Store().empty());
    }
    {
        // A RunonceEx key that cannot be created: nothing is written.
        reg::ScopedRegistryFault refuse(reg::RegistryOp::kCreate, kHklm, kRunonce, 5);
        EXPECT_EQ(Attachdrv::AddToRunonce("CCSZACT", txString("/x/"), "attachdrv.exe", "/delayPOSTREBOOT"), 0);
        EXPECT_EQ(Value(kRunonce, "attachdrv.exe").code, 2);
    }
    EXPECT_EQ(Install(""), 0);
}

TEST_F(AttachdrvTest, WinMainRunsOnceThroughItsHiddenWindowAndItsMessageLoop) {
    EXPECT_EQ(Attachdrv::WinMain("/delayTRUE"), 0);
    EXPECT_EQ(Value(kRunonce, "attachdrv.exe").code, 0);
    std::filesystem::remove(reg::HiveFilePath(kHklm));
    {
        ScopedWindowFault noWindow;
        EXPECT_EQ(Attachdrv::WinMain("/delayTRUE"), 0);
    }
    EXPECT_EQ(Value(kRunonce, "attachdrv.exe").code, 2);
    EXPECT_EQ(Value(kAppLogLevelsPath, "attachdrv"), Dword(0));  // its tracing was set up all the same
    Platform::ThreadMessage left;
    EXPECT_FALSE(Platform::PeekMessage(&left));
}

}  // namespace
