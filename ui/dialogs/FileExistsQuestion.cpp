#include "ui/dialogs/FileExistsQuestion.h"

#include "camera_core/FolderEventCB.h"

namespace tethrix::ui {

FileExistsRunner& FileExistsDialogRunner() {
    static FileExistsRunner runner;
    return runner;
}

int32_t AskFileExistsQuestion(const FileExistsQuestion& question, PictavelCore::FilePathSpec& path) {
    if (const FileExistsRunner& runner = FileExistsDialogRunner()) return runner(question, path);
    return question.dialog == FileExistsDialog::kCopy ? TethrixCore::kStopCopy : TethrixCore::kSkipFile;
}

}  // namespace tethrix::ui
