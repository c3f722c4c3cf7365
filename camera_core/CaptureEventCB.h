#pragma once
// Listener of one capture: a picture on its way from the camera to the computer.
#include <cstdint>
#include <string>

#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxRef.h"
#include "foundation/PTRect.h"

namespace PictavelCore {
class RenderBuffer;
}

namespace TethrixCore {

class Capture;

class CaptureEventCB {
public:
    virtual ~CaptureEventCB() = default;
    // Before the preview is rendered: a listener that wants it stores a buffer it owns in
    // `target`. The capture asks no further listener once one has done so.
    virtual void OnPreviewReady(OrxRef<Capture> capture, PictavelCore::PTRect output, int32_t channels,
                                PictavelCore::RenderBuffer*& target) = 0;
    virtual void OnCaptureError(OrxRef<Capture> capture, OrxErrp& error) = 0;
    virtual void OnPreviewRendered(OrxRef<Capture> capture) = 0;
    // Reading the file from the camera; the answer is not used.
    virtual bool OnProgress(OrxRef<Capture> capture, int32_t percent) = 0;
    // True when the listener gave a destination; the capture asks no further listener then.
    virtual bool GetDestination(OrxRef<Capture> capture, const std::string& fileName,
                                PictavelCore::FilePathSpec& destination) = 0;
    virtual void OnImageSaved(OrxRef<Capture> capture) = 0;
    virtual void OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) = 0;
    // A second file of the same picture arrived.
    virtual void OnCompanionFile(OrxRef<Capture> capture) = 0;
};

}  // namespace TethrixCore
