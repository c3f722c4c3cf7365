#pragma once
// The owner a modeless box disables while it is up: the top-level window of the given parent,
// else the application's main window. An owner that was already disabled is left alone, so
// it stays disabled when the box goes.
#include <QPointer>
#include <QWidget>

namespace TethrixUi {

class ModelessOwner {
public:
    // Finds the owner of a box opened on `parent` and disables it when it is enabled.
    void Take(QWidget* parent);
    // Enables the owner again when Take disabled it.
    void Give();
    bool Disabled() const { return disabled_; }
    QWidget* Owner() const { return owner_; }

private:
    QPointer<QWidget> owner_;
    bool disabled_ = false;
};

// Centres `box` on the main window, or on the primary screen when there is none.
void CentreOnMainWindow(QWidget& box);

}  // namespace TethrixUi
