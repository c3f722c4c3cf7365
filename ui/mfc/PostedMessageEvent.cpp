#include "ui/mfc/PostedMessageEvent.h"

namespace TethrixUi {

QEvent::Type PostedMessageEvent::MessageType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type PostedMessageEvent::CloseRequestType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type PostedMessageEvent::ComboSelEndOKType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

}  // namespace TethrixUi
