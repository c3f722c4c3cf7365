#include "camera_sdk/files/SdkFileSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "camera_sdk/files/SdkCameraImageFolder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/PictureIdentity.h"
#include "sdk_base/array/SdkGlobalArray.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/io/SdkScratchFile.h"
#include "sdk_base/io/SdkUtilities.h"
#include "sdk_base/status/SdkStatus.h"
#include "sdk_base/status/Win32Status.h"

namespace TethrixSdk {

namespace {

constexpr size_t kMaxPatternLength = 260;
constexpr uint32_t kHostChunkBytes = 0xA0000;

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == SdkFile::kSeparator) return folder + name;
    return folder + SdkFile::kSeparator + name;
}

void DosTimeOf(int64_t unixSeconds, uint16_t* date, uint16_t* time) {
    SdkFile::FileTimeToDos(Platform::FileTimeFromUnix(unixSeconds), date, time);
}

const char* ExtensionOfKind(int32_t kind) {
    if (kind == SdkImageEntry::kKindTif) return "tif";
    if (kind == SdkImageEntry::kKindJpg) return "jpg";
    return nullptr;
}

int32_t Percent(uint64_t done, uint64_t total) { return total == 0 ? 100 : int32_t(done * 100 / total); }

}  // namespace

struct SdkFileSource::CopyPlan {
    int32_t index = 0;
    std::string source;
    std::string target;
    std::string targetFolder;
    std::string targetName;
    std::string imageName;
    uint64_t imageBytes = 0;
    uint64_t soundBytes = 0;
    std::unique_ptr<SdkCameraImageFolder> sounds;
};

SdkFileSource::SdkFileSource() = default;

SdkFileSource::SdkFileSource(const std::string& folder, const SdkSourceDescriptor& descriptor) {
    SetFolder(folder);
    *Descriptor() = descriptor;
}

SdkStatus SdkFileSource::FillEntryFromFile(const std::string& folder, const std::string& name, int32_t kind,
                                           SdkImageEntry* entry) {
    std::memset(entry, 0, sizeof *entry);
    const std::string path = Joined(folder, name);
    if (name.size() >= sizeof entry->name || path.size() > SdkFile::kMaxPathLength) {
        return SdkStatus{Platform::kErrorFilenameExcedRange};
    }
    const std::optional<Platform::PathStat> stat = Platform::StatPath(path);
    if (!stat) return LastWin32ErrorOr(Platform::kErrorFileNotFound);
    if (stat->isFolder) return SdkStatus{Platform::kErrorFileNotFound};  // not an image file
    // Nor is a named pipe, a socket or a device, which nothing here opens.
    if (!S_ISREG(stat->mode)) return SdkStatus{Platform::kErrorAccessDenied};
    std::memcpy(entry->name, name.data(), name.size());
    DosTimeOf(Platform::BirthTime(path).value_or(stat->mtimeSeconds), &entry->creationDate, &entry->creationTime);
    DosTimeOf(stat->mtimeSeconds, &entry->modificationDate, &entry->modificationTime);
    // Linux cannot set a creation time: the earlier of the two is the time the file was taken.
    NormalizeDosTimes(&entry->creationDate, &entry->creationTime, &entry->modificationDate, &entry->modificationTime);
    entry->size = uint32_t(stat->size);
    entry->kind = kind;
    entry->attributes = Platform::GetFileAttributes(path);
    return sdk_status::kOk;
}

SdkStatus SdkFileSource::ListImages(const char* extension, int32_t kind, SdkGlobalArray* list) {
    if (list == nullptr || extension == nullptr) return sdk_status::kNoImageList;
    const std::string pattern = std::string("*.") + extension;
    if (Joined(Folder(), pattern).size() > kMaxPatternLength) return sdk_status::kNotProvided;
    Platform::SetLastError(0);
    const std::optional<std::vector<std::string>> names = Platform::ListFolder(Folder(), pattern);
    if (!names) {
        // A folder that is not there is a path not found, whatever its parent.
        const std::optional<Platform::PathStat> folder = Platform::StatPath(Folder());
        if (!folder || !folder->isFolder) return SdkStatus{Platform::kErrorPathNotFound};
        return LastWin32ErrorOr(Platform::kErrorPathNotFound);
    }
    int32_t listed = 0;
    for (const std::string& name : *names) {
        SdkImageEntry entry{};
        // A file that went away since the folder was read, or a sub-folder, is no image.
        if (FillEntryFromFile(Folder(), name, kind, &entry) != 0) continue;
        if (!list->InsertItemsAt(1, list->Count() + 1, &entry, sizeof entry)) return sdk_status::kNoImageList;
        ++listed;
    }
    return listed != 0 ? sdk_status::kOk : SdkStatus{Platform::kErrorFileNotFound};
}

SdkStatus SdkFileSource::PlanCopy(int32_t number, const char* destination, const char* name, bool withSound,
                                  CopyPlan* plan) {
    if (destination == nullptr || List() == nullptr) return sdk_status::kNoImageList;
    if (number == -1) {
        if (name == nullptr) return sdk_status::kNullName;
        if (*name == '\0') return sdk_status::kNoImageSelected;
    }
    const int32_t position = PositionOf(number, name);
    if (position == 0) return sdk_status::kNoSuchEntry;
    SdkImageEntry entry{};
    FetchEntry(position - 1, &entry);
    if (!IsPlainName(entry.name)) return sdk_status::kBadEntryName;
    const char* extension = ExtensionOfKind(entry.kind);
    if (extension == nullptr) return sdk_status::kNotImageKind;
    plan->index = position - 1;
    plan->source = PathOf(entry.name);
    plan->imageBytes = entry.size;
    std::string targetName;
    const SdkStatus named = SdkFile::NameWithExtension(destination, extension, &targetName);
    if (named != 0) return named;
    if (!targetName.empty()) {
        plan->target = destination;
        std::string folder = destination;
        SdkFile::ExtractFileName(folder, nullptr);
        plan->targetFolder = folder;
        plan->targetName = targetName;
    } else {
        plan->targetFolder = destination;
        plan->target = Joined(destination, entry.name);
        plan->targetName = entry.name;
    }
    plan->imageName = entry.name;
    if (plan->target.size() > SdkFile::kMaxPathLength) return SdkStatus{Platform::kErrorFilenameExcedRange};
    // A file another writer still holds is not copied half-written.
    if (Platform::IsOpenForWriting(plan->source)) return SdkStatus{Platform::kErrorSharingViolation};
    if (withSound) {
        const SdkStatus listed = OpenWholeSoundFolder(position - 1, &plan->sounds);
        if (listed != 0) return listed;
        for (int32_t index = 0; index < plan->sounds->GetCount(); ++index) {
            SdkSoundRecord record{};
            plan->sounds->Record(index, &record);
            plan->soundBytes += record.size;
        }
    }
    return sdk_status::kOk;
}

SdkStatus SdkFileSource::CopyWithProgress(const CopyPlan& plan, const DCProgressRecord& progress, uint64_t* bytesDone,
                                          bool* started) {
    SdkFile in;
    SdkStatus status = in.Open(plan.source, SdkFile::kModeRead);
    if (status != 0) return status;
    // The whole size, not its low 32 bits: a file of 4 GiB or more must not be copied cut short.
    uint64_t size = 0;
    status = in.GetFullSize(&size);
    if (status != 0) return status;
    // Written under a scratch name, the copy takes its name only once whole.
    SdkFile out;
    SdkScratchFile scratch;
    status = scratch.Begin(plan.target, out);
    if (status != 0) return status;  // never touches a file that was there before
    const auto chunk = uint32_t(std::min<uint64_t>(size, kHostChunkBytes));
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[chunk == 0 ? 1 : chunk]);
    SdkStatus result = buffer ? sdk_status::kOk : sdk_status::kNoImageList;
    if (result == 0) {
        progress.callback(DC_PROGRESS_START, 0, 0, progress.user);
        *started = true;
    }
    const uint64_t total = size + plan.soundBytes;
    uint64_t done = 0;
    while (result == 0 && done < size) {
        const auto count = uint32_t(std::min<uint64_t>(chunk, size - done));
        uint32_t got = 0;
        result = in.Read(buffer.get(), count, &got);
        if (result == 0 && got != count) result = SdkStatus{Platform::kErrorHandleEof};  // the file shrank under us
        if (result == 0) result = out.Write(buffer.get(), count);
        if (result != 0) break;
        done += count;
        const int32_t percent = Percent(done, total);
        if (percent < 100 && progress.callback(DC_PROGRESS_RUNNING, percent, 0, progress.user) == 0) {
            result = sdk_status::kStoppedByClient;
        }
    }
    sdk_status::Ignore(in.Close(), "the file was only read");
    if (result == 0) {
        out.TakeTimesOf(plan.source);
        result = scratch.Place(out);
    }
    // A failed copy goes with its scratch file.
    *bytesDone = done;
    return result;
}

SdkStatus SdkFileSource::CopySounds(const CopyPlan& plan, const DCProgressRecord* progress, uint64_t bytesDone) {
    const uint64_t total = bytesDone + plan.soundBytes;
    std::vector<std::string> written;
    SdkStatus status = sdk_status::kOk;
    for (int32_t index = 0; status == 0 && index < plan.sounds->GetCount(); ++index) {
        SdkSoundRecord record{};
        plan.sounds->Record(index, &record);
        if (!IsPlainName(record.name)) {
            status = sdk_status::kBadEntryName;
            break;
        }
        // Beside the picture and named after it, whatever the picture is called there.
        const std::string target =
            Joined(plan.targetFolder, SdkCameraImageFolder::TargetName(plan.targetName, index, record.name));
        status = SdkFile::CopyFileWithRetry(PathOf(record.name), target);
        if (status != 0) break;
        written.push_back(target);
        bytesDone += record.size;
        const int32_t percent = Percent(bytesDone, total);
        // Sound files are small and go last: the answer is not consulted here.
        if (progress != nullptr && percent < 100) progress->callback(DC_PROGRESS_RUNNING, percent, 0, progress->user);
    }
    // A copy is whole or nothing of it stays.
    if (status != 0) {
        for (const std::string& done : written)
            sdk_status::Ignore(SdkFile::DeleteFile(done, ""), "clean-up after a failure that is returned");
    }
    return status;
}

SdkStatus SdkFileSource::CopyImageToFolder(int32_t number, const char* destination, const char* name, bool withSound,
                                           const DCProgressRecord* progress) {
    const bool reporting = progress != nullptr && progress->callback != nullptr;
    CopyPlan plan;
    SdkStatus status = PlanCopy(number, destination, name, withSound, &plan);
    if (status != 0) return status;
    SetCopyMode();
    uint64_t done = plan.imageBytes;
    bool started = false;
    if (reporting) {
        status = CopyWithProgress(plan, *progress, &done, &started);
    } else {
        status = SdkFile::CopyFileWithRetry(plan.source, plan.target);
    }
    if (status == SdkStatus{Platform::kErrorFileExists} && !started) {
        return CompleteSavedCopy(plan.index, uint32_t(plan.imageBytes), plan.imageName, plan.target, plan.targetFolder,
                                 plan.targetName, plan.sounds.get(), reporting ? progress : nullptr);
    }
    if (status == 0 && plan.sounds) {
        status = CopySounds(plan, reporting ? progress : nullptr, done);
        if (status != 0)
            sdk_status::Ignore(SdkFile::DeleteFile(plan.target, ""), "clean-up after a failure that is returned");
    }
    if (status == 0) RememberCopy(plan.imageName, plan.targetFolder, plan.targetName, plan.sounds.get());
    if (started) progress->callback(DC_PROGRESS_DONE, 100, 0, progress->user);
    return status;
}

// The whole file, of whatever size: the list keeps only the low 32 bits of a size.
bool SdkFileSource::FileHoldsImage(int32_t number, uint32_t, const std::string& path) {
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return false;
    const std::optional<Platform::Fingerprint> image = Platform::FingerprintOfFile(PathOf(entry.name));
    return image && image == Platform::FingerprintOfFile(path);
}

SdkStatus SdkFileSource::ReplaceImageData(int32_t number, SdkImageRewrite& rewrite) {
    rewrite.landed = false;
    if (!List()) return sdk_status::kNoImageList;
    if (rewrite.bytes == nullptr) return sdk_status::kInvalid;
    SdkImageEntry entry{};
    if (!FetchEntry(number, &entry)) return sdk_status::kNoSuchEntry;
    // A file kept open for reading would go on showing the old bytes.
    if (entry.openFile != nullptr) {
        CloseKeptFile(entry);
        StoreEntry(number, entry);
    }
    SdkFile file;
    SdkScratchFile replacement;
    SdkStatus status = replacement.BeginReplacing(PathOf(entry.name), file);
    if (status == 0) status = file.Write(rewrite.bytes, rewrite.size);
    if (status == 0 && entry.creationDate != 0) status = file.SetDosTime(entry.creationDate, entry.creationTime);
    if (status == 0) {
        status = replacement.Place(file, &rewrite.landed);
    } else {
        sdk_status::Ignore(file.Close(), "the rewrite has failed and its file goes");
    }
    if (rewrite.landed) {
        entry.size = rewrite.size;
        StoreEntry(number, entry);
    }
    return status;
}

SdkStatus SdkFileSource::CopyImageFile(int32_t number, const char* destinationPath, const char* name, bool withSound) {
    return CopyImageToFolder(number, destinationPath, name, withSound, nullptr);
}

}  // namespace TethrixSdk
