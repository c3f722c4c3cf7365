#pragma once
// The question before a picture that waits to be saved is left behind (the program closes,
// another camera is chosen, pictures no longer wait for Save): Save, Don't Save or Cancel.
// Enter saves; Escape and the close box cancel, so no key drops the picture.
#include <string>

#include "ui/mfc/CDialog.h"

namespace TethrixUi {

class CSaveDontSaveCancelMsgDlg : public CDialog {
public:
    // The end codes: the answer.
    static constexpr int kSave = 6;
    static constexpr int kDontSave = 7;
    static constexpr int kCancel = IDCANCEL;

    static constexpr int kTemplate = 1126;
    static constexpr int kMessage = 1017;
    static constexpr int kIcon = 132;
    static constexpr int kSaveButton = kSave;
    static constexpr int kDontSaveButton = kDontSave;
    static constexpr int kCancelButton = kCancel;

    explicit CSaveDontSaveCancelMsgDlg(QWidget* parent = nullptr);
    // The question about the picture saved under `fileName` on the camera.
    void SetFileName(const std::string& fileName);
    const std::string& Text() const { return text_; }
    bool OnInitDialog() override;

protected:
    void BuildControls() override;

private:
    void AddAnswer(int id, const char* text, int x, int answer, bool isDefault);

    std::string text_;
};

// Asks about the picture `fileName` that waits to be saved; answers kSave, kDontSave or
// kCancel.
int AskToSaveCapture(QWidget* parent, const std::string& fileName);

}  // namespace TethrixUi
