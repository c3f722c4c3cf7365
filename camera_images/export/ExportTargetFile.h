#pragma once
// A file an export writes under a unique name of its own, made with mkstemp (mode 0600,
// close-on-exec), so two exports never share one. Unless it is committed, closing it removes
// it: an export that fails on any way out leaves nothing behind, and while it exists a
// termination signal removes it too (ScratchFiles). Committing moves it onto the target in
// one rename after its data reached the disk, so a file that stood at the target survives
// every failed export whole. A target that is a symbolic link is written through: the file
// the link leads to is replaced and the link stays. A target with more than one hard link is
// rewritten in place, so every name of it shows the new picture. A replaced file keeps its
// mode, and its owner and group where the process may give them. Only a regular file (or
// nothing) is ever replaced: a pipe, a device, a socket, a folder, a link to one of them and
// a loop of links are refused before anything is written.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/File.h"
#include "foundation/FilePathSpec.h"

namespace platform {
class WriteTarget;
}

namespace PictavelCore {

class ExportTargetFile : public File {
public:
    static constexpr int32_t kCannotOpen = 1802;
    static constexpr int32_t kCannotWrite = 1812;

    // A file in the folder of the target (of the file a link there leads to), open for
    // writing; OrxError 1802 (from `origin`) when it cannot be made, and 1802 with a text
    // that says why when the target is not a regular file. It takes the mode an ordinary new
    // file there would get, or the mode (and owner) of the file it will replace.
    static std::unique_ptr<ExportTargetFile> CreateBeside(const FilePathSpec& target, const char* origin);
    // A scratch file in the system's temporary folder, open for writing; 1802 as above.
    static std::unique_ptr<ExportTargetFile> CreateScratch(const char* origin);

    // Removes the file unless it was committed. Never throws.
    ~ExportTargetFile() override;

    // Pushes buffered bytes to the file; OrxError 1812 when the system refuses them (a full
    // disk, a file size limit).
    void Flush(const char* origin);
    // Flushes, syncs and closes, then puts the file in the target's place. OrxError 1812 when
    // any step fails, 1802 as above when something other than a regular file has come to the
    // target meanwhile; the file is then removed and the target is as it was.
    void Commit(const char* origin);

private:
    ExportTargetFile(const FilePathSpec& path, std::string target);
    // `target`: what the file is made for, whose mode and owner it takes; null for a scratch file.
    static std::unique_ptr<ExportTargetFile> Create(const std::string& pattern, const platform::WriteTarget* target,
                                                    const char* origin);
    // Copies the finished file into the target's own inode; false when the system cannot
    // promise the room first (the target is then replaced by rename instead).
    bool RewriteTargetInPlace(const char* origin);
    void Forget();

    std::string target_;  // empty for a scratch file
    int slot_ = -1;       // in ScratchFiles
    bool committed_ = false;
};

}  // namespace PictavelCore
