// The shared instance record: two records over one folder stand for two processes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/SharedInstanceRecord.h"

namespace {

using Platform::SharedInstanceRecord;

class InstanceRecord : public ::testing::Test {
protected:
    InstanceRecord() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tethrix-record-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        folder_ += "/tethrix";
    }
    ~InstanceRecord() override { std::filesystem::remove_all(std::filesystem::path(folder_).parent_path()); }
    std::string folder_;
};

TEST_F(InstanceRecord, TheFirstInstanceCountsZeroAndASecondOneIsSeen) {
    SharedInstanceRecord first(folder_);
    ASSERT_TRUE(first.Open());
    EXPECT_EQ(first.ReadCounter(), -1);
    EXPECT_EQ(first.IncrementCounter(), 0);
    EXPECT_EQ(first.ExchangeToken(4242), 0u);

    SharedInstanceRecord second(folder_);
    ASSERT_TRUE(second.Open());
    EXPECT_EQ(second.ReadToken(), 4242u);
    EXPECT_EQ(second.IncrementCounter(), 1);
    EXPECT_EQ(second.DecrementCounter(), 0);
    second.Close();
    EXPECT_EQ(first.ReadCounter(), 0);
    EXPECT_EQ(first.ReadToken(), 4242u);
}

TEST_F(InstanceRecord, ARecordLeftByInstancesThatWentWithoutWithdrawingIsReset) {
    {
        SharedInstanceRecord crashed(folder_);
        ASSERT_TRUE(crashed.Open());
        crashed.IncrementCounter();
        crashed.ExchangeToken(99);
        // Closed as a crash closes it: without decrementing or clearing the token.
    }
    SharedInstanceRecord next(folder_);
    ASSERT_TRUE(next.Open());
    EXPECT_EQ(next.ReadCounter(), -1);
    EXPECT_EQ(next.ReadToken(), 0u);
    EXPECT_EQ(next.IncrementCounter(), 0);
}

TEST_F(InstanceRecord, ALiveHolderKeepsTheRecordFromBeingReset) {
    SharedInstanceRecord alive(folder_);
    ASSERT_TRUE(alive.Open());
    alive.IncrementCounter();
    {
        SharedInstanceRecord passing(folder_);
        ASSERT_TRUE(passing.Open());
    }
    SharedInstanceRecord later(folder_);
    ASSERT_TRUE(later.Open());
    EXPECT_EQ(later.ReadCounter(), 0);
}

TEST_F(InstanceRecord, TheFolderIsPrivateAndTheFileHoldsEightBytes) {
    SharedInstanceRecord record(folder_);
    ASSERT_TRUE(record.Open());
    struct stat info {};
    ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(std::filesystem::file_size(folder_ + "/TLX_TX_S"), 8u);
}

TEST_F(InstanceRecord, AnUnusableFolderOpensNothingAndEveryCallIsHarmless) {
    SharedInstanceRecord record("/proc/no-such-place/tethrix");
    EXPECT_FALSE(record.Open());
    EXPECT_EQ(record.IncrementCounter(), 0);
    EXPECT_EQ(record.ExchangeToken(5), 0u);
}

TEST(InstanceRecordFolder, TheRuntimeFolderIsPreferred) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(SharedInstanceRecord::DefaultFolder(), "/run/user/4242/tethrix");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SharedInstanceRecord::DefaultFolder().rfind("tethrix-", std::string::npos) != std::string::npos, true);
    if (saved != nullptr) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
