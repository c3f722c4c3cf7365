#pragma once
// The simulated studio's pictures at their real size (the IEEE-1394 cameras' test charts, the
// plug-in cameras' raw files) take a moment each to make. They are made once and kept in the
// user's cache folder ($XDG_CACHE_HOME/tethrix/pictures, else ~/.cache/tethrix/pictures), each
// under a key that names everything its bytes depend on; the identity of the generators' sources
// is part of every key, so a changed generator never meets the pictures of an earlier one.
//
// A kept picture is one file, in a folder named after the generators' identity (the folders of
// other generators are removed when this one keeps a picture): a header with the whole key, the
// picture's size and a hash of its bytes, then the bytes. It is written to a scratch file and renamed into place, so
// that a reader (of this process or another) sees a whole file or none, and it is checked when read: a damaged one is
// reported on stderr and made anew, as is anything at its path that is not a file (a FIFO there is never waited for).
// A folder that cannot be written only costs the time of making the pictures again.
//
// A picture comes into memory whole, or stays in its kept file, open, whose bytes are read as
// a client asks for them: a studio's first pictures are tens of megabytes that nobody may read.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace simcache {

// The bytes of a picture: in memory, or in its kept file.
class PictureBytes {
public:
    explicit PictureBytes(std::vector<uint8_t> bytes);
    // The `size` bytes at `offset` of an open kept file, whose descriptor it takes over.
    PictureBytes(int fd, uint64_t offset, uint64_t size);
    ~PictureBytes();
    PictureBytes(const PictureBytes&) = delete;
    PictureBytes& operator=(const PictureBytes&) = delete;

    uint64_t Size() const { return size_; }
    // Copies the bytes [offset, offset + count) (within the picture) to `out`; false when its
    // kept file no longer gives them.
    bool CopyOut(uint64_t offset, uint64_t count, uint8_t* out) const;
    // The picture as a vector of its own: moved out of memory (the picture is empty after), or
    // read from its kept file (empty when the file no longer gives it whole).
    std::vector<uint8_t> TakeBytes();

private:
    std::vector<uint8_t> bytes_;
    int fd_ = -1;
    uint64_t offset_ = 0;
    uint64_t size_ = 0;
};

using Picture = std::shared_ptr<PictureBytes>;
using PictureMaker = std::function<std::vector<uint8_t>()>;

struct PictureRequest {
    std::string key;
    PictureMaker make;
};

// Where a kept picture is read to.
enum class Holding {
    kInMemory,   // whole, as it is needed at once
    kInItsFile,  // left in its file, open, and read as asked for
};

class PictureCache {
public:
    // Keeps its pictures in `folder` (made when missing); an empty folder keeps none.
    explicit PictureCache(std::string folder);

    // The cache of the user's cache folder; one that keeps nothing when neither variable names
    // an absolute folder.
    static PictureCache& User();
    // $XDG_CACHE_HOME/tethrix/pictures when XDG_CACHE_HOME is absolute, else
    // $HOME/.cache/tethrix/pictures; empty when neither is.
    static std::string UserFolder();
    // The identity of the generators' sources and of the compiler that built them.
    static const char* GeneratorId();

    // The picture kept under `key`, else what `make` gives, which is then kept.
    Picture Get(const std::string& key, const PictureMaker& make, Holding holding = Holding::kInMemory);
    // The pictures of the requests, in their order; those not kept yet are made side by side
    // on a few threads. An exception of a maker reaches the caller once every thread ended.
    std::vector<Picture> GetAll(const std::vector<PictureRequest>& requests, Holding holding = Holding::kInMemory);

    const std::string& Folder() const { return folder_; }
    // The file that keeps the picture of `key` (empty without a folder).
    std::string PathOf(const std::string& key) const;

private:
    Picture Read(const std::string& key, Holding holding) const;
    void Keep(const std::string& key, const std::vector<uint8_t>& bytes);
    std::string FullKey(const std::string& key) const;
    // The folder of this build's generators: the pictures of other ones lie beside it.
    std::string GeneratorFolder() const;
    // Removes the pictures of other generators, once.
    void ForgetOtherGenerators();

    std::string folder_;
    std::atomic<bool> othersForgotten_{false};
};

}  // namespace simcache
