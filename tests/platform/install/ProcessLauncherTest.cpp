#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/ProcessLauncher.h"
#include "platform/testing/ScopedLaunchDeadline.h"
#include "tests/support/common/HeldStdin.h"
#include "tests/support/common/ScratchFolder.h"

using namespace Platform;

namespace {

class ProcessLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = scratch_.MakeFolder("Program Files/Talvo TLX") + "/";
        std::filesystem::copy_file(FAKE_CHILD, folder_ + "fake child");
        record_ = scratch_ / "record.txt";
        setenv("FAKE_CHILD_RECORD", record_.c_str(), 1);
    }
    void TearDown() override { unsetenv("FAKE_CHILD_RECORD"); }

    ScratchFolder scratch_;
    std::string folder_, record_;
};

TEST_F(ProcessLauncherTest, AChildStartsInItsFolderWithItsArgumentAndEndsWithin) {
    for (const char* mode : {"exit0", "exit7"}) {
        SCOPED_TRACE(mode);
        ChildProcess child = StartProcess(folder_ + "fake child", mode, folder_);
        ASSERT_TRUE(child.IsStarted());
        EXPECT_EQ(child.Wait(30000), 0u);  // the exit code is not the wait's result
        EXPECT_EQ(child.Wait(0), 0u);      // and it stays ended
        EXPECT_EQ(ScratchFolder::Read(record_),
                  folder_.substr(0, folder_.size() - 1) + "\n" + folder_ + "fake child\n" + mode + "\n");
        EXPECT_EQ(waitpid(child.Pid(), nullptr, WNOHANG), -1);  // reaped
    }
}

TEST_F(ProcessLauncherTest, ABlockingChildTimesOutAndIsLeftRunningInItsOwnGroup) {
    HeldStdin stdinHeld;
    ScopedLaunchDeadline deadline(0);
    pid_t pid = 0;
    {
        ChildProcess child = StartProcess(folder_ + "fake child", "block", folder_);
        ASSERT_TRUE(child.IsStarted());
        pid = child.Pid();
        EXPECT_EQ(child.Wait(30000), 258u);
    }
    EXPECT_EQ(deadline.Started(), std::vector<pid_t>{pid});
    EXPECT_EQ(kill(pid, 0), 0);  // never killed
    EXPECT_EQ(getpgid(pid), pid);
    kill(pid, SIGKILL);
    EXPECT_EQ(waitpid(pid, nullptr, 0), pid);
}

TEST_F(ProcessLauncherTest, WhatCannotStartIsNotStarted) {
    scratch_.Write("not executable", "#!/bin/sh\nexit 0\n");
    struct Case {
        const char* name;
        std::string program;
        std::string folder;
    } cases[] = {
        {"missing program", folder_ + "none", folder_},
        {"missing folder", folder_ + "fake child", folder_ + "none/"},
        {"not executable", scratch_ / "not executable", folder_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child = StartProcess(c.program, "exit0", c.folder);
        EXPECT_FALSE(child.IsStarted());
        EXPECT_EQ(child.Pid(), 0);
    }
    EXPECT_FALSE(ScratchFolder::Exists(record_));
}

}  // namespace
