#pragma once
// The file-already-exists question of a page that listens to the core: the core calls the
// listener on its own thread of control, so the listener sends the question to the page's
// window and waits; the page's handler asks the user and keeps the answer and the path
// (replaced after Save As) for the listener to take back.
#include <cstdint>
#include <string>

#include "foundation/FilePathSpec.h"
#include "ui/dialogs/FileExistsQuestion.h"
#include "ui/mfc/CWndBase.h"

namespace TethrixUi {

class FileExistsQuery {
public:
    explicit FileExistsQuery(FileExistsDialog dialog) : dialog_(dialog) {}

    // The listener's side: sends WM_FILE_EXISTS_QUERY to `page`, then hands back the choice
    // and, for Save As, the new path.
    void Ask(CWndBase& page, PictavelCore::FilePathSpec& destination, int32_t& choice);
    // The page's side: when `message` is WM_FILE_EXISTS_QUERY, asks the question and sets
    // `result`; false for any other message.
    bool Handle(QWidget* page, uint32_t message, WPARAM wParam, LRESULT& result);
    // Asks about `fileName`, keeping the choice and the path.
    LRESULT Answer(QWidget* page, const std::string& fileName);

    int32_t Choice() const { return choice_; }
    const PictavelCore::FilePathSpec& Path() const { return path_; }
    void SetPath(const PictavelCore::FilePathSpec& path) { path_ = path; }

private:
    FileExistsDialog dialog_;
    int32_t choice_ = 6;
    PictavelCore::FilePathSpec path_;
};

}  // namespace TethrixUi
