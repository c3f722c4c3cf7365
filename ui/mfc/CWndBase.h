#pragma once
// What our windows share in the shape the program's window code is written against: controls
// found by their resource ids, their texts, timers by id, and sent and posted messages.
// A window class derives from a Qt widget and from this base, and passes every event to
// HandleBaseEvent first.
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>

#include "ui/mfc/WindowMessages.h"

class QEvent;

namespace TethrixUi {

class CDataExchange;

class CWndBase {
public:
    explicit CWndBase(QWidget& self);
    virtual ~CWndBase();
    CWndBase(const CWndBase&) = delete;
    CWndBase& operator=(const CWndBase&) = delete;

    QWidget& Self() { return self_; }
    const QWidget& Self() const { return self_; }

    // Controls by resource id (null when the id is not registered).
    void RegisterItem(int id, QWidget* control);
    QWidget* GetDlgItem(int id) const;
    template <class Control>
    Control* Item(int id) const {
        return dynamic_cast<Control*>(GetDlgItem(id));
    }
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    void EnableDlgItem(int id, bool enable);
    void ShowDlgItem(int id, bool show);
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    const std::map<int, QWidget*>& Items() const { return items_; }

    // True once the window's controls exist.
    bool HasWindow() const { return hasWindow_; }
    void Invalidate();
    void SetRedraw(bool redraw);

    void SetTimer(uint32_t id, uint32_t periodMs);
    void KillTimer(uint32_t id);
    // Called by the timer host; runs OnTimer inside the error boundary.
    void FireTimer(uint32_t id);

    // Runs the message's handler now.
    LRESULT SendMessage(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message for this window; any thread may post. Dropped if the window goes first.
    void PostMessage(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues a close request (OnClose).
    void PostClose();

    // Exchanges the members with the controls (DoDataExchange); false when a value failed
    // its check (the message has been shown).
    bool UpdateData(bool save = true);
    virtual void DoDataExchange(CDataExchange& dx) { (void)dx; }

    virtual void OnTimer(uint32_t id) { (void)id; }
    virtual LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam);
    virtual void OnClose() {}

protected:
    // True when the event was one of ours and has been handled.
    bool HandleBaseEvent(QEvent* event);
    void SetHasWindow(bool has) { hasWindow_ = has; }

private:
    QWidget& self_;
    std::map<int, QWidget*> items_;
    bool hasWindow_ = false;
};

// Shows the busy cursor for its lifetime.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace TethrixUi
