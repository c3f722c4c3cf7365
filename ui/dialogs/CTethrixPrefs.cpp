#include "ui/dialogs/CTethrixPrefs.h"

#include <QPushButton>

#include "ui/app/StringTable.h"

namespace tethrix::ui {

CTethrixPrefs::CTethrixPrefs(QWidget* parent) : CDialog(kTemplate, parent) {}

void CTethrixPrefs::BuildControls() {
    setWindowTitle("Preferences");
    setFixedSize(DluX(240), DluY(150));
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(DluX(130), DluY(128), DluX(50), DluY(14));
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    RegisterItem(IDOK, ok);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(DluX(184), DluY(128), DluX(50), DluY(14));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    RegisterItem(IDCANCEL, cancel);
}

bool CTethrixPrefs::OnInitDialog() {
    TranslateWindowTexts(this);
    return true;
}

}  // namespace tethrix::ui
