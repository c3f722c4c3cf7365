#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"

#include <QPushButton>

#include "ui/dialogs/MessageFrame.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace TethrixUi {

namespace {

constexpr int kQuestion = 60117;
constexpr int kQuestionWidth = 250;
constexpr int kQuestionHeight = 70;
constexpr int kAnswerRow = 48;
constexpr int kAnswerWidth = 64;

}  // namespace

CSaveDontSaveCancelMsgDlg::CSaveDontSaveCancelMsgDlg(QWidget* parent) : CDialog(kTemplate, parent) {}

void CSaveDontSaveCancelMsgDlg::SetFileName(const std::string& fileName) {
    text_ = FormatText(LoadUIString(kQuestion).c_str(), fileName.c_str());
}

void CSaveDontSaveCancelMsgDlg::BuildControls() {
    BuildMessageFrame(*this, kQuestionWidth, kQuestionHeight, kIcon, kMessage);
    // Enter answers Save.
    AddAnswer(kSaveButton, "&Save", 40, kSave, true);
    AddAnswer(kDontSaveButton, "&Don't Save", 110, kDontSave, false);
    AddAnswer(kCancelButton, "Cancel", 180, kCancel, false);
}

void CSaveDontSaveCancelMsgDlg::AddAnswer(int id, const char* text, int x, int answer, bool isDefault) {
    QPushButton* button = AddAnswerButton(*this, id, text, x, kAnswerRow, kAnswerWidth, isDefault);
    connect(button, &QPushButton::clicked, this, [this, answer] { EndDialog(answer); });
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

}  // namespace TethrixUi
