#include "tests/camera_core/support/FakeSdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "platform/LastError.h"

namespace coretest {

namespace {

FakeSdk* current = nullptr;

// A folder record as the camera lists it. A name of 16 characters fills its field without a
// terminator, as the camera writes it.
SdkFolderRecord RecordOf(const std::string& name, uint32_t size, uint32_t time) {
    SdkFolderRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name));
    record.size = size;
    record.time = time;
    return record;
}

// What the fake answers where the SDK would answer with a status of its own.
constexpr int32_t kNoSuchFile = 0x70000;  // the camera has no such image
constexpr int32_t kNoSuchProperty = 0x5E1C;
constexpr int32_t kNoSuchFolder = 0x5E0B;
constexpr int32_t kEndOfFolders = 0x5F0C;
constexpr int32_t kWriteFailed = 29;
// A scripted call that does its work.
constexpr int32_t kDoTheWork = INT32_MIN;

std::string NameOf(const SdkSourceDescriptor& descriptor) {
    return std::string(descriptor.identification, strnlen(descriptor.identification, sizeof descriptor.identification));
}

std::string PathOf(const SdkSourceDescriptor& descriptor) {
    return std::string(descriptor.location.path, strnlen(descriptor.location.path, sizeof descriptor.location.path));
}

std::string ParentOf(const std::string& path) {
    const size_t last = path.rfind('\\');
    return last == 0 || last == std::string::npos ? std::string("\\") : path.substr(0, last);
}

std::string LastComponent(const std::string& path) {
    const size_t last = path.rfind('\\');
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string FolderOfFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The name of the sound at `index` of a picture copied to `picture`, as the SDK names it: the
// picture's name with the sound's extension, then "_2", "_3" ... for further sounds.
std::string SoundTargetName(const std::string& picture, size_t index, const std::string& sound) {
    const std::string pictureName = picture.substr(picture.rfind('/') + 1);
    const size_t soundDot = sound.rfind('.');
    std::string name = pictureName.substr(0, pictureName.rfind('.'));
    if (index > 0) name += "_" + std::to_string(index + 1);
    return name + (soundDot != std::string::npos ? sound.substr(soundDot) : std::string(".WAV"));
}

// A file created exclusively; unless its bytes were all written, it is removed again, so a
// failed or stopped copy leaves nothing behind.
class NewFile {
public:
    explicit NewFile(std::string path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            status =
                static_cast<int32_t>(Platform::Win32FromErrno(errno, path_, Platform::ErrnoContext::kExclusiveCreate));
        }
    }
    ~NewFile() {
        if (fd_ < 0) return;
        ::close(fd_);
        if (!complete_) ::unlink(path_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int32_t Write(const std::string& bytes) {
        complete_ = ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        return complete_ ? 0 : kWriteFailed;
    }

    int32_t status = 0;

private:
    std::string path_;
    int fd_ = -1;
    bool complete_ = false;
};

std::string Little32(int32_t value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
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
    api_.DCCaptureImage = &FakeSdk::CaptureImage;
    api_.DCGetPropertyList = &FakeSdk::GetPropertyList;
    api_.DCFindFirstProperty = &FakeSdk::FindFirstProperty;
    api_.DCFindNextProperty = &FakeSdk::FindNextProperty;
    api_.DCGetProperty = &FakeSdk::GetProperty;
    api_.DCSetProperty = &FakeSdk::SetProperty;
    api_.DCOpenCameraFolder = &FakeSdk::OpenCameraFolder;
    api_.DCModifyFolder = &FakeSdk::ModifyFolder;
    api_.DCPollImages = &FakeSdk::PollImages;
    api_.DCGetImageName = &FakeSdk::GetImageName;
    api_.DCCopyImageToFolderWithProgressCB = &FakeSdk::CopyImageToFolder;
    api_.DCDeleteImage = &FakeSdk::DeleteImage;
    api_.DCFindFirstFolder = &FakeSdk::FindFirstFolder;
    api_.DCFindNextFolder = &FakeSdk::FindNextFolder;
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

void FakeSdk::AddCamera(Camera camera) {
    camera.folders.try_emplace("\\");
    cameras_.push_back(std::move(camera));
}

FakeSdk::Camera& FakeSdk::CameraNamed(const std::string& name) {
    for (Camera& camera : cameras_) {
        if (camera.name == name) return camera;
    }
    throw std::out_of_range("no fake camera " + name);
}

void FakeSdk::Script(const std::string& function, int32_t status, int32_t times, int32_t after) {
    for (int32_t i = 0; i < after; ++i) scripts_[function].push_back(kDoTheWork);
    if (times == 0) {
        if (after == 0) everyCall_[function] = status;
        return;
    }
    for (int32_t i = 0; i < times; ++i) scripts_[function].push_back(status);
}

void FakeSdk::Unscript(const std::string& function) {
    scripts_.erase(function);
    everyCall_.erase(function);
}

void FakeSdk::QueueEvent(const std::string& camera, int32_t type) { events_.emplace_back(camera, type); }

void FakeSdk::SetProperties(const std::string& camera, SdkPropertyBlock properties) {
    CameraNamed(camera).properties = std::move(properties);
}

void FakeSdk::SetValue(const std::string& camera, int32_t id, std::string bytes) {
    CameraNamed(camera).values[id] = std::move(bytes);
}

void FakeSdk::SetInt(const std::string& camera, int32_t id, int32_t value) { SetValue(camera, id, Little32(value)); }

void FakeSdk::SetBool(const std::string& camera, int32_t id, bool value) {
    SetValue(camera, id, std::string(1, value ? '\1' : '\0'));
}

std::string FakeSdk::Value(const std::string& camera, int32_t id) { return CameraNamed(camera).values[id]; }

int32_t FakeSdk::IntValue(const std::string& camera, int32_t id) {
    const std::string bytes = Value(camera, id);
    int32_t value = 0;
    std::memcpy(&value, bytes.data(), std::min<size_t>(bytes.size(), 4));
    return value;
}

void FakeSdk::AddFolder(const std::string& camera, const std::string& path) {
    Camera& owner = CameraNamed(camera);
    if (path == "\\" || owner.folders.count(path) != 0) return;
    const std::string parent = ParentOf(path);
    AddFolder(camera, parent);
    owner.folders[parent].folders.push_back(LastComponent(path));
    owner.folders.try_emplace(path);
}

void FakeSdk::AddImage(const std::string& camera, const std::string& folder, Image image) {
    AddFolder(camera, folder);
    CameraNamed(camera).folders[folder].images.push_back(std::move(image));
}

std::vector<std::string> FakeSdk::ImageNames(const std::string& camera, const std::string& folder) {
    std::vector<std::string> names;
    for (const Image& image : CameraNamed(camera).folders[folder].images) names.push_back(image.name);
    return names;
}

bool FakeSdk::HasFolder(const std::string& camera, const std::string& path) {
    return CameraNamed(camera).folders.count(path) != 0;
}

int32_t FakeSdk::Calls(const std::string& function) const {
    const auto found = calls_.find(function);
    return found == calls_.end() ? 0 : found->second;
}

bool FakeSdk::Scripted(const std::string& function, int32_t& status) {
    auto& queue = scripts_[function];
    if (!queue.empty()) {
        const int32_t scripted = queue.front();
        queue.pop_front();
        if (scripted == kDoTheWork) return false;
        status = scripted;
        return true;
    }
    const auto every = everyCall_.find(function);
    if (every == everyCall_.end()) return false;
    status = every->second;
    return true;
}

void FakeSdk::Log(const std::string& function, const SdkSourceDescriptor* descriptor) {
    ++calls_[function];
    if (recording_) log_.push_back(descriptor != nullptr ? function + " " + NameOf(*descriptor) : function);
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

FakeSdk::Camera* FakeSdk::CameraOf(const SdkSourceDescriptor* descriptor) {
    if (descriptor == nullptr || sources_.count(descriptor->handle) == 0) return nullptr;
    const std::string name = NameOf(*descriptor);
    for (Camera& camera : cameras_) {
        if (camera.name.substr(0, sizeof descriptor->identification) == name) return &camera;
    }
    return nullptr;
}

FakeSdk::OpenFolder* FakeSdk::OpenFolderOf(const SdkSourceDescriptor* descriptor) {
    if (descriptor == nullptr) return nullptr;
    const auto found = folderSources_.find(descriptor->handle);
    return found == folderSources_.end() ? nullptr : &found->second;
}

FakeSdk::Folder* FakeSdk::FolderOf(const SdkSourceDescriptor* descriptor) {
    OpenFolder* open = OpenFolderOf(descriptor);
    if (open == nullptr) return nullptr;
    for (Camera& camera : cameras_) {
        if (camera.name != open->camera) continue;
        const auto folder = camera.folders.find(open->path);
        return folder == camera.folders.end() ? nullptr : &folder->second;
    }
    return nullptr;
}

FakeSdk::Image* FakeSdk::ImageOf(Folder& folder, int32_t number, const char* name, size_t* index) {
    for (size_t at = 0; at < folder.images.size(); ++at) {
        const bool match = name != nullptr ? folder.images[at].name == name : static_cast<int32_t>(at) == number;
        if (match) {
            *index = at;
            return &folder.images[at];
        }
    }
    return nullptr;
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
    if (self.recording_) self.searches_.push_back(*camera);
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
    // As the SDK does: a camera with folders open stays open, and so do they.
    for (const auto& [handle, folder] : self.folderSources_) {
        if (folder.cameraHandle == source->handle) return DC_STATUS_FOLDERS_OPEN;
    }
    if (self.sources_.erase(source->handle) == 0 && self.folderSources_.erase(source->handle) == 0) {
        return DC_STATUS_NO_HANDLE;
    }
    std::memset(source, 0, sizeof *source);
    return 0;
}

int32_t FakeSdk::CaptureImage(SdkSourceDescriptor* camera) {
    FakeSdk& self = Self();
    self.Log("DCCaptureImage", camera);
    int32_t status = 0;
    if (self.Scripted("DCCaptureImage", status)) return status;
    return self.CameraOf(camera) != nullptr ? 0 : DC_STATUS_INVALID;
}

int32_t FakeSdk::GetPropertyList(SdkSourceDescriptor* camera, uint32_t* size, void** block) {
    FakeSdk& self = Self();
    self.Log("DCGetPropertyList", camera);
    int32_t status = 0;
    if (self.Scripted("DCGetPropertyList", status)) return status;
    Camera* owner = self.CameraOf(camera);
    if (owner == nullptr || size == nullptr || block == nullptr) return DC_STATUS_INVALID;
    *size = owner->properties.Size();
    *block = owner->properties.block.empty() ? nullptr : owner->properties.block.data();
    self.propertyCursors_[owner->name] = 0;
    return 0;
}

int32_t FakeSdk::FindFirstProperty(SdkSourceDescriptor* camera, SdkPropertyRecord* record) {
    FakeSdk& self = Self();
    self.Log("DCFindFirstProperty", camera);
    int32_t status = 0;
    if (self.Scripted("DCFindFirstProperty", status)) return status;
    Camera* owner = self.CameraOf(camera);
    if (owner == nullptr || record == nullptr) return DC_STATUS_INVALID;
    self.propertyCursors_[owner->name] = 0;
    if (owner->properties.records.empty()) return DC_STATUS_NO_MORE;
    *record = owner->properties.records.front();
    return 0;
}

int32_t FakeSdk::FindNextProperty(SdkSourceDescriptor* camera, SdkPropertyRecord* record) {
    FakeSdk& self = Self();
    self.Log("DCFindNextProperty", camera);
    int32_t status = 0;
    if (self.Scripted("DCFindNextProperty", status)) return status;
    Camera* owner = self.CameraOf(camera);
    if (owner == nullptr || record == nullptr) return DC_STATUS_INVALID;
    size_t& cursor = self.propertyCursors_[owner->name];
    if (cursor + 1 >= owner->properties.records.size()) return DC_STATUS_NO_MORE;
    *record = owner->properties.records[++cursor];
    return 0;
}

int32_t FakeSdk::GetProperty(SdkSourceDescriptor* camera, int32_t id, uint32_t size, void* value) {
    FakeSdk& self = Self();
    self.Log("DCGetProperty", camera);
    int32_t status = 0;
    if (self.Scripted("DCGetProperty", status)) return status;
    Camera* owner = self.CameraOf(camera);
    if (owner == nullptr || value == nullptr) return DC_STATUS_INVALID;
    const auto found = owner->values.find(id);
    if (found == owner->values.end()) return kNoSuchProperty;
    // The camera fills the caller's room with what it holds, then zeros.
    const size_t filled = std::min<size_t>(size, found->second.size());
    std::memcpy(value, found->second.data(), filled);
    std::memset(static_cast<uint8_t*>(value) + filled, 0, size - filled);
    return 0;
}

int32_t FakeSdk::SetProperty(SdkSourceDescriptor* camera, int32_t id, uint32_t size, const void* value) {
    FakeSdk& self = Self();
    self.Log("DCSetProperty", camera);
    int32_t status = 0;
    if (self.Scripted("DCSetProperty", status)) return status;
    Camera* owner = self.CameraOf(camera);
    if (owner == nullptr || value == nullptr) return DC_STATUS_INVALID;
    std::string bytes(static_cast<const char*>(value), size);
    self.writes_.push_back({owner->name, id, bytes});
    owner->values[id] = std::move(bytes);
    return 0;
}

int32_t FakeSdk::OpenCameraFolder(SdkSourceDescriptor* camera, SdkSourceDescriptor* folder) {
    FakeSdk& self = Self();
    self.Log("DCOpenCameraFolder", camera);
    int32_t status = 0;
    if (self.Scripted("DCOpenCameraFolder", status)) return status;
    Camera* owner = self.CameraOf(camera);
    if (owner == nullptr || folder == nullptr) return DC_STATUS_INVALID;
    if (folder->type != DC_DESCRIPTOR_CAMERA_FOLDER || folder->kind != DC_CAMERA_KIND_FIRE) {
        return DC_STATUS_WRONG_DESCRIPTOR;
    }
    const std::string path = PathOf(*folder);
    if (owner->folders.count(path) == 0) return kNoSuchFolder;
    folder->handle = ++self.nextHandle_;
    self.folderSources_[folder->handle] = {owner->name, path, camera->handle};
    return 0;
}

int32_t FakeSdk::ModifyFolder(SdkSourceDescriptor* folder, const char* path, const char* newName, int32_t mode, int32_t,
                              int32_t, int32_t) {
    FakeSdk& self = Self();
    self.Log("DCModifyFolder");
    int32_t status = 0;
    if (self.Scripted("DCModifyFolder", status)) return status;
    OpenFolder* open = self.OpenFolderOf(folder);
    if (open == nullptr || path == nullptr || newName == nullptr || mode != 1) return DC_STATUS_INVALID;
    Camera& camera = self.CameraNamed(open->camera);
    const std::string old = path;
    const std::string parent = ParentOf(old);
    const std::string renamed = (parent == "\\" ? parent : parent + "\\") + newName;
    if (camera.folders.count(old) == 0 || camera.folders.count(renamed) != 0) return kNoSuchFolder;
    // The folder and everything below it move to the new name.
    std::map<std::string, Folder> moved;
    for (auto it = camera.folders.begin(); it != camera.folders.end();) {
        if (it->first == old || it->first.rfind(old + "\\", 0) == 0) {
            moved[renamed + it->first.substr(old.size())] = std::move(it->second);
            it = camera.folders.erase(it);
        } else {
            ++it;
        }
    }
    camera.folders.merge(moved);
    auto& siblings = camera.folders[parent].folders;
    std::replace(siblings.begin(), siblings.end(), LastComponent(old), std::string(newName));
    for (auto& [handle, other] : self.folderSources_) {
        if (other.camera == open->camera && other.path == old) other.path = renamed;
    }
    std::memset(folder->location.path, 0, sizeof folder->location.path);
    std::memcpy(folder->location.path, renamed.data(), std::min(renamed.size(), sizeof folder->location.path - 1));
    return 0;
}

int32_t FakeSdk::PollImages(SdkSourceDescriptor* folder, SdkPollRecord* record) {
    FakeSdk& self = Self();
    self.Log("DCPollImages");
    int32_t status = 0;
    if (self.Scripted("DCPollImages", status)) return status;
    Folder* open = self.FolderOf(folder);
    if (open == nullptr || record == nullptr) return DC_STATUS_INVALID;
    std::memset(record, 0, sizeof *record);
    record->words[0] = static_cast<int32_t>(open->images.size());
    return 0;
}

int32_t FakeSdk::GetImageName(SdkSourceDescriptor* folder, int32_t number, char* buffer) {
    FakeSdk& self = Self();
    self.Log("DCGetImageName");
    int32_t status = 0;
    if (self.Scripted("DCGetImageName", status)) return status;
    Folder* open = self.FolderOf(folder);
    if (open == nullptr || buffer == nullptr) return DC_STATUS_INVALID;
    if (number < 0 || static_cast<size_t>(number) >= open->images.size()) return kNoSuchFile;
    const std::string& name = open->images[static_cast<size_t>(number)].name;
    std::memset(buffer, 0, DC_IMAGE_NAME_BUFFER_SIZE);
    std::memcpy(buffer, name.data(), std::min<size_t>(name.size(), DC_IMAGE_NAME_BUFFER_SIZE - 1));
    return 0;
}

int32_t FakeSdk::CopyImageToFolder(SdkSourceDescriptor* folder, int32_t number, const char* destination,
                                   const char* name, int32_t withSound, const DCProgressRecord* progress) {
    FakeSdk& self = Self();
    self.Log("DCCopyImageToFolderWithProgressCB");
    int32_t status = 0;
    if (self.Scripted("DCCopyImageToFolderWithProgressCB", status)) return status;
    Folder* open = self.FolderOf(folder);
    if (open == nullptr || destination == nullptr) return DC_STATUS_INVALID;
    return self.CopyImage(*open, number, destination, name, withSound, progress);
}

int32_t FakeSdk::CopyImage(Folder& folder, int32_t number, const char* destination, const char* name, int32_t withSound,
                           const DCProgressRecord* progress) {
    size_t index = 0;
    const Image* image = ImageOf(folder, number, name, &index);
    if (image == nullptr) return kNoSuchFile;
    const Image copied = *image;
    const std::string target = destination;
    const bool reporting = progress != nullptr && progress->callback != nullptr;
    // The target is made first, exclusively, as the SDK makes it; it never replaces a file.
    NewFile file(target);
    if (file.status != 0) return file.status;
    if (duringCopy) duringCopy(target);
    for (size_t at = 0; reporting && at < copyPercentages.size(); ++at) {
        const int32_t state = at == 0 ? DC_PROGRESS_START : DC_PROGRESS_RUNNING;
        if (progress->callback(state, copyPercentages[at], 0, progress->user) == 0 && state == DC_PROGRESS_RUNNING) {
            return DC_STATUS_STOPPED_BY_CLIENT;
        }
    }
    int32_t status = file.Write(copied.bytes);
    // The sounds lie beside the picture, named after it; a copy is whole or leaves nothing.
    std::vector<std::string> written;
    for (size_t at = 0; status == 0 && withSound != 0 && at < copied.sounds.size(); ++at) {
        const std::string path = FolderOfFile(target) + "/" + SoundTargetName(target, at, copied.sounds[at].name);
        NewFile sound(path);
        status = sound.status != 0 ? sound.status : sound.Write(copied.sounds[at].bytes);
        if (status == 0) written.push_back(path);
    }
    if (status != 0) {
        for (const std::string& path : written) ::unlink(path.c_str());
        ::unlink(target.c_str());
    }
    if (reporting) progress->callback(DC_PROGRESS_DONE, 100, 0, progress->user);
    return status;
}

int32_t FakeSdk::DeleteImage(SdkSourceDescriptor* folder, int32_t number, const char* name) {
    FakeSdk& self = Self();
    self.Log("DCDeleteImage");
    int32_t status = 0;
    if (self.Scripted("DCDeleteImage", status)) return status;
    Folder* open = self.FolderOf(folder);
    if (open == nullptr) return DC_STATUS_INVALID;
    size_t index = 0;
    if (self.ImageOf(*open, number, name, &index) == nullptr) return kNoSuchFile;
    self.deleted_.push_back(self.OpenFolderOf(folder)->path + ":" + open->images[index].name);
    open->images.erase(open->images.begin() + static_cast<std::ptrdiff_t>(index));
    return 0;
}

int32_t FakeSdk::FindFirstFolder(SdkSourceDescriptor* camera, const char* path, SdkFolderRecord* record) {
    FakeSdk& self = Self();
    self.Log("DCFindFirstFolder", camera);
    int32_t status = 0;
    if (self.Scripted("DCFindFirstFolder", status)) return status;
    Camera* owner = self.CameraOf(camera);
    if (owner == nullptr || path == nullptr || record == nullptr) return DC_STATUS_INVALID;
    const auto folder = owner->folders.find(path);
    if (folder == owner->folders.end()) return kNoSuchFolder;
    Walk& walk = self.walks_[owner->name];
    walk = {};
    for (const std::string& name : folder->second.folders) walk.records.push_back(RecordOf(name, 0, 0));
    for (const Image& image : folder->second.images) {
        walk.records.push_back(RecordOf(image.name, uint32_t(image.bytes.size()), image.time));
    }
    return self.NextFolder(walk, record);
}

int32_t FakeSdk::FindNextFolder(SdkSourceDescriptor* camera, SdkFolderRecord* record) {
    FakeSdk& self = Self();
    self.Log("DCFindNextFolder", camera);
    int32_t status = 0;
    if (self.Scripted("DCFindNextFolder", status)) return status;
    Camera* owner = self.CameraOf(camera);
    if (owner == nullptr || record == nullptr) return DC_STATUS_INVALID;
    return self.NextFolder(self.walks_[owner->name], record);
}

int32_t FakeSdk::NextFolder(Walk& walk, SdkFolderRecord* record) {
    if (walk.next >= walk.records.size()) return kEndOfFolders;
    *record = walk.records[walk.next++];
    return 0;
}

}  // namespace coretest
