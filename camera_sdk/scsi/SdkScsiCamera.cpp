#include "camera_sdk/scsi/SdkScsiCamera.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/LastError.h"
#include "platform/StudioModule.h"
#include "raw_image/image/ScsiRawGeometry.h"
#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kScsiCameraMemorySize = 1116;
constexpr uint32_t kAccessTries = 120;
constexpr uint32_t kAccessPauseMs = 500;
constexpr uint32_t kEndAccessTurs = 20;
constexpr uint8_t kAccessGranted = 0x01;
constexpr uint8_t kAttention = 0x01;
constexpr uint8_t kCardPresent = 0x04;
constexpr uint8_t kCardExchanged = 0x08;
constexpr uint8_t kCardChanged = 0x20;

enum PollWord {
    kImages,
    kFreeImages,
    kFirstMemory,
    kMemoryCount,
    kFirstCard,
    kCardFiles,
    kChanged,
    kMounted,
    kExchanged,
    kFull
};

std::string TextOf(const char* bytes, size_t size) { return std::string(bytes, strnlen(bytes, size)); }

std::string Trimmed(const uint8_t* bytes, size_t size) {
    std::string text(reinterpret_cast<const char*>(bytes), size);
    const size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void CopyField(char* field, size_t fieldSize, const std::string& text, size_t limit) {
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), std::min({text.size(), limit, fieldSize - 1}));
}

bool AppendImageEntry(SdkGlobalArray& list, const SdkImageEntry& entry) {
    return list.InsertItemsAt(1, list.Count() + 1, &entry, sizeof entry);
}

bool BeginsTif(const char* extension) {
    return extension != nullptr && std::strlen(extension) >= 3 &&
           CompareNoCase(std::string(extension, 3).c_str(), "tif") == 0;
}

}  // namespace

std::unique_ptr<SdkSource> SdkScsiCamera::Create(const SdkSourceDescriptor* descriptor) {
    Platform::studio::InstallOnce();
    if (descriptor == nullptr) return std::make_unique<SdkScsiCamera>();
    return std::make_unique<SdkScsiCamera>(*descriptor);
}

SdkScsiCamera::SdkScsiCamera() {
    for (int word = 1; word <= 5; ++word) poll_.words[word] = -1;
}

SdkScsiCamera::SdkScsiCamera(const SdkSourceDescriptor& descriptor) : SdkScsiCamera() { *Descriptor() = descriptor; }

// The card volume reaches the camera through this object: it goes first.
SdkScsiCamera::~SdkScsiCamera() {
    ReleaseEntries();
    SetVolume(nullptr);
}

int32_t SdkScsiCamera::MemorySize() {
    return kScsiCameraMemorySize + (ImageCount() + OrphanCount()) * int32_t(sizeof(SdkImageEntry));
}

// --- sectors and memory ----------------------------------------------------------------

SdkStatus SdkScsiCamera::ReadSectors(uint32_t first, int32_t count, int16_t size, void* buffer) {
    return ReadBlocks(first, count, size, buffer);
}

SdkStatus SdkScsiCamera::WriteSectors(uint32_t first, int32_t count, int16_t size, const void* buffer) {
    return WriteBlocks(first, count, size, buffer);
}

SdkStatus SdkScsiCamera::VerifySectors(uint32_t first, int32_t count, uint32_t* failing) {
    const SdkStatus status = VerifyBlocks(first, count, failing);
    return status == sdk_status::kMediumError ? sdk_status::kOk : status;
}

SdkStatus SdkScsiCamera::ReadMemory(uint32_t address, uint32_t length, uint8_t selector, void* buffer) {
    return VendorRead(address, length, selector, buffer);
}

SdkStatus SdkScsiCamera::WriteMemory(uint32_t address, uint32_t length, uint8_t selector, const void* buffer) {
    return VendorWrite(address, length, selector, buffer);
}

// --- the status handshake ----------------------------------------------------------------

void SdkScsiCamera::NoteEvents(const StatusRecord& record) {
    if ((record[2] & kAttention) != 0) attention_ = true;
    if ((record[3] & kCardExchanged) != 0 && !ignoreNextExchange_) cardExchangePending_ = true;
    if ((record[3] & kCardExchanged) != 0) ignoreNextExchange_ = false;
    if ((record[3] & kCardChanged) != 0) cardRefreshPending_ = true;
}

SdkStatus SdkScsiCamera::Query(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, StatusRecord* record) {
    record->fill(0);
    const uint8_t selector[4] = {b0, b1, b2, b3};
    const SdkStatus status = VendorTaggedRead(selector, kStatusBytes, record->data());
    if (status == 0) NoteEvents(*record);
    return status;
}

SdkStatus SdkScsiCamera::WaitReady(uint8_t b0, uint8_t b3, StatusRecord* record) {
    const bool wantsAccess = (b0 & 1) != 0;
    SdkStatus status = sdk_status::kOk;
    for (uint32_t attempt = 0; attempt < kAccessTries; ++attempt) {
        if (attempt != 0) BusyWaitMs(kAccessPauseMs);
        status = Query(b0, 0, OptionByte(), b3, record);
        if (status == 0 && (!wantsAccess || ((*record)[1] & kAccessGranted) != 0)) return sdk_status::kOk;
        if (SdkScsiTransport::LeftTheBus(status)) return status;
    }
    return status != 0 ? status : sdk_status::kNoHostAccess;
}

void SdkScsiCamera::EndAccess() {
    if (attention_) return;
    StatusRecord answer{};
    const uint8_t selector[4] = {0, 0, uint8_t(endAccessWait_ ? 4 : 0), 0};
    sdk_status::Ignore(VendorTaggedRead(selector, kStatusBytes, answer.data()),
                       "ending host access is best effort: the next access asks for it again");
    if (!endAccessWait_) return;
    endAccessWait_ = false;
    // The camera reads its card again: wait until it answers.
    for (uint32_t attempt = 0; attempt < kEndAccessTurs; ++attempt) {
        BusyWaitMs(kAccessPauseMs);
        const SdkStatus ready = TestUnitReady();
        if (ready == 0 || SdkScsiTransport::LeftTheBus(ready)) break;
    }
}

// --- finding and opening ---------------------------------------------------------------

int32_t SdkScsiCamera::Identify(const uint8_t* inquiry) {
    family_ = kSdkFamilyUnknown;
    modelId_ = 0;
    if (inquiry == nullptr || std::memcmp(inquiry + 8, "TALVO", 5) != 0) return 0;
    const std::string product = Trimmed(inquiry + 16, 8);
    int32_t reserved = 0;
    int32_t modelId = 0;
    const int32_t family = LookUpModel(product.c_str(), &reserved, &modelId);
    if (family == kSdkFamilyUnknown) return 0;
    family_ = family;
    modelId_ = modelId;
    SetModelName(product);
    StatusRecord record{};
    if (WaitReady(1, 0, &record) == 0) {
        if (VendorCommand(13, 0, nullptr, 0, 0) == 0) {
            uint8_t text[16] = {};
            if (VendorCommand(11, sizeof text, text, sizeof text, 0x1F800) == 0) {
                SetIdentificationText(TextOf(reinterpret_cast<const char*>(text), sizeof text));
            }
        }
        EndAccess();
    }
    SetRevision(std::string(reinterpret_cast<const char*>(inquiry + 32), 6));
    return 1;
}

void SdkScsiCamera::FillDescriptor(SdkSourceDescriptor* descriptor) {
    descriptor->kind = DC_CAMERA_KIND_SCSI;
    descriptor->family = family_;
    descriptor->modelId = modelId_;
    CopyField(descriptor->modelName, sizeof descriptor->modelName, ModelName(), 8);
    CopyField(descriptor->identification, sizeof descriptor->identification, IdentificationText(), kTextLimit);
    CopyField(descriptor->firmware, sizeof descriptor->firmware, Revision(), 6);
    descriptor->type = DC_DESCRIPTOR_CAMERA;
    descriptor->location.scsi.adapter = AdapterId();
    descriptor->location.scsi.target = TargetId();
    descriptor->location.path[2] = '\0';
    descriptor->location.path[52] = '\0';
}

SdkStatus SdkScsiCamera::FindCamera(SdkSourceDescriptor* descriptor) {
    if (descriptor == nullptr) return sdk_status::kInvalid;
    const uint8_t firstAdapter = descriptor->location.scsi.adapter;
    const uint8_t firstTarget = descriptor->location.scsi.target;
    const SdkStatus status = CheckAddress(firstAdapter, firstTarget);
    if (status != 0) return status;
    for (uint8_t adapter = firstAdapter; adapter < AdapterCount(); ++adapter) {
        if (HostAdapterInquiry(adapter) != 0) continue;
        for (uint8_t target = adapter == firstAdapter ? firstTarget : 0; target < 7; ++target) {
            SetTargetId(target);
            uint8_t inquiry[kInquiryBytes] = {};
            const bool found = Inquiry(inquiry, sizeof inquiry) == 0 && Identify(inquiry) == 1;
            descriptor->family = family_;
            descriptor->modelId = modelId_;
            if (found) {
                FillDescriptor(descriptor);
                return sdk_status::kOk;
            }
        }
    }
    return sdk_status::kNoScsiCamera;
}

SdkStatus SdkScsiCamera::Open(SdkSourceDescriptor* descriptor) {
    if (descriptor == nullptr) return sdk_status::kInvalid;
    *Descriptor() = *descriptor;
    family_ = descriptor->family;
    modelId_ = descriptor->modelId;
    SetModelName(TextOf(descriptor->modelName, 8));
    SetIdentificationText(TextOf(descriptor->identification, 6));
    SetRevision(TextOf(descriptor->firmware, 6));
    SetTargetId(descriptor->location.scsi.target);
    const SdkStatus status = HostAdapterInquiry(descriptor->location.scsi.adapter);
    if (status != 0) return status;
    ReleaseEntries();
    SetList(NewEntryList());
    if (List() == nullptr) return sdk_status::kListNotMade;
    const SdkStatus refreshed = RefreshStatus();
    const SdkStatus tif = ListImages("tif", SdkImageEntry::kKindTif, List());
    const SdkStatus jpg = ListImages("jpg", SdkImageEntry::kKindJpg, List());
    const SdkStatus listed = CombineListResults(tif, jpg);
    return refreshed != 0 ? refreshed : listed;
}

// --- the camera's state ----------------------------------------------------------------

void SdkScsiCamera::TakeCameraStatus(const StatusRecord& record) {
    cameraStatus_.readyLevel = (record[7] & 1) != 0 ? 100 : 0;
    cameraStatus_.statusWord = (record[7] >> 1) & 1;
    const uint32_t format = Platform::LoadLittle32(&record[6]);
    ScsiRawGeometry geometry;
    if (GetScsiRawGeometry(format, geometry) == 0) {
        cameraStatus_.thumbnailWidth = geometry.thumbnailWidth;
        cameraStatus_.thumbnailHeight = geometry.thumbnailHeight;
        cameraStatus_.imageWidth = geometry.sensorWidth;
        cameraStatus_.imageHeight = geometry.sensorHeight;
        rawFileSize_ = geometry.fileSize;
    }
}

bool SdkScsiCamera::CountCardImages(int32_t* count) {
    uint16_t tif = 0;
    uint16_t jpg = 0;
    const SdkStatus tifStatus = Volume()->CountEntries("tif", &tif);
    const SdkStatus jpgStatus = Volume()->CountEntries("jpg", &jpg);
    *count = tifStatus == 0 && jpgStatus == 0 ? int32_t(tif) + jpg : 0;
    return tifStatus == 0 && jpgStatus == 0;
}

void SdkScsiCamera::MountCard(StatusRecord* record) {
    SetVolume(nullptr);
    poll_.words[kMounted] = 0;
    poll_.words[kCardFiles] = 0;
    if (WaitReady(1, 0, record) != 0) return;
    const StatusRecord& r = *record;
    const SdkCardGeometry geometry{r[9], r[10], Platform::LoadBig16(&r[11])};
    SetVolume(std::make_unique<SdkCardFatVolume>(geometry, this));
    int32_t count = 0;
    if (Volume()->IsValid() && CountCardImages(&count)) {
        poll_.words[kMounted] = 1;
        poll_.words[kCardFiles] = count;
    }
    EndAccess();
}

void SdkScsiCamera::RefreshCard() {
    StatusRecord record{};
    if (WaitReady(1, 0, &record) != 0) return;
    if (Volume() == nullptr) {
        MountCard(&record);
    } else {
        int32_t count = 0;
        const bool counted = Volume()->Reload() == 0 && CountCardImages(&count);
        poll_.words[kMounted] = counted ? 1 : 0;
        poll_.words[kCardFiles] = count;
    }
    EndAccess();
}

SdkStatus SdkScsiCamera::RefreshStatus() {
    StatusRecord record{};
    const SdkStatus status = WaitReady(0, 0, &record);
    if (status != 0) return status;
    TakeCameraStatus(record);
    if ((record[3] & kCardPresent) != 0) {
        if (cardExchangePending_) {
            poll_.words[kExchanged] = 1;
            cardExchangePending_ = false;
            MountCard(&record);
        } else if (Volume() == nullptr) {
            MountCard(&record);
        } else if (cardRefreshPending_) {
            RefreshCard();
        }
        cardRefreshPending_ = false;
        if ((record[3] & kNoRoom) != 0) {
            poll_.words[kFull] = 1;
            poll_.words[kFreeImages] = 0;
        } else if (poll_.words[kMounted] == 1) {
            uint32_t free = 0;
            sdk_status::Ignore(Volume()->GetFreeImageCount(rawFileSize_, &free),
                               "a card that no longer mounts counts no free room");
            poll_.words[kFreeImages] = int32_t(std::min<uint32_t>(free, INT32_MAX));
            poll_.words[kFull] = free == 0 ? 1 : 0;
        } else {
            poll_.words[kFreeImages] = -1;
        }
    } else {
        SetVolume(nullptr);
        poll_.words[kMounted] = 0;
        poll_.words[kFreeImages] = -1;
        poll_.words[kFirstCard] = -1;
        poll_.words[kCardFiles] = -1;
    }
    const int32_t memory = record[8];
    if (memory < poll_.words[kMemoryCount] && optionFlag_) {
        poll_.words[kChanged] = 1;
        RefreshCard();
    }
    poll_.words[kMemoryCount] = memory;
    if (memory == 0) poll_.words[kFirstMemory] = -1;
    poll_.words[kFirstCard] = poll_.words[kCardFiles] >= 1 ? 0 : -1;
    EndAccess();
    return sdk_status::kOk;
}

bool SdkScsiCamera::ListChanged(const SdkGlobalArray& oldList, const SdkGlobalArray& newList) const {
    if (oldList.Count() != newList.Count()) return true;
    for (int32_t position = 1; position <= oldList.Count(); ++position) {
        const auto* a = static_cast<const SdkImageEntry*>(oldList.GetItemAddress(position));
        const auto* b = static_cast<const SdkImageEntry*>(newList.GetItemAddress(position));
        if (std::strncmp(a->name, b->name, sizeof a->name) != 0 || a->found != b->found ||
            a->modificationDate != b->modificationDate || a->modificationTime != b->modificationTime) {
            return true;
        }
    }
    return false;
}

SdkStatus SdkScsiCamera::PollImages(SdkPollRecord* record) {
    poll_.words[kChanged] = 0;
    poll_.words[kExchanged] = 0;
    poll_.words[kFull] = 0;
    SdkStatus status = RefreshStatus();
    if (status != 0) return status;
    const int32_t cardFiles = poll_.words[kCardFiles] == -1 ? 0 : poll_.words[kCardFiles];
    if (poll_.words[kMemoryCount] > 0) {
        poll_.words[kFirstMemory] = cardFiles;
        poll_.words[kFirstCard] = poll_.words[kCardFiles] > 0 ? 0 : -1;
    }
    poll_.words[kImages] = poll_.words[kMemoryCount] + cardFiles;
    std::unique_ptr<SdkGlobalArray> fresh = NewEntryList();
    if (!fresh || List() == nullptr) return sdk_status::kListNotMade;
    const SdkStatus tif = ListImages("tif", SdkImageEntry::kKindTif, fresh.get());
    const SdkStatus jpg = ListImages("jpg", SdkImageEntry::kKindJpg, fresh.get());
    status = CombineListResults(tif, jpg);
    // Open images move to the new list, or to the orphans until they are closed.
    const SdkStatus carried = CarryOverOpenImages(fresh.get());
    if (status == 0) status = carried;
    if (status == 0) {
        if (ListChanged(*List(), *fresh)) poll_.words[kChanged] = 1;
        if (attention_) {
            StatusRecord answer{};
            sdk_status::Ignore(WaitReady(1, 0, &answer),
                               "taking note of the camera's attention is best effort; the list is read");
            EndAccess();
            poll_.words[kChanged] = 1;
            attention_ = false;
        }
    }
    SetList(std::move(fresh));
    poll_.words[kImages] = List()->Count();
    if (record != nullptr) *record = poll_;
    return status;
}

SdkStatus SdkScsiCamera::GetStatus(SdkCameraStatus* status) {
    if (status == nullptr) return sdk_status::kInvalid;
    SdkPollRecord scratch{};
    const SdkStatus polled = PollImages(&scratch);
    std::memset(status, 0xFF, sizeof *status);
    status->thumbnailWidth = cameraStatus_.thumbnailWidth;
    status->thumbnailHeight = cameraStatus_.thumbnailHeight;
    status->readyLevel = cameraStatus_.readyLevel;
    status->zero6 = 0;
    status->imageWidth = cameraStatus_.imageWidth;
    status->imageHeight = cameraStatus_.imageHeight;
    status->statusWord = cameraStatus_.statusWord;
    status->poll = poll_;
    return polled;
}

// --- the image list ----------------------------------------------------------------------

SdkStatus SdkScsiCamera::ListCardFiles(const char* extension, int32_t kind, SdkGlobalArray* list) {
    uint16_t count = 0;
    const SdkStatus status = Volume()->CountEntries(extension, &count);
    if (status != 0) return status;
    for (int32_t index = 0; index < count; ++index) {
        SdkImageEntry entry{};
        entry.found = kCardFileWord;
        entry.kind = kind;
        SdkFatEntryRecord record;
        if (Volume()->FindEntry(index, extension, &record) == 0) {
            std::memcpy(entry.name, record.name, sizeof record.name);
            entry.creationDate = entry.modificationDate = record.date;
            entry.creationTime = entry.modificationTime = record.time;
            entry.size = record.size;
        }
        if (!AppendImageEntry(*list, entry)) return sdk_status::kListNotMade;
    }
    return sdk_status::kOk;
}

SdkStatus SdkScsiCamera::ListMemoryImages(SdkGlobalArray* list) {
    for (int32_t slot = 0; slot < poll_.words[kMemoryCount]; ++slot) {
        SdkImageEntry entry{};
        entry.found = uint16_t(slot);
        entry.kind = SdkImageEntry::kKindTif;
        if (!AppendImageEntry(*list, entry)) return sdk_status::kListNotMade;
    }
    return sdk_status::kOk;
}

// A list that cannot take every image is answered, never passed off as the whole listing.
SdkStatus SdkScsiCamera::ListImages(const char* extension, int32_t kind, SdkGlobalArray* list) {
    if (list == nullptr) return sdk_status::kListNotMade;
    if (Volume() != nullptr && poll_.words[kMounted] == 1) {
        const SdkStatus card = ListCardFiles(extension, kind, list);
        if (card == sdk_status::kListNotMade) return card;
        sdk_status::Ignore(card, "the card's own errors show in the poll record, not here");
    }
    if (kind == SdkImageEntry::kKindTif && BeginsTif(extension) && poll_.words[kMemoryCount] > 0)
        return ListMemoryImages(list);
    return sdk_status::kOk;
}

bool SdkScsiCamera::AnyImageOpen() const {
    if (OrphanCount() > 0) return true;
    SdkImageEntry entry{};
    for (int32_t index = 0; FetchEntry(index, &entry); ++index) {
        if (entry.image != nullptr) return true;
    }
    return false;
}

SdkStatus SdkScsiCamera::GetImageInfo(int32_t number, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime) {
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchImage;
    if (entry.found == kCardFileWord) {
        if (size != nullptr) *size = entry.size;
        if (dosDate != nullptr) *dosDate = entry.creationDate;
        if (dosTime != nullptr) *dosTime = entry.creationTime;
        return sdk_status::kOk;
    }
    StatusRecord record{};
    SdkStatus status = Query(2, 0, OptionByte(), 0, &record);
    if (status != 0) return status;
    const uint32_t format = Platform::LoadLittle32(&record[6]);
    ScsiRawGeometry geometry;
    status = GetScsiRawGeometry(format, geometry);
    if (status != 0) return status;
    if (size != nullptr) *size = geometry.fileSize;
    if (dosDate != nullptr) *dosDate = 0;
    if (dosTime != nullptr) *dosTime = 0;
    return sdk_status::kOk;
}

// --- reads and writes --------------------------------------------------------------------

SdkStatus SdkScsiCamera::ReadFileByName(const char* name, uint32_t count, void* buffer, int32_t, uint32_t offset,
                                        int32_t) {
    StatusRecord record{};
    SdkStatus status = WaitReady(1, 0, &record);
    if (status != 0) return status;
    uint32_t size = 0;
    status = Volume() != nullptr ? Volume()->GetFileInfo(name, &size, nullptr, nullptr) : sdk_status::kNoCard;
    // A file that shrank since it was listed must not pass for whole.
    if (status == 0 && uint64_t(offset) + count > size) status = SdkStatus{Platform::kErrorHandleEof};
    if (status == 0) status = Volume()->ReadRange(name, offset, count, buffer);
    if (!CopyModeSet() && !attention_) EndAccess();
    return status;
}

SdkStatus SdkScsiCamera::ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t, uint32_t offset,
                                       int32_t) {
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchImage;
    StatusRecord record{};
    SdkStatus status = WaitReady(1, 0, &record);
    if (status != 0) return status;
    if (entry.found == kCardFileWord) {
        status = Volume() != nullptr ? Volume()->ReadRange(entry.name, offset, count, buffer) : sdk_status::kNoCard;
    } else {
        status = ReadMemory(offset, count, uint8_t(entry.found), buffer);
    }
    if (!CopyModeSet() && !attention_) EndAccess();
    return status;
}

SdkStatus SdkScsiCamera::WriteFileByName(const char* name, uint32_t count, const void* buffer, uint32_t offset,
                                         int32_t) {
    StatusRecord record{};
    SdkStatus status = WaitReady(1, 0, &record);
    if (status != 0) return status;
    status = Volume() != nullptr ? Volume()->WriteRange(name, offset, count, buffer) : sdk_status::kNoCard;
    if (!attention_) EndAccess();
    return status;
}

SdkStatus SdkScsiCamera::WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset, int32_t) {
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchImage;
    StatusRecord record{};
    SdkStatus status = WaitReady(1, 0, &record);
    if (status != 0) return status;
    if (entry.found == kCardFileWord) {
        status = Volume() != nullptr ? Volume()->WriteRange(entry.name, offset, count, buffer) : sdk_status::kNoCard;
    } else {
        status = WriteMemory(offset, count, uint8_t(entry.found), buffer);
    }
    if (!attention_) EndAccess();
    return status;
}

}  // namespace TethrixSdk
