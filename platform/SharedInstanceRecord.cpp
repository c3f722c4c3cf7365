#include "platform/SharedInstanceRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/folders/SystemFolders.h"

namespace Platform {

namespace {

constexpr const char* kRecordName = "TLX_TX_S";
constexpr const char* kGuardName = "TLX_TX_S.guard";
constexpr off_t kRecordBytes = 8;

bool MakeFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    struct stat info {};
    return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

int LockRetrying(int fd, int operation) {
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

SharedInstanceRecord::SharedInstanceRecord() : SharedInstanceRecord(DefaultFolder()) {}

SharedInstanceRecord::SharedInstanceRecord(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

SharedInstanceRecord::~SharedInstanceRecord() { Close(); }

std::string SharedInstanceRecord::DefaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') return std::string(runtime) + "/tethrix";
    return TempFolder() + "tethrix-" + std::to_string(::getuid());
}

bool SharedInstanceRecord::Open() {
    if (record_ != nullptr) return true;
    if (!MakeFolder(folder_)) return false;
    Descriptor guard(::open((folder_ + "/" + kGuardName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (guard.Get() < 0 || LockRetrying(guard.Get(), LOCK_EX) != 0) return false;

    Descriptor file(::open((folder_ + "/" + kRecordName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (file.Get() < 0) return false;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return false;
    if (info.st_size < kRecordBytes && ::ftruncate(file.Get(), kRecordBytes) != 0) return false;
    void* mapped = ::mmap(nullptr, kRecordBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file.Get(), 0);
    if (mapped == MAP_FAILED) return false;
    Words* words = static_cast<Words*>(mapped);

    // Nobody else holds the record: whatever it says was left by instances that are gone.
    const bool alone = LockRetrying(file.Get(), LOCK_EX | LOCK_NB) == 0;
    if (alone) {
        std::atomic_ref<int32_t>(words->counter).store(-1);
        std::atomic_ref<uint32_t>(words->token).store(0);
    }
    if (LockRetrying(file.Get(), LOCK_SH) != 0) {
        ::munmap(mapped, kRecordBytes);
        return false;
    }
    fd_ = file.Release();
    record_ = words;
    return true;
}

void SharedInstanceRecord::Close() {
    if (record_ != nullptr) ::munmap(record_, kRecordBytes);
    record_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int32_t SharedInstanceRecord::IncrementCounter() {
    if (record_ == nullptr) return 0;
    return std::atomic_ref<int32_t>(record_->counter).fetch_add(1) + 1;
}

int32_t SharedInstanceRecord::DecrementCounter() {
    if (record_ == nullptr) return 0;
    return std::atomic_ref<int32_t>(record_->counter).fetch_sub(1) - 1;
}

int32_t SharedInstanceRecord::ReadCounter() const {
    if (record_ == nullptr) return 0;
    return std::atomic_ref<int32_t>(record_->counter).load();
}

uint32_t SharedInstanceRecord::ExchangeToken(uint32_t token) {
    if (record_ == nullptr) return 0;
    return std::atomic_ref<uint32_t>(record_->token).exchange(token);
}

uint32_t SharedInstanceRecord::ReadToken() const {
    if (record_ == nullptr) return 0;
    return std::atomic_ref<uint32_t>(record_->token).load();
}

}  // namespace Platform
