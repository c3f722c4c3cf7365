#pragma once
// The About box: one big button with the program's picture, and the version.
#include "ui/mfc/CDialog.h"

namespace TethrixUi {

class CAbout : public CDialog {
public:
    explicit CAbout(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    // The version text: the translation of 60111 with every "^" replaced by 60112.
    static std::string VersionText();

    static constexpr int kTemplate = 1122;
    static constexpr int kVersion = 1102;

protected:
    void BuildControls() override;
};

}  // namespace TethrixUi
