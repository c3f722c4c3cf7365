#include "ui/mfc/HelpViewer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include "platform/folders/SystemFolders.h"
#include "ui/mfc/HelpViewerWindow.h"
#include "ui/mfc/InstalledService.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

// The help page, relative to the program's folder; each language names its own.
constexpr int kHelpPage = 60116;

class BrowserHelpViewer final : public HelpViewer {
public:
    ~BrowserHelpViewer() override {
        // Past the application's end the window is the system's to take back.
        if (QCoreApplication::instance() != nullptr) delete window_;
    }
    void ShowTopic() override { Show(QString()); }
    void ShowContext(uint32_t id) override { Show(QString("ctx%1").arg(id)); }
    void Quit() override { delete window_; }

private:
    void Show(const QString& anchor) {
        const QFileInfo file(QString::fromStdString(HelpFile()));
        if (!file.isFile()) return;
        if (window_ == nullptr) window_ = new HelpViewerWindow;
        window_->Open(file.absoluteFilePath(), anchor);
    }

    QPointer<HelpViewerWindow> window_;
};

}  // namespace

std::string HelpViewer::HelpFile() {
    const std::string folder = Platform::ProgramFolder() + "/";
    const std::string translated = folder + LoadUIString(kHelpPage);
    if (QFileInfo(QString::fromStdString(translated)).isFile()) return translated;
    return folder + LoadEnglishString(kHelpPage);
}

HelpViewer& HelpViewer::Current() {
    if (HelpViewer* installed = InstalledService<HelpViewer>()) return *installed;
    static BrowserHelpViewer browser;
    return browser;
}

HelpViewer* HelpViewer::Install(HelpViewer* viewer) { return InstallService(viewer); }

}  // namespace TethrixUi
