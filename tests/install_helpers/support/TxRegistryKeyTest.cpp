#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "install_helpers/support/LogOutputList.h"
#include "install_helpers/support/txDebugFunction.h"
#include "install_helpers/support/txRegistryKey.h"
#include "platform/testing/ScopedRegistryFault.h"
#include "tests/install_helpers/HelperTree.h"
#include "tests/install_helpers/support/RecordingOutput.h"

using namespace TethrixInstall;

namespace reg = Platform::registry;

namespace {

constexpr const char* kKey = "Software\\Talvo\\Helpers";

class TxRegistryKeyTest : public HelperTreeTest {
protected:
    void SetUp() override {
        HelperTreeTest::SetUp();
        AddLogOutput(std::make_unique<RecordingOutput>(&lines_));
    }
    std::vector<std::string> lines_;
};

TEST_F(TxRegistryKeyTest, QueryDwordTellsAWrongTypeFromAMissingValue) {
    SeedDword(kKey, "Word", 0x20000028);
    SeedText(kKey, "Text", "12");
    txRegistryKey key(kHklm, kKey, false);
    ASSERT_EQ(key.GetLastError(), 0);
    struct Case {
        const char* name;
        int32_t value;
        int32_t lastResult;
    } cases[] = {{"Word", 0x20000028, 0}, {"Text", -1, 0}, {"None", -1, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(key.QueryDword(c.name), c.value) << c.name;
        EXPECT_EQ(key.GetLastError(), c.lastResult) << c.name;
    }
}

TEST_F(TxRegistryKeyTest, TextsAreWrittenWithTheirNulAndReadUnexpanded) {
    {
        txRegistryKey key(kHklm, kKey, true);
        ASSERT_EQ(key.GetLastError(), 0);
        EXPECT_EQ(key.GetWritable().SetString("Path", "/opt/tethrix"), 0);
    }
    EXPECT_EQ(Value(kKey, "Path"), (Stored{0, reg::kRegSz, std::string("/opt/tethrix\0", 13)}));
    Seed(kKey, "Expand", reg::kRegExpandSz, std::string("%SystemRoot%\\inf\0", 17));
    Seed(kKey, "Bare", reg::kRegSz, "no nul");
    Seed(kKey, "Empty", reg::kRegSz, "");
    SeedDword(kKey, "Word", 7);
    txRegistryKey key(kHklm, kKey, false);
    struct Case {
        const char* name;
        const char* text;
        int32_t lastResult;
    } cases[] = {{"Path", "/opt/tethrix", 0},
                 {"Expand", "%SystemRoot%\\inf", 0},
                 {"Bare", "no nul", 0},
                 {"Empty", "", 0},
                 {"Word", "", 0},
                 {"None", "", 2}};
    for (const Case& c : cases) {
        const txString text = key.QueryString(c.name);
        EXPECT_STREQ(text.GetText(), c.text) << c.name;
        EXPECT_EQ(text.GetLength(), std::strlen(c.text)) << c.name;
        EXPECT_EQ(key.GetLastError(), c.lastResult) << c.name;
    }
}

TEST_F(TxRegistryKeyTest, ATextThatCannotBeReadAfterItsSizeReadsAsEmpty) {
    SeedText(kKey, "Path", "/opt/tethrix");
    txRegistryKey key(kHklm, kKey, false);
    reg::ScopedRegistryFault secondRead(reg::RegistryOp::kQuery, kHklm, kKey, 234, 1, 1);
    const txString text = key.QueryString("Path");
    EXPECT_EQ(text.GetLength(), 0u);  // not 12 zero bytes
    EXPECT_EQ(key.GetLastError(), 234);
    EXPECT_STREQ(key.QueryString("Path").GetText(), "/opt/tethrix");
}

TEST_F(TxRegistryKeyTest, AccessMasksMoveWithCloseUpgradeAndCopies) {
    SeedDword(kKey, "Word", 1);
    txRegistryKey key(kHklm, kKey, false);
    EXPECT_EQ(key.GetSam(), reg::kKeyRead);
    EXPECT_EQ(key.SetDword("Word", 2), 5);  // read access only
    txRegistryKey writable = key.GetWritable();
    EXPECT_EQ(writable.GetSam(), reg::kKeyRead | reg::kKeyWrite);
    EXPECT_EQ(writable.SetDword("Word", 2), 0);
    EXPECT_EQ(key.QueryDword("Word"), 2);

    const txRegistryKey copy(writable);
    EXPECT_NE(copy.GetHandle(), writable.GetHandle());
    EXPECT_EQ(copy.GetSam(), writable.GetSam());

    EXPECT_EQ(key.UpgradeSam(reg::kKeyAllAccess), 0);
    EXPECT_EQ(key.GetSam(), reg::kKeyAllAccess);
    EXPECT_EQ(key.SetDword("Word", 3), 0);
    EXPECT_EQ(key.Close(), 0);
    EXPECT_EQ(key.GetHandle(), 0u);
    EXPECT_EQ(key.GetSam(), reg::kKeyRead);
    const txRegistryKey fromClosed(key);
    EXPECT_EQ(fromClosed.GetLastError(), 6);
    EXPECT_TRUE(lines_.empty());
}

TEST_F(TxRegistryKeyTest, ARefusedUpgradeKeepsTheKeyAndSaysSo) {
    SeedDword(kKey, "Word", 1);
    txRegistryKey key(kHklm, kKey, false);
    const reg::HKey handle = key.GetHandle();
    reg::ScopedRegistryFault refuse(reg::RegistryOp::kOpen, kHklm, kKey, 5, reg::ScopedRegistryFault::kEveryTime, 0,
                                    reg::kKeySetValue);
    EXPECT_EQ(key.UpgradeSam(reg::kKeyAllAccess), 5);
    EXPECT_EQ(key.GetHandle(), handle);
    EXPECT_EQ(key.GetSam(), reg::kKeyRead);
    EXPECT_EQ(key.QueryDword("Word"), 1);
    EXPECT_EQ(lines_, std::vector<std::string>{"txRegistryKey: SAM upgrade failed!\n"});
}

TEST_F(TxRegistryKeyTest, CreateKeyPathMakesFourLevelsAndFallsBackLevelByLevel) {
    const char* path = "Software\\One\\Two\\Three";
    {
        const txRegistryKey key = txRegistryKey::CreateKeyPath(kHklm, path);
        EXPECT_EQ(key.GetLastError(), 0);
        EXPECT_NE(key.GetHandle(), 0u);
        EXPECT_EQ(key.GetSam(), reg::kKeyRead);
    }
    EXPECT_TRUE(txRegistryKey::IsKeyPresent(kHklm, path));

    // The first create of the whole path fails: the parent is made, the key itself is not.
    const char* deeper = "Software\\Alpha\\Beta\\Gamma\\Delta";
    reg::ScopedRegistryFault once(reg::RegistryOp::kCreate, kHklm, deeper, 5, 1);
    const txRegistryKey key = txRegistryKey::CreateKeyPath(kHklm, deeper);
    EXPECT_EQ(key.GetLastError(), 2);
    EXPECT_EQ(key.GetHandle(), 0u);
    EXPECT_EQ(once.Hits(), 1);
    EXPECT_TRUE(txRegistryKey::IsKeyPresent(kHklm, "Software\\Alpha\\Beta\\Gamma"));
    EXPECT_FALSE(txRegistryKey::IsKeyPresent(kHklm, deeper));
    // A second try succeeds.
    EXPECT_EQ(txRegistryKey(kHklm, deeper, true).GetLastError(), 0);
    // Without a backslash the failed open is the answer.
    reg::ScopedRegistryFault always(reg::RegistryOp::kCreate, kHklm, "Flat", 5);
    EXPECT_EQ(txRegistryKey::CreateKeyPath(kHklm, "Flat").GetLastError(), 2);
}

TEST_F(TxRegistryKeyTest, ARefusedRootGivesNoHandleSoNothingLandsInTheRoot) {
    reg::ScopedRegistryFault refuse(reg::RegistryOp::kOpen, kHklm, "", 5, reg::ScopedRegistryFault::kEveryTime, 0,
                                    reg::kKeyCreateSubKey);
    txRegistryKey key(kHklm, kAppLogLevelsPath, true);
    EXPECT_EQ(key.GetLastError(), 5);
    EXPECT_EQ(key.GetHandle(), 0u);
    EXPECT_EQ(key.QueryDword("attachdrv"), -1);
    EXPECT_NE(key.GetWritable().SetDword("attachdrv", 0), 0);
    EXPECT_EQ(lines_, std::vector<std::string>{"txRegistryKey: SAM upgrade failed!\n"});
    EXPECT_FALSE(ScratchFolder::Exists(reg::HiveFilePath(kHklm)));
}

TEST_F(TxRegistryKeyTest, IsKeyPresentTracesItsAnswerUnderTheLibraryId) {
    SeedDword(kKey, "Word", 1);
    TraceWord(16) = kTraceReturns;
    EXPECT_TRUE(txRegistryKey::IsKeyPresent(kHklm, kKey));
    EXPECT_FALSE(txRegistryKey::IsKeyPresent(kHklm, "Software\\None"));
    TraceWord(16) = kTraceReturns | kTraceThreadId;
    txRegistryKey::IsKeyPresent(kHklm, kKey);
    ASSERT_EQ(lines_.size(), 3u);
    EXPECT_EQ(lines_[0], "txRegistryKey::IsKeyPresent: Returning lSuccess == ERROR_SUCCESS as 0x1\n");
    EXPECT_EQ(lines_[1], "txRegistryKey::IsKeyPresent: Returning lSuccess == ERROR_SUCCESS as 0x0\n");
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "txRegistryKey::IsKeyPresent <0x%x>: Returning lSuccess == ERROR_SUCCESS as 0x1\n",
                  unsigned(gettid()));
    EXPECT_EQ(lines_[2], expected);
}

}  // namespace
