#pragma once
// Running an outside tool from a test: what a shell command writes on its standard output.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// The standard output of `command` run by the shell (" 2>&1" on the command adds its
// messages); `status`, when given, receives its wait status, or -1 when it could not start.
inline std::string CommandOutput(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr) *status = -1;
        return out;
    }
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    const int ended = pclose(pipe);
    if (status != nullptr) *status = ended;
    return out;
}

// What `command` writes, its messages too unless `quiet`.
inline std::string RunTool(const std::string& command, bool quiet = false) {
    return CommandOutput(command + (quiet ? " 2>/dev/null" : " 2>&1"));
}

// Whether the shell finds `tool`.
inline bool Have(const char* tool) {
    int status = 0;
    CommandOutput(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
    return status == 0;
}

// The bytes of a file as the text a tool reads or writes.
inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace testsupport
