#include "ui/mfc/HelpViewerWindow.h"

#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QUrl>
#include <QVBoxLayout>

namespace TethrixUi {

namespace {

constexpr int kHelpWidth = 720;
constexpr int kHelpHeight = 560;

}  // namespace

HelpViewerWindow::HelpViewerWindow() : QWidget(nullptr, Qt::Window), browser_(new QTextBrowser(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    browser_->setOpenExternalLinks(false);
    resize(kHelpWidth, kHelpHeight);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        setWindowTitle(browser_->documentTitle());
        PadPageEnd();
    });
}

void HelpViewerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PadPageEnd();
}

void HelpViewerWindow::PadPageEnd() {
    QTextFrame* page = browser_->document()->rootFrame();
    QTextFrameFormat format = page->frameFormat();
    const qreal pad = browser_->viewport()->height();
    if (format.bottomMargin() == pad) return;
    format.setBottomMargin(pad);
    page->setFrameFormat(format);
}

bool HelpViewerWindow::HasAnchor(const QString& anchor) const {
    if (anchor.isEmpty()) return false;
    for (QTextBlock block = browser_->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().anchorNames().contains(anchor)) return true;
        }
    }
    return false;
}

void HelpViewerWindow::Open(const QString& file, const QString& anchor) {
    const QUrl page = QUrl::fromLocalFile(file);
    if (browser_->source().adjusted(QUrl::RemoveFragment) != page) browser_->setSource(page);
    setWindowTitle(browser_->documentTitle());
    show();
    raise();
    activateWindow();
    PadPageEnd();
    // The section goes to the top once the page is laid out at the window's size.
    if (HasAnchor(anchor)) {
        browser_->scrollToAnchor(anchor);
    } else {
        browser_->moveCursor(QTextCursor::Start);
        browser_->verticalScrollBar()->setValue(0);
    }
}

}  // namespace TethrixUi
