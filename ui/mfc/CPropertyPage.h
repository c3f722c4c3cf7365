#pragma once
// One page of a property sheet. Its controls are built, and OnInitDialog runs, when the page
// is first activated; until then HasWindow() is false and the page's handlers do nothing
// that needs its controls.
#include <QWidget>

#include "ui/mfc/CWndBase.h"

namespace TethrixUi {

class CPropertyPage : public QWidget, public CWndBase {
public:
    CPropertyPage(int templateId, int titleId);
    ~CPropertyPage() override;

    int TemplateId() const { return templateId_; }
    int TitleId() const { return titleId_; }

    bool EnsureWindow();
    virtual bool OnInitDialog() { return true; }
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }

protected:
    virtual void BuildControls() {}
    bool event(QEvent* event) override;

private:
    int templateId_;
    int titleId_;
    bool built_ = false;
};

}  // namespace TethrixUi
