#pragma once
// The Camera Folders page (page 0): the current camera's card folders as a tree with the
// number of images in each, the copy of a chosen folder to the computer (renaming, progress,
// deletion from the card, the contact sheet in the image browser), and, while pictures are
// saved to the camera card, the choice of the folder new pictures go to ("Shoot to").
//
// It listens to every folder of its tree, and a plug-in camera's folder reports changes on the
// plug-in's own thread: that report only queues a copy of the path, under the page's lock and
// while the page lives, and posts itself a message; the tree is read and changed only on the
// user-interface thread.
#include <QTreeWidget>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "camera_core/AbstractFolder.h"
#include "camera_core/Camera.h"
#include "camera_core/CameraEventCB.h"
#include "camera_core/FolderEventCB.h"
#include "camera_core/Property.h"
#include "foundation/OrxRef.h"
#include "ui/controls/CDlgItemResizer.h"
#include "ui/mfc/CPropertyPage.h"

namespace TethrixUi {

class PageSession;

// One item of the folder tree; it holds a reference to its folder.
class FolderTreeItem : public QTreeWidgetItem {
public:
    explicit FolderTreeItem(OrxRef<TethrixCore::AbstractFolder> folder) : folder_(std::move(folder)) {}
    const OrxRef<TethrixCore::AbstractFolder>& Folder() const { return folder_; }
    void ReleaseFolder() { folder_.Release(); }

private:
    OrxRef<TethrixCore::AbstractFolder> folder_;
};

class CFoldersPage : public CPropertyPage, public TethrixCore::FolderEventCB, public TethrixCore::CameraEventCB {
public:
    explicit CFoldersPage(PageSession& dialog);
    ~CFoldersPage() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(CDataExchange& dx) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // For the main dialog.
    // Stops listening to `previous` (and to whatever camera the page listened to) and listens
    // to `current`.
    virtual void AttachCamera(const OrxRef<TethrixCore::Camera>& previous, const OrxRef<TethrixCore::Camera>& current);
    virtual void RefreshFolderTree();
    // Shows the current-folder text and the Shoot-to button, hidden in the template.
    virtual void ShowShootToControls();
    const OrxRef<TethrixCore::Camera>& ListeningOn() const { return listeningOn_; }

    void BuildFolderTree();
    void ReleaseTreeItems();
    void UpdateFolderControls();
    void OnSelchangedTree();
    void OnCopy();
    void OnShootTo();
    QTreeWidget* Tree() const { return tree_; }
    int32_t ImageCount() const { return imageCount_; }
    bool RebuildNeeded() const { return rebuildNeeded_; }

    // FolderEventCB: any thread.
    void OnFolderChanged(std::string path) override;
    void OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) override;
    // CameraEventCB
    void OnFolderChanged(const std::string&, const std::string&) override {}
    void OnCameraEvent1(const std::string& camera) override;
    void OnCameraChanged(const std::string&) override {}
    void OnCameraEvent3(const std::string&) override {}
    void OnShutter(const std::string&) override {}
    void OnCameraAdded(const std::string&) override {}
    void OnCameraRemoved(const std::string&) override {}

    static constexpr int kTemplate = 132;
    static constexpr int kTitle = 60106;
    static constexpr int kCopyButton = 1008;
    static constexpr int kTree = 1009;
    static constexpr int kDeleteAfterCopying = 1010;
    static constexpr int kOpenContactSheet = 1011;
    static constexpr int kShootToButton = 1012;
    static constexpr int kCurrentFolderText = 1013;
    static constexpr int kHiddenStatic1014 = 1014;
    static constexpr int kHiddenStatic1015 = 1015;
    static constexpr int kHiddenCombo1092 = 1092;
    static constexpr int kHiddenCombo1094 = 1094;
    static constexpr int kHint = 1095;
    static constexpr int kShootToText = 59506;
    // The button's text while no folder is known to shoot to.
    static constexpr int kShootToNoFolder = 60134;
    // Depth of folders below a card that the tree shows.
    static constexpr int kMaxDepth = 9;
    // The message a folder's change report posts to the page.
    static constexpr uint32_t kFolderChangedPosted = WM_USER + 2001;

protected:
    void BuildControls() override;
    void resizeEvent(QResizeEvent* event) override;
    PageSession& dialog_;

private:
    FolderTreeItem* SelectedItem() const;
    // The camera's current folder in its text and on the Shoot-to button, which is disabled
    // until a folder is chosen.
    void ShowCurrentFolder();
    void AddSubFolders(QTreeWidgetItem* parent, const OrxRef<TethrixCore::AbstractFolder>& folder,
                       const OrxRef<TethrixCore::Property>& folderProperty, bool currentCard,
                       QTreeWidgetItem*& toSelect, bool withHierarchy, int depth);
    FolderTreeItem* InsertItem(QTreeWidgetItem* parent, const OrxRef<TethrixCore::AbstractFolder>& folder,
                               const std::string& text, int icon, int selectedIcon);
    void ReleaseItem(QTreeWidgetItem* item);
    void HandleFolderChanges();
    void ApplyFolderChange(const std::string& path);
    void UpdateSubtreeItems(const std::string& path, QTreeWidgetItem* item, int depth);
    void UpdateFolderItem(const std::string& path, QTreeWidgetItem* item);
    void SetShootToText(const std::string& folder);
    // Deletes from the card exactly what the copy saved, by name; each failure is told.
    void DeleteCopiedImages(const OrxRef<TethrixCore::AbstractFolder>& folder);
    void StopListeningToCamera();

    QTreeWidget* tree_ = nullptr;
    int32_t deleteAfterCopying_ = 0;
    int32_t openContactSheet_ = 0;
    std::string cameraName_;
    std::string imageBrowserPath_;
    CDlgItemResizer resizer_;
    bool updateDone_ = false;
    bool rebuildNeeded_ = false;
    int32_t imageCount_ = 0;
    OrxRef<TethrixCore::Camera> listeningOn_;

    // What a folder's report (from any thread) hands the user-interface thread.
    std::mutex changesLock_;
    bool alive_ = true;
    std::deque<std::string> changes_;
};

// The tree's text of a folder: its name, two blanks and the image count in parentheses.
std::string FolderItemText(const std::string& name, int32_t imageCount);

// The message of a failed folder copy into `destination`.
std::string FolderCopyErrorMessage(int32_t code, const std::string& destination);

}  // namespace TethrixUi
