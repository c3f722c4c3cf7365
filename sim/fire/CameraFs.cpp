#include "sim/fire/CameraFs.h"

#include <strings.h>
#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/CameraPath.h"
#include "sim/fire/PropertyStore.h"

namespace simfire {
namespace {

using firegen::CameraFsNode;

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

uint32_t CountFiles(const CameraFsNode& node) {
    uint32_t n = 0;
    for (const auto& c : node.children) n += c.folder ? CountFiles(c) : 1;
    return n;
}

CameraFsNode* Child(CameraFsNode& folder, const std::string& name) {
    for (auto& c : folder.children)
        if (SameName(c.name, name)) return &c;
    return nullptr;
}

}  // namespace

CameraFs::CameraFs(CameraFsNode root) : root_(std::move(root)) { root_.folder = true; }

bool CameraFs::Parts(const std::string& path, std::vector<std::string>* parts) const {
    std::vector<std::string> all = Platform::CameraPathParts(path);
    if (all.empty() || !SameName(all[0], root_.name)) return false;
    parts->assign(all.begin() + 1, all.end());
    return true;
}

CameraFsNode* CameraFs::Find(const std::string& path, CameraFsNode** parent) {
    std::vector<std::string> parts;
    if (!Parts(path, &parts)) return nullptr;
    CameraFsNode* node = &root_;
    CameraFsNode* up = nullptr;
    for (const auto& part : parts) {
        if (!node->folder) return nullptr;
        up = node;
        node = Child(*node, part);
        if (!node) return nullptr;
    }
    if (parent) *parent = up;
    return node;
}

const CameraFsNode* CameraFs::Find(const std::string& path) const {
    return const_cast<CameraFs*>(this)->Find(path, nullptr);
}

uint64_t CameraFs::FileSize(const CameraFsNode& file) {
    return file.stored ? file.stored->Size() : file.content.size();
}

bool CameraFs::Materialise(CameraFsNode& file) {
    if (!file.stored) return true;
    std::vector<uint8_t> bytes(FileSize(file));
    if (!file.stored->Read(0, bytes.size(), bytes.data())) return false;
    file.content = std::move(bytes);
    file.stored = nullptr;
    return true;
}

std::vector<uint8_t> CameraFs::Record(const CameraFsNode& node) {
    std::vector<uint8_t> r(32, 0);
    std::memcpy(r.data(), node.name.data(), std::min<size_t>(node.name.size(), 16));
    uint32_t size = node.folder ? uint32_t(Listing(node).size()) : uint32_t(FileSize(node));
    if (node.sizeOverride) size = *node.sizeOverride;
    Platform::StoreBig32(&r[16], node.time);
    Platform::StoreBig32(&r[20], size);
    Platform::StoreBig32(&r[24], node.flags);
    Platform::StoreBig32(&r[28], node.fourth);
    return r;
}

std::vector<uint8_t> CameraFs::Listing(const CameraFsNode& folder) {
    std::vector<uint8_t> out;
    for (const auto& c : folder.children) {
        std::vector<uint8_t> r = Record(c);
        out.insert(out.end(), r.begin(), r.end());
    }
    out.resize(out.size() + folder.listingPad, 0);
    return out;
}

uint32_t CameraFs::Contents(const std::string& path, std::vector<uint8_t>* bytes) const {
    if (Platform::CameraPathParts(path).empty()) {
        *bytes = Record(root_);
        return 0;
    }
    const CameraFsNode* node = Find(path);
    if (!node) return kCodeNotFound;
    if (node->folder) {
        *bytes = Listing(*node);
    } else if (node->stored) {
        bytes->assign(FileSize(*node), 0);
        if (!node->stored->Read(0, bytes->size(), bytes->data())) return kCodeRefused;
    } else {
        *bytes = node->content;
    }
    return 0;
}

uint32_t CameraFs::ReadRange(const std::string& path, uint32_t offset, uint32_t length,
                             std::vector<uint8_t>* bytes) const {
    const CameraFsNode* node = Platform::CameraPathParts(path).empty() ? nullptr : Find(path);
    std::vector<uint8_t> built;
    const std::vector<uint8_t>* whole = nullptr;
    if (node && !node->folder) {
        whole = &node->content;
    } else {
        // The root record and folder listings are small: build them whole.
        if (const uint32_t code = Contents(path, &built)) return code;
        whole = &built;
    }
    const uint64_t size = node && !node->folder ? FileSize(*node) : whole->size();
    // Hosts ask for whole quadlets, so the tail of an object of any size reads with a zero pad.
    const uint64_t end = uint64_t(offset) + length;
    if (end > ((size + 3) & ~uint64_t(3))) return kCodePastEnd;
    const size_t available = offset < size ? size_t(std::min<uint64_t>(end, size) - offset) : 0;
    bytes->assign(length, 0);
    if (available == 0) return 0;
    // A file stored elsewhere that no longer gives its bytes fails the read, never gives others.
    if (node && node->stored) return node->stored->Read(offset, available, bytes->data()) ? 0 : kCodeRefused;
    std::copy_n(whole->begin() + offset, available, bytes->begin());
    return 0;
}

uint32_t CameraFs::WriteFile(const std::string& path, uint32_t offset, const std::vector<uint8_t>& bytes) {
    CameraFsNode* node = Find(path, nullptr);
    if (!node || node->folder) return kCodeNotFound;
    if (!Materialise(*node)) return kCodeRefused;
    const size_t end = size_t(offset) + bytes.size();
    if (node->content.size() < end) node->content.resize(end, 0);
    std::copy(bytes.begin(), bytes.end(), node->content.begin() + offset);
    return 0;
}

uint32_t CameraFs::Truncate(const std::string& path) {
    CameraFsNode* node = Find(path, nullptr);
    if (!node || node->folder) return kCodeNotFound;
    node->content.clear();
    node->stored = nullptr;
    return 0;
}

uint32_t CameraFs::MakeFolder(const std::string& path) {
    std::vector<std::string> parts;
    if (!Parts(path, &parts) || parts.empty()) return kCodeNotFound;
    CameraFsNode* node = &root_;
    for (const auto& part : parts) {
        CameraFsNode* next = Child(*node, part);
        if (!next) {
            CameraFsNode folder;
            folder.name = part;
            folder.folder = true;
            folder.time = 1000000000;
            node->children.push_back(std::move(folder));
            next = &node->children.back();
        } else if (!next->folder) {
            return kCodeRefused;
        }
        node = next;
    }
    return 0;
}

uint32_t CameraFs::Rename(const std::string& path, const std::string& newName) {
    CameraFsNode* parent = nullptr;
    CameraFsNode* node = Find(path, &parent);
    if (!node || !parent) return kCodeNotFound;
    if (newName.empty() || newName.size() > 16 || newName.find(Platform::kCameraPathSeparator) != std::string::npos)
        return kCodeRefused;
    CameraFsNode* clash = Child(*parent, newName);
    if (clash && clash != node) return kCodeRefused;
    node->name = newName;
    return 0;
}

uint32_t CameraFs::DeleteFile(const std::string& path) {
    CameraFsNode* parent = nullptr;
    CameraFsNode* node = Find(path, &parent);
    if (!node || !parent || node->folder) return kCodeNotFound;
    parent->children.erase(parent->children.begin() + (node - parent->children.data()));
    return 0;
}

uint32_t CameraFs::DeleteFolder(const std::string& path) {
    CameraFsNode* parent = nullptr;
    CameraFsNode* node = Find(path, &parent);
    if (!node || !parent || !node->folder) return kCodeNotFound;
    if (!node->children.empty()) return kCodeRefused;
    parent->children.erase(parent->children.begin() + (node - parent->children.data()));
    return 0;
}

void CameraFs::PutFile(const std::string& path, std::vector<uint8_t> content, uint32_t time) {
    std::vector<std::string> parts;
    if (!Parts(path, &parts) || parts.empty()) return;
    const std::string name = parts.back();
    std::string folder = root_.name;
    for (size_t i = 0; i + 1 < parts.size(); ++i) folder += "\\" + parts[i];
    if (parts.size() > 1) MakeFolder(folder);
    CameraFsNode* dir = Find(folder, nullptr);
    if (!dir) return;
    CameraFsNode* file = Child(*dir, name);
    if (!file) {
        dir->children.push_back(CameraFsNode{});
        file = &dir->children.back();
        file->name = name;
    }
    file->folder = false;
    file->time = time;
    file->content = std::move(content);
    file->stored = nullptr;
}

bool CameraFs::EmptyFolder(const std::string& path) {
    CameraFsNode* node = Find(path, nullptr);
    if (!node || !node->folder) return false;
    std::erase_if(node->children, [](const CameraFsNode& c) { return !c.folder; });
    for (auto& c : node->children) EmptyFolder(path + "\\" + c.name);
    return true;
}

bool CameraFs::RemoveTree(const std::string& path) {
    CameraFsNode* parent = nullptr;
    CameraFsNode* node = Find(path, &parent);
    if (!node || !parent) return false;
    parent->children.erase(parent->children.begin() + (node - parent->children.data()));
    return true;
}

bool CameraFs::Exists(const std::string& path) const {
    return Platform::CameraPathParts(path).empty() || Find(path) != nullptr;
}

uint32_t CameraFs::FileCount(const std::string& path) const {
    const CameraFsNode* node = Find(path);
    return node && node->folder ? CountFiles(*node) : 0;
}

}  // namespace simfire
