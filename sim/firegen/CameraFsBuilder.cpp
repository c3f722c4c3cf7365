#include "sim/firegen/CameraFsBuilder.h"

#include <algorithm>
#include <stdexcept>

#include "platform/CameraPath.h"

namespace firegen {

CameraFsBuilder::CameraFsBuilder(std::string rootName) {
    root_.name = std::move(rootName);
    root_.folder = true;
    root_.time = 1000000000;
}

CameraFsBuilder CameraFsBuilder::Typical(std::string rootName) {
    CameraFsBuilder b(std::move(rootName));
    b.File("FIRMWARE\\FW0302.BIN", PatternBytes(4096, 1));
    b.File("IMAGER\\IMAGER.IF", PatternBytes(2048, 2));
    b.Folder("PROPERTY");
    b.Folder("MEMORY");
    b.Folder("CARD0");
    return b;
}

CameraFsNode& CameraFsBuilder::NodeAt(const std::string& path, bool createFolders) {
    CameraFsNode* node = &root_;
    for (const std::string& part : Platform::CameraPathParts(path)) {
        auto it = std::find_if(node->children.begin(), node->children.end(),
                               [&](const CameraFsNode& c) { return c.name == part; });
        if (it == node->children.end()) {
            if (!createFolders) throw std::invalid_argument("no such camera path: " + path);
            CameraFsNode folder;
            folder.name = part;
            folder.folder = true;
            folder.time = 1000000000;
            node->children.push_back(std::move(folder));
            node = &node->children.back();
        } else {
            node = &*it;
        }
    }
    return *node;
}

CameraFsBuilder& CameraFsBuilder::Folder(const std::string& path, uint32_t flags) {
    NodeAt(path, true).flags = flags;
    return *this;
}

CameraFsBuilder& CameraFsBuilder::File(const std::string& path, std::vector<uint8_t> content, uint32_t time,
                                       uint32_t flags) {
    std::vector<std::string> parts = Platform::CameraPathParts(path);
    if (parts.empty()) throw std::invalid_argument("empty camera path");
    const std::string name = parts.back();
    parts.pop_back();
    std::string parent;
    for (const auto& p : parts) parent += p + "\\";
    CameraFsNode& folder = NodeAt(parent, true);
    CameraFsNode file;
    file.name = name;
    file.time = time;
    file.flags = flags;
    file.content = std::move(content);
    folder.children.push_back(std::move(file));
    return *this;
}

CameraFsBuilder& CameraFsBuilder::File(const std::string& path, std::shared_ptr<const StoredBytes> stored,
                                       uint32_t time) {
    File(path, std::vector<uint8_t>(), time);
    // The file just added is the last child of its folder.
    std::vector<std::string> parts = Platform::CameraPathParts(path);
    parts.pop_back();
    std::string parent;
    for (const auto& part : parts) parent += part + "\\";
    NodeAt(parent, false).children.back().stored = std::move(stored);
    return *this;
}

CameraFsBuilder& CameraFsBuilder::ImageWithCompanion(const std::string& folder, const std::string& name,
                                                     std::vector<uint8_t> content, std::vector<uint8_t> companion) {
    File(folder + "\\" + name, std::move(content));
    Folder(folder + "\\resource.frk", kFlagResource);
    File(folder + "\\resource.frk\\" + name, std::move(companion));
    return *this;
}

CameraFsBuilder& CameraFsBuilder::SizeOverride(const std::string& path, uint32_t size) {
    NodeAt(path, false).sizeOverride = size;
    return *this;
}

CameraFsBuilder& CameraFsBuilder::ListingPad(const std::string& folder, uint32_t bytes) {
    NodeAt(folder, false).listingPad = bytes;
    return *this;
}

CameraFsBuilder& CameraFsBuilder::Time(const std::string& path, uint32_t time) {
    NodeAt(path, false).time = time;
    return *this;
}

std::vector<uint8_t> PatternBytes(uint32_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

}  // namespace firegen
