#include "camera_core/AbstractFolder.h"

#include <string>
#include <utility>
#include <vector>

#include "camera_core/Camera.h"
#include "camera_core/TransferStatistics.h"
#include "platform/CameraPath.h"

namespace TethrixCore {

AbstractFolder::AbstractFolder(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

AbstractFolder::~AbstractFolder() {
    if (watched_) watched_->RemoveCameraEventCB(this);
}

void AbstractFolder::ListenTo(const OrxRef<Camera>& camera) {
    if (watched_ && watched_ != camera) watched_->RemoveCameraEventCB(this);
    watched_ = camera;
    if (watched_) watched_->AddCameraEventCB(this);
}

void AbstractFolder::OnFolderChanged(const std::string& camera, const std::string& path) {
    (void)camera;
    if (path == path_) NotifyFolderChanged();
}

void AbstractFolder::OnShutter(const std::string& camera) {
    (void)camera;
    TransferStatistics::Process().StartClock();
}

int32_t AbstractFolder::CopyContents(const PictavelCore::FilePathSpec& destination, PictavelCore::ProgressCB* progress,
                                     int32_t* standingAnswer, int32_t* copiedCount, int32_t keepOnCard,
                                     std::string baseName, int32_t* nextNumber, int32_t digits, Camera* camera) {
    (void)destination, (void)progress, (void)standingAnswer, (void)copiedCount, (void)keepOnCard;
    (void)baseName, (void)nextNumber, (void)digits, (void)camera;
    return 0;
}

void AbstractFolder::DeleteCopiedContents(const DeleteFailed& failed) {
    for (const std::string& name : CopiedNames()) {
        try {
            DeleteCopiedFile(name);
        } catch (const OrxErrp& error) {
            if (failed) failed(name, error);
        }
    }
    ForgetCopiedNames();
}

void AbstractFolder::NotifyFolderChanged() {
    const std::string path = GetPath();
    listeners_.Raise([&](FolderEventCB* listener) { listener->OnFolderChanged(path); });
}

void AbstractFolder::NotifyCopyDone(const PictavelCore::FilePathSpec& destination) {
    listeners_.Raise([&](FolderEventCB* listener) { listener->OnCopyDone(destination); });
}

void AbstractFolder::AskFileExists(PictavelCore::FilePathSpec& destination, int32_t* choice) {
    listeners_.Raise([&](FolderEventCB* listener) { listener->OnFileExists(destination, *choice); });
}

// The folder's own name and the name of the folder above it, the path's last two, each stand
// behind a separator of their own (no doubled or trailing one); the name above is "DCIM" with
// DCF, else a card's, "CARD" and one character.
bool AbstractFolder::IsTopLevelFolder(bool dcf) const {
    const std::vector<std::string> names = Platform::CameraPathParts(path_);
    if (names.size() < 2) return false;
    const std::string& above = names[names.size() - 2];
    if (!path_.ends_with(Platform::CameraPathOf({above, names.back()}))) return false;
    return dcf ? above == "DCIM" : above.size() == 5 && above.starts_with("CARD");
}

}  // namespace TethrixCore
