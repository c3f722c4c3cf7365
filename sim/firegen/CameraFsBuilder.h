#pragma once
// Builds a simulated camera's file tree. Paths use '\' and start below the root.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/firegen/CameraFsNode.h"

namespace firegen {

class CameraFsBuilder {
public:
    // An empty tree whose root record carries `rootName` (the storage prefix).
    explicit CameraFsBuilder(std::string rootName = "TLX00042");

    // The usual layout: FIRMWARE (one .BIN), IMAGER (one .IF), PROPERTY (empty; the
    // property file is added by the camera), MEMORY, CARD0.
    static CameraFsBuilder Typical(std::string rootName = "TLX00042");

    CameraFsBuilder& Folder(const std::string& path, uint32_t flags = 0);
    CameraFsBuilder& File(const std::string& path, std::vector<uint8_t> content, uint32_t time = 1000000000,
                          uint32_t flags = 0);
    // A file whose bytes lie elsewhere, read as they are asked for.
    CameraFsBuilder& File(const std::string& path, std::shared_ptr<const StoredBytes> stored,
                          uint32_t time = 1000000000);
    // An image with its "resource.frk" companion under the same name.
    CameraFsBuilder& ImageWithCompanion(const std::string& folder, const std::string& name,
                                        std::vector<uint8_t> content, std::vector<uint8_t> companion);
    CameraFsBuilder& SizeOverride(const std::string& path, uint32_t size);
    CameraFsBuilder& ListingPad(const std::string& folder, uint32_t bytes);
    CameraFsBuilder& Time(const std::string& path, uint32_t time);

    const CameraFsNode& Root() const { return root_; }
    CameraFsNode Build() const& { return root_; }
    // The tree itself, for a builder that is done: real-size files are megabytes.
    CameraFsNode Build() && { return std::move(root_); }

private:
    CameraFsNode& NodeAt(const std::string& path, bool createFolders);

    CameraFsNode root_;
};

// The bytes of a simple pattern file of `size` bytes (seeded).
std::vector<uint8_t> PatternBytes(uint32_t size, uint32_t seed);

}  // namespace firegen
