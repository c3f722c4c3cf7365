#include "ui/controls/DataText.h"

namespace TethrixUi {

QLineEdit* MakeDataText(QWidget* parent) {
    auto* text = new QLineEdit(parent);
    text->setReadOnly(true);
    text->setFrame(false);
    text->setFocusPolicy(Qt::NoFocus);
    QPalette colours = text->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    text->setPalette(colours);
    return text;
}

}  // namespace TethrixUi
