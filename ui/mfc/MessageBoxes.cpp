#include "ui/mfc/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "ui/mfc/InstalledService.h"
#include "ui/mfc/WidgetMessageBoxes.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::kStop:
            return QMessageBox::Critical;
        case MessageIcon::kWarning:
            return QMessageBox::Warning;
        case MessageIcon::kInformation:
            return QMessageBox::Information;
        case MessageIcon::kNone:
            break;
    }
    return QMessageBox::NoIcon;
}

std::string& Title() {
    static std::string title = "TLX Tethrix";
    return title;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& caption, const std::string& text, MessageIcon icon,
                                            QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(ToQt(icon), QString::fromStdString(caption), QString::fromStdString(text),
                                             QMessageBox::Ok, parent);
    box->button(QMessageBox::Ok)->setText(QString::fromStdString(TranslateUIText("OK")));
    return box;
}

MessageBoxes& MessageBoxes::Current() {
    if (MessageBoxes* installed = InstalledService<MessageBoxes>()) return *installed;
    static WidgetMessageBoxes widgetBoxes;
    return widgetBoxes;
}

MessageBoxes* MessageBoxes::Install(MessageBoxes* boxes) { return InstallService(boxes); }

const std::string& AppTitle() { return Title(); }

void SetAppTitle(const std::string& title) { Title() = title; }

int AfxMessageBox(const std::string& text, MessageIcon icon) {
    return MessageBoxes::Current().Show(AppTitle(), text, icon);
}

}  // namespace TethrixUi
