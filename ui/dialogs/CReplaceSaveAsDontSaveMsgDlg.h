#pragma once
// "File Already Exists" for one capture: Replace, Save As... or Don't Save. Dismissing the
// question (Escape, the close box) keeps the existing file: it answers Don't Save.
#include "ui/dialogs/CFileExistsMsgDlg.h"

namespace TethrixUi {

class CReplaceSaveAsDontSaveMsgDlg : public CFileExistsMsgDlg {
public:
    explicit CReplaceSaveAsDontSaveMsgDlg(QWidget* parent = nullptr);
    void OnCancel() override;

    static constexpr int kTemplate = 1125;
    static constexpr int kReplaceButton = 1096;
    static constexpr int kDontSaveButton = 1015;

protected:
    void BuildControls() override;
};

}  // namespace TethrixUi
