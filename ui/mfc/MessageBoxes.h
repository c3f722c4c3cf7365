#pragma once
// The program's message boxes: the caption is the application title, the only button OK.
// Production shows a QMessageBox; tests install a recorder.
#include <string>

namespace tethrix::ui {

enum class MessageIcon { kNone, kStop, kWarning, kInformation };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box modally; answers the button (1, OK).
    virtual int Show(const std::string& caption, const std::string& text, MessageIcon icon) = 0;

    static MessageBoxes& Current();
    static MessageBoxes* Install(MessageBoxes* boxes);
};

// The caption of every message box: the untranslated title until start-up translates it.
const std::string& AppTitle();
void SetAppTitle(const std::string& title);

// A message box with the application title as caption.
int AfxMessageBox(const std::string& text, MessageIcon icon = MessageIcon::kNone);

}  // namespace tethrix::ui
