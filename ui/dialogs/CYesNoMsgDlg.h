#pragma once
// The Warning dialog that recommends a firmware update: Download opens the firmware page and
// leaves the dialog open; OK ends it.
#include <string>

#include "ui/mfc/CDialog.h"

namespace TethrixUi {

class CYesNoMsgDlg : public CDialog {
public:
    explicit CYesNoMsgDlg(QWidget* parent = nullptr);
    void SetText(const std::string& text) { text_ = text; }
    const std::string& Text() const { return text_; }
    bool OnInitDialog() override;
    void OnDownloadFirmware();

    static constexpr int kTemplate = 1124;
    static constexpr int kDownload = 1099;
    static constexpr int kOk = 1100;
    static constexpr int kMessage = 1101;

protected:
    void BuildControls() override;

private:
    std::string text_;
};

}  // namespace TethrixUi
