#include "ui/services/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace tethrix::ui {

namespace {

class DesktopShell final : public Shell {
public:
    void OpenUrl(const std::string& url) override { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }
};

Shell*& Installed() {
    static Shell* shell = nullptr;
    return shell;
}

}  // namespace

Shell& Shell::Current() {
    if (Installed() != nullptr) return *Installed();
    static DesktopShell desktop;
    return desktop;
}

Shell* Shell::Install(Shell* shell) {
    Shell* previous = Installed();
    Installed() = shell;
    return previous;
}

}  // namespace tethrix::ui
