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
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "PictureGeneratorId.h"
#include "platform/ByteOrder.h"

namespace simcache {
namespace {

constexpr char kMagic[8] = {'T', 'L', 'X', 'P', 'I', 'C', '0', '1'};
// A kept picture is larger than any the studio makes only when the file is damaged.
constexpr uint64_t kLargestPicture = uint64_t{1} << 30;
constexpr unsigned kMostMakers = 4;
// A picture left in its file is checked a piece at a time (a multiple of 8 bytes).
constexpr size_t kCheckPiece = size_t{1} << 20;

uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return hash;
}

// A hash of a picture's bytes, eight at a time, given in pieces whose sizes are multiples of 8
// but for the last: it tells a damaged file from a whole one.
class BytesHash {
public:
    explicit BytesHash(uint64_t size) : hash_(0x9E3779B97F4A7C15ull ^ size) {}

    void Add(const uint8_t* bytes, size_t size) {
        size_t at = 0;
        for (; at + 8 <= size; at += 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + at, 8);
            Mix(word);
        }
        if (size > at) {
            uint64_t tail = 0;
            std::memcpy(&tail, bytes + at, size - at);
            Mix(tail);
            ended_ = true;
        }
    }
    uint64_t Value() {
        if (!ended_) Mix(0);
        ended_ = true;
        return hash_ ^ (hash_ >> 29);
    }

private:
    void Mix(uint64_t word) {
        hash_ = (hash_ ^ word) * 0xFF51AFD7ED558CCDull;
        hash_ ^= hash_ >> 32;
    }

    uint64_t hash_;
    bool ended_ = false;
};

uint64_t HashOf(const std::vector<uint8_t>& bytes) {
    BytesHash hash(bytes.size());
    hash.Add(bytes.data(), bytes.size());
    return hash.Value();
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

// Reads exactly `size` bytes at `offset`; false at the end of the file or on an error.
bool ReadAt(int fd, uint64_t offset, uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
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

// A descriptor closed at the end of its scope unless it was handed on.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Fd() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

PictureBytes::PictureBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}

PictureBytes::PictureBytes(int fd, uint64_t offset, uint64_t size) : fd_(fd), offset_(offset), size_(size) {}

PictureBytes::~PictureBytes() {
    if (fd_ >= 0) ::close(fd_);
}

bool PictureBytes::CopyOut(uint64_t offset, uint64_t count, uint8_t* out) const {
    if (offset > size_ || count > size_ - offset) return false;
    if (fd_ < 0) {
        if (count != 0) std::memcpy(out, bytes_.data() + offset, count);
        return true;
    }
    return ReadAt(fd_, offset_ + offset, out, count);
}

std::vector<uint8_t> PictureBytes::TakeBytes() {
    if (fd_ < 0) {
        size_ = 0;
        return std::move(bytes_);
    }
    std::vector<uint8_t> bytes(size_);
    if (!CopyOut(0, size_, bytes.data())) bytes.clear();
    return bytes;
}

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

std::string PictureCache::GeneratorFolder() const { return folder_.empty() ? folder_ : folder_ + "/" + GeneratorId(); }

std::string PictureCache::PathOf(const std::string& key) const {
    if (folder_.empty()) return {};
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.pic", static_cast<unsigned long long>(Fnv1a(FullKey(key))));
    return GeneratorFolder() + "/" + name;
}

void PictureCache::ForgetOtherGenerators() {
    if (othersForgotten_.exchange(true)) return;
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        const bool generatorFolder =
            name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
        if (!generatorFolder || name == GeneratorId() || !entry.is_directory(error)) continue;
        // Only the files this cache writes go; a folder with anything else in it stays.
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path(), error)) {
            const std::string extension = file.path().extension().string();
            if (extension == ".pic" || extension == ".scratch") fs::remove(file.path(), error);
        }
        fs::remove(entry.path(), error);
    }
}

Picture PictureCache::Read(const std::string& key, Holding holding) const {
    const std::string path = PathOf(key);
    if (path.empty()) return nullptr;
    // Whatever lies at the path is opened without waiting (a FIFO would wait for a writer for
    // ever) and trusted only when it is a file.
    OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Fd() < 0) return nullptr;
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "tethrix studio: the kept picture %s is not a file; it is made anew\n", path.c_str());
        return nullptr;
    }
    const std::string fullKey = FullKey(key);
    std::vector<uint8_t> header(sizeof kMagic + 4 + fullKey.size() + 16);
    const bool headed = ReadAt(file.Fd(), 0, header.data(), header.size()) &&
                        std::memcmp(header.data(), kMagic, sizeof kMagic) == 0 &&
                        Platform::LoadLittle32(&header[sizeof kMagic]) == fullKey.size() &&
                        std::memcmp(&header[sizeof kMagic + 4], fullKey.data(), fullKey.size()) == 0;
    const uint64_t size = headed ? Platform::LoadLittle64(&header[header.size() - 16]) : 0;
    const bool sized = headed && size <= kLargestPicture && static_cast<uint64_t>(info.st_size) == header.size() + size;
    // The bytes are checked against the hash: all of them in memory, or a piece at a time.
    Picture picture;
    BytesHash hash(size);
    if (sized && holding == Holding::kInMemory) {
        std::vector<uint8_t> bytes(size);
        if (ReadAt(file.Fd(), header.size(), bytes.data(), bytes.size())) {
            hash.Add(bytes.data(), bytes.size());
            picture = std::make_shared<PictureBytes>(std::move(bytes));
        }
    } else if (sized) {
        std::vector<uint8_t> piece(std::min<uint64_t>(size, kCheckPiece));
        uint64_t done = 0;
        for (size_t length = 0; done < size; done += length) {
            length = static_cast<size_t>(std::min<uint64_t>(piece.size(), size - done));
            if (!ReadAt(file.Fd(), header.size() + done, piece.data(), length)) break;
            hash.Add(piece.data(), length);
        }
        if (done == size) picture = std::make_shared<PictureBytes>(file.Release(), header.size(), size);
    }
    if (!picture || hash.Value() != Platform::LoadLittle64(&header[header.size() - 8])) {
        std::fprintf(stderr, "tethrix studio: the kept picture %s is damaged; it is made anew\n", path.c_str());
        return nullptr;
    }
    return picture;
}

void PictureCache::Keep(const std::string& key, const std::vector<uint8_t>& bytes) {
    const std::string path = PathOf(key);
    if (path.empty()) return;
    if (!MakeFolders(GeneratorFolder())) {
        ReportCannotKeep(folder_, errno);
        return;
    }
    // Pictures of other generators would never be read again: a new picture makes room for
    // its own kind.
    ForgetOtherGenerators();
    const std::string fullKey = FullKey(key);
    std::vector<uint8_t> header(kMagic, kMagic + sizeof kMagic);
    Platform::AppendLittle32(header, uint32_t(fullKey.size()));
    header.insert(header.end(), fullKey.begin(), fullKey.end());
    Platform::AppendLittle64(header, bytes.size());
    Platform::AppendLittle64(header, HashOf(bytes));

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

Picture PictureCache::Get(const std::string& key, const PictureMaker& make, Holding holding) {
    if (Picture kept = Read(key, holding)) return kept;
    std::vector<uint8_t> made = make();
    Keep(key, made);
    return std::make_shared<PictureBytes>(std::move(made));
}

std::vector<Picture> PictureCache::GetAll(const std::vector<PictureRequest>& requests, Holding holding) {
    std::vector<Picture> pictures(requests.size());
    std::vector<size_t> missing;
    for (size_t i = 0; i < requests.size(); ++i) {
        if (!(pictures[i] = Read(requests[i].key, holding))) missing.push_back(i);
    }
    if (missing.empty()) return pictures;
    std::atomic<size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto work = [&] {
        for (size_t taken = next.fetch_add(1); taken < missing.size(); taken = next.fetch_add(1)) {
            const PictureRequest& request = requests[missing[taken]];
            try {
                std::vector<uint8_t> made = request.make();
                Keep(request.key, made);
                pictures[missing[taken]] = std::make_shared<PictureBytes>(std::move(made));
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
