#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"

namespace tethrix::ui {

CReplaceSaveAsDontSaveMsgDlg::CReplaceSaveAsDontSaveMsgDlg(QWidget* parent) : CFileExistsMsgDlg(kTemplate, parent) {}

void CReplaceSaveAsDontSaveMsgDlg::BuildControls() {
    BuildFrame(272, 70);
    constexpr int kRow = 48;
    AddAnswerButton(kReplaceButton, "&Replace", 40, kRow, kReplace, true);
    AddSaveAsButton(106, kRow);
    AddAnswerButton(kDontSaveButton, "&Don't Save", 172, kRow, kDontSave);
}

void CReplaceSaveAsDontSaveMsgDlg::OnCancel() {
    choice_ = kDontSave;
    CFileExistsMsgDlg::OnCancel();
}

}  // namespace tethrix::ui
