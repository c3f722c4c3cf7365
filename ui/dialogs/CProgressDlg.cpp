#include "ui/dialogs/CProgressDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cstdio>

#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr int kBar = 1003;
constexpr int kPercentStatic = 1004;
constexpr int kDefaultCaption = 102;

}  // namespace

CProgressDlg::CProgressDlg(int captionId)
    : CDialog(kTemplate), captionId_(captionId == 0 ? kDefaultCaption : captionId) {}

CProgressDlg::~CProgressDlg() {
    if (HasWindow()) DestroyWindow();
}

void CProgressDlg::BuildControls() {
    setFixedSize(DluX(200), DluY(58));
    auto* bar = new QProgressBar(this);
    bar->setTextVisible(false);
    bar->setGeometry(DluX(8), DluY(10), DluX(150), DluY(12));
    RegisterItem(kBar, bar);
    auto* percent = new QLabel(" 0 %", this);
    percent->setGeometry(DluX(162), DluY(10), DluX(30), DluY(12));
    RegisterItem(kPercentStatic, percent);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(DluX(75), DluY(34), DluX(50), DluY(14));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    RegisterItem(IDCANCEL, cancel);
}

bool CProgressDlg::OnInitDialog() {
    auto* bar = Item<QProgressBar>(kBar);
    bar->setRange(minimum_, maximum_);
    bar->setValue(minimum_);
    setWindowTitle(QString::fromStdString(LoadUIString(captionId_)));
    TranslateWindowTexts(this);
    return true;
}

bool CProgressDlg::Open(QWidget* parent, bool withCancel) {
    owner_.Take(parent);
    if (!CreateModeless(parent)) {
        owner_.Give();
        return false;
    }
    ShowDlgItem(IDCANCEL, withCancel);
    CentreOnMainWindow(*this);
    return true;
}

bool CProgressDlg::OnProgress(int percent) {
    if (cancelled_) {
        if (HasWindow()) DestroyWindow();
        return false;
    }
    SetPosition(percent);
    return true;
}

void CProgressDlg::SetPosition(int value) {
    QCoreApplication::processEvents();
    if (!HasWindow()) return;
    Item<QProgressBar>(kBar)->setValue(value);
    UpdatePercentText(value);
}

std::string CProgressDlg::PercentText(int value, int minimum, int maximum) {
    const int range = maximum - minimum;
    const int percent = range == 0 ? 0 : (value - minimum) * 100 / range;
    char text[32];
    std::snprintf(text, sizeof(text), "%d%c", percent == 100 ? percent : percent % 100, '%');
    return text;
}

void CProgressDlg::UpdatePercentText(int value) {
    const std::string text = PercentText(value, minimum_, maximum_);
    if (GetDlgItemText(kPercentStatic) != text) SetDlgItemText(kPercentStatic, text);
}

void CProgressDlg::DestroyWindow() {
    owner_.Give();
    CDialog::DestroyWindow();
}

}  // namespace TethrixUi
