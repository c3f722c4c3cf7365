#pragma once
// The modeless progress dialog, which is also the progress listener of the operation it
// shows. Cancel only sets a flag; the next progress report closes the window and answers
// false, which tells the operation to stop.
#include <string>

#include "imaging/ProgressCB.h"
#include "ui/dialogs/ModelessOwner.h"
#include "ui/mfc/CDialog.h"

namespace TethrixUi {

class CProgressDlg : public PictavelCore::ProgressCB, public CDialog {
public:
    // Caption id 0 takes 102 "Saving Files".
    explicit CProgressDlg(int captionId = 0);
    ~CProgressDlg() override;

    bool Open(QWidget* parent, bool withCancel);
    bool Progress(int percent) override { return OnProgress(percent); }
    bool OnProgress(int percent);
    void SetPosition(int value);
    void UpdatePercentText(int value);
    void OnCancel() override { cancelled_ = true; }
    void DestroyWindow() override;
    bool OnInitDialog() override;
    bool Cancelled() const { return cancelled_; }
    bool OwnerDisabled() const { return owner_.Disabled(); }

    // The text shown for `value` in a range of `minimum` to `maximum`.
    static std::string PercentText(int value, int minimum, int maximum);

    static constexpr int kTemplate = 133;

protected:
    void BuildControls() override;

private:
    int captionId_;
    int minimum_ = 0;
    int maximum_ = 100;
    bool cancelled_ = false;
    ModelessOwner owner_;
};

}  // namespace TethrixUi
