#pragma once
// Replaces the mount table that VolumeOf reads while it lives.
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace Platform {

class ScopedMountTable {
public:
    explicit ScopedMountTable(std::vector<MountEntry> entries)
        : previous_(SetMountTableForTesting(std::move(entries))) {}
    ~ScopedMountTable() { SetMountTableForTesting(std::move(previous_)); }
    ScopedMountTable(const ScopedMountTable&) = delete;
    ScopedMountTable& operator=(const ScopedMountTable&) = delete;

private:
    std::optional<std::vector<MountEntry>> previous_;
};

}  // namespace Platform
