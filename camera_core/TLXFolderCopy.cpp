// The copy of a camera folder's images to the computer.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/PictureSounds.h"
#include "camera_core/SdkApi.h"
#include "camera_core/SdkStatuses.h"
#include "camera_core/TLXFolder.h"
#include "camera_core/TemporaryFiles.h"
#include "camera_core/TemporaryFolder.h"
#include "foundation/EndedError.h"
#include "foundation/File.h"
#include "foundation/Folder.h"

namespace TethrixCore {

using PictavelCore::File;
using PictavelCore::FilePathSpec;
using PictavelCore::Folder;

namespace {

constexpr int32_t kDiskFull = 112;
constexpr int32_t kTransient = 23;
constexpr int32_t kStatus110324 = 0x110324;
constexpr int32_t kStatus4404 = 0x4404;
constexpr int32_t kCopyAttempts = 5;
constexpr int32_t kWithSound = 1;

bool Lists(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr char kCopyFailedText[] = "error code is value return from: 'CopyImageToFolder'.";

FilePathSpec Joined(const FilePathSpec& folder, const std::string& name) {
    FilePathSpec joined = folder;
    joined.Append(name);
    return joined;
}

// The sounds beside a picture copied to `picture` in a temporary folder, in their order.
std::vector<FilePathSpec> SoundsOf(const FilePathSpec& picture) {
    std::map<int32_t, FilePathSpec> sounds;
    Folder folder(picture.GetParent());
    try {
        folder.BuildFileList();
    } catch (const OrxErrp&) {
        return {};
    }
    const std::string stem = FileStem(picture.GetName());
    for (const FilePathSpec& file : folder.GetFileList()) {
        const int32_t place = SoundPlace(file.GetName(), stem);
        if (place > 0 && !file.IsFolder()) sounds.emplace(place, file);
    }
    std::vector<FilePathSpec> ordered;
    for (const auto& [place, file] : sounds) ordered.push_back(file);
    return ordered;
}

// Deletes the sounds beside `picture` in its temporary folder; nothing is thrown.
void DiscardSoundsOf(const FilePathSpec& picture) noexcept {
    try {
        for (const FilePathSpec& sound : SoundsOf(picture)) DeleteQuietly(sound);
    } catch (...) {
        PictavelCore::LogEndedError("DiscardSoundsOf",
                                    "what cannot be listed or deleted stays; the copy's own error is the one reported");
    }
}

// Moves the sounds of the picture copied to `temporary` beside it at `final`, named after it.
// False when one of them could not be placed; the others are placed all the same.
bool PlaceSoundsOf(const FilePathSpec& temporary, const FilePathSpec& final) {
    const std::string stem = FileStem(final.GetName());
    const FilePathSpec folder = final.GetParent();
    bool placed = true;
    for (const FilePathSpec& sound : SoundsOf(temporary)) placed = MoveSoundBeside(sound, folder, stem) && placed;
    return placed;
}

}  // namespace

// The temporary folders of one copy, one in each folder its files go to: each is made when
// first needed and, when the copy ends in whatever way, removed if it is empty (sound files
// that stayed behind keep theirs).
class TLXFolder::CopyRun {
public:
    const TemporaryFolder& In(const FilePathSpec& parent) {
        for (const std::unique_ptr<TemporaryFolder>& folder : folders_) {
            if (folder->GetParent() == parent) return *folder;
        }
        folders_.push_back(std::make_unique<TemporaryFolder>(parent, "TLXFolder::CopyContents"));
        return *folders_.back();
    }

private:
    std::vector<std::unique_ptr<TemporaryFolder>> folders_;
};

int32_t TLXFolder::CopyContents(const FilePathSpec& destination, PictavelCore::ProgressCB* progress,
                                int32_t* standingAnswer, int32_t* examinedCount, int32_t keepOnCamera,
                                std::string baseName, int32_t* nextNumber, int32_t digits, Camera*) {
    *examinedCount = 0;
    if (!IsOpen()) return 0;
    const int32_t count = GetImageCount();
    if (count <= 0) return 0;
    progressRange_ = 100.0 / count;
    progressBase_ = 0;
    progress_ = progress;
    struct EndOfCopy {
        TLXFolder& folder;
        ~EndOfCopy() {
            folder.progressBase_ = 0;
            folder.progress_ = nullptr;
        }
    } endOfCopy{*this};

    CopyRun run;
    const TemporaryFolder& temporaryFolder = run.In(destination);
    std::vector<std::string> names;
    ReadImageNames(count, names);

    // After every position passed the caller's count and number are up to date: whatever ends
    // the copy later, no later copy names a picture as one saved now, and the listeners of a
    // copied file read a number past it.
    const int32_t firstNumber = *nextNumber;
    bool numbered = false;
    const auto pass = [&](int32_t passed) {
        *examinedCount = passed;
        if (numbered) *nextNumber = static_cast<int32_t>(int64_t{firstNumber} + passed);
    };

    // A saved picture the camera would not delete is told once, at the end: the pictures after it
    // are saved all the same.
    std::optional<OrxErrp> deleteFailure;
    for (int32_t index = 0; index < count; ++index) {
        const std::string& cameraName = names[static_cast<size_t>(index)];
        if (Lists(deletedNames_, cameraName)) {
            pass(index + 1);
            continue;
        }
        if (keepOnCamera == 0 && Lists(savedNames_, cameraName)) {
            DeleteSavedImageAgain(cameraName);
            pass(index + 1);
            continue;
        }
        std::string newName = cameraName;
        if (!baseName.empty()) {
            // Numbers go by position, so a skipped image uses up its number.
            const int32_t number = RunningNumber(firstNumber, index, "TLXFolder::CopyContents");
            newName = BuildFileName(cameraName, number, baseName, digits);
            numbered = true;
        }
        FilePathSpec finalPath = Joined(destination, newName);
        FilePathSpec temporaryPath = temporaryFolder.PathOf(newName);
        const ImageStep step = CopyImageThrough(run, cameraName, standingAnswer, finalPath, temporaryPath);
        if (step == ImageStep::kStoppedByAnswer) return 0;
        if (step == ImageStep::kStoppedByProgress) return kErrStopped;
        pass(index + 1);
        if (step == ImageStep::kSkipped) continue;
        // The sounds join their picture at once: whatever ends the copy later, none is left in
        // the temporary folder. A picture whose sound could not be placed stays on the camera.
        const bool soundsPlaced = PlaceSoundsOf(temporaryPath, finalPath);
        if (keepOnCamera == 0 && soundsPlaced) {
            GetImageCount();
            try {
                DeleteImage(cameraName);
            } catch (const OrxErrp& error) {
                savedNames_.push_back(cameraName);
                if (!deleteFailure) deleteFailure = error;
            }
        }
        progressBase_ = (index + 1) * progressRange_;
        NotifyCopyDone(finalPath);
        if (!soundsPlaced) ThrowCoreError("TLXFolder::CopyContents", kErrTemporaryFolder);
    }

    KeepDeletedNamesStillReported(names);
    pass(count);
    if (deleteFailure) throw *deleteFailure;
    return 0;
}

void TLXFolder::DeleteSavedImageAgain(const std::string& cameraFileName) {
    try {
        DeleteImage(cameraFileName);
        std::erase(savedNames_, cameraFileName);
    } catch (const OrxErrp&) {
        PictavelCore::LogEndedError("TLXFolder::CopyContents",
                                    "a saved picture the camera would not delete stays there; it is not saved again");
    }
}

TLXFolder::ImageStep TLXFolder::CopyImageThrough(CopyRun& run, const std::string& cameraName, int32_t* standingAnswer,
                                                 FilePathSpec& finalPath, FilePathSpec& temporaryPath) {
    try {
        if (finalPath.Exists()) {
            const ImageStep cleared = ClearTarget(run, standingAnswer, finalPath, temporaryPath);
            if (cleared != ImageStep::kCopied) return cleared;
        }
        const int32_t status = CopyImage(temporaryPath, cameraName);
        if (status == DC_STATUS_STOPPED_BY_CLIENT) {
            DiscardTemporaryCopy(temporaryPath);
            return ImageStep::kStoppedByProgress;
        }
        ThrowForCopyStatus(status);
        try {
            File(temporaryPath).Move(finalPath);
        } catch (const OrxErrp&) {
            ThrowCoreError("TLXFolder::CopyContents", kErrTemporaryFolder);
        }
    } catch (...) {
        // Nothing of the failed image stays; what was copied before it stays.
        DiscardTemporaryCopy(temporaryPath);
        throw;
    }
    return ImageStep::kCopied;
}

void TLXFolder::DiscardTemporaryCopy(const FilePathSpec& temporaryPath) noexcept {
    DeleteQuietly(temporaryPath);
    DiscardSoundsOf(temporaryPath);
}

TLXFolder::ImageStep TLXFolder::ClearTarget(CopyRun& run, int32_t* standingAnswer, FilePathSpec& finalPath,
                                            FilePathSpec& temporaryPath) {
    const bool asked = *standingAnswer == 0;
    int32_t answer = *standingAnswer;
    if (asked) {
        answer = kNotAsked;
        AskFileExists(finalPath, &answer);
    }
    if (asked && answer == kStopCopy) return ImageStep::kStoppedByAnswer;
    if (answer == kSkipFile) return ImageStep::kSkipped;
    if (answer == kReplaceAllFiles) {
        *standingAnswer = kReplaceAllFiles;
        DeleteIfPresent(finalPath);
    } else if (asked && answer == kReplaceFile) {
        DeleteIfPresent(finalPath);
    } else if (asked && answer == kSaveAs) {
        // The listener wrote the new target; the copy goes through a temporary folder beside it.
        temporaryPath = run.In(finalPath.GetParent()).PathOf(finalPath.GetName());
        DeleteIfPresent(finalPath);
    } else {
        ThrowCoreError("TLXFolder::CopyContents", kErrUnhandledAnswer);
    }
    return ImageStep::kCopied;
}

void TLXFolder::ThrowForCopyStatus(int32_t status) {
    switch (status) {
        case 0:
            return;
        case kDiskFull:
            ThrowCoreError("TLXFolder::CopyContents", kErrDriveFull);
        case kStatus110324:
            ThrowCoreError("TLXFolder::CopyContents", kErrCopyFailed110324);
        case kStatus4404:
            ThrowCoreError("TLXFolder::CopyContents", kErrUnreadableImage);
        default:
            ThrowCoreError("TLXFolder::CopyContents", status, kCopyFailedText);
    }
}

void TLXFolder::ReadImageNames(int32_t count, std::vector<std::string>& names) {
    for (int32_t number = 0; number < count; ++number) {
        char buffer[DC_IMAGE_NAME_BUFFER_SIZE];
        std::memset(buffer, 0, sizeof buffer);
        const int32_t status = Sdk().DCGetImageName(descriptor_.get(), number, buffer);
        std::string name(buffer, strnlen(buffer, sizeof buffer));
        if (status != 0 || !IsSafeFileName(name)) {
            ThrowCoreError("TLXFolder::CopyContents, DCGetImageName", kErrUnreadableImage);
        }
        names.push_back(std::move(name));
    }
}

int32_t TLXFolder::CopyImage(const FilePathSpec& temporary, const std::string& cameraFileName) {
    // The temporary folder is this copy's own: nothing lies in the way of the SDK there.
    const std::string target = temporary.GetPath();
    const DCProgressRecord record{&TLXFolder::ProgressCallback, this};
    int32_t status = 0;
    for (int32_t attempt = 0; attempt < kCopyAttempts; ++attempt) {
        progressError_ = nullptr;
        status = Sdk().DCCopyImageToFolderWithProgressCB(descriptor_.get(), -1, target.c_str(), cameraFileName.c_str(),
                                                         kWithSound, progress_ != nullptr ? &record : nullptr);
        if (progressError_) std::rethrow_exception(std::exchange(progressError_, nullptr));
        if (status != kTransient && status != kCameraBusy) break;
    }
    return status;
}

std::string TLXFolder::BuildFileName(const std::string& cameraFileName, int32_t number, const std::string& baseName,
                                     int32_t digits) {
    std::string name;
    MakeNumberedFileName(cameraFileName, number, name, baseName, digits);
    return name;
}

void TLXFolder::KeepDeletedNamesStillReported(const std::vector<std::string>& names) {
    const std::set<std::string> reported(names.begin(), names.end());
    std::erase_if(deletedNames_, [&](const std::string& name) { return reported.count(name) == 0; });
    std::erase_if(savedNames_, [&](const std::string& name) { return reported.count(name) == 0; });
}

}  // namespace TethrixCore
