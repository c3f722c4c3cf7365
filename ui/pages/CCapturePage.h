#pragma once
// The Capture Session page (page 1): where new pictures go. It keeps the save-images mode
// (to the camera card, automatic or manual save to the computer), the destination folder with
// its renaming template (set up in the destination dialog), whether saved images open in the
// image browser, and opens the destination as a contact sheet. For a camera without capture
// manager it owns the core's copy engine, which copies every new picture to the destination
// in automatic mode at the main dialog's tick, and turns the engine's events into sounds,
// messages and statistics. For a camera with a capture manager the Capture Preview page saves;
// this page then only keeps the mode and the destination.
#include <cstdint>
#include <string>

#include "camera_core/CopyEngine.h"
#include "camera_core/CopyEngineEventCB.h"
#include "camera_core/FolderEventCB.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxRef.h"
#include "imaging/ProgressCB.h"
#include "ui/controls/CDlgItemResizer.h"
#include "ui/mfc/CPropertyPage.h"
#include "ui/pages/FileExistsQuery.h"

namespace TethrixUi {

class PageSession;
class CCapturePage;

// The copy engine's progress listener: it keeps the window alive while an image is copied by
// letting the pending events run, and never stops a copy.
class CCopyEngineProgress : public PictavelCore::ProgressCB {
public:
    explicit CCopyEngineProgress(CCapturePage& owner) : owner_(owner) {}
    bool Progress(int percent) override;

private:
    CCapturePage& owner_;
};

// A folder and the copy engine both report a copied image with OnCopyDone of one signature;
// these two give each its own place in the page.
class CardFolderListener : public TethrixCore::FolderEventCB {
public:
    void OnCopyDone(const PictavelCore::FilePathSpec&) final {}
};

class CopyEngineListener : public TethrixCore::CopyEngineEventCB {
public:
    void OnCopyDone(const PictavelCore::FilePathSpec& destination) final { OnEngineCopyDone(destination); }

protected:
    virtual void OnEngineCopyDone(const PictavelCore::FilePathSpec& destination) = 0;
};

class CCapturePage : public CPropertyPage, public CardFolderListener, public CopyEngineListener {
public:
    explicit CCapturePage(PageSession& dialog);
    ~CCapturePage() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(CDataExchange& dx) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // For the main dialog.
    virtual void ReleaseCopyEngine();
    virtual void OnCameraChanged();
    virtual void CopyNext();
    // After a change of camera: a camera without capture manager takes up the mode.
    virtual void Refresh();
    // The Set Up... button (1019).
    virtual void OnSetUp();
    void SetRenameWhileCapturing(bool rename) { renameWhileCapturing_ = rename ? 1 : 0; }
    // Start From shows the number the profile keeps now (a capture session moved it on).
    void ShowRunningNumber();
    // Base Name and Number of Digits show the profile's naming now (Copy... may have set it up),
    // and a running copy engine names its next picture by it.
    void ShowFileNaming();
    bool RenameWhileCapturing() const { return renameWhileCapturing_ != 0; }
    void EnableSaveImagesCombo(bool enable) { EnableDlgItem(kSaveImagesCombo, enable); }

    void LoadSettings();
    void OnSelchangeSaveImages();
    // The mode is kept and shown: the combo, the destination and the preview text.
    void SetSaveMode(int32_t mode);
    void ApplySaveMode();
    void OnRenameWhileCapturing();
    void OnOpenContactSheet();
    void OnOpenImagesAfterSave();
    bool CreateCopyEngine();
    LRESULT OnFileExistsQuery(const std::string& fileName);

    const OrxRef<TethrixCore::CopyEngine>& Engine() const { return copyEngine_; }
    int32_t FileExistsChoice() const { return fileExists_.Choice(); }
    const std::string& DestinationText() const { return destinationText_; }

    // FolderEventCB: the copy engine's folder.
    void OnFolderChanged(std::string) override {}
    void OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) override;
    // CopyEngineEventCB
    void OnDriveFull(const std::string& picture) override;
    void OnDeleteFailed(const std::string& picture) override;
    void OnCopyError(OrxErrp& error) override;
    void OnNumberChanged(int32_t& startNumber) override;
    void OnStopped() override;

    static constexpr int kTemplate = 130;
    static constexpr int kTitle = 60107;
    static constexpr int kSetUp = 1019;
    static constexpr int kRename = 1021;
    static constexpr int kDestination = 1022;
    static constexpr int kNameTemplate = 1023;
    static constexpr int kStartText = 1024;
    static constexpr int kDigitsText = 1025;
    static constexpr int kOpenContactSheet = 1033;
    static constexpr int kOpenAfterSave = 1066;
    static constexpr int kHiddenCombo = 1086;
    static constexpr int kSaveImagesCombo = 1087;
    static constexpr int kPreviewText = 1089;

protected:
    void BuildControls() override;
    void resizeEvent(QResizeEvent* event) override;
    PageSession& dialog_;

private:
    void OnEngineCopyDone(const PictavelCore::FilePathSpec& destination) override;
    void EnableRenameFields(bool enable);
    void EnableDestination();
    void UpdatePreviewText();
    bool HasEngineForThisCamera() const { return !cameraHasCaptureManager_ && copyEngine_; }
    void PlayErrorSound();
    // The copy engine starts saving the camera's new pictures; a camera that keeps saving to
    // its card is told of and shown so.
    void StartCopyEngine();
    // The copy engine stops and the camera goes back to its card; a camera that does not is
    // told of, and its pictures go on being saved.
    void StopCopyEngine();
    // Keeps `number` in the profile unless the profile is further on already, and shows the
    // number the next picture gets: the number never goes back.
    void KeepRunningNumber(int32_t number);

    OrxRef<TethrixCore::CopyEngine> copyEngine_;
    // The camera the copy engine copies from, and its name for the messages.
    OrxRef<TethrixCore::Camera> engineCamera_;
    std::string engineCameraName_;
    FileExistsQuery fileExists_{FileExistsDialog::kCopy};
    CCopyEngineProgress progress_;
    std::string imageBrowserPath_;
    CDlgItemResizer resizer_;
    bool settingsLoaded_ = false;
    bool windowReady_ = false;
    std::string nameTemplateText_;
    std::string destinationText_;
    std::string digitsText_;
    std::string startText_;
    int32_t renameWhileCapturing_ = 0;
    int32_t openAfterSave_ = 0;
    bool cameraHasCaptureManager_ = false;
    std::string previewText_;
};

}  // namespace TethrixUi
