#include "ui/dialogs/CModelessMsgBox.h"

#include <QCoreApplication>
#include <QPushButton>

#include <utility>

#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/UiArt.h"

namespace TethrixUi {

namespace {

constexpr int kAnimation = 1035;
constexpr int kTextStatic = 1059;
constexpr uint32_t kAnimationPeriodMs = 100;

}  // namespace

CModelessMsgBox::CModelessMsgBox(int textId) : CDialog(kTemplate), textId_(textId) {}

CModelessMsgBox::~CModelessMsgBox() {
    if (HasWindow()) DestroyWindow();
}

void CModelessMsgBox::BuildControls() {
    setFixedSize(DluX(186), DluY(70));
    auto* animation = new QLabel(this);
    animation->setGeometry(DluX(8), DluY(8), 48, 48);
    RegisterItem(kAnimation, animation);
    auto* text = new QLabel(this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setGeometry(DluX(48), DluY(8), DluX(130), DluY(32));
    RegisterItem(kTextStatic, text);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(DluX(68), DluY(48), DluX(50), DluY(14));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    RegisterItem(IDCANCEL, cancel);
}

bool CModelessMsgBox::OnInitDialog() {
    TranslateWindowTexts(this);
    Item<QLabel>(kAnimation)->setPixmap(UiArt::BusyFrame(0));
    SetTimer(kAnimationTimer, kAnimationPeriodMs);
    setWindowTitle(QString::fromStdString(LoadUIString(kAppTitle)));
    text_ = LoadUIString(textId_);
    SetDlgItemText(kTextStatic, text_);
    return true;
}

void CModelessMsgBox::OnTimer(uint32_t id) {
    if (id != kAnimationTimer || !HasWindow()) return;
    frame_ = (frame_ + 1) % UiArt::kBusyFrames;
    Item<QLabel>(kAnimation)->setPixmap(UiArt::BusyFrame(frame_));
}

bool CModelessMsgBox::Open(QWidget* parent, bool withCancel) {
    owner_.Take(parent);
    if (!CreateModeless(parent)) {
        owner_.Give();
        return false;
    }
    ShowDlgItem(IDCANCEL, withCancel);
    CentreOnMainWindow(*this);
    return true;
}

bool CModelessMsgBox::PumpAndCheckCancel() {
    QCoreApplication::processEvents();
    return std::exchange(cancelled_, false);
}

void CModelessMsgBox::DestroyWindow() {
    owner_.Give();
    KillTimer(kAnimationTimer);
    CDialog::DestroyWindow();
}

}  // namespace TethrixUi
