#pragma once
// What may stand at a path instead of a regular file, for tables of cases that must refuse it
// promptly: a named pipe (without a writer), a socket, a folder, a character device, and a
// symbolic link to each. Every maker puts its thing at the path it is given (a link's target
// lies beside it) and answers false when the system does not let it (a device needs privilege).
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

struct NonRegularEntry {
    const char* what;
    bool (*make)(const std::string& path);
    bool device;      // a device or a link to one, which a write may name on purpose (/dev/null)
    bool folder;      // a folder or a link to one
    bool systemFile;  // a link to a file of the system's, which other processes open at any moment
};

inline bool MakeNamedPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

// A socket's file stays after its descriptor is closed; nobody listens on it.
inline bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

inline bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

// The null device's numbers, so that a read that got through would end at once.
inline bool MakeDevice(const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; }

template <bool (*Make)(const std::string&)>
bool MakeLinkTo(const std::string& path) {
    const std::string target = path + ".target";
    return Make(target) && ::symlink(target.c_str(), path.c_str()) == 0;
}

inline bool MakeLinkToSystemDevice(const std::string& path) { return ::symlink("/dev/null", path.c_str()) == 0; }

inline const std::vector<NonRegularEntry>& NonRegularEntries() {
    static const std::vector<NonRegularEntry> entries = {
        {"a named pipe", MakeNamedPipe, false, false, false},
        {"a socket", MakeSocket, false, false, false},
        {"a folder", MakeFolder, false, true, false},
        {"a character device", MakeDevice, true, false, false},
        {"a link to a named pipe", MakeLinkTo<MakeNamedPipe>, false, false, false},
        {"a link to a socket", MakeLinkTo<MakeSocket>, false, false, false},
        {"a link to a folder", MakeLinkTo<MakeFolder>, false, true, false},
        {"a link to a character device", MakeLinkTo<MakeDevice>, true, false, false},
        {"a link to /dev/null", MakeLinkToSystemDevice, true, false, true},
    };
    return entries;
}

}  // namespace testsupport
