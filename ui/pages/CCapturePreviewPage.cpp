#include "ui/pages/CCapturePreviewPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/EndedError.h"
#include "foundation/OrxErrp.h"
#include "imaging/ImageRendering.h"
#include "platform/Clock.h"
#include "ui/app/CTethrixApp.h"
#include "ui/app/ProfileItemManager.h"
#include "ui/app/RunningNumber.h"
#include "ui/app/SharedStringIds.h"
#include "ui/app/StringTable.h"
#include "ui/app/TextFormat.h"
#include "ui/controls/CDisabledItemComboBox.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"
#include "ui/main/CTXPropertySheet.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/main/SaveImagesMode.h"
#include "ui/pages/CCapturePage.h"
#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/TemplateFit.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/pages/CToolsBar.h"
#include "ui/pages/CapturePreviewRules.h"
#include "ui/pages/PreviewFrame.h"
#include "ui/pages/ReleaseNotifyingSlider.h"
#include "ui/resources/UiArt.h"

namespace tethrix::ui {

namespace {

constexpr int kPreviewText = 60081;
constexpr int kCannotPreviewToCard = 59910;
constexpr int kPreviewNotAvailable = 59909;
constexpr int kWhitePointMin = 20;
constexpr int kWhitePointMax = 75;
constexpr int kFinishingSaves = 59918;
constexpr uint32_t kEndSessionPollMs = 250;
// Kept by the capture manager with the naming, not used by it.
constexpr int32_t kNamingExtra = 238;
constexpr int kPreviewPageIndex = 2;
// Template 1123 in dialog units.
constexpr int kTemplateWidth = 494;
constexpr int kTemplateHeight = 262;
constexpr uint32_t kLastPercentPauseMs = 150;
constexpr int32_t kClickBalanceMode = 6;
// The four lighting names (Daylight to Flash), then the four balance names (Preset to Auto).
constexpr int kFirstLightingName = 60068;
constexpr int kFirstBalanceName = 60072;

constexpr int kProcessingControls[] = {CCapturePreviewPage::kWhitePointSlider, CCapturePreviewPage::kUseCameraSettings,
                                       CCapturePreviewPage::kBalanceCombo, CCapturePreviewPage::kLightingCombo,
                                       CCapturePreviewPage::kLookCombo};

// The controls that follow the page's right edge.
constexpr int kRightColumn[] = {
    CCapturePreviewPage::kSaveButton,       CCapturePreviewPage::kUseCameraSettings, CCapturePreviewPage::kToolsLabel,
    CCapturePreviewPage::kRotateLabel,      CCapturePreviewPage::kProcessingLine,    CCapturePreviewPage::kBalanceLabel,
    CCapturePreviewPage::kBalanceCombo,     CCapturePreviewPage::kWhitePointLabel,   CCapturePreviewPage::kWhitePointSlider,
    CCapturePreviewPage::kWhitePointText,   CCapturePreviewPage::kLightingLabel,     CCapturePreviewPage::kLightingCombo,
    CCapturePreviewPage::kLookLabel,        CCapturePreviewPage::kLookCombo,         CCapturePreviewPage::kStatusText,
    CCapturePreviewPage::kCool,             CCapturePreviewPage::kWarm,
};

QLabel* AddLabel(QWidget* page, const char* text, int x, int y, int w) {
    auto* label = new QLabel(text, page);
    label->setGeometry(DluX(x), DluY(y), DluX(w), DluY(10));
    return label;
}

}  // namespace

CCapturePreviewPage::CCapturePreviewPage(CTethrixDlg& dialog) : CPropertyPage(kTemplate, kTitle), dialog_(dialog) {}

CCapturePreviewPage::~CCapturePreviewPage() {
    Guarded("~CCapturePreviewPage", [&] { StoreSavedProcessing(); });
    pictureView_.Free();
    if (captureManager_) captureManager_->RemoveCaptureMgrEventCB(this);
    // The session may keep these captures after the page is gone.
    if (currentCapture_) currentCapture_->RemoveCaptureEventCB(this);
    if (autoSaveCapture_) autoSaveCapture_->RemoveCaptureEventCB(this);
}

void CCapturePreviewPage::BuildControls() {
    auto* hidden = new QComboBox(this);
    hidden->hide();
    RegisterItem(kHiddenCombo, hidden);

    auto* group = new QGroupBox(this);
    group->setGeometry(DluX(6), DluY(4), DluX(340), DluY(252));
    RegisterItem(kPreviewGroup, group);
    auto* frame = new PreviewFrame(this);
    frame->setGeometry(DluX(12), DluY(16), DluX(328), DluY(234));
    frame->onPaint = [this](QPainter& painter) { PaintPreview(painter); };
    frame->onMouseMove = [this](QPoint point) { OnMouseMove(point); };
    frame->onLeftButtonUp = [this](QPoint point) { OnLButtonUp(point); };
    RegisterItem(kPictureFrame, frame);

    const int x = kControlsLeft;
    auto* save = new QPushButton("&Save", this);
    save->setGeometry(DluX(x), DluY(8), DluX(80), DluY(14));
    connect(save, &QPushButton::clicked, this, [this] { Guarded("OnSave", [&] { OnSave(); }); });
    RegisterItem(kSaveButton, save);
    auto* useCamera = new QCheckBox("Use Camera Settings", this);
    useCamera->setGeometry(DluX(x), DluY(28), DluX(134), DluY(12));
    connect(useCamera, &QCheckBox::clicked, this, [this] { Guarded("OnUseCameraSettings", [&] { OnUseCameraSettings(); }); });
    RegisterItem(kUseCameraSettings, useCamera);

    RegisterItem(kToolsLabel, AddLabel(this, "Tools", x, 46, 40));
    RegisterItem(kRotateLabel, AddLabel(this, "Rotate", x + 66, 46, 50));
    auto* toolsFrame = new QWidget(this);
    toolsFrame->setGeometry(DluX(x), DluY(56), DluX(134), DluY(16));
    toolsFrame->hide();
    RegisterItem(kToolsFrame, toolsFrame);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(DluX(x), DluY(78), DluX(134), 2);
    RegisterItem(kProcessingLine, line);

    AddLabelledCombo(kBalanceLabel, "Balance:", kBalanceCombo, 84, &CCapturePreviewPage::OnSelchangeBalance);

    RegisterItem(kWhitePointLabel, AddLabel(this, "White Point:", x, 114, 70));
    auto* readOut = new QLabel(this);
    readOut->setGeometry(DluX(x + 74), DluY(114), DluX(60), DluY(10));
    readOut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RegisterItem(kWhitePointText, readOut);
    auto* slider = new ReleaseNotifyingSlider(this);
    slider->setGeometry(DluX(x), DluY(124), DluX(134), DluY(14));
    connect(slider, &QSlider::actionTriggered, this,
            [this](int) { Guarded("OnHScroll", [&] { OnHScrollWhitePoint(); }); });
    connect(slider, &QSlider::sliderMoved, this, [this](int) { Guarded("OnHScroll", [&] { OnHScrollWhitePoint(); }); });
    slider->onReleased = [this] { OnReleasedCaptureWhitePoint(); };
    RegisterItem(kWhitePointSlider, slider);
    RegisterItem(kCool, AddLabel(this, "Cool", x, 139, 40));
    QLabel* warm = AddLabel(this, "Warm", x + 94, 139, 40);
    warm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RegisterItem(kWarm, warm);

    AddLabelledCombo(kLightingLabel, "Lighting:", kLightingCombo, 154, &CCapturePreviewPage::OnSelchangeLighting);
    AddLabelledCombo(kLookLabel, "Look:", kLookCombo, 184, &CCapturePreviewPage::OnSelchangeLook);

    auto* status = new QLabel(this);
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status->setGeometry(DluX(x), DluY(216), DluX(134), DluY(40));
    RegisterItem(kStatusText, status);
}

void CCapturePreviewPage::AddLabelledCombo(int labelId, const char* label, int comboId, int top,
                                           void (CCapturePreviewPage::*onChange)()) {
    RegisterItem(labelId, AddLabel(this, label, kControlsLeft, top, 80));
    auto* combo = new CDisabledItemComboBox(this);
    combo->setGeometry(DluX(kControlsLeft), DluY(top + 10), DluX(134), DluY(14));
    connect(combo, &QComboBox::activated, this, [this, onChange](int) { (this->*onChange)(); });
    RegisterItem(comboId, combo);
}

void CCapturePreviewPage::resizeEvent(QResizeEvent* event) {
    CPropertyPage::resizeEvent(event);
    if (HasWindow()) resizer_.Resize(this);
}

void CCapturePreviewPage::DoDataExchange(CDataExchange& dx) {
    DdxCheck(dx, kUseCameraSettings, useCameraSettings_);
    DdxSlider(dx, kWhitePointSlider, whitePointPosition_);
    DdxText(dx, kWhitePointText, whitePointText_);
}

void CCapturePreviewPage::LoadSavedProcessing() {
    ProfileItemManager items;
    items.GetInt(kUseOriginalCameraSettings, useCameraSettings_);
    items.GetString(kSavedIpp, savedParamText_);
    savedParamValid_ = ParseSavedProcessing(savedParamText_, savedParam_);
}

void CCapturePreviewPage::StoreSavedProcessing() {
    ProfileItemManager().WriteString(kSavedIpp, SavedProcessingText(savedParam_));
}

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

bool CCapturePreviewPage::OnInitDialog() {
    TranslateWindowTexts(this);
    LoadSavedProcessing();
    if (auto* slider = Item<QSlider>(kWhitePointSlider)) {
        slider->setRange(kWhitePointMin, kWhitePointMax);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setPageStep(1);
        slider->setValue(0);
    }
    UpdateData(false);
    CreateToolsBar();
    // The controls keep their distances to the edges of the template, whatever size the page
    // has while it is first shown.
    const QSize actual = size();
    resize(DluX(kTemplateWidth), DluY(kTemplateHeight));
    // Fitted to the language's texts at the template's size, the template grows as it must;
    // the lighting and balance lists get room for the names they show once a capture is in.
    const std::pair<int, int> namedLists[] = {{kLightingCombo, kFirstLightingName}, {kBalanceCombo, kFirstBalanceName}};
    for (const auto& [id, first] : namedLists) {
        QStringList names;
        for (int i = 0; i < 4; ++i) names << QString::fromStdString(LoadUIString(first + i));
        if (QWidget* combo = GetDlgItem(id)) SetLaterTexts(*combo, names);
    }
    setMinimumSize(FitTemplateToTexts(*this));
    resize(QSize(DluX(kTemplateWidth), DluY(kTemplateHeight)).expandedTo(minimumSize()));
    resizer_.Add(GetDlgItem(kPreviewGroup), kResizeLeft | kResizeRight | kResizeTop | kResizeBottom);
    resizer_.Add(GetDlgItem(kPictureFrame), kResizeLeft | kResizeRight | kResizeTop | kResizeBottom);
    for (int id : kRightColumn) resizer_.Add(GetDlgItem(id), kResizeRight);
    resizer_.Add(toolsBar_, kResizeRight);
    resize(actual);
    resizer_.Resize(this);
    const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera();
    cameraHasCaptureManager_ = camera && camera->HasCaptureManager();
    if (cameraHasCaptureManager_) AttachCaptureManager();
    if (auto* hidden = Item<QComboBox>(kHiddenCombo)) {
        for (int id : {kLookCombo, kLightingCombo, kBalanceCombo})
            if (auto* combo = Item<QComboBox>(id)) combo->setMinimumHeight(hidden->sizeHint().height());
    }
    initialised_ = true;
    SetDlgItemText(kPreviewGroup, LoadUIString(kPreviewText));
    UpdateProcessingControls();
    if (savePending_) {
        OfferSave(dialog_.SaveImagesMode() == kSaveModeManual && currentCapture_);
        savePending_ = false;
    } else {
        OfferSave(saveOffered_);
    }
    return true;
}

bool CCapturePreviewPage::OnSetActive() {
    KeepRunningNumber();
    UpdateData(false);
    UpdateProcessingControls();
    const bool result = CPropertyPage::OnSetActive();
    if (currentCapture_ && !previewDrawn_) currentCapture_->RenderPreview();
    return result;
}

bool CCapturePreviewPage::OnKillActive() {
    KeepRunningNumber();
    return CPropertyPage::OnKillActive();
}

void CCapturePreviewPage::KeepRunningNumber() {
    if (!captureManager_) return;
    captureManager_->TakeUpNumber(RaiseProfileRunningNumber(captureManager_->GetNextNumber()));
    if (CCapturePage* session = dialog_.CapturePage()) session->ShowRunningNumber();
}

void CCapturePreviewPage::AttachCaptureManager() {
    if (captureManager_) return;
    const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera();
    if (!camera) return;
    captureManager_ = camera->CreateCaptureManager();
    if (!captureManager_) return;
    captureManager_->AddCaptureMgrEventCB(this);
    captureManager_->StartSession();
    if (dialog_.SaveImagesMode() != kSaveModeCard) {
        std::string folder;
        ProfileItemManager().GetString(kCaptureCopyToPath, folder);
        if (folder.empty() || !PictavelCore::FilePathSpec(folder).Exists()) {
            dialog_.SetSaveImagesMode(kSaveModeCard);
            AfxMessageBox(folder.empty() ? LoadUIString(kNoDestinationText)
                                         : FormatText(LoadUIString(kPathNotValid).c_str(), folder.c_str()));
            return;
        }
    }
    ConfigureCaptureManager();
}

void CCapturePreviewPage::ConfigureCaptureManager() {
    ProfileItemManager items;
    std::string baseName;
    int32_t digits = 0;
    int32_t start = 0;
    items.GetString(kCopyToBasename, baseName);
    items.GetInt(kCopyToNumDigits, digits);
    items.GetInt(kCopyToStartFrom, start);
    // A profile that never saw the destination set-up holds 0 for both: the set-up's own
    // first values, so that no name is a bare extension.
    if (digits <= 0) digits = 1;
    if (start <= 0) start = 1;
    captureManager_->SetFileNaming(baseName, start, digits, kNamingExtra);
}

void CCapturePreviewPage::OnSetUpDestination() {
    if (captureManager_) ConfigureCaptureManager();
}

void CCapturePreviewPage::TakePicture() {
    if (captureManager_) captureManager_->TakePicture();
}

void CCapturePreviewPage::FinishCaptureSession() {
    if (!captureManager_) return;
    const bool wasInitialised = initialised_;
    initialised_ = false;
    if (const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera()) {
        try {
            camera->Poll();
        } catch (...) {
            PictavelCore::LogEndedError("CCapturePreviewPage::FinishCaptureSession",
                                        "the session ends with what the camera reported so far");
        }
    }
    std::unique_ptr<CModelessMsgBox> wait;
    try {
        while (!captureManager_->EndSession()) {
            if (!wait) {
                wait = std::make_unique<CModelessMsgBox>(kFinishingSaves);
                wait->Open(this, false);
            }
            platform::Clock::Current().SleepMs(kEndSessionPollMs);
            wait->PumpAndCheckCancel();
        }
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePreviewPage::FinishCaptureSession",
                                    "a session that fails to end is given up: the manager goes with it");
    }
    wait.reset();
    if (wasInitialised) UpdateData(true);
    KeepRunningNumber();
    ProfileItemManager().WriteInt(kUseOriginalCameraSettings, useCameraSettings_);
    captureManager_->RemoveCaptureMgrEventCB(this);
    captureManager_ = OrxRef<TethrixCore::CaptureManager>();
    initialised_ = wasInitialised;
}

void CCapturePreviewPage::OnNewCapture(const OrxRef<TethrixCore::Capture>& capture) {
    previewDrawn_ = false;
    if (currentCapture_) currentCapture_->RemoveCaptureEventCB(this);
    currentCapture_ = capture;
    if (!capture) return;
    capture->AddCaptureEventCB(this);
    if (const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera()) memoryFileType_ = camera->GetMemoryFileType();
    PictavelCore::ImageProcessParam param = capture->GetProcessParam();
    if (useCameraSettings_ == 0 && savedParamValid_) {
        param.rotation = savedParam_.rotation;
        capture->SetProcessParam(param);
    }
    savedParam_.rotation = param.rotation;
    OfferSave(false);
    savePending_ = true;
}

void CCapturePreviewPage::OnCaptureError(const std::string& cameraPath, OrxErrp error) {
    // The shutter started a capture that has ended here.
    dialog_.OnCaptureEnded();
    AfxMessageBox(PictureNotTakenText(error ? error->GetCode() : 0, cameraPath));
}

void CCapturePreviewPage::OnNewFileCapture(const OrxRef<TethrixCore::Capture>& capture) {
    if (autoSaveCapture_) autoSaveCapture_->RemoveCaptureEventCB(this);
    autoSaveCapture_ = capture;
    if (autoSaveCapture_) autoSaveCapture_->AddCaptureEventCB(this);
}

void CCapturePreviewPage::ReleaseCurrentCapture() {
    pictureView_.Free();
    previewDrawn_ = false;
    if (currentCapture_) currentCapture_->RemoveCaptureEventCB(this);
    currentCapture_ = OrxRef<TethrixCore::Capture>();
    saveOffered_ = false;
    // Without a capture nothing is left to adjust.
    if (initialised_) DisableProcessingControls();
    ClearWhitePointReadOut();
}

void CCapturePreviewPage::ClearWhitePointReadOut() {
    whitePointText_.clear();
    if (HasWindow()) SetDlgItemText(kWhitePointText, whitePointText_);
}

bool CCapturePreviewPage::IsActivePage() const {
    return dialog_.Sheet() != nullptr && dialog_.Sheet()->GetActiveIndex() == kPreviewPageIndex;
}

void CCapturePreviewPage::ClampWhitePoint(PictavelCore::Image& image, PictavelCore::ImageProcessParam& param) {
    if (!image.HasWhitePoint() || !image.IsBalanceTypeAvailable(param.balanceMode)) return;
    uint16_t low = 0, value = 0, high = 0;
    image.GetWhitePointRange(int16_t(WhitePointRangeType(param)), low, value, high);
    if (param.whitePoint < low) param.whitePoint = low;
    if (param.whitePoint > high) param.whitePoint = high;
}

void CCapturePreviewPage::ApplySavedParam(PictavelCore::Image& image, PictavelCore::ImageProcessParam& param) {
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

void CCapturePreviewPage::OnPreviewReady(OrxRef<TethrixCore::Capture> capture, PictavelCore::PTRect output,
                                         int32_t channels, PictavelCore::RenderBuffer*& target) {
    // Previews that arrive while another page is in front are rendered when it is shown.
    if (!IsActivePage() || !capture) return;
    pictureView_.SetRect(output);
    pictureView_.SetSamplesPerPixel(channels);
    PictavelCore::ImageProcessParam param = capture->GetProcessParam();
    if (currentCapture_ && useCameraSettings_ == 0 && savedParamValid_) {
        if (OrxRef<PictavelCore::Image> image = currentCapture_->GetImage()) {
            ApplySavedParam(*image, param);
            currentCapture_->SetProcessParam(param);
        }
    }
    savedParam_ = param;
    savedParamValid_ = true;
    const bool prepared = pictureView_.BuildBitmapInfo();
    UpdateProcessingControls();
    if (prepared) target = &pictureView_;
}

void CCapturePreviewPage::OnCaptureError(OrxRef<TethrixCore::Capture> capture, OrxErrp& error) {
    if (!capture || capture->GetImageFileState() == TethrixCore::kFileCopyEnded) dialog_.OnCaptureEnded();
    ShowCaptureError(error ? error->GetCode() : 0, capture ? capture->GetFileName() : std::string());
    // A save that failed leaves the picture on the camera: it can be saved again once the
    // cause is mended, instead of waiting for the next picture.
    if (initialised_ && capture && capture == currentCapture_ && dialog_.SaveImagesMode() == kSaveModeManual &&
        capture->GetImageFileState() == TethrixCore::kFileCopyEnded) {
        OfferSave(true);
    }
}

void CCapturePreviewPage::OnPreviewRendered(OrxRef<TethrixCore::Capture> capture) {
    previewDrawn_ = true;
    pictureView_.MarkRendered();
    if (initialised_) {
        if (QWidget* frame = GetDlgItem(kPictureFrame)) frame->update();
        if (capture) SetDlgItemText(kPreviewGroup, capture->GetFileName());
    }
    if (currentCapture_) {
        savedParam_ = currentCapture_->GetProcessParam();
        savedParamValid_ = true;
    }
}

void CCapturePreviewPage::EnableBusyCombos(bool enable) {
    dialog_.EnableCameraCombo(enable);
    if (CCapturePage* session = dialog_.CapturePage()) session->EnableSaveImagesCombo(enable);
}

bool CCapturePreviewPage::OnProgress(OrxRef<TethrixCore::Capture> capture, int32_t percent) {
    if (!initialised_ || !capture) return false;
    if (dialog_.GetCameraCount() > 1 && dialog_.SaveImagesMode() == kSaveModeManual) EnableBusyCombos(false);
    const CCapturePage* session = dialog_.CapturePage();
    const bool renaming = session != nullptr && session->RenameWhileCapturing();
    const std::string renamedTo = renaming ? capture->GetImagePath().GetName() : std::string();
    SetDlgItemText(kStatusText, CaptureProgressText(capture->GetFileName(), renamedTo, percent));
    if (percent > 99) platform::Clock::Current().SleepMs(kLastPercentPauseMs);
    return false;
}

bool CCapturePreviewPage::GetDestination(OrxRef<TethrixCore::Capture> capture, const std::string& fileName,
                                         PictavelCore::FilePathSpec& destination) {
    if (!captureManager_) return false;
    ProfileItemManager items;
    std::string folder;
    items.GetString(kCaptureCopyToPath, folder);
    // Without a destination the set-up opens first; left without one, the picture is not saved.
    if (folder.empty()) {
        dialog_.SendMessage(WM_CAPTURE_PATH_INVALID, 0, 0);
        items.GetString(kCaptureCopyToPath, folder);
        if (folder.empty()) return NotSaved(capture);
    }
    while (!PictavelCore::FilePathSpec(folder).Exists()) {
        AfxMessageBox(FormatText(LoadUIString(kPathNotValid).c_str(), folder.c_str()));
        dialog_.SendMessage(WM_CAPTURE_PATH_INVALID, 0, 0);
        std::string chosen;
        items.GetString(kCaptureCopyToPath, chosen);
        // A set-up left as it was (cancelled) would ask for ever: the picture is not saved.
        if (chosen.empty() || chosen == folder) return NotSaved(capture);
        folder = chosen;
    }
    const CCapturePage* session = dialog_.CapturePage();
    const bool renaming = session != nullptr && session->RenameWhileCapturing();
    destination = PictavelCore::FilePathSpec(folder);
    if (!renaming) {
        destination.Append(fileName);
        return true;
    }
    // Another copy of the camera's pictures may have moved the number on; the name taken is
    // kept at once, whatever becomes of the picture.
    KeepRunningNumber();
    destination.Append(captureManager_->NextFileName(fileName));
    KeepRunningNumber();
    return true;
}

bool CCapturePreviewPage::NotSaved(const OrxRef<TethrixCore::Capture>& capture) {
    dialog_.OnCaptureEnded();
    // A picture of manual save stays on the camera to be saved once a destination is chosen.
    if (capture && capture == currentCapture_ && dialog_.SaveImagesMode() == kSaveModeManual) OfferSave(true);
    return false;
}

void CCapturePreviewPage::OnImageSaved(OrxRef<TethrixCore::Capture> capture) {
    if (capture && capture == currentCapture_) OfferSave(false);
    dialog_.OnCaptureEnded();
    CTethrixApp* app = CTethrixApp::GetApp();
    if (app != nullptr && app->audibleNotification == 1) PlayNotificationSound(app->successSound);
    int32_t openAfterSave = 0;
    ProfileItemManager().GetInt(kOpenImagesAfterCopying, openAfterSave);
    if (openAfterSave != 0 && capture) {
        const std::string path = capture->GetImagePath().GetPath();
        if (!path.empty()) dialog_.ImagoraQueue().push_back(path);
    }
    if (initialised_) SetStatusForSaveMode();
    if (app != nullptr) app->UpdateCaptureStatistics();
}

void CCapturePreviewPage::OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) {
    fileExists_.Ask(*this, destination, choice);
    // Don't Save: the picture stays on the camera and its capture ends here.
    if (choice == TethrixCore::kSkipFile) dialog_.OnCaptureEnded();
}

void CCapturePreviewPage::OnCompanionFile(OrxRef<TethrixCore::Capture>) {
    if (!initialised_ || !savePending_) return;
    OfferSave(dialog_.SaveImagesMode() == kSaveModeManual);
    savePending_ = false;
}

void CCapturePreviewPage::OnSave() {
    OfferSave(false);
    if (!currentCapture_) return;
    const OrxRef<TethrixCore::Capture> capture = currentCapture_;
    try {
        capture->CopyToDestination();
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePreviewPage::OnSave",
                                    "the capture told its own failure through OnCaptureError; the picture stays to be saved");
        OfferSave(capture == currentCapture_ && dialog_.SaveImagesMode() == kSaveModeManual);
    }
}

void CCapturePreviewPage::OfferSave(bool offer) {
    saveOffered_ = offer;
    if (initialised_) EnableDlgItem(kSaveButton, offer);
}

bool CCapturePreviewPage::HasUnsavedCapture() const {
    return saveOffered_ && captureManager_ && currentCapture_ &&
           currentCapture_->GetImageFileState() != TethrixCore::kFileGone;
}

bool CCapturePreviewPage::SettleUnsavedCapture() {
    if (!HasUnsavedCapture()) return true;
    switch (AskToSaveCapture(&dialog_, currentCapture_->GetFileName())) {
        case CSaveDontSaveCancelMsgDlg::kSave:
            OnSave();
            // A save that failed, or found no destination, keeps the picture waiting.
            return !HasUnsavedCapture();
        case CSaveDontSaveCancelMsgDlg::kDontSave:
            OfferSave(false);
            return true;
        default:
            return false;
    }
}

void CCapturePreviewPage::SetStatusForSaveMode() {
    SetDlgItemText(kStatusText, dialog_.SaveImagesMode() != kSaveModeCard ? std::string() : LoadUIString(kCannotPreviewToCard));
}

void CCapturePreviewPage::DisableProcessingControls() {
    for (int id : kProcessingControls) EnableDlgItem(id, false);
}

void CCapturePreviewPage::EmptyCombo(int id) {
    auto* combo = Item<QComboBox>(id);
    if (combo == nullptr) return;
    combo->clear();
    combo->setCurrentIndex(-1);
    combo->setEnabled(false);
}

void CCapturePreviewPage::ShowPreviewUnavailable() {
    if (!initialised_) return;
    if (toolsBar_ != nullptr) toolsBar_->ResetToolButtons();
    EnableDlgItem(kUseCameraSettings, false);
    for (int id : {kBalanceCombo, kLightingCombo, kLookCombo}) EmptyCombo(id);
    EnableDlgItem(kWhitePointSlider, false);
    ClearWhitePointReadOut();
    if (cameraHasCaptureManager_)
        SetStatusForSaveMode();
    else
        SetDlgItemText(kStatusText, LoadUIString(kPreviewNotAvailable));
}

void CCapturePreviewPage::UpdateProcessingControls() {
    if (!HasWindow()) return;
    if (!cameraHasCaptureManager_) {
        ShowPreviewUnavailable();
        return;
    }
    SetStatusForSaveMode();
    OrxRef<PictavelCore::Image> image = currentCapture_ ? currentCapture_->GetImage() : OrxRef<PictavelCore::Image>();
    if (!captureManager_ || !image) {
        if (toolsBar_ != nullptr) toolsBar_->ResetToolButtons();
        DisableProcessingControls();
        ClearWhitePointReadOut();
        SyncSaveMode();
        return;
    }
    if (memoryFileType_ == "DCR") {
        if (toolsBar_ != nullptr) toolsBar_->UpdateToolButtons(*image);
        EnableDlgItem(kUseCameraSettings, true);
        FillProcessingControls(*image, currentCapture_->GetProcessParam());
        if (useCameraSettings_ != 0) {
            if (toolsBar_ != nullptr) toolsBar_->ResetToolButtons();
            for (int id : {kWhitePointSlider, kBalanceCombo, kLightingCombo, kLookCombo}) EnableDlgItem(id, false);
        }
    } else {
        // Only raw files can be rendered differently: the camera's settings hold.
        useCameraSettings_ = 1;
        ProfileItemManager().WriteInt(kUseOriginalCameraSettings, 1);
        CheckDlgButton(kUseCameraSettings, 1);
        if (toolsBar_ != nullptr) toolsBar_->UpdateToolButtons(*image);
        const PictavelCore::ImageProcessParam param = image->GetCameraProcessParam();
        currentCapture_->SetProcessParam(param);
        FillProcessingControls(*image, param);
        if (toolsBar_ != nullptr) toolsBar_->ResetToolButtons();
        DisableProcessingControls();
    }
    SyncSaveMode();
}

void CCapturePreviewPage::FillProcessingControls(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param) {
    SetUpWhitePoint(image, param);
    FillLightingCombo(image, param);
    FillLookCombo(image, param);
    FillBalanceCombo(param);
}

void CCapturePreviewPage::SetUpWhitePoint(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param) {
    UpdateData(true);
    auto* slider = Item<QSlider>(kWhitePointSlider);
    if (image.HasWhitePoint() && image.IsBalanceTypeAvailable(param.balanceMode)) {
        uint16_t low = 0, value = 0, high = 0;
        image.GetWhitePointRange(int16_t(WhitePointRangeType(param)), low, value, high);
        if (slider != nullptr) {
            const QSignalBlocker quiet(slider);
            slider->setRange(low / 100, high / 100);
        }
        EnableDlgItem(kWhitePointSlider, true);
        whitePointPosition_ = param.whitePoint / 100;
        whitePointText_ = WhitePointText(param.whitePoint);
    } else {
        whitePointText_.clear();
        whitePointPosition_ = 0;
        EnableDlgItem(kWhitePointSlider, false);
    }
    UpdateData(false);
}

void CCapturePreviewPage::FillLightingCombo(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param) {
    auto* combo = Item<CDisabledItemComboBox>(kLightingCombo);
    if (combo == nullptr) return;
    combo->clear();
    if (param.lightingChoice == 6) {
        combo->setCurrentIndex(-1);
        combo->setEnabled(false);
        return;
    }
    const std::vector<int32_t> available = image.GetAvailableLightings();
    for (int i = 0; i < 4; ++i) {
        combo->addItem(QString::fromStdString(LoadUIString(kFirstLightingName + i)));
        const bool offered = std::find(available.begin(), available.end(), i) != available.end();
        combo->SetItemData(i, offered ? 1 : 0);
    }
    combo->setCurrentIndex(param.lightingChoice >= 0 && param.lightingChoice < 4 ? param.lightingChoice : -1);
    combo->setEnabled(true);
}

void CCapturePreviewPage::FillLookCombo(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param) {
    auto* combo = Item<CDisabledItemComboBox>(kLookCombo);
    if (combo == nullptr) return;
    combo->clear();
    const std::string name = param.lookName;
    if (!name.empty()) {
        int selection = 0;
        const std::vector<std::string> names = image.GetLookNames();
        for (size_t i = 0; i < names.size(); ++i) {
            combo->addItem(QString::fromStdString(TranslateUIText(names[i])));
            combo->SetItemData(int(i), 1);
            if (names[i] == name) selection = int(i);
        }
        combo->setCurrentIndex(names.empty() ? -1 : selection);
        combo->setEnabled(true);
    } else {
        combo->setCurrentIndex(-1);
        combo->setEnabled(false);
    }
    // The look's own (untranslated) name.
    combo->setToolTip(QString::fromStdString(name));
}

void CCapturePreviewPage::FillBalanceCombo(const PictavelCore::ImageProcessParam& param) {
    auto* combo = Item<CDisabledItemComboBox>(kBalanceCombo);
    if (combo == nullptr) return;
    combo->clear();
    const BalanceChoices choices = BalanceChoicesFor(param);
    if (!choices.enabled) {
        combo->setCurrentIndex(-1);
        combo->setEnabled(false);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        combo->addItem(QString::fromStdString(LoadUIString(kFirstBalanceName + i)));
        combo->SetItemData(i, choices.selectable[size_t(i)] ? 1 : 0);
    }
    combo->setCurrentIndex(choices.selection);
    combo->setEnabled(true);
}

void CCapturePreviewPage::Apply(const PictavelCore::ImageProcessParam& param) {
    currentCapture_->SetProcessParam(param);
    savedParam_ = currentCapture_->GetProcessParam();
    currentCapture_->RenderPreview();
}

template <class Change>
void CCapturePreviewPage::ChangeParameters(const char* where, Change&& change) {
    if (!currentCapture_) return;
    const PictavelCore::ImageProcessParam before = currentCapture_->GetProcessParam();
    const PictavelCore::ImageProcessParam savedBefore = savedParam_;
    try {
        OrxRef<PictavelCore::Image> image = currentCapture_->GetImage();
        if (!image) return;
        change(*image, currentCapture_->GetProcessParam());
    } catch (...) {
        // A failed change must not end the program nor leave half-changed parameters.
        ReportEscapedError(where, "the parameters are kept");
        currentCapture_->SetProcessParam(before);
        savedParam_ = savedBefore;
    }
}

void CCapturePreviewPage::OnSelchangeLighting() {
    ChangeParameters("OnSelchangeLighting", [&](PictavelCore::Image& image, PictavelCore::ImageProcessParam param) {
        auto* combo = Item<QComboBox>(kLightingCombo);
        int n = combo != nullptr ? combo->currentIndex() : 0;
        if (n < 0 || n > 3) n = 0;
        param.lightingUsed = n;
        param.lightingChoice = n;
        if (param.balanceMode >= 0 && param.balanceMode <= 3) {
            param.balanceMode = n;
            if (image.HasWhitePoint() && image.IsBalanceTypeAvailable(n)) {
                uint16_t low = 0, value = 0, high = 0;
                image.GetWhitePointRange(int16_t(n), low, value, high);
                param.whitePoint = value;
            }
        }
        Apply(param);
    });
}

void CCapturePreviewPage::OnSelchangeBalance() {
    ChangeParameters("OnSelchangeBalance", [&](PictavelCore::Image& image, PictavelCore::ImageProcessParam param) {
        auto* combo = Item<QComboBox>(kBalanceCombo);
        const int item = combo != nullptr ? combo->currentIndex() : -1;
        uint16_t low = 0, value = 0, high = 0;
        if (item == 0) {
            if (param.lightingChoice >= 0 && param.lightingChoice <= 3) {
                param.lightingUsed = param.lightingChoice;
                param.balanceMode = param.lightingChoice;
                image.GetWhitePointRange(int16_t(param.lightingChoice), low, value, high);
                param.whitePoint = value;
            }
        } else if (item >= 1 && item <= 3) {
            const int32_t modes[] = {0, 6, 4, 5};
            param.balanceMode = modes[item];
            param.lightingUsed = param.lightingChoice;
            image.GetWhitePointRange(int16_t(param.balanceMode), low, value, high);
            if (param.whitePoint < low) param.whitePoint = low;
            if (param.whitePoint > high) param.whitePoint = high;
        }
        Apply(param);
    });
}

void CCapturePreviewPage::OnSelchangeLook() {
    ChangeParameters("OnSelchangeLook", [&](PictavelCore::Image& image, PictavelCore::ImageProcessParam param) {
        const std::vector<std::string> names = image.GetLookNames();
        auto* combo = Item<QComboBox>(kLookCombo);
        const int selection = combo != nullptr ? combo->currentIndex() : -1;
        // The list may have changed since the combo was filled.
        if (selection < 0 || size_t(selection) >= names.size()) return;
        param.SetLookName(names[size_t(selection)]);
        Apply(param);
    });
}

void CCapturePreviewPage::OnUseCameraSettings() {
    ChangeParameters("OnUseCameraSettings", [&](PictavelCore::Image& image, PictavelCore::ImageProcessParam param) {
        UpdateData(true);
        if (useCameraSettings_ != 0) {
            savedParam_ = image.GetCameraProcessParam();
            savedParam_.outputProfileChoice = 1;
            if (savedParam_ == param) {
                savedParam_ = param;
            } else {
                currentCapture_->SetProcessParam(savedParam_);
                savedParam_ = currentCapture_->GetProcessParam();
                currentCapture_->RenderPreview();
            }
        } else {
            savedParam_ = param;
        }
    });
    UpdateProcessingControls();
}

void CCapturePreviewPage::OnRotateLeft() {
    ChangeParameters("OnRotateLeft", [&](PictavelCore::Image&, PictavelCore::ImageProcessParam param) {
        param.rotation = RotatedLeft(param.rotation);
        Apply(param);
    });
}

void CCapturePreviewPage::OnRotateRight() {
    ChangeParameters("OnRotateRight", [&](PictavelCore::Image&, PictavelCore::ImageProcessParam param) {
        param.rotation = RotatedRight(param.rotation);
        Apply(param);
    });
}

void CCapturePreviewPage::OnLButtonUp(QPoint point) {
    if (dialog_.CurrentPreviewTool() != CToolsBar::kClickBalanceTool || !previewDrawn_ || !currentCapture_) return;
    if (!placement_.previewRect.contains(point)) return;
    try {
        OrxRef<PictavelCore::Image> image = currentCapture_->GetImage();
        if (!image) return;
        const QPoint at = ClickBalancePoint(point, placement_, image->GetImageRect());
        PictavelCore::ImageProcessParam param = currentCapture_->GetProcessParam();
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
        Apply(param);
    } catch (const OrxErrp& error) {
        AfxMessageBox(LoadUIString(ClickBalanceErrorMessage(error ? error->GetCode() : 0)));
    } catch (...) {
        AfxMessageBox(LoadUIString(ClickBalanceErrorMessage(0)));
    }
}

void CCapturePreviewPage::SyncSaveMode() {
    if (!captureManager_) return;
    const int32_t mode = dialog_.SaveImagesMode();
    captureManager_->SetSaveMode(TethrixCore::SaveMode(CaptureSaveModeFor(mode)));
    if (mode == kSaveModeManual) {
        // A picture shown whose automatic save failed can be saved on request now.
        if (currentCapture_ && currentCapture_->LastCopyFailed()) OfferSave(true);
        return;
    }
    OfferSave(false);
    if (mode == kSaveModeAutomatic) return;
    ReleaseCurrentCapture();
    if (HasWindow()) SetDlgItemText(kPreviewGroup, LoadUIString(kPreviewText));
}

void CCapturePreviewPage::ApplySaveMode(int32_t mode) {
    (void)mode;  // the main dialog has stored it already
    SyncSaveMode();
}

void CCapturePreviewPage::OnCameraChanged() {
    const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera();
    cameraHasCaptureManager_ = camera && camera->HasCaptureManager();
    if (!captureManager_ && cameraHasCaptureManager_) AttachCaptureManager();
    if (currentCapture_) ReleaseCurrentCapture();
    OfferSave(false);
    if (!HasWindow()) return;
    SetDlgItemText(kPreviewGroup, LoadUIString(kPreviewText));
    UpdateProcessingControls();
    Invalidate();
    UpdateData(false);
}

LRESULT CCapturePreviewPage::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (fileExists_.Handle(this, message, wParam, result)) return result;
    return CPropertyPage::OnMessage(message, wParam, lParam);
}

LRESULT CCapturePreviewPage::OnFileExistsQuery(const std::string& fileName) { return fileExists_.Answer(this, fileName); }

void CCapturePreviewPage::ShowCaptureError(int32_t code, const std::string& fileName) {
    AfxMessageBox(CaptureErrorText(code, fileName));
}

void CCapturePreviewPage::OnHScrollWhitePoint() {
    UpdateData(true);
    whitePointText_ = WhitePointText(whitePointPosition_ * 100);
    UpdateData(false);
}

void CCapturePreviewPage::OnReleasedCaptureWhitePoint() {
    OnHScrollWhitePoint();
    ChangeParameters("OnReleasedCaptureWhitePoint", [&](PictavelCore::Image&, PictavelCore::ImageProcessParam param) {
        const int32_t kelvin = whitePointPosition_ * 100;
        // One render per release, and only for a changed value.
        if (kelvin == int32_t(param.whitePoint)) return;
        param.whitePoint = uint16_t(kelvin);
        Apply(param);
    });
}

void CCapturePreviewPage::OnToolSelect() {
    dialog_.CurrentPreviewTool() = CToolsBar::kSelectTool;
    OrxRef<PictavelCore::Image> image = currentCapture_ ? currentCapture_->GetImage() : OrxRef<PictavelCore::Image>();
    if (toolsBar_ == nullptr) return;
    if (image)
        toolsBar_->UpdateToolButtons(*image);
    else
        toolsBar_->ResetToolButtons();
}

void CCapturePreviewPage::OnToolClickBalance() {
    dialog_.CurrentPreviewTool() = CToolsBar::kClickBalanceTool;
    OrxRef<PictavelCore::Image> image = currentCapture_ ? currentCapture_->GetImage() : OrxRef<PictavelCore::Image>();
    if (toolsBar_ == nullptr) return;
    if (image)
        toolsBar_->UpdateToolButtons(*image);
    else
        toolsBar_->ResetToolButtons();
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
    if (!currentCapture_) return QRect();
    try {
        PictavelCore::ImageRendering rendering(currentCapture_->GetImage(), currentCapture_->GetProcessParam());
        return ScaleCropFrame(placement_.previewRect.size(), rendering.GetImageRect(), rendering.GetCropDimensions());
    } catch (...) {
        PictavelCore::LogEndedError("CCapturePreviewPage::GetCropFrame", "no outline is drawn");
        return QRect();
    }
}

}  // namespace tethrix::ui
