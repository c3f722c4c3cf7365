#pragma once
// Listener of the copy engine.
#include <cstdint>
#include <string>

#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"

namespace TethrixCore {

class CopyEngineEventCB {
public:
    virtual ~CopyEngineEventCB() = default;
    // `picture`: the camera's name of the picture the copy ended at (the error's subject), empty
    // when it ended at none.
    virtual void OnDriveFull(const std::string& picture) = 0;
    virtual void OnDeleteFailed(const std::string& picture) = 0;
    // The error's subject names the picture, as above.
    virtual void OnCopyError(OrxErrp& error) = 0;
    // Before each folder copy made under a base name.
    virtual void OnNumberChanged(int32_t& startNumber) { (void)startNumber; }
    virtual void OnCopyDone(const PictavelCore::FilePathSpec& destination) = 0;
    virtual void OnStopped() = 0;
};

}  // namespace TethrixCore
