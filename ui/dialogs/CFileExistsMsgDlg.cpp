#include "ui/dialogs/CFileExistsMsgDlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/app/StringTable.h"
#include "ui/dialogs/SaveAsProposal.h"
#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/FileDialogs.h"
#include "ui/resources/UiArt.h"

namespace tethrix::ui {

namespace {

constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 14;

}  // namespace

CFileExistsMsgDlg::CFileExistsMsgDlg(int templateId, QWidget* parent) : CDialog(templateId, parent) {}

void CFileExistsMsgDlg::BuildFrame(int widthDlu, int heightDlu) {
    setWindowTitle("File Already Exists");
    setFixedSize(DluX(widthDlu), DluY(heightDlu));
    auto* icon = new QLabel(this);
    icon->setPixmap(UiArt::Icon132());
    icon->setGeometry(DluX(8), DluY(8), 32, 32);
    RegisterItem(kIcon, icon);
    auto* message = new QLabel(this);
    message->setWordWrap(true);
    message->setGeometry(DluX(36), DluY(8), DluX(widthDlu - 44), DluY(heightDlu - 34));
    RegisterItem(kMessage, message);
}

void CFileExistsMsgDlg::AddAnswerButton(int id, const char* text, int x, int y, int32_t choice, bool isDefault) {
    auto* button = new QPushButton(text, this);
    // Enter answers only the default button: a focused answer that is not the default never
    // takes Enter for itself.
    button->setAutoDefault(isDefault);
    button->setDefault(isDefault);
    button->setGeometry(DluX(x), DluY(y), DluX(kButtonWidth), DluY(kButtonHeight));
    connect(button, &QPushButton::clicked, this, [this, choice] { Answer(choice); });
    RegisterItem(id, button);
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
    const SaveAsProposal proposal = ProposeSaveAs(path_.GetExtension());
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

}  // namespace tethrix::ui
