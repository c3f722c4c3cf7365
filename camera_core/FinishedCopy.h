#pragma once
// The last step of every copy from a camera: the finished file in its temporary folder
// (TemporaryFolder.h) takes its final name. A file at that name is replaced only when the
// photographer agreed to it, and then in one step, once the new picture is whole: until then
// the photographer's file keeps its bytes, whatever ends the copy.
#include "foundation/FilePathSpec.h"

namespace TethrixCore::FinishedCopy {

// What may stand at the final name.
enum class Placement {
    // The name must be free: a file that is there, or comes meanwhile, is never replaced.
    kNeverReplace,
    // The photographer answered Replace, Replace All or Save As for the file there: it is
    // replaced; when it went meanwhile, the name must be free.
    kReplaceAgreed,
};

// Moves the finished file at `temporary` to `target`. False, with `temporary` still there and
// the target as it was, when it cannot take its place (a file in the way, a folder at the name,
// a move or a flush the file system refuses). Only a folder that cannot be flushed after the
// picture replaced the file, where the file system cannot give the file its name back, leaves
// the picture at `target` and nothing at `temporary`: then too the answer is false, so that the
// camera keeps the picture.
[[nodiscard]] bool PlaceOver(const PictavelCore::FilePathSpec& temporary, const PictavelCore::FilePathSpec& target,
                             Placement placement);

}  // namespace TethrixCore::FinishedCopy
