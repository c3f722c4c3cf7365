#pragma once
// The program's main window: the camera choice, Take Picture, Preferences, Help and the sheet
// with the five pages. Its one-second timer 3000 polls every camera through the core, so the
// listener calls that drive captures, copies and previews all happen inside that tick. It
// listens to every camera, keeps the current one, tells the pages when it changes, and ends
// with 100000 when the last camera has gone. It blocks no window but its own while it runs,
// so the help stays usable beside it.
#include <QComboBox>

#include <memory>
#include <string>
#include <vector>

#include "camera_core/Camera.h"
#include "camera_core/CameraEventCB.h"
#include "camera_core/CaptureEventCB.h"
#include "camera_core/CaptureMgrEventCB.h"
#include "foundation/OrxRef.h"
#include "ui/controls/CResizableDialog.h"
#include "ui/pages/PageSession.h"

namespace TethrixUi {

class CoreRootApi;
class CTXPropertySheet;
class CFoldersPage;
class CCapturePage;
class CCapturePreviewPage;
class CPropertiesPage;
class CInfoPage;

class CTethrixDlg : public CResizableDialog,
                    public PageSession,
                    public TethrixCore::CameraEventCB,
                    public TethrixCore::CaptureMgrEventCB,
                    public TethrixCore::CaptureEventCB {
public:
    explicit CTethrixDlg(CoreRootApi& core, QWidget* parent = nullptr);
    ~CTethrixDlg() override;

    static constexpr int kTemplate = 102;
    static constexpr int kCameraCombo = 1000;
    static constexpr int kTakePicture = 1085;
    static constexpr int kPreferences = 1044;
    static constexpr int kHelp = 57670;
    static constexpr uint32_t kTimer = 3000;
    static constexpr uint32_t kTimerPeriodMs = 1000;
    static constexpr int kSearchAgain = 100000;
    static constexpr int kMinWidth = 755;
    static constexpr int kMinHeight = 505;

    bool OnInitDialog() override;
    void OnTimer(uint32_t id) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // The close box (and a close the program asks for): a picture that waits to be saved is
    // asked about first; Cancel keeps the window.
    void OnClose() override;
    // Escape keeps the window: no key ends the program.
    void OnCancel() override {}
    void OnOK() override;
    // The section of the page in front.
    uint32_t HelpContext() const override;
    void OnDestroy() override;
    void OnSize() override;
    void OnGetMinMaxInfo(MinMaxInfo& info) override;

    void UpdateComboCameraList();
    void LoadImagoraServerPath();
    // The user chose a camera in the combo: the session of the camera left ends, after a
    // picture that waits to be saved is asked about (Cancel keeps the camera).
    void OnCameraChosen();
    void OnSelchangeCameraCombo();
    void OnDropdownCameraCombo();
    void OnTakePicture();
    void OnPreferences();
    void OnSysCommand(uint32_t command);
    LRESULT OnFoldersChanged();
    LRESULT OnCapturePathInvalid();
    void LayoutSheet();
    void UpdatePagesForCamera();

    // PageSession
    int32_t GetCameraCount() override;
    void SetSaveImagesMode(int32_t mode) override;
    void ShowSaveImagesMode(int32_t mode) override;
    bool IsListed(const OrxRef<TethrixCore::Camera>& camera) override;
    void OnSetUpDestination() override;
    void OnCameraSettingsApplied() override;
    int32_t SaveImagesMode() const override { return saveImagesMode_; }
    // A copy that gave up and leaves the rest of the pictures on the camera ends with
    // `allCounted`.
    void OnCaptureEnded(bool allCounted = false) override;
    int32_t& CurrentPreviewTool() override { return currentPreviewTool_; }
    void QueueForImagora(const std::string& path) override { imagoraQueue_.push_back(path); }
    void EnableCameraCombo(bool enable) override;
    const OrxRef<TethrixCore::Camera>& CurrentCamera() const override { return currentCamera_; }
    const std::string& CurrentCameraName() const override { return currentCameraName_; }
    const std::string& ImagoraServerPath() const override { return imagoraServerPath_; }
    CCapturePage* CapturePage() const override { return capturePage_.get(); }
    CCapturePreviewPage* PreviewPage() const override { return previewPage_.get(); }
    bool IsInFront(const CPropertyPage& page) const override;
    void StopPolling() override { KillTimer(kTimer); }
    void StartPolling() override { StartTimer(); }
    CDialog& Window() override { return *this; }

    int32_t BusyCaptures() const { return busyCaptures_; }
    std::vector<std::string>& ImagoraQueue() { return imagoraQueue_; }
    CTXPropertySheet* Sheet() const { return sheet_.get(); }
    QComboBox* CameraCombo() const { return Item<QComboBox>(kCameraCombo); }
    CFoldersPage* FoldersPage() const { return foldersPage_.get(); }
    CPropertiesPage* PropertiesPage() const { return propertiesPage_.get(); }
    CInfoPage* InfoPage() const { return infoPage_.get(); }

    // CameraEventCB
    void OnFolderChanged(const std::string&, const std::string&) override {}
    void OnCameraEvent1(const std::string&) override {}
    void OnCameraChanged(const std::string& camera) override;
    void OnCameraEvent3(const std::string& camera) override { OnCameraChanged(camera); }
    void OnShutter(const std::string& camera) override { OnCaptureStarted(camera); }
    void OnCameraAdded(const std::string&) override {}
    void OnCameraRemoved(const std::string& camera) override;
    void OnCaptureStarted(const std::string& camera);

    // CaptureMgrEventCB and CaptureEventCB: nothing but letting go of the references.
    using TethrixCore::CaptureMgrEventCB::OnCaptureError;
    void OnNewCapture(const OrxRef<TethrixCore::Capture>&) override {}
    void OnPreviewReady(OrxRef<TethrixCore::Capture>, PictavelCore::PTRect, int32_t,
                        PictavelCore::RenderBuffer*&) override {}
    void OnCaptureError(OrxRef<TethrixCore::Capture>, OrxErrp&) override {}
    void OnPreviewRendered(OrxRef<TethrixCore::Capture>) override {}
    bool OnProgress(OrxRef<TethrixCore::Capture>, int32_t) override { return true; }
    bool GetDestination(OrxRef<TethrixCore::Capture>, const std::string&, PictavelCore::FilePathSpec&) override {
        return false;
    }
    void OnImageSaved(OrxRef<TethrixCore::Capture>) override {}
    void OnFileExists(PictavelCore::FilePathSpec&, int32_t&) override {}
    void OnCompanionFile(OrxRef<TethrixCore::Capture>) override {}

protected:
    void BuildControls() override;
    // The five pages; a test may give recording ones.
    virtual void CreatePages();
    void contextMenuEvent(QContextMenuEvent* event) override;

    std::unique_ptr<CFoldersPage> foldersPage_;
    std::unique_ptr<CCapturePage> capturePage_;
    std::unique_ptr<CPropertiesPage> propertiesPage_;
    std::unique_ptr<CInfoPage> infoPage_;
    std::unique_ptr<CCapturePreviewPage> previewPage_;

private:
    void Initialise();
    void RunTick();
    void OpenQueuedInImagora();
    void LoadSoundSettings();
    void LoadSaveImagesMode();
    void ActivateStoredPage();
    void WarnOfFirmware();
    void StartTimer() { SetTimer(kTimer, kTimerPeriodMs); }
    void StopListening();
    // Settles a picture that waits to be saved and ends the capture session; false when the
    // user chose to stay.
    bool EndCaptureSession();
    void SelectCurrentCameraInCombo();
    // The pages take up the camera just chosen; each page's step runs whatever the others did.
    void SetUpPagesForCamera();

    CoreRootApi& core_;
    bool hasRoot_ = false;
    OrxRef<TethrixCore::Camera> currentCamera_;
    OrxRef<TethrixCore::Camera> listeningCamera_;
    std::string imagoraServerPath_;
    std::unique_ptr<CTXPropertySheet> sheet_;
    int32_t currentPreviewTool_ = 32771;
    std::string currentCameraName_;
    bool initialised_ = false;
    int32_t saveImagesMode_ = 0;
    // The captures the shutter announced, in automatic save with several cameras, that have not
    // ended yet: each ends with its picture saved, failed, waiting for a destination or stored
    // on the card; all end after kPictureWaitMs without news of them, when the mode leaves
    // automatic save, when one camera is left and when the camera goes.
    int32_t busyCaptures_ = 0;
    // When the last capture was announced or ended.
    uint64_t lastCaptureNewsMs_ = 0;
    std::vector<std::string> imagoraQueue_;
    // Every camera the dialog listens to, so that none keeps it as a listener after it goes.
    std::vector<OrxRef<TethrixCore::Camera>> listenedCameras_;
    bool hasAboutEntry_ = false;
};

// The message Take Picture shows for an error code.
std::string TakePictureMessage(int32_t code);

}  // namespace TethrixUi
