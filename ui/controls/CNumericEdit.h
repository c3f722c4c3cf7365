#pragma once
// An edit field that accepts only digits, control characters and one leading-or-anywhere
// minus sign, and shows its text red on white while its owner marks the value invalid.
#include <QLineEdit>

namespace TethrixUi {

class CNumericEdit : public QLineEdit {
public:
    explicit CNumericEdit(QWidget* parent = nullptr);
    void SetValid(bool valid);
    bool IsValid() const { return valid_; }
    // Whether the filter lets `character` into a field holding `text`.
    static bool Accepts(QChar character, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool valid_ = true;
};

}  // namespace TethrixUi
