#include "ui/services/HelpViewer.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

#include "platform/SystemFolders.h"
#include "ui/mfc/InstalledService.h"

namespace tethrix::ui {

namespace {

class BrowserHelpViewer final : public HelpViewer {
public:
    void ShowTopic() override { Show(QString()); }
    void ShowContext(uint32_t id) override { Show(QString("ctx%1").arg(id)); }
    void Quit() override { browser_.reset(); }

private:
    void Show(const QString& anchor) {
        const QFileInfo file(QString::fromStdString(HelpFile()));
        if (!file.isFile()) return;
        if (!browser_) {
            browser_ = std::make_unique<QTextBrowser>();
            browser_->resize(640, 480);
            browser_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
        }
        browser_->setWindowTitle(browser_->documentTitle());
        if (!anchor.isEmpty() && browser_->toHtml().contains("name=\"" + anchor + "\"")) {
            browser_->scrollToAnchor(anchor);
        } else {
            browser_->moveCursor(QTextCursor::Start);
        }
        browser_->show();
        browser_->raise();
    }

    std::unique_ptr<QTextBrowser> browser_;
};

}  // namespace

std::string HelpViewer::HelpFile() { return platform::ProgramFolder() + "/help/index.html"; }

HelpViewer& HelpViewer::Current() {
    if (HelpViewer* installed = InstalledService<HelpViewer>()) return *installed;
    static BrowserHelpViewer browser;
    return browser;
}

HelpViewer* HelpViewer::Install(HelpViewer* viewer) {
    return InstallService(viewer);
}

}  // namespace tethrix::ui
