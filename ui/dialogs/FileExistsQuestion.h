#pragma once
// The file-already-exists question as the pages ask it from their WM_FILE_EXISTS_QUERY
// handler: which of the two dialogs, its message, and the path in question (replaced after
// Save As). The dialogs plug in through FileExistsDialogRunner; until one is installed the
// question is answered without asking, in the way that changes no existing file: Stop for
// the copy dialog, Don't Save for the capture dialog.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/FilePathSpec.h"

class QWidget;

namespace tethrix::ui {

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

}  // namespace tethrix::ui
