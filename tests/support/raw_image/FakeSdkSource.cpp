#include "tests/support/raw_image/FakeSdkSource.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "raw_image/image/SdkImageFactory.h"
#include "sdk_base/source/SdkCompanionList.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "tests/support/raw_image/FakeSdkImage.h"
#include "tests/support/raw_image/TestHandleLookup.h"

using namespace TethrixSdk;

namespace {

std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

// The sound annotation of an entry: present or not, with no sound data to give.
class FakeSoundList : public SdkCompanionList {
public:
    explicit FakeSoundList(bool present) : present_(present) {}
    uint16_t SoundFlag() const override { return present_ ? 1 : 0; }
    SdkStatus GetSoundInfo(int32_t, SdkSoundInfo*) override { return sdk_status::kOk; }
    SdkStatus GetSound(SdkSoundInfo*, void*) override { return sdk_status::kOk; }

private:
    bool present_;
};

}  // namespace

FakeSdkSource::FakeSdkSource(int32_t type, uint32_t kind) {
    Descriptor()->type = type;
    Descriptor()->kind = kind;
}

FakeSdkSource::FakeSdkSource(Role role, const std::string& folder) {
    SdkSourceDescriptor* d = Descriptor();
    switch (role) {
        case Role::Folder:
            d->type = DC_DESCRIPTOR_FOLDER;
            break;
        case Role::ImageFile:
            d->type = DC_DESCRIPTOR_IMAGE_FILE;
            break;
        case Role::ScsiCamera:
            d->type = DC_DESCRIPTOR_CAMERA;
            d->kind = DC_CAMERA_KIND_SCSI;
            break;
    }
    if (role != Role::ScsiCamera) {
        std::strncpy(d->location.path, folder.c_str(), sizeof d->location.path - 1);
    }
    registeredHandle_ = TestHandleLookup::AddSource(this);
    d->handle = static_cast<uint32_t>(registeredHandle_);
}

FakeSdkSource::~FakeSdkSource() {
    if (registeredHandle_ != 0) {
        TestHandleLookup::Remove(registeredHandle_);
    }
    ++Destroyed();
}

int32_t FakeSdkSource::AddEntry(const std::string& name, std::vector<uint8_t> bytes, int32_t kind, uint32_t attributes,
                                uint16_t dosDate, uint16_t dosTime, bool withSound) {
    MemoryEntry entry;
    entry.name = name;
    entry.listedSize = static_cast<uint32_t>(bytes.size());
    entry.bytes = std::move(bytes);
    entry.kind = kind;
    entry.attributes = attributes;
    entry.dosDate = dosDate;
    entry.dosTime = dosTime;
    entry.withSound = withSound;
    entries_.push_back(std::move(entry));
    return static_cast<int32_t>(entries_.size()) - 1;
}

FakeSdkSource::MemoryEntry* FakeSdkSource::EntryAt(int32_t number) {
    if (number < 0 || static_cast<size_t>(number) >= entries_.size()) {
        return nullptr;
    }
    return &entries_[static_cast<size_t>(number)];
}

void FakeSdkSource::FailReadAtWith(int32_t entry, uint32_t offset, SdkStatus status) {
    EntryAt(entry)->failReadAt = offset;
    EntryAt(entry)->failReadStatus = status;
}

void FakeSdkSource::ShortReadFrom(int32_t entry, uint32_t offset) { EntryAt(entry)->shortFrom = offset; }

void FakeSdkSource::FailWriteAfterWith(int32_t entry, uint32_t bytes, SdkStatus status) {
    EntryAt(entry)->failWriteAfter = bytes;
    EntryAt(entry)->failWriteStatus = status;
}

void FakeSdkSource::AnswerBusy(int32_t entry, int32_t count) { EntryAt(entry)->busyAnswers = count; }

void FakeSdkSource::TruncateTo(int32_t entry, uint32_t bytes) {
    MemoryEntry* e = EntryAt(entry);
    if (bytes < e->bytes.size()) {
        e->bytes.resize(bytes);
    }
}

const std::vector<uint8_t>& FakeSdkSource::Bytes(int32_t entry) const {
    return entries_.at(static_cast<size_t>(entry)).bytes;
}

int32_t FakeSdkSource::Kind(int32_t entry) const { return entries_.at(static_cast<size_t>(entry)).kind; }

uint32_t FakeSdkSource::Attributes(int32_t entry) const { return entries_.at(static_cast<size_t>(entry)).attributes; }

SdkStatus FakeSdkSource::ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t reserved, uint32_t offset,
                                       int32_t origin) {
    if (!HasEntries()) {
        return SdkSource::ReadImageData(number, count, buffer, reserved, offset, origin);
    }
    MemoryEntry* e = EntryAt(number);
    if (e == nullptr) {
        return kNoSuchEntry;
    }
    const uint64_t end = uint64_t{offset} + count;
    if (e->failReadAt >= 0 && uint64_t(e->failReadAt) >= offset && uint64_t(e->failReadAt) < end) {
        return e->failReadStatus;
    }
    // Lenient at the end of the file, as the file sources are: what exists is delivered.
    uint64_t available = std::min<uint64_t>(end, e->bytes.size());
    if (e->shortFrom >= 0) {
        available = std::min<uint64_t>(available, uint64_t(e->shortFrom));
    }
    if (available > offset && buffer != nullptr) {
        std::memcpy(buffer, e->bytes.data() + offset, static_cast<size_t>(available - offset));
    }
    return sdk_status::kOk;
}

SdkStatus FakeSdkSource::WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset,
                                        int32_t origin) {
    if (!HasEntries()) {
        return SdkSource::WriteImageData(number, count, buffer, offset, origin);
    }
    MemoryEntry* e = EntryAt(number);
    if (e == nullptr) {
        return kNoSuchEntry;
    }
    if (e->busyAnswers > 0) {
        --e->busyAnswers;
        return kBusy;
    }
    if (e->failWriteAfter >= 0 && e->written + count > uint64_t(e->failWriteAfter)) {
        return e->failWriteStatus;
    }
    writes_.push_back({number, offset, count});
    const uint64_t end = uint64_t{offset} + count;
    if (end > e->bytes.size()) {
        e->bytes.resize(static_cast<size_t>(end), 0);
    }
    if (count != 0) {
        std::memcpy(e->bytes.data() + offset, buffer, count);
    }
    e->written += count;
    return sdk_status::kOk;
}

SdkStatus FakeSdkSource::GetImageInfo(int32_t number, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime) {
    if (!HasEntries()) {
        return SdkSource::GetImageInfo(number, size, dosDate, dosTime);
    }
    if (infoFailure_) {
        return infoFailure_;
    }
    const MemoryEntry* e = EntryAt(number);
    if (e == nullptr) {
        return kNoSuchEntry;
    }
    if (size != nullptr) *size = e->listedSize;
    if (dosDate != nullptr) *dosDate = e->dosDate;
    if (dosTime != nullptr) *dosTime = e->dosTime;
    return sdk_status::kOk;
}

SdkStatus FakeSdkSource::SetImageSize(int32_t number, uint32_t size) {
    if (!HasEntries()) {
        return SdkSource::SetImageSize(number, size);
    }
    MemoryEntry* e = EntryAt(number);
    if (e == nullptr) {
        return kNoSuchEntry;
    }
    e->listedSize = size;
    sizesSet_.push_back(size);
    return sdk_status::kOk;
}

SdkStatus FakeSdkSource::SetImageKind(int32_t number, int32_t kind) {
    if (!HasEntries()) {
        return SdkSource::SetImageKind(number, kind);
    }
    MemoryEntry* e = EntryAt(number);
    if (e == nullptr) {
        return kNoSuchEntry;
    }
    e->kind = kind;
    return sdk_status::kOk;
}

std::unique_ptr<SdkCompanionList> FakeSdkSource::OpenCompanions(const char* extension, int32_t number) {
    if (!HasEntries()) {
        return SdkSource::OpenCompanions(extension, number);
    }
    const MemoryEntry* e = EntryAt(number);
    if (noCompanions_ || e == nullptr) {
        return nullptr;
    }
    return std::make_unique<FakeSoundList>(e->withSound);
}

SdkStatus FakeSdkSource::OpenEntryImage(int32_t number, const char* name, const SdkDriverSettings* settings,
                                        SdkImage*& image, SdkSourceDescriptor* source,
                                        SdkImageDescriptor* imageDescriptor) {
    image = nullptr;
    int32_t index = number;
    if (number == -1 && name != nullptr) {
        index = -1;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].name == name) {
                index = static_cast<int32_t>(i);
            }
        }
    }
    const MemoryEntry* e = EntryAt(index);
    if (e == nullptr) {
        return kNoSuchEntry;
    }
    SdkImageFactory* factory = SdkImageFactory::Current();
    if (factory == nullptr) {
        return sdk_status::kNotSupported;
    }
    SdkImageEntry record{};
    std::strncpy(record.name, e->name.c_str(), sizeof record.name - 1);
    record.size = e->listedSize;
    record.kind = e->kind;
    record.attributes = e->attributes;
    return factory->CreateForFile(*this, index, e->kind, imageDescriptor, source != nullptr ? source->kind : 0,
                                  settings, source, image, record);
}

int& FakeSdkSource::Destroyed() {
    static int count = 0;
    return count;
}

int FakeSdkSource::CallCount(const std::string& operation) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), operation));
}

SdkStatus FakeSdkSource::Answer(const std::string& operation, const std::string& arguments) {
    calls_.push_back(operation);
    arguments_.push_back(operation + "(" + arguments + ")");
    const auto scripted = statuses_.find(operation);
    return scripted == statuses_.end() ? sdk_status::kOk : scripted->second;
}

bool FakeSdkSource::IsOpen() { return open_; }
int32_t FakeSdkSource::MemorySize() { return memorySize_; }

SdkStatus FakeSdkSource::FindCamera(SdkSourceDescriptor* descriptor) {
    return Answer("FindCamera", std::to_string(descriptor->location.scsi.adapter) + "," +
                                    std::to_string(descriptor->location.scsi.target));
}

SdkStatus FakeSdkSource::Open(SdkSourceDescriptor* descriptor) {
    std::memcpy(Descriptor(), descriptor, sizeof *descriptor);
    return Answer("Open");
}

SdkStatus FakeSdkSource::Close() { return Answer("Close"); }

SdkStatus FakeSdkSource::OpenImage(int32_t number, const char* name, const SdkDriverSettings* settings,
                                   SdkImage*& image, SdkSourceDescriptor* source, SdkImageDescriptor* imageDescriptor) {
    const SdkStatus status = Answer("OpenImage", std::to_string(number) + "," + Text(name));
    if (HasEntries()) {
        if (status) {
            return status;
        }
        return OpenEntryImage(number, name, settings, image, source, imageDescriptor);
    }
    if (openImageGivesNothing_) {
        image = nullptr;
        return status;
    }
    auto created = std::make_unique<FakeSdkImage>(source);
    for (const auto& [scripted, answer] : newImageStatuses_) {
        created->Script(scripted, answer);
    }
    imageDescriptor->number = number + 1;
    lastImage_ = created.get();
    image = created.release();
    return status;
}

SdkStatus FakeSdkSource::CloseImage(SdkImage* image) {
    std::unique_ptr<SdkImage> closing(image);  // destroyed even when recording the call runs out of memory
    if (image == lastImage_) {
        lastImage_ = nullptr;
    }
    return Answer("CloseImage");
}

SdkStatus FakeSdkSource::GetStatus(SdkCameraStatus*) { return Answer("GetStatus"); }
SdkStatus FakeSdkSource::GetConfig(SdkScsiConfig*) { return Answer("GetConfig"); }
SdkStatus FakeSdkSource::SetConfig(const SdkScsiConfig*) { return Answer("SetConfig"); }
SdkStatus FakeSdkSource::GetPropertyList(uint32_t*, void**) { return Answer("GetPropertyList"); }
SdkStatus FakeSdkSource::GetProperty(int32_t id, uint32_t size, void*) {
    return Answer("GetProperty", std::to_string(id) + "," + std::to_string(size));
}
SdkStatus FakeSdkSource::SetProperty(int32_t id, uint32_t size, const void*) {
    return Answer("SetProperty", std::to_string(id) + "," + std::to_string(size));
}
SdkStatus FakeSdkSource::FindFirstProperty(SdkPropertyRecord*) { return Answer("FindFirstProperty"); }
SdkStatus FakeSdkSource::FindNextProperty(SdkPropertyRecord*) { return Answer("FindNextProperty"); }
SdkStatus FakeSdkSource::GetPropertyStructByName(SdkPropertyRecord*) { return Answer("GetPropertyStructByName"); }
SdkStatus FakeSdkSource::GetFolderList(const char* path, uint32_t*, void**) {
    return Answer("GetFolderList", Text(path));
}
SdkStatus FakeSdkSource::FindFirstFolder(const char* path, SdkFolderRecord*) {
    return Answer("FindFirstFolder", Text(path));
}
SdkStatus FakeSdkSource::FindNextFolder(SdkFolderRecord*) { return Answer("FindNextFolder"); }
SdkStatus FakeSdkSource::ModifyFolder(const char* path, const char* newName, int32_t mode, int32_t value1,
                                      int32_t value2, int32_t value3) {
    return Answer("ModifyFolder", Text(path) + "," + Text(newName) + "," + std::to_string(mode) + "," +
                                      std::to_string(value1) + "," + std::to_string(value2) + "," +
                                      std::to_string(value3));
}
SdkStatus FakeSdkSource::TestCamera(int32_t reserved) { return Answer("TestCamera", std::to_string(reserved)); }
SdkStatus FakeSdkSource::ResetCamera() { return Answer("ResetCamera"); }

SdkStatus FakeSdkSource::PollImages(SdkPollRecord* record) {
    record->words[0] = 3;
    if (sizeAfterPoll_ >= 0) {
        memorySize_ = sizeAfterPoll_;
    }
    return Answer("PollImages");
}

SdkStatus FakeSdkSource::FormatDisk(const DCProgressRecord* progress) {
    return Answer("FormatDisk", progress != nullptr ? "progress" : "none");
}
SdkStatus FakeSdkSource::RecoverDisk() { return Answer("RecoverDisk"); }
SdkStatus FakeSdkSource::CaptureImage() { return Answer("CaptureImage"); }
SdkStatus FakeSdkSource::DeleteImage(int32_t number, const char* name) {
    return Answer("DeleteImage", std::to_string(number) + "," + Text(name));
}
SdkStatus FakeSdkSource::CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                                           const DCProgressRecord* progress) {
    return Answer("CopyImageToFolder", std::to_string(number) + "," + Text(destination) + "," + Text(name) + "," +
                                           (withSound ? "sound" : "nosound") + "," +
                                           (progress != nullptr ? "progress" : "none"));
}
SdkStatus FakeSdkSource::BackUpFileToFolder(SdkSourceDescriptor*, int32_t mode, const char* localPath) {
    return Answer("BackUpFileToFolder", std::to_string(mode) + "," + Text(localPath));
}

SdkStatus FakeSdkSource::GetImageName(int32_t number, std::string& name) {
    const SdkStatus status = Answer("GetImageName", std::to_string(number));
    if (HasEntries()) {
        const MemoryEntry* e = EntryAt(number);
        if (e == nullptr) {
            return kNoSuchEntry;
        }
        name = e->name;
        return status;
    }
    name = imageName_;
    return status;
}

SdkStatus FakeSdkSource::LoadFirmware(SdkSourceDescriptor*, const char* path, const DCProgressRecord* progress) {
    return Answer("LoadFirmware", Text(path) + "," + (progress != nullptr ? "progress" : "none"));
}
SdkStatus FakeSdkSource::LoadImageFile(SdkSourceDescriptor*, const char* path, const DCProgressRecord* progress) {
    return Answer("LoadImageFile", Text(path) + "," + (progress != nullptr ? "progress" : "none"));
}

SdkStatus FakeSdkSource::GetDeviceHandle(uint32_t* device) {
    *device = device_;
    return device_ != 0 ? sdk_status::kOk : sdk_status::kNotSupported;
}

void FakeSdkSource::OnStatus(uint32_t value) {
    statusValues_.push_back(value);
    if (onStatusHook_ != nullptr) {
        onStatusHook_(*this, value);
    }
}

SdkStatus FakeSdkSource::RenameImage(int32_t number, const char* oldName, const char* newName, const void* reserved) {
    return Answer("RenameImage", std::to_string(number) + "," + Text(oldName) + "," + Text(newName) + "," +
                                     (reserved != nullptr ? "reserved" : "null"));
}

SdkStatus FakeSdkSource::FindImage(SdkSourceDescriptor*, int32_t* number, const char* name, SdkImageEntry* entry) {
    const SdkStatus status = Answer("FindImage", std::to_string(*number) + "," + Text(name));
    if (foundEntryHoldsImage_) {
        entry->image = reinterpret_cast<SdkImage*>(entry);  // any non-null address
    }
    return status;
}
