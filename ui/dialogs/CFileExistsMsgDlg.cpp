#include "ui/dialogs/CFileExistsMsgDlg.h"

#include <QPushButton>

#include "ui/dialogs/MessageFrame.h"
#include "ui/dialogs/SaveAsProposal.h"
#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/FileDialogs.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 14;

}  // namespace

CFileExistsMsgDlg::CFileExistsMsgDlg(int templateId, QWidget* parent) : CDialog(templateId, parent) {}

void CFileExistsMsgDlg::BuildFrame(int widthDlu, int heightDlu) {
    setWindowTitle("File Already Exists");
    BuildMessageFrame(*this, widthDlu, heightDlu, kIcon, kMessage);
}

void CFileExistsMsgDlg::AddAnswerButton(int id, const char* text, int x, int y, int32_t choice, bool isDefault) {
    QPushButton* button = TethrixUi::AddAnswerButton(*this, id, text, x, y, kButtonWidth, isDefault);
    connect(button, &QPushButton::clicked, this, [this, choice] { Answer(choice); });
}

void CFileExistsMsgDlg::AddSaveAsButton(int x, int y) {
    auto* button = new QPushButton("Save &As...", this);
    button->setAutoDefault(false);
    button->setGeometry(DluX(x), DluY(y), DluX(kButtonWidth), DluY(kButtonHeight));
    connect(button, &QPushButton::clicked, this, [this] { Guarded("OnSaveAs", [&] { OnSaveAs(); }); });
    RegisterItem(kSaveAsButton, button);
}

void CFileExistsMsgDlg::Answer(int32_t choice) {
    choice_ = choice;
    OnOK();
}

bool CFileExistsMsgDlg::OnInitDialog() {
    UpdateData(false);
    TranslateWindowTexts(this);
    return true;
}

void CFileExistsMsgDlg::DoDataExchange(CDataExchange& dx) { DdxText(dx, kMessage, text_); }

void CFileExistsMsgDlg::OnSaveAs() {
    const SaveAsProposal proposal = ProposeSaveAs(path_.GetName());
    SaveFileRequest request;
    request.parent = this;
    request.folder = path_.GetParent().GetPath();
    request.fileName = proposal.fileName;
    request.filter = proposal.filter;
    request.defaultExtension = proposal.defaultExtension;
    const std::optional<std::string> chosen = FileDialogs::Current().GetSaveFileName(request);
    if (!chosen) return;
    path_ = PictavelCore::FilePathSpec(*chosen);
    Answer(kSaveAs);
}

}  // namespace TethrixUi
