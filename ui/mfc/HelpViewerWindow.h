#pragma once
// The help's own window: a browser on the help page that scrolls, follows the page's links,
// and closes with Escape or its close box. It belongs to no dialog, so it stays usable while
// the program's dialogs run (they block only their own windows), and closing it only hides it:
// the next request shows it again where it was asked to go. A section it is opened at stands at
// the top of the window, the last ones of the page too.
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace TethrixUi {

class HelpViewerWindow final : public QWidget {
public:
    HelpViewerWindow();

    // Shows `file` at the section named `anchor`; at the top when `anchor` is empty or the
    // page has no such section.
    void Open(const QString& file, const QString& anchor);
    QTextBrowser& Browser() const { return *browser_; }
    // True when the page shown has a section named `anchor`.
    bool HasAnchor(const QString& anchor) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The page ends a window's height below its last line, so that its last sections too can
    // stand at the top of the window.
    void PadPageEnd();

    QTextBrowser* browser_;
};

}  // namespace TethrixUi
