#pragma once
// The Preferences dialog (template 150). Its sound choices come with the preferences' own
// work; for now it offers OK and Cancel.
#include "ui/mfc/CDialog.h"

namespace tethrix::ui {

class CTethrixPrefs : public CDialog {
public:
    explicit CTethrixPrefs(QWidget* parent = nullptr);
    bool OnInitDialog() override;

    static constexpr int kTemplate = 150;

protected:
    void BuildControls() override;
};

}  // namespace tethrix::ui
