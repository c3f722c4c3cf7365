#include "ui/services/Shell.h"

#include <QDesktopServices>
#include <QUrl>

#include "ui/mfc/InstalledService.h"

namespace TethrixUi {

namespace {

class DesktopShell final : public Shell {
public:
    void OpenUrl(const std::string& url) override { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }
};

}  // namespace

Shell& Shell::Current() {
    if (Shell* installed = InstalledService<Shell>()) return *installed;
    static DesktopShell desktop;
    return desktop;
}

Shell* Shell::Install(Shell* shell) { return InstallService(shell); }

}  // namespace TethrixUi
