#pragma once
// The file an export writes: made beside its target and put in the target's place in one
// step once it is whole (Platform::ReplacementFile, whose policy it follows: a read-only
// target is refused, a hard-linked target is replaced under its own name only, a symbolic
// link is written through, only a regular file is ever replaced). Unless it is committed,
// closing it removes it: an export that fails on any way out leaves nothing behind, and while
// it exists a termination signal removes it too (ScratchFiles); what a killed export left
// the next write into the folder removes. A replaced file keeps its mode, and its owner and
// group where the process may give them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/File.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "platform/ReplacementFile.h"

namespace PictavelCore {

class ExportTargetFile : public File {
public:
    static constexpr int32_t kCannotOpen = 1802;
    static constexpr int32_t kCannotWrite = 1812;

    // The file beside the target (beside the file a link there leads to), open for writing;
    // OrxError 1802 (from `origin`) with words that say why when the target is refused or no
    // file can be made in its folder.
    static std::unique_ptr<ExportTargetFile> CreateBeside(const FilePathSpec& target, const char* origin);
    // A work file beside the target, never put in place: for data the writer reads back.
    static std::unique_ptr<ExportTargetFile> CreateWorkFile(const FilePathSpec& target, const char* origin);

    // Removes the file unless it was committed. Never throws.
    ~ExportTargetFile() override;

    // Opens the stream again on the file's own descriptor, from its start: the file is never
    // opened by its name (which a mode like 0444 would refuse).
    void Open(int32_t mode) override;
    // Pushes buffered bytes to the file; OrxError 1812 when the system refuses them (a full
    // disk, a file size limit), with words that say so and name the folder.
    void Flush(const char* origin);
    // Flushes, syncs and closes, then puts the file in the target's place. OrxError 1802 with
    // words when the target may no longer be replaced (something other than a regular file,
    // or a read-only file, has come there meanwhile), 1812 with words when a step fails; the
    // file is then removed and the target is as it was.
    void Commit(const char* origin);

    // Throws `code` from `origin` for a failed write whose OrxError was `cause`, keeping the words
    // it gave (a full disk, and where).
    [[noreturn]] static void Rethrow(const char* origin, int32_t code, const OrxErrp& cause,
                                     const char* file = __builtin_FILE(), int32_t line = __builtin_LINE());

private:
    explicit ExportTargetFile(std::unique_ptr<Platform::ReplacementFile> file);
    // The file `begin` makes, known to the signal handler from its first moment.
    static std::unique_ptr<ExportTargetFile> Make(
        const std::function<std::unique_ptr<Platform::ReplacementFile>(Platform::ReplacementFile::Failure&)>& begin,
        const char* origin);
    void Forget();

    std::unique_ptr<Platform::ReplacementFile> file_;
    int slot_ = -1;  // in ScratchFiles
};

}  // namespace PictavelCore
