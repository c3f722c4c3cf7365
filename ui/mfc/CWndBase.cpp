#include "ui/mfc/CWndBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/PostedMessageEvent.h"
#include "ui/mfc/TimerHost.h"

namespace TethrixUi {

namespace {

QString ToQ(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CWndBase::CWndBase(QWidget& self) : self_(self) {}

CWndBase::~CWndBase() { TimerHost::Current().KillAll(*this); }

void CWndBase::RegisterItem(int id, QWidget* control) {
    items_[id] = control;
    if (control != nullptr && control->objectName().isEmpty()) control->setObjectName(QString("id%1").arg(id));
}

QWidget* CWndBase::GetDlgItem(int id) const {
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

std::string CWndBase::GetDlgItemText(int id) const {
    QWidget* control = GetDlgItem(id);
    if (auto* label = dynamic_cast<QLabel*>(control)) return label->text().toStdString();
    if (auto* button = dynamic_cast<QAbstractButton*>(control)) return button->text().toStdString();
    if (auto* edit = dynamic_cast<QLineEdit*>(control)) return edit->text().toStdString();
    if (auto* combo = dynamic_cast<QComboBox*>(control)) return combo->currentText().toStdString();
    if (auto* group = dynamic_cast<QGroupBox*>(control)) return group->title().toStdString();
    if (control != nullptr) return control->windowTitle().toStdString();
    return std::string();
}

void CWndBase::SetDlgItemText(int id, const std::string& text) {
    QWidget* control = GetDlgItem(id);
    if (auto* label = dynamic_cast<QLabel*>(control)) {
        label->setText(ToQ(text));
    } else if (auto* button = dynamic_cast<QAbstractButton*>(control)) {
        button->setText(ToQ(text));
    } else if (auto* edit = dynamic_cast<QLineEdit*>(control)) {
        edit->setText(ToQ(text));
    } else if (auto* combo = dynamic_cast<QComboBox*>(control)) {
        combo->setCurrentIndex(combo->findText(ToQ(text), Qt::MatchExactly));
    } else if (auto* group = dynamic_cast<QGroupBox*>(control)) {
        group->setTitle(ToQ(text));
    } else if (control != nullptr) {
        control->setWindowTitle(ToQ(text));
    }
}

void CWndBase::EnableDlgItem(int id, bool enable) {
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enable);
}

void CWndBase::ShowDlgItem(int id, bool show) {
    if (QWidget* control = GetDlgItem(id)) control->setVisible(show);
}

void CWndBase::CheckDlgButton(int id, int check) {
    if (auto* button = Item<QAbstractButton>(id)) button->setChecked(check != 0);
}

int CWndBase::IsDlgButtonChecked(int id) const {
    auto* button = Item<QAbstractButton>(id);
    return button != nullptr && button->isChecked() ? 1 : 0;
}

bool CWndBase::UpdateData(bool save) {
    CDataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CWndBase::Invalidate() { self_.update(); }

void CWndBase::SetRedraw(bool redraw) { self_.setUpdatesEnabled(redraw); }

void CWndBase::SetTimer(uint32_t id, uint32_t periodMs) { TimerHost::Current().Set(*this, id, periodMs); }

void CWndBase::KillTimer(uint32_t id) { TimerHost::Current().Kill(*this, id); }

void CWndBase::FireTimer(uint32_t id) {
    Guarded("OnTimer", [&] { OnTimer(id); });
}

LRESULT CWndBase::SendMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    Guarded("SendMessage", [&] { result = OnMessage(message, wParam, lParam); });
    return result;
}

void CWndBase::PostMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    QCoreApplication::postEvent(&self_, new PostedMessageEvent(message, wParam, lParam));
}

void CWndBase::PostClose() { QCoreApplication::postEvent(&self_, new QEvent(PostedMessageEvent::CloseRequestType())); }

LRESULT CWndBase::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    (void)message;
    (void)wParam;
    (void)lParam;
    return 0;
}

bool CWndBase::HandleBaseEvent(QEvent* event) {
    if (event->type() == PostedMessageEvent::MessageType()) {
        const auto* posted = static_cast<PostedMessageEvent*>(event);
        Guarded("posted message", [&] { OnMessage(posted->Message(), posted->WParam(), posted->LParam()); });
        return true;
    }
    if (event->type() == PostedMessageEvent::CloseRequestType()) {
        Guarded("OnClose", [&] { OnClose(); });
        return true;
    }
    return false;
}

WaitCursor::WaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

WaitCursor::~WaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) QApplication::restoreOverrideCursor();
}

}  // namespace TethrixUi
