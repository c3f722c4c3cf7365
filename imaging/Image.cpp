// The image's life: reference counting with the pool, opening and closing, parameters,
// sounds, listeners, renaming, the mark flag and the IPTC record.
#include "imaging/Image.h"

#include <algorithm>

#include "foundation/File.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxMutexLock.h"
#include "imaging/ImagePool.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace PictavelCore {

Image::Image(const FilePathSpec& path) : path_(path), previousPath_(path) {}

Image::~Image() {
    if (open_ || countedInPool_) CloseInBase();
}

bool Image::Release() {
    OrxMutexLock lock(RefCountLock());
    // Only the entry of this very object leaves: a second image of the same file, which the
    // pool refused, must not take the first one out with it.
    if (GetRefCount() == 2) {
        if (ImagePool* pool = ImagePool::Peek(); pool && pool->Holds(*this)) pool->RemoveImage(path_);
    }
    return OrxRefCount<OrxMutex>::Release();
}

ImageProcessParam& Image::GetProcessParam() { return param_; }

bool Image::SetProcessParam(const ImageProcessParam& param) {
    if (param.IsSameRendering(param_)) return true;
    param_ = param;
    modified_ = true;
    NotifyImageChange(kProcessParamChanged);
    return true;
}

// The pool counts an image once from its first Open to its Close, however often either is
// called, and whether or not a derived class set the open flag before calling this one.
int32_t Image::Open() {
    if (IsOpenRefused()) ThrowOrxError("Image::Open", 1302, "Image", 664);
    open_ = true;
    openTime_ = static_cast<int32_t>(Platform::WallSeconds());
    if (!countedInPool_) {
        ImagePool::Get()->BeginUse();
        countedInPool_ = true;
    }
    return 0;
}

void Image::Close() { CloseInBase(); }

void Image::CloseInBase() {
    open_ = false;
    if (!countedInPool_) return;
    countedInPool_ = false;
    if (ImagePool* pool = ImagePool::Peek()) pool->EndUse();
}

bool Image::AddSound(const FilePathSpec& path) {
    if (std::find(sounds_.begin(), sounds_.end(), path) != sounds_.end()) return false;
    sounds_.push_back(path);
    NotifyImageChange(kSoundsChanged);
    return true;
}

bool Image::RemoveSound(const FilePathSpec& path) {
    auto it = std::find(sounds_.begin(), sounds_.end(), path);
    if (it == sounds_.end()) ThrowOrxError("Image::RemoveSound", 1301, "Image", 428);
    sounds_.erase(it);
    NotifyImageChange(kSoundsChanged);
    return true;
}

void Image::AddImageChangeCB(ImageChangeCB* listener) {
    if (!listener || IsListening(listener)) return;
    listeners_.push_back(listener);
}

void Image::RemoveImageChangeCB(ImageChangeCB* listener) {
    if (!listener) return;
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) ThrowOrxError("Image::RemoveImageChangeCB", 1300, "Image", 540);
    listeners_.erase(it);
}

bool Image::IsListening(const ImageChangeCB* listener) const {
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

// A listener may remove itself or others, or drop the last other reference to the image: the
// loop walks a copy, skips listeners no longer registered, and holds the image meanwhile.
// An image that nobody holds yet (still being set up) is not held, or letting go of the
// hold would delete it under its owner.
void Image::NotifyImageChange(ImageChangeKind kind) {
    if (listeners_.empty()) return;
    OrxRef<Image> hold(GetRefCount() > 0 ? this : nullptr);
    const std::vector<ImageChangeCB*> listeners = listeners_;
    for (ImageChangeCB* listener : listeners) {
        if (IsListening(listener)) CallListener(listener, kind);
    }
}

void Image::CallListener(ImageChangeCB* listener, ImageChangeKind kind) {
    switch (kind) {
        case kImageChanged:
            listener->OnImageChanged(path_);
            break;
        case kProcessParamChanged:
            listener->OnProcessParamChanged(path_);
            break;
        case kSoundsChanged:
            listener->OnSoundsChanged(path_);
            break;
        case kMetaDataWritten:
            listener->OnMetaDataWritten(path_);
            break;
        case kMarkFlagChanged:
            listener->OnFlagChanged(path_);
            break;
        case kImageRenamed:
            listener->OnPathChanged(previousPath_, path_);
            break;
        default:
            break;
    }
}

// Names compare without regard to case: a target that differs from another file's name, or
// from another pooled image's path, only in case names that file. Renaming onto it would leave
// two files the program cannot tell apart and an image the pool cannot file.
static void RefuseCaseTwin(const FilePathSpec& current, const FilePathSpec& target) {
    if (target == current) return;  // the image's own name in other letters
    ImagePool* pool = ImagePool::Peek();
    bool taken = pool && pool->Contains(target);
    const std::string folder = current.GetParent().GetPath();
    if (const auto names = Platform::ListFolder(folder)) {
        const std::string name = target.GetName();
        // A file of exactly that name is File::Rename's to refuse.
        for (const std::string& entry : *names) taken |= entry != name && Platform::CompareNoCase(entry, name) == 0;
    }
    if (taken) ThrowOrxError("Image::Rename", 1820);
}

void Image::Rename(const std::string& newName) {
    FilePathSpec target = path_.GetParent();
    target.Append(newName);
    RefuseCaseTwin(path_, target);
    previousPath_ = path_;
    File file(path_);
    file.Rename(target);
    path_ = file.GetPathSpec();
    NotifyImageChange(kImageRenamed);
}

bool Image::SetMarkFlag(bool mark) {
    if (mark != markFlag_) {
        markFlag_ = mark;
        modified_ = true;
        NotifyImageChange(kMarkFlagChanged);
    }
    return false;
}

bool Image::SetIPTCRecord(const IPTCNAARecord2& record) {
    if (record.IsEqual(iptcRecord_)) return false;
    iptcRecord_ = record;
    iptcChanged_ = true;
    modified_ = true;
    return true;
}

void Image::AddRightsTextToIPTC() {
    if (rightsText_.empty()) return;
    int32_t index = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    for (bool more = iptcRecord_.GetFirstDataSet(index, data, length); more;
         more = iptcRecord_.GetNextDataSet(index, data, length)) {
        if (index == IPTCNAARecord2::kCopyrightNotice && length > 0) return;
    }
    const size_t maxLength = IPTCNAARecord2::MaxLength(IPTCNAARecord2::kCopyrightNotice);  // 128
    iptcRecord_.AddDataSet(IPTCNAARecord2::kCopyrightNotice, rightsText_.data(),
                           uint32_t(std::min(rightsText_.size(), maxLength)));
}

}  // namespace PictavelCore
