#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Clock.h"
#include "platform/ComError.h"
#include "platform/SystemErrorText.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/FakeClock.h"

using namespace Platform;

namespace {

TEST(InstallFolders, TheWindowsFolderAndDriveCComeFromTheEnvironmentElseTheirDefaults) {
    unsetenv("TETHRIX_WINDOWS_DIR");
    unsetenv("TETHRIX_DRIVE_C");
    setenv("TMPDIR", "/var/tmp/x/", 1);
    EXPECT_EQ(WindowsFolder(), ProgramFolder() + "/windows");
    EXPECT_EQ(DriveCFolder(), "/var/tmp/x");
    setenv("TETHRIX_WINDOWS_DIR", "/w", 1);
    setenv("TETHRIX_DRIVE_C", "/drive/c/", 1);
    EXPECT_EQ(WindowsFolder(), "/w");
    EXPECT_EQ(DriveCFolder(), "/drive/c");

    struct Case {
        const char* dos;
        const char* host;
    } cases[] = {
        {"c:\\logfile", "/drive/c/logfile"},
        {"C:\\Logs\\trace.txt", "/drive/c/Logs/trace.txt"},
        {"d:\\logfile", "d:\\logfile"},
        {"/abs/path", "/abs/path"},
        {"c:", "c:"},
    };
    for (const Case& c : cases) EXPECT_EQ(HostPathFromDosPath(c.dos), c.host) << c.dos;
    setenv("TETHRIX_DRIVE_C", "/", 1);
    EXPECT_EQ(HostPathFromDosPath("c:\\logfile"), "/logfile");
    unsetenv("TMPDIR");
}

TEST(SystemErrorTexts, CodesAndTheirHResultsShareATextAndUnknownCodesSaySo) {
    EXPECT_EQ(HResultFromWin32(0), 0);
    EXPECT_EQ(uint32_t(HResultFromWin32(122)), 0x8007007Au);
    EXPECT_EQ(uint32_t(HResultFromWin32(0x1007A)), 0x8007007Au);
    EXPECT_EQ(uint32_t(HResultFromWin32(0xE000020Bu)), 0xE000020Bu);

    const std::string text = SystemErrorText(122);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(SystemErrorText(0x8007007A), text);
    EXPECT_EQ(SystemErrorText(0x12345), "");
    EXPECT_EQ(ComError(int32_t(0x8007007Au)).ErrorMessage(), text);
    EXPECT_EQ(ComError(int32_t(0x80041234u)).ErrorMessage(), "Unknown error 0x80041234");
    EXPECT_EQ(ComError(int32_t(0x80070103u)).ErrorMessage(), SystemErrorText(259));
}

TEST(PerformanceCounter, CountsMicrosecondsOfTheInstalledClock) {
    FakeClock clock(5000);
    ScopedClock scope(clock);
    const uint64_t start = PerformanceCounter();
    EXPECT_EQ(start, 5000000u);
    clock.Advance(7);
    EXPECT_EQ(PerformanceCounter() - start, 7000u);
}

}  // namespace
