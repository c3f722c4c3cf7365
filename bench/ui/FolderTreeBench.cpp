// The Camera Folders page builds its tree over a camera whose card holds 500 folders nine
// levels deep (one image count read per folder), as it does on every change of camera and
// every rebuild; the run ends with the median as a share of the main dialog's 1000 ms tick.
#include <benchmark/benchmark.h>
#include <QApplication>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/camera_core/MedianReporter.h"
#include "tests/camera_core/support/FakeCamera.h"
#include "tests/camera_core/support/FakeFolder.h"
#include "ui/context/CoreRootApi.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/pages/CFoldersPage.h"

namespace {

using TethrixCore::AbstractFolder;

constexpr double kPeriodMs = 1000.0;
constexpr int kFolders = 500;
constexpr int kLevels = 9;

class CountedFolder final : public coretest::FakeFolder {
public:
    using coretest::FakeFolder::FakeFolder;
    int32_t GetImageCount() override { return 12; }
};

class DeepCamera final : public coretest::FakeCamera {
public:
    DeepCamera() : coretest::FakeCamera("TLX Bench") {}
    bool HasFolderHierarchy() override { return true; }
};

// The root with one card; below it 500 folders spread over nine levels, each folder's parent
// one level up.
OrxRef<CountedFolder> MakeCardRoot() {
    OrxRef<CountedFolder> root(new CountedFolder("", "\\"));
    OrxRef<CountedFolder> card(new CountedFolder("CARD0", "\\CARD0"));
    root->children.push_back(card.Get());
    std::vector<OrxRef<CountedFolder>> previous{card};
    int made = 0;
    for (int level = 0; level < kLevels; ++level) {
        const int count = (kFolders - made) / (kLevels - level);
        std::vector<OrxRef<CountedFolder>> current;
        for (int i = 0; i < count; ++i) {
            const OrxRef<CountedFolder>& parent = previous[size_t(i) % previous.size()];
            OrxRef<CountedFolder> folder(
                new CountedFolder("F" + std::to_string(made), parent->GetPath() + "\\F" + std::to_string(made)));
            parent->children.push_back(folder.Get());
            current.push_back(folder);
            ++made;
        }
        previous = current;
    }
    return root;
}

class OneCameraRoot final : public TethrixUi::CoreRootApi {
public:
    explicit OneCameraRoot(OrxRef<TethrixCore::Camera> camera) : camera_(std::move(camera)) {}
    bool GetInstance() override { return true; }
    bool HasRoot() const override { return true; }
    void OpenDriver() override {}
    bool FamilyOpen(const std::string&) const override { return true; }
    void UpdateCameraList() override {}
    void PollCameraList() override {}
    int32_t GetCount() override { return 1; }
    OrxRef<TethrixCore::Camera> GetCameraAt(int32_t) override { return camera_; }
    void ResetTransferStatistics() override {}
    void GetTransferRate(float& rate, int32_t& count) override {
        rate = 0;
        count = 0;
    }
    void GetElapsedRate(float& rate) override { rate = 0; }
    TethrixCore::TransferCounters GetTransferCounters() override { return {}; }
    void CreateColorEngine() override {}
    void CreateImagePool() override {}
    void CreateMemoryPool() override {}
    bool HasColorEngine() const override { return false; }
    void DeleteImagePool() override {}
    void DeleteRoot() override {}
    void DeleteMemoryPool() override {}
    void DeleteColorEngine() override {}

private:
    OrxRef<TethrixCore::Camera> camera_;
};

void BM_BuildFolderTreeOf500FoldersNineLevelsDeep(benchmark::State& state) {
    OrxRef<DeepCamera> camera(new DeepCamera());
    camera->SetRootFolder(MakeCardRoot().Get());
    OneCameraRoot core(camera.Get());
    TethrixUi::CTethrixDlg dialog(core);
    dialog.EnsureWindow();
    TethrixUi::CFoldersPage& page = *dialog.FoldersPage();
    for (auto _ : state) page.RefreshFolderTree();
    int items = 0;
    for (QTreeWidgetItemIterator it(page.Tree()); *it != nullptr; ++it) ++items;
    if (items != kFolders + 1) state.SkipWithError("the tree does not hold every folder");
}
BENCHMARK(BM_BuildFolderTreeOf500FoldersNineLevelsDeep)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_ALL, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double buildMs = reporter.Median("BM_BuildFolderTreeOf500FoldersNineLevelsDeep/repeats:5");
    if (buildMs > 0) {
        std::printf("folder tree of 500 folders, nine levels: %.3f ms, %.4f of the 1000 ms period\n", buildMs,
                    buildMs / kPeriodMs);
    }
    benchmark::Shutdown();
    return 0;
}
