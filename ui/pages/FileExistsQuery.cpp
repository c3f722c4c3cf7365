#include "ui/pages/FileExistsQuery.h"

#include "ui/dialogs/CFileExistsMsgDlg.h"
#include "ui/mfc/WindowMessages.h"

namespace TethrixUi {

void FileExistsQuery::Ask(CWndBase& page, PictavelCore::FilePathSpec& destination, int32_t& choice) {
    path_ = destination;
    const std::string name = destination.GetName();
    page.SendMessage(WM_FILE_EXISTS_QUERY, reinterpret_cast<WPARAM>(&name), choice);
    choice = choice_;
    if (choice == CFileExistsMsgDlg::kSaveAs) destination = path_;
}

bool FileExistsQuery::Handle(QWidget* page, uint32_t message, WPARAM wParam, LRESULT& result) {
    if (message != WM_FILE_EXISTS_QUERY) return false;
    const auto* name = reinterpret_cast<const std::string*>(wParam);
    result = Answer(page, name != nullptr ? *name : std::string());
    return true;
}

LRESULT FileExistsQuery::Answer(QWidget* page, const std::string& fileName) {
    PictavelCore::FilePathSpec path = path_;
    choice_ = AskFileExists(dialog_, page, fileName, path);
    path_ = path;
    return 0;
}

}  // namespace TethrixUi
