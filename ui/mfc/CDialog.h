#pragma once
// A dialog in the shape the program's dialog code expects. Its template is written in code
// (BuildControls registers every control under its resource id); OnInitDialog runs once the
// controls exist. DoModal runs it through the ModalRunner in force and answers the code given
// to EndDialog. Escape and reject() call OnCancel, the close box calls OnClose; by default
// OnCancel ends with 2 and OnClose calls OnCancel. F1 opens the help at the dialog's section.
#include <QDialog>

#include "ui/mfc/CWndBase.h"

namespace TethrixUi {

class CDialog : public QDialog, public CWndBase {
public:
    explicit CDialog(int templateId, QWidget* parent = nullptr);
    ~CDialog() override;

    int TemplateId() const { return templateId_; }

    int DoModal();
    void EndDialog(int code);
    bool IsEnded() const { return ended_; }
    int EndCode() const { return endCode_; }

    // Builds the controls and runs OnInitDialog, once; answers HasWindow().
    bool EnsureWindow();
    // A modeless pop-up of `parent`; false when it could not be made.
    bool CreateModeless(QWidget* parent);
    // Hides the window; HasWindow() is false afterwards until the next CreateModeless.
    virtual void DestroyWindow();

    virtual bool OnInitDialog() { return true; }
    // When a modal run has ended, before DoModal returns (the window's destruction).
    virtual void OnDestroy() {}
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void OnClose() override { OnCancel(); }
    // The section of the help that F1 opens: the template's own.
    virtual uint32_t HelpContext() const;
    // Opens the help at HelpContext().
    void ShowHelp();

    void reject() override;
    void accept() override;

protected:
    // The template: creates and registers the controls.
    virtual void BuildControls() {}
    // After the controls exist, before OnInitDialog (the window's creation).
    virtual void OnCreate() {}
    // After OnInitDialog, once the template has been fitted to the texts of the language in
    // force; `needed` is what the moved controls need (0 on an axis where none moved). The
    // dialog grows to it.
    virtual void OnTemplateFitted(QSize needed);
    QSize FittedSize() const { return fittedSize_; }
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // F1 opens the help.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int templateId_;
    bool built_ = false;
    bool ended_ = false;
    int endCode_ = 0;
    QSize fittedSize_;
};

// The window frame our window-rectangle figures assume: a 4-pixel border and a 19-pixel caption.
constexpr int kFrameBorder = 4;
constexpr int kCaptionHeight = 19;

// Dialog units of a template in pixels.
constexpr int DluX(int x) { return x * 3 / 2; }
constexpr int DluY(int y) { return y * 13 / 8; }

}  // namespace TethrixUi
