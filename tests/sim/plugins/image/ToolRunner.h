#pragma once
// Runs an outside tool with posix_spawn (argv, no shell) and captures its exit code and both
// streams. A tool that is not installed skips the test, except under CI, where it fails.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/folders/SystemFolders.h"

namespace imagetest {

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    return text;
}

inline ToolResult RunTool(const std::vector<std::string>& argv) {
    ToolResult result;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned == 0) {
        // Small outputs: draining one pipe after the other cannot fill the second.
        result.out = Drain(out[0]);
        result.err = Drain(err[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(out[0]);
    ::close(err[0]);
    return result;
}

inline bool ToolInstalled(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((folders.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

#define REQUIRE_TOOL(tool)                                                                       \
    do {                                                                                         \
        if (!imagetest::ToolInstalled(tool)) {                                                   \
            if (std::getenv("CI")) FAIL() << tool << " is not installed (scripts/install-deps)"; \
            GTEST_SKIP() << tool << " is not installed";                                         \
        }                                                                                        \
    } while (0)

inline std::string BuildTool(const std::string& name) { return Platform::ProgramFolder() + "/" + name; }

}  // namespace imagetest
