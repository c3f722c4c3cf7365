#pragma once
// A dialog the user can resize: anchored children follow the size, a size grip sits in the
// bottom-right corner, and the window cannot be made smaller than it was created (or than
// what OnGetMinMaxInfo asks, in window terms).
#include "ui/controls/CResizableGrip.h"
#include "ui/controls/CResizableLayout.h"
#include "ui/controls/CResizableMinMax.h"
#include "ui/mfc/CDialog.h"

namespace TethrixUi {

class CResizableDialog : public CDialog, public CResizableLayout, public CResizableGrip, public CResizableMinMax {
public:
    explicit CResizableDialog(int templateId, QWidget* parent = nullptr);
    ~CResizableDialog() override;

    // The limits in window terms (frame and caption included).
    virtual void OnGetMinMaxInfo(MinMaxInfo& info) { ApplyMinMax(info); }
    // After the anchored children moved.
    virtual void OnSize() {}
    // The smallest client size the window accepts now.
    QSize MinimumClientSize();

protected:
    void OnCreate() override;
    // The anchored children keep the places the fitted template gave them.
    void OnTemplateFitted(QSize needed) override;
    // Sets the smallest size (OnGetMinMaxInfo, and the fitted template) and grows to it.
    void ApplyMinimum();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QWidget* GetLayoutWindow() override { return this; }
    QWidget* GetGripWindow() override { return this; }
};

}  // namespace TethrixUi
