#pragma once
// A copy the SDK writes is written beside its target under a scratch name and given the
// target's name only once it is whole, closed and on the disk (Platform::ReplacementFile, never
// replacing). Whatever cuts the copy off, a failure or a kill, the target's name holds nothing
// or the whole file: a client never takes a part for the copy. The scratch file of a killed
// writer is taken away by the next file begun in that folder.
#include <memory>
#include <string>

#include "platform/ReplacementFile.h"
#include "sdk_base/io/SdkFile.h"
#include "sdk_base/status/SdkStatus.h"

namespace TethrixSdk {

class SdkScratchFile {
public:
    SdkScratchFile() = default;
    // An unfinished file goes with its object.
    ~SdkScratchFile() = default;
    SdkScratchFile(const SdkScratchFile&) = delete;
    SdkScratchFile& operator=(const SdkScratchFile&) = delete;

    // Makes the file for `target`, whose name must be free (80 when anything stands there), and
    // opens it in `writer`, which writes it from position 0. 0, or why nothing could be made.
    SdkStatus Begin(const std::string& target, SdkFile& writer);
    // The same for a file that is to take the place of the file at `target` (a rewrite of a
    // picture): a regular file there is replaced as Platform::ReplacementFile replaces one (5
    // for a read-only one), and nothing is replaced before Place.
    SdkStatus BeginReplacing(const std::string& target, SdkFile& writer);
    // Closes `writer`, flushes the file and gives it the target's name, which must still be
    // free (or, begun replacing, hold a regular file): a file that came there meanwhile stays
    // (80). 0, or the first failure; the file is gone after a failure, and the target as it was,
    // but for a folder that cannot be flushed once the file replaced another: then the file
    // stays in its place (Platform::ReplacementFile::Commit). `placed` (may be null) tells
    // whether the file has the target's name.
    SdkStatus Place(SdkFile& writer, bool* placed = nullptr);
    // Takes the unfinished file away (its object does so too, when it goes).
    void Discard() { file_.reset(); }

private:
    SdkStatus Open(const std::string& target, Platform::ReplacementFile::Placement placement, SdkFile& writer);

    std::unique_ptr<Platform::ReplacementFile> file_;
};

}  // namespace TethrixSdk
