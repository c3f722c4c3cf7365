// Opening and closing the file in the plug-in.
#include "camera_images/proimage/ProImage.h"
#include "platform/LastError.h"

#include "camera_images/proimage/ProImageShared.h"
#include "foundation/OrxErrp.h"
#include "imaging/FixedProfileNames.h"
#include "platform/Clock.h"

namespace PictavelCore {
namespace {

constexpr int32_t kCloseFailed = 1803;

// Any step of opening that fails.
struct OpenFailure {};

}  // namespace

// The path opened for the plug-in: read and write only when writing is wanted and the file is
// not read-only; a file that is refused for writing (access denied, or another writer holds it)
// is opened for reading instead.
bool ProImage::OpenFile() {
    if (path_.GetPath().empty()) return false;
    bool writing = writeAccessWanted_ && !IsReadOnly();
    const auto open = [this](bool forWriting) {
        file_ = Platform::CreateFile(path_.GetPath(),
                                     forWriting ? Platform::FileAccess::kReadWrite : Platform::FileAccess::kRead,
                                     Platform::FileDisposition::kOpenExisting);
    };
    open(writing);
    if (!file_.IsValid() && writing) {
        const uint32_t error = Platform::GetLastError();
        if (error != Platform::kErrorAccessDenied && error != Platform::kErrorSharingViolation) return false;
        writing = false;
        open(writing);
    }
    openedForWriting_ = file_.IsValid() && writing;
    return file_.IsValid();
}

void ProImage::OpenOrThrow() {
    // A driver whose module failed to load has an empty table, and a reader lacks the calls
    // of a driver: a missing entry is a failure to open, never a call through null.
    if (!plugin_ || !session_ || !plugin_->QLNXAllocImage) throw OpenFailure{};
    if (ioRef_ == 0) {
        if (!plugin_->QLNXAllocIORefFromFileHandleRef || !OpenFile()) throw OpenFailure{};
        if (plugin_->QLNXAllocIORefFromFileHandleRef(session_, file_.NativeFd(), &ioRef_) != QLNX_OK)
            throw OpenFailure{};
    }
    if (plugin_->QLNXAllocImage(session_, ioRef_, &imageRef_) != QLNX_OK) throw OpenFailure{};
    if (!attributesLoaded_) {
        LoadAttributes();
        attributesLoaded_ = true;
        colorSpaceName_ = FixedProfileNames::Name(FixedProfile::kProPhotoRgb);
    }
}

int32_t ProImage::Open() {
    openedForWriting_ = false;
    try {
        OpenOrThrow();
    } catch (...) {
        FreePlugInReferences();
        if (file_.IsValid()) Platform::CloseHandle(file_);
        openedForWriting_ = false;
        return kProImageMissing;
    }
    open_ = true;
    return Image::Open();
}

// The image reference first, then the IO reference it reads through. Both belong to the image,
// a handed-in IO reference included, and are freed once.
void ProImage::FreePlugInReferences() {
    if (imageRef_ && plugin_ && plugin_->QLNXFreeRef) plugin_->QLNXFreeRef(imageRef_);
    imageRef_ = 0;
    if (ioRef_ && plugin_ && plugin_->QLNXFreeRef) plugin_->QLNXFreeRef(ioRef_);
    ioRef_ = 0;
}

void ProImage::Close() {
    AfterRender();
    FreePlugInReferences();
    bool closeFailed = false;
    if (file_.IsValid()) closeFailed = !Platform::CloseHandle(file_) && Platform::GetLastError() != 0;
    Image::Close();
    openedForWriting_ = false;
    if (closeFailed) ThrowOrxError("ProImage::Close", kCloseFailed, "ProImage");
}

int32_t ProImage::EnsureOpen() {
    if (!IsOpen()) return Open();
    openTime_ = static_cast<int32_t>(Platform::WallSeconds());
    return 0;
}

bool ProImage::EnsureAttributesLoaded() {
    if (attributesLoaded_) return true;
    try {
        ReloadAttributes();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace PictavelCore
