#pragma once
// A folder on the computer, with a stored list of its entries and its stored date, and
// the change detection of the capture and folder code.
#include <cstdint>
#include <vector>

#include "foundation/FilePathSpec.h"

namespace PictavelCore {

class Folder {
public:
    explicit Folder(const FilePathSpec& path) : path_(path) {}
    virtual ~Folder() = default;

    // The stored last-write time as a Windows file time (100 ns since 1601); 0 until
    // BuildFileList.
    virtual uint64_t GetDate() const { return date_; }
    // Whether the listing differs from the stored list, place by place. Throws 1002 when
    // the path is not a folder.
    virtual bool IsModified();
    virtual void SetOption(bool option) { option_ = option; }
    // Stores the current listing and date. Throws 1002 when the path is not a folder.
    virtual void BuildFileList();
    // Entries added and removed since the stored list, which the current listing then
    // replaces. A file another process still writes, and which the image pool does not
    // hold, is kept back for a later call. False when nothing changed.
    virtual bool GetChanges(std::vector<FilePathSpec>& added, std::vector<FilePathSpec>& removed);
    virtual std::vector<FilePathSpec> GetFileList() const { return entries_; }
    virtual FilePathSpec GetPathSpec() const { return path_; }
    // Creates the last level; an existing folder counts as success, a file of that name
    // as failure. Throws 1602 for an empty path.
    virtual bool Create();
    // Removes an empty folder. Throws 1602 for an empty path.
    virtual bool Remove();

    bool GetOption() const { return option_; }
    // Every entry but "." and "..", ordered without regard to case (bytes break ties).
    // Throws 1601 when the folder cannot be read.
    std::vector<FilePathSpec> FolderList() const;
    // The folder's own last-write time. Throws 1601 when it cannot be examined.
    uint64_t FolderDate() const;

private:
    FilePathSpec path_;
    std::vector<FilePathSpec> entries_;
    bool option_ = true;
    uint64_t date_ = 0;
};

}  // namespace PictavelCore
