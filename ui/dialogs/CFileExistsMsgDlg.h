#pragma once
// What the two "File Already Exists" questions share: the answer, the file in question (a new
// path after Save As), its name and the message, and the Save As... button.
#include <cstdint>
#include <string>

#include "foundation/FilePathSpec.h"
#include "ui/mfc/CDialog.h"

namespace TethrixUi {

class CFileExistsMsgDlg : public CDialog {
public:
    // Answers, as the core's listener slots take them.
    static constexpr int32_t kReplace = 1;
    static constexpr int32_t kReplaceAll = 2;
    static constexpr int32_t kDontSave = 3;
    static constexpr int32_t kSaveAs = 4;
    static constexpr int32_t kStop = 5;

    static constexpr int kMessage = 1017;
    static constexpr int kSaveAsButton = 1097;
    static constexpr int kIcon = 132;

    CFileExistsMsgDlg(int templateId, QWidget* parent);

    int32_t Choice() const { return choice_; }
    const PictavelCore::FilePathSpec& Path() const { return path_; }
    void SetPath(const PictavelCore::FilePathSpec& path) { path_ = path; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    const std::string& FileName() const { return fileName_; }
    void SetText(const std::string& text) { text_ = text; }
    const std::string& Text() const { return text_; }

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    // Offers the file's own name beside it in the platform's save dialog; a chosen file answers
    // Save As, a cancelled one leaves the question open.
    void OnSaveAs();

protected:
    // The icon, the message and the title; the buttons are each dialog's own.
    void BuildFrame(int widthDlu, int heightDlu);
    // A push button at (x, y) in dialog units that answers `choice` and ends the dialog.
    void AddAnswerButton(int id, const char* text, int x, int y, int32_t choice, bool isDefault = false);
    void AddSaveAsButton(int x, int y);
    void Answer(int32_t choice);

    int32_t choice_ = kReplace;

private:
    PictavelCore::FilePathSpec path_;
    std::string fileName_;
    std::string text_;
};

}  // namespace TethrixUi
