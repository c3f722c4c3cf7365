#pragma once
// The file-already-exists question as the pages ask it from their WM_FILE_EXISTS_QUERY
// handler: which of the two dialogs, its message, and the path in question (replaced after
// Save As). The question runs CSaveMsgDlg or CReplaceSaveAsDontSaveMsgDlg modally; a runner
// installed in FileExistsDialogRunner answers in their place (tests).
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/FilePathSpec.h"

class QWidget;

namespace TethrixUi {

enum class FileExistsDialog {
    kCopy,     // several images: Replace, Replace All, Save As..., Stop
    kCapture,  // one capture: Replace, Save As..., Don't Save
};

struct FileExistsQuestion {
    FileExistsDialog dialog = FileExistsDialog::kCopy;
    QWidget* parent = nullptr;
    // 60018 formatted with the file's name.
    std::string message;
    std::string fileName;
};

// Runs the dialog modally; answers 1 to 5 and replaces `path` when the answer is 4.
using FileExistsRunner = std::function<int32_t(const FileExistsQuestion& question, PictavelCore::FilePathSpec& path)>;
FileExistsRunner& FileExistsDialogRunner();

int32_t AskFileExistsQuestion(const FileExistsQuestion& question, PictavelCore::FilePathSpec& path);
// The question about `fileName` with its message 60018, from `parent`.
int32_t AskFileExists(FileExistsDialog dialog, QWidget* parent, const std::string& fileName,
                      PictavelCore::FilePathSpec& path);

}  // namespace TethrixUi
