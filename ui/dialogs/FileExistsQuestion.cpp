#include "ui/dialogs/FileExistsQuestion.h"

#include <memory>

#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"
#include "ui/dialogs/CSaveMsgDlg.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"

namespace TethrixUi {

namespace {

constexpr int kFileExists = 60018;

}  // namespace

FileExistsRunner& FileExistsDialogRunner() {
    static FileExistsRunner runner;
    return runner;
}

int32_t AskFileExistsQuestion(const FileExistsQuestion& question, PictavelCore::FilePathSpec& path) {
    if (const FileExistsRunner& runner = FileExistsDialogRunner()) return runner(question, path);
    std::unique_ptr<CFileExistsMsgDlg> dialog;
    if (question.dialog == FileExistsDialog::kCopy)
        dialog = std::make_unique<CSaveMsgDlg>(question.parent);
    else
        dialog = std::make_unique<CReplaceSaveAsDontSaveMsgDlg>(question.parent);
    dialog->SetPath(path);
    dialog->SetFileName(question.fileName);
    dialog->SetText(question.message);
    dialog->DoModal();
    if (dialog->Choice() == CFileExistsMsgDlg::kSaveAs) path = dialog->Path();
    return dialog->Choice();
}

int32_t AskFileExists(FileExistsDialog dialog, QWidget* parent, const std::string& fileName,
                      PictavelCore::FilePathSpec& path) {
    FileExistsQuestion question;
    question.dialog = dialog;
    question.parent = parent;
    question.fileName = fileName;
    question.message = FormatText(LoadUIString(kFileExists).c_str(), fileName.c_str());
    return AskFileExistsQuestion(question, path);
}

}  // namespace TethrixUi
