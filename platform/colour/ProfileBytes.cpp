// Reading profile bytes from files and memory, and decoding the 128-byte header.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/ByteOrder.h"
#include "platform/colour/ProfileBytes.h"
#include "platform/colour/StandIns.h"
#include "platform/colour/Tcms.h"
#include "platform/colour/TcmsInstance.h"
#include "platform/colour/TcmsProfile.h"

namespace Platform::cms {
namespace {

constexpr uint64_t kHeaderSize = 128;
constexpr uint64_t kMaxProfileFile = 64ull << 20;
constexpr uint32_t kMagic = 0x61637370;  // 'acsp'

int32_t StatusFromErrno(int err) {
    SetLastDetail(std::strerror(err));
    return err == ENOMEM ? kTcmsOutOfMemory : kTcmsUnreadableFile;
}

int32_t NotARegularFile(mode_t mode) { return StatusFromErrno(S_ISDIR(mode) ? EISDIR : EIO); }

// Fills `record` (124 bytes) with ICC header bytes [4, 128) in host order.
template <class Record>
void DecodeFrom4(const uint8_t* h, Record* r) {
    r->cmm = Platform::LoadBig32(h + 4);
    r->version = Platform::LoadBig32(h + 8);
    r->deviceClass = Platform::LoadBig32(h + 12);
    r->dataSpace = Platform::LoadBig32(h + 16);
    r->connectionSpace = Platform::LoadBig32(h + 20);
    for (int i = 0; i < 6; ++i) r->date[i] = Platform::LoadBig16(h + 24 + 2 * i);
    r->magic = Platform::LoadBig32(h + 36);
    r->platform = Platform::LoadBig32(h + 40);
    r->flags = Platform::LoadBig32(h + 44);
    r->manufacturer = Platform::LoadBig32(h + 48);
    r->model = Platform::LoadBig32(h + 52);
    r->attributes[0] = Platform::LoadBig32(h + 56);
    r->attributes[1] = Platform::LoadBig32(h + 60);
    r->intent = Platform::LoadBig32(h + 64);
    for (int i = 0; i < 3; ++i) r->illuminant[i] = static_cast<int32_t>(Platform::LoadBig32(h + 68 + 4 * i));
    r->creator = Platform::LoadBig32(h + 80);
    std::memcpy(r->id, h + 84, sizeof r->id);
}

}  // namespace

int32_t CheckProfileBytes(const uint8_t* bytes, uint64_t length, uint32_t* profileLength) {
    if (!bytes || length < kHeaderSize) return kTcmsNotAProfile;
    if (Platform::LoadBig32(bytes + 36) != kMagic) return kTcmsNotAProfile;
    uint32_t size = Platform::LoadBig32(bytes);
    if (size < kHeaderSize || size > length) return kTcmsNotAProfile;
    if (profileLength) *profileLength = size;
    return kTcmsOk;
}

void DecodeHeaderRecord(const uint8_t* header128, SpHeaderRecord* record) {
    std::memset(record, 0, sizeof *record);
    DecodeFrom4(header128, record);
}

void DecodeHeaderBlock(const uint8_t* header128, SpHeaderBlock* block) {
    std::memset(block, 0, sizeof *block);
    block->one = 1;
    DecodeFrom4(header128, block);
    std::memcpy(block->reserved, header128 + 100, sizeof block->reserved);
}

int32_t ReadHeaderBlock(const uint8_t* bytes, uint64_t length, SpHeaderBlock* block) {
    if (!bytes || length < kHeaderSize || Platform::LoadBig32(bytes + 36) != kMagic) return kTcmsNotAProfile;
    DecodeHeaderBlock(bytes, block);
    return kTcmsOk;
}

int32_t ReadProfileFile(const char* path, uint64_t limit, std::vector<uint8_t>* bytes) {
    if (!path || !*path) {
        SetLastDetail("empty path");
        return kTcmsUnreadableFile;
    }
    // Only a regular file is opened: a named pipe, a socket, a folder or a device is refused
    // before (a device's open may have effects). The open does not wait either, and what it
    // opened is looked at again: something else may have been put there in between.
    struct stat looked {};
    if (::stat(path, &looked) == 0 && !S_ISREG(looked.st_mode)) return NotARegularFile(looked.st_mode);
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return StatusFromErrno(errno);
    struct stat st {};
    int32_t status = kTcmsOk;
    if (fstat(fd, &st) != 0) {
        status = StatusFromErrno(errno);
    } else if (!S_ISREG(st.st_mode)) {
        status = NotARegularFile(st.st_mode);
    } else if (st.st_dev != looked.st_dev || st.st_ino != looked.st_ino) {
        status = StatusFromErrno(EAGAIN);  // replaced between the look and the open
    } else if (const int flags = fcntl(fd, F_GETFL); flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        status = StatusFromErrno(errno);
    } else if (uint64_t(st.st_size) > kMaxProfileFile) {
        SetLastDetail("file larger than 64 MiB");
        status = kTcmsNotAProfile;
    }
    if (status == kTcmsOk) {
        uint64_t want = std::min<uint64_t>(uint64_t(st.st_size), limit);
        try {
            bytes->resize(want);
        } catch (const std::bad_alloc&) {
            status = kTcmsOutOfMemory;
        }
        uint64_t got = 0;
        while (status == kTcmsOk && got < want) {
            ssize_t n = ::read(fd, bytes->data() + got, want - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) status = StatusFromErrno(errno);
            if (n <= 0) break;
            got += uint64_t(n);
        }
        bytes->resize(got);
    }
    ::close(fd);
    return status;
}

int32_t MakeProfile(const std::shared_ptr<TcmsInstance>& instance, const uint8_t* bytes, uint64_t length,
                    std::shared_ptr<TcmsProfile>* out) {
    uint32_t size = 0;
    int32_t status = CheckProfileBytes(bytes, length, &size);
    if (status != kTcmsOk) return status;
    std::shared_ptr<TcmsProfile> profile;
    try {
        profile = std::make_shared<TcmsProfile>(instance, std::vector<uint8_t>(bytes, bytes + size));
    } catch (const std::bad_alloc&) {
        return kTcmsOutOfMemory;
    }
    if (!profile->Valid()) return kTcmsProfileRefused;
    *out = std::move(profile);
    return kTcmsOk;
}

int32_t LoadHeaderBlock(const char* path, SpLoadRecord* record, SpHeaderBlock* block) {
    if (int32_t injected = InjectedFailure(Call::kLoadHeaderBlock)) return injected;
    if (!block) return kTcmsBadArgument;
    std::vector<uint8_t> bytes;
    int32_t status = ReadProfileFile(path, kHeaderSize, &bytes);
    if (status != kTcmsOk) return status;
    status = ReadHeaderBlock(bytes.data(), bytes.size(), block);
    if (status != kTcmsOk) return status;
    if (record) std::memset(record, 0, sizeof *record);
    return kTcmsOk;
}

}  // namespace Platform::cms
