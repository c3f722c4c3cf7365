#include "ui/pages/CFoldersPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <memory>
#include <utility>

#include "camera_core/CoreErrorCodes.h"
#include "foundation/EndedError.h"
#include "platform/CameraPath.h"
#include "ui/controls/DataText.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/CModelessMsgBox.h"
#include "ui/dialogs/CProgressDlg.h"
#include "ui/dialogs/FileExistsQuestion.h"
#include "ui/mfc/CDialog.h"
#include "ui/mfc/DataExchange.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/pages/PageSession.h"
#include "ui/pages/PictureErrors.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/profile/RunningNumber.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"
#include "ui/resources/UiArt.h"
#include "ui/services/OpenInImagora.h"

namespace TethrixUi {

using TethrixCore::AbstractFolder;
using TethrixCore::Camera;
using TethrixCore::Property;

namespace {

constexpr int kBuildingTree = 59508;
constexpr int kOpeningFileFailed = 60038;
constexpr int kCameraNotResponding = 60044;
constexpr int kNoTemporaryFolder = 60045;
constexpr int kCannotWrite = 60047;
constexpr int kCannotReadCard = 60039;
constexpr int kCommunicationFailed = 60113;
constexpr int kNumbersUsedUp = 60118;

constexpr int kCardIcon = 1;
constexpr int kSelectedCardIcon = 0;
constexpr int kFolderIcon = 3;
constexpr int kSelectedFolderIcon = 2;
constexpr int32_t kKeepOnCard = 1;
// The tree anchors left, top and bottom: it grows in height with the page.
constexpr int32_t kTreeAnchors = kResizeLeft | kResizeTop | kResizeBottom;

// Top-level folders of a card root that are not cards.
bool IsNotACard(const std::string& name) {
    return name == "MEMORY" || name == "FIRMWARE" || name == "IMAGER" || name == "CAPTURE" || name == "PROPERTY";
}

QIcon TreeIcons(int normal, int selected) {
    QIcon icon;
    icon.addPixmap(UiArt::TreeIcon(normal), QIcon::Normal);
    icon.addPixmap(UiArt::TreeIcon(selected), QIcon::Selected);
    return icon;
}

FolderTreeItem* AsFolderItem(QTreeWidgetItem* item) { return dynamic_cast<FolderTreeItem*>(item); }

}  // namespace

std::string FolderItemText(const std::string& name, int32_t imageCount) {
    return name + "  (" + std::to_string(imageCount) + ")";
}

std::string FolderCopyErrorMessage(int32_t code, const std::string& destination) {
    switch (code) {
        case 1804:
            return LoadUIString(kCannotDeleteImage);
        case TethrixCore::kErrUnreadableImage:
            return LoadUIString(kOpeningFileFailed);
        case 0x110323:
            return LoadUIString(kCameraNotResponding);
        case TethrixCore::kErrTemporaryFolder:
            return LoadUIString(kNoTemporaryFolder);
        case 1812:
            return LoadUIString(kCannotWrite);
        case TethrixCore::kErrNumbersUsedUp:
            return LoadUIString(kNumbersUsedUp);
        case TethrixCore::kErrDeleteUnproven:
            return PictureErrors::Text(code, std::string());
        default:
            break;
    }
    // A full destination is the destination's fault, not the card's.
    if (PictureErrors::CauseOf(code) == PictureErrors::Cause::kDriveFull) {
        return PictureErrors::Text(code, std::string(), destination);
    }
    if (code >= 0x100000 && code <= 0x10FFFF) return LoadUIString(kOpeningFileFailed);
    return LoadUIString(kCannotReadCard);
}

CFoldersPage::CFoldersPage(PageSession& dialog) : CPropertyPage(kTemplate, kTitle), dialog_(dialog) {}

CFoldersPage::~CFoldersPage() {
    {
        // A folder's report that comes now finds the page going and leaves it alone.
        std::lock_guard<std::mutex> lock(changesLock_);
        alive_ = false;
    }
    ReleaseTreeItems();
    StopListeningToCamera();
}

void CFoldersPage::BuildControls() {
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setGeometry(DluX(8), DluY(8), DluX(220), DluY(224));
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this] { Guarded("OnSelchangedTree", [&] { OnSelchangedTree(); }); });
    RegisterItem(kTree, tree_);

    auto* copy = new QPushButton("Copy...", this);
    copy->setGeometry(DluX(240), DluY(10), DluX(60), DluY(14));
    connect(copy, &QPushButton::clicked, this, [this] { Guarded("OnCopy", [&] { OnCopy(); }); });
    RegisterItem(kCopyButton, copy);
    auto* deleteAfter = new QCheckBox("Delete From Card After Copying", this);
    deleteAfter->setGeometry(DluX(240), DluY(30), DluX(176), DluY(12));
    RegisterItem(kDeleteAfterCopying, deleteAfter);
    auto* contactSheet = new QCheckBox("Open Contact Sheet With TLX Imagora", this);
    contactSheet->setGeometry(DluX(240), DluY(44), DluX(176), DluY(12));
    RegisterItem(kOpenContactSheet, contactSheet);

    auto* shootTo = new QPushButton(this);
    shootTo->setGeometry(DluX(240), DluY(70), DluX(176), DluY(14));
    shootTo->hide();
    connect(shootTo, &QPushButton::clicked, this, [this] { Guarded("OnShootTo", [&] { OnShootTo(); }); });
    RegisterItem(kShootToButton, shootTo);
    auto* folder = MakeDataText(this);
    folder->setGeometry(DluX(240), DluY(88), DluX(176), DluY(10));
    folder->hide();
    RegisterItem(kCurrentFolderText, folder);
    auto* hint = new QLabel("This cannot be changed when the Capture Session is not set to save to camera card.", this);
    hint->setWordWrap(true);
    hint->setGeometry(DluX(240), DluY(102), DluX(176), DluY(30));
    RegisterItem(kHint, hint);

    // Controls of the template that the page keeps hidden.
    for (int id : {kHiddenStatic1014, kHiddenStatic1015}) {
        auto* hidden = new QLabel(this);
        hidden->hide();
        RegisterItem(id, hidden);
    }
    for (int id : {kHiddenCombo1092, kHiddenCombo1094}) {
        auto* hidden = new QComboBox(this);
        hidden->hide();
        RegisterItem(id, hidden);
    }
}

bool CFoldersPage::OnInitDialog() {
    TranslateWindowTexts(this);
    tree_->setIconSize(QSize(16, 16));
    SetShootToText(std::string());
    EnableDlgItem(kShootToButton, false);
    EnableDlgItem(kHint, false);
    SetDlgItemText(kCurrentFolderText, std::string());
    try {
        imageBrowserPath_ = dialog_.ImagoraServerPath();
        EnableDlgItem(kOpenContactSheet, !imageBrowserPath_.empty());
        const OrxRef<Camera>& camera = dialog_.CurrentCamera();
        if (camera) {
            AttachCamera(OrxRef<Camera>(), camera);
            cameraName_ = camera->GetName();
        }
        BuildFolderTree();
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::OnInitDialog", "the page opens with what could be shown");
    }
    resizer_.Add(tree_, kTreeAnchors);
    return true;
}

void CFoldersPage::resizeEvent(QResizeEvent* event) {
    CPropertyPage::resizeEvent(event);
    if (HasWindow()) resizer_.Resize(this);
}

void CFoldersPage::DoDataExchange(CDataExchange& dx) {
    DdxCheck(dx, kDeleteAfterCopying, deleteAfterCopying_);
    DdxCheck(dx, kOpenContactSheet, openContactSheet_);
}

void CFoldersPage::AttachCamera(const OrxRef<Camera>& previous, const OrxRef<Camera>& current) {
    if (previous) previous->RemoveCameraEventCB(this);
    if (listeningOn_ && listeningOn_ != current) listeningOn_->RemoveCameraEventCB(this);
    listeningOn_ = current;
    if (current) current->AddCameraEventCB(this);
}

void CFoldersPage::StopListeningToCamera() {
    // A camera never owns its listeners: leave none behind that is about to go.
    if (listeningOn_) listeningOn_->RemoveCameraEventCB(this);
    listeningOn_.Release();
}

void CFoldersPage::ShowShootToControls() {
    ShowDlgItem(kCurrentFolderText, true);
    ShowDlgItem(kShootToButton, true);
}

void CFoldersPage::SetShootToText(const std::string& folder) {
    // Without a folder the button names none, rather than an empty one.
    SetDlgItemText(kShootToButton, folder.empty() ? LoadUIString(kShootToNoFolder)
                                                  : FormatText(LoadUIString(kShootToText).c_str(), folder.c_str()));
}

void CFoldersPage::RefreshFolderTree() {
    if (!HasWindow()) return;
    WaitCursor wait;
    try {
        ReleaseTreeItems();
        tree_->clear();
        BuildFolderTree();
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::RefreshFolderTree", "the tree keeps what was built");
    }
    rebuildNeeded_ = false;
    // The folder texts are those of the camera shown now, which may be another one.
    ShowCurrentFolder();
    UpdateFolderControls();
}

void CFoldersPage::ShowCurrentFolder() {
    try {
        const OrxRef<Camera> camera = dialog_.CurrentCamera();
        const std::string current = camera ? camera->GetCurrentFolder() : std::string();
        SetDlgItemText(kCurrentFolderText, current);
        SetShootToText(current);
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::ShowCurrentFolder",
                                    "a camera that cannot tell its folder shows none");
        SetDlgItemText(kCurrentFolderText, std::string());
        SetShootToText(std::string());
    }
    EnableDlgItem(kShootToButton, false);
}

FolderTreeItem* CFoldersPage::InsertItem(QTreeWidgetItem* parent, const OrxRef<AbstractFolder>& folder,
                                         const std::string& text, int icon, int selectedIcon) {
    auto* item = new FolderTreeItem(folder);
    item->setText(0, QString::fromStdString(text));
    item->setIcon(0, TreeIcons(icon, selectedIcon));
    if (parent != nullptr) {
        parent->addChild(item);
    } else {
        tree_->addTopLevelItem(item);
    }
    folder->AddFolderEventCB(this);
    return item;
}

void CFoldersPage::BuildFolderTree() {
    CModelessMsgBox box(kBuildingTree);
    box.Open(nullptr, false);
    try {
        const OrxRef<Camera> camera = dialog_.CurrentCamera();
        if (!camera) return;
        const OrxRef<AbstractFolder> root = camera->GetRootFolder();
        if (!root) return;
        cameraName_ = camera->GetName();

        std::vector<OrxRef<AbstractFolder>> cards;
        OrxRef<AbstractFolder> card;
        for (root->GetFirstFolder(card); card; root->GetNextFolder(card)) {
            if (!IsNotACard(card->GetName())) cards.push_back(card);
        }
        const OrxRef<Property> cardProperty = camera->GetProperty("storageCard");
        const OrxRef<Property> folderProperty = camera->GetProperty("storageFolderName");
        const bool withHierarchy = camera->HasFolderHierarchy();
        for (const OrxRef<AbstractFolder>& each : cards) {
            FolderTreeItem* cardItem = InsertItem(nullptr, each, each->GetName(), kCardIcon, kSelectedCardIcon);
            bool currentCard = false;
            std::vector<std::string> names;
            int32_t index = -1;
            if (cardProperty && cardProperty->GetListValues(names) && cardProperty->GetListIndex(index) && index >= 0 &&
                size_t(index) < names.size()) {
                currentCard = names[size_t(index)] == each->GetName();
            }
            QTreeWidgetItem* toSelect = nullptr;
            AddSubFolders(cardItem, each, folderProperty, currentCard, toSelect, withHierarchy, 0);
            if (toSelect != nullptr) tree_->setCurrentItem(toSelect);
            cardItem->setExpanded(true);
        }
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::BuildFolderTree", "the tree keeps what was inserted");
    }
}

void CFoldersPage::AddSubFolders(QTreeWidgetItem* parent, const OrxRef<AbstractFolder>& folder,
                                 const OrxRef<Property>& folderProperty, bool currentCard, QTreeWidgetItem*& toSelect,
                                 bool withHierarchy, int depth) {
    if (depth >= kMaxDepth) return;
    OrxRef<AbstractFolder> sub;
    for (folder->GetFirstFolder(sub); sub; folder->GetNextFolder(sub)) {
        const OrxRef<AbstractFolder> child = sub;
        FolderTreeItem* item = InsertItem(parent, child, FolderItemText(child->GetName(), child->GetImageCount()),
                                          kFolderIcon, kSelectedFolderIcon);
        // Every inserted folder is visible: its ancestors stand open.
        for (QTreeWidgetItem* up = parent; up != nullptr && !up->isExpanded(); up = up->parent()) up->setExpanded(true);
        std::string current;
        if (folderProperty && currentCard && folderProperty->GetStringValue(current) &&
            Platform::CameraPathLastName(current) == child->GetName()) {
            toSelect = item;
        }
        if (withHierarchy) AddSubFolders(item, child, folderProperty, currentCard, toSelect, withHierarchy, depth + 1);
    }
}

void CFoldersPage::ReleaseItem(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) ReleaseItem(item->child(i));
    FolderTreeItem* folderItem = AsFolderItem(item);
    if (folderItem == nullptr || !folderItem->Folder()) return;
    folderItem->Folder()->RemoveFolderEventCB(this);
    folderItem->ReleaseFolder();
}

void CFoldersPage::ReleaseTreeItems() {
    if (tree_ == nullptr) return;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) ReleaseItem(tree_->topLevelItem(i));
}

FolderTreeItem* CFoldersPage::SelectedItem() const {
    return tree_ == nullptr ? nullptr : AsFolderItem(tree_->currentItem());
}

void CFoldersPage::OnSelchangedTree() {
    try {
        UpdateFolderControls();
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::OnSelchangedTree", "the controls keep their state");
    }
}

void CFoldersPage::UpdateFolderControls() {
    try {
        QTreeWidgetItem* selected = tree_ == nullptr ? nullptr : tree_->currentItem();
        if (selected == nullptr) return;
        const auto notAnImageFolder = [this] {
            SetShootToText(std::string());
            EnableDlgItem(kShootToButton, false);
            EnableDlgItem(kCopyButton, false);
        };
        if (selected->childCount() > 0) {
            notAnImageFolder();
            return;
        }
        FolderTreeItem* item = AsFolderItem(selected);
        if (item == nullptr || !item->Folder()) return;
        const OrxRef<AbstractFolder> folder = item->Folder();
        const OrxRef<Camera> camera = dialog_.CurrentCamera();
        const bool dcf = camera && camera->GetProperty("dcfSystem");
        if (!folder->IsTopLevelFolder(dcf)) {
            notAnImageFolder();
            return;
        }
        imageCount_ = folder->GetImageCount();
        item->setText(0, QString::fromStdString(FolderItemText(folder->GetName(), imageCount_)));
        EnableDlgItem(kCopyButton, imageCount_ != 0);
        const std::string current = camera ? camera->GetCurrentFolder() : std::string();
        SetDlgItemText(kCurrentFolderText, current);
        if (dialog_.SaveImagesMode() != 0) return;
        SetShootToText(dcf ? folder->GetName() : folder->GetPath());
        EnableDlgItem(kShootToButton, current != folder->GetPath() && current != folder->GetName());
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::UpdateFolderControls", "the controls keep what was set");
    }
}

bool CFoldersPage::OnSetActive() {
    ShowCurrentFolder();
    ShowDlgItem(kHint, dialog_.SaveImagesMode() != 0);
    UpdateFolderControls();
    return CPropertyPage::OnSetActive();
}

void CFoldersPage::OnShootTo() {
    try {
        const OrxRef<Camera> camera = dialog_.CurrentCamera();
        FolderTreeItem* item = SelectedItem();
        if (!camera || item == nullptr || !item->Folder()) return;
        const OrxRef<AbstractFolder> folder = item->Folder();
        camera->SetCurrentFolder(folder->GetPath());
        folder->GetImageCount();
        SetDlgItemText(kCurrentFolderText, camera->GetCurrentFolder());
        EnableDlgItem(kShootToButton, false);
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::OnShootTo", "the camera keeps its folder");
    }
}

void CFoldersPage::OnCopy() {
    UpdateData(true);
    std::string initialFolder;
    ProfileItemManager items;
    items.GetString(kFoldersCopyToPath, initialFolder);
    std::unique_ptr<CProgressDlg> progress;
    const auto restartTimer = [this] { dialog_.StartPolling(); };
    bool namingSetUp = false;
    std::string destination;
    try {
        FileSaveSettings& settings = CFileSaveDialog::Shared();
        std::string filter = LoadUIString(kCopyFilter);
        {
            CFileSaveDialog copyTo(&dialog_.Window(), filter, initialFolder);
            settings.title = LoadUIString(kCopyTo);
            settings.imageCount = imageCount_;
            copyTo.DoModal();
        }
        if (!settings.chosen) return;
        destination = settings.chosenFolder;
        items.WriteString(kFoldersCopyToPath, settings.chosenFolder);
        // The naming set up here names the capture session's next picture too, whatever
        // becomes of the copy.
        namingSetUp = true;
        FolderTreeItem* item = SelectedItem();
        if (item == nullptr || !item->Folder()) {
            dialog_.OnSetUpDestination();
            return;
        }
        const OrxRef<AbstractFolder> folder = item->Folder();

        progress = std::make_unique<CProgressDlg>();
        progress->Open(&dialog_.Window(), true);
        dialog_.StopPolling();
        const std::string baseName = settings.rename ? settings.baseName : std::string();
        int32_t standingAnswer = 0;
        int32_t copied = 0;
        int32_t start = settings.start;
        // The folder moves the number past every picture it named, also when the copy fails:
        // the next copy goes on from there.
        const auto keepNumber = [&] {
            settings.start = start;
            RaiseProfileRunningNumber(start);
        };
        int32_t result = 0;
        try {
            result =
                folder->CopyContents(PictavelCore::FilePathSpec(settings.chosenFolder), progress.get(), &standingAnswer,
                                     &copied, kKeepOnCard, baseName, &start, settings.digits, nullptr);
        } catch (...) {
            keepNumber();
            throw;
        }
        keepNumber();
        // Only a copy that went through to its end may empty the card.
        if (deleteAfterCopying_ != 0 && result == 0) DeleteCopiedImages(folder);
        progress.reset();
        UpdateFolderControls();
        if (copied > 0 && openContactSheet_ != 0 && !imageBrowserPath_.empty() && !settings.chosenFolder.empty()) {
            OpenInImagora(settings.chosenFolder);
        }
    } catch (const OrxErrp& error) {
        progress.reset();
        AfxMessageBox(FolderCopyErrorMessage(error ? error->GetCode() : 0, destination));
    } catch (...) {
        progress.reset();
        PictavelCore::LogEndedError("CFoldersPage::OnCopy", "the copy failed; told as a copy whose reason is unknown");
        AfxMessageBox(FolderCopyErrorMessage(0, destination));
    }
    if (namingSetUp) dialog_.OnSetUpDestination();
    restartTimer();
}

void CFoldersPage::DeleteCopiedImages(const OrxRef<AbstractFolder>& folder) {
    try {
        folder->DeleteCopiedContents([](const std::string& picture, const OrxErrp& error) {
            const int32_t code = error ? error->GetCode() : 0;
            if (code == TethrixCore::kErrDeleteUnproven) {
                AfxMessageBox(PictureErrors::Text(code, picture));
                return;
            }
            AfxMessageBox(
                LoadUIString(code == TethrixCore::kErrUnreadableImage ? kOpeningFileFailed : kCommunicationFailed));
        });
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::DeleteCopiedImages",
                                    "what was not deleted stays on the card; it is saved");
    }
}

void CFoldersPage::OnFolderChanged(std::string path) {
    std::lock_guard<std::mutex> lock(changesLock_);
    if (!alive_) return;
    changes_.push_back(std::move(path));
    PostMessage(kFolderChangedPosted);
}

LRESULT CFoldersPage::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message == kFolderChangedPosted) {
        HandleFolderChanges();
        return 0;
    }
    return CPropertyPage::OnMessage(message, wParam, lParam);
}

void CFoldersPage::HandleFolderChanges() {
    for (;;) {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(changesLock_);
            if (changes_.empty()) return;
            path = std::move(changes_.front());
            changes_.pop_front();
        }
        ApplyFolderChange(path);
    }
}

void CFoldersPage::ApplyFolderChange(const std::string& path) {
    if (tree_ == nullptr) return;
    try {
        for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree_->topLevelItem(i);
            UpdateSubtreeItems(path, item, 1);
            UpdateFolderItem(path, item);
        }
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::ApplyFolderChange",
                                    "a folder that cannot be counted keeps its text");
    }
    updateDone_ = false;
    if (rebuildNeeded_) dialog_.Window().PostMessage(WM_FOLDERS_CHANGED);
}

void CFoldersPage::UpdateSubtreeItems(const std::string& path, QTreeWidgetItem* item, int depth) {
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (depth < kMaxDepth) UpdateSubtreeItems(path, child, depth + 1);
        UpdateFolderItem(path, child);
    }
}

void CFoldersPage::UpdateFolderItem(const std::string& path, QTreeWidgetItem* treeItem) {
    FolderTreeItem* item = AsFolderItem(treeItem);
    if (updateDone_ || item == nullptr || !item->Folder()) return;
    const OrxRef<AbstractFolder> folder = item->Folder();
    if (folder->GetPath() != path) return;
    updateDone_ = true;
    if (item->childCount() > 0) {
        rebuildNeeded_ = true;
        return;
    }
    const int32_t count = folder->GetImageCount();
    item->setText(0, QString::fromStdString(FolderItemText(folder->GetName(), count)));
    if (tree_->currentItem() == item) EnableDlgItem(kCopyButton, count != 0);
}

void CFoldersPage::OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) {
    choice = AskFileExists(FileExistsDialog::kCopy, this, destination.GetName(), destination);
}

void CFoldersPage::OnCameraEvent1(const std::string& camera) {
    const OrxRef<Camera> current = dialog_.CurrentCamera();
    if (!current || current->GetName() != camera || !HasWindow()) return;
    try {
        SetDlgItemText(kCurrentFolderText, current->GetCurrentFolder());
    } catch (...) {
        PictavelCore::LogEndedError("CFoldersPage::OnCameraEvent1", "the text stays");
    }
    UpdateData(false);
}

}  // namespace TethrixUi
