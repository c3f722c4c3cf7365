#pragma once
// Running an outside tool from a test: what a shell command writes on its standard output.
#include <cstdio>
#include <string>

namespace testsupport {

// The standard output of `command` run by the shell (" 2>&1" on the command adds its
// messages); `status`, when given, receives its wait status, or -1 when it could not start.
inline std::string CommandOutput(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr) *status = -1;
        return out;
    }
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.append(chunk, n);
    const int ended = pclose(pipe);
    if (status != nullptr) *status = ended;
    return out;
}

}  // namespace testsupport
