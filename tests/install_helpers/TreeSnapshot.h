#pragma once
// Every file below a folder with its bytes, to show that a run changed nothing.
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/ScratchFolder.h"

inline std::map<std::string, std::string> TreeSnapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        files[relative] = entry.is_directory() ? std::string("<folder>") : ScratchFolder::Read(entry.path().string());
    }
    return files;
}
