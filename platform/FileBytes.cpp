#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileSystem.h"

namespace Platform {
namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

bool ReadFileBytes(const std::string& path, uint64_t maxBytes, std::string* out, int* err) {
    out->clear();
    const int fd = OpenWithoutWaiting(path, O_RDONLY);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    struct stat st {};
    *err = 0;
    if (::fstat(fd, &st) != 0)
        *err = errno;
    else if (uint64_t(st.st_size) > maxBytes)
        *err = EFBIG;
    if (*err == 0) {
        out->resize(std::size_t(st.st_size));
        std::size_t done = 0;
        while (done < out->size()) {
            const ssize_t n = ::read(fd, out->data() + done, out->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) *err = errno;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        out->resize(done);
    }
    ::close(fd);
    return *err == 0;
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, int* err) {
    const std::string temp = path + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    *err = ok ? 0 : errno;
    ::close(fd);
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        *err = errno;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace Platform
