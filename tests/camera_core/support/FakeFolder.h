#pragma once
// A card folder with a fixed list of sub-folders, for the folder base and the camera base.
#include <cstdint>
#include <string>
#include <vector>

#include "camera_core/AbstractFolder.h"

namespace coretest {

class FakeFolder : public TethrixCore::AbstractFolder {
public:
    FakeFolder(std::string name, std::string path) : AbstractFolder(std::move(name), std::move(path)) {}

    void DeleteContents(int32_t index) override { deleted.push_back(index); }
    void GetFirstFolder(OrxRef<TethrixCore::AbstractFolder>& folder) override {
        walk_ = 0;
        GetNextFolder(folder);
    }
    void GetNextFolder(OrxRef<TethrixCore::AbstractFolder>& folder) override {
        folder = walk_ < children.size() ? children[walk_++] : OrxRef<TethrixCore::AbstractFolder>();
    }

    std::vector<OrxRef<TethrixCore::AbstractFolder>> children;
    std::vector<int32_t> deleted;

private:
    size_t walk_ = 0;
};

}  // namespace coretest
