#include "ui/dialogs/CSaveMsgDlg.h"

#include <QPushButton>

namespace TethrixUi {

// Until answered, and on a bare Enter, the copy stops: nothing is replaced unasked.
CSaveMsgDlg::CSaveMsgDlg(QWidget* parent) : CFileExistsMsgDlg(kTemplate, parent) { choice_ = kStop; }

void CSaveMsgDlg::BuildControls() {
    BuildFrame(272, 89);
    constexpr int kRow = 67;
    AddAnswerButton(kReplaceButton, "&Replace", 8, kRow, kReplace);
    AddAnswerButton(kReplaceAllButton, "Replace A&ll", 74, kRow, kReplaceAll);
    AddSaveAsButton(140, kRow);
    auto* stop = new QPushButton("&Stop", this);
    stop->setDefault(true);
    stop->setGeometry(DluX(206), DluY(kRow), DluX(58), DluY(14));
    connect(stop, &QPushButton::clicked, this, [this] { OnCancel(); });
    RegisterItem(kStopButton, stop);
}

void CSaveMsgDlg::OnCancel() {
    choice_ = kStop;
    CFileExistsMsgDlg::OnCancel();
}

}  // namespace TethrixUi
