#pragma once
// What the program's question boxes share: a window of a fixed size in dialog units with the
// warning icon at the top left and the wrapped message beside it, and answer buttons of which
// only the default one takes Enter.
class QPushButton;

namespace TethrixUi {

class CDialog;

void BuildMessageFrame(CDialog& dialog, int widthDlu, int heightDlu, int iconId, int messageId);

// A push button at (x, y) of `widthDlu` × 14 dialog units, registered under `id`.
QPushButton* AddAnswerButton(CDialog& dialog, int id, const char* text, int x, int y, int widthDlu, bool isDefault);

}  // namespace TethrixUi
