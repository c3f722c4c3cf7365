#pragma once
// The copies' own temporary folders as the tests see them: found by the start of their name,
// whose random rest the tests cannot know, and written as "<temp>" in the paths a test compares.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera_core/TemporaryFolder.h"

namespace coretest {

// The names of the copies' temporary folders in `folder`, sorted.
inline std::vector<std::string> TemporaryFoldersIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(TethrixCore::TemporaryFolder::kNamePrefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline bool TemporaryFolderLeft(const std::string& folder) { return !TemporaryFoldersIn(folder).empty(); }

// The file `name` in whichever temporary folder of `folder` a copy makes: a pattern for
// Platform::ScopedFsFault.
inline std::string InTemporaryFolder(const std::string& folder, const std::string& name) {
    return folder + "/" + TethrixCore::TemporaryFolder::kNamePrefix + "*/" + name;
}

// `text` with the name of every temporary folder in it written as "<temp>".
inline std::string MaskTemporaryFolders(std::string text) {
    const std::string prefix = TethrixCore::TemporaryFolder::kNamePrefix;
    constexpr size_t kRandomPart = 6;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        text.replace(at, std::min(prefix.size() + kRandomPart, text.size() - at), "<temp>");
    }
    return text;
}

// Puts into `destination` folders of the photographer's named as temporary folders once were,
// and one as a copy that never ended would have left it, each holding `picture` and the sound of
// its name: files that carry the next names and that no copy may touch.
inline void PlaceLookalikeFolders(const std::string& destination, const std::string& picture) {
    const std::string sound = picture.substr(0, picture.rfind('.')) + ".WAV";
    for (const std::string folder : {"temp", ".tethrix_temp", ".tethrix-Left01"}) {
        std::filesystem::create_directories(destination + "/" + folder);
        std::ofstream(destination + "/" + folder + "/" + picture) << "picture of another day in " << folder;
        std::ofstream(destination + "/" + folder + "/" + sound) << "sound of another day in " << folder;
    }
}

}  // namespace coretest
