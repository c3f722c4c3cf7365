#include "ui/dialogs/MessageFrame.h"

#include <QLabel>
#include <QPushButton>

#include "ui/mfc/CDialog.h"
#include "ui/resources/UiArt.h"

namespace TethrixUi {

namespace {

constexpr int kAnswerHeight = 14;

}  // namespace

void BuildMessageFrame(CDialog& dialog, int widthDlu, int heightDlu, int iconId, int messageId) {
    dialog.setFixedSize(DluX(widthDlu), DluY(heightDlu));
    auto* icon = new QLabel(&dialog);
    icon->setPixmap(UiArt::Icon132());
    icon->setGeometry(DluX(8), DluY(8), 32, 32);
    dialog.RegisterItem(iconId, icon);
    auto* message = new QLabel(&dialog);
    message->setWordWrap(true);
    message->setGeometry(DluX(36), DluY(8), DluX(widthDlu - 44), DluY(heightDlu - 34));
    dialog.RegisterItem(messageId, message);
}

QPushButton* AddAnswerButton(CDialog& dialog, int id, const char* text, int x, int y, int widthDlu, bool isDefault) {
    auto* button = new QPushButton(text, &dialog);
    // Enter answers only the default button: a focused answer that is not the default never
    // takes Enter for itself.
    button->setAutoDefault(isDefault);
    button->setDefault(isDefault);
    button->setGeometry(DluX(x), DluY(y), DluX(widthDlu), DluY(kAnswerHeight));
    dialog.RegisterItem(id, button);
    return button;
}

}  // namespace TethrixUi
