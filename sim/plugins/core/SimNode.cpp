#include "sim/plugins/core/SimNode.h"

#include <algorithm>
#include <cstring>

#include "sim/simraw/SimCompanions.h"

namespace qlnxsim {

std::shared_ptr<SimNode> SimNode::MakeFolder(std::string name) {
    return std::shared_ptr<SimNode>(new SimNode(std::move(name), true));
}

std::shared_ptr<SimNode> SimNode::MakeFile(std::string name, std::vector<uint8_t> bytes) {
    auto node = std::shared_ptr<SimNode>(new SimNode(std::move(name), false));
    node->bytes_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return node;
}

std::shared_ptr<SimNode> SimNode::MakeComputedFile(std::string name, uint64_t size, uint32_t seed) {
    auto node = std::shared_ptr<SimNode>(new SimNode(std::move(name), false));
    node->computedSize_ = size;
    node->seed_ = seed;
    return node;
}

std::shared_ptr<SimNode> SimNode::MakePictureFile(std::string name, simcache::Picture picture) {
    auto node = std::shared_ptr<SimNode>(new SimNode(std::move(name), false));
    node->picture_ = std::move(picture);
    return node;
}

uint64_t SimNode::Size() const {
    if (folder_) return 0;
    if (picture_) return picture_->Size();
    return bytes_ ? bytes_->size() : computedSize_;
}

bool SimNode::CopyOut(uint64_t offset, uint64_t count, uint8_t* out) const {
    if (picture_) return picture_->CopyOut(offset, count, out);
    if (bytes_) {
        std::memcpy(out, bytes_->data() + offset, count);
        return true;
    }
    for (uint64_t i = 0; i < count; ++i) out[i] = simraw::SimCompanions::OpaqueByte(offset + i, seed_);
    return true;
}

std::shared_ptr<SimNode> SimNode::Child(const std::string& name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void SimNode::AddChild(const std::shared_ptr<SimNode>& child) {
    child->parent_ = weak_from_this();
    child->detached_ = false;
    children_.push_back(child);
}

bool SimNode::RemoveChild(const SimNode* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return false;
    (*it)->detached_ = true;
    children_.erase(it);
    return true;
}

std::string SimNode::Path() const {
    const auto parent = Parent();
    if (!parent) return "/";
    const std::string up = parent->Path();
    return (up == "/" ? std::string() : up) + "/" + name_;
}

}  // namespace qlnxsim
