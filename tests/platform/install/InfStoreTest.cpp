#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "InfStoreFixture.h"
#include "platform/FileSystem.h"
#include "platform/InfStore.h"
#include "platform/testing/ScopedSetupFault.h"
#include "tests/platform/install/InstallFixture.h"

using namespace Platform::devices;

namespace {

class InfStoreTest : public InstallTreeTest {
protected:
    void SetUp() override {
        InstallTreeTest::SetUp();
        product_ = scratch_ / "Program Files/Talvo/Talvo TLX Tethrix";
        inf_fixture::WriteDriverSources(product_);
        cindra_ = product_ + "/TLX Camera Drivers/TLXDriver/Cindra.inf";
        wirelux_ = product_ + "/TLX Camera Drivers/Wirelux/Wirelux.inf";
    }
    int32_t Copy(const std::string& source, uint32_t style) {
        return SetupCopyOEMInfA(source.c_str(), source.substr(0, source.rfind('/')).c_str(), kSpostPath, style);
    }
    std::set<std::string> StoreNames() const {
        const auto names = Platform::ListFolder(windows_ + "/inf");
        return names ? std::set<std::string>(names->begin(), names->end()) : std::set<std::string>{};
    }

    std::string product_, cindra_, wirelux_;
};

TEST_F(InfStoreTest, AFirstCopyTakesTheFirstFreeNumberAndASecondIsRefusedThenReplaced) {
    scratch_.MakeFolder("Windows/inf");
    ASSERT_EQ(Copy(cindra_, kSpCopyNoOverwrite), 1);
    EXPECT_EQ(ScratchFolder::Read(Inf("oem0.inf")), inf_fixture::CindraInfText());
    EXPECT_TRUE(ScratchFolder::Exists(Inf("oem0.pnf")));

    EXPECT_EQ(Copy(cindra_, kSpCopyNoOverwrite), 0);
    EXPECT_EQ(Platform::GetLastError(), 80u);
    EXPECT_EQ(Copy(wirelux_, kSpCopyReplaceOnly), 0);
    EXPECT_EQ(Platform::GetLastError(), 2u);
    EXPECT_EQ(StoreNames(), (std::set<std::string>{"oem0.inf", "oem0.pnf"}));

    ASSERT_EQ(Copy(cindra_, kSpCopyReplaceOnly), 1);
    EXPECT_EQ(Platform::GetLastError(), 0u);
    ASSERT_EQ(Copy(wirelux_, kSpCopyNoOverwrite), 1);
    EXPECT_EQ(ScratchFolder::Read(Inf("oem1.inf")), inf_fixture::WireluxInfText());
    EXPECT_EQ(StoreNames(), (std::set<std::string>{"oem0.inf", "oem0.pnf", "oem1.inf", "oem1.pnf"}));
}

TEST_F(InfStoreTest, PresenceMeansTheSameBytesAndNumbersAreTakenInAnyCase) {
    inf_fixture::WriteInfStore(windows_);
    // oem5 is free, but a differently spelled oem5 takes the number; "oem05" takes none.
    scratch_.Write("Windows/inf/OEM5.INF", inf_fixture::CindraInfText() + " ");
    ASSERT_EQ(Copy(cindra_, kSpCopyNoOverwrite), 1);
    EXPECT_EQ(ScratchFolder::Read(Inf("oem8.inf")), inf_fixture::CindraInfText());
    EXPECT_EQ(ScratchFolder::Read(Inf("OEM5.INF")), inf_fixture::CindraInfText() + " ");
    EXPECT_EQ(Copy(cindra_, kSpCopyNoOverwrite), 0);
    EXPECT_EQ(Platform::GetLastError(), 80u);
}

TEST_F(InfStoreTest, FailuresChangeNothing) {
    struct Case {
        const char* name;
        std::string source;
        bool store;
        uint32_t fault;
        uint32_t error;
    } cases[] = {
        {"missing store", cindra_, false, 0, 3},
        {"missing source", product_ + "/TLX Camera Drivers/TLXDriver/None.inf", true, 0, 2},
        {"missing source folder", product_ + "/None/Cindra.inf", true, 0, 3},
        {"source is a folder", product_ + "/TLX Camera Drivers", true, 0, 5},
        {"injected fault", cindra_, true, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(windows_ + "/inf");
        if (c.store) scratch_.MakeFolder("Windows/inf");
        std::optional<ScopedSetupFault> fault;
        if (c.fault) fault.emplace(SetupCall::kCopyOemInf, c.fault);
        EXPECT_EQ(Copy(c.source, 0), 0);
        EXPECT_EQ(Platform::GetLastError(), c.error);
        EXPECT_TRUE(StoreNames().empty());
    }
    EXPECT_EQ(SetupCopyOEMInfA(nullptr, nullptr, kSpostPath, 0), 0);
    EXPECT_EQ(Platform::GetLastError(), 87u);
}

}  // namespace
