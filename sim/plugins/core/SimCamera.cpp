#include "sim/plugins/core/SimCamera.h"

#include <cstdint>

namespace qlnxsim {
namespace {

constexpr int32_t kClockStart = 1767268800;  // 2026-01-01 12:00:00

std::shared_ptr<SimNode> MakeCard(int32_t index, bool dcf) {
    auto card = SimNode::MakeFolder("CARD" + std::to_string(index));
    if (index == 0) {
        auto parent = card;
        if (dcf) {
            parent = SimNode::MakeFolder("DCIM");
            card->AddChild(parent);
        }
        parent->AddChild(SimNode::MakeFolder("100TLX"));
    }
    return card;
}

}  // namespace

SimCamera::SimCamera(int32_t id, const SimFamily& family, const SimCameraSetup& setup)
    : id_(id), family_(family), name_(setup.name), model_(family.model),
      firmware_(setup.firmware.empty() ? family.firmware : setup.firmware),
      preset_(setup.preset.empty() ? family.preset : setup.preset), cardFull_(setup.cardFull) {
    auto& p = properties_;
    p.push_back(SimProperty::Group("Storage", "Storage"));
    p.push_back(SimProperty::Integer("storageCardsPresent", 0, 2, setup.cards).ReadOnly());
    p.push_back(SimProperty::List("storageCard", {"CARD0", "CARD1"}, 0));
    // a DCF body names the folder by its path below the card, the others by its name
    p.push_back(SimProperty::Text("storageFolderName", 31, Dcf() ? "\\DCIM\\100TLX" : "100TLX")
                    .Tip("The card folder that new pictures go to"));
    p.push_back(SimProperty::OnOff("saveEnable", setup.saveEnable).Tip("Keep new pictures on the card"));
    p.push_back(SimProperty::Integer("maxMemoryImages", 1, 16, setup.maxMemoryImages)
                    .Tip("Pictures the camera's memory holds before it refuses the next"));
    p.push_back(SimProperty::List("memoryFileType", {"DCR", "JPG"}, setup.memoryFileType == "JPG" ? 1 : 0));
    if (setup.hasFastPreview) p.push_back(SimProperty::OnOff("enableFastPreview", setup.fastPreview));
    p.push_back(SimProperty::Group("Camera", "Camera"));
    // the camera's local wall-clock time in seconds since 1970, as the computer writes it when it
    // synchronises the clock; it starts at a fixed time and never follows the real clock
    p.push_back(SimProperty::Integer("clockSec", 0, INT32_MAX, kClockStart));
    p.push_back(SimProperty::Text("serialString", 15, "SIM" + std::to_string(1000 + id)).ReadOnly());
    p.push_back(SimProperty::NoValue("resetCounters"));
    p.push_back(SimProperty::Integer("isoRange", 50, 1600, 100, QLNX_TYPE_RANGE2B));
    p.push_back(SimProperty::Integer("serviceLevel", 0, 9, 0).Hidden());
    if (family.kind == FamilyKind::Gen4Body) p.push_back(SimProperty::OnOff("dcfSystem", true));
    if (family.kind == FamilyKind::OmniBack) p.push_back(SimProperty::List("longExposure", {"Off", "On"}, 0));

    root_ = SimNode::MakeFolder("");
    root_->AddChild(SimNode::MakeFolder("MEMORY"));
    std::vector<std::shared_ptr<SimNode>> added, removed;
    SyncCards(added, removed);
}

SimProperty* SimCamera::Find(const std::string& key) {
    for (auto& prop : properties_)
        if (prop.Key() == key) return &prop;
    return nullptr;
}

int32_t SimCamera::IntOf(const std::string& key) {
    const SimProperty* prop = Find(key);
    return prop ? prop->IntValue() : 0;
}

std::string SimCamera::TextOf(const std::string& key) {
    const SimProperty* prop = Find(key);
    if (!prop) return {};
    return prop->Type() == QLNX_TYPE_LIST ? prop->ListText() : prop->TextValue();
}

std::shared_ptr<SimNode> SimCamera::Resolve(const std::string& path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    std::shared_ptr<SimNode> node = root_;
    size_t start = 1;
    while (node && start < path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) return nullptr;
        node = node->Child(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
        if (start == path.size()) return nullptr;  // a trailing "/"
    }
    return node;
}

void SimCamera::SyncCards(std::vector<std::shared_ptr<SimNode>>& added, std::vector<std::shared_ptr<SimNode>>& removed) {
    const int32_t wanted = IntOf("storageCardsPresent");
    for (int32_t i = 0; i < 2; ++i) {
        auto existing = root_->Child("CARD" + std::to_string(i));
        if (i < wanted && !existing) {
            auto card = MakeCard(i, Dcf());
            root_->AddChild(card);
            added.push_back(card);
        } else if (i >= wanted && existing) {
            root_->RemoveChild(existing.get());
            removed.push_back(existing);
        }
    }
}

}  // namespace qlnxsim
