#include "tests/camera_core/support/CoreTicker.h"

#include "foundation/OrxErrp.h"

namespace coretest {

std::exception_ptr CoreTicker::Tick() {
    try {
        const bool hadCaptureManager = camera_ && camera_->HasCaptureManager();
        root_.PollCameraList();
        if (!hadCaptureManager && engine_ && engine_->IsRunning()) engine_->CopyNext();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

int32_t CoreTicker::TickCode() {
    const std::exception_ptr thrown = Tick();
    if (!thrown) return 0;
    try {
        std::rethrow_exception(thrown);
    } catch (const OrxErrp& error) {
        return error->GetCode();
    } catch (...) {
        return -1;
    }
}

}  // namespace coretest
