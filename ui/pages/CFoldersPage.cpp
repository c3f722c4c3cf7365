#include "ui/pages/CFoldersPage.h"

#include <QLabel>
#include <QPushButton>

#include "ui/app/StringTable.h"
#include "ui/mfc/CDialog.h"

namespace tethrix::ui {

CFoldersPage::CFoldersPage(CTethrixDlg& dialog) : CPropertyPage(132, kTitle), dialog_(dialog) {}

CFoldersPage::~CFoldersPage() {
    // A camera never owns its listeners: leave none behind that is about to go.
    if (listeningOn_) listeningOn_->RemoveCameraEventCB(this);
}

void CFoldersPage::BuildControls() {
    auto* folder = new QLabel(this);
    folder->setGeometry(DluX(8), DluY(8), DluX(300), DluY(10));
    folder->hide();
    RegisterItem(kCurrentFolderText, folder);
    auto* shootTo = new QPushButton(this);
    shootTo->setGeometry(DluX(8), DluY(22), DluX(80), DluY(14));
    shootTo->hide();
    RegisterItem(kShootToButton, shootTo);
}

void CFoldersPage::MoveCameraListener(const OrxRef<TethrixCore::Camera>& from, const OrxRef<TethrixCore::Camera>& to) {
    if (from) from->RemoveCameraEventCB(this);
    if (listeningOn_ && listeningOn_ != to) listeningOn_->RemoveCameraEventCB(this);
    listeningOn_ = to;
    if (to) to->AddCameraEventCB(this);
}

void CFoldersPage::ShowShootToControls() {
    // Until a folder is chosen the button names none.
    QString text = QString::fromStdString(LoadUIString(kShootToText));
    SetDlgItemText(kShootToButton, text.replace("%s", QString()).toStdString());
    ShowDlgItem(kCurrentFolderText, true);
    ShowDlgItem(kShootToButton, true);
}

}  // namespace tethrix::ui
