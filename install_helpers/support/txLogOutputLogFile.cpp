#include "install_helpers/support/txLogOutputLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folders/SystemFolders.h"

namespace TethrixInstall {

void txLogOutputLogFile::Output(const char* line) {
    const std::string path = Platform::HostPathFromDosPath(path_.GetText());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_SYNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const std::size_t size = std::strlen(line);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, line + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
}

}  // namespace TethrixInstall
