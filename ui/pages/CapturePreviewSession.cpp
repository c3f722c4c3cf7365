#include "ui/pages/CapturePreviewSession.h"

#include <string>
#include <utility>

#include "imaging/Image.h"
#include "ui/pages/CapturePreviewRules.h"
#include "ui/profile/ProfileFileNaming.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/profile/RunningNumber.h"

namespace TethrixUi {

namespace {

// Kept by the capture manager with the naming, not used by it.
constexpr int32_t kNamingExtra = 238;

}  // namespace

CapturePreviewSession::CapturePreviewSession(TethrixCore::CaptureMgrEventCB& managerListener,
                                             TethrixCore::CaptureEventCB& previewListener)
    : managerListener_(managerListener), previewListener_(previewListener) {}

CapturePreviewSession::~CapturePreviewSession() {
    if (captureManager_) captureManager_->RemoveCaptureMgrEventCB(&managerListener_);
    if (currentCapture_) currentCapture_->RemoveCaptureEventCB(&previewListener_);
}

void CapturePreviewSession::AttachManager(const OrxRef<TethrixCore::CaptureManager>& manager) {
    captureManager_ = manager;
    if (captureManager_) captureManager_->AddCaptureMgrEventCB(&managerListener_);
}

void CapturePreviewSession::ConfigureNaming() {
    // A profile that never saw the destination set-up has the set-up's own first values, so
    // that no name is a bare extension.
    const ProfileFileNaming naming = ProfileFileNaming::Read();
    captureManager_->SetFileNaming(naming.baseName, naming.start, naming.digits, kNamingExtra);
}

bool CapturePreviewSession::KeepRunningNumber() {
    if (!captureManager_) return false;
    captureManager_->TakeUpNumber(RaiseProfileRunningNumber(captureManager_->GetNextNumber()));
    return true;
}

void CapturePreviewSession::ReleaseManager() {
    if (!captureManager_) return;
    captureManager_->RemoveCaptureMgrEventCB(&managerListener_);
    captureManager_ = OrxRef<TethrixCore::CaptureManager>();
}

bool CapturePreviewSession::TakeUpCapture(const OrxRef<TethrixCore::Capture>& capture, bool useCameraSettings) {
    if (currentCapture_) currentCapture_->RemoveCaptureEventCB(&previewListener_);
    currentCapture_ = capture;
    if (!capture) return false;
    capture->AddCaptureEventCB(&previewListener_);
    PictavelCore::ImageProcessParam param = capture->GetProcessParam();
    if (!useCameraSettings && savedParamValid_) {
        param.rotation = savedParam_.rotation;
        capture->SetProcessParam(param);
    }
    savedParam_.rotation = param.rotation;
    savePending_ = true;
    return true;
}

void CapturePreviewSession::ReleaseCurrentCapture() {
    if (currentCapture_) currentCapture_->RemoveCaptureEventCB(&previewListener_);
    currentCapture_ = OrxRef<TethrixCore::Capture>();
}

bool CapturePreviewSession::TakeSavePending() { return std::exchange(savePending_, false); }

void CapturePreviewSession::LoadSavedParam() {
    std::string text;
    ProfileItemManager().GetString(kSavedIpp, text);
    savedParamValid_ = ParseSavedProcessing(text, savedParam_);
}

void CapturePreviewSession::StoreSavedParam() const {
    ProfileItemManager().WriteString(kSavedIpp, SavedProcessingText(savedParam_));
}

void CapturePreviewSession::TakeUpPreviewParam(const OrxRef<TethrixCore::Capture>& capture, bool useCameraSettings) {
    PictavelCore::ImageProcessParam param = capture->GetProcessParam();
    if (currentCapture_ && !useCameraSettings && savedParamValid_) {
        if (OrxRef<PictavelCore::Image> image = currentCapture_->GetImage()) {
            ApplySavedParam(*image, param);
            currentCapture_->SetProcessParam(param);
        }
    }
    savedParam_ = param;
    savedParamValid_ = true;
}

void CapturePreviewSession::KeepCurrentParam() {
    if (!currentCapture_) return;
    savedParam_ = currentCapture_->GetProcessParam();
    savedParamValid_ = true;
}

void CapturePreviewSession::Apply(const PictavelCore::ImageProcessParam& param) {
    currentCapture_->SetProcessParam(param);
    savedParam_ = currentCapture_->GetProcessParam();
    currentCapture_->RenderPreview();
}

void CapturePreviewSession::ApplySavedParam(PictavelCore::Image& image, PictavelCore::ImageProcessParam& param) const {
    PictavelCore::ImageProcessParam p2 = param;
    PictavelCore::ImageProcessParam::Triple tri = savedParam_.clickBalance;
    const bool available = image.IsBalanceTypeAvailable(savedParam_.balanceMode);
    if (savedParam_.balanceMode == kClickBalanceMode) {
        if (tri[0] == 0 || tri[1] == 0 || (tri[2] == 0 && !available)) tri = param.clickBalance;
        if (image.HasWhitePoint() && available) tri = {0, int16_t(savedParam_.whitePoint), 0};
        p2.SetBalance(tri[0], tri[1], tri[2]);
    }
    p2.balanceMode = savedParam_.balanceMode;
    p2.lightingUsed = savedParam_.lightingUsed;
    p2.lightingChoice = savedParam_.lightingUsed;
    if (image.HasWhitePoint() && available) {
        p2.whitePoint = savedParam_.whitePoint;
        ClampWhitePoint(image, p2);
    }
    if (image.ValidateProcessParam(p2) == 0) param = p2;
    p2 = param;
    p2.SetLookName(savedParam_.lookName);
    if (image.ValidateProcessParam(p2) == 0) param = p2;
}

}  // namespace TethrixUi
