// The preview of the Capture Preview page: its tools, the picture painted fitted into its frame with
// the crop outline, and the click that takes the balance from a point of it.
#include "ui/pages/CCapturePreviewPage.h"

#include <QCursor>
#include <QPainter>

#include "foundation/EndedError.h"
#include "foundation/OrxErrp.h"
#include "imaging/ImageRendering.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/pages/CToolsBar.h"
#include "ui/pages/CapturePreviewRules.h"
#include "ui/pages/PageSession.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/UiArt.h"

namespace TethrixUi {

void CCapturePreviewPage::CreateToolsBar() {
    toolsBar_ = new CToolsBar(&dialog_.CurrentPreviewTool(), this);
    QWidget* frame = GetDlgItem(kToolsFrame);
    toolsBar_->Create(frame != nullptr ? frame->geometry() : QRect());
    toolsBar_->onCommand = [this](int32_t command) {
        if (command == CToolsBar::kSelectTool) OnToolSelect();
        if (command == CToolsBar::kClickBalanceTool) OnToolClickBalance();
        if (command == CToolsBar::kRotateLeft) OnRotateLeft();
        if (command == CToolsBar::kRotateRight) OnRotateRight();
    };
}

void CCapturePreviewPage::OnToolSelect() { SelectTool(CToolsBar::kSelectTool); }

void CCapturePreviewPage::OnToolClickBalance() { SelectTool(CToolsBar::kClickBalanceTool); }

void CCapturePreviewPage::SelectTool(int32_t tool) {
    dialog_.CurrentPreviewTool() = tool;
    OrxRef<PictavelCore::Image> image = CurrentCapture() ? CurrentCapture()->GetImage() : OrxRef<PictavelCore::Image>();
    if (toolsBar_ == nullptr) return;
    if (image)
        toolsBar_->UpdateToolButtons(*image);
    else
        toolsBar_->ResetToolButtons();
}

void CCapturePreviewPage::OnLButtonUp(QPoint point) {
    if (dialog_.CurrentPreviewTool() != CToolsBar::kClickBalanceTool || !previewDrawn_ || !CurrentCapture()) return;
    if (!placement_.previewRect.contains(point)) return;
    try {
        OrxRef<PictavelCore::Image> image = CurrentCapture()->GetImage();
        if (!image) return;
        const QPoint at = ClickBalancePoint(point, placement_, image->GetImageRect());
        PictavelCore::ImageProcessParam param = CurrentCapture()->GetProcessParam();
        PictavelCore::ImageProcessParam turned = image->GetProcessParam();
        turned.rotation = param.rotation;
        image->SetProcessParam(turned);
        const auto tri = image->CalculateClickBalance(at.x(), at.y());
        param.SetBalance(tri[0], tri[1], tri[2]);
        param.balanceMode = kClickBalanceMode;
        param.lightingUsed = param.lightingChoice;
        uint16_t low = 0, value = 0, high = 0;
        image->GetWhitePointRange(kClickBalanceMode, low, value, high);
        param.whitePoint = value;
        ClampWhitePoint(*image, param);
        session_.Apply(param);
    } catch (const OrxErrp& error) {
        AfxMessageBox(LoadUIString(ClickBalanceErrorMessage(error ? error->GetCode() : 0)));
    } catch (...) {
        AfxMessageBox(LoadUIString(ClickBalanceErrorMessage(0)));
    }
}

void CCapturePreviewPage::OnMouseMove(QPoint point) {
    clickBalanceCursor_ = previewDrawn_ && placement_.previewRect.contains(point) &&
                          dialog_.CurrentPreviewTool() == CToolsBar::kClickBalanceTool;
    QWidget* frame = GetDlgItem(kPictureFrame);
    if (frame == nullptr) return;
    if (clickBalanceCursor_)
        frame->setCursor(UiArt::ClickBalanceCursor());
    else
        frame->unsetCursor();
}

void CCapturePreviewPage::PaintPreview(QPainter& painter) {
    const QSize size = pictureView_.GetBitmapSize();
    if (size.isEmpty()) return;
    QWidget* frame = GetDlgItem(kPictureFrame);
    if (frame == nullptr) return;
    placement_ = PlacePreview(size, frame->geometry());
    if (placement_.previewRect.isEmpty()) return;
    const QRect outline = VisibleCropOutline(placement_.previewRect.size(), GetCropFrame());
    pictureView_.Draw(painter, &placement_.previewRect, outline);
}

QRect CCapturePreviewPage::GetCropFrame() {
    if (!CurrentCapture()) return QRect();
    try {
        PictavelCore::ImageRendering rendering(CurrentCapture()->GetImage(), CurrentCapture()->GetProcessParam());
        return ScaleCropFrame(placement_.previewRect.size(), rendering.GetImageRect(), rendering.GetCropDimensions());
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePreviewPage::GetCropFrame", "no outline is drawn");
        return QRect();
    }
}

}  // namespace TethrixUi
