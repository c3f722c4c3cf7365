// The program as a person meets it, on a real X server (xvfb-run) and the simulated studio:
// the real start-up shows no message box and the main window lists the studio's cameras; the
// window is grabbed from the X server into <build>/artifacts/main-window.png; it ends with 2
// through shut-down. Then the built program itself shows its window and is stopped by its pid.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "platform/folders/SystemFolders.h"
#include "tests/support/common/CommandOutput.h"
#include "tests/ui/support/Recorders.h"
#include "ui/app/CTethrixApp.h"
#include "ui/app/CoreRoot.h"
#include "ui/main/CTethrixDlg.h"
#include "ui/mfc/ModalRunner.h"

extern char** environ;

namespace {

using namespace TethrixUi;

constexpr int kGrabAfterMs = 2500;
constexpr int kGiveUpSearchAfterMs = 30000;
constexpr const char* kWindowTitle = "TALVO PROFESSIONAL TLX Tethrix";

std::string ArtifactsFolder() { return Platform::ProgramFolder() + "/../artifacts"; }

std::string Shell(const std::string& command) { return testsupport::CommandOutput(command); }

// Every folder the program writes to lives in a fresh temporary folder.
class ProgramEnvironment {
public:
    ProgramEnvironment() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tethrix-smoke-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(folder_ + "/registry");
        std::filesystem::create_directories(folder_ + "/run");
        std::filesystem::permissions(folder_ + "/run", std::filesystem::perms::owner_all);
        setenv("TETHRIX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
        setenv("HOME", folder_.c_str(), 1);
        // the default studio with small pictures
        setenv("TETHRIX_SIMULATE", TETHRIX_QUICK_SCENE, 1);
    }
    ~ProgramEnvironment() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

// Runs every dialog as the program does; the main dialog is inspected, grabbed and closed.
class GrabbingRunner final : public ModalRunner {
public:
    GrabbingRunner() : previous_(Install(this)) {}
    ~GrabbingRunner() override { Install(previous_); }

    int Run(CDialog& dialog) override {
        if (auto* main = dynamic_cast<CTethrixDlg*>(&dialog)) {
            ++mainRuns;
            QTimer::singleShot(kGrabAfterMs, main, [this, main] { Inspect(*main); });
        }
        const int code = dialog.exec();
        return dialog.IsEnded() ? dialog.EndCode() : code;
    }

    void Inspect(CTethrixDlg& dialog) {
        QComboBox* combo = dialog.CameraCombo();
        for (int i = 0; i < combo->count(); ++i) comboNames.insert(combo->itemText(i).toStdString());
        auto* app = CTethrixApp::GetApp();
        for (int32_t i = 0; app != nullptr && i < app->Core().GetCount(); ++i) {
            coreNames.insert(app->Core().GetCameraAt(i)->GetName());
        }
        std::filesystem::create_directories(ArtifactsFolder());
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(dialog.winId());
        grabbed = shot.save(QString::fromStdString(ArtifactsFolder() + "/main-window.png"), "PNG");
        dialog.close();  // the close box: OnClose, then the end with 2
    }

    int mainRuns = 0;
    bool grabbed = false;
    std::set<std::string> comboNames;
    std::set<std::string> coreNames;

private:
    ModalRunner* previous_;
};

TEST(MainWindowSmoke, TheRealStartUpShowsTheStudiosCamerasAndEndsWithTwo) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ProgramEnvironment environment;
    uitest::FakeMessageBoxes boxes;
    GrabbingRunner runner;
    // A search that never finds a camera would not end by itself.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && dynamic_cast<CTethrixDlg*>(window) == nullptr) window->close();
        }
    });
    giveUp.start(kGiveUpSearchAfterMs);

    CoreRoot core;
    {
        CTethrixApp app(core);
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    ASSERT_EQ(runner.mainRuns, 1);
    EXPECT_TRUE(runner.comboNames.count("TLX Zeta"));
    EXPECT_EQ(runner.comboNames, runner.coreNames);
    ASSERT_TRUE(runner.grabbed);

    const std::string png = ArtifactsFolder() + "/main-window.png";
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(Shell("identify -format '%w %h' '" + png + "'").c_str(), "%d %d", &width, &height), 2);
    EXPECT_GE(width, 755);
    EXPECT_GE(height, 505);
    const std::string colours = Shell("identify -format '%k' '" + png + "'");
    EXPECT_GT(std::atoi(colours.c_str()), 1) << "a uniform picture";
}

TEST(MainWindowSmoke, TheBuiltProgramShowsItsWindowAndIsStoppedByItsPid) {
    ProgramEnvironment environment;
    const std::string program = Platform::ProgramFolder() + "/tethrix";
    ASSERT_TRUE(std::filesystem::exists(program));
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, Platform::ProgramFolder().c_str());
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        shown = Shell("xwininfo -root -tree").find(kWindowTitle) != std::string::npos;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ADD_FAILURE() << "the program ended by itself";
            return;
        }
    }
    EXPECT_TRUE(shown) << "no window titled " << kWindowTitle;
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
}

}  // namespace
