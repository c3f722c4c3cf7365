#include "ui/dialogs/CSaveMsgDlg.h"

#include <QPushButton>

namespace tethrix::ui {

CSaveMsgDlg::CSaveMsgDlg(QWidget* parent) : CFileExistsMsgDlg(kTemplate, parent) {}

void CSaveMsgDlg::BuildControls() {
    BuildFrame(272, 89);
    constexpr int kRow = 67;
    AddAnswerButton(kReplaceButton, "&Replace", 8, kRow, kReplace, true);
    AddAnswerButton(kReplaceAllButton, "Replace A&ll", 74, kRow, kReplaceAll);
    AddSaveAsButton(140, kRow);
    auto* stop = new QPushButton("&Stop", this);
    stop->setAutoDefault(false);
    stop->setGeometry(DluX(206), DluY(kRow), DluX(58), DluY(14));
    connect(stop, &QPushButton::clicked, this, [this] { OnCancel(); });
    RegisterItem(kStopButton, stop);
}

void CSaveMsgDlg::OnCancel() {
    choice_ = kStop;
    CFileExistsMsgDlg::OnCancel();
}

}  // namespace tethrix::ui
