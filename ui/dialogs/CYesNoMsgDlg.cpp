#include "ui/dialogs/CYesNoMsgDlg.h"

#include <QPushButton>

#include "ui/dialogs/MessageFrame.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/services/Shell.h"

namespace TethrixUi {

namespace {

constexpr int kIcon = 132;

}  // namespace

CYesNoMsgDlg::CYesNoMsgDlg(QWidget* parent) : CDialog(kTemplate, parent) {}

void CYesNoMsgDlg::BuildControls() {
    setWindowTitle("Warning");
    BuildMessageFrame(*this, 260, 96, kIcon, kMessage);
    auto* download = new QPushButton("&Download TLX Firmware", this);
    download->setDefault(true);
    download->setGeometry(DluX(60), DluY(72), DluX(100), DluY(14));
    connect(download, &QPushButton::clicked, this,
            [this] { Guarded("OnDownloadFirmware", [&] { OnDownloadFirmware(); }); });
    RegisterItem(kDownload, download);
    auto* ok = new QPushButton("&OK", this);
    ok->setGeometry(DluX(170), DluY(72), DluX(50), DluY(14));
    connect(ok, &QPushButton::clicked, this, [this] { EndDialog(IDOK); });
    RegisterItem(kOk, ok);
}

bool CYesNoMsgDlg::OnInitDialog() {
    TranslateWindowTexts(this);
    SetDlgItemText(kMessage, text_);
    return true;
}

void CYesNoMsgDlg::OnDownloadFirmware() { Shell::Current().OpenUrl(LoadUIString(kFirmwarePage)); }

}  // namespace TethrixUi
