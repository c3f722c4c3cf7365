#include "camera_images/proimage/ProImageFileSession.h"

#include "camera_images/proimage/ProImageShared.h"
#include "foundation/EndedError.h"

namespace PictavelCore {

ProImageFileSession::ProImageFileSession(const OrxRef<BBPlugIn>& plugin, QLNXRef session, const FilePathSpec& path)
    : plugin_(plugin), session_(session), path_(path) {}

ProImageFileSession::~ProImageFileSession() { Close(); }

void ProImageFileSession::Open() {
    status_ = 0;
    if (!plugin_ || !plugin_->QLNXAllocIORefFromFileHandleRef || !plugin_->QLNXAllocImage) {
        status_ = kProImageMissing;
        return;
    }
    file_ =
        Platform::CreateFile(path_.GetPath(), Platform::FileAccess::kRead, Platform::FileDisposition::kOpenExisting);
    QLNXStatus status = file_.IsValid() ? QLNX_OK : kProImageMissing;
    if (status == QLNX_OK) status = plugin_->QLNXAllocIORefFromFileHandleRef(session_, file_.NativeFd(), &ioRef_);
    if (status == QLNX_OK) status = plugin_->QLNXAllocImage(session_, ioRef_, &imageRef_);
    status_ = status;
    if (status != QLNX_OK) Close();
}

void ProImageFileSession::Close() {
    if (plugin_ && plugin_->QLNXFreeRef) {
        if (imageRef_) plugin_->QLNXFreeRef(imageRef_);
        if (ioRef_) plugin_->QLNXFreeRef(ioRef_);
    }
    imageRef_ = 0;
    ioRef_ = 0;
    if (file_.IsValid()) Platform::CloseHandle(file_);  // a failing close is of no further concern
}

void ProImageFileSession::GetImageRect(int32_t level, const QLNXRect* rect, const QLNXPlaneLayout* layout) {
    int32_t status = QLNX_NOT_SUPPORTED;
    try {
        if (plugin_ && plugin_->QLNXGetImageRectangle)
            status = plugin_->QLNXGetImageRectangle(imageRef_, level, rect, layout, nullptr, nullptr);
    } catch (...) {
        LogEndedError("ProImageFileSession::GetImageRect", "the helper's half fails as not supported");
    }
    status_ = status;
    event_.Set();
}

}  // namespace PictavelCore
