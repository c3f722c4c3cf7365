#pragma once
// One item of a simulated camera's tree: a folder, or a file that holds bytes or whose
// content is computed from a size and a seed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/studio/cache/PictureCache.h"

namespace qlnxsim {

// An attribute value a test put in place of the computed one (bad sizes, bad names).
struct SimAttributeOverride {
    int32_t type = 0;
    int32_t count = 0;
    std::vector<uint8_t> bytes;
};

class SimNode : public std::enable_shared_from_this<SimNode> {
public:
    static std::shared_ptr<SimNode> MakeFolder(std::string name);
    static std::shared_ptr<SimNode> MakeFile(std::string name, std::vector<uint8_t> bytes);
    static std::shared_ptr<SimNode> MakeComputedFile(std::string name, uint64_t size, uint32_t seed);
    // A file whose bytes are a picture of the studio's cache (read only, shared).
    static std::shared_ptr<SimNode> MakePictureFile(std::string name, simcache::Picture picture);

    const std::string& Name() const { return name_; }
    void Rename(std::string name) { name_ = std::move(name); }
    bool IsFolder() const { return folder_; }
    uint64_t Size() const;
    // Copies `count` bytes from `offset`; the caller has checked the range. False when a
    // picture's kept file no longer gives them.
    bool CopyOut(uint64_t offset, uint64_t count, uint8_t* out) const;

    std::shared_ptr<SimNode> Parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<SimNode>>& Children() const { return children_; }
    std::shared_ptr<SimNode> Child(const std::string& name) const;  // case-sensitive
    void AddChild(const std::shared_ptr<SimNode>& child);
    bool RemoveChild(const SimNode* child);
    bool Detached() const { return detached_; }

    // "/MEMORY/NAME.DCR" style path from the root (the root itself is "/").
    std::string Path() const;

    std::map<int32_t, SimAttributeOverride>& Overrides() { return overrides_; }
    int32_t OpenReaders() const { return openReaders_; }
    void AddReader(int32_t delta) { openReaders_ += delta; }

private:
    SimNode(std::string name, bool folder) : name_(std::move(name)), folder_(folder) {}

    std::string name_;
    bool folder_;
    bool detached_ = false;
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    simcache::Picture picture_;
    uint64_t computedSize_ = 0;
    uint32_t seed_ = 0;
    std::weak_ptr<SimNode> parent_;
    std::vector<std::shared_ptr<SimNode>> children_;
    std::map<int32_t, SimAttributeOverride> overrides_;
    int32_t openReaders_ = 0;
};

}  // namespace qlnxsim
