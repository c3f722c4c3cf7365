#include "ui/pages/CCapturePreviewPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <utility>

#include "imaging/ColorEngine.h"
#include "ui/controls/CDisabledItemComboBox.h"
#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/TemplateFit.h"
#include "ui/pages/CToolsBar.h"
#include "ui/pages/PageSession.h"
#include "ui/pages/PreviewFrame.h"
#include "ui/pages/ReleaseNotifyingSlider.h"
#include "ui/pages/SaveImagesMode.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr int kWhitePointMin = 20;
constexpr int kWhitePointMax = 75;
// Template 1123 in dialog units.
constexpr int kTemplateWidth = 494;
constexpr int kTemplateHeight = 262;

// The controls that follow the page's right edge.
constexpr int kRightColumn[] = {
    CCapturePreviewPage::kSaveButton,
    CCapturePreviewPage::kUseCameraSettings,
    CCapturePreviewPage::kToolsLabel,
    CCapturePreviewPage::kRotateLabel,
    CCapturePreviewPage::kProcessingLine,
    CCapturePreviewPage::kBalanceLabel,
    CCapturePreviewPage::kBalanceCombo,
    CCapturePreviewPage::kWhitePointLabel,
    CCapturePreviewPage::kWhitePointSlider,
    CCapturePreviewPage::kWhitePointText,
    CCapturePreviewPage::kLightingLabel,
    CCapturePreviewPage::kLightingCombo,
    CCapturePreviewPage::kLookLabel,
    CCapturePreviewPage::kLookCombo,
    CCapturePreviewPage::kStatusText,
    CCapturePreviewPage::kCool,
    CCapturePreviewPage::kWarm,
};

// Every look the colour engine knows, as the Look list shows it.
QStringList LookNamesShown() {
    QStringList shown;
    const PictavelCore::ColorEngine* engine = PictavelCore::ColorEngine::Peek();
    if (engine == nullptr) return shown;
    for (const auto& names : {engine->GetLookNames(), engine->GetGrayscaleLookNames()}) {
        for (const std::string& name : names) shown << QString::fromStdString(TranslateUIText(name));
    }
    return shown;
}

QLabel* AddLabel(QWidget* page, const char* text, int x, int y, int w) {
    auto* label = new QLabel(text, page);
    label->setGeometry(DluX(x), DluY(y), DluX(w), DluY(10));
    return label;
}

}  // namespace

CCapturePreviewPage::CCapturePreviewPage(PageSession& dialog) : CPropertyPage(kTemplate, kTitle), dialog_(dialog) {}

CCapturePreviewPage::~CCapturePreviewPage() {
    Guarded("~CCapturePreviewPage", [&] { StoreSavedProcessing(); });
    pictureView_.Free();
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
    connect(useCamera, &QCheckBox::clicked, this,
            [this] { Guarded("OnUseCameraSettings", [&] { OnUseCameraSettings(); }); });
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
    // The Look list shows the looks of the colour engine, whole.
    if (QWidget* combo = GetDlgItem(kLookCombo)) SetLaterTexts(*combo, LookNamesShown());
    // The status says what becomes of a picture that waits for Save.
    if (QWidget* status = GetDlgItem(kStatusText)) {
        SetLaterTexts(*status, {QString::fromStdString(LoadUIString(kWaitsForSave))});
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
    if (session_.TakeSavePending()) {
        OfferSave(dialog_.SaveImagesMode() == kSaveModeManual && CurrentCapture());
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
    if (CurrentCapture() && !previewDrawn_) CurrentCapture()->RenderPreview();
    return result;
}

bool CCapturePreviewPage::OnKillActive() {
    KeepRunningNumber();
    return CPropertyPage::OnKillActive();
}

bool CCapturePreviewPage::IsActivePage() const { return dialog_.IsInFront(*this); }

void CCapturePreviewPage::OnCameraChanged() {
    const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera();
    cameraHasCaptureManager_ = camera && camera->HasCaptureManager();
    if (!CaptureManager() && cameraHasCaptureManager_) AttachCaptureManager();
    if (CurrentCapture()) ReleaseCurrentCapture();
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

}  // namespace TethrixUi
