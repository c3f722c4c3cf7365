#pragma once
// The About Your Camera page (page 4): the current camera's model with a picture of the
// model, its firmware version, a notice when the firmware should be updated, and the camera's
// clock, refreshed once a second while the page is in front. Synchronize With Computer sets
// the camera clock; a click on the picture with Ctrl held reveals the capture-performance
// figures and their Reset button.
#include <QLabel>

#include <functional>

#include <cstdint>
#include <string>

#include "ui/controls/CDlgItemResizer.h"
#include "ui/mfc/CPropertyPage.h"

namespace TethrixUi {

class PageSession;

// The model picture: a label that reports clicks with the keyboard modifiers held.
class ClickablePicture : public QLabel {
public:
    explicit ClickablePicture(QWidget* parent) : QLabel(parent) {}
    std::function<void(Qt::KeyboardModifiers)> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class CInfoPage : public CPropertyPage {
public:
    explicit CInfoPage(PageSession& dialog);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnTimer(uint32_t id) override;
    virtual void OnCameraChanged();

    void UpdateCameraInfo();
    void OnSynchronize();
    void OnPictureClicked(bool ctrlHeld);
    void OnReset();
    void OnDownloadFirmware();

    int PictureId() const { return pictureId_; }
    const std::string& ClockText() const { return clockText_; }
    const std::string& Model() const { return model_; }

    static constexpr int kTemplate = 129;
    static constexpr int kTitle = 60110;
    static constexpr int kClock = 1002;
    static constexpr int kFirmware = 1003;
    static constexpr int kModel = 1004;
    static constexpr int kSynchronize = 1005;
    static constexpr int kPicture = 1032;
    static constexpr int kReset = 1045;
    static constexpr int kFilesCopied = 1046;
    static constexpr int kRawRate = 1047;
    static constexpr int kElapsedTime = 1048;
    static constexpr int kTransferTime = 1049;
    static constexpr int kEffectiveRate = 1050;
    static constexpr int kExplanation = 1051;
    static constexpr int kPerformanceGroup = 1052;
    static constexpr int kDownload = 1099;
    static constexpr int kNotice = 1101;
    static constexpr uint32_t kRefreshTimer = 5000;
    static constexpr uint32_t kRefreshPeriodMs = 1000;

protected:
    void BuildControls() override;
    void resizeEvent(QResizeEvent* event) override;
    PageSession& dialog_;

private:
    void ShowFigures();

    std::string clockText_;
    std::string firmwareText_;
    std::string model_;
    std::string noticeText_;
    int pictureId_ = 0;
    CDlgItemResizer resizer_;
};

// The model picture a model name gets (138, 139, 140, 147, 149, 153, 156), or 0 when no rule
// matches.
int ModelPictureFor(const std::string& model);

// The camera clock's text: the UTC fields of `seconds` as "%A, %B %d, %Y  %I:%M:%S %p" in
// English, and in another language as its locale's long date and the time "HH:mm:ss"; false
// for a value that has none (below 0).
bool CameraClockText(int32_t seconds, std::string& text);

}  // namespace TethrixUi
