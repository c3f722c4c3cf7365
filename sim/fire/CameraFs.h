#pragma once
// The simulated camera's file tree. Camera paths are '\'-separated and start with the
// root's name (the storage prefix): "TLX00042\MEMORY\IMG_0001.TIF". A leading '\' is allowed;
// names compare without regard to case. Listings are the children's 32-byte big-endian
// records, hidden ones included (hiding is the host's business).
// A file's bytes are its node's content, or lie elsewhere (firegen::StoredBytes: a large picture
// kept in a file of the host) and are read as the host asks for them; a write to such a file
// takes its bytes in first. A file whose stored bytes cannot be had answers 0x220000.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/firegen/CameraFsNode.h"

namespace simfire {

class CameraFs {
public:
    explicit CameraFs(firegen::CameraFsNode root);

    const std::string& RootName() const { return root_.name; }
    // The whole tree, as a camera that leaves the bus takes it along.
    const firegen::CameraFsNode& Root() const { return root_; }

    // What an Open of `path` binds: "" gives the root record, the prefix the root listing,
    // a folder its listing, a file its content. 0x70000 for an unknown path.
    uint32_t Contents(const std::string& path, std::vector<uint8_t>* bytes) const;
    // The bytes [offset, offset + length) of what an Open of `path` binds, copying only
    // those (a file may be large): 0, 0x70000 for an unknown path, 0x120000 past the end
    // of the object rounded up to a quadlet (the pad reads as zero).
    uint32_t ReadRange(const std::string& path, uint32_t offset, uint32_t length, std::vector<uint8_t>* bytes) const;
    // Writes at `offset` (zero-filling a gap; a write may extend the file). 0x70000 when
    // the path is no file.
    uint32_t WriteFile(const std::string& path, uint32_t offset, const std::vector<uint8_t>& bytes);

    // Empties a file (0x70000 when the path is no file).
    uint32_t Truncate(const std::string& path);
    uint32_t MakeFolder(const std::string& path);
    uint32_t Rename(const std::string& path, const std::string& newName);
    uint32_t DeleteFile(const std::string& path);
    // 0x70000 for a file or a missing path, 0x220000 when not empty.
    uint32_t DeleteFolder(const std::string& path);
    // Adds or replaces a file; creates missing folders.
    void PutFile(const std::string& path, std::vector<uint8_t> content, uint32_t time);
    // Removes every file below the folder (folders stay); false when it is missing.
    bool EmptyFolder(const std::string& path);
    // Removes a node with everything below it; false when it is missing or the root.
    bool RemoveTree(const std::string& path);
    bool Exists(const std::string& path) const;
    // The number of files below a folder (recursively).
    uint32_t FileCount(const std::string& path) const;

    // The 32-byte record of a node and a folder's listing.
    static std::vector<uint8_t> Record(const firegen::CameraFsNode& node);
    static std::vector<uint8_t> Listing(const firegen::CameraFsNode& folder);

private:
    static uint64_t FileSize(const firegen::CameraFsNode& file);
    // A file stored elsewhere takes its bytes into its content; false when they cannot be had.
    static bool Materialise(firegen::CameraFsNode& file);
    // The node at a path below the prefix, or nullptr; `parent` gets its folder.
    firegen::CameraFsNode* Find(const std::string& path, firegen::CameraFsNode** parent = nullptr);
    const firegen::CameraFsNode* Find(const std::string& path) const;
    // The path's parts after the prefix; false when it does not start with the prefix.
    bool Parts(const std::string& path, std::vector<std::string>* parts) const;

    firegen::CameraFsNode root_;
};

}  // namespace simfire
