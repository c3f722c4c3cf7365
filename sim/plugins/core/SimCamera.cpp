#include "sim/plugins/core/SimCamera.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "sim/simraw/SimRawPresets.h"
#include "sim/studio/BusTime.h"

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
    : id_(id),
      family_(family),
      name_(setup.name),
      model_(family.model),
      firmware_(setup.firmware.empty() ? family.firmware : setup.firmware),
      preset_(setup.preset.empty() ? family.preset : setup.preset),
      pictureWidth_(setup.width > 0 ? setup.width : simraw::SimRawPresets::SensorSize(preset_).width),
      pictureHeight_(setup.height > 0 ? setup.height : simraw::SimRawPresets::SensorSize(preset_).height),
      cardFull_(setup.cardFull),
      onDemand_{setup.unplugAtShutter, setup.unplugAfterBytes, 0, setup.busyCommands},
      clockRuns_(setup.clockRuns),
      clockMark_(std::chrono::steady_clock::now()),
      bytesPerSecond_(setup.bytesPerSecond.value_or(0)) {
    auto& p = properties_;
    p.push_back(SimProperty::Group("Storage", "Storage"));
    p.push_back(SimProperty::Integer("storageCardsPresent", 0, 2, setup.cards).ReadOnly().Label("Cards present"));
    p.push_back(SimProperty::List("storageCard", {"CARD0", "CARD1"}, 0).Label("Card for new pictures"));
    // a DCF body names the folder by its path below the card, the others by its name
    p.push_back(SimProperty::Text("storageFolderName", 31, Dcf() ? "\\DCIM\\100TLX" : "100TLX")
                    .Label("Picture folder")
                    .Tip("The card folder that new pictures go to"));
    p.push_back(
        SimProperty::OnOff("saveEnable", setup.saveEnable).Label("Save to card").Tip("Keep new pictures on the card"));
    p.push_back(SimProperty::Integer("maxMemoryImages", 1, 16, setup.maxMemoryImages)
                    .Label("Pictures in memory")
                    .Tip("Pictures the camera's memory holds before it refuses the next"));
    p.push_back(SimProperty::List("memoryFileType", {"DCR", "JPG"}, setup.memoryFileType == "JPG" ? 1 : 0)
                    .Label("Memory file type"));
    if (setup.hasFastPreview)
        p.push_back(SimProperty::OnOff("enableFastPreview", setup.fastPreview).Label("Fast preview"));
    p.push_back(SimProperty::Group("Camera", "Camera"));
    // the camera's local wall-clock time in seconds since 1970, as the computer writes it when it
    // synchronises the clock; it starts at a fixed time and runs from what was last set
    p.push_back(SimProperty::Integer("clockSec", 0, INT32_MAX, kClockStart).Label("Camera clock"));
    p.push_back(
        SimProperty::Text("serialString", 15, "SIM" + std::to_string(1000 + id)).ReadOnly().Label("Serial number"));
    p.push_back(SimProperty::NoValue("resetCounters").Label("Reset counters"));
    p.push_back(SimProperty::List("isoSpeed", {"50", "100", "200", "400", "800", "1600"}, 1).Label("ISO"));
    // a span of time in seconds, which the camera gives the second kind of integer
    p.push_back(SimProperty::Integer("autoOffDelay", 10, 604800, 600, QLNX_TYPE_RANGE2B)
                    .Label("Power off after")
                    .Tip("Idle time after which the camera switches itself off"));
    p.push_back(SimProperty::Integer("serviceLevel", 0, 9, 0).Hidden().Label("Service level"));
    if (family.kind == FamilyKind::Gen4Body) p.push_back(SimProperty::OnOff("dcfSystem", true).Label("DCF folders"));
    if (family.kind == FamilyKind::OmniBack)
        p.push_back(SimProperty::List("longExposure", {"Off", "On"}, 0).Label("Long exposure"));

    root_ = SimNode::MakeFolder("");
    root_->AddChild(SimNode::MakeFolder("MEMORY"));
    std::vector<std::shared_ptr<SimNode>> added, removed;
    SyncCards(added, removed);
}

void SimCamera::SyncClock() {
    SimProperty* clock = Find("clockSec");
    if (!clock || !clockRuns_) return;
    const auto now = std::chrono::steady_clock::now();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - clockMark_).count();
    if (seconds <= 0) return;
    clockMark_ += std::chrono::seconds(seconds);
    AdvanceClock(static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX)));
}

void SimCamera::ClockWasSet() { clockMark_ = std::chrono::steady_clock::now(); }

void SimCamera::AdvanceClock(int32_t seconds) {
    SimProperty* clock = Find("clockSec");
    if (!clock) return;
    const int64_t next = std::min<int64_t>(int64_t(clock->IntValue()) + seconds, INT32_MAX);
    clock->SetFromCamera(std::to_string(next));
}

std::string SimCamera::ClockText() {
    SyncClock();
    const time_t seconds = IntOf("clockSec");
    struct tm parts {};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &parts);
    return text;
}

void SimCamera::SetClockToHostTime() {
    SimProperty* clock = Find("clockSec");
    if (!clock) return;
    const time_t now = std::time(nullptr);
    struct tm local {};
    const int64_t seconds = localtime_r(&now, &local) != nullptr ? int64_t(now) + local.tm_gmtoff : int64_t(now);
    clock->SetFromCamera(std::to_string(std::clamp<int64_t>(seconds, 0, INT32_MAX)));
    clockMark_ = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point SimCamera::ReadEnds(uint64_t bytes, std::chrono::steady_clock::time_point asked) {
    if (bytesPerSecond_ == 0) return asked;
    // The data crosses once the read is asked for and the bus is free, at the camera's rate and
    // never faster: the host's time between reads leaves the bus idle, however short. The camera
    // may fill its buffer from its card meanwhile, but that brings no data across the bus sooner.
    // Rounded up to the nanosecond, so that no run of small reads gains the parts of one.
    busFree_ = std::max(busFree_, asked);
    busFree_ += std::chrono::nanoseconds(simscene::BusNanoseconds(bytes, bytesPerSecond_));
    return busFree_;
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

void SimCamera::SyncCards(std::vector<std::shared_ptr<SimNode>>& added,
                          std::vector<std::shared_ptr<SimNode>>& removed) {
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
