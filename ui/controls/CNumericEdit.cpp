#include "ui/controls/CNumericEdit.h"

#include <QKeyEvent>

namespace TethrixUi {

CNumericEdit::CNumericEdit(QWidget* parent) : QLineEdit(parent) { SetValid(true); }

bool CNumericEdit::Accepts(QChar character, const QString& text) {
    if (character.unicode() < 32) return true;
    if (character >= QChar('0') && character <= QChar('9')) return true;
    return character == QChar('-') && !text.contains(QChar('-'));
}

void CNumericEdit::SetValid(bool valid) {
    valid_ = valid;
    QPalette colours = palette();
    colours.setColor(QPalette::Text, valid ? QColor(0, 0, 0) : QColor(255, 0, 0));
    colours.setColor(QPalette::Base, QColor(255, 255, 255));
    setPalette(colours);
    update();
}

void CNumericEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Keys without text (moves, deletion) and shortcuts pass, as control characters do.
    if (typed.isEmpty() || (event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (const QChar character : typed) {
        if (!Accepts(character, text())) {
            event->ignore();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace TethrixUi
