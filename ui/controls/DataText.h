#pragma once
// A static that shows data (a folder, a number, a clock): a read-only edit without a frame,
// so that its text can be selected and copied and is never taken for a text to translate.
#include <QLineEdit>

namespace TethrixUi {

QLineEdit* MakeDataText(QWidget* parent);

}  // namespace TethrixUi
