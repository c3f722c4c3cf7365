// The copy of a camera folder's images to the computer.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "camera_core/CameraWerks.h"
#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/FinishedCopy.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/PictureSounds.h"
#include "camera_core/SdkApi.h"
#include "camera_core/SdkStatuses.h"
#include "camera_core/TLXCamera.h"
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
// More entries than a camera's folder holds (a folder of numbered pictures holds at most 9999
// with their notes).
constexpr size_t kMostListedEntries = 1 << 16;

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

// Moves the sounds of the picture copied to `temporary` beside it at `final`, named after it;
// a sound `savedBefore` says was saved already is deleted instead. Every sound met goes into
// `delivered`, the placed ones into `placed` as well. False when one of them could not be
// placed; the others are placed all the same.
template <class SavedBefore>
bool PlaceSoundsOf(const FilePathSpec& temporary, const FilePathSpec& final, SavedBefore&& savedBefore,
                   SavedPictureBook::Fingerprints& delivered, SavedPictureBook::Fingerprints& placed) {
    const std::string stem = FileStem(final.GetName());
    const FilePathSpec folder = final.GetParent();
    bool allPlaced = true;
    for (const FilePathSpec& sound : SoundsOf(temporary)) {
        const std::optional<Platform::Fingerprint> fingerprint = Platform::FingerprintOfFile(sound.GetPath());
        if (fingerprint) delivered.push_back(*fingerprint);
        if (fingerprint && savedBefore(*fingerprint)) {
            DeleteQuietly(sound);
            continue;
        }
        const bool moved = MoveSoundBeside(sound, folder, stem);
        if (moved && fingerprint) placed.push_back(*fingerprint);
        allPlaced = moved && allPlaced;
    }
    return allPlaced;
}

// The error names the picture it befell, unless a deeper step named one already.
void NamePicture(const OrxErrp& error, const std::string& cameraName) {
    if (error && error->GetSubject().empty()) error->SetSubject(cameraName);
}

}  // namespace

// What one copy works with: the caller's settings, the photographer's standing answer, and the
// temporary folders of the copy, one in each folder its files go to: each is made when first
// needed and, when the copy ends in whatever way, removed if it is empty (sound files that stayed
// behind keep theirs).
class TLXFolder::CopyRun {
public:
    CopyRun(const FilePathSpec& destination, int32_t* standingAnswer, int32_t* examinedCount, int32_t keepOnCamera,
            std::string baseName, int32_t* nextNumber, int32_t digits)
        : destination(destination),
          standingAnswer(standingAnswer),
          examinedCount(examinedCount),
          deleteAfterCopy(keepOnCamera == 0),
          baseName(std::move(baseName)),
          nextNumber(nextNumber),
          digits(digits) {}

    const TemporaryFolder& In(const FilePathSpec& parent) {
        for (const std::unique_ptr<TemporaryFolder>& folder : folders_) {
            if (folder->GetParent() == parent) return *folder;
        }
        folders_.push_back(std::make_unique<TemporaryFolder>(parent, "TLXFolder::CopyContents"));
        return *folders_.back();
    }

    // Whether the camera is asked now to delete a picture saved before that it kept: only in the
    // copy's second round, and only until it refuses one again.
    bool MayAskToDelete() const { return askingKept && !refusedAgain; }

    const FilePathSpec destination;
    int32_t* const standingAnswer;
    int32_t* const examinedCount;
    const bool deleteAfterCopy;
    const std::string baseName;
    int32_t* const nextNumber;
    const int32_t digits;
    // A saved picture the camera would not delete is told once, at the end: the pictures after it
    // are saved all the same.
    std::optional<OrxErrp> deleteFailure;
    // The pictures of the folder the book held when the copy began, and the camera's listing of
    // the folder, read once the copy needs it (none when it could not be read): a picture the
    // book knows by its listing is not read again.
    std::vector<std::pair<std::string, SavedPictureBook::Saved>> remembered;
    bool listingRead = false;
    std::optional<std::map<std::string, Platform::Listing>> listing;
    // The pictures saved before that the camera kept are asked for after the others, in a second
    // round, when the camera deleted a picture this copy saved or when the copy had none to
    // delete: in the order the camera refused them, until it refuses one again. A camera that
    // refuses every delete (a write-protected card) is not asked for them at every picture.
    bool deleteTried = false;
    bool cameraDeleted = false;
    bool askingKept = false;
    bool refusedAgain = false;
    std::vector<int32_t> notAsked;
    // The pictures a read in this copy showed to be saved ones: the second round reads none again.
    std::set<std::string> readAsSaved;

private:
    std::vector<std::unique_ptr<TemporaryFolder>> folders_;
};

int32_t TLXFolder::CopyContents(const FilePathSpec& destination, PictavelCore::ProgressCB* progress,
                                int32_t* standingAnswer, int32_t* examinedCount, int32_t keepOnCamera,
                                std::string baseName, int32_t* nextNumber, int32_t digits, Camera*) {
    *examinedCount = 0;
    copied_.clear();
    deleteListing_.reset();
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

    CopyRun run(destination, standingAnswer, examinedCount, keepOnCamera, std::move(baseName), nextNumber, digits);
    run.In(destination);
    std::vector<std::string> names;
    ReadImageNames(count, names);
    SavedPictureBook& book = SavedPictures();
    if (run.deleteAfterCopy) run.remembered = book.PicturesIn(cameraName_, path_);
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index) order[static_cast<size_t>(index)] = index;
    std::optional<int32_t> ended;
    try {
        ended = CopyInOrder(run, book, names, order);
    } catch (const OrxErrp&) {
        // A failure ends the copy of the pictures, but the ones saved before may still go; the
        // failure is what the photographer is told.
        AskForKeptPictures(run, book, names, std::nothrow);
        throw;
    }
    if (ended) return *ended;
    if (const std::optional<int32_t> stopped = AskForKeptPictures(run, book, names)) return *stopped;

    KeepDeletedNamesStillReported(book, names);
    *examinedCount = count;
    if (run.deleteFailure) throw *run.deleteFailure;
    return 0;
}

std::optional<int32_t> TLXFolder::CopyInOrder(CopyRun& run, SavedPictureBook& book,
                                              const std::vector<std::string>& names,
                                              const std::vector<int32_t>& order) {
    for (const int32_t index : order) {
        const std::string& cameraName = names[static_cast<size_t>(index)];
        ImageStep step = ImageStep::kCopied;
        try {
            step = CopyPicture(run, book, index, cameraName);
        } catch (const OrxErrp& error) {
            // Whatever ends the copy at this picture names it: the photographer is told which
            // picture is still on the camera.
            NamePicture(error, cameraName);
            throw;
        }
        if (step == ImageStep::kStoppedByAnswer) return 0;
        if (step == ImageStep::kStoppedByProgress) return kErrStopped;
    }
    return std::nullopt;
}

std::optional<int32_t> TLXFolder::AskForKeptPictures(CopyRun& run, SavedPictureBook& book,
                                                     const std::vector<std::string>& names) {
    if (run.notAsked.empty() || (run.deleteTried && !run.cameraDeleted)) return std::nullopt;
    run.askingKept = true;
    return CopyInOrder(run, book, names, InRefusalOrder(book, names, std::exchange(run.notAsked, {})));
}

void TLXFolder::AskForKeptPictures(CopyRun& run, SavedPictureBook& book, const std::vector<std::string>& names,
                                   std::nothrow_t) noexcept {
    try {
        // A stop there ends only this round: the failure is told all the same.
        static_cast<void>(AskForKeptPictures(run, book, names));
    } catch (...) {
        PictavelCore::LogEndedError("TLXFolder::CopyContents",
                                    "the pictures saved before stay on the camera; the copy's own failure is told");
    }
}

std::vector<int32_t> TLXFolder::InRefusalOrder(const SavedPictureBook& book, const std::vector<std::string>& names,
                                               std::vector<int32_t> kept) const {
    // The book is looked up once a picture, not at every comparison of the sort.
    std::vector<std::pair<uint64_t, int32_t>> byRefusal;
    byRefusal.reserve(kept.size());
    for (const int32_t index : kept) {
        const std::optional<SavedPictureBook::Saved> saved =
            book.Find(cameraName_, path_, names[static_cast<size_t>(index)]);
        byRefusal.emplace_back(saved ? saved->refused : 0, index);
    }
    std::stable_sort(byRefusal.begin(), byRefusal.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t at = 0; at < kept.size(); ++at) kept[at] = byRefusal[at].second;
    return kept;
}

TLXFolder::ImageStep TLXFolder::CopyPicture(CopyRun& run, SavedPictureBook& book, int32_t index,
                                            const std::string& cameraName) {
    // The count is up to date after every picture: whatever ends the copy later, no later copy
    // takes a picture passed now for one not looked at yet.
    const auto pass = [&] { *run.examinedCount = std::max(*run.examinedCount, index + 1); };
    if (const DeletedPicture* deleted = FindDeleted(cameraName)) {
        const DeletedNameHolds holds = WhatDeletedNameHolds(run, *deleted);
        if (holds == DeletedNameHolds::kStoppedByProgress) return ImageStep::kStoppedByProgress;
        if (holds == DeletedNameHolds::kThatPicture) {
            pass();
            return ImageStep::kSkipped;
        }
        // The camera gave the name to a new picture.
        std::erase_if(deleted_, [&](const DeletedPicture& picture) { return picture.name == cameraName; });
    }
    if (run.deleteAfterCopy) {
        SavedPictureBook::Fingerprints delivered;
        const SavedCheck saved = CheckSavedBefore(run, book, cameraName, delivered);
        if (saved == SavedCheck::kStoppedByProgress) return ImageStep::kStoppedByProgress;
        // A picture whose saved copy is no longer whole is saved again, as a new one.
        if (saved == SavedCheck::kUnknown ||
            (saved == SavedCheck::kSame && PassSavedImage(run, book, index, cameraName, delivered))) {
            pass();
            return ImageStep::kSkipped;
        }
    }
    // The number is read when the picture is named, so that a number the caller sets during the
    // copy (a Start From chosen meanwhile) is the next picture's; the caller's number moves past
    // every name given, also when the copy ends in a failure later.
    std::string newName = cameraName;
    int32_t number = 0;
    if (!run.baseName.empty()) {
        number = RunningNumber(*run.nextNumber, 0, "TLXFolder::CopyContents");
        newName = BuildFileName(cameraName, number, run.baseName, run.digits);
    }
    FilePathSpec finalPath = Joined(run.destination, newName);
    FilePathSpec temporaryPath = run.In(run.destination).PathOf(newName);
    const ImageStep step = CopyImageThrough(run, cameraName, finalPath, temporaryPath);
    if (step == ImageStep::kStoppedByAnswer || step == ImageStep::kStoppedByProgress) return step;
    pass();
    // A name skipped because its file exists is used up all the same; a number the caller chose
    // while the picture was copied stays as chosen.
    if (!run.baseName.empty() && *run.nextNumber == number) *run.nextNumber = number + 1;
    if (step == ImageStep::kSkipped) return step;
    DeliverPicture(run, book, index, cameraName, temporaryPath, finalPath);
    return ImageStep::kCopied;
}

void TLXFolder::DeliverPicture(CopyRun& run, SavedPictureBook& book, int32_t index, const std::string& cameraName,
                               const FilePathSpec& temporaryPath, const FilePathSpec& finalPath) {
    // The sounds join their picture at once: whatever ends the copy later, none is left in the
    // temporary folder. A note saved before, whose own picture left the camera without it, is not
    // saved again beside this one: it leaves the camera with it.
    SavedPictureBook::Fingerprints delivered;
    SavedPictureBook::Fingerprints placed;
    const bool soundsPlaced = PlaceSoundsOf(
        temporaryPath, finalPath,
        [&](const Platform::Fingerprint& sound) {
            return run.deleteAfterCopy && book.HasSound(cameraName_, path_, sound);
        },
        delivered, placed);
    if (!run.deleteAfterCopy && soundsPlaced) copied_.push_back({cameraName, finalPath.GetPath()});
    if (run.deleteAfterCopy) {
        book.NoteSounds(cameraName_, path_, placed);
        // A picture whose sound could not be placed stays on the camera, saved: the next copy
        // reads it again, places the sound and deletes it.
        if (!soundsPlaced) NoteSavedButKept(book, cameraName, finalPath, delivered, std::nullopt);
    }
    if (run.deleteAfterCopy && soundsPlaced) {
        run.deleteTried = true;
        try {
            GetImageCount();
            // How the camera lists the picture before it goes: a picture listed otherwise under
            // its name later is a new one.
            const std::optional<Platform::Listing> listed = ListingOf(run, cameraName);
            static_cast<void>(DeleteSavedPicture(cameraName, listed, finalPath.GetPath()));
            book.ForgetSounds(cameraName_, path_, delivered);
            run.cameraDeleted = true;
        } catch (const OrxErrp& error) {
            NoteSavedButKept(book, cameraName, finalPath, delivered, ListingOf(run, cameraName));
            NamePicture(error, cameraName);
            if (!run.deleteFailure) run.deleteFailure = error;
        }
    }
    progressBase_ = std::max(progressBase_, (index + 1) * progressRange_);
    NotifyCopyDone(finalPath);
    if (!soundsPlaced) ThrowCoreError("TLXFolder::CopyContents", kErrTemporaryFolder);
}

SavedPictureBook& TLXFolder::SavedPictures() {
    SavedPictureBook* book = CameraWerks::ExistingSavedPictures();
    return book != nullptr ? *book : ownBook_;
}

TLXFolder::SavedCheck TLXFolder::CheckSavedBefore(CopyRun& run, SavedPictureBook& book, const std::string& cameraName,
                                                  SavedPictureBook::Fingerprints& delivered) {
    if (run.remembered.empty()) return SavedCheck::kNotSaved;
    if (run.readAsSaved.count(cameraName) != 0) return SavedCheck::kSame;
    const std::optional<SavedPictureBook::Saved> saved = book.Find(cameraName_, path_, cameraName);
    const std::optional<Platform::Listing> listed = ListingOf(run, cameraName);
    if (saved && listed) {
        switch (Platform::Compare(*listed, saved->picture)) {
            case Platform::ListingSays::kAnother:
                book.Forget(cameraName_, path_, cameraName);
                return SavedCheck::kNotSaved;
            case Platform::ListingSays::kAlike:
                // Known by a listing that a read showed to be it, the picture is passed over
                // without a read; before the camera is asked to delete it, its bytes tell. One
                // whose saved copy is no longer whole is saved again (PassSavedImage) unread.
                if (!run.MayAskToDelete() || Platform::FingerprintOfFile(saved->path) != saved->picture.bytes) {
                    return SavedCheck::kSame;
                }
                break;
            case Platform::ListingSays::kBytesTell:
                break;
        }
    }
    std::string savedAs = cameraName;
    std::optional<SavedPictureBook::Saved> candidate = saved;
    if (!candidate && listed) {
        savedAs = RenamedFrom(run, book, *listed);
        if (!savedAs.empty()) candidate = book.Find(cameraName_, path_, savedAs);
    }
    if (!candidate) return SavedCheck::kNotSaved;
    const SavedCheck check = ReadAndCompare(run.In(run.destination), book, cameraName, *candidate, delivered);
    if (check == SavedCheck::kSame) run.readAsSaved.insert(cameraName);
    if (check == SavedCheck::kSame && listed) book.NoteListed(cameraName_, path_, savedAs, cameraName, *listed);
    if (check == SavedCheck::kNotSaved && saved) book.Forget(cameraName_, path_, cameraName);
    return check;
}

std::string TLXFolder::RenamedFrom(const CopyRun& run, const SavedPictureBook& book,
                                   const Platform::Listing& listed) const {
    // A remembered picture whose name the camera no longer lists, which a picture listed so may
    // be: alike, or of as many bytes at another time.
    for (const auto& [name, remembered] : run.remembered) {
        if (run.listing->count(name) != 0) continue;
        const std::optional<SavedPictureBook::Saved> saved = book.Find(cameraName_, path_, name);
        if (saved && Platform::Compare(listed, saved->picture) != Platform::ListingSays::kAnother) return name;
    }
    return std::string();
}

TLXFolder::SavedCheck TLXFolder::ReadAndCompare(const TemporaryFolder& temporaryFolder, SavedPictureBook& book,
                                                const std::string& cameraName, const SavedPictureBook::Saved& saved,
                                                SavedPictureBook::Fingerprints& delivered) {
    // The camera may hold another picture under the name by now: its bytes tell. The read takes
    // the saved picture's name, so that its sounds come named after it.
    int32_t status = 0;
    bool soundsPlaced = false;
    const std::optional<Platform::Fingerprint> read =
        ReadBack(temporaryFolder, cameraName, FilePathSpec(saved.path).GetName(), &status,
                 [&](const FilePathSpec& again, const std::optional<Platform::Fingerprint>& bytes) {
                     // A sound that did not reach the saved picture before joins it now.
                     if (!bytes || bytes != saved.picture.bytes) return;
                     SavedPictureBook::Fingerprints placed;
                     soundsPlaced = PlaceSoundsOf(
                         again, FilePathSpec(saved.path),
                         [&](const Platform::Fingerprint& sound) { return book.HasSound(cameraName_, path_, sound); },
                         delivered, placed);
                     book.NoteSounds(cameraName_, path_, placed);
                 });
    if (status == DC_STATUS_STOPPED_BY_CLIENT) return SavedCheck::kStoppedByProgress;
    // Unread, or with a sound left out, it is neither saved again nor deleted: the next copy
    // looks once more.
    if (!read) return SavedCheck::kUnknown;
    if (read == saved.picture.bytes) return soundsPlaced ? SavedCheck::kSame : SavedCheck::kUnknown;
    return SavedCheck::kNotSaved;
}

std::optional<Platform::Fingerprint> TLXFolder::ReadBack(
    const TemporaryFolder& folder, const std::string& cameraName, const std::string& asName, int32_t* status,
    const std::function<void(const FilePathSpec&, const std::optional<Platform::Fingerprint>&)>& use) {
    const FilePathSpec again = folder.PathOf(asName);
    std::optional<Platform::Fingerprint> read;
    try {
        *status = CopyImage(again, cameraName);
        if (*status == 0) read = Platform::FingerprintOfFile(again.GetPath());
        if (use) use(again, read);
    } catch (...) {
        DiscardTemporaryCopy(again);
        throw;
    }
    DiscardTemporaryCopy(again);
    return read;
}

void TLXFolder::NoteSavedButKept(SavedPictureBook& book, const std::string& cameraName, const FilePathSpec& saved,
                                 const SavedPictureBook::Fingerprints& sounds,
                                 const std::optional<Platform::Listing>& listed) {
    if (const std::optional<Platform::Fingerprint> fingerprint = Platform::FingerprintOfFile(saved.GetPath())) {
        book.Note(cameraName_, path_, cameraName, {{listed, *fingerprint}, saved.GetPath(), sounds});
    }
}

bool TLXFolder::PassSavedImage(CopyRun& run, SavedPictureBook& book, int32_t index, const std::string& cameraFileName,
                               const SavedPictureBook::Fingerprints& delivered) {
    if (!run.MayAskToDelete()) {
        run.notAsked.push_back(index);
        return true;
    }
    const std::optional<SavedPictureBook::Saved> saved = book.Find(cameraName_, path_, cameraFileName);
    if (!saved) return true;
    // The saved copy may have gone (an import program moved it away) or changed: then the
    // picture is saved again before it may leave the camera.
    if (Platform::FingerprintOfFile(saved->path) != saved->picture.bytes) {
        book.Forget(cameraName_, path_, cameraFileName);
        return false;
    }
    try {
        static_cast<void>(DeleteSavedPicture(cameraFileName, saved->picture.listed, saved->path));
        book.Forget(cameraName_, path_, cameraFileName);
        book.ForgetSounds(cameraName_, path_, saved->sounds);
        book.ForgetSounds(cameraName_, path_, delivered);
    } catch (const OrxErrp&) {
        run.refusedAgain = true;
        book.NoteRefused(cameraName_, path_, cameraFileName);
        PictavelCore::LogEndedError("TLXFolder::CopyContents",
                                    "a saved picture the camera would not delete stays there; it is not saved again");
    }
    return true;
}

std::optional<Platform::Listing> TLXFolder::ListingOf(CopyRun& run, const std::string& cameraName) const {
    if (!run.listingRead) run.listing = ReadListing();
    run.listingRead = true;
    if (!run.listing) return std::nullopt;
    const auto found = run.listing->find(cameraName);
    if (found == run.listing->end()) return std::nullopt;
    return found->second;
}

std::optional<std::map<std::string, Platform::Listing>> TLXFolder::ReadListing() const {
    const OrxRef<TLXCamera> camera = WalkingCamera();
    if (!camera) return std::nullopt;
    std::map<std::string, Platform::Listing> listing;
    SdkFolderRecord record;
    std::memset(&record, 0, sizeof record);
    int32_t status = Sdk().DCFindFirstFolder(camera->GetCameraRecord(), path_.c_str(), &record);
    for (size_t entries = 0; status == 0; ++entries) {
        // A camera that never ends its listing is not believed: the pictures are then read.
        if (entries == kMostListedEntries) return std::nullopt;
        listing[std::string(record.name, strnlen(record.name, sizeof record.name))] = {record.size, record.time};
        std::memset(&record, 0, sizeof record);
        status = Sdk().DCFindNextFolder(camera->GetCameraRecord(), &record);
    }
    if (status != DC_STATUS_END_OF_LIST) return std::nullopt;
    return listing;
}

const TLXFolder::DeletedPicture* TLXFolder::FindDeleted(const std::string& cameraName) const {
    const auto found = std::find_if(deleted_.begin(), deleted_.end(),
                                    [&](const DeletedPicture& deleted) { return deleted.name == cameraName; });
    return found != deleted_.end() ? &*found : nullptr;
}

TLXFolder::DeletedNameHolds TLXFolder::WhatDeletedNameHolds(CopyRun& run, const DeletedPicture& deleted) {
    // The SDK's list may name a picture a while after it went; the camera's own listing tells.
    const std::optional<Platform::Listing> now = ListingOf(run, deleted.name);
    if (!now) return DeletedNameHolds::kThatPicture;
    if (deleted.listed && Platform::Compare(*now, {deleted.listed, std::nullopt}) == Platform::ListingSays::kAnother) {
        return DeletedNameHolds::kNewPicture;
    }
    // Listed as it was, or not known how it was: the bytes tell. What cannot be read stays on
    // the camera, passed over; what the saved copy no longer shows to be saved is saved.
    int32_t status = 0;
    const std::optional<Platform::Fingerprint> read =
        ReadBack(run.In(run.destination), deleted.name, deleted.name, &status);
    if (status == DC_STATUS_STOPPED_BY_CLIENT) return DeletedNameHolds::kStoppedByProgress;
    if (!read) return DeletedNameHolds::kThatPicture;
    const std::optional<Platform::Fingerprint> saved =
        deleted.savedPath.empty() ? std::nullopt : Platform::FingerprintOfFile(deleted.savedPath);
    return read == saved ? DeletedNameHolds::kThatPicture : DeletedNameHolds::kNewPicture;
}

bool TLXFolder::DeleteSavedPicture(const std::string& cameraName, const std::optional<Platform::Listing>& listed,
                                   const std::string& savedPath) {
    int32_t status = AskToDelete(cameraName);
    if (status == DC_STATUS_DELETE_UNPROVEN) {
        switch (CompareWithSavedCopy(cameraName, savedPath)) {
            case SavedCopyShows::kThePicture:
                status = AskToDelete(cameraName);
                break;
            case SavedCopyShows::kAnotherPicture:
                // The saved picture left the camera; its answer was lost. The new picture under
                // its name stays, to be saved as one.
                return false;
            case SavedCopyShows::kNothing:
                break;
        }
        if (status == DC_STATUS_DELETE_UNPROVEN) ThrowCoreError("TLXFolder::DeleteContents", kErrDeleteUnproven);
    }
    if (status == 0) deleted_.push_back({cameraName, listed, savedPath});
    return true;
}

TLXFolder::SavedCopyShows TLXFolder::CompareWithSavedCopy(const std::string& cameraName, const std::string& savedPath) {
    const std::optional<Platform::Fingerprint> saved =
        savedPath.empty() ? std::nullopt : Platform::FingerprintOfFile(savedPath);
    if (!saved) return SavedCopyShows::kNothing;
    // A check, not a copy: the progress listener does not hear of it.
    struct Unreported {
        TLXFolder& folder;
        PictavelCore::ProgressCB* progress = std::exchange(folder.progress_, nullptr);
        ~Unreported() { folder.progress_ = progress; }
    } unreported{*this};
    try {
        const TemporaryFolder folder(FilePathSpec(savedPath).GetParent(), "TLXFolder::DeleteContents");
        int32_t status = 0;
        const std::optional<Platform::Fingerprint> read = ReadBack(folder, cameraName, cameraName, &status);
        if (!read) return SavedCopyShows::kNothing;
        return read == saved ? SavedCopyShows::kThePicture : SavedCopyShows::kAnotherPicture;
    } catch (const OrxErrp&) {
        PictavelCore::LogEndedError("TLXFolder::DeleteContents",
                                    "the camera's file could not be compared with the saved copy; it stays there");
        return SavedCopyShows::kNothing;
    }
}

TLXFolder::ImageStep TLXFolder::CopyImageThrough(CopyRun& run, const std::string& cameraName, FilePathSpec& finalPath,
                                                 FilePathSpec& temporaryPath) {
    try {
        // The file the answer replaces stays until the picture is whole and takes its place.
        bool replacing = false;
        if (finalPath.Exists()) {
            const ImageStep cleared = ClearTarget(run, finalPath, temporaryPath);
            if (cleared != ImageStep::kReplacing) return cleared;
            replacing = true;
        }
        const int32_t status = CopyImage(temporaryPath, cameraName);
        if (status == DC_STATUS_STOPPED_BY_CLIENT) {
            DiscardTemporaryCopy(temporaryPath);
            return ImageStep::kStoppedByProgress;
        }
        ThrowForCopyStatus(status);
        using FinishedCopy::Placement;
        if (!FinishedCopy::PlaceOver(temporaryPath, finalPath,
                                     replacing ? Placement::kReplaceAgreed : Placement::kNeverReplace)) {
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

TLXFolder::ImageStep TLXFolder::ClearTarget(CopyRun& run, FilePathSpec& finalPath, FilePathSpec& temporaryPath) {
    int32_t* const standingAnswer = run.standingAnswer;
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
    } else if (asked && answer == kSaveAs) {
        // The listener wrote the new target; the copy goes through a temporary folder beside it.
        temporaryPath = run.In(finalPath.GetParent()).PathOf(finalPath.GetName());
    } else if (!(asked && answer == kReplaceFile)) {
        ThrowCoreError("TLXFolder::CopyContents", kErrUnhandledAnswer);
    }
    return ImageStep::kReplacing;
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

void TLXFolder::KeepDeletedNamesStillReported(SavedPictureBook& book, const std::vector<std::string>& names) {
    const std::set<std::string> reported(names.begin(), names.end());
    std::erase_if(deleted_, [&](const DeletedPicture& deleted) { return reported.count(deleted.name) == 0; });
    book.KeepReported(cameraName_, path_, names);
}

}  // namespace TethrixCore
