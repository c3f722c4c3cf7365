#pragma once
// Gives the children a test launches a standard input that stays open until the test ends, so
// that a child that reads it ("block") really blocks whatever the test runner connected.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

class HeldStdin {
public:
    HeldStdin() {
        EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0);
        saved_ = dup(STDIN_FILENO);
        dup2(fds_[0], STDIN_FILENO);
    }
    ~HeldStdin() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
        close(fds_[0]);
        close(fds_[1]);
    }
    HeldStdin(const HeldStdin&) = delete;
    HeldStdin& operator=(const HeldStdin&) = delete;

private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
};
