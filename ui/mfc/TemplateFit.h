#pragma once
// Window templates widened for the texts of the language in force: every label, button,
// check box, radio, group title and combo item gets the room its text needs (the font's
// metrics and the style's own margins), and what stands behind it on its row moves along.
#include <QSize>
#include <QStringList>

class QWidget;

namespace TethrixUi {

// How much wider and taller the control must be to show its text, and the other texts it may
// be given later (SetLaterTexts), whole; (0, 0) when it has room.
QSize TextShortfall(const QWidget& control);

// Texts a control is given after the template is fitted (a state text, say): they are given
// room too.
void SetLaterTexts(QWidget& control, const QStringList& texts);

// Fits the children of `window`, and of the frames inside it, to their texts, keeping the
// template's gaps; answers the size the window needs for what moved or grew (0 on an axis
// where nothing did).
QSize FitTemplateToTexts(QWidget& window);

}  // namespace TethrixUi
