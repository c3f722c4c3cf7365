#pragma once
// The program's message boxes: the caption is the application title, the only button OK.
// Production shows a QMessageBox; tests install a recorder.
#include <memory>
#include <string>

class QMessageBox;
class QWidget;

namespace TethrixUi {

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

// The box production shows: the caption, the text, the icon, and one OK button in the language
// in force.
std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& caption, const std::string& text, MessageIcon icon,
                                            QWidget* parent);

// A message box with the application title as caption.
int AfxMessageBox(const std::string& text, MessageIcon icon = MessageIcon::kNone);

}  // namespace TethrixUi
