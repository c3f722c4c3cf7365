#include "camera_core/LumoDCFolder.h"

#include <utility>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "camera_core/FileNaming.h"
#include "camera_core/PictureSounds.h"
#include "camera_core/PropertyKeys.h"
#include "camera_core/ReadTextAttribute.h"
#include "foundation/EndedError.h"

namespace TethrixCore {

using PictavelCore::BBPlugIn;

LumoDCFolder::LumoDCFolder(const OrxRef<BBPlugIn>& plugin, QLNXRef session, QLNXRef item, const std::string& cameraName,
                           int32_t& status)
    : AbstractFolder(std::string(), std::string()), m_API(plugin), item_(item) {
    (void)cameraName;
    status = ReadTextAttribute(*m_API, session, QLNX_ATTR_RAW_EXTENSION, rawExtension_);
    if (status == QLNX_OK) status = RegisterDirectoryNotification();
}

LumoDCFolder::LumoDCFolder(const LumoDCFolder& parent, QLNXRef item, int32_t& status)
    : AbstractFolder(std::string(), std::string()),
      m_API(parent.m_API),
      item_(item),
      rawExtension_(parent.rawExtension_) {
    status = ReadTextAttribute(*m_API, item_, QLNX_ATTR_ITEM_NAME, name_);
    if (status != QLNX_OK) return;
    path_ = parent.path_ + "\\" + name_;
    status = RegisterDirectoryNotification();
}

LumoDCFolder::~LumoDCFolder() {
    // Freeing the iterator returns only after a running update callback has returned.
    if (directoryIterator_ != 0) m_API->QLNXFreeRef(directoryIterator_);
    directoryIterator_ = 0;
    if (item_ != 0) m_API->QLNXFreeRef(item_);
    item_ = 0;
}

QLNXStatus LumoDCFolder::RegisterDirectoryNotification() {
    QLNXStatus status = m_API->QLNXAllocDirectoryIterator(item_, &directoryIterator_);
    if (status != QLNX_OK) {
        directoryIterator_ = 0;
        return status;
    }
    return m_API->QLNXSetDirectoryUpdateNotification(directoryIterator_, &LumoDCFolder::DirectoryUpdateCallback, this);
}

void LumoDCFolder::RearmDirectoryNotification() {
    Platform::ScopedLock lock(folderLock_);
    if (directoryIterator_ != 0) {
        const QLNXStatus freed = m_API->QLNXFreeRef(directoryIterator_);
        directoryIterator_ = 0;
        if (freed != QLNX_OK) return;
    }
    RegisterDirectoryNotification();
}

void LumoDCFolder::DirectoryUpdateCallback(void* user, int32_t code) {
    try {
        if (user != nullptr) static_cast<LumoDCFolder*>(user)->HandleDirectoryUpdate(code);
    } catch (...) {
        PictavelCore::LogEndedError("LumoDCFolder::DirectoryUpdateCallback",
                                    "nothing is ever thrown into the plug-in; the update is lost");
    }
}

void LumoDCFolder::HandleDirectoryUpdate(int32_t code) {
    if (code != QLNX_DIR_CHILD_ADDED && code != QLNX_DIR_CHILD_REMOVED) return;
    imageCount_.store(-1);
    NotifyFolderChanged();
}

void LumoDCFolder::Rename(const std::string& newName) {
    const QLNXStatus status = m_API->QLNXSetAttributeValue(item_, QLNX_ATTR_ITEM_NAME, QLNX_TYPE_TEXT,
                                                           static_cast<int32_t>(newName.size() + 1), newName.c_str());
    if (status != QLNX_OK) ThrowCoreError("LumoDCFolder::Rename", kErrRenameRefused);
}

void LumoDCFolder::GetFirstFolder(OrxRef<AbstractFolder>& folder) {
    Platform::ScopedLock lock(folderLock_);
    NextSubFolder(m_API->QLNXIteratorReset(directoryIterator_), folder);
}

void LumoDCFolder::GetNextFolder(OrxRef<AbstractFolder>& folder) {
    Platform::ScopedLock lock(folderLock_);
    NextSubFolder(QLNX_OK, folder);
}

void LumoDCFolder::NextSubFolder(QLNXStatus status, OrxRef<AbstractFolder>& folder) {
    folder.Release();
    for (;;) {
        if (status != QLNX_OK) ThrowCoreError("LumoDCFolder::GetFirstFolder", status);
        DirItemRef item(m_API, 0);
        status = m_API->QLNXIteratorNext(directoryIterator_, item.Receive());
        if (status == QLNX_END_OF_ITERATION) return;
        if (status != QLNX_OK) ThrowCoreError("LumoDCFolder::GetFirstFolder", status);
        int32_t isFolder = 0;
        if (ReadFolderFlag(item.Get(), isFolder) != QLNX_OK || isFolder == 0) continue;
        int32_t built = QLNX_OK;
        OrxRef<LumoDCFolder> child(new LumoDCFolder(*this, item.Release(), built));
        if (built != QLNX_OK) ThrowCoreError("LumoDCFolder::GetFirstFolder", built);
        folder = child;
        return;
    }
}

QLNXStatus LumoDCFolder::ReadFolderFlag(QLNXRef item, int32_t& flag) const {
    int32_t value = 0;
    int32_t count = 1;
    const QLNXStatus status = m_API->QLNXGetAttributeValue(item, QLNX_ATTR_ITEM_FOLDER, &count, &value);
    if (status != QLNX_OK) return status;
    if (count != 1) return QLNX_INVALID_VALUE;
    flag = value;
    return QLNX_OK;
}

QLNXStatus LumoDCFolder::ReadItemName(QLNXRef item, std::string& name) const {
    int32_t type = 0;
    return ReadTextAttribute(*m_API, item, QLNX_ATTR_ITEM_NAME, name, type);
}

bool LumoDCFolder::HasExtension(QLNXRef item, std::string extension) {
    std::string name;
    if (ReadItemName(item, name) != QLNX_OK) ThrowCoreError("LumoDCFolder::HasExtension", kErrNameUnreadable);
    return HasSuffix(name, extension);
}

bool LumoDCFolder::IsImage(QLNXRef item) {
    return HasExtension(item, rawExtension_) || HasExtension(item, kJpgExtension) || HasExtension(item, kTifExtension);
}

bool LumoDCFolder::IsSound(QLNXRef item) { return HasExtension(item, kWavExtension); }

QLNXStatus LumoDCFolder::AllocChildIterator(DirItemRef& iterator) {
    Platform::ScopedLock lock(folderLock_);
    const QLNXStatus status = m_API->QLNXAllocDirectoryIterator(item_, iterator.Receive());
    if (status != QLNX_OK || iterator.Get() == 0) return status != QLNX_OK ? status : QLNX_BAD_REF;
    return QLNX_OK;
}

int32_t LumoDCFolder::GetFileCount(std::string extension) {
    DirItemRef iterator(m_API, 0);
    if (AllocChildIterator(iterator) != QLNX_OK) ThrowCoreError("LumoDCFolder::GetFileCount", kErrCountFailed);
    int32_t count = 0;
    QLNXStatus status = m_API->QLNXIteratorReset(iterator.Get());
    while (status == QLNX_OK) {
        DirItemRef child(m_API, 0);
        status = m_API->QLNXIteratorNext(iterator.Get(), child.Receive());
        if (status != QLNX_OK) break;
        int32_t isFolder = 0;
        if (ReadFolderFlag(child.Get(), isFolder) != QLNX_OK || isFolder != 0) continue;
        try {
            if (HasExtension(child.Get(), extension)) ++count;
        } catch (...) {
            ThrowCoreError("LumoDCFolder::GetFileCount", kErrCountFailed);
        }
    }
    if (status != QLNX_END_OF_ITERATION) ThrowCoreError("LumoDCFolder::GetFileCount", kErrCountFailed);
    return count;
}

int32_t LumoDCFolder::GetImageCount() {
    const int32_t cached = imageCount_.load();
    if (cached >= 0) return cached;
    // A directory update during the walk stores -1 over this mark, and the walk's result,
    // which may miss that change, is then not kept.
    imageCount_.store(kCounting);
    int32_t count = 0;
    try {
        count = GetFileCount(rawExtension_) + GetFileCount(kJpgExtension) + GetFileCount(kTifExtension);
    } catch (const OrxErrp&) {
        int32_t mark = kCounting;
        imageCount_.compare_exchange_strong(mark, -1);
        throw;
    } catch (...) {
        int32_t mark = kCounting;
        imageCount_.compare_exchange_strong(mark, -1);
        ThrowCoreError("LumoDCFolder::GetImageCount", kErrCountFailed);
    }
    int32_t mark = kCounting;
    imageCount_.compare_exchange_strong(mark, count);
    return count;
}

bool LumoDCFolder::IsEmpty() {
    try {
        return GetImageCount() == 0;
    } catch (const OrxErrp&) {
        throw;
    } catch (...) {
        ThrowCoreError("LumoDCFolder::IsEmpty", kErrEmptinessUnknown);
    }
}

void LumoDCFolder::DeleteContents(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= lastCopied_.size()) return;
    DeleteCopiedFile(lastCopied_[static_cast<size_t>(index)]);
}

void LumoDCFolder::DeleteCopiedFile(const std::string& wanted) {
    // A picture leaves the camera after the sounds copied beside it: a sound never stays
    // behind without its picture, to be copied once more on its own.
    if (!HasSuffix(wanted, kWavExtension)) {
        const std::string stem = FileStem(wanted);
        for (const std::string& name : lastCopied_) {
            if (HasSuffix(name, kWavExtension) && SoundPlace(name, stem) > 0) DeleteNamed(name);
        }
    }
    DeleteNamed(wanted);
}

void LumoDCFolder::DeleteNamed(const std::string& wanted) {
    try {
        DirItemRef iterator(m_API, 0);
        if (AllocChildIterator(iterator) != QLNX_OK) ThrowCoreError("LumoDCFolder::DeleteContents", kErrDeleteFailed);
        QLNXStatus status = m_API->QLNXIteratorReset(iterator.Get());
        // An item that could not be read might have been the file.
        bool unreadable = false;
        while (status == QLNX_OK) {
            DirItemRef child(m_API, 0);
            status = m_API->QLNXIteratorNext(iterator.Get(), child.Receive());
            if (status != QLNX_OK) break;
            int32_t isFolder = 0;
            std::string name;
            if (ReadFolderFlag(child.Get(), isFolder) != QLNX_OK) {
                unreadable = true;
                continue;
            }
            if (isFolder != 0) continue;
            if (ReadItemName(child.Get(), name) != QLNX_OK) {
                unreadable = true;
                continue;
            }
            if (name != wanted) continue;
            if (m_API->QLNXDeleteDirItem(child.Get()) != QLNX_OK) {
                ThrowCoreError("LumoDCFolder::DeleteContents", kErrDeleteFailed);
            }
            return;
        }
        // The file is gone already (nothing to delete) when the walk read every item to its end.
        if (status != QLNX_END_OF_ITERATION || unreadable) {
            ThrowCoreError("LumoDCFolder::DeleteContents", kErrDeleteFailed);
        }
    } catch (...) {
        ThrowCoreError("LumoDCFolder::DeleteContents", kErrDeleteFailed);
    }
}

}  // namespace TethrixCore
