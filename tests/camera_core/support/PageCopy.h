#pragma once
// Copy... on the Camera Folders page, as the page runs it: the folder copied to the computer,
// keeping its files on the camera, then Delete From Card After Copying of what the copy saved.
#include <cstdint>
#include <set>
#include <string>

#include "camera_core/AbstractFolder.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "imaging/ProgressCB.h"

namespace coretest {

// False when the photographer was told of anything: the copy failed or was stopped (and then
// nothing is deleted), or a delete failed. `named`, when given, gets the camera's name of each
// picture the page's messages are about: the one the failed copy ended at, each not deleted.
inline bool CopyAndDeleteAsThePage(TethrixCore::AbstractFolder& folder, const std::string& destination,
                                   PictavelCore::ProgressCB* progress, const std::string& baseName, int32_t* number,
                                   int32_t digits, std::set<std::string>* named = nullptr) {
    int32_t standing = 0;
    int32_t copied = 0;
    int32_t result = 0;
    try {
        result = folder.CopyContents(PictavelCore::FilePathSpec(destination), progress, &standing, &copied, 1, baseName,
                                     number, digits, nullptr);
    } catch (const OrxErrp& error) {
        if (named != nullptr && error && !error->GetSubject().empty()) named->insert(error->GetSubject());
        return false;
    }
    if (result != 0) return false;
    bool deleted = true;
    folder.DeleteCopiedContents([&](const std::string& picture, const OrxErrp&) {
        deleted = false;
        if (named != nullptr) named->insert(picture);
    });
    return deleted;
}

}  // namespace coretest
