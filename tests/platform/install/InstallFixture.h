#pragma once
// A Windows folder and a drive C of their own for each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/LastError.h"
#include "tests/support/common/ScratchFolder.h"

class InstallTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_ = scratch_.MakeFolder("Windows");
        setenv("TETHRIX_WINDOWS_DIR", windows_.c_str(), 1);
        setenv("TETHRIX_DRIVE_C", scratch_.MakeFolder("c").c_str(), 1);
        Platform::SetLastError(0);
    }
    std::string Inf(const std::string& name) const { return windows_ + "/inf/" + name; }

    ScratchFolder scratch_;
    std::string windows_;
};
