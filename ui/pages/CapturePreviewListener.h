#pragma once
// What the Capture Preview page hears from the capture it shows: its preview and the second file
// of its picture. Every step of a capture's way to the computer (its destination, a file already
// there, its progress, its save and its failures) reaches the page through the session's manager
// instead, whichever capture the page shows, so that a picture that waited is answered and told
// like the one shown.
#include <cstdint>
#include <string>

#include "camera_core/Capture.h"
#include "camera_core/CaptureEventCB.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxErrp.h"
#include "foundation/OrxRef.h"
#include "foundation/PTRect.h"

namespace TethrixUi {

class CCapturePreviewPage;

class CapturePreviewListener final : public TethrixCore::CaptureEventCB {
public:
    explicit CapturePreviewListener(CCapturePreviewPage& page) : page_(page) {}

    void OnPreviewReady(OrxRef<TethrixCore::Capture> capture, PictavelCore::PTRect output, int32_t channels,
                        PictavelCore::RenderBuffer*& target) override;
    void OnPreviewRendered(OrxRef<TethrixCore::Capture> capture) override;
    void OnCompanionFile(OrxRef<TethrixCore::Capture> capture) override;
    // The session's manager carries these.
    void OnCaptureError(OrxRef<TethrixCore::Capture>, OrxErrp&) override {}
    bool OnProgress(OrxRef<TethrixCore::Capture>, int32_t) override { return false; }
    bool GetDestination(OrxRef<TethrixCore::Capture>, const std::string&, PictavelCore::FilePathSpec&) override {
        return false;
    }
    void OnImageSaved(OrxRef<TethrixCore::Capture>) override {}
    void OnFileExists(PictavelCore::FilePathSpec&, int32_t&) override {}

private:
    CCapturePreviewPage& page_;
};

}  // namespace TethrixUi
