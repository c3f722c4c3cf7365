#pragma once
// A horizontal slider that reports every mouse release on it, the way the white-point slider's
// owner hears of a released thumb (also after a click on the track).
#include <QSlider>

#include <functional>

namespace TethrixUi {

class ReleaseNotifyingSlider : public QSlider {
public:
    explicit ReleaseNotifyingSlider(QWidget* parent);
    std::function<void()> onReleased;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace TethrixUi
