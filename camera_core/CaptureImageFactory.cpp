#include "camera_core/CaptureImageFactory.h"

#include <atomic>

namespace TethrixCore {

namespace {

std::atomic<CaptureImageFactory*>& Slot() {
    static std::atomic<CaptureImageFactory*> factory{nullptr};
    return factory;
}

}  // namespace

CaptureImageFactory* CaptureImageFactory::Installed() { return Slot().load(); }

CaptureImageFactory* CaptureImageFactory::Install(CaptureImageFactory* factory) { return Slot().exchange(factory); }

}  // namespace TethrixCore
