#pragma once
// Every file below a folder with its bytes, to show that a run changed nothing.
#include <filesystem>
#include <map>
#include <string>

#include "platform/FileBytes.h"

inline std::map<std::string, std::string> TreeSnapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        std::string bytes = "<folder>";
        int err = 0;
        if (!entry.is_directory()) Platform::ReadFileBytes(entry.path().string(), 1ull << 30, &bytes, &err);
        files[relative] = bytes;
    }
    return files;
}
