// Opening and closing the file in the plug-in.
#include "camera_images/proimage/ProImage.h"

#include <exception>
#include <string>

#include "camera_images/proimage/ProImageShared.h"
#include "foundation/OrxErrp.h"
#include "imaging/FixedProfileNames.h"
#include "platform/Clock.h"
#include "platform/LastError.h"

namespace PictavelCore {
namespace {

constexpr int32_t kCloseFailed = 1803;

// Any step of opening that fails, and why.
struct OpenFailure {
    std::string why;
};

std::string StatusText(QLNXStatus status) { return "status " + std::to_string(status); }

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
    if (!plugin_ || !session_) throw OpenFailure{"the camera driver of the picture is not open"};
    if (!plugin_->QLNXAllocImage) throw OpenFailure{"the camera driver of the picture opens no pictures"};
    if (ioRef_ == 0) {
        if (!plugin_->QLNXAllocIORefFromFileHandleRef)
            throw OpenFailure{"the camera driver of the picture reads no files"};
        if (!OpenFile())
            throw OpenFailure{"the file cannot be opened (system error " + std::to_string(Platform::GetLastError()) +
                              ")"};
        if (const QLNXStatus status = plugin_->QLNXAllocIORefFromFileHandleRef(session_, file_.NativeFd(), &ioRef_))
            throw OpenFailure{"the camera driver did not take the file (" + StatusText(status) + ")"};
    }
    if (const QLNXStatus status = plugin_->QLNXAllocImage(session_, ioRef_, &imageRef_))
        throw OpenFailure{
            "the camera driver cannot read the file as a picture of its camera: it is damaged or of "
            "another kind (" +
            StatusText(status) + ")"};
    if (!attributesLoaded_) {
        try {
            LoadAttributes();
        } catch (const OrxErrp& e) {
            throw OpenFailure{
                "the picture's settings are damaged or incomplete: its camera driver does not deliver "
                "what " +
                e->GetOrigin() + " reads (code " + std::to_string(e->GetCode()) + ")"};
        }
        attributesLoaded_ = true;
        colorSpaceName_ = FixedProfileNames::Name(FixedProfile::kProPhotoRgb);
    }
}

int32_t ProImage::Open() {
    openedForWriting_ = false;
    openFailure_.clear();
    bool failed = true;
    try {
        OpenOrThrow();
        failed = false;
    } catch (const OpenFailure& failure) {
        openFailure_ = failure.why;
    } catch (const OrxErrp& e) {
        openFailure_ = std::string(e->GetText()) + " (code " + std::to_string(e->GetCode()) + ")";
    } catch (const std::exception& e) {
        openFailure_ = e.what();
    } catch (...) {
        openFailure_ = "opening the picture failed in its camera driver";
    }
    if (failed) {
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
