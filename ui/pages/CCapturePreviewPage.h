#pragma once
// The Capture Preview page (page 2): the capture session of a camera that captures through a
// capture manager. It shows the current capture's preview fitted into its frame with the crop
// outline, the tools (selection, click balance, rotation) and the colour controls (Use Camera
// Settings, Balance, White Point, Lighting, Look), saves on request and answers the question
// about a file that already exists. The parameters chosen last (profile item 14) are kept for
// the next capture. The session's state without the window is a CapturePreviewSession the page
// holds. The methods stand in files by concern: the page and its controls in
// CCapturePreviewPage.cpp, then CCapturePreviewPageSession.cpp (the capture session),
// CCapturePreviewPageSaving.cpp, CCapturePreviewPageProcessing.cpp (the processing controls) and
// CCapturePreviewPagePreview.cpp (the preview and its tools).
#include <cstdint>
#include <string>
#include <vector>

#include "camera_core/Camera.h"
#include "camera_core/Capture.h"
#include "camera_core/CaptureEventCB.h"
#include "camera_core/CaptureManager.h"
#include "camera_core/CaptureMgrEventCB.h"
#include "foundation/FilePathSpec.h"
#include "foundation/OrxRef.h"
#include "imaging/ImageProcessParam.h"
#include "ui/controls/CDlgItemResizer.h"
#include "ui/mfc/CPropertyPage.h"
#include "ui/pages/CCapturePreviewPictureView.h"
#include "ui/pages/CapturePreviewListener.h"
#include "ui/pages/CapturePreviewSession.h"
#include "ui/pages/FileExistsQuery.h"
#include "ui/pages/PreviewGeometry.h"

class QPainter;

namespace TethrixUi {

class PageSession;
class CToolsBar;

class CCapturePreviewPage : public CPropertyPage, public TethrixCore::CaptureMgrEventCB {
public:
    explicit CCapturePreviewPage(PageSession& dialog);
    ~CCapturePreviewPage() override;

    // For the main dialog.
    // Ends the session: waits (every 250 ms, behind a box) until the manager has saved what
    // it holds, keeps the next number and Use Camera Settings, and lets the manager go.
    virtual void FinishCaptureSession();
    virtual void OnCameraChanged();
    // Takes a picture through the page's capture manager.
    virtual void TakePicture();
    virtual void Refresh() { UpdateProcessingControls(); }
    // The save-images mode changed.
    virtual void ApplySaveMode(int32_t mode);
    // The destination and its naming were set up anew: a running session names its next
    // pictures after them, and the pictures that waited on the camera for a destination are
    // saved there.
    virtual void OnSetUpDestination();
    // The camera was set elsewhere (its Properties, or its own menu, whose change the camera
    // reports): the session does what the camera does now, and the pages show it and tell it as
    // SetCameraSaveMode does. A picture waiting for Save is asked about before the session
    // leaves it for the card.
    virtual void FollowCameraSetting();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void DoDataExchange(CDataExchange& dx) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // Starts the current camera's session and gives the camera the Save Images mode, as
    // SetCameraSaveMode does.
    void AttachCaptureManager();
    void ConfigureCaptureManager();
    // The session and the profile agree on the running number, the larger of the two.
    void KeepRunningNumber();
    // The session does the Save Images mode the pages show (SetCameraSaveMode).
    void SyncSaveMode();
    // Why the camera is given a Save Images mode: the photographer's choice (the page's start,
    // a camera switch, a mode chosen), or what the camera does of its own (it was set elsewhere,
    // or a picture arrived in its memory) and the session took up.
    enum class SaveModeCause { kChosen, kCamera };
    // The one rule by which the camera is given a Save Images mode, on every road, and the one
    // place that decides what the photographer is told of it. A mode chosen that saves to the
    // computer needs a destination (item 3, which must exist when `folderMustExist`): without
    // one the card is the mode. The camera is asked; when it refuses (now, or at the session's
    // start: `earlierRefusal`), Save Images shows what the session goes on doing, and the
    // photographer is told, with what the camera does only where it could tell. A mode the
    // session took up from the camera is shown and told as the camera's doing. Pictures that
    // stay in the camera's memory without a destination are told to wait there for one.
    void SetCameraSaveMode(int32_t wanted, int32_t earlierRefusal, bool folderMustExist,
                           SaveModeCause cause = SaveModeCause::kChosen);

    // Save (1064): the current capture goes to its destination.
    void OnSave();
    // A picture of manual save waits for Save (the button is offered for it).
    bool HasUnsavedCapture() const;
    // Before the waiting picture is left behind: asks Save, Don't Save or Cancel and does
    // what the answer says. True when the caller may go on (saved, not wanted, or none
    // waiting); false on Cancel and when the save did not happen, the picture still waiting.
    virtual bool SettleUnsavedCapture();

    // CaptureMgrEventCB
    void OnNewCapture(const OrxRef<TethrixCore::Capture>& capture) override;
    // A capture without preview that the session saves at once: the page answers its questions
    // and shows its progress; the preview stays as it is.
    void OnNewFileCapture(const OrxRef<TethrixCore::Capture>& capture) override;
    // A new picture no capture took (or that its camera took away before it was saved): no
    // preview shows it, so a message tells that it is still on the camera.
    void OnCaptureError(const std::string& cameraPath, OrxErrp error) override;
    // The camera saves its pictures elsewhere than the session was set to: Save Images shows
    // where they go now, which is told (SetCameraSaveMode), with the wait for a destination
    // where none is chosen.
    void OnSaveModeTakenUp(TethrixCore::SaveMode mode) override;
    // A picture went to the camera's card: the shutter's capture ended there.
    void OnPictureOnCard(const std::string& path) override;
    // Every step of a capture's way to the computer, whichever capture is shown: each goes to
    // the page's handler below.
    bool GetCaptureDestination(const OrxRef<TethrixCore::Capture>& capture, const std::string& fileName,
                               PictavelCore::FilePathSpec& destination) override;
    void OnCaptureFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice) override;
    void OnCaptureProgress(const OrxRef<TethrixCore::Capture>& capture, int32_t percent) override;
    void OnCaptureSaved(const OrxRef<TethrixCore::Capture>& capture) override;
    void OnCaptureFailed(const OrxRef<TethrixCore::Capture>& capture, OrxErrp error) override;

    // What the page does with a capture's events: its preview (heard from the capture shown),
    // and its way to the computer (heard through the session's manager).
    void OnPreviewReady(OrxRef<TethrixCore::Capture> capture, PictavelCore::PTRect output, int32_t channels,
                        PictavelCore::RenderBuffer*& target);
    void OnCaptureError(OrxRef<TethrixCore::Capture> capture, OrxErrp& error);
    void OnPreviewRendered(OrxRef<TethrixCore::Capture> capture);
    bool OnProgress(OrxRef<TethrixCore::Capture> capture, int32_t percent);
    bool GetDestination(OrxRef<TethrixCore::Capture> capture, const std::string& fileName,
                        PictavelCore::FilePathSpec& destination);
    void OnImageSaved(OrxRef<TethrixCore::Capture> capture);
    void OnFileExists(PictavelCore::FilePathSpec& destination, int32_t& choice);
    void OnCompanionFile(OrxRef<TethrixCore::Capture> capture);
    void UpdateProcessingControls();
    void ShowPreviewUnavailable();
    LRESULT OnFileExistsQuery(const std::string& fileName);
    // A capture's error, in the words PictureErrors gives its cause.
    void ShowCaptureError(int32_t code, const std::string& fileName);

    // The white-point slider: moving updates the read-out, releasing applies a changed value.
    void OnHScrollWhitePoint();
    void OnReleasedCaptureWhitePoint();
    void OnToolSelect();
    void OnToolClickBalance();
    void OnRotateLeft();
    void OnRotateRight();
    void OnSelchangeLighting();
    void OnSelchangeBalance();
    void OnSelchangeLook();
    void OnUseCameraSettings();
    // A left click on the page: with the click-balance tool, on the drawn preview.
    void OnLButtonUp(QPoint point);
    void OnMouseMove(QPoint point);
    void PaintPreview(QPainter& painter);
    // The capture's crop rectangle in the pixels of the drawn preview; empty for none, and on
    // any failure.
    QRect GetCropFrame();

    CCapturePreviewPictureView& PictureView() { return pictureView_; }
    const OrxRef<TethrixCore::CaptureManager>& CaptureManager() const { return session_.CaptureManager(); }
    const OrxRef<TethrixCore::Capture>& CurrentCapture() const { return session_.CurrentCapture(); }
    CToolsBar* ToolsBar() const { return toolsBar_; }
    bool SavedParamValid() const { return session_.SavedParamValid(); }
    const PictavelCore::ImageProcessParam& SavedParam() const { return session_.SavedParam(); }
    const std::string& WhitePointReadOut() const { return whitePointText_; }
    int32_t FileExistsChoice() const { return fileExists_.Choice(); }
    const PictavelCore::FilePathSpec& FileExistsPath() const { return fileExists_.Path(); }
    void SetFileExistsPath(const PictavelCore::FilePathSpec& path) { fileExists_.SetPath(path); }
    const PreviewPlacement& Placement() const { return placement_; }
    bool UsesClickBalanceCursor() const { return clickBalanceCursor_; }

    static constexpr int kTemplate = 1123;
    static constexpr int kTitle = 60108;
    static constexpr int kBalanceCombo = 1070;
    static constexpr int kBalanceLabel = 1071;
    static constexpr int kLightingCombo = 1072;
    static constexpr int kLightingLabel = 1073;
    static constexpr int kWhitePointSlider = 1074;
    static constexpr int kWhitePointLabel = 1075;
    static constexpr int kLookLabel = 1078;
    static constexpr int kUseCameraSettings = 1079;
    static constexpr int kLookCombo = 1080;
    static constexpr int kProcessingLine = 1081;
    static constexpr int kStatusText = 1082;
    static constexpr int kWhitePointText = 1083;
    static constexpr int kHiddenCombo = 1086;
    static constexpr int kCool = 1090;
    static constexpr int kWarm = 1091;
    static constexpr int kPreviewGroup = 1061;
    static constexpr int kPictureFrame = 1063;
    static constexpr int kSaveButton = 1064;
    static constexpr int kToolsFrame = 1067;
    static constexpr int kToolsLabel = 1068;
    static constexpr int kRotateLabel = 1069;

protected:
    void BuildControls() override;
    // A label above a combo of the processing controls, `top` in dialog units.
    void AddLabelledCombo(int labelId, const char* label, int comboId, int top,
                          void (CCapturePreviewPage::*onChange)());
    // The left edge of the controls beside the preview, in dialog units.
    static constexpr int kControlsLeft = 352;
    void resizeEvent(QResizeEvent* event) override;
    PageSession& dialog_;

private:
    static constexpr int kPreviewText = 60081;
    // The status of a picture that waits for Save in manual save.
    static constexpr int kWaitsForSave = 60133;
    // The four lighting names (Daylight to Flash), then the four balance names (Preset to Auto).
    static constexpr int kFirstLightingName = 60068;
    static constexpr int kFirstBalanceName = 60072;

    void LoadSavedProcessing();
    void StoreSavedProcessing();
    void CreateToolsBar();
    void SetStatusForSaveMode();
    void DisableProcessingControls();
    void EmptyCombo(int id);
    void ReleaseCurrentCapture();
    // The kelvin read-out shows only while a capture's white point is shown.
    void ClearWhitePointReadOut();
    bool IsActivePage() const;
    void EnableBusyCombos(bool enable);
    // The tool becomes the current one, and the tool buttons show what the capture offers.
    void SelectTool(int32_t tool);
    // Save is offered for the current capture, or not.
    void OfferSave(bool offer);
    // The capture's destination was not given: it ends unsaved. Answers false.
    bool NotSaved(const OrxRef<TethrixCore::Capture>& capture);
    void SetUpWhitePoint(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param);
    void FillLightingCombo(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param);
    void FillLookCombo(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param);
    void FillBalanceCombo(const PictavelCore::ImageProcessParam& param);
    void FillProcessingControls(PictavelCore::Image& image, const PictavelCore::ImageProcessParam& param);
    // The colour controls and tools for the current capture, or disabled without one.
    void ShowProcessingControls();
    // Runs a colour control's change; a failure keeps the parameters as they were.
    template <class Change>
    void ChangeParameters(const char* where, Change&& change);
    // The camera could not be set back to its card: told once for each connection of a camera.
    void TellNotBackToCardOnce(const OrxRef<TethrixCore::Camera>& camera);
    // What tells that saving to the computer has no destination (the folder must exist when
    // `folderMustExist`); empty when it has one.
    std::string MissingDestinationText(bool folderMustExist) const;
    // What the page offers in `mode`: Save for a picture whose save failed in manual save, no
    // picture on the card.
    void ShowSaveMode(int32_t mode);

    int32_t useCameraSettings_ = 0;
    int32_t whitePointPosition_ = 0;
    std::string whitePointText_;
    std::string memoryFileType_;
    CCapturePreviewPictureView pictureView_;
    PreviewPlacement placement_;
    bool previewDrawn_ = false;
    CDlgItemResizer resizer_;
    CToolsBar* toolsBar_ = nullptr;
    bool cameraHasCaptureManager_ = false;
    bool saveOffered_ = false;
    bool initialised_ = false;
    FileExistsQuery fileExists_{FileExistsDialog::kCapture};
    bool clickBalanceCursor_ = false;
    // The cameras the photographer was told could not be set back to their cards, while they
    // stay connected.
    std::vector<OrxRef<TethrixCore::Camera>> toldNotBackToCard_;
    // The camera is being given a Save Images mode: showing it sets nothing more.
    bool settingSaveMode_ = false;
    CapturePreviewListener previewListener_{*this};
    // Destroyed first of the members: the manager and the captures let go of the page before
    // anything else of it goes.
    CapturePreviewSession session_{*this, previewListener_};
};

}  // namespace TethrixUi
