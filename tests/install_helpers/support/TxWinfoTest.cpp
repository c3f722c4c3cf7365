#include <gtest/gtest.h>

#include "install_helpers/support/ProductPaths.h"
#include "install_helpers/support/txWindowOSVersion.h"
#include "install_helpers/support/txWinfo.h"
#include "platform/OsVersion.h"
#include "tests/install_helpers/HelperTree.h"

using namespace TethrixInstall;

using Platform::kPlatformWin32Nt;
using Platform::kPlatformWin32Windows;

namespace {

class TxWinfoTest : public HelperTreeTest {};

TEST_F(TxWinfoTest, GetWinOpSysNamesTheVersionsOfItsTable) {
    struct Case {
        uint32_t platform, major, minor;
        const char* name;
    } cases[] = {
        {kPlatformWin32Windows, 4, 0, "Microsoft Windows 95 "},
        {kPlatformWin32Windows, 4, 10, "Microsoft Windows 98 "},
        {kPlatformWin32Windows, 4, 90, "Microsoft Windows Millenium "},
        {kPlatformWin32Windows, 4, 3, ""},
        {kPlatformWin32Nt, 3, 51, "Microsoft Windows NT "},
        {kPlatformWin32Nt, 4, 0, "Microsoft Windows NT "},
        {kPlatformWin32Nt, 5, 0, "Microsoft Windows 2000 "},
        {kPlatformWin32Nt, 5, 1, "Microsoft Windows XP "},
        {kPlatformWin32Nt, 5, 2, ""},
        {kPlatformWin32Nt, 6, 0, ""},
        {3, 5, 1, ""},
    };
    for (const Case& c : cases) {
        Platform::ScopedOsVersion os({c.platform, c.major, c.minor});
        EXPECT_STREQ(txWinfo().GetWinOpSys().GetText(), c.name) << c.platform << " " << c.major << "." << c.minor;
    }
    // The table keeps its order, which the install program compares against.
    EXPECT_STREQ(kWinOpSysNames[0], "Microsoft Windows NT ");
    EXPECT_STREQ(kWinOpSysNames[4], "Microsoft Windows Millenium ");
    EXPECT_STREQ(kWinOpSysNames[5], "Microsoft Windows XP ");
}

TEST_F(TxWinfoTest, TheVersionRecordIsTheEmulatedSystemsAndChecksItsSize) {
    const txWindowOSVersion version;
    ASSERT_TRUE(version.IsValid());
    EXPECT_EQ(version.Info().dwOSVersionInfoSize, 148u);
    EXPECT_EQ(version.Info().dwPlatformId, kPlatformWin32Nt);
    EXPECT_EQ(version.Info().dwMajorVersion, 5u);
    EXPECT_EQ(version.Info().dwMinorVersion, 1u);
    EXPECT_EQ(version.Info().dwBuildNumber, 2600u);
    OsVersionInfoA wrong;
    wrong.dwOSVersionInfoSize = 156;
    EXPECT_FALSE(GetVersionExA(&wrong));
    EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST_F(TxWinfoTest, TheProductFolderFollowsProgramFilesDir) {
    EXPECT_STREQ(GetProgramFilesDir().GetText(), "/");  // no value
    EXPECT_STREQ(GetTethrixPath<16>().GetText(), "/Talvo/Talvo TLX Tethrix/");
    SeedText(kCurrentVersion, "ProgramFilesDir", "/srv/Program Files");
    EXPECT_STREQ(GetCurrentVersionString("programfilesdir").GetText(), "/srv/Program Files");
    EXPECT_STREQ(GetTethrixPath<16>().GetText(), "/srv/Program Files/Talvo/Talvo TLX Tethrix/");
    EXPECT_STREQ(GetCurrentVersionString("None").GetText(), "");

    EXPECT_EQ(HostProgramName("attachdrv.exe"), "attachdrv");
    EXPECT_EQ(HostProgramName("Attachdrv.EXE"), "attachdrv");
    EXPECT_EQ(HostProgramName("fake child"), "fake child");
    EXPECT_EQ(HostProgramName(".exe"), ".exe");
}

}  // namespace
