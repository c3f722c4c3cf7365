#include "ui/pages/CToolsBar.h"

#include <QAction>
#include <QIcon>
#include <QMouseEvent>

#include "imaging/Image.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/resources/UiArt.h"

namespace TethrixUi {

namespace {

struct ButtonSpec {
    int image;  // -1: a separator
    int32_t command;
    bool checkable;
};

// The gap between "Tools" and "Rotate" is four separators wide.
constexpr ButtonSpec kButtons[CToolsBar::kButtonCount] = {
    {0, CToolsBar::kSelectTool, true},
    {1, CToolsBar::kClickBalanceTool, true},
    {-1, 0, false},
    {-1, 0, false},
    {-1, 0, false},
    {-1, 0, false},
    {2, CToolsBar::kRotateRight, false},
    {3, CToolsBar::kRotateLeft, false},
};

}  // namespace

CToolsBar::CToolsBar(int32_t* currentTool, QWidget* parent) : QToolBar(parent), currentTool_(currentTool) {}

bool CToolsBar::Create(const QRect& rect) {
    setGeometry(rect);
    setIconSize(QSize(16, 15));
    setMovable(false);
    setFloatable(false);
    setStyleSheet("QToolBar { border: 0px; background: transparent; }");
    for (const ButtonSpec& entry : kButtons) {
        if (entry.image < 0) {
            addSeparator();
            continue;
        }
        QAction* button = addAction(QIcon(UiArt::ToolImage(entry.image)), QString());
        button->setCheckable(entry.checkable);
        button->setEnabled(false);
        const int32_t command = entry.command;
        connect(button, &QAction::triggered, this, [this, command] {
            Guarded("CToolsBar command", [&] {
                if (onCommand) onCommand(command);
            });
        });
        buttons_[command] = button;
    }
    show();
    return true;
}

QAction* CToolsBar::Button(int32_t command) const {
    auto found = buttons_.find(command);
    return found == buttons_.end() ? nullptr : found->second;
}

bool CToolsBar::IsChecked(int32_t command) const {
    QAction* button = Button(command);
    return button != nullptr && button->isChecked();
}

bool CToolsBar::IsIndeterminate(int32_t command) const {
    QAction* button = Button(command);
    return button == nullptr || !button->isEnabled();
}

int CToolsBar::ButtonCount() const { return int(actions().size()); }

void CToolsBar::SetState(int32_t command, bool checked, bool enabled) {
    QAction* button = Button(command);
    if (button == nullptr) return;
    button->setChecked(checked);
    button->setEnabled(enabled);
}

void CToolsBar::ResetToolButtons() {
    if (currentTool_ == nullptr) return;
    if (*currentTool_ != kSelectTool && *currentTool_ != kClickBalanceTool) *currentTool_ = kSelectTool;
    SetState(kSelectTool, *currentTool_ == kSelectTool, false);
    SetState(kClickBalanceTool, false, false);
    SetState(kRotateRight, false, false);
    SetState(kRotateLeft, false, false);
}

void CToolsBar::UpdateToolButtons(PictavelCore::Image& image) { UpdateToolButtons(image.IsColor(), image.CanRotate()); }

void CToolsBar::UpdateToolButtons(bool colourImage, bool canRotate) {
    if (currentTool_ != nullptr && *currentTool_ != kClickBalanceTool) *currentTool_ = kSelectTool;
    const bool clickBalance = currentTool_ != nullptr && *currentTool_ == kClickBalanceTool;
    SetState(kSelectTool, !clickBalance, true);
    // Chosen for a grey image, the click-balance tool shows checked but greyed.
    SetState(kClickBalanceTool, clickBalance, colourImage);
    SetState(kRotateRight, false, canRotate);
    SetState(kRotateLeft, false, canRotate);
}

void CToolsBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window() != nullptr) window()->raise();
    QToolBar::mouseReleaseEvent(event);
}

}  // namespace TethrixUi
