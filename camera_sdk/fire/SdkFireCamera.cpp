#include "camera_sdk/fire/SdkFireCamera.h"

#include <algorithm>
#include <cstring>

#include <tethrix_fire.h>
#include "camera_sdk/fire/SdkFireManager.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr uint16_t kSubFormat = 7;
constexpr uint16_t kSubCapture = 8;
constexpr uint16_t kSubReset = 10;
constexpr uint16_t kSubTest = 11;
constexpr uint16_t kSubDeleteAll = 13;
constexpr uint32_t kResetSpinMs = 15000;
constexpr uint32_t kFormatPollMs = 500;
constexpr uint32_t kEventCardInserted = 1;
constexpr uint32_t kEventCardRemoved = 2;
constexpr uint32_t kEventContents = 4;
constexpr uint32_t kEventCameraRemoved = 256;
constexpr int32_t kFireCameraMemorySize = 1024;

// Kind 1 moves one byte, kinds 2, 4 and 6 four big-endian bytes, kinds 3 and 5 any length.
bool SizeFitsKind(int32_t kind, uint32_t size) {
    if (kind == 1) return size == 1;
    if (kind == 2 || kind == 4 || kind == 6) return size == 4;
    return true;
}

bool IsNumberKind(int32_t kind) { return kind == 2 || kind == 4 || kind == 6; }

void ReportProgress(const DCProgressRecord* progress, int32_t state, int32_t percent) {
    if (progress != nullptr && progress->callback != nullptr) progress->callback(state, percent, 0, progress->user);
}

// The typical image size of a model, in bytes; 0 when the model has none.
uint32_t TypicalImageBytes(int32_t modelId) {
    switch (modelId) {
        case 11:
        case 12:
        case 16:
            return 2206542;
        case 13:
            return 1751360;
        case 18:
            return 3304148;
        case 14:
        case 15:
        case 17:
        case 19:
        case 20:
            return 6437730;
        default:
            return 0;
    }
}

void ResetPollWords(SdkPollRecord& poll) {
    poll.words[0] = -1;
    for (int word = 2; word <= 5; ++word) poll.words[word] = -1;
    poll.words[6] = 0;
    poll.words[8] = 0;
}

void CopyText(char* field, size_t width, const uint8_t* bytes) { std::memcpy(field, bytes, width); }

}  // namespace

SdkFireCamera::SdkFireCamera(ProTethrix* manager) : manager_(manager) {
    ResetPollWords(poll_);
    poll_.words[1] = 0;
    poll_.words[7] = 0;
    poll_.words[9] = 0;
}

SdkFireCamera::~SdkFireCamera() = default;

std::unique_ptr<SdkSource> SdkFireCamera::Create(SdkFireManager& manager, const SdkSourceDescriptor*) {
    return std::make_unique<SdkFireCamera>(manager.Cindra());
}

// Constant over the source's life: the frame counts it at the open and takes it back at the
// close, whatever the camera's lists have grown to in between.
int32_t SdkFireCamera::MemorySize() { return kFireCameraMemorySize + int32_t(sizeof(SdkFireCamera)); }

SdkStatus SdkFireCamera::Ready() {
    if (removed_) return sdk_status::kNoMore;
    // The manager answers in its own codes, which travel as statuses unchanged.
    const SdkStatus status = FromCode(manager_->LookForCameraEvents());
    if (status != 0) return status;
    return removed_ ? sdk_status::kNoMore : sdk_status::kOk;
}

SdkStatus SdkFireCamera::FindCamera(SdkSourceDescriptor* descriptor) {
    if (descriptor == nullptr) return sdk_status::kInvalid;
    descriptor->family = kSdkFamilyUnknown;
    descriptor->modelId = 0;
    for (int round = 0; round < 2; ++round) {
        const SdkStatus status = Ready();
        if (status != 0) return status;
    }
    const int32_t count = manager_->CountCameras();
    if (count <= 0) return sdk_status::kNoMore;
    descriptor->location.fire.count = uint16_t(count);
    return descriptor->location.fire.index <= count ? sdk_status::kOk : sdk_status::kNoMore;
}

SdkStatus SdkFireCamera::Open(SdkSourceDescriptor* descriptor) {
    if (descriptor == nullptr) return sdk_status::kInvalid;
    SdkSourceDescriptor* own = Descriptor();
    *own = *descriptor;
    own->family = kSdkFamilyUnknown;
    own->modelId = 0;
    callback_ = own->eventCallback;
    callbackUser_ = own->eventUser;
    const SdkStatus status = Identify(descriptor);
    descriptor->family = own->family;
    descriptor->modelId = own->modelId;
    return status;
}

SdkStatus SdkFireCamera::Identify(SdkSourceDescriptor* caller) {
    SdkSourceDescriptor* own = Descriptor();
    SdkStatus status = FromCode(manager_->GetCamera(own->location.fire.index, &device_));
    if (status != 0) return status;
    status = Ready();
    if (status == 0) status = Inquire();
    if (status != 0) return status;
    std::memcpy(caller->modelName, own->modelName, sizeof own->modelName);
    std::memcpy(caller->firmware, own->firmware, sizeof own->firmware);
    status = ReadRootRecord();
    if (status != 0) return status;
    std::memset(own->identification, 0, sizeof own->identification);
    std::memcpy(own->identification, prefix_.data(), prefix_.size());
    std::memcpy(caller->identification, own->identification, sizeof own->identification);
    return ScanStorage();
}

SdkStatus SdkFireCamera::Inquire() {
    uint8_t answer[48] = {};
    const SdkStatus status = FromCode(manager_->Inquiry(device_, answer));
    if (status != 0) return status;
    SdkSourceDescriptor* own = Descriptor();
    CopyText(own->modelName, sizeof own->modelName, answer + 16);
    CopyText(own->firmware, sizeof own->firmware, answer + 32);
    char model[sizeof own->modelName + 1] = {};
    std::memcpy(model, own->modelName, sizeof own->modelName);
    int32_t reserved = 0;
    int32_t modelId = 0;
    own->family = LookUpModel(model, &reserved, &modelId);
    own->modelId = modelId;
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::Close() {
    if (openFolders_ > 0) return sdk_status::kFoldersOpen;
    properties_.Clear();
    propertyCursor_ = 0;
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::GetDeviceHandle(uint32_t* device) {
    if (device != nullptr) *device = device_;
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::GetStatus(SdkCameraStatus* status) {
    if (status == nullptr) return sdk_status::kCameraNullStatus;
    std::memset(status, 0, sizeof *status);
    status->thumbnailWidth = 0xFFFF;
    status->thumbnailHeight = 0xFFFF;
    status->readyLevel = 0xFFFF;
    status->imageWidth = 0xFFFFFFFF;
    status->imageHeight = 0xFFFFFFFF;
    status->statusWord = 0xFFFFFFFF;
    return PollImages(&status->poll);
}

// --- commands ------------------------------------------------------------------------

SdkStatus SdkFireCamera::ExecuteSimple(uint16_t subCommand) {
    const SdkStatus status = Ready();
    if (status != 0) return status;
    uint8_t data = 0;
    return FromCode(manager_->Execute(device_, &data, 1, subCommand));
}

SdkStatus SdkFireCamera::TestCamera(int32_t) { return ExecuteSimple(kSubTest); }

SdkStatus SdkFireCamera::CaptureImage() { return ExecuteSimple(kSubCapture); }

SdkStatus SdkFireCamera::DeleteImage(int32_t number, const char* name) {
    if (number != -1 || name != nullptr) return sdk_status::kNotSupported;
    return ExecuteSimple(kSubDeleteAll);
}

SdkStatus SdkFireCamera::ResetCamera() {
    sdk_status::Ignore(ExecuteSimple(kSubReset), "the camera may leave before it answers");
    BusyWaitMs(kResetSpinMs);
    manager_->LookForCameraEvents();
    const SdkStatus status = FromCode(manager_->GetCamera(Descriptor()->location.fire.index, &device_));
    // The camera found again is present, whatever the reset made the old handle hear.
    if (status == 0) removed_ = false;
    return status;
}

// --- events and polls ------------------------------------------------------------------

// The words gather every event since the last poll copied them out and cleared them, those
// the poll hands over itself included: clearing them again at the first event of a poll
// lost a change handled earlier (by a capture's or a property's own delivery).
void SdkFireCamera::OnStatus(uint32_t value) {
    switch (value) {
        case kEventCardInserted:
            poll_.words[7] = 1;
            poll_.words[8] = 1;
            break;
        case kEventCardRemoved:
            poll_.words[7] = 0;
            poll_.words[8] = 1;
            break;
        case kEventContents:
            poll_.words[6] = 1;
            break;
        case kEventCameraRemoved:
            removed_ = true;
            break;
        default:
            break;
    }
    if (callback_ != nullptr) callback_(int32_t(value), callbackUser_);
}

SdkStatus SdkFireCamera::PollImages(SdkPollRecord* record) {
    if (record == nullptr) return sdk_status::kCameraNullPoll;
    SdkStatus status = Ready();
    if (firstPoll_ || (status == 0 && (poll_.words[8] != 0 || poll_.words[6] != 0))) {
        firstPoll_ = false;
        status = RefreshStorageWords();
    }
    *record = poll_;
    ResetPollWords(poll_);
    return status;
}

SdkStatus SdkFireCamera::RefreshStorageWords() {
    if (storageFullId_ == 0) {
        const SdkStatus status = ReadPropertyList();
        if (status != 0) return status;
        const SdkPropertyRecord* full = properties_.FindByKey("storageFull");
        if (full == nullptr) return sdk_status::kNoPropertyOfName;
        storageFullId_ = full->id;
    }
    uint8_t full = 0;
    SdkStatus status = GetProperty(storageFullId_, 1, &full);
    if (status != 0) return status;
    poll_.words[9] = full != 0 ? 1 : 0;
    uint32_t images = 0;
    status = ImagesThatStillFit(&images);
    poll_.words[1] = int32_t(images);
    return status;
}

SdkStatus SdkFireCamera::ImagesThatStillFit(uint32_t* images) {
    *images = 0;
    if (remainingId_ == 0) {
        const SdkPropertyRecord* record = properties_.FindByKey("storageImagesRemaining");
        remainingIsImageCount_ = record != nullptr;
        if (record == nullptr) record = properties_.FindByKey("storageRemaining");
        if (record == nullptr) return sdk_status::kNoPropertyOfName;
        remainingId_ = record->id;
    }
    uint32_t value = 0;
    const SdkStatus status = GetProperty(remainingId_, 4, &value);
    if (status != 0) return status;
    if (remainingIsImageCount_) {
        *images = value;
        return sdk_status::kOk;
    }
    const uint32_t typical = TypicalImageBytes(Descriptor()->modelId);
    if (typical == 0) return sdk_status::kNoTypicalImageSize;
    const uint32_t quotient = value / typical;
    *images = quotient >= 2 ? quotient - 2 : 0;
    return sdk_status::kOk;
}

// --- properties ------------------------------------------------------------------------

SdkStatus SdkFireCamera::ReadPropertyList() {
    if (properties_.IsHeld()) return sdk_status::kOk;
    SdkStatus status = ScanStorage();
    if (status != 0) return status;
    if (!topFound_[kProperty]) return sdk_status::kComponentNotFound;
    std::vector<uint8_t> listing;
    status = ListFolder(topPaths_[kProperty].c_str(), true, &listing);
    if (status != 0) return status;
    listing = SdkFireDirectory::VisibleRecords(listing);
    if (listing.empty()) return sdk_status::kEndOfList;
    SdkFolderRecord file = SdkFireDirectory::Decode(listing.data());
    if (file.size == 0) return sdk_status::kEndOfList;
    if (file.size > (1u << 24)) return SdkStatus{Platform::kErrorFileTooLarge};
    const std::string path = prefix_ + topPaths_[kProperty] + "\\" + SdkFireDirectory::NameOf(file);
    std::vector<uint8_t> bytes;
    status = ReadListing(path, file.size, &bytes);
    if (status != 0) return status;
    if (!properties_.Take(std::move(bytes))) return sdk_status::kEndOfList;
    propertyCursor_ = 0;
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::GetPropertyList(uint32_t* byteCount, void** firstRecord) {
    const SdkStatus status = ReadPropertyList();
    if (status != 0) return status;
    propertyCursor_ = 0;
    if (byteCount != nullptr) *byteCount = properties_.FileSize();
    if (firstRecord != nullptr) *firstRecord = properties_.FirstRecord();
    return sdk_status::kOk;
}

const SdkPropertyRecord* SdkFireCamera::PropertyByKey(const char* key) {
    if (ReadPropertyList() != 0) return nullptr;
    return properties_.FindByKey(key);
}

SdkStatus SdkFireCamera::CheckPropertyAccess(int32_t id, uint32_t size, const void* value,
                                             const SdkPropertyRecord*& record) {
    if (value == nullptr) return sdk_status::kCameraNullValue;
    const SdkStatus status = ReadPropertyList();
    if (status != 0) return status;
    record = properties_.FindById(id);
    if (record == nullptr || record->type < 1 || record->type > 6) return sdk_status::kNoSuchProperty;
    if (!SizeFitsKind(record->type, size)) return sdk_status::kBadValueSize;
    return Ready();
}

SdkStatus SdkFireCamera::GetProperty(int32_t id, uint32_t size, void* value) {
    const SdkPropertyRecord* record = nullptr;
    SdkStatus status = CheckPropertyAccess(id, size, value, record);
    if (status != 0) return status;
    status = FromCode(manager_->Get(device_, static_cast<uint8_t*>(value), size, uint16_t(id)));
    if (status == 0 && IsNumberKind(record->type)) BigEndian32InPlace(value);
    return status;
}

SdkStatus SdkFireCamera::SetProperty(int32_t id, uint32_t size, const void* value) {
    const SdkPropertyRecord* record = nullptr;
    if (const SdkStatus status = CheckPropertyAccess(id, size, value, record); status != 0) return status;
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    if (IsNumberKind(record->type)) {
        Platform::StoreBig32(copy.data(), Platform::LoadNative32(copy.data()));
    }
    return FromCode(manager_->Set(device_, copy.empty() ? nullptr : copy.data(), size, uint16_t(id)));
}

SdkStatus SdkFireCamera::FindFirstProperty(SdkPropertyRecord* record) {
    if (record == nullptr) return sdk_status::kInvalid;
    const SdkStatus status = ReadPropertyList();
    if (status != 0) return status;
    propertyCursor_ = 0;
    const SdkPropertyRecord* first = properties_.Record(0);
    if (first == nullptr) return sdk_status::kEndOfList;
    *record = *first;
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::FindNextProperty(SdkPropertyRecord* record) {
    if (record == nullptr) return sdk_status::kInvalid;
    const SdkStatus status = ReadPropertyList();
    if (status != 0) return status;
    const SdkPropertyRecord* next = properties_.Record(propertyCursor_ + 1);
    if (next == nullptr) return sdk_status::kEndOfList;
    ++propertyCursor_;
    *record = *next;
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::GetPropertyStructByName(SdkPropertyRecord* record) {
    if (record == nullptr) return sdk_status::kInvalid;
    const SdkStatus status = ReadPropertyList();
    if (status != 0) return status;
    char key[sizeof record->key + 1] = {};
    std::memcpy(key, record->key, sizeof record->key);
    const SdkPropertyRecord* found = properties_.FindByKey(key);
    if (found == nullptr) {
        std::memset(record, 0, sizeof *record);
        return sdk_status::kNoPropertyOfName;
    }
    *record = *found;
    return sdk_status::kOk;
}

SdkStatus SdkFireCamera::ReadNumber(const char* key, uint32_t size, uint32_t* value) {
    const SdkPropertyRecord* record = PropertyByKey(key);
    if (record == nullptr) return sdk_status::kAsyncPropertyMissing;
    *value = 0;
    if (size == 1) {
        uint8_t byte = 0;
        const SdkStatus status = GetProperty(record->id, 1, &byte);
        *value = byte;
        return status;
    }
    return GetProperty(record->id, 4, value);
}

// --- format ------------------------------------------------------------------------------

SdkStatus SdkFireCamera::FormatDisk(const DCProgressRecord* progress) {
    SdkStatus status = Ready();
    if (status != 0) return status;
    if (openFolders_ > 0) return sdk_status::kFoldersOpen;
    status = ReadPropertyList();
    if (status != 0) return status;
    if (properties_.FindByKey("storageCardsPresent") != nullptr) {
        uint32_t cards = 0;
        status = ReadNumber("storageCardsPresent", 4, &cards);
        if (status != 0) return status;
        if (cards == 2) return sdk_status::kFormatRefused;
    }
    ReportProgress(progress, DC_PROGRESS_START, 0);
    status = RunFormat(progress);
    // Done reports carry 100, whatever the result; a half-made format cannot be undone,
    // so the callback's answers are not consulted.
    ReportProgress(progress, DC_PROGRESS_DONE, 100);
    return status;
}

SdkStatus SdkFireCamera::RunFormat(const DCProgressRecord* progress) {
    for (const char* key : {"asyncCommandBusy", "asyncCommandProgress", "asyncCommandError"}) {
        if (properties_.FindByKey(key) == nullptr) return sdk_status::kAsyncPropertyMissing;
    }
    uint8_t data = 0;
    SdkStatus status = FromCode(manager_->ExecuteAsync(device_, &data, 1, kSubFormat));
    if (status != 0) return status;
    const uint64_t deadline = Platform::DeadlineAfter(kFormatLimitMs);
    for (;;) {
        status = Ready();
        uint32_t percent = 0;
        uint32_t busy = 0;
        if (status == 0) status = ReadNumber("asyncCommandProgress", 4, &percent);
        if (status == 0) status = ReadNumber("asyncCommandBusy", 1, &busy);
        if (status != 0) return status;
        if (busy == 0) break;
        ReportProgress(progress, DC_PROGRESS_RUNNING, int32_t(std::min<uint32_t>(percent, 100)));
        // A camera that stays busy must not hold the caller for ever.
        if (Platform::NowMs() >= deadline) return SdkStatus{Platform::kErrorWaitTimeout};
        BusyWaitMs(kFormatPollMs);
    }
    uint32_t error = 0;
    status = ReadNumber("asyncCommandError", 4, &error);
    return status != 0 ? status : FromCode(int32_t(error));  // the camera's own result code
}

}  // namespace TethrixSdk
