// What tests and the program's scene do to the simulated devices.
#include <algorithm>
#include <cstring>

#include "sim/plugins/core/SimStudio.h"

namespace qlnxsim {

void SimStudio::Reset() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [id, camera] : cameras_) camera->MarkRemoved();
        readFaults_.clear();
        sessionOverrides_.clear();
        sceneLoaded_ = true;  // a test's studio starts empty, whatever the environment says
        misuse_ = 0;
        leaked_ = 0;
        attributeJournal_.clear();
        attributeJournalRefs_.clear();
        lastRender_.clear();
        sampledBoxes_.clear();
        imageRefs_.clear();
        rendersMax_.store(0);
    }
    faults_.Clear();
    delivery_.SetAutomatic(false);
    delivery_.DropQueued();
}

void SimStudio::ClearFaults() {
    faults_.Clear();
    std::lock_guard<std::mutex> lock(mutex_);
    readFaults_.clear();
}

QLNXStatus SimStudio::AddCamera(const std::string& text) {
    auto setup = SimCameraSetup::Parse(text);
    if (!setup || (!setup->family.empty() && setup->family != family_.sceneName) || family_.kind == FamilyKind::Reader)
        return QLNX_INVALID_VALUE;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int32_t id = nextCamera_++;
        if (setup->name.empty()) setup->name = family_.model + " " + std::to_string(id);
        // a test's camera takes small pictures unless it asks for a size, and its clock keeps
        // what was last set unless it asks for a running one
        if (text.find("clock=") == std::string::npos) setup->clockRuns = false;
        if (setup->width == 0) {
            setup->width = kTestPictureWidth;
            setup->height = kTestPictureHeight;
        }
        if (CameraByName(setup->name)) return QLNX_INVALID_VALUE;
        cameras_.emplace(id, std::make_unique<SimCamera>(id, family_, *setup));
    }
    AddSetupFaults(*setup);
    delivery_.PostCameraAdded();
    return QLNX_OK;
}

QLNXStatus SimStudio::RemoveCamera(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    Unplug(*camera);
    return QLNX_OK;
}

void SimStudio::Unplug(SimCamera& camera) {
    camera.MarkRemoved();
    delivery_.PostCameraEvent(camera.Id(), QLNX_EVENT_CAMERA_GONE, 0, std::string());
}

QLNXStatus SimStudio::Shutter(const std::string& name, const std::string& text) {
    SimShot shot;
    if (!SimShot::Parse(text, shot)) return QLNX_INVALID_VALUE;
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    return TakePicture(*camera, shot);
}

QLNXStatus SimStudio::AddFile(const std::string& name, const std::string& path, const void* bytes, uint64_t size,
                              uint32_t seed, bool notify) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 >= path.size()) return QLNX_INVALID_VALUE;
    auto folder = camera->Resolve(slash == 0 ? "/" : path.substr(0, slash));
    const std::string leaf = path.substr(slash + 1);
    if (!folder || !folder->IsFolder() || folder->Child(leaf)) return QLNX_INVALID_VALUE;
    std::shared_ptr<SimNode> node;
    if (bytes) {
        const auto* b = static_cast<const uint8_t*>(bytes);
        node = SimNode::MakeFile(leaf, std::vector<uint8_t>(b, b + size));
    } else {
        node = SimNode::MakeComputedFile(leaf, size, seed);
    }
    if (notify)
        AddPictureFile(*camera, folder, node);
    else
        folder->AddChild(node);
    return QLNX_OK;
}

QLNXStatus SimStudio::RemoveFile(const std::string& name, const std::string& path, bool notify) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    auto node = camera->Resolve(path);
    if (!node || !node->Parent()) return QLNX_NOT_FOUND;
    auto parent = node->Parent();
    // cards come and go through "storageCardsPresent"; MEMORY never goes
    if (parent == camera->Root()) return QLNX_INVALID_VALUE;
    parent->RemoveChild(node.get());
    if (notify) {
        delivery_.PostCameraEvent(camera->Id(), QLNX_EVENT_FILE_REMOVED, 0, path);
        delivery_.PostDirectoryUpdate(parent.get(), QLNX_DIR_CHILD_REMOVED);
    }
    return QLNX_OK;
}

QLNXStatus SimStudio::SetProperty(const std::string& name, const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    SimProperty* prop = camera->Find(key);
    if (!prop) return QLNX_NOT_FOUND;
    if (!prop->SetFromCamera(value)) return QLNX_INVALID_VALUE;
    if (key == "storageCardsPresent") {
        std::vector<std::shared_ptr<SimNode>> added, removed;
        camera->SyncCards(added, removed);
        delivery_.PostCameraEvent(camera->Id(), QLNX_EVENT_STATUS_CHANGED, 0, std::string());
        for (size_t i = 0; i < added.size(); ++i)
            delivery_.PostDirectoryUpdate(camera->Root().get(), QLNX_DIR_CHILD_ADDED);
        for (size_t i = 0; i < removed.size(); ++i)
            delivery_.PostDirectoryUpdate(camera->Root().get(), QLNX_DIR_CHILD_REMOVED);
    } else {
        delivery_.PostCameraEvent(camera->Id(), QLNX_EVENT_PROPERTY_CHANGED, 0, std::string());
    }
    return QLNX_OK;
}

QLNXStatus SimStudio::SetDeferredApply(const std::string& name, const std::string& key, int32_t reads) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    SimProperty* prop = camera->Find(key);
    if (!prop) return QLNX_NOT_FOUND;
    prop->SetDeferredApply(reads);
    return QLNX_OK;
}

QLNXStatus SimStudio::SetCardFull(const std::string& name, bool full) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    camera->SetCardFull(full);
    return QLNX_OK;
}

QLNXStatus SimStudio::Emit(const std::string& name, int32_t event, int32_t word, const char* pointer, int32_t length) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    delivery_.PostRawCameraEvent(camera->Id(), event, word, pointer, length);
    return QLNX_OK;
}

QLNXStatus SimStudio::DirectoryUpdate(const std::string& name, const std::string& path, int32_t code) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    auto node = camera->Resolve(path);
    if (!node) return QLNX_NOT_FOUND;
    delivery_.PostDirectoryUpdate(node.get(), code);
    return QLNX_OK;
}

QLNXStatus SimStudio::SetAttribute(const std::string& name, const std::string& refPath, int32_t id, int32_t type,
                                   int32_t count, const void* bytes, uint32_t byteCount) {
    SimAttributeOverride over;
    over.type = type;
    over.count = count;
    if (bytes) over.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + byteCount);
    if (count > 0 && over.bytes.size() % static_cast<size_t>(count) != 0) return QLNX_INVALID_VALUE;
    std::lock_guard<std::mutex> lock(mutex_);
    if (refPath == "session") {
        sessionOverrides_[id] = std::move(over);
        return QLNX_OK;
    }
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    auto node = camera->Resolve(refPath);
    if (!node) return QLNX_NOT_FOUND;
    node->Overrides()[id] = std::move(over);
    return QLNX_OK;
}

QLNXStatus SimStudio::FailReadAt(const std::string& name, const std::string& path, uint64_t offset, QLNXStatus status) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return QLNX_NOT_FOUND;
    auto node = camera->Resolve(path);
    if (!node) return QLNX_NOT_FOUND;
    readFaults_.push_back({node, offset, status});
    return QLNX_OK;
}

int32_t SimStudio::LiveRefs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int32_t>(refs_.size());
}

int32_t SimStudio::LiveSessions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int32_t>(sessions_.size());
}

int32_t SimStudio::Misuse() {
    std::lock_guard<std::mutex> lock(mutex_);
    return misuse_;
}

int32_t SimStudio::LeakedAtTerminate() {
    std::lock_guard<std::mutex> lock(mutex_);
    return leaked_;
}

int64_t SimStudio::FileBytes(const std::string& name, const std::string& path, void* buffer, uint64_t room) {
    std::lock_guard<std::mutex> lock(mutex_);
    SimCamera* camera = CameraByName(name);
    if (!camera) return -1;
    auto node = camera->Resolve(path);
    if (!node || node->IsFolder()) return -1;
    const uint64_t size = node->Size();
    if (buffer && !node->CopyOut(0, std::min(room, size), static_cast<uint8_t*>(buffer))) return -1;
    return static_cast<int64_t>(size);
}

}  // namespace qlnxsim
