#include "sim/plugins/image/SimImageSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qlnxsim {

std::shared_ptr<SimImageSource> SimImageSource::OverDescriptor(int fd, bool owned) {
    std::shared_ptr<SimImageSource> source(new SimImageSource());
    source->fd_ = fd;
    source->ownsFd_ = owned;
    return source;
}

std::shared_ptr<SimImageSource> SimImageSource::OverMemory(const uint8_t* data, uint64_t size) {
    std::shared_ptr<SimImageSource> source(new SimImageSource());
    source->memory_ = data;
    source->memorySize_ = size;
    return source;
}

std::shared_ptr<SimImageSource> SimImageSource::OverCameraFile(std::shared_ptr<SimNode> node) {
    std::shared_ptr<SimImageSource> source(new SimImageSource());
    source->node_ = std::move(node);
    return source;
}

SimImageSource::~SimImageSource() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

uint64_t SimImageSource::Size() const {
    if (node_) return node_->Size();
    if (fd_ < 0) return memorySize_;
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool SimImageSource::ReadAt(uint64_t offset, size_t length, uint8_t* out) const {
    const uint64_t size = Size();
    if (offset > size || length > size - offset) return false;
    if (node_) return node_->CopyOut(offset, length, out);
    if (fd_ < 0) {
        if (length) std::memcpy(out, memory_ + offset, length);
        return true;
    }
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SimImageSource::Writable() const {
    if (fd_ < 0) return false;
    const int flags = ::fcntl(fd_, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool SimImageSource::Append(const std::vector<uint8_t>& bytes, uint64_t& at) {
    const uint64_t end = Size();
    at = (end + 3) / 4 * 4;
    std::vector<uint8_t> padded(static_cast<size_t>(at - end), 0);
    padded.insert(padded.end(), bytes.begin(), bytes.end());
    return WriteAt(end, padded.data(), padded.size());
}

bool SimImageSource::WriteAt(uint64_t offset, const uint8_t* bytes, size_t length) {
    if (!Writable()) return false;
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd_, bytes + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace qlnxsim
