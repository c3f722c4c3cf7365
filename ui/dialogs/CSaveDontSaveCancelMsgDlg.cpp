#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/app/SharedStringIds.h"
#include "ui/app/StringTable.h"
#include "ui/app/TextFormat.h"
#include "ui/resources/UiArt.h"

namespace tethrix::ui {

namespace {

constexpr int kQuestion = 60117;
constexpr int kQuestionWidth = 250;
constexpr int kQuestionHeight = 70;
constexpr int kAnswerRow = 48;
constexpr int kAnswerWidth = 64;
constexpr int kAnswerHeight = 14;

}  // namespace

CSaveDontSaveCancelMsgDlg::CSaveDontSaveCancelMsgDlg(QWidget* parent) : CDialog(kTemplate, parent) {}

void CSaveDontSaveCancelMsgDlg::SetFileName(const std::string& fileName) {
    text_ = FormatText(LoadUIString(kQuestion).c_str(), fileName.c_str());
}

void CSaveDontSaveCancelMsgDlg::BuildControls() {
    setFixedSize(DluX(kQuestionWidth), DluY(kQuestionHeight));
    auto* icon = new QLabel(this);
    icon->setPixmap(UiArt::Icon132());
    icon->setGeometry(DluX(8), DluY(8), 32, 32);
    RegisterItem(kIcon, icon);
    auto* message = new QLabel(this);
    message->setWordWrap(true);
    message->setGeometry(DluX(36), DluY(8), DluX(kQuestionWidth - 44), DluY(kQuestionHeight - 34));
    RegisterItem(kMessage, message);
    AddAnswerButton(kSaveButton, "&Save", 40, kSave, true);
    AddAnswerButton(kDontSaveButton, "&Don't Save", 110, kDontSave, false);
    AddAnswerButton(kCancelButton, "Cancel", 180, kCancel, false);
}

void CSaveDontSaveCancelMsgDlg::AddAnswerButton(int id, const char* text, int x, int answer, bool isDefault) {
    auto* button = new QPushButton(text, this);
    // Enter answers only the default button, Save.
    button->setAutoDefault(isDefault);
    button->setDefault(isDefault);
    button->setGeometry(DluX(x), DluY(kAnswerRow), DluX(kAnswerWidth), DluY(kAnswerHeight));
    connect(button, &QPushButton::clicked, this, [this, answer] { EndDialog(answer); });
    RegisterItem(id, button);
}

bool CSaveDontSaveCancelMsgDlg::OnInitDialog() {
    TranslateWindowTexts(this);
    setWindowTitle(QString::fromStdString(LoadUIString(kAppTitle)));
    SetDlgItemText(kMessage, text_);
    return true;
}

int AskToSaveCapture(QWidget* parent, const std::string& fileName) {
    CSaveDontSaveCancelMsgDlg question(parent);
    question.SetFileName(fileName);
    const int answer = question.DoModal();
    return answer == CSaveDontSaveCancelMsgDlg::kSave || answer == CSaveDontSaveCancelMsgDlg::kDontSave
               ? answer
               : CSaveDontSaveCancelMsgDlg::kCancel;
}

}  // namespace tethrix::ui
