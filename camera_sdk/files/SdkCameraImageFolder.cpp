#include "camera_sdk/files/SdkCameraImageFolder.h"

#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "camera_sdk/files/SdkFileSystemSource.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/PictureIdentity.h"
#include "platform/ReplacementFile.h"
#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/io/SdkScratchFile.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/source/SdkImageEntry.h"
#include "sdk_base/source/SdkSource.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

namespace {

constexpr size_t kShortNameLength = 12;  // an 8.3 name with its dot
constexpr size_t kBaseNameLength = 8;
constexpr int32_t kLookBackLimit = 19;

uint32_t CreationKey(uint16_t date, uint16_t time) { return uint32_t(date) << 16 | time; }

bool IsMissingImage(SdkStatus status) {
    return status == sdk_status::kNoSuchImage || status == sdk_status::kNoSuchEntry;
}

}  // namespace

SdkCameraImageFolder::SdkCameraImageFolder(SdkSource* source, int32_t imageIndex, const char* extension)
    : source_(source), imageIndex_(imageIndex), extension_(extension != nullptr ? extension : "") {
    files_.reset(new (std::nothrow) SdkGlobalArray(sizeof(SdkSoundRecord), nullptr, false));
    buildStatus_ = files_ ? Build() : sdk_status::kNoImageList;
}

SdkCameraImageFolder::~SdkCameraImageFolder() = default;

bool SdkCameraImageFolder::IsValid() const { return source_ != nullptr && files_ != nullptr; }

uint16_t SdkCameraImageFolder::GetCount() const { return files_ ? uint16_t(files_->Count()) : 0; }

bool SdkCameraImageFolder::Record(int32_t index, SdkSoundRecord* record) const {
    if (!files_ || index < 0 || index >= files_->Count()) return false;
    return files_->FetchItemAt(index + 1, record) == 1;
}

SdkStatus SdkCameraImageFolder::GetInfo(int32_t index, SdkSoundInfo* info) const {
    if (info == nullptr) return sdk_status::kInvalid;
    SdkSoundRecord record{};
    if (!Record(index, &record)) return sdk_status::kNoSuchSound;
    info->reserved = record.reserved;
    info->index = index;
    info->size = record.size;
    std::memcpy(info->name, record.name, sizeof info->name);
    info->name[sizeof info->name - 1] = '\0';
    return sdk_status::kOk;
}

SdkStatus SdkCameraImageFolder::ReadData(const SdkSoundInfo* info, void* buffer) {
    if (buffer == nullptr || info == nullptr) return sdk_status::kInvalid;
    SdkSoundRecord record{};
    if (!Record(info->index, &record)) return sdk_status::kNoSuchSound;
    // The caller's buffer holds the size it was told; a file that grew would overrun it.
    if (info->size < record.size) return sdk_status::kInvalid;
    return source_->ReadFileByName(record.name, record.size, buffer, 0, 0, SdkFile::kFromStart);
}

void SdkCameraImageFolder::Add(const SdkImageEntry& entry, int32_t* position) {
    SdkSoundRecord record{};
    // Names are at most 259 bytes; the record keeps 255 of them and its terminator.
    const size_t length = strnlen(entry.name, sizeof record.name - 1);
    std::memcpy(record.name, entry.name, length);
    record.date = entry.creationDate;
    record.time = entry.creationTime;
    record.reserved = 0;
    record.size = entry.size;
    files_->InsertItemsAt(1, *position, &record, sizeof record);
    ++*position;
}

bool SdkCameraImageFolder::NameMatches(const std::string& soundName, const std::string& imageName) {
    if (soundName.size() != kShortNameLength || imageName.size() != kShortNameLength) return false;
    const std::string soundBase = soundName.substr(0, kBaseNameLength);
    const std::string imageBase = imageName.substr(0, kBaseNameLength);
    return CompareNoCase(soundBase.c_str(), imageBase.c_str()) == 0;
}

SdkStatus SdkCameraImageFolder::ReadKeys(Keys* keys) const {
    uint32_t size = 0;
    uint16_t date = 0, time = 0;
    SdkStatus status = source_->GetImageInfo(imageIndex_, &size, &date, &time);
    if (status != 0) return status;
    keys->current = CreationKey(date, time);
    status = source_->GetImageInfo(imageIndex_ + 1, &size, &date, &time);
    if (status == 0) {
        keys->upper = CreationKey(date, time);
    } else if (!IsMissingImage(status)) {
        return status;
    }
    status = imageIndex_ > 0 ? source_->GetImageInfo(imageIndex_ - 1, &size, &date, &time) : sdk_status::kNoSuchEntry;
    if (status == 0) {
        keys->lower = CreationKey(date, time);
    } else if (!IsMissingImage(status)) {
        return status;
    }
    return sdk_status::kOk;
}

SdkCameraImageFolder::Owner SdkCameraImageFolder::DecideByLookBack(const std::string& soundName, SdkStatus*) const {
    for (int32_t step = 1; step <= kLookBackLimit; ++step) {
        std::string earlier;
        if (imageIndex_ - step < 0 || source_->GetImageName(imageIndex_ - step, earlier) != 0) break;
        if (NameMatches(soundName, earlier)) return Owner::OtherImage;
    }
    return Owner::ThisImage;
}

SdkCameraImageFolder::Owner SdkCameraImageFolder::Decide(const SdkImageEntry& sound, const Keys& keys,
                                                         SdkStatus* status) const {
    const uint32_t key = CreationKey(sound.creationDate, sound.creationTime);
    if (keys.current < key && key < keys.upper) return Owner::ThisImage;
    if (keys.current == keys.upper || (key == keys.current && keys.current == keys.lower)) {
        std::string imageName;
        *status = source_->GetImageName(imageIndex_, imageName);
        if (*status != 0) return Owner::Failed;
        if (NameMatches(sound.name, imageName)) return Owner::ThisImage;
        if (keys.current == keys.upper) return Owner::OtherImage;
        return DecideByLookBack(sound.name, status);
    }
    if (key == keys.current) return Owner::ThisImage;  // the previous image was taken earlier
    if (key > keys.current) return keys.upper == 0xFFFFFFFFu ? Owner::ThisImage : Owner::OtherImage;
    return keys.lower == 0 ? Owner::ThisImage : Owner::OtherImage;
}

SdkStatus SdkCameraImageFolder::Build() {
    if (!IsValid()) return sdk_status::kNoImageList;
    std::unique_ptr<SdkGlobalArray> sounds = SdkFileSystemSource::NewEntryList();
    if (!sounds) return sdk_status::kNoImageList;
    Keys keys;
    SdkStatus status = ReadKeys(&keys);
    if (status != 0) return status;
    status = source_->ListImages(kListedExtension, SdkImageEntry::kKindWav, sounds.get());
    if (status == Platform::kErrorFileNotFound) return sdk_status::kOk;  // a folder without sound files
    if (status != 0) return status;
    int32_t position = files_->Count() + 1;
    count_ = 0;
    for (int32_t index = 1; index <= sounds->Count(); ++index) {
        SdkImageEntry sound{};
        sounds->FetchItemAt(index, &sound);
        const Owner owner = Decide(sound, keys, &status);
        if (owner == Owner::Failed) return status;
        if (owner != Owner::ThisImage) continue;
        Add(sound, &position);
        ++count_;
    }
    return sdk_status::kOk;
}

std::string SdkCameraImageFolder::TargetName(const std::string& picture, int32_t index, const std::string& soundName) {
    const size_t pictureDot = picture.rfind('.');
    const size_t soundDot = soundName.rfind('.');
    std::string name = picture.substr(0, pictureDot);
    if (index > 0) name += "_" + std::to_string(index + 1);
    return name + (soundDot != std::string::npos ? soundName.substr(soundDot) : std::string(".WAV"));
}

SdkStatus SdkCameraImageFolder::DownloadOne(const SdkSoundRecord& record, int32_t position, const std::string& target) {
    if (!SdkFileSystemSource::IsPlainName(record.name)) return sdk_status::kBadEntryName;
    SdkFile file;
    SdkScratchFile sound;
    const SdkStatus status = sound.Begin(target, file);
    if (status != 0) return status;  // an existing file stays as it is
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[record.size == 0 ? 1 : record.size]);
    SdkStatus result = data ? sdk_status::kOk : sdk_status::kListNotMade;
    if (result == 0) result = source_->ReadFileByName(record.name, record.size, data.get(), position, 0, 0);
    if (result == 0) result = file.Write(data.get(), record.size);
    if (result == 0) result = file.SetDosTime(record.date, record.time);
    // A failed download leaves no empty or partial file that a retry would run into.
    return result == 0 ? sound.Place(file) : result;
}

std::string SdkCameraImageFolder::TargetPath(const std::string& folder, const std::string& picture,
                                             int32_t index) const {
    SdkSoundRecord record{};
    Record(index, &record);
    const bool separated = folder.empty() || folder.back() == SdkFile::kSeparator;
    return (separated ? folder : folder + SdkFile::kSeparator) + TargetName(picture, index, record.name);
}

SdkStatus SdkCameraImageFolder::DownloadAll(const std::string& folder, const std::string& picture) {
    return Download(folder, picture, false, nullptr);
}

SdkStatus SdkCameraImageFolder::DownloadMissing(const std::string& folder, const std::string& picture,
                                                int32_t* written) {
    return Download(folder, picture, true, written);
}

SdkStatus SdkCameraImageFolder::Download(const std::string& folder, const std::string& picture, bool onlyMissing,
                                         int32_t* count) {
    if (count != nullptr) *count = 0;
    if (!IsValid()) return sdk_status::kNoImageList;
    std::vector<std::string> written;
    for (int32_t index = 0; index < files_->Count(); ++index) {
        SdkSoundRecord record{};
        Record(index, &record);
        const std::string target = TargetPath(folder, picture, index);
        if (onlyMissing && Platform::StatPath(target) && !Platform::ReplacementFile::IsLeftClaim(target)) continue;
        const SdkStatus status = DownloadOne(record, index + 1, target);
        if (status != 0) {
            for (const std::string& done : written)
                sdk_status::Ignore(SdkFile::DeleteFile(done, ""), "clean-up after a failure that is returned");
            return status;
        }
        written.push_back(target);
    }
    if (count != nullptr) *count = int32_t(written.size());
    return sdk_status::kOk;
}

SdkCameraImageFolder::SavedSounds SdkCameraImageFolder::ExamineSaved(const std::string& folder,
                                                                     const std::string& picture) {
    if (!IsValid()) return SavedSounds::kOther;
    bool missing = false;
    for (int32_t index = 0; index < files_->Count(); ++index) {
        const std::string target = TargetPath(folder, picture, index);
        if (!Platform::StatPath(target) || Platform::ReplacementFile::IsLeftClaim(target)) {
            missing = true;
            continue;
        }
        SdkSoundRecord record{};
        Record(index, &record);
        const std::optional<Platform::Fingerprint> saved = Platform::FingerprintOfFile(target);
        if (!saved || saved->size != record.size) return SavedSounds::kOther;
        std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[record.size == 0 ? 1 : record.size]);
        if (!data || source_->ReadFileByName(record.name, record.size, data.get(), index + 1, 0, 0) != 0)
            return SavedSounds::kOther;
        Platform::FingerprintBuilder sound;
        sound.Add(data.get(), record.size);
        if (!(sound.Result() == *saved)) return SavedSounds::kOther;
    }
    return missing ? SavedSounds::kSomeMissing : SavedSounds::kAll;
}

}  // namespace TethrixSdk
