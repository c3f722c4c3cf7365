#pragma once
// How many descriptors of this process name a file inside a folder: a test sees that a close
// (or the end of a call that held a close back) let go of every file it kept open.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace testsupport {

inline int DescriptorsInto(const std::string& folder) {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (const dirent* entry = readdir(dir)) {
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[PATH_MAX];
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        if (std::string(target, size_t(length)).rfind(folder + "/", 0) == 0) ++count;
    }
    closedir(dir);
    return count;
}

}  // namespace testsupport
