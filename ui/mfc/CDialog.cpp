#include "ui/mfc/CDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/HelpViewer.h"
#include "ui/mfc/ModalRunner.h"
#include "ui/mfc/TemplateFit.h"

namespace TethrixUi {

CDialog::CDialog(int templateId, QWidget* parent)
    : QDialog(parent), CWndBase(static_cast<QWidget&>(*this)), templateId_(templateId) {}

CDialog::~CDialog() = default;

bool CDialog::EnsureWindow() {
    if (!built_) {
        built_ = true;
        BuildControls();
        OnCreate();
        SetHasWindow(true);
        Guarded("OnInitDialog", [&] { OnInitDialog(); });
        Guarded("FitTemplateToTexts", [&] {
            fittedSize_ = FitTemplateToTexts(*this);
            OnTemplateFitted(fittedSize_);
        });
    }
    return HasWindow();
}

void CDialog::OnTemplateFitted(QSize needed) {
    const QSize grown = size().expandedTo(needed);
    if (grown == size()) return;
    if (minimumSize() == maximumSize()) {
        setFixedSize(grown);
    } else {
        setMinimumSize(minimumSize().expandedTo(needed));
        resize(grown);
    }
}

int CDialog::DoModal() {
    ended_ = false;
    endCode_ = 0;
    EnsureWindow();
    int code = endCode_;
    if (!ended_) {
        try {
            code = ModalRunner::Current().Run(*this);
        } catch (...) {
            Guarded("OnDestroy", [&] { OnDestroy(); });
            throw;
        }
    }
    Guarded("OnDestroy", [&] { OnDestroy(); });
    return code;
}

void CDialog::EndDialog(int code) {
    ended_ = true;
    endCode_ = code;
    done(code);
}

bool CDialog::CreateModeless(QWidget* parent) {
    if (parent != nullptr) setParent(parent, Qt::Dialog);
    ended_ = false;
    if (!built_) {
        EnsureWindow();
    } else {
        SetHasWindow(true);
    }
    show();
    return HasWindow();
}

void CDialog::DestroyWindow() {
    hide();
    SetHasWindow(false);
}

void CDialog::reject() {
    Guarded("OnCancel", [&] { OnCancel(); });
}

void CDialog::accept() {
    Guarded("OnOK", [&] { OnOK(); });
}

bool CDialog::event(QEvent* event) {
    if (HandleBaseEvent(event)) return true;
    return QDialog::event(event);
}

uint32_t CDialog::HelpContext() const { return HelpContextOf(templateId_); }

void CDialog::ShowHelp() { HelpViewer::Current().ShowContext(HelpContext()); }

void CDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Guarded("OnHelp", [&] { ShowHelp(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDialog::closeEvent(QCloseEvent* event) {
    // The close box asks; whether the window goes is OnClose's decision (EndDialog hides it).
    event->ignore();
    Guarded("OnClose", [&] { OnClose(); });
}

}  // namespace TethrixUi
