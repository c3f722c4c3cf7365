#pragma once
// Every file below a folder with its size and a digest of its bytes, so that a test can say that
// a failed or interrupted save left each earlier file as it was and added nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Relative path -> "size:digest" (64-bit FNV-1a of the bytes).
using FolderSnapshot = std::map<std::string, std::string>;

// "size:digest" of some bytes, as a snapshot gives it for a file that holds them.
template <class Bytes>
std::string DigestOf(const Bytes& bytes) {
    uint64_t digest = 0xcbf29ce484222325ull;
    for (const auto c : bytes) digest = (digest ^ uint8_t(c)) * 0x100000001b3ull;
    char text[40];
    std::snprintf(text, sizeof text, "%zu:%016llx", bytes.size(), static_cast<unsigned long long>(digest));
    return text;
}

inline FolderSnapshot SnapshotOf(const std::string& folder) {
    FolderSnapshot snapshot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        snapshot[std::filesystem::relative(entry.path(), folder).string()] = DigestOf(bytes);
    }
    return snapshot;
}

// The same, with every folder below `folder` as well (as "<path>/": "folder"), so that a test
// can also say that no folder came or went.
inline FolderSnapshot TreeSnapshotOf(const std::string& folder) {
    FolderSnapshot snapshot = SnapshotOf(folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_directory()) snapshot[std::filesystem::relative(entry.path(), folder).string() + "/"] = "folder";
    }
    return snapshot;
}

// The files of `after` that `before` lacks; a test failure for each file of `before` that went
// or changed.
inline std::vector<std::string> AddedKeepingTheRest(const FolderSnapshot& before, const FolderSnapshot& after) {
    for (const auto& [name, digest] : before) {
        const auto found = after.find(name);
        if (found == after.end())
            ADD_FAILURE() << name << " is gone";
        else if (found->second != digest)
            ADD_FAILURE() << name << " changed";
    }
    std::vector<std::string> added;
    for (const auto& [name, digest] : after) {
        if (before.count(name) == 0) added.push_back(name);
    }
    return added;
}

}  // namespace testsupport
