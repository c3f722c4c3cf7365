#pragma once
// A drop-down list in which single items can be disabled: item data 1 marks a selectable
// item, anything else a disabled one (the owner sets the data after adding the strings).
// Disabled items are drawn grey and can be reached neither with the mouse nor with the
// keyboard; a selection that lands on one anyway is taken back when it completes, and the
// owner hears the selection return. Every selection change the user makes, by mouse or by
// keyboard with the list open or closed, reaches the owner through activated().
#include <QComboBox>
#include <QString>

namespace TethrixUi {

class CDisabledItemComboBox : public QComboBox {
public:
    explicit CDisabledItemComboBox(QWidget* parent = nullptr);
    ~CDisabledItemComboBox() override;

    // True exactly when `index` is an item whose data is 1.
    virtual bool IsItemEnabled(int index) const;
    int GetItemData(int index) const;
    void SetItemData(int index, int data);

    // The keyboard rules, for Home/End/PgUp/PgDn/arrows (key codes 33 to 40): the index the
    // key selects from `current` (-1: none), or `current` when nothing changes.
    int IndexForKey(int virtualKey, int current) const;

    // The selection check run after every completed selection (the "ComboSelEndOK" message).
    void CheckSelection();
    const QString& LastText() const { return lastText_; }

    void showPopup() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NotifyOwner();
    void PostSelectionCheck();
    bool FilterListMouse(QEvent* event);
    bool FilterListKey(QKeyEvent* event);
    void AttachListFilter();

    QString lastText_;
    bool notifying_ = false;
    bool listAttached_ = false;
};

// The platform's key code of a Qt key for the keys the box handles (33 to 40), else 0.
int VirtualKeyOf(int qtKey);

}  // namespace TethrixUi
