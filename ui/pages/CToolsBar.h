#pragma once
// The Capture Preview page's tools: the selection and click-balance tools (one of them is the
// main dialog's current preview tool) and the two rotation buttons. A greyed
// ("indeterminate") button is a disabled one.
#include <QToolBar>

#include <cstdint>
#include <functional>
#include <map>

class QAction;

namespace PictavelCore {
class Image;
}

namespace TethrixUi {

class CToolsBar : public QToolBar {
public:
    static constexpr int kId = 152;
    static constexpr int32_t kSelectTool = 32771;
    static constexpr int32_t kClickBalanceTool = 32772;
    static constexpr int32_t kRotateLeft = 32773;
    static constexpr int32_t kRotateRight = 32774;
    static constexpr int kButtonCount = 8;

    // `currentTool` is the main dialog's current preview tool; null without a main dialog.
    CToolsBar(int32_t* currentTool, QWidget* parent);

    // Adds the eight buttons in the frame `rect`, all greyed; false when they could not be made.
    bool Create(const QRect& rect);
    // No capture, camera settings in use or no raw file: only the current tool shows.
    void ResetToolButtons();
    void UpdateToolButtons(PictavelCore::Image& image);
    void UpdateToolButtons(bool colourImage, bool canRotate);

    QAction* Button(int32_t command) const;
    bool IsChecked(int32_t command) const;
    bool IsIndeterminate(int32_t command) const;
    int ButtonCount() const;

    // Receives the commands 32771 to 32774.
    std::function<void(int32_t)> onCommand;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetState(int32_t command, bool checked, bool enabled);

    int32_t* currentTool_;
    std::map<int32_t, QAction*> buttons_;
};

}  // namespace TethrixUi
