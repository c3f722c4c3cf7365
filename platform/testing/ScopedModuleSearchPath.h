#pragma once
// Replaces the folders searched for modules while it lives (platform/Modules.h).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/StandIns.h"

namespace Platform {

class ScopedModuleSearchPath {
public:
    explicit ScopedModuleSearchPath(std::vector<std::string> folders)
        : previous_(stand_ins::moduleSearchPath.Exchange(std::move(folders))) {}
    ~ScopedModuleSearchPath() { stand_ins::moduleSearchPath.Exchange(std::move(previous_)); }
    ScopedModuleSearchPath(const ScopedModuleSearchPath&) = delete;
    ScopedModuleSearchPath& operator=(const ScopedModuleSearchPath&) = delete;

private:
    std::optional<std::vector<std::string>> previous_;
};

}  // namespace Platform
