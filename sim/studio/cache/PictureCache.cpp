#include "sim/studio/cache/PictureCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "PictureGeneratorId.h"

namespace simcache {
namespace {

constexpr char kMagic[8] = {'T', 'L', 'X', 'P', 'I', 'C', '0', '1'};
// A kept picture is larger than any the studio makes only when the file is damaged.
constexpr uint64_t kLargestPicture = uint64_t{1} << 30;
constexpr uint32_t kLongestKey = 4096;
constexpr unsigned kMostMakers = 4;

uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return hash;
}

// A hash of the picture's bytes, eight at a time: it tells a damaged file from a whole one.
uint64_t BytesHash(const uint8_t* bytes, size_t size) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
    auto mix = [&hash](uint64_t word) {
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    };
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        mix(word);
    }
    uint64_t tail = 0;
    if (size > at) std::memcpy(&tail, bytes + at, size - at);
    mix(tail);
    return hash ^ (hash >> 29);
}

void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetLe(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Makes the folder and those above it, for the user alone.
bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// Says once per process that pictures cannot be kept, and why.
void ReportCannotKeep(const std::string& folder, int error) {
    static std::atomic<bool> reported{false};
    if (reported.exchange(true)) return;
    std::fprintf(stderr, "tethrix studio: cannot keep pictures in %s (%s); they are made at each start\n",
                 folder.c_str(), std::strerror(error));
}

// An absolute folder named by an environment variable, else nothing.
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

PictureCache::PictureCache(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

PictureCache& PictureCache::User() {
    static PictureCache cache(UserFolder());
    return cache;
}

std::string PictureCache::UserFolder() {
    std::string base = AbsoluteVariable("XDG_CACHE_HOME");
    if (base.empty()) {
        const std::string home = AbsoluteVariable("HOME");
        if (home.empty()) return {};
        base = home + "/.cache";
    }
    return base + "/tethrix/pictures";
}

const char* PictureCache::GeneratorId() { return TETHRIX_PICTURE_GENERATOR_ID; }

std::string PictureCache::FullKey(const std::string& key) const {
    return std::string("generators ") + GeneratorId() + " " + key;
}

std::string PictureCache::PathOf(const std::string& key) const {
    if (folder_.empty()) return {};
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.pic", static_cast<unsigned long long>(Fnv1a(FullKey(key))));
    return folder_ + "/" + name;
}

std::optional<std::vector<uint8_t>> PictureCache::Read(const std::string& key) const {
    const std::string path = PathOf(key);
    if (path.empty()) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const std::string fullKey = FullKey(key);
    const size_t headerBytes = sizeof kMagic + 4 + fullKey.size() + 16;
    struct stat info {};
    std::vector<uint8_t> file;
    bool read = ::fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(headerBytes) &&
                static_cast<uint64_t>(info.st_size) <= kLargestPicture + headerBytes;
    if (read) {
        file.resize(static_cast<size_t>(info.st_size));
        read = ReadAll(fd, file.data(), file.size());
    }
    ::close(fd);
    const uint8_t* at = file.data();
    const bool whole = read && std::memcmp(at, kMagic, sizeof kMagic) == 0 &&
                       GetLe(at + sizeof kMagic, 4) == fullKey.size() &&
                       std::memcmp(at + sizeof kMagic + 4, fullKey.data(), fullKey.size()) == 0 &&
                       GetLe(at + headerBytes - 16, 8) == file.size() - headerBytes &&
                       GetLe(at + headerBytes - 8, 8) == BytesHash(at + headerBytes, file.size() - headerBytes);
    if (!whole) {
        std::fprintf(stderr, "tethrix studio: the kept picture %s is damaged; it is made anew\n", path.c_str());
        return std::nullopt;
    }
    file.erase(file.begin(), file.begin() + static_cast<ptrdiff_t>(headerBytes));
    return file;
}

void PictureCache::Keep(const std::string& key, const std::vector<uint8_t>& bytes) {
    const std::string path = PathOf(key);
    if (path.empty()) return;
    if (!MakeFolders(folder_)) {
        ReportCannotKeep(folder_, errno);
        return;
    }
    const std::string fullKey = FullKey(key);
    std::vector<uint8_t> header(kMagic, kMagic + sizeof kMagic);
    PutLe(header, fullKey.size(), 4);
    header.insert(header.end(), fullKey.begin(), fullKey.end());
    PutLe(header, bytes.size(), 8);
    PutLe(header, BytesHash(bytes.data(), bytes.size()), 8);

    // A scratch name of this process and call: two makers of one picture never share a file.
    static std::atomic<uint32_t> calls{0};
    const std::string scratch =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(calls.fetch_add(1)) + ".scratch";
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        ReportCannotKeep(folder_, errno);
        return;
    }
    const bool written = WriteAll(fd, header.data(), header.size()) && WriteAll(fd, bytes.data(), bytes.size());
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    // The picture takes its place whole: a reader sees the old file, the new one, or none.
    if (!written || !closed || ::rename(scratch.c_str(), path.c_str()) != 0) {
        ReportCannotKeep(folder_, written && closed ? errno : writeError);
        ::unlink(scratch.c_str());
    }
}

std::vector<uint8_t> PictureCache::Get(const std::string& key, const PictureMaker& make) {
    if (std::optional<std::vector<uint8_t>> kept = Read(key)) return std::move(*kept);
    std::vector<uint8_t> bytes = make();
    Keep(key, bytes);
    return bytes;
}

std::vector<std::vector<uint8_t>> PictureCache::GetAll(const std::vector<PictureRequest>& requests) {
    std::vector<std::vector<uint8_t>> pictures(requests.size());
    std::vector<size_t> missing;
    for (size_t i = 0; i < requests.size(); ++i) {
        if (std::optional<std::vector<uint8_t>> kept = Read(requests[i].key)) pictures[i] = std::move(*kept);
        else missing.push_back(i);
    }
    if (missing.empty()) return pictures;
    std::atomic<size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto work = [&] {
        for (size_t taken = next.fetch_add(1); taken < missing.size(); taken = next.fetch_add(1)) {
            const PictureRequest& request = requests[missing[taken]];
            try {
                pictures[missing[taken]] = request.make();
                Keep(request.key, pictures[missing[taken]]);
            } catch (...) {
                // Handed to the caller below, once every maker ended.
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>({missing.size(), cores, kMostMakers}) - 1;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error& error) {
            // Fewer hands make the same pictures.
            std::fprintf(stderr, "tethrix studio: no thread to make pictures with (%s)\n", error.what());
            break;
        }
    }
    work();
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
    return pictures;
}

}  // namespace simcache
