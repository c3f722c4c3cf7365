#include "tests/camera_core/support/FakeSdk.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace coretest {

namespace {

FakeSdk* current = nullptr;

std::string NameOf(const SdkSourceDescriptor& descriptor) {
    return std::string(descriptor.identification, strnlen(descriptor.identification, sizeof descriptor.identification));
}

}  // namespace

FakeSdk::FakeSdk() {
    if (current != nullptr) throw std::logic_error("one FakeSdk at a time");
    current = this;
    api_.DCOpenDriver = &FakeSdk::OpenDriver;
    api_.DCCloseDriver = &FakeSdk::CloseDriver;
    api_.DCFindFirstCamera = &FakeSdk::FindFirstCamera;
    api_.DCFindNextCamera = &FakeSdk::FindNextCamera;
    api_.DCOpenSource = &FakeSdk::OpenSource;
    api_.DCCloseSource = &FakeSdk::CloseSource;
    // What the later camera families call: scripted statuses, else "not offered".
#define FAKESDK_UNSERVED(name, ...)                                   \
    api_.name = [](__VA_ARGS__) -> int32_t {                          \
        int32_t status = DC_STATUS_NOT_SUPPORTED;                     \
        Self().Log(#name);                                            \
        Self().Scripted(#name, status);                               \
        return status;                                                \
    }
    FAKESDK_UNSERVED(DCCaptureImage, SdkSourceDescriptor*);
    FAKESDK_UNSERVED(DCGetPropertyList, SdkSourceDescriptor*, uint32_t*, void**);
    FAKESDK_UNSERVED(DCFindFirstProperty, SdkSourceDescriptor*, SdkPropertyRecord*);
    FAKESDK_UNSERVED(DCFindNextProperty, SdkSourceDescriptor*, SdkPropertyRecord*);
    FAKESDK_UNSERVED(DCGetProperty, SdkSourceDescriptor*, int32_t, uint32_t, void*);
    FAKESDK_UNSERVED(DCSetProperty, SdkSourceDescriptor*, int32_t, uint32_t, const void*);
    FAKESDK_UNSERVED(DCOpenCameraFolder, SdkSourceDescriptor*, SdkSourceDescriptor*);
    FAKESDK_UNSERVED(DCModifyFolder, SdkSourceDescriptor*, const char*, const char*, int32_t, int32_t, int32_t,
                     int32_t);
    FAKESDK_UNSERVED(DCPollImages, SdkSourceDescriptor*, SdkPollRecord*);
    FAKESDK_UNSERVED(DCGetImageName, SdkSourceDescriptor*, int32_t, char*);
    FAKESDK_UNSERVED(DCCopyImageToFolderWithProgressCB, SdkSourceDescriptor*, int32_t, const char*, const char*,
                     int32_t, const DCProgressRecord*);
    FAKESDK_UNSERVED(DCDeleteImage, SdkSourceDescriptor*, int32_t, const char*);
    FAKESDK_UNSERVED(DCFindFirstFolder, SdkSourceDescriptor*, const char*, SdkFolderRecord*);
    FAKESDK_UNSERVED(DCFindNextFolder, SdkSourceDescriptor*, SdkFolderRecord*);
#undef FAKESDK_UNSERVED
    previous_ = TethrixCore::SdkApi::Install(&api_);
}

FakeSdk::~FakeSdk() {
    TethrixCore::SdkApi::Install(previous_);
    current = nullptr;
}

FakeSdk& FakeSdk::Self() {
    if (current == nullptr) throw std::logic_error("no FakeSdk installed");
    return *current;
}

void FakeSdk::AddCamera(Camera camera) { cameras_.push_back(std::move(camera)); }

void FakeSdk::Script(const std::string& function, int32_t status, int32_t times) {
    if (times == 0) {
        everyCall_[function] = status;
        return;
    }
    for (int32_t i = 0; i < times; ++i) scripts_[function].push_back(status);
}

void FakeSdk::QueueEvent(const std::string& camera, int32_t type) { events_.emplace_back(camera, type); }

int32_t FakeSdk::Calls(const std::string& function) const {
    const auto found = calls_.find(function);
    return found == calls_.end() ? 0 : found->second;
}

bool FakeSdk::Scripted(const std::string& function, int32_t& status) {
    auto& queue = scripts_[function];
    if (!queue.empty()) {
        status = queue.front();
        queue.pop_front();
        return true;
    }
    const auto every = everyCall_.find(function);
    if (every == everyCall_.end()) return false;
    status = every->second;
    return true;
}

void FakeSdk::Log(const std::string& function, const SdkSourceDescriptor* descriptor) {
    ++calls_[function];
    log_.push_back(descriptor != nullptr ? function + " " + NameOf(*descriptor) : function);
}

void FakeSdk::Fill(SdkSourceDescriptor& descriptor, size_t index) const {
    const Camera& camera = cameras_[index];
    descriptor.modelId = camera.modelId;
    // A name of 50 characters fills its field without a terminator, as the SDK writes it.
    std::memset(descriptor.identification, 0, sizeof descriptor.identification);
    std::memcpy(descriptor.identification, camera.name.data(),
                std::min(camera.name.size(), sizeof descriptor.identification));
    std::memset(descriptor.firmware, 0, sizeof descriptor.firmware);
    std::memcpy(descriptor.firmware, camera.firmware.data(),
                std::min(camera.firmware.size(), sizeof descriptor.firmware - 1));
    descriptor.location.fire.count = static_cast<uint16_t>(cameras_.size());
    descriptor.location.fire.index = static_cast<uint16_t>(index + 1);
}

void FakeSdk::DeliverEvents() {
    const auto events = std::move(events_);
    events_.clear();
    for (const auto& [camera, type] : events) {
        std::vector<std::pair<SdkEventCallback, void*>> targets;
        for (const auto& [handle, descriptor] : sources_) {
            if (NameOf(descriptor) == camera && descriptor.eventCallback != nullptr) {
                targets.emplace_back(descriptor.eventCallback, descriptor.eventUser);
            }
        }
        for (const auto& [callback, user] : targets) callback(type, user);
    }
}

int32_t FakeSdk::OpenDriver(const SdkVersionRecord*, uint32_t) {
    FakeSdk& self = Self();
    self.Log("DCOpenDriver");
    int32_t status = 0;
    if (self.Scripted("DCOpenDriver", status)) return status;
    return self.openCount_++ == 0 ? DC_STATUS_OPENED_WITH_DEFAULTS : 0;
}

int32_t FakeSdk::CloseDriver() {
    FakeSdk& self = Self();
    self.Log("DCCloseDriver");
    int32_t status = 0;
    if (self.Scripted("DCCloseDriver", status)) return status;
    if (self.openCount_ == 0) return DC_STATUS_INVALID;
    --self.openCount_;
    return 0;
}

int32_t FakeSdk::FindFirstCamera(SdkSourceDescriptor* camera) {
    FakeSdk& self = Self();
    self.Log("DCFindFirstCamera");
    if (camera == nullptr) return DC_STATUS_INVALID;
    self.searches_.push_back(*camera);
    camera->handle = 0;
    if (camera->type != DC_DESCRIPTOR_CAMERA) return DC_STATUS_WRONG_DESCRIPTOR;
    if (camera->kind != DC_CAMERA_KIND_FIRE) return DC_STATUS_BAD_CAMERA_KIND;
    self.DeliverEvents();
    int32_t status = 0;
    if (self.Scripted("DCFindFirstCamera", status)) return status;
    if (self.cameras_.empty()) return DC_STATUS_NO_MORE;
    self.Fill(*camera, 0);
    return 0;
}

int32_t FakeSdk::FindNextCamera(SdkSourceDescriptor* camera) {
    FakeSdk& self = Self();
    self.Log("DCFindNextCamera");
    if (camera == nullptr) return DC_STATUS_INVALID;
    camera->handle = 0;
    if (camera->kind != DC_CAMERA_KIND_FIRE) return DC_STATUS_BAD_CAMERA_KIND_NEXT;
    int32_t status = 0;
    if (self.Scripted("DCFindNextCamera", status)) return status;
    const size_t next = camera->location.fire.index;
    if (next >= self.cameras_.size()) return DC_STATUS_NO_MORE;
    self.Fill(*camera, next);
    return 0;
}

int32_t FakeSdk::OpenSource(SdkSourceDescriptor* source) {
    FakeSdk& self = Self();
    if (source == nullptr) return DC_STATUS_INVALID;
    self.Log("DCOpenSource", source);
    int32_t status = 0;
    if (self.Scripted("DCOpenSource", status)) return status;
    const std::string name = NameOf(*source);
    const auto camera = std::find_if(self.cameras_.begin(), self.cameras_.end(),
                                     [&](const Camera& c) { return c.name.substr(0, 50) == name; });
    if (camera == self.cameras_.end()) return DC_STATUS_NO_MORE;
    if (camera->openStatus != 0) return camera->openStatus;
    source->handle = ++self.nextHandle_;
    self.sources_[source->handle] = *source;
    return 0;
}

int32_t FakeSdk::CloseSource(SdkSourceDescriptor* source) {
    FakeSdk& self = Self();
    if (source == nullptr) return DC_STATUS_NO_HANDLE;
    self.Log("DCCloseSource", source);
    int32_t status = 0;
    if (self.Scripted("DCCloseSource", status)) return status;
    if (self.sources_.erase(source->handle) == 0) return DC_STATUS_NO_HANDLE;
    std::memset(source, 0, sizeof *source);
    return 0;
}

}  // namespace coretest
