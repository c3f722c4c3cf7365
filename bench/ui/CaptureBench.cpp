// Take Picture on the Capture Preview page of the default simulated studio, in the program itself:
// the application object starts as `tethrix` starts it (fresh settings, the real timers and
// event loop, on the X server of DISPLAY: run this under xvfb-run), then a script chooses the
// plug-in camera, shows the Capture Preview page and presses Take Picture 50 times, each time
// waiting until the new picture's preview is painted in the frame. It prints the median time
// from the press to the painted preview of the first five (target 1000 ms) and the program's
// resident memory after the first capture and every tenth, which must stay flat: a capture
// may keep only what a bounded cache keeps. With TETHRIX_BENCH_SHOT set to a PNG path, the main
// dialog with the first preview is saved there.
#include <malloc.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FreshSettings.h"
#include "platform/folders/SystemFolders.h"
#include "ui/app/CTethrixApp.h"
#include "ui/app/CoreRoot.h"
#include "ui/main/CTXPropertySheet.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/SaveImagesMode.h"
#include "ui/profile/ProfileItemManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using TethrixUi::CCapturePreviewPage;
using TethrixUi::CTethrixApp;
using TethrixUi::CTethrixDlg;

constexpr double kTargetMs = 1000.0;
constexpr int kTimedCaptures = 5;
constexpr int kCaptures = 50;
constexpr int kPreviewPage = 2;
constexpr const char* kPlugInCamera = "TLX Zeta";
constexpr auto kGiveUpAfter = std::chrono::seconds(30);

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

// The resident memory of this process in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The bytes the heap has handed out and not taken back, in MiB: unlike the resident memory,
// this leaves out what the allocator keeps for later.
double HeapInUseMiB() {
    const struct mallinfo2 heap = ::mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

struct MemorySample {
    int captures;
    double residentMiB;
    double heapMiB;
};

// Each picture is previewed and saved on request, to a destination of this run.
void SeedManualSaving(const FreshSettings& settings) {
    const std::string destination = settings.Folder() + "/pictures";
    fs::create_directories(destination);
    TethrixUi::ProfileItemManager items;
    items.WriteString(TethrixUi::kCaptureCopyToPath, destination);
    items.WriteString(TethrixUi::kCopyToBasename, "IMG_");
    items.WriteInt(TethrixUi::kCopyToNumDigits, 4);
    items.WriteInt(TethrixUi::kCopyToStartFrom, 1);
    items.WriteInt(TethrixUi::kRenameEnabled, 1);
    items.WriteInt(TethrixUi::kSaveImagesMode, TethrixUi::kSaveModeManual);
}

// Drives the main dialog once it is shown; every step returns to the event loop so that the
// program's timers, workers and paints run as they do for a user.
class CaptureScript : public QObject {
public:
    CaptureScript() {
        connect(&step_, &QTimer::timeout, this, [this] { Step(); });
        step_.start(1);
    }

    std::vector<double> pressToPaintMs;
    // From the last look that found the page's status line as it was at the press (the
    // picture not yet arrived) to the painted preview.
    std::vector<double> arrivalToPaintMs;
    std::vector<MemorySample> memory;
    std::string failure;
    QSize previewSize;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !waiting_ || PreviewTitle() == titleBefore_) return false;
        // The frame paints now; the time is taken once its paint is done.
        watched->removeEventFilter(this);
        const bool handled = watched->event(event);
        watched->installEventFilter(this);
        Painted();
        return handled;
    }

private:
    CTethrixDlg* Dialog() const {
        CTethrixApp* app = CTethrixApp::GetApp();
        CTethrixDlg* dialog = app ? app->MainDialog() : nullptr;
        return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
    }
    QString PreviewTitle() const {
        auto* group = page_->Item<QGroupBox>(CCapturePreviewPage::kPreviewGroup);
        return group ? group->title() : QString();
    }

    void Step() {
        if (Clock::now() - stepSince_ > kGiveUpAfter)
            return Fail(waiting_ ? "no preview was painted" : "no main window");
        if (page_ == nullptr) {
            if (CTethrixDlg* dialog = Dialog()) Prepare(*dialog);
        } else if (!waiting_) {
            Press();
        } else if (page_->GetDlgItemText(CCapturePreviewPage::kStatusText) == statusBefore_) {
            notArrivedAt_ = Clock::now();
        }
    }
    void Prepare(CTethrixDlg& dialog) {
        dialog_ = &dialog;
        QComboBox* cameras = dialog.CameraCombo();
        const int index = cameras->findText(kPlugInCamera);
        if (index < 0) return Fail("the plug-in camera is not listed");
        cameras->setCurrentIndex(index);
        emit cameras->activated(index);
        dialog.Sheet()->SetActivePage(kPreviewPage);
        page_ = dialog.PreviewPage();
        if (page_ == nullptr || !page_->CaptureManager()) return Fail("the plug-in camera's session does not run");
        QWidget* frame = page_->GetDlgItem(CCapturePreviewPage::kPictureFrame);
        if (frame == nullptr) return Fail("the page has no picture frame");
        frame->installEventFilter(this);
        stepSince_ = Clock::now();
    }
    void Press() {
        auto* take = dialog_->Item<QAbstractButton>(CTethrixDlg::kTakePicture);
        if (take == nullptr || !take->isEnabled()) return;  // The last capture is still ending.
        titleBefore_ = PreviewTitle();
        statusBefore_ = page_->GetDlgItemText(CCapturePreviewPage::kStatusText);
        waiting_ = true;
        pressed_ = notArrivedAt_ = stepSince_ = Clock::now();
        take->click();
    }
    void Painted() {
        waiting_ = false;
        const Clock::time_point now = Clock::now();
        pressToPaintMs.push_back(Milliseconds(now - pressed_));
        arrivalToPaintMs.push_back(Milliseconds(now - notArrivedAt_));
        const int taken = int(pressToPaintMs.size());
        if (taken == 1) previewSize = page_->PictureView().GetBitmapSize();
        if (taken == 1 && std::getenv("TETHRIX_BENCH_SHOT")) dialog_->grab().save(std::getenv("TETHRIX_BENCH_SHOT"));
        if (taken <= 5 || taken % 10 == 0) memory.push_back({taken, ResidentMiB(), HeapInUseMiB()});
        stepSince_ = Clock::now();
        if (taken == kCaptures) Finish();
    }
    void Fail(const std::string& why) {
        failure = why;
        Finish();
    }
    void Finish() {
        step_.stop();
        if (page_ != nullptr) page_->GetDlgItem(CCapturePreviewPage::kPictureFrame)->removeEventFilter(this);
        if (CTethrixDlg* dialog = Dialog()) dialog->OnClose();
    }

    QTimer step_;
    CTethrixDlg* dialog_ = nullptr;
    CCapturePreviewPage* page_ = nullptr;
    QString titleBefore_;
    std::string statusBefore_;
    Clock::time_point notArrivedAt_{};
    bool waiting_ = false;
    Clock::time_point pressed_{};
    Clock::time_point stepSince_ = Clock::now();
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Report(const CaptureScript& script) {
    if (!script.failure.empty()) std::fprintf(stderr, "bench_ui_capture: %s\n", script.failure.c_str());
    if (script.pressToPaintMs.size() < size_t(kTimedCaptures)) return 1;
    const std::vector<double> timed(script.pressToPaintMs.begin(), script.pressToPaintMs.begin() + kTimedCaptures);
    std::printf("preview of %d x %d pixels\n", script.previewSize.width(), script.previewSize.height());
    std::printf("Take Picture to painted preview: ");
    for (double ms : timed) std::printf("%.0f ", ms);
    std::printf("ms; median %.0f ms of %d, target %.0f ms\n", Median(timed), kTimedCaptures, kTargetMs);
    const std::vector<double> arrivals(script.arrivalToPaintMs.begin(),
                                       script.arrivalToPaintMs.begin() + kTimedCaptures);
    std::printf("picture's arrival (status line) to painted preview: median %.0f ms of %d\n", Median(arrivals),
                kTimedCaptures);
    std::printf("median of all %zu captures: %.0f ms, %.0f ms after the arrival\n", script.pressToPaintMs.size(),
                Median(script.pressToPaintMs), Median(script.arrivalToPaintMs));
    for (const MemorySample& sample : script.memory) {
        std::printf("after %2d captures: resident %7.1f MiB, heap in use %7.1f MiB\n", sample.captures,
                    sample.residentMiB, sample.heapMiB);
    }
    if (script.memory.size() > 1) {
        const MemorySample& first = script.memory.front();
        const MemorySample& last = script.memory.back();
        std::printf("from capture %d to %d: resident %+.1f MiB, heap in use %+.1f MiB\n", first.captures, last.captures,
                    last.residentMiB - first.residentMiB, last.heapMiB - first.heapMiB);
    }
    return script.failure.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_ui_capture needs an X server: run it under xvfb-run\n");
        return 1;
    }
    FreshSettings settings("capture");
    SeedManualSaving(settings);
    // The program finds its strings, modules and sounds beside it, as when started from there.
    if (::chdir(Platform::ProgramFolder().c_str()) != 0) return 1;
    QApplication application(argc, argv);
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setQuitOnLastWindowClosed(false);

    CaptureScript script;
    {
        TethrixUi::CoreRoot core;
        TethrixUi::CTethrixApp app(core);
        app.InitInstance();
        app.ExitInstance();
    }
    return Report(script);
}
