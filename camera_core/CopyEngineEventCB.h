#pragma once
// Listener of the copy engine.
#include <cstdint>

#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"

namespace TethrixCore {

class CopyEngineEventCB {
public:
    virtual ~CopyEngineEventCB() = default;
    virtual void OnDriveFull() = 0;
    virtual void OnDeleteFailed() = 0;
    virtual void OnCopyError(OrxErrp& error) = 0;
    // Before each folder copy made under a base name.
    virtual void OnNumberChanged(int32_t& startNumber) { (void)startNumber; }
    virtual void OnCopyDone(const PictavelCore::FilePathSpec& destination) = 0;
    virtual void OnStopped() = 0;
};

}  // namespace TethrixCore
