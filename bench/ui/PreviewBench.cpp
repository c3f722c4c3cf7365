// The Capture Preview page's repaint: a 3000 x 2000 BGR preview drawn into a 900 x 600 frame
// with the crop outline, once scaled anew (a new render) and once from the kept picture (a
// repaint while resizing or uncovering); the run ends with the kept repaint against the 16 ms
// of one frame.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "bench/camera_core/MedianReporter.h"
#include "foundation/PTRect.h"
#include "ui/pages/CCapturePreviewPictureView.h"
#include "ui/pages/PreviewGeometry.h"

namespace {

constexpr double kFrameMs = 16.0;
const QRect kFrame(0, 0, 900, 600);

struct Preview {
    TethrixUi::CCapturePreviewPictureView view;
    TethrixUi::PreviewPlacement placement;
    QRect outline;
    QImage target{kFrame.size(), QImage::Format_RGB32};

    Preview() {
        view.SetRect(PictavelCore::PTRect(0, 0, 2999, 1999));
        view.SetSamplesPerPixel(3);
        view.BuildBitmapInfo();
        for (int32_t y = 0; y < 2000; ++y) {
            uint8_t* row = view.GetPixelAddress(0, y);
            for (int32_t x = 0; x < 3000; ++x) {
                row[3 * x] = uint8_t(x);
                row[3 * x + 1] = uint8_t(y);
                row[3 * x + 2] = uint8_t(x ^ y);
            }
        }
        view.MarkRendered();
        placement = TethrixUi::PlacePreview(QSize(3000, 2000), kFrame);
        outline = TethrixUi::VisibleCropOutline(
            placement.previewRect.size(),
            TethrixUi::ScaleCropFrame(placement.previewRect.size(), PictavelCore::PTRect(0, 0, 2999, 1999),
                                      PictavelCore::PTRect(300, 200, 2699, 1799)));
    }
    void Paint() {
        QPainter painter(&target);
        view.Draw(painter, &placement.previewRect, outline);
    }
};

void BM_PreviewRepaintAfterANewRender(benchmark::State& state) {
    Preview preview;
    for (auto _ : state) {
        preview.view.MarkRendered();
        preview.Paint();
    }
}
BENCHMARK(BM_PreviewRepaintAfterANewRender)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PreviewRepaintFromTheKeptPicture(benchmark::State& state) {
    Preview preview;
    preview.Paint();
    for (auto _ : state) preview.Paint();
}
BENCHMARK(BM_PreviewRepaintFromTheKeptPicture)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_ALL, "C");
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double fresh = reporter.Median("BM_PreviewRepaintAfterANewRender/repeats:5");
    const double kept = reporter.Median("BM_PreviewRepaintFromTheKeptPicture/repeats:5");
    if (fresh > 0 && kept > 0) {
        std::printf(
            "preview 3000 x 2000 into 900 x 600 with outline: new render %.3f ms, kept %.3f ms, "
            "%.4f of the 16 ms frame\n",
            fresh, kept, kept / kFrameMs);
    }
    benchmark::Shutdown();
    return 0;
}
