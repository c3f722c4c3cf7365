#include "ui/app/CSplashScreenDlg.h"

#include <QLabel>
#include <QMouseEvent>

#include <utility>

#include "foundation/TranslationTable.h"
#include "platform/folders/SystemFolders.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/QtTranslations.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/UiArt.h"

namespace TethrixUi {

namespace {

constexpr int kPicture = 1093;
constexpr uint32_t kSplashMs = 1000;
constexpr int kTethrixNotInstalled = 60025;
constexpr int32_t kDefaultColumn = 3;

struct LanguageColumn {
    int id;
    int32_t column;
};
constexpr LanguageColumn kLanguages[] = {
    {60096, 3}, {60097, 4},  {60098, 5},  {60099, 6},  {60100, 7},    {60101, 8},
    {60102, 9}, {60103, 10}, {60104, 11}, {60114, 12}, {60105, 9999},
};

}  // namespace

std::string& CSplashScreenDlg::TranslationFolder() {
    static std::string folder;
    return folder;
}

CSplashScreenDlg::CSplashScreenDlg() : CDialog(kTemplate) { setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint); }

void CSplashScreenDlg::BuildControls() {
    const QPixmap picture = UiArt::Picture193();
    setFixedSize(picture.size() + QSize(2, 2));
    setStyleSheet("CSplashScreenDlg { border: 1px solid black; }");
    auto* label = new QLabel(this);
    label->setPixmap(picture);
    label->setGeometry(1, 1, picture.width(), picture.height());
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    RegisterItem(kPicture, label);
}

bool CSplashScreenDlg::OnInitDialog() {
    SetTimer(kTimer, kSplashMs);
    if (work_) SetTimer(kWorkTimer, kWorkDelayMs);
    return true;
}

void CSplashScreenDlg::OnTimer(uint32_t id) {
    if (id == kWorkTimer) {
        RunWork();
        return;
    }
    Finish();
}

void CSplashScreenDlg::RunWork() {
    KillTimer(kWorkTimer);
    if (!work_) return;
    const std::function<void()> work = std::move(work_);
    work_ = nullptr;
    Guarded("CSplashScreenDlg::RunWork", work);
}

void CSplashScreenDlg::mousePressEvent(QMouseEvent* event) {
    CDialog::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) Guarded("CSplashScreenDlg::OnLButtonDown", [&] { Finish(); });
}

void CSplashScreenDlg::Finish() {
    KillTimer(kTimer);
    if (IsEnded()) return;
    RunWork();
    if (!languageTried_) LoadUILanguage();
    EndDialog(IDOK);
}

int32_t CSplashScreenDlg::ColumnForLanguage(const std::string& language) {
    for (const LanguageColumn& entry : kLanguages) {
        if (language == LoadEnglishString(entry.id)) return entry.column;
    }
    return kDefaultColumn;
}

std::string CSplashScreenDlg::TranslationFile() {
    const std::string folder = TranslationFolder().empty() ? Platform::ProgramFolder() : TranslationFolder();
    return folder + "/TethrixUIStrings.u16";
}

bool CSplashScreenDlg::LoadUILanguage() {
    languageTried_ = true;
    try {
        std::string language;
        ProfileItemManager().GetString(kLanguage, language);
        PictavelCore::LoadStringTable(PictavelCore::FilePathSpec(TranslationFile()), ColumnForLanguage(language));
        loaded_ = true;
        // Qt's own dialogs speak the language too, where the system has Qt's translation of it.
        QtTranslations::LoadForUILanguage();
    } catch (...) {
        loaded_ = false;
        AfxMessageBox(LoadEnglishString(kTethrixNotInstalled), MessageIcon::kStop);
    }
    return loaded_;
}

}  // namespace TethrixUi
