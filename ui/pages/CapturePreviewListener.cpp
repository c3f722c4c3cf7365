#include "ui/pages/CapturePreviewListener.h"

#include "ui/pages/CCapturePreviewPage.h"

namespace TethrixUi {

void CapturePreviewListener::OnPreviewReady(OrxRef<TethrixCore::Capture> capture, PictavelCore::PTRect output,
                                            int32_t channels, PictavelCore::RenderBuffer*& target) {
    page_.OnPreviewReady(capture, output, channels, target);
}

void CapturePreviewListener::OnPreviewRendered(OrxRef<TethrixCore::Capture> capture) {
    page_.OnPreviewRendered(capture);
}

void CapturePreviewListener::OnCompanionFile(OrxRef<TethrixCore::Capture> capture) { page_.OnCompanionFile(capture); }

}  // namespace TethrixUi
