#pragma once
// The foundation's view of the image pool: the imaging library registers a predicate
// that answers whether an open image has the given path. Without one the answer is false.
#include "foundation/FilePathSpec.h"

namespace PictavelCore {

using ImagePoolContainsFn = bool (*)(const FilePathSpec& path);

// Installs `hook` (null removes it) and returns the one it replaces.
ImagePoolContainsFn SetImagePoolContainsHook(ImagePoolContainsFn hook);
bool ImagePoolContains(const FilePathSpec& path);

}  // namespace PictavelCore
