#pragma once
// A file an export writes under a unique name of its own, made with mkstemp (mode 0600,
// close-on-exec), so two exports never share one. Unless it is committed, closing it removes
// it: an export that fails on any way out leaves nothing behind. Committing moves it onto
// the target in one rename, so a file that stood at the target survives every failed export.
#include <cstdint>
#include <memory>

#include "foundation/File.h"
#include "foundation/FilePathSpec.h"

namespace PictavelCore {

class ExportTargetFile : public File {
public:
    // A file in the target's folder, open for writing; OrxError 1802 (from `origin`) when it
    // cannot be made. It takes the mode an ordinary new file there would get.
    static std::unique_ptr<ExportTargetFile> CreateBeside(const FilePathSpec& target, const char* origin);
    // A scratch file in the system's temporary folder, open for writing; 1802 as above.
    static std::unique_ptr<ExportTargetFile> CreateScratch(const char* origin);

    // Removes the file unless it was committed. Never throws.
    ~ExportTargetFile() override;

    // Pushes buffered bytes to the file; OrxError 1812 when the system refuses them (a full
    // disk, a file size limit).
    void Flush(const char* origin);
    // Flushes and closes, then renames the file onto `target`, replacing what is there.
    // OrxError 1812 when any step fails; the file is then removed as on any failure.
    void CommitTo(const FilePathSpec& target, const char* origin);

private:
    explicit ExportTargetFile(const FilePathSpec& path);
    static std::unique_ptr<ExportTargetFile> Create(const std::string& pattern, int mode, const char* origin);

    bool committed_ = false;
};

}  // namespace PictavelCore
