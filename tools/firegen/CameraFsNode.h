#pragma once
// One record of a simulated camera's file tree.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace firegen {

constexpr uint32_t kFlagHidden = 0x1;     // bit 0: left out of lists
constexpr uint32_t kFlagAttribute = 0x2;  // bit 1: the record's attribute
constexpr uint32_t kFlagResource = 0x4;   // bit 2: a "resource.frk" folder, left out of lists

struct CameraFsNode {
    std::string name;  // up to 16 bytes; exactly 16 are written without a NUL
    bool folder = false;
    uint32_t time = 0;  // unsigned seconds since 1970
    uint32_t flags = 0;
    uint32_t fourth = 0;
    std::vector<uint8_t> content;          // files
    std::vector<CameraFsNode> children;    // folders
    std::optional<uint32_t> sizeOverride;  // record size other than the real one
    uint32_t listingPad = 0;               // extra bytes after a folder's listing
};

}  // namespace firegen
