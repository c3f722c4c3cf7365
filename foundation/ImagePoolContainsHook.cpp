#include "foundation/ImagePoolContainsHook.h"

#include <atomic>

namespace PictavelCore {

namespace {

std::atomic<ImagePoolContainsFn> g_hook{nullptr};

}  // namespace

ImagePoolContainsFn SetImagePoolContainsHook(ImagePoolContainsFn hook) { return g_hook.exchange(hook); }

bool ImagePoolContains(const FilePathSpec& path) {
    ImagePoolContainsFn hook = g_hook.load();
    return hook != nullptr && hook(path);
}

}  // namespace PictavelCore
