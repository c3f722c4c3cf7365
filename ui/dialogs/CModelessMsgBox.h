#pragma once
// The modeless "please wait" box: it disables its owner while it is up, is pumped by the
// operation that runs meanwhile, and never closes on Cancel: it only remembers it for the
// operation's next PumpAndCheckCancel.
#include <QLabel>

#include "ui/dialogs/ModelessOwner.h"
#include "ui/mfc/CDialog.h"

namespace TethrixUi {

class CModelessMsgBox : public CDialog {
public:
    explicit CModelessMsgBox(int textId);
    ~CModelessMsgBox() override;

    bool Open(QWidget* parent, bool withCancel);
    // Runs every pending event, then answers the cancelled flag and clears it.
    bool PumpAndCheckCancel();
    void DestroyWindow() override;
    void OnCancel() override { cancelled_ = true; }
    void OnTimer(uint32_t id) override;
    bool OnInitDialog() override;
    bool OwnerDisabled() const { return owner_.Disabled(); }
    const std::string& Text() const { return text_; }

    static constexpr int kTemplate = 155;
    static constexpr uint32_t kAnimationTimer = 145;

protected:
    void BuildControls() override;

private:
    std::string text_;
    int textId_;
    ModelessOwner owner_;
    bool cancelled_ = false;
    int frame_ = 0;
};

}  // namespace TethrixUi
