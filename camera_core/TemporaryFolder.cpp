#include "camera_core/TemporaryFolder.h"

#include <optional>

#include "camera_core/CoreError.h"
#include "camera_core/CoreErrorCodes.h"
#include "foundation/Folder.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"

namespace TethrixCore {

using PictavelCore::FilePathSpec;

TemporaryFolder::TemporaryFolder(const FilePathSpec& parent, const char* origin) : parent_(parent) {
    // Checked before the folder is made, so that a path too long leaves nothing behind.
    path_ = parent;
    path_.Append(std::string(kNamePrefix) + "XXXXXX");
    const std::optional<std::string> made = Platform::MakeUniqueFolder(parent.GetPath(), kNamePrefix);
    if (!made) ThrowCoreError(origin, kErrTemporaryFolder);
    path_ = parent;
    path_.Append(made->substr(made->rfind('/') + 1));
}

TemporaryFolder::~TemporaryFolder() {
    bool removed = false;
    try {
        removed = PictavelCore::Folder(path_).Remove();
    } catch (const OrxErrp& error) {
        Platform::OutputDebugString(std::string("TemporaryFolder: ") + error->GetText());
    }
    // Only a file that could not be deleted or placed keeps the folder, and the file stays in it.
    if (!removed && path_.Exists()) {
        Platform::OutputNotice("The temporary folder " + path_.GetPath() + " still holds files and stays.");
    }
}

FilePathSpec TemporaryFolder::PathOf(const std::string& name) const {
    FilePathSpec path = path_;
    path.Append(name);
    return path;
}

FilePathSpec TemporaryFolder::PathOf(const std::u16string& name) const {
    FilePathSpec path = path_;
    path.Append(name);
    return path;
}

}  // namespace TethrixCore
