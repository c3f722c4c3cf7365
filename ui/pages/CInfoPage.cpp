#include "ui/pages/CInfoPage.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimeZone>

#include <locale.h>

#include <cctype>
#include <ctime>

#include "foundation/EndedError.h"
#include "platform/Clock.h"
#include "ui/context/AppContext.h"
#include "ui/controls/DataText.h"
#include "ui/mfc/CDialog.h"
#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/pages/PageSession.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/UiArt.h"
#include "ui/services/Shell.h"

namespace TethrixUi {

namespace {

constexpr int kPerformanceExplanation = 60056;
// The locale the camera clock is written in: each language's own.
constexpr int kClockLocale = 60126;
constexpr int kLabelFilesCopied = 1053;
constexpr int kLabelRawRate = 1054;
constexpr int kLabelElapsedTime = 1055;
constexpr int kLabelTransferTime = 1056;
constexpr int kLabelEffectiveRate = 1057;

bool BeginsWith(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool EqualsIgnoringCase(const std::string& text, const char* other) {
    return BeginsWith(text, other) && text.size() == std::char_traits<char>::length(other);
}

// The "C" locale, whatever the process's locale is.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

}  // namespace

int ModelPictureFor(const std::string& model) {
    if (BeginsWith(model, "OMNIBACK6")) return 149;
    if (BeginsWith(model, "TLXA")) return 139;
    if (BeginsWith(model, "TLXB")) return 140;
    if (BeginsWith(model, "TLXC") || BeginsWith(model, "TLXD")) return 138;
    if (BeginsWith(model, "OMNI")) return 147;
    if (EqualsIgnoringCase(model, "TLX PRO THETA/C")) return 156;
    if (BeginsWith(model, "TLX PRO ")) return 153;
    return 0;
}

bool CameraClockText(int32_t seconds, std::string& text) {
    if (seconds < 0) return false;
    const std::time_t value = seconds;
    std::tm utc{};
    if (gmtime_r(&value, &utc) == nullptr) return false;
    // Each language writes the date its own way: the long date of its locale and the time of
    // day on 24 hours; English keeps its own format.
    const QLocale locale(QString::fromStdString(LoadUIString(kClockLocale)));
    if (locale.language() != QLocale::English && locale.language() != QLocale::C) {
        const QDateTime shown = QDateTime::fromSecsSinceEpoch(value, QTimeZone::utc());
        text = (locale.toString(shown.date(), QLocale::LongFormat) + "  " + shown.time().toString("HH:mm:ss"))
                   .toStdString();
        return true;
    }
    char buffer[128];
    const size_t length = strftime_l(buffer, sizeof(buffer), "%A, %B %d, %Y  %I:%M:%S %p", &utc, CLocale());
    if (length == 0) return false;
    text.assign(buffer, length);
    return true;
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && onClick) onClick(event->modifiers());
}

CInfoPage::CInfoPage(PageSession& dialog) : CPropertyPage(kTemplate, kTitle), dialog_(dialog) {}

void CInfoPage::BuildControls() {
    auto* heading = new QLabel("TLX Professional Digital Cameras", this);
    heading->setGeometry(DluX(10), DluY(8), DluX(300), DluY(12));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* picture = new ClickablePicture(this);
    picture->setGeometry(DluX(10), DluY(26), 128, 128);
    picture->onClick = [this](Qt::KeyboardModifiers modifiers) {
        Guarded("OnPictureClicked", [&] { OnPictureClicked((modifiers & Qt::ControlModifier) != 0); });
    };
    RegisterItem(kPicture, picture);

    struct Row {
        const char* label;
        int id;
        int top;
    };
    const int left = DluX(110);
    for (const Row& row : {Row{"Model:", kModel, 28}, Row{"Firmware Version:", kFirmware, 42}}) {
        auto* label = new QLabel(row.label, this);
        label->setGeometry(left, DluY(row.top), DluX(70), DluY(10));
        auto* value = MakeDataText(this);
        value->setGeometry(left + DluX(72), DluY(row.top), DluX(220), DluY(10));
        RegisterItem(row.id, value);
    }
    auto* notice = new QLabel(this);
    notice->setWordWrap(true);
    notice->setGeometry(left, DluY(56), DluX(300), DluY(30));
    RegisterItem(kNotice, notice);
    auto* download = new QPushButton("&Download TLX Firmware", this);
    download->setDefault(true);
    download->setGeometry(left, DluY(88), DluX(100), DluY(14));
    connect(download, &QPushButton::clicked, this,
            [this] { Guarded("OnDownloadFirmware", [&] { OnDownloadFirmware(); }); });
    RegisterItem(kDownload, download);

    auto* clockGroup = new QGroupBox("Camera Clock", this);
    clockGroup->setGeometry(left, DluY(108), DluX(300), DluY(44));
    auto* clock = MakeDataText(this);
    clock->setGeometry(left + DluX(8), DluY(120), DluX(284), DluY(10));
    RegisterItem(kClock, clock);
    auto* synchronize = new QPushButton("&Synchronize With Computer", this);
    synchronize->setGeometry(left + DluX(8), DluY(133), DluX(120), DluY(14));
    connect(synchronize, &QPushButton::clicked, this, [this] { Guarded("OnSynchronize", [&] { OnSynchronize(); }); });
    RegisterItem(kSynchronize, synchronize);

    auto* performance = new QGroupBox("Capture Performance", this);
    performance->setGeometry(DluX(10), DluY(158), DluX(400), DluY(74));
    performance->hide();
    RegisterItem(kPerformanceGroup, performance);
    const Row figures[] = {{"Files Copied:", kFilesCopied, 168},
                           {"Raw Rate:", kRawRate, 180},
                           {"Elapsed Time:", kElapsedTime, 192},
                           {"Transfer Time:", kTransferTime, 204},
                           {"Effective Rate:", kEffectiveRate, 216}};
    const int labelIds[] = {kLabelFilesCopied, kLabelRawRate, kLabelElapsedTime, kLabelTransferTime,
                            kLabelEffectiveRate};
    for (size_t i = 0; i < std::size(figures); ++i) {
        auto* label = new QLabel(figures[i].label, this);
        label->setGeometry(DluX(18), DluY(figures[i].top), DluX(70), DluY(10));
        label->hide();
        RegisterItem(labelIds[i], label);
        auto* value = new QLabel(this);
        value->setGeometry(DluX(90), DluY(figures[i].top), DluX(90), DluY(10));
        value->hide();
        RegisterItem(figures[i].id, value);
    }
    auto* explanation = new QLabel(this);
    explanation->setWordWrap(true);
    explanation->setGeometry(DluX(190), DluY(168), DluX(212), DluY(40));
    explanation->hide();
    RegisterItem(kExplanation, explanation);
    auto* reset = new QPushButton("Reset", this);
    reset->setGeometry(DluX(190), DluY(212), DluX(50), DluY(14));
    reset->hide();
    connect(reset, &QPushButton::clicked, this, [this] { Guarded("OnReset", [&] { OnReset(); }); });
    RegisterItem(kReset, reset);
}

void CInfoPage::resizeEvent(QResizeEvent* event) {
    CPropertyPage::resizeEvent(event);
    if (HasWindow()) resizer_.Resize(this);
}

void CInfoPage::DoDataExchange(CDataExchange& dx) {
    DdxText(dx, kClock, clockText_);
    DdxText(dx, kFirmware, firmwareText_);
    DdxText(dx, kModel, model_);
    DdxText(dx, kNotice, noticeText_);
}

bool CInfoPage::OnInitDialog() {
    TranslateWindowTexts(this);
    UpdateCameraInfo();
    UpdateData(false);
    return true;
}

void CInfoPage::OnCameraChanged() {
    if (!HasWindow()) return;
    UpdateCameraInfo();
    UpdateData(false);
}

void CInfoPage::UpdateCameraInfo() {
    KillTimer(kRefreshTimer);
    try {
        const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera();
        if (camera) {
            const std::string model = camera->GetModelName();
            if (model != model_) {
                model_ = model;
                if (const int picture = ModelPictureFor(model); picture != 0) {
                    pictureId_ = picture;
                    if (auto* label = Item<QLabel>(kPicture)) label->setPixmap(UiArt::ModelPicture(picture));
                }
            }
            firmwareText_ = camera->GetFirmwareVersion();
            const bool recommended = camera->IsFirmwareUpdateRecommended();
            if (recommended) noticeText_ = LoadEnglishString(kFirmwareNotice);
            ShowDlgItem(kNotice, recommended);
            std::string clock;
            if (CameraClockText(camera->GetTime(), clock)) clockText_ = clock;
        }
    } catch (const OrxErrp&) {
        // The page keeps the texts it had.
    }
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
}

void CInfoPage::OnTimer(uint32_t id) {
    if (dialog_.GetCameraCount() < 1) {
        // The next camera's picture is chosen anew.
        model_.clear();
        return;
    }
    if (id != kRefreshTimer || !dialog_.IsInFront(*this)) return;
    UpdateCameraInfo();
    UpdateData(false);
}

void CInfoPage::OnSynchronize() {
    EnableDlgItem(kSynchronize, false);
    KillTimer(kRefreshTimer);
    try {
        // The computer's local wall-clock fields, counted as if they were UTC.
        const std::time_t now = std::time_t(Platform::WallSeconds());
        std::tm local{};
        localtime_r(&now, &local);
        const int64_t value = int64_t{timegm(&local)};
        if (const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera()) camera->SetTime(int32_t(value));
        UpdateCameraInfo();
    } catch (...) {
        PictavelCore::LogEndedError("CInfoPage::OnSynchronize", "the camera keeps its clock");
    }
    UpdateData(false);
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
    EnableDlgItem(kSynchronize, true);
}

void CInfoPage::ShowFigures() {
    const AppContext* app = AppContext::Current();
    if (app == nullptr) return;
    SetDlgItemText(kFilesCopied, app->filesCopiedText);
    SetDlgItemText(kRawRate, app->rawRateText);
    SetDlgItemText(kElapsedTime, app->elapsedTimeText);
    SetDlgItemText(kTransferTime, app->transferTimeText);
    SetDlgItemText(kEffectiveRate, app->effectiveRateText);
}

void CInfoPage::OnPictureClicked(bool ctrlHeld) {
    const std::string explanation = LoadEnglishString(kPerformanceExplanation);
    if (!ctrlHeld) return;
    for (int id : {kPerformanceGroup, kLabelEffectiveRate, kLabelElapsedTime, kLabelRawRate, kLabelTransferTime,
                   kLabelFilesCopied, kExplanation}) {
        ShowDlgItem(id, true);
    }
    SetDlgItemText(kExplanation, explanation);
    if (AppContext* app = AppContext::Current()) app->RefreshStatistics();
    for (int id : {kFilesCopied, kRawRate, kElapsedTime, kTransferTime, kEffectiveRate, kReset}) ShowDlgItem(id, true);
    ShowFigures();
}

void CInfoPage::OnReset() {
    if (AppContext* app = AppContext::Current()) app->ResetStatistics();
    ShowFigures();
}

void CInfoPage::OnDownloadFirmware() { Shell::Current().OpenUrl(LoadUIString(kFirmwarePage)); }

}  // namespace TethrixUi
