#include "camera_sdk/files/SdkFileSystemSource.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "camera_sdk/files/SdkCameraImageFolder.h"
#include "platform/DebugOutput.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/PictureIdentity.h"
#include "platform/ReplacementFile.h"
#include "platform/SafeFileName.h"
#include "raw_image/image/SdkImage.h"
#include "raw_image/image/SdkImageFactory.h"
#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/io/SdkScratchFile.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr int32_t kFileSystemSourceMemorySize = 808;
constexpr const char* kSoundFileExtension = "wav";
constexpr SdkStatus kFileNotFound{Platform::kErrorFileNotFound};
constexpr int32_t kSoundListAttempts = 3;
// The pieces a copy reads, a SCSI camera's of their own size; a file compared with its saved copy
// is read in the pieces of any other camera's copy.
constexpr uint32_t kScsiChunkBytes = 0x39000;
constexpr uint32_t kCopyChunkBytes = 102400;

uint32_t ModificationKey(const SdkImageEntry& entry) {
    return uint32_t(entry.modificationDate) << 16 | entry.modificationTime;
}

bool SortsBefore(const SdkImageEntry& a, const SdkImageEntry& b) {
    const uint32_t keyA = ModificationKey(a);
    const uint32_t keyB = ModificationKey(b);
    if (keyA != keyB) return keyA < keyB;
    return CompareNoCase(a.name, b.name) < 0;
}

bool HoldsSomething(const SdkImageEntry& entry) { return entry.image != nullptr || entry.openFile != nullptr; }

bool Append(SdkGlobalArray& list, const SdkImageEntry& entry) {
    return list.InsertItemsAt(1, list.Count() + 1, &entry, sizeof entry);
}

std::string BoundedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

void RestoreWriteTime(const std::string& path, int64_t unixSeconds) {
    Platform::FileHandle file =
        Platform::CreateFile(path, Platform::FileAccess::kWrite, Platform::FileDisposition::kOpenExisting);
    const uint64_t written = Platform::FileTimeFromUnix(unixSeconds);
    if (file.IsValid()) Platform::SetFileTimes(file, nullptr, &written);
}

// Ends a write of `path` that has come to `status` so far: a write that fails, or whose bytes
// cannot be made durable, leaves no file it made (a file that `existed` stays).
SdkStatus EndWrite(SdkFile& file, const std::string& path, SdkStatus status, bool existed) {
    if (status == 0)
        status = file.FinishWriting(path);
    else
        sdk_status::Ignore(file.Close(), "the write has failed already");
    if (status != 0 && !existed)
        sdk_status::Ignore(SdkFile::DeleteFile(path, ""), "clean-up after a failure that is returned");
    return status;
}

}  // namespace

SdkFileSystemSource::SdkFileSystemSource() { std::fill(std::begin(poll_.words), std::end(poll_.words), 0); }

// Whatever the entries still hold (files kept open, images) goes with the source.
SdkFileSystemSource::~SdkFileSystemSource() { ReleaseEntries(); }

std::unique_ptr<SdkGlobalArray> SdkFileSystemSource::NewEntryList() {
    return std::unique_ptr<SdkGlobalArray>(new (std::nothrow) SdkGlobalArray(sizeof(SdkImageEntry), nullptr, false));
}

bool SdkFileSystemSource::IsPlainName(const char* name) { return name != nullptr && Platform::IsSafeFileName(name); }

int32_t SdkFileSystemSource::ImageCount() const { return list_ ? list_->Count() : 0; }
int32_t SdkFileSystemSource::OrphanCount() const { return orphans_ ? orphans_->Count() : 0; }

int32_t SdkFileSystemSource::MemorySize() {
    const int32_t entries = ImageCount() + OrphanCount();
    return kFileSystemSourceMemorySize + entries * int32_t(sizeof(SdkImageEntry)) + SdkFile::kMaxPathLength + 1;
}

std::string SdkFileSystemSource::PathOf(const std::string& name) const {
    if (!folder_.empty() && folder_.back() == SdkFile::kSeparator) return folder_ + name;
    return folder_ + SdkFile::kSeparator + name;
}

bool SdkFileSystemSource::FetchEntry(int32_t number, SdkImageEntry* entry) const {
    if (!list_ || number < 0 || number >= list_->Count()) return false;
    return list_->FetchItemAt(number + 1, entry) == 1;
}

void SdkFileSystemSource::StoreEntry(int32_t number, const SdkImageEntry& entry) {
    if (list_) list_->PokeItem(number + 1, &entry, sizeof entry);
}

int32_t SdkFileSystemSource::PositionOf(int32_t number, const char* name) const {
    if (!list_) return 0;
    if (number != -1) return number >= 0 && number < list_->Count() ? number + 1 : 0;
    if (name == nullptr) return 0;
    // Names compare without regard to case, but this file system tells IMG1.TIF from img1.tif:
    // a name that is listed exactly is that file, never another one equal but for case.
    int32_t equalButForCase = 0;
    for (int32_t position = 1; position <= list_->Count(); ++position) {
        const auto* entry = static_cast<const SdkImageEntry*>(list_->GetItemAddress(position));
        if (std::strncmp(entry->name, name, sizeof entry->name) == 0) return position;
        if (equalButForCase == 0 && CompareNoCase(entry->name, name) == 0) equalButForCase = position;
    }
    return equalButForCase;
}

SdkStatus SdkFileSystemSource::Open(SdkSourceDescriptor* descriptor) {
    if (descriptor == nullptr) return sdk_status::kNoImageList;
    folder_ = BoundedText(descriptor->location.path, sizeof descriptor->location.path);
    descriptor->identification[0] = '\0';
    *Descriptor() = *descriptor;
    ReleaseEntries();
    list_ = NewEntryList();
    if (!list_) return sdk_status::kNoImageList;
    return ListImageFiles(list_.get());
}

SdkStatus SdkFileSystemSource::ListImageFiles(SdkGlobalArray* list) {
    const SdkStatus tif = ListImages("tif", SdkImageEntry::kKindTif, list);
    const SdkStatus jpg = ListImages("jpg", SdkImageEntry::kKindJpg, list);
    const SdkStatus status = CombineListResults(tif, jpg);
    if (status != 0) return status;
    SortImageList(*list);
    return sdk_status::kOk;
}

void SdkFileSystemSource::ReleaseEntry(SdkImageEntry* entry) {
    objects_.Close(entry->openFile);
    objects_.Destroy(entry->image);
    entry->image = nullptr;
    entry->openFile = nullptr;
}

void SdkFileSystemSource::CloseKeptFile(SdkImageEntry& entry) {
    objects_.Close(entry.openFile);
    entry.openFile = nullptr;
}

SdkStatus SdkFileSystemSource::Close() {
    ReleaseEntries();
    return sdk_status::kOk;
}

void SdkFileSystemSource::ReleaseEntries() {
    for (SdkGlobalArray* list : {list_.get(), orphans_.get()}) {
        if (list == nullptr) continue;
        for (int32_t position = list->Count(); position >= 1; --position) {
            SdkImageEntry entry{};
            list->FetchItemAt(position, &entry);
            ReleaseEntry(&entry);
            list->RemoveItemsAt(1, position);
        }
    }
    list_.reset();
    orphans_.reset();
    objects_.Clear();  // also what no entry names any more
    copies_.clear();
}

SdkStatus SdkFileSystemSource::FindImage(SdkSourceDescriptor*, int32_t* number, const char* name,
                                         SdkImageEntry* entry) {
    if (number == nullptr) return sdk_status::kNoSuchEntry;
    if (*number == -1 && name == nullptr) return sdk_status::kNoImageSelected;
    if (*number != -1 && name != nullptr) return sdk_status::kAmbiguousImage;
    if (entry == nullptr) return sdk_status::kInvalid;
    if (!list_) return sdk_status::kNoImageList;
    const int32_t position = PositionOf(*number, name);
    if (position == 0) {
        std::memset(entry, 0, sizeof *entry);
        entry->kind = SdkImageEntry::kKindNone;
        return sdk_status::kNoSuchEntry;
    }
    list_->FetchItemAt(position, entry);
    *number = position - 1;
    return sdk_status::kOk;
}

SdkStatus SdkFileSystemSource::OpenImage(int32_t number, const char* name, const SdkDriverSettings* settings,
                                         SdkImage*& image, SdkSourceDescriptor* source,
                                         SdkImageDescriptor* imageDescriptor) {
    image = nullptr;
    if (!list_) return sdk_status::kNoImageList;
    SdkImageEntry entry{};
    int32_t index = number;
    const SdkStatus found = FindImage(source, &index, name, &entry);
    if (found != 0) return found;
    SdkImageFactory* factory = SdkImageFactory::Current();
    if (factory == nullptr) return sdk_status::kNotSupported;
    const uint32_t cameraKind = source != nullptr ? source->kind : 0;
    SdkImage* created = nullptr;
    const SdkStatus status =
        factory->CreateForFile(*this, index, entry.kind, imageDescriptor, cameraKind, settings, source, created, entry);
    // The factory may have changed the entry (its kind, a file kept open): read it again.
    FetchEntry(index, &entry);
    if (status != 0) {
        // A failed open leaves its image to the caller.
        objects_.Close(entry.openFile);
        entry.openFile = nullptr;
    } else {
        if (entry.image != nullptr) {
            // The image was open already: the earlier object waits among the orphans for its close.
            SdkImageEntry earlier = entry;
            earlier.openFile = nullptr;
            AppendOrphan(earlier);
        }
        entry.image = created != nullptr ? objects_.Keep(std::unique_ptr<SdkImage>(created)) : nullptr;
    }
    StoreEntry(index, entry);
    image = created;
    return status;
}

SdkStatus SdkFileSystemSource::CloseImage(SdkImage* image) {
    if (image == nullptr) return sdk_status::kNoSuchEntry;
    if (!list_) return sdk_status::kNoImageList;
    int32_t index = -1;
    image->GetEntryIndex(&index);
    SdkImageEntry entry{};
    if (FetchEntry(index, &entry) && entry.image == image) {
        ReleaseEntry(&entry);
        StoreEntry(index, entry);
        return sdk_status::kOk;
    }
    for (int32_t position = 1; orphans_ && position <= orphans_->Count(); ++position) {
        orphans_->FetchItemAt(position, &entry);
        if (entry.image == image) {
            ReleaseEntry(&entry);
            orphans_->RemoveItemsAt(1, position);
            return sdk_status::kOk;
        }
    }
    // An image that no entry names any more (one the orphan list had no room for) goes too.
    objects_.Destroy(image);
    if (!orphans_) return index >= list_->Count() ? sdk_status::kNoSuchEntry : sdk_status::kOk;
    return sdk_status::kOk;
}

void SdkFileSystemSource::AppendOrphan(const SdkImageEntry& entry) {
    if (!orphans_) orphans_ = NewEntryList();
    if (orphans_ && Append(*orphans_, entry)) return;
    // No memory to keep the entry. The caller still holds its image, so the image stays (until
    // its close, or the source's) but selects no file.
    objects_.Close(entry.openFile);
    if (entry.image != nullptr) entry.image->SetEntryIndex(-1);
}

void SdkFileSystemSource::OrphanHeldEntries(SdkGlobalArray* list) {
    for (int32_t position = 1; position <= list->Count(); ++position) {
        SdkImageEntry entry{};
        list->FetchItemAt(position, &entry);
        if (HoldsSomething(entry)) AppendOrphan(entry);
    }
    list->RemoveItemsAt(list->Count(), 1);
}

// An image reads its file through its index in the list. One that waits among the orphans
// follows its file to its new position, and once the file is gone selects nothing: it must
// never read the bytes of whatever file took its place.
void SdkFileSystemSource::ReindexOrphanImages() {
    if (!orphans_) return;
    for (int32_t position = 1; position <= orphans_->Count(); ++position) {
        const auto* orphan = static_cast<const SdkImageEntry*>(orphans_->GetItemAddress(position));
        if (orphan->image == nullptr) continue;
        int32_t index = -1;
        for (int32_t listed = 1; list_ && listed <= list_->Count(); ++listed) {
            const auto* entry = static_cast<const SdkImageEntry*>(list_->GetItemAddress(listed));
            if (std::strncmp(entry->name, orphan->name, sizeof entry->name) == 0) {
                index = listed - 1;
                break;
            }
        }
        orphan->image->SetEntryIndex(index);
    }
}

SdkStatus SdkFileSystemSource::CarryOverOpenImages(SdkGlobalArray* newList) {
    if (!list_) return sdk_status::kNoImageList;
    if (newList == nullptr) return sdk_status::kListNotMade;
    std::vector<bool> carried(size_t(list_->Count()), false);
    int32_t searchFrom = 1;
    for (int32_t newPosition = 1; newPosition <= newList->Count(); ++newPosition) {
        SdkImageEntry fresh{};
        newList->FetchItemAt(newPosition, &fresh);
        for (int32_t oldPosition = searchFrom; oldPosition <= list_->Count(); ++oldPosition) {
            SdkImageEntry old{};
            list_->FetchItemAt(oldPosition, &old);
            // The same file lists under the same bytes; names equal but for case are other files.
            if (std::strncmp(old.name, fresh.name, sizeof old.name) != 0) continue;
            fresh.image = old.image;
            fresh.openFile = old.openFile;
            if (fresh.image != nullptr) fresh.image->SetEntryIndex(newPosition - 1);
            newList->PokeItem(newPosition, &fresh, sizeof fresh);
            carried[size_t(oldPosition - 1)] = true;
            searchFrom = oldPosition + 1;
            break;
        }
    }
    for (int32_t oldPosition = 1; oldPosition <= list_->Count(); ++oldPosition) {
        if (carried[size_t(oldPosition - 1)]) continue;
        SdkImageEntry old{};
        list_->FetchItemAt(oldPosition, &old);
        // Entries that hold nothing have nothing to release later.
        if (HoldsSomething(old)) AppendOrphan(old);
    }
    return sdk_status::kOk;
}

bool SdkFileSystemSource::ListsDiffer(const SdkGlobalArray& oldList, const SdkGlobalArray& newList) const {
    if (oldList.Count() != newList.Count()) return true;
    for (int32_t position = 1; position <= oldList.Count(); ++position) {
        const auto* a = static_cast<const SdkImageEntry*>(oldList.GetItemAddress(position));
        const auto* b = static_cast<const SdkImageEntry*>(newList.GetItemAddress(position));
        // A file replaced by one whose name differs only in case is another file here.
        if (std::strncmp(a->name, b->name, sizeof a->name) != 0 || a->modificationDate != b->modificationDate ||
            a->modificationTime != b->modificationTime) {
            return true;
        }
    }
    return false;
}

SdkStatus SdkFileSystemSource::PollImages(SdkPollRecord* record) {
    poll_.words[0] = ImageCount();
    for (int word = 1; word <= 5; ++word) poll_.words[word] = -1;
    for (int word = 6; word <= 9; ++word) poll_.words[word] = 0;
    if (!list_) return sdk_status::kNoImageList;
    if (record != nullptr) *record = poll_;
    std::unique_ptr<SdkGlobalArray> fresh = NewEntryList();
    if (!fresh) return sdk_status::kNoImageList;
    const SdkStatus tif = ListImages("tif", SdkImageEntry::kKindTif, fresh.get());
    const SdkStatus jpg = ListImages("jpg", SdkImageEntry::kKindJpg, fresh.get());
    const SdkStatus listed = CombineListResults(tif, jpg);
    if (listed != 0) {
        // Open images keep their entries until they are closed.
        OrphanHeldEntries(list_.get());
        ReindexOrphanImages();
        return listed;
    }
    SortImageList(*fresh);
    const SdkStatus carried = CarryOverOpenImages(fresh.get());
    if (carried != 0) return carried;
    poll_.words[6] = ListsDiffer(*list_, *fresh) ? 1 : 0;
    list_ = std::move(fresh);
    ReindexOrphanImages();
    poll_.words[0] = list_->Count();
    if (record != nullptr) *record = poll_;
    return sdk_status::kOk;
}

void SdkFileSystemSource::SortImageList(SdkGlobalArray& list) {
    std::vector<SdkImageEntry> entries(size_t(list.Count()));
    for (int32_t position = 1; position <= list.Count(); ++position) {
        list.FetchItemAt(position, &entries[size_t(position - 1)]);
    }
    // Stable: names equal but for case keep the byte order of the listing.
    std::stable_sort(entries.begin(), entries.end(), SortsBefore);
    for (int32_t position = 1; position <= list.Count(); ++position) {
        list.PokeItem(position, &entries[size_t(position - 1)], sizeof(SdkImageEntry));
    }
}

SdkStatus SdkFileSystemSource::CombineListResults(SdkStatus tifStatus, SdkStatus jpgStatus) {
    if (tifStatus == 0) return jpgStatus == kFileNotFound ? sdk_status::kOk : jpgStatus;
    if (tifStatus == kFileNotFound) return jpgStatus;
    return tifStatus;
}

SdkStatus SdkFileSystemSource::DeleteNamedFile(const std::string& folder, const std::string& name) {
    const bool separated = !folder.empty() && folder.back() == SdkFile::kSeparator;
    return SdkFile::DeleteFile(separated ? folder : folder + SdkFile::kSeparator, name);
}

SdkStatus SdkFileSystemSource::DeleteCompanionFile(const std::string& name) { return DeleteNamedFile(folder_, name); }

bool SdkFileSystemSource::IsMissingFile(SdkStatus status) const { return status == kFileNotFound; }

SdkStatus SdkFileSystemSource::MissingFileStatus() const { return kFileNotFound; }

bool SdkFileSystemSource::DeleteMayHaveRun(SdkStatus) const { return false; }

SdkStatus SdkFileSystemSource::ListAfresh(const char* extension, int32_t kind, SdkGlobalArray* list) {
    const SdkStatus status = ListImages(extension, kind, list);
    return status == kFileNotFound ? sdk_status::kOk : status;
}

void SdkFileSystemSource::DeleteLeftovers(const std::string&) {}

SdkFileSystemSource::NameHolds SdkFileSystemSource::WhatNameHolds(const SdkListedFile& file) {
    std::unique_ptr<SdkGlobalArray> fresh = NewEntryList();
    if (!fresh || ListAfresh(file.extension, file.kind, fresh.get()) != 0) return NameHolds::kUnknown;
    for (int32_t position = 1; position <= fresh->Count(); ++position) {
        const auto* entry = static_cast<const SdkImageEntry*>(fresh->GetItemAddress(position));
        if (BoundedText(entry->name, sizeof entry->name) != file.name) continue;
        const Platform::Listing now = Platform::Listing::FromDos(entry->size, entry->creationDate, entry->creationTime);
        return Platform::Compare(now, {file.listed, std::nullopt}) == Platform::ListingSays::kAnother
                   ? NameHolds::kOtherFile
                   : NameHolds::kLookalike;
    }
    return NameHolds::kNothing;
}

std::string SdkFileSystemSource::SavedCopyOf(const std::string& name) const {
    const auto image = copies_.find(name);
    if (image != copies_.end()) return image->second.picture;
    for (const auto& [picture, copy] : copies_) {
        for (const auto& [sound, path] : copy.sounds) {
            if (sound == name) return path;
        }
    }
    return std::string();
}

SdkFileSystemSource::NameHolds SdkFileSystemSource::CompareWithSavedCopy(const SdkListedFile& file) {
    const std::string saved = SavedCopyOf(file.name);
    if (saved.empty()) return NameHolds::kUnknown;
    const std::optional<Platform::Fingerprint> copy = Platform::FingerprintOfFile(saved);
    if (!copy || copy->size != file.listed.size) return NameHolds::kUnknown;
    // Read as a copy reads it, in chunks; the bytes go no further than their fingerprint.
    const auto chunk = uint32_t(std::min<uint64_t>(kCopyChunkBytes, copy->size));
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[chunk == 0 ? 1 : chunk]);
    if (!buffer) return NameHolds::kUnknown;
    Platform::FingerprintBuilder read;
    for (uint64_t done = 0; done < copy->size;) {
        const auto count = uint32_t(std::min<uint64_t>(chunk, copy->size - done));
        if (ReadFileByName(file.name.c_str(), count, buffer.get(), 0, uint32_t(done), SdkFile::kFromStart) != 0) {
            return NameHolds::kUnknown;
        }
        read.Add(buffer.get(), count);
        done += count;
    }
    return read.Result() == *copy ? NameHolds::kLookalike : NameHolds::kOtherFile;
}

SdkStatus SdkFileSystemSource::DeleteAskingTwice(const SdkListedFile& file, const std::function<SdkStatus()>& remove) {
    const SdkStatus status = remove();
    if (status == 0 || IsMissingFile(status)) return status;
    NameHolds holds = WhatNameHolds(file);
    if (holds == NameHolds::kUnknown) return status;
    // What the name holds now is known: whatever it is keeps what it holds.
    FinishUnansweredDelete();
    if (holds == NameHolds::kLookalike && DeleteMayHaveRun(status)) {
        holds = CompareWithSavedCopy(file);
        // Unproven, the file stays: it may be a new one that got the freed name.
        if (holds == NameHolds::kUnknown) return sdk_status::kDeleteUnproven;
    }
    switch (holds) {
        case NameHolds::kNothing:
            // The file went; only the answer was lost.
            DeleteLeftovers(file.name);
            return sdk_status::kOk;
        case NameHolds::kLookalike: {
            const SdkStatus again = remove();
            return IsMissingFile(again) ? sdk_status::kOk : again;
        }
        case NameHolds::kOtherFile:
            // The file went, and a new one got its name: that one stays, and the list is read
            // again at the next poll.
            InvalidateImageList();
            return MissingFileStatus();
        case NameHolds::kUnknown:
            break;
    }
    return status;
}

SdkListedFile SdkFileSystemSource::ListedImage(int32_t number) const {
    SdkImageEntry entry{};
    FetchEntry(number, &entry);
    SdkListedFile file;
    file.name = BoundedText(entry.name, sizeof entry.name);
    file.extension = entry.kind == SdkImageEntry::kKindJpg ? "jpg" : "tif";
    file.kind = entry.kind;
    file.listed = Platform::Listing::FromDos(entry.size, entry.creationDate, entry.creationTime);
    return file;
}

SdkStatus SdkFileSystemSource::OpenWholeSoundFolder(int32_t number, std::unique_ptr<SdkCameraImageFolder>* sounds) {
    SdkStatus status = sdk_status::kNoImageList;
    // One busy or dropped answer of a camera must not cost a picture its sounds: the list is
    // built again, and a list that cannot be built whole is an error.
    for (int32_t attempt = 0; attempt < kSoundListAttempts; ++attempt) {
        *sounds = OpenSoundFolder(kSoundFileExtension, number);
        if (!*sounds) return sdk_status::kNoImageList;
        status = (*sounds)->BuildStatus();
        if (status == 0) return sdk_status::kOk;
    }
    sounds->reset();
    return status;
}

void SdkFileSystemSource::RememberCopy(const std::string& image, const std::string& targetFolder,
                                       const std::string& targetName, const SdkCameraImageFolder* sounds) {
    const bool separated = targetFolder.empty() || targetFolder.back() == SdkFile::kSeparator;
    const std::string prefix = separated ? targetFolder : targetFolder + SdkFile::kSeparator;
    SavedCopy& copy = copies_[image];
    copy.picture = prefix + targetName;
    copy.sounds.clear();
    for (int32_t index = 0; sounds != nullptr && index < sounds->GetCount(); ++index) {
        SdkSoundRecord record{};
        sounds->Record(index, &record);
        const std::string name = BoundedText(record.name, sizeof record.name);
        copy.sounds.emplace_back(name, prefix + SdkCameraImageFolder::TargetName(targetName, index, name));
    }
}

SdkStatus SdkFileSystemSource::SoundsToDelete(int32_t number, const std::string& image,
                                              std::vector<SdkListedFile>* names) {
    names->clear();
    std::unique_ptr<SdkCameraImageFolder> sounds;
    const SdkStatus status = OpenWholeSoundFolder(number, &sounds);
    if (status != 0) return status;
    const auto copied = copies_.find(image);
    for (int32_t index = 0; index < sounds->GetCount(); ++index) {
        SdkSoundRecord record{};
        sounds->Record(index, &record);
        const std::string name = BoundedText(record.name, sizeof record.name);
        // After a copy of the image, a sound that the copy did not deliver stays where it is.
        if (copied != copies_.end() && std::none_of(copied->second.sounds.begin(), copied->second.sounds.end(),
                                                    [&](const auto& delivered) { return delivered.first == name; })) {
            continue;
        }
        SdkListedFile sound;
        sound.name = name;
        sound.extension = SdkCameraImageFolder::kListedExtension;
        sound.kind = SdkImageEntry::kKindWav;
        sound.listed = Platform::Listing::FromDos(record.size, record.date, record.time);
        names->push_back(sound);
    }
    return sdk_status::kOk;
}

SdkStatus SdkFileSystemSource::DeleteCompanionFiles(const std::vector<SdkListedFile>& sounds) {
    for (const SdkListedFile& sound : sounds) {
        const SdkStatus status = DeleteAskingTwice(sound, [&] { return DeleteCompanionFile(sound.name); });
        if (status != 0 && !IsMissingFile(status)) return status;
    }
    return sdk_status::kOk;
}

SdkStatus SdkFileSystemSource::DeleteOne(int32_t position) {
    SdkImageEntry entry{};
    list_->FetchItemAt(position, &entry);
    if (entry.image != nullptr) return sdk_status::kImageIsOpen;
    const std::string name = BoundedText(entry.name, sizeof entry.name);
    // The sounds are known before anything goes, and go before the image: a sound never stays
    // without its image, to be taken for a note of another image. An image whose sound could
    // not go stays, with that sound.
    std::vector<SdkListedFile> sounds;
    SdkStatus status = SoundsToDelete(position - 1, name, &sounds);
    if (status == 0) status = DeleteCompanionFiles(sounds);
    if (status != 0) return status;
    status = DeleteAskingTwice(ListedImage(position - 1), [&] { return DeleteNamedFile(folder_, name); });
    if (status == 0 || IsMissingFile(status)) copies_.erase(name);
    return status;
}

SdkStatus SdkFileSystemSource::DeleteByName(const char* name) {
    // Only a file of this folder may go, never one reached through a path.
    if (!IsPlainName(name)) return sdk_status::kBadEntryName;
    // Names compare without regard to case: a listed image goes under the name it has on disk.
    const int32_t position = PositionOf(-1, name);
    return position != 0 ? DeleteOne(position) : DeleteNamedFile(folder_, name);
}

SdkStatus SdkFileSystemSource::DeleteImage(int32_t number, const char* name) {
    if (!list_) return sdk_status::kNoImageList;
    if (number == -1 && name != nullptr) return DeleteByName(name);
    if (number == -1) {
        for (int32_t position = list_->Count(); position >= 1; --position) {
            const SdkStatus status = DeleteOne(position);
            if (status != 0) return status;
        }
        return sdk_status::kOk;
    }
    if (number < 0 || number >= list_->Count()) return sdk_status::kNoSuchEntry;
    return DeleteOne(number + 1);
}

SdkStatus SdkFileSystemSource::GetImageInfo(int32_t number, uint32_t* size, uint16_t* dosDate, uint16_t* dosTime) {
    if (!list_) return sdk_status::kNoImageList;
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchEntry;
    if (size != nullptr) *size = entry.size;
    if (dosDate != nullptr) *dosDate = entry.creationDate;
    if (dosTime != nullptr) *dosTime = entry.creationTime;
    return sdk_status::kOk;
}

SdkStatus SdkFileSystemSource::GetImageInfoByName(const char* name, uint32_t* size, uint16_t* dosDate,
                                                  uint16_t* dosTime) {
    if (!list_) return sdk_status::kNoImageList;
    if (name == nullptr) return sdk_status::kNullName;
    const int32_t position = PositionOf(-1, name);
    if (position == 0) return sdk_status::kNoSuchEntry;
    return GetImageInfo(position - 1, size, dosDate, dosTime);
}

SdkStatus SdkFileSystemSource::GetImageName(int32_t number, std::string& name) {
    if (!list_) return sdk_status::kNoImageList;
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchEntry;
    const std::string text = BoundedText(entry.name, sizeof entry.name);
    if (!text.empty()) name = text;
    return sdk_status::kOk;
}

std::unique_ptr<SdkCameraImageFolder> SdkFileSystemSource::OpenSoundFolder(const char* extension, int32_t number) {
    return std::unique_ptr<SdkCameraImageFolder>(new (std::nothrow) SdkCameraImageFolder(this, number, extension));
}

std::unique_ptr<SdkCompanionList> SdkFileSystemSource::OpenCompanions(const char* extension, int32_t number) {
    return OpenSoundFolder(extension, number);
}

std::unique_ptr<SdkCompanionList> SdkFileSystemSource::OpenCompanionsByName(const char* extension,
                                                                            const char* imageName) {
    if (!list_) return nullptr;
    const int32_t position = PositionOf(-1, imageName);
    return OpenCompanions(extension, position != 0 ? position - 1 : list_->Count());
}

SdkStatus SdkFileSystemSource::ReadFileByName(const char* name, uint32_t count, void* buffer, int32_t, uint32_t offset,
                                              int32_t origin) {
    if (!IsPlainName(name)) return sdk_status::kBadEntryName;
    if (buffer == nullptr && count != 0) return sdk_status::kInvalid;
    SdkFile file;
    SdkStatus status = file.Open(PathOf(name), SdkFile::kModeRead);
    if (status == 0 && offset != 0) status = file.Seek(int32_t(offset), origin);
    uint32_t got = 0;
    if (status == 0) status = file.Read(buffer, count, &got);
    sdk_status::Ignore(file.Close(), "the file was only read");
    if (status != 0) return status;
    // A file that shrank since it was listed must not pass for whole.
    return got == count ? sdk_status::kOk : SdkStatus{Platform::kErrorHandleEof};
}

SdkStatus SdkFileSystemSource::ReadImageData(int32_t number, uint32_t count, void* buffer, int32_t, uint32_t offset,
                                             int32_t origin) {
    if (!list_) return sdk_status::kNoImageList;
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchEntry;
    if (entry.openFile == nullptr) {
        auto file = std::unique_ptr<SdkFile>(new (std::nothrow) SdkFile);
        if (!file) return sdk_status::kNoImageList;
        const SdkStatus opened = file->Open(PathOf(entry.name), SdkFile::kModeRead);
        if (opened != 0) return opened;
        entry.openFile = objects_.Keep(std::move(file));
    }
    SdkStatus status = entry.openFile->Seek(int32_t(offset), origin);
    // Lenient on purpose: the image factory reads 8192 bytes even of smaller files.
    if (status == 0) status = entry.openFile->Read(buffer, count);
    if (status != 0 || noCache_) CloseKeptFile(entry);
    StoreEntry(number, entry);
    return status;
}

SdkStatus SdkFileSystemSource::WriteImageData(int32_t number, uint32_t count, const void* buffer, uint32_t offset,
                                              int32_t origin) {
    if (!list_) return sdk_status::kNoImageList;
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchEntry;
    CloseKeptFile(entry);
    const std::string path = PathOf(entry.name);
    const bool existed = Platform::StatPath(path).has_value();
    SdkFile file;
    SdkStatus status = file.Open(path, SdkFile::kModeOpenAlways);
    if (status == 0 && offset != 0) status = file.Seek(int32_t(offset), origin);
    if (status == 0) status = file.Write(buffer, count);
    if (status == 0) status = file.SetDosTime(entry.creationDate, entry.creationTime);
    status = EndWrite(file, path, status, existed);
    StoreEntry(number, entry);
    return status;
}

SdkStatus SdkFileSystemSource::WriteFileByName(const char* name, uint32_t count, const void* buffer, uint32_t offset,
                                               int32_t origin) {
    if (!list_) return sdk_status::kNoImageList;
    if (!IsPlainName(name)) return sdk_status::kBadEntryName;
    // The file keeps its own times (a new file: now); no entry of the list speaks for it.
    const std::string path = PathOf(name);
    const std::optional<Platform::PathStat> before = Platform::StatPath(path);
    SdkFile file;
    SdkStatus status = file.Open(path, SdkFile::kModeOpenAlways);
    if (status == 0 && offset != 0) status = file.Seek(int32_t(offset), origin);
    if (status == 0) status = file.Write(buffer, count);
    status = EndWrite(file, path, status, before.has_value());
    if (status == 0 && before) RestoreWriteTime(path, before->mtimeSeconds);
    return status;
}

SdkStatus SdkFileSystemSource::SetImageSize(int32_t number, uint32_t size) {
    if (!list_) return sdk_status::kNoImageList;
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchEntry;
    entry.size = size;
    StoreEntry(number, entry);
    return sdk_status::kOk;
}

SdkStatus SdkFileSystemSource::SetImageKind(int32_t number, int32_t kind) {
    if (!list_) return sdk_status::kNoImageList;
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchEntry;
    entry.kind = kind;
    StoreEntry(number, entry);
    return sdk_status::kOk;
}

struct SdkFileSystemSource::ChunkCopy {
    int32_t index = 0;
    std::string imageName;
    std::string targetName;
    bool toNull = false;
    bool wasOpen = false;
    std::string targetFolder;
    std::string target;
    uint32_t size = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint64_t soundBytes = 0;
    std::unique_ptr<SdkCameraImageFolder> sounds;
    SdkFile file;
    bool started = false;
};

SdkStatus SdkFileSystemSource::PlanChunkCopy(int32_t number, const char* destination, const char* name, bool withSound,
                                             ChunkCopy* copy) {
    if (!list_ || destination == nullptr) return sdk_status::kNoImageList;
    const int32_t position = PositionOf(number, name);
    if (position == 0) return sdk_status::kNoSuchEntry;
    SdkImageEntry entry{};
    list_->FetchItemAt(position, &entry);
    copy->index = position - 1;
    copy->imageName = BoundedText(entry.name, sizeof entry.name);
    copy->wasOpen = entry.image != nullptr;
    copy->toNull = CompareNoCase(destination, "NULL") == 0;
    int32_t isFolder = 0;
    sdk_status::Ignore(SdkFile::IsDirectory(destination, &isFolder),
                       "a destination that is not a folder is taken as the path of a file");
    std::string& targetName = copy->targetName;
    if (isFolder != 0) {
        copy->targetFolder = destination;
        targetName = name != nullptr ? name : entry.name;
    } else {
        copy->targetFolder = destination;
        const std::optional<std::string> split = SdkFile::ExtractFileName(copy->targetFolder, nullptr);
        if (!split) return SdkStatus{Platform::kErrorFilenameExcedRange};
        targetName = *split;
    }
    // Names from a device become names on this computer: only plain names are written.
    if (!copy->toNull && !IsPlainName(targetName.c_str())) return sdk_status::kBadEntryName;
    const bool separated = !copy->targetFolder.empty() && copy->targetFolder.back() == SdkFile::kSeparator;
    copy->target =
        (separated || copy->targetFolder.empty() ? copy->targetFolder : copy->targetFolder + "/") + targetName;
    if (copy->target.size() > SdkFile::kMaxPathLength) return SdkStatus{Platform::kErrorFilenameExcedRange};
    const SdkStatus info = GetImageInfo(copy->index, &copy->size, &copy->date, &copy->time);
    if (info != 0) return info;
    if (withSound) {
        const SdkStatus listed = OpenWholeSoundFolder(copy->index, &copy->sounds);
        if (listed != 0) return listed;
        for (int32_t index = 0; index < copy->sounds->GetCount(); ++index) {
            SdkSoundRecord record{};
            copy->sounds->Record(index, &record);
            copy->soundBytes += record.size;
        }
    }
    return sdk_status::kOk;
}

SdkStatus SdkFileSystemSource::StreamImageData(int32_t number, uint32_t size, uint32_t chunk, const ChunkTaker& take) {
    if (size == 0) return sdk_status::kOk;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[chunk]);
    if (!buffer) return sdk_status::kNoImageList;
    for (uint32_t done = 0; done < size;) {
        const uint32_t count = std::min(chunk, size - done);
        SdkStatus status = ReadImageData(number, count, buffer.get(), 0, done, SdkFile::kFromStart);
        if (status == 0) status = take(buffer.get(), count);
        if (status != 0) return status;
        done += count;
    }
    return sdk_status::kOk;
}

SdkStatus SdkFileSystemSource::MoveChunks(ChunkCopy& copy, const DCProgressRecord* progress) {
    // In chunks, with or without progress. Where the source reads ahead, the next chunks cross
    // the camera's bus while one is written and reported; each written chunk is on its way to the
    // disk while the next are written, so the flush at the end waits for little more than the last.
    const uint32_t chunkLimit = Descriptor()->kind == DC_CAMERA_KIND_SCSI ? kScsiChunkBytes : kCopyChunkBytes;
    const uint32_t chunk = std::min(chunkLimit, copy.size);
    if (progress != nullptr) {
        progress->callback(DC_PROGRESS_START, 0, 0, progress->user);
        copy.started = true;
    }
    const uint64_t total = uint64_t(copy.size) + copy.soundBytes;
    uint64_t done = 0;
    return StreamImageData(copy.index, copy.size, chunk, [&](const uint8_t* bytes, uint32_t count) {
        if (!copy.toNull) {
            const SdkStatus written = copy.file.Write(bytes, count);
            if (written != 0) return written;
            copy.file.StartWriteBack();
        }
        done += count;
        const int32_t percent = int32_t(done * 100 / (total == 0 ? 1 : total));
        if (progress != nullptr && percent < 100 &&
            progress->callback(DC_PROGRESS_RUNNING, percent, 0, progress->user) == 0) {
            return sdk_status::kStoppedByClient;
        }
        return sdk_status::kOk;
    });
}

bool SdkFileSystemSource::FileHoldsImage(int32_t number, uint32_t size, const std::string& path) {
    const std::optional<Platform::Fingerprint> saved = Platform::FingerprintOfFile(path);
    if (!saved || saved->size != size) return false;
    const uint32_t chunkLimit = Descriptor()->kind == DC_CAMERA_KIND_SCSI ? kScsiChunkBytes : kCopyChunkBytes;
    Platform::FingerprintBuilder image;
    const SdkStatus read =
        StreamImageData(number, size, std::min(chunkLimit, size), [&](const uint8_t* bytes, uint32_t count) {
            image.Add(bytes, count);
            return sdk_status::kOk;
        });
    return read == 0 && image.Result() == *saved;
}

SdkStatus SdkFileSystemSource::CompleteSavedCopy(int32_t number, uint32_t size, const std::string& image,
                                                 const std::string& target, const std::string& targetFolder,
                                                 const std::string& targetName, SdkCameraImageFolder* sounds,
                                                 const DCProgressRecord* progress) {
    const SdkStatus taken{Platform::kErrorFileExists};
    Platform::ReplacementFile::SweepStaleFiles(targetFolder);
    if (sounds == nullptr || sounds->GetCount() == 0) return taken;
    if (sounds->ExamineSaved(targetFolder, targetName) != SdkCameraImageFolder::SavedSounds::kSomeMissing) return taken;
    if (!FileHoldsImage(number, size, target)) return taken;
    if (progress != nullptr) progress->callback(DC_PROGRESS_START, 0, 0, progress->user);
    int32_t written = 0;
    const SdkStatus status = sounds->DownloadMissing(targetFolder, targetName, &written);
    if (status == 0) {
        Platform::OutputDebugString("SDK copy: \"" + target + "\" was saved whole before; " + std::to_string(written) +
                                    " sound file(s) missing beside it saved now");
        RememberCopy(image, targetFolder, targetName, sounds);
    }
    if (progress != nullptr) progress->callback(DC_PROGRESS_DONE, 100, 0, progress->user);
    return status;
}

SdkStatus SdkFileSystemSource::CopyImageToFolder(int32_t number, const char* destination, const char* name,
                                                 bool withSound, const DCProgressRecord* progress) {
    const DCProgressRecord* reporting = progress != nullptr && progress->callback != nullptr ? progress : nullptr;
    ChunkCopy copy;
    SdkStatus status = PlanChunkCopy(number, destination, name, withSound, &copy);
    if (status != 0) return status;
    copyMode_ = true;
    noCache_ = !copy.wasOpen;
    // Written under a scratch name, the picture takes its name only once whole: a copy cut off
    // at any moment leaves nothing under that name, never a part.
    SdkScratchFile picture;
    if (!copy.toNull) status = picture.Begin(copy.target, copy.file);
    if (!copy.toNull && status == SdkStatus{Platform::kErrorFileExists}) {
        status = CompleteSavedCopy(copy.index, copy.size, copy.imageName, copy.target, copy.targetFolder,
                                   copy.targetName, copy.sounds.get(), reporting);
        noCache_ = false;
        return status;
    }
    const bool begun = !copy.toNull && status == 0;
    if (status == 0) status = MoveChunks(copy, reporting);
    if (status == 0 && begun && copy.date != 0) status = copy.file.SetDosTime(copy.date, copy.time);
    if (status == 0 && begun)
        status = picture.Place(copy.file);
    else
        sdk_status::Ignore(copy.file.Close(), "nothing was written, or the copy has failed and is deleted");
    picture.Discard();
    const bool placed = begun && status == 0;
    if (status == 0 && copy.sounds && !copy.toNull) {
        status = copy.sounds->DownloadAll(copy.targetFolder, copy.targetName);
    }
    // A failed copy leaves no file of its own; a file that was there before is never touched.
    if (status != 0 && placed)
        sdk_status::Ignore(SdkFile::DeleteFile(copy.target, ""), "clean-up after a failure that is returned");
    if (status == 0 && !copy.toNull)
        RememberCopy(copy.imageName, copy.targetFolder, copy.targetName, copy.sounds.get());
    noCache_ = false;
    if (copy.started) reporting->callback(DC_PROGRESS_DONE, 100, 0, reporting->user);
    return status;
}

}  // namespace TethrixSdk
