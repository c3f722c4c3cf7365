#pragma once
// The size grip in the bottom-right corner of a resizable window; disabled while the window
// is maximised.
#include <QPointer>
#include <QSizeGrip>

namespace TethrixUi {

class CResizableGrip {
public:
    virtual ~CResizableGrip() = default;
    bool CreateGrip();
    void PlaceGrip();
    void ShowGrip(bool show);
    QSizeGrip* Grip() const { return grip_; }

protected:
    virtual QWidget* GetGripWindow() = 0;

private:
    QPointer<QSizeGrip> grip_;
};

}  // namespace TethrixUi
