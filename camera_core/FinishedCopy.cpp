#include "camera_core/FinishedCopy.h"

#include <string>

#include "platform/FileSystem.h"

namespace TethrixCore::FinishedCopy {

bool PlaceOver(const PictavelCore::FilePathSpec& temporary, const PictavelCore::FilePathSpec& target,
               Placement placement) {
    const std::string from = temporary.GetPath();
    const std::string to = target.GetPath();
    return placement == Placement::kReplaceAgreed ? Platform::ReplaceFile(from, to) : Platform::MoveNoReplace(from, to);
}

}  // namespace TethrixCore::FinishedCopy
