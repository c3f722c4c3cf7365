#pragma once
// What each name in a folder is, as lstat sees it without following links: type and mode,
// identity, owner, size and time, and where a link leads. Compared before and after, it says
// that a refused write left every name as it was, pipes and links included.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

namespace testsupport {

inline std::map<std::string, std::string> EntriesAsTheyAre(const std::string& folder) {
    std::map<std::string, std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            names[name] = "gone";
            continue;
        }
        char link[256] = {};
        const ssize_t length = S_ISLNK(info.st_mode) ? ::readlink(path.c_str(), link, sizeof link) : 0;
        const std::string leadsTo(link, size_t(length > 0 ? length : 0));
        names[name] = std::to_string(info.st_mode) + " " + std::to_string(info.st_ino) + " " +
                      std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " +
                      std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                      std::to_string(info.st_mtim.tv_nsec) + " " + leadsTo;
    }
    return names;
}

}  // namespace testsupport
