#include "imaging/ImagingModules.h"

#include <mutex>

namespace PictavelCore {
namespace {

std::mutex g_mutex;
ImagingModules g_modules;

}  // namespace

ImagingModules ImagingModules::Register(const ImagingModules& modules) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const ImagingModules previous = g_modules;
    g_modules = modules;
    return previous;
}

ImagingModules ImagingModules::Registered() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_modules;
}

}  // namespace PictavelCore
