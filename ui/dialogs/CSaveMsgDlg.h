#pragma once
// "File Already Exists" while copying several images: Replace, Replace All, Save As... or
// Stop (also Escape and the close box).
#include "ui/dialogs/CFileExistsMsgDlg.h"

namespace TethrixUi {

class CSaveMsgDlg : public CFileExistsMsgDlg {
public:
    explicit CSaveMsgDlg(QWidget* parent = nullptr);
    void OnCancel() override;

    static constexpr int kTemplate = 134;
    static constexpr int kReplaceButton = 1098;
    static constexpr int kReplaceAllButton = 1014;
    static constexpr int kStopButton = 2;

protected:
    void BuildControls() override;
};

}  // namespace TethrixUi
