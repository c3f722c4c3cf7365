#pragma once
// The folder a copy from a camera writes its files into before they take their final names: a
// new hidden folder of a unique name that the copy makes itself, inside the folder the files go
// to, so that the final rename stays on one file system. It is never a folder that was there
// before, so nothing of the photographer's lies in it, whatever names their files carry; the
// copy deletes only files it wrote there, and the folder goes when it is empty.
#include <string>

#include "foundation/FilePathSpec.h"

namespace TethrixCore {

class TemporaryFolder {
public:
    // The start of every such folder's name; six random characters follow.
    static constexpr char kNamePrefix[] = ".tethrix-";

    // Makes the folder in `parent`; 10306 from `origin` when it cannot be made, or the path
    // layer's error for a parent that is no folder or a path too long.
    TemporaryFolder(const PictavelCore::FilePathSpec& parent, const char* origin);
    // Removes the folder when it is empty: a file that could not be placed keeps it.
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const PictavelCore::FilePathSpec& GetPath() const { return path_; }
    const PictavelCore::FilePathSpec& GetParent() const { return parent_; }
    // The path of the file `name` in the folder.
    PictavelCore::FilePathSpec PathOf(const std::string& name) const;
    PictavelCore::FilePathSpec PathOf(const std::u16string& name) const;

private:
    PictavelCore::FilePathSpec parent_;
    PictavelCore::FilePathSpec path_;
};

}  // namespace TethrixCore
