#pragma once
// How the scoped test seams (ScopedFsFault, ScopedFsRoom) match a call to the path they were
// given: the path an open descriptor has at the time, as the system names it, and a path or a
// shell pattern whose '*' and '?' stay within one folder level.
#include <fnmatch.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace Platform {

// The path `fd` has now; empty when the system cannot say.
inline std::string PathOfFd(int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = fd >= 0 ? ::readlink(link, target, sizeof target) : -1;
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// Whether `path` (never an empty one) is `pattern` or matches it.
inline bool PathMatches(const std::string& pattern, const std::string& path) {
    return !path.empty() && (pattern == path || ::fnmatch(pattern.c_str(), path.c_str(), FNM_PATHNAME) == 0);
}

}  // namespace Platform
