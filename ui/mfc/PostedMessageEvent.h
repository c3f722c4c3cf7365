#pragma once
// The events that carry posted window messages, the posted close request and the combo
// box's "ComboSelEndOK": each a QEvent type registered once for the whole process.
#include <QEvent>

#include "ui/mfc/WindowMessages.h"

namespace TethrixUi {

class PostedMessageEvent final : public QEvent {
public:
    PostedMessageEvent(uint32_t message, WPARAM wParam, LPARAM lParam)
        : QEvent(MessageType()), message_(message), wParam_(wParam), lParam_(lParam) {}

    uint32_t Message() const { return message_; }
    WPARAM WParam() const { return wParam_; }
    LPARAM LParam() const { return lParam_; }

    static QEvent::Type MessageType();
    static QEvent::Type CloseRequestType();
    static QEvent::Type ComboSelEndOKType();

private:
    uint32_t message_;
    WPARAM wParam_;
    LPARAM lParam_;
};

}  // namespace TethrixUi
