#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"

namespace TethrixUi {

// Until answered, and on a bare Enter, the capture is not saved over the file: its picture
// stays where it is.
CReplaceSaveAsDontSaveMsgDlg::CReplaceSaveAsDontSaveMsgDlg(QWidget* parent) : CFileExistsMsgDlg(kTemplate, parent) {
    choice_ = kDontSave;
}

void CReplaceSaveAsDontSaveMsgDlg::BuildControls() {
    BuildFrame(272, 70);
    constexpr int kRow = 48;
    AddAnswerButton(kReplaceButton, "&Replace", 40, kRow, kReplace);
    AddSaveAsButton(106, kRow);
    AddAnswerButton(kDontSaveButton, "&Don't Save", 172, kRow, kDontSave, true);
}

void CReplaceSaveAsDontSaveMsgDlg::OnCancel() {
    choice_ = kDontSave;
    CFileExistsMsgDlg::OnCancel();
}

}  // namespace TethrixUi
