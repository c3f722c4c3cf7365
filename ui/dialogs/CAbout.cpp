#include "ui/dialogs/CAbout.h"

#include <QLabel>
#include <QPushButton>

#include "ui/resources/StringTable.h"
#include "ui/resources/UiArt.h"

namespace TethrixUi {

namespace {

constexpr int kVersionText = 60111;
constexpr int kBuildNumber = 60112;

}  // namespace

CAbout::CAbout(QWidget* parent) : CDialog(kTemplate, parent) {}

void CAbout::BuildControls() {
    setFixedSize(420, 290);
    auto* button = new QPushButton(this);
    button->setGeometry(10, 10, 400, 244);
    button->setIconSize(QSize(400, 240));
    button->setFlat(true);
    connect(button, &QPushButton::clicked, this, [this] { EndDialog(IDOK); });
    RegisterItem(IDOK, button);
    auto* version = new QLabel(this);
    version->setAlignment(Qt::AlignCenter);
    version->setGeometry(10, 260, 400, 20);
    RegisterItem(kVersion, version);
}

std::string CAbout::VersionText() {
    std::string text = LoadUIString(kVersionText);
    const std::string build = LoadEnglishString(kBuildNumber);
    for (size_t at = text.find('^'); at != std::string::npos; at = text.find('^', at + build.size())) {
        text.replace(at, 1, build);
    }
    return text;
}

bool CAbout::OnInitDialog() {
    SetDlgItemText(kVersion, VersionText());
    Item<QPushButton>(IDOK)->setIcon(QIcon(UiArt::Picture193()));
    return true;
}

}  // namespace TethrixUi
