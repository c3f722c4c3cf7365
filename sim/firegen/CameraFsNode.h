#pragma once
// One record of a simulated camera's file tree.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace firegen {

// The bytes of a file that lie elsewhere (a large picture kept in a file of the host), read as
// they are asked for.
class StoredBytes {
public:
    virtual ~StoredBytes() = default;
    virtual uint64_t Size() const = 0;
    // Copies [offset, offset + count) to `out`; false when the bytes cannot be had.
    virtual bool Read(uint64_t offset, uint64_t count, uint8_t* out) const = 0;
};

constexpr uint32_t kFlagHidden = 0x1;     // bit 0: left out of lists
constexpr uint32_t kFlagAttribute = 0x2;  // bit 1: the record's attribute
constexpr uint32_t kFlagResource = 0x4;   // bit 2: a "resource.frk" folder, left out of lists

struct CameraFsNode {
    std::string name;  // up to 16 bytes; exactly 16 are written without a NUL
    bool folder = false;
    uint32_t time = 0;  // unsigned seconds since 1970
    uint32_t flags = 0;
    uint32_t fourth = 0;
    std::vector<uint8_t> content;               // files
    std::shared_ptr<const StoredBytes> stored;  // a file's bytes in place of `content`, when set
    std::vector<CameraFsNode> children;         // folders
    std::optional<uint32_t> sizeOverride;       // record size other than the real one
    uint32_t listingPad = 0;                    // extra bytes after a folder's listing
};

}  // namespace firegen
