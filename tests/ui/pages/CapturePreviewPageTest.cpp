// The Capture Preview page in the main dialog over a fake core: its texts and controls, the
// saved parameters of item 14, the tools, the white-point read-out, the file-exists question
// it asks through its own window, and the question before a picture that waits to be saved is
// left behind.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "camera_core/CaptureManager.h"
#include "camera_core/CoreErrorCodes.h"
#include "foundation/OrxErrp.h"
#include "platform/Registry.h"
#include "tests/ui/pages/PageFixture.h"
#include "tests/ui/support/FakeFileDialogs.h"
#include "tests/ui/support/ImageCapture.h"
#include "tests/ui/support/LookImage.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/CReplaceSaveAsDontSaveMsgDlg.h"
#include "ui/dialogs/CSaveDontSaveCancelMsgDlg.h"
#include "ui/dialogs/FileExistsQuestion.h"
#include "ui/pages/CCapturePage.h"
#include "ui/pages/CCapturePreviewPage.h"
#include "ui/pages/CToolsBar.h"
#include "ui/pages/CapturePreviewRules.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"

namespace {

using namespace TethrixUi;
using uitest::Marked;
using Texts = std::vector<std::string>;

constexpr int kPreviewPage = 2;

class CapturePreviewPage : public uitest::PageFixture {
protected:
    CapturePreviewPage() { camera = Plug("TLX Omni"); }
    static CCapturePreviewPage& Page(CTethrixDlg& dialog) { return *dialog.PreviewPage(); }

    OrxRef<uitest::FakeCamera> camera;
};

TEST_F(CapturePreviewPage, ItsTextsAreTranslatedAndItsControlsWaitForACapture) {
    sandbox.LoadMarkerTranslation();
    camera->captureManager = true;
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        ASSERT_TRUE(page.HasWindow());
        EXPECT_EQ(page.Item<QGroupBox>(CCapturePreviewPage::kPreviewGroup)->title().toStdString(), LoadUIString(60081));
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kUseCameraSettings), Marked("Use Camera Settings"));
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kSaveButton), Marked("&Save"));
        for (int id : {CCapturePreviewPage::kCool, CCapturePreviewPage::kWarm, CCapturePreviewPage::kBalanceLabel,
                       CCapturePreviewPage::kLightingLabel, CCapturePreviewPage::kLookLabel,
                       CCapturePreviewPage::kWhitePointLabel, CCapturePreviewPage::kToolsLabel,
                       CCapturePreviewPage::kRotateLabel})
            EXPECT_EQ(page.GetDlgItemText(id).rfind("[de] ", 0), 0u) << id;
        for (int id : {CCapturePreviewPage::kUseCameraSettings, CCapturePreviewPage::kBalanceCombo,
                       CCapturePreviewPage::kLightingCombo, CCapturePreviewPage::kLookCombo,
                       CCapturePreviewPage::kWhitePointSlider, CCapturePreviewPage::kSaveButton})
            EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
        auto* slider = page.Item<QSlider>(CCapturePreviewPage::kWhitePointSlider);
        EXPECT_EQ(slider->minimum(), 20);
        EXPECT_EQ(slider->maximum(), 75);
        CToolsBar* tools = page.ToolsBar();
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->ButtonCount(), 8);
        for (int32_t command : {32771, 32772, 32773, 32774}) EXPECT_TRUE(tools->IsIndeterminate(command)) << command;
        EXPECT_TRUE(tools->IsChecked(32771));
        // The mode in effect is "to the card": the status says why nothing is previewed.
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kStatusText), LoadUIString(59910));
    });
}

TEST_F(CapturePreviewPage, ACameraWithoutCaptureManagerHasNoPreview) {
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        EXPECT_EQ(Page(dialog).GetDlgItemText(CCapturePreviewPage::kStatusText),
                  "Preview not available for this camera.");
    });
}

TEST_F(CapturePreviewPage, TheSavedParametersAreReadAtStartAndWrittenBackWhole) {
    PictavelCore::ImageProcessParam stored;
    stored.lookName = std::string(250, 'k');
    stored.rotation = 45.0f;  // not usable by captures, yet kept
    const std::string text = SavedProcessingText(stored);
    ProfileItemManager().WriteString(kSavedIpp, text);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        EXPECT_FALSE(Page(dialog).SavedParamValid());
    });
    std::string after;
    ProfileItemManager().GetString(kSavedIpp, after);
    EXPECT_EQ(after, text);

    stored.rotation = 180.0f;
    ProfileItemManager().WriteString(kSavedIpp, SavedProcessingText(stored));
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        EXPECT_TRUE(Page(dialog).SavedParamValid());
        EXPECT_EQ(Page(dialog).SavedParam().rotation, 180.0f);
    });
}

TEST_F(CapturePreviewPage, MovingTheSliderOnlyUpdatesTheKelvinReadOut) {
    camera->captureManager = true;
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        auto* slider = page.Item<QSlider>(CCapturePreviewPage::kWhitePointSlider);
        slider->setEnabled(true);
        slider->setValue(52);
        page.OnHScrollWhitePoint();
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kWhitePointText), "5200 K");
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kWhitePointText), "5300 K");
    });
}

TEST_F(CapturePreviewPage, AnExistingFileIsAskedWithTheCapturesDialogAndEscapeKeepsIt) {
    uitest::FakeFileDialogs files;
    files.answer = sandbox.Folder() + "/renamed.DCR";
    int round = 0;
    std::string message;
    modal.On<CReplaceSaveAsDontSaveMsgDlg>([&](CReplaceSaveAsDontSaveMsgDlg& question) {
        message = question.GetDlgItemText(CFileExistsMsgDlg::kMessage);
        if (++round == 1) {
            QTest::keyClick(&question, Qt::Key_Escape);
        } else {
            question.Item<QAbstractButton>(CFileExistsMsgDlg::kSaveAsButton)->click();
        }
        return question.EndCode();
    });
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        const std::string name = "IMG_0001.DCR";
        page.SetFileExistsPath(PictavelCore::FilePathSpec(sandbox.Folder() + "/" + name));
        page.SendMessage(WM_FILE_EXISTS_QUERY, reinterpret_cast<WPARAM>(&name), 6);
        EXPECT_EQ(page.FileExistsChoice(), 3);
        EXPECT_EQ(message, "This Folder already contains a file called 'IMG_0001.DCR'.");
        page.SendMessage(WM_FILE_EXISTS_QUERY, reinterpret_cast<WPARAM>(&name), 3);
        EXPECT_EQ(page.FileExistsChoice(), 4);
        EXPECT_EQ(page.FileExistsPath().GetPath(), sandbox.Folder() + "/renamed.DCR");
    });
}

TEST(ToolsBar, TheButtonsFollowTheCurrentToolAndTheImage) {
    uitest::UiSandbox sandbox;
    QWidget page;
    int32_t tool = 5;  // neither tool: becomes the selection tool
    CToolsBar tools(&tool, &page);
    ASSERT_TRUE(tools.Create(QRect(0, 0, 200, 24)));
    std::vector<int32_t> commands;
    tools.onCommand = [&](int32_t command) { commands.push_back(command); };
    tools.ResetToolButtons();
    EXPECT_EQ(tool, 32771);
    EXPECT_TRUE(tools.IsChecked(32771) && tools.IsIndeterminate(32771));

    struct Case {
        int32_t tool;
        bool colour, canRotate;
        bool selectChecked, selectGrey, clickChecked, clickGrey, rotateGrey;
    };
    const Case cases[] = {
        {32771, true, true, true, false, false, false, false},
        {32771, false, false, true, false, false, true, true},
        {32772, true, true, false, false, true, false, false},
        // Chosen for a grey image: checked but greyed, and the tool stays.
        {32772, false, true, false, false, true, true, false},
        {9, true, false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        tool = c.tool;
        tools.UpdateToolButtons(c.colour, c.canRotate);
        EXPECT_EQ(tool, c.tool == 32772 ? 32772 : 32771);
        EXPECT_EQ(tools.IsChecked(32771), c.selectChecked) << c.tool << c.colour;
        EXPECT_EQ(tools.IsIndeterminate(32771), c.selectGrey) << c.tool << c.colour;
        EXPECT_EQ(tools.IsChecked(32772), c.clickChecked) << c.tool << c.colour;
        EXPECT_EQ(tools.IsIndeterminate(32772), c.clickGrey) << c.tool << c.colour;
        EXPECT_EQ(tools.IsIndeterminate(32773), c.rotateGrey);
        EXPECT_EQ(tools.IsIndeterminate(32774), c.rotateGrey);
    }
    tool = 32772;
    tools.ResetToolButtons();
    EXPECT_FALSE(tools.IsChecked(32771));
    EXPECT_TRUE(tools.IsIndeterminate(32771));
    tools.UpdateToolButtons(true, true);
    tools.Button(32774)->trigger();
    tools.Button(32771)->trigger();
    EXPECT_EQ(commands, (std::vector<int32_t>{32774, 32771}));
}

}  // namespace

namespace {

// A session that records what the page asks of it; EndSession answers false `busyEnds` times.
class FakeCaptureManager final : public TethrixCore::CaptureManager {
public:
    explicit FakeCaptureManager(const OrxRef<TethrixCore::Camera>& camera) : CaptureManager(camera) {}
    void TakePicture() override { ++pictures; }
    void StartSession() override { calls.push_back("start"); }
    void SetSaveMode(TethrixCore::SaveMode mode) override {
        saveModes.push_back(int32_t(mode));
        CaptureManager::SetSaveMode(mode);
    }
    void SetFileNaming(const std::string& baseName, int32_t startNumber, int32_t digits, int32_t extra) override {
        calls.push_back("naming " + baseName + " " + std::to_string(startNumber) + " " + std::to_string(digits) + " " +
                        std::to_string(extra));
        CaptureManager::SetFileNaming(baseName, startNumber, digits, extra);
    }
    bool EndSession() override {
        calls.push_back("end");
        if (busyEnds > 0) {
            --busyEnds;
            return false;
        }
        return CaptureManager::EndSession();
    }
    int pictures = 0;
    int busyEnds = 0;
    std::vector<std::string> calls;
    std::vector<int32_t> saveModes;
};

class CaptureSession : public CapturePreviewPage {
protected:
    CaptureSession() {
        camera->captureManager = true;
        manager = OrxRef<FakeCaptureManager>(new FakeCaptureManager(OrxRef<TethrixCore::Camera>(camera.Get())));
        camera->sessionManager = OrxRef<TethrixCore::CaptureManager>(manager.Get());
        destination = sandbox.Folder() + "/shots";
        std::filesystem::create_directories(destination);
        ProfileItemManager items;
        items.WriteString(kCaptureCopyToPath, destination);
        items.WriteString(kCopyToBasename, "Shoot_*");
        items.WriteInt(kCopyToNumDigits, 3);
        items.WriteInt(kCopyToStartFrom, 7);
    }
    // The camera hands out the manager, which holds the camera.
    ~CaptureSession() override { camera->sessionManager = OrxRef<TethrixCore::CaptureManager>(); }
    OrxRef<FakeCaptureManager> manager;
    std::string destination;
};

TEST_F(CaptureSession, StartingNamesTheFilesAndFollowsTheSaveImagesMode) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 2);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        ASSERT_TRUE(page.CaptureManager());
        EXPECT_EQ(manager->calls, (Texts{"start", "naming Shoot_* 7 3 238"}));
        manager->saveModes.clear();
        for (int32_t mode : {1, 2, 0, 7}) dialog.SetSaveImagesMode(mode);
        EXPECT_EQ(manager->saveModes, (std::vector<int32_t>{2, 3, 1, 1}));
        page.TakePicture();
        EXPECT_EQ(manager->pictures, 1);
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CaptureSession, SetUpDuringASessionNamesTheNextPicturesAfterIt) {
    // A profile that never saw the set-up: the session names after the set-up's first values.
    ProfileItemManager items;
    items.WriteString(kCopyToBasename, "");
    items.WriteInt(kCopyToNumDigits, 0);
    items.WriteInt(kCopyToStartFrom, 0);
    items.WriteInt(kSaveImagesMode, 2);
    modal.On<CFileSaveDialog>([&](CFileSaveDialog& setUp) {
        setUp.ShowFolder(destination);
        if (setUp.IsDlgButtonChecked(CFileSaveDialog::kRename) == 0) Click(setUp, CFileSaveDialog::kRename);
        setUp.SetDlgItemText(CFileSaveDialog::kBaseName, "Studio_");
        setUp.SetDlgItemText(CFileSaveDialog::kDigits, "3");
        Click(setUp, CFileSaveDialog::kAccept);
        return -1;
    });
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        EXPECT_EQ(manager->calls, (Texts{"start", "naming  1 1 238"}));
        Activate(dialog, 1);
        Click(*dialog.CapturePage(), CCapturePage::kSetUp);
        EXPECT_EQ(manager->calls.back(), "naming Studio_ 1 3 238");
        EXPECT_EQ(manager->NextFileName("IMG_0001.DCR"), "Studio_001.DCR");
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CaptureSession, AMissingDestinationSendsThePicturesBackToTheCard) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    std::filesystem::remove_all(destination);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        EXPECT_EQ(dialog.SaveImagesMode(), 0);
        ASSERT_FALSE(manager->saveModes.empty());
        EXPECT_EQ(std::count(manager->saveModes.begin(), manager->saveModes.end(), 1),
                  ptrdiff_t(manager->saveModes.size()));
        // Named all the same: a destination chosen later saves under the set-up's names.
        EXPECT_EQ(manager->calls, (Texts{"start", "naming Shoot_* 7 3 238"}));
    });
    EXPECT_EQ(Messages(), Texts{"The path '" + destination + "' is not valid.  Please select a different path."});
    int32_t mode = -1;
    ProfileItemManager().GetInt(kSaveImagesMode, mode);
    EXPECT_EQ(mode, 0);
}

TEST_F(CaptureSession, EndingWaitsInQuarterSecondsAndKeepsTheNextNumber) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        manager->busyEnds = 2;
        const uint64_t before = sandbox.clock.NowMs();
        page.FinishCaptureSession();
        EXPECT_EQ(sandbox.clock.NowMs() - before, 500u);
        EXPECT_FALSE(page.CaptureManager());
        page.FinishCaptureSession();  // nothing left to end
    });
    EXPECT_EQ(std::count(manager->calls.begin(), manager->calls.end(), "end"), 3);
    int32_t next = 0;
    ProfileItemManager().GetInt(kCopyToStartFrom, next);
    EXPECT_EQ(next, 7);
}

}  // namespace

namespace {

class NamedCapture final : public TethrixCore::Capture {
public:
    NamedCapture(const OrxRef<TethrixCore::Camera>& camera, const std::string& name)
        : Capture(camera, TethrixCore::kSaveAutomatic) {
        fileName_ = name;
    }
    void DoCopyImageFile() override {}
    void EndCopy() { imageFileState_ = TethrixCore::kFileCopyEnded; }
};

TEST_F(CaptureSession, WithTwoCamerasEveryCaptureThatEndsSavedOrNotGivesTheCombosBack) {
    Plug("TLX Beta");
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    FileExistsDialogRunner() = [](const FileExistsQuestion&, PictavelCore::FilePathSpec&) {
        return int32_t(TethrixCore::kSkipFile);
    };
    int setUps = 0;
    modal.On<CFileSaveDialog>([&](CFileSaveDialog&) {
        ++setUps;
        return 2;
    });
    Run([&](CTethrixDlg& dialog) {
        Choose(dialog, CTethrixDlg::kCameraCombo, dialog.CameraCombo()->findText("TLX Omni"));
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        ASSERT_TRUE(page.CaptureManager());
        QWidget* saveImages = dialog.CapturePage()->GetDlgItem(CCapturePage::kSaveImagesCombo);
        const auto combosEnabled = [&] { return dialog.CameraCombo()->isEnabled() && saveImages->isEnabled(); };
        const OrxRef<TethrixCore::Camera> body(camera.Get());
        OrxRef<NamedCapture> capture(new NamedCapture(body, "IMG_0001.DCR"));
        PictavelCore::FilePathSpec path(destination + "/IMG_0001.DCR");
        int32_t choice = TethrixCore::kNotAsked;

        // Automatic save: each shutter holds the combos until its capture ends.
        camera->RaiseShutter();
        camera->RaiseShutter();
        camera->RaiseShutter();
        EXPECT_FALSE(combosEnabled());
        page.OnFileExists(path, choice);
        EXPECT_EQ(choice, TethrixCore::kSkipFile);
        EXPECT_EQ(dialog.BusyCaptures(), 2) << "Don't Save ends one capture";
        OrxErrp error(new OrxError("test", 10302, __FILE__, __LINE__));
        page.OnCaptureError(OrxRef<TethrixCore::Capture>(capture.Get()), error);
        EXPECT_EQ(dialog.BusyCaptures(), 2) << "a preview's error leaves the save going";
        capture->EndCopy();
        page.OnCaptureError(OrxRef<TethrixCore::Capture>(capture.Get()), error);
        EXPECT_EQ(dialog.BusyCaptures(), 1) << "a failed save ends one";
        ProfileItemManager().WriteString(kCaptureCopyToPath, "");
        EXPECT_FALSE(page.GetDestination(OrxRef<TethrixCore::Capture>(capture.Get()), "IMG_0002.DCR", path));
        EXPECT_EQ(setUps, 0) << "an automatic save does not stop for the set-up: its picture waits, told";
        EXPECT_EQ(dialog.BusyCaptures(), 1) << "the capture ends with the failure that tells it";
        OrxErrp nowhere(new OrxError("test", TethrixCore::kErrNoDestination, __FILE__, __LINE__));
        page.OnCaptureError(OrxRef<TethrixCore::Capture>(capture.Get()), nowhere);
        EXPECT_EQ(dialog.BusyCaptures(), 0) << "no destination ends the last, once";
        EXPECT_TRUE(combosEnabled());
        ProfileItemManager().WriteString(kCaptureCopyToPath, destination);

        // Manual save: the first progress report holds them, any end gives them back.
        dialog.SetSaveImagesMode(2);
        for (const bool saved : {true, false}) {
            page.OnProgress(OrxRef<TethrixCore::Capture>(capture.Get()), 0);
            EXPECT_FALSE(combosEnabled());
            if (saved) {
                page.OnImageSaved(OrxRef<TethrixCore::Capture>(capture.Get()));
            } else {
                page.OnCaptureError(OrxRef<TethrixCore::Capture>(capture.Get()), error);
            }
            EXPECT_TRUE(combosEnabled()) << saved;
        }
    });
    FileExistsDialogRunner() = nullptr;
}

TEST_F(CaptureSession, ADestinationThatIsGoneIsAskedForUntilTheSetUpChangesNothing) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    int setUps = 0;
    modal.On<CFileSaveDialog>([&](CFileSaveDialog&) {
        ++setUps;
        return 2;  // cancelled: item 3 stays as it was
    });
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<TethrixCore::Capture> capture(
            new NamedCapture(OrxRef<TethrixCore::Camera>(camera.Get()), "IMG_0001.DCR"));
        PictavelCore::FilePathSpec out;
        ASSERT_TRUE(page.GetDestination(capture, "IMG_0001.DCR", out));
        EXPECT_EQ(out.GetPath(), destination + "/IMG_0001.DCR");
        dialog.CapturePage()->SetRenameWhileCapturing(true);
        ASSERT_TRUE(page.GetDestination(capture, "IMG_0002.DCR", out));
        EXPECT_EQ(out.GetPath(), destination + "/Shoot_007.DCR");
        std::filesystem::remove_all(destination);
        EXPECT_FALSE(page.GetDestination(capture, "IMG_0003.DCR", out));
    });
    EXPECT_EQ(setUps, 1);
    EXPECT_EQ(Messages(), Texts{"The path '" + destination + "' is not valid.  Please select a different path."});
}

TEST_F(CaptureSession, ProgressNamesBothFilesAndTheLastPercentPauses) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<TethrixCore::Capture> capture(
            new NamedCapture(OrxRef<TethrixCore::Camera>(camera.Get()), "IMG_0001.DCR"));
        const uint64_t before = sandbox.clock.NowMs();
        EXPECT_FALSE(page.OnProgress(capture, 57));
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kStatusText), "Copying IMG_0001.DCR: 57% done...");
        EXPECT_EQ(sandbox.clock.NowMs(), before);
        EXPECT_FALSE(page.OnProgress(capture, 100));
        EXPECT_EQ(sandbox.clock.NowMs() - before, 150u);
    });
}

// The session's manager asks the page for every capture it holds, the one shown as well as a
// file capture and one that waited, and the page's answer does not change the preview.
TEST_F(CaptureSession, EveryCaptureOfTheSessionIsAnsweredThroughItsManagerWhicheverIsShown) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    const OrxRef<TethrixCore::Camera> body(camera.Get());
    OrxRef<TethrixCore::Capture> shown(new NamedCapture(body, "IMG_0001.DCR"));
    OrxRef<TethrixCore::Capture> file(new NamedCapture(body, "IMG_0002.TIF"));
    OrxRef<TethrixCore::Capture> waited(new NamedCapture(body, "IMG_0003.DCR"));
    for (const auto& capture : {shown, file, waited}) capture->AddCaptureEventCB(manager.Get());
    PictavelCore::FilePathSpec path;
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        page.OnNewCapture(waited);
        page.OnNewCapture(shown);
        page.OnNewFileCapture(file);
        for (const auto& capture : {file, waited, shown}) {
            EXPECT_TRUE(capture->AskDestination(path)) << capture->GetFileName();
            EXPECT_EQ(path.GetPath(), destination + "/" + capture->GetFileName());
        }
        EXPECT_EQ(page.CurrentCapture().Get(), shown.Get()) << "the preview stays";
    });
    // The page let go of the manager with its session.
    for (const auto& capture : {shown, file, waited}) {
        EXPECT_FALSE(capture->AskDestination(path));
        capture->RemoveCaptureEventCB(manager.Get());
    }
}

TEST_F(CaptureSession, APreviewIsRenderedOnlyWhileThePageIsInFront) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<TethrixCore::Capture> capture(
            new NamedCapture(OrxRef<TethrixCore::Camera>(camera.Get()), "IMG_0001.DCR"));
        page.OnNewCapture(capture);
        PictavelCore::RenderBuffer* target = nullptr;
        page.OnPreviewReady(capture, PictavelCore::PTRect(0, 0, 29, 19), 3, target);
        EXPECT_EQ(target, &page.PictureView());
        EXPECT_EQ(page.PictureView().GetBitmapSize(), QSize(30, 20));
        Activate(dialog, 1);
        target = nullptr;
        page.OnPreviewReady(capture, PictavelCore::PTRect(0, 0, 29, 19), 3, target);
        EXPECT_EQ(target, nullptr);
        page.OnNewCapture(OrxRef<TethrixCore::Capture>());
    });
}

}  // namespace

namespace {

using uitest::ImageCapture;
using uitest::LookImage;
using uitest::ShowCapture;

TEST_F(CaptureSession, ColourControlsChangeTheCapturesParametersAndKeepThemOnFailure) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<LookImage> image(new LookImage);
        OrxRef<ImageCapture> capture = ShowCapture(page, OrxRef<PictavelCore::Image>(image.Get()), *camera);
        auto* look = page.Item<QComboBox>(CCapturePreviewPage::kLookCombo);
        ASSERT_EQ(look->count(), 2);
        EXPECT_EQ(look->currentIndex(), 1);  // matched by its untranslated name
        EXPECT_TRUE(look->isEnabled());
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kWhitePointText), "5000 K");

        Choose(page, CCapturePreviewPage::kLookCombo, 0);
        EXPECT_EQ(capture->GetProcessParam().lookName, "Product");
        EXPECT_EQ(page.SavedParam().lookName, "Product");
        EXPECT_EQ(capture->renders, 1);

        // The slider renders once per release, and only for a changed value.
        auto* slider = page.Item<QSlider>(CCapturePreviewPage::kWhitePointSlider);
        page.OnReleasedCaptureWhitePoint();
        EXPECT_EQ(capture->renders, 1);
        slider->setValue(60);
        page.OnReleasedCaptureWhitePoint();
        EXPECT_EQ(capture->GetProcessParam().whitePoint, 6000);
        EXPECT_EQ(capture->renders, 2);

        // A handler that fails keeps the parameters as they were.
        image->looksThrow = true;
        Choose(page, CCapturePreviewPage::kLookCombo, 1);
        EXPECT_EQ(capture->GetProcessParam().lookName, "Product");
        EXPECT_EQ(capture->renders, 2);
        image->looksThrow = false;

        page.OnRotateLeft();
        EXPECT_EQ(capture->GetProcessParam().rotation, 270.0f);
        page.OnNewCapture(OrxRef<TethrixCore::Capture>());
    });
}

TEST_F(CaptureSession, ReleasingTheCaptureClearsTheKelvinReadOut) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<LookImage> image(new LookImage);
        OrxRef<ImageCapture> capture = ShowCapture(page, OrxRef<PictavelCore::Image>(image.Get()), *camera);
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kWhitePointText), "5000 K");
        dialog.SetSaveImagesMode(0);
        EXPECT_EQ(page.GetDlgItemText(CCapturePreviewPage::kWhitePointText), "");
        EXPECT_FALSE(page.GetDlgItem(CCapturePreviewPage::kWhitePointSlider)->isEnabled());
    });
}

TEST_F(CaptureSession, ACameraThatSavesNoRawFileUsesItsOwnSettings) {
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    camera->memoryFileType = "JPG";
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<LookImage> image(new LookImage);
        OrxRef<ImageCapture> capture = ShowCapture(page, OrxRef<PictavelCore::Image>(image.Get()), *camera);
        EXPECT_EQ(page.IsDlgButtonChecked(CCapturePreviewPage::kUseCameraSettings), 1);
        EXPECT_EQ(capture->GetProcessParam().lookName, "Product");
        for (int id : {CCapturePreviewPage::kUseCameraSettings, CCapturePreviewPage::kBalanceCombo,
                       CCapturePreviewPage::kLightingCombo, CCapturePreviewPage::kLookCombo,
                       CCapturePreviewPage::kWhitePointSlider})
            EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
        page.OnNewCapture(OrxRef<TethrixCore::Capture>());
    });
    int32_t useCamera = 0;
    ProfileItemManager().GetInt(kUseOriginalCameraSettings, useCamera);
    EXPECT_EQ(useCamera, 1);
}

}  // namespace

namespace {

// A picture of manual save as the camera's capture keeps it: held on the camera until Save
// writes it where the page says; `failWith` makes that save fail as a full disk does.
class HeldCapture final : public TethrixCore::Capture {
public:
    HeldCapture(const OrxRef<TethrixCore::Camera>& camera, const std::string& name)
        : Capture(camera, TethrixCore::kSaveManual) {
        fileName_ = name;
        imageFileState_ = TethrixCore::kFileHeld;
    }
    void CopyToDestination() override {
        imageFileState_ = TethrixCore::kFileCopying;
        PictavelCore::FilePathSpec path;
        if (!AskDestination(path)) {
            imageFileState_ = TethrixCore::kFileCopyEnded;
            return;
        }
        imageFileState_ = TethrixCore::kFileCopyEnded;
        if (failWith != 0) {
            OrxErrp error(new OrxError("HeldCapture", failWith, __FILE__, __LINE__));
            NotifyCaptureError(error);
            throw error;
        }
        imagePath_ = path;
        std::FILE* file = std::fopen(path.GetPath().c_str(), "wb");
        if (file != nullptr) std::fclose(file);
        NotifyImageSaved();
    }
    void DoCopyImageFile() override {}
    int32_t failWith = 0;
};

class UnsavedCapture : public CaptureSession {
protected:
    UnsavedCapture() {
        ProfileItemManager().WriteInt(kSaveImagesMode, 2);
        ProfileItemManager().WriteInt(kRenameEnabled, 1);
    }
    // A new picture on the page, waiting for Save; the session's manager listens to it, as it
    // does to each capture it makes.
    OrxRef<HeldCapture> Shoot(CCapturePreviewPage& page) {
        OrxRef<HeldCapture> capture(new HeldCapture(OrxRef<TethrixCore::Camera>(camera.Get()), "IMG_0001.DCR"));
        capture->AddCaptureEventCB(manager.Get());
        page.OnNewCapture(OrxRef<TethrixCore::Capture>(capture.Get()));
        page.OnCompanionFile(OrxRef<TethrixCore::Capture>(capture.Get()));
        return capture;
    }
    // The question is answered by pressing `key` on it, or clicking the button `id`.
    void Answer(int id, Qt::Key key = Qt::Key_unknown) {
        modal.On<CSaveDontSaveCancelMsgDlg>([this, id, key](CSaveDontSaveCancelMsgDlg& question) {
            questions.push_back(question.GetDlgItemText(CSaveDontSaveCancelMsgDlg::kMessage));
            if (key != Qt::Key_unknown) {
                QTest::keyClick(&question, key);
            } else {
                Click(question, id);
            }
            return question.IsEnded() ? question.EndCode() : -1;
        });
    }
    std::vector<std::string> Saved() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(destination)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    Texts questions;
};

TEST_F(UnsavedCapture, ClosingAsksAndEachAnswerDoesWhatItSays) {
    struct Case {
        const char* answer;
        int button;
        Qt::Key key;
        bool closes;
        Texts saved;
    };
    const Case cases[] = {
        {"Save", CSaveDontSaveCancelMsgDlg::kSaveButton, Qt::Key_unknown, true, {"Shoot_007.DCR"}},
        {"Enter", 0, Qt::Key_Return, true, {"Shoot_007.DCR"}},
        {"Don't Save", CSaveDontSaveCancelMsgDlg::kDontSaveButton, Qt::Key_unknown, true, {}},
        {"Cancel", CSaveDontSaveCancelMsgDlg::kCancelButton, Qt::Key_unknown, false, {}},
        {"Escape", 0, Qt::Key_Escape, false, {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(destination);
        std::filesystem::create_directories(destination);
        ProfileItemManager().WriteInt(kCopyToStartFrom, 7);
        questions.clear();
        Answer(c.button, c.key);
        bool closed = false;
        bool stillWaiting = false;
        Run([&](CTethrixDlg& dialog) {
            Activate(dialog, kPreviewPage);
            CCapturePreviewPage& page = Page(dialog);
            OrxRef<HeldCapture> capture = Shoot(page);
            ASSERT_TRUE(page.HasUnsavedCapture());
            dialog.close();
            closed = dialog.IsEnded();
            stillWaiting = page.HasUnsavedCapture() && page.CurrentCapture().Get() == capture.Get() &&
                           page.GetDlgItem(CCapturePreviewPage::kSaveButton)->isEnabled();
        });
        EXPECT_EQ(questions,
                  Texts{"The image 'IMG_0001.DCR' has not been saved to the computer.\nDo you want to save it now?"})
            << c.answer;
        EXPECT_EQ(closed, c.closes) << c.answer;
        EXPECT_EQ(stillWaiting, !c.closes) << c.answer << ": Cancel keeps the picture waiting";
        EXPECT_EQ(Saved(), c.saved) << c.answer;
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(UnsavedCapture, NothingIsAskedWithoutAPictureWaiting) {
    Answer(CSaveDontSaveCancelMsgDlg::kCancelButton);
    bool closed = false;
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<HeldCapture> capture = Shoot(page);
        Click(page, CCapturePreviewPage::kSaveButton);
        EXPECT_FALSE(page.HasUnsavedCapture()) << "saved";
        dialog.close();
        closed = dialog.IsEnded();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(Saved(), Texts{"Shoot_007.DCR"});
}

TEST_F(UnsavedCapture, ASaveThatFailsOrHasNowhereToGoKeepsTheWindowAndThePicture) {
    int setUps = 0;
    modal.On<CFileSaveDialog>([&](CFileSaveDialog&) {
        ++setUps;
        return 2;
    });
    Answer(CSaveDontSaveCancelMsgDlg::kSaveButton);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<HeldCapture> capture = Shoot(page);
        capture->failWith = 10308;
        dialog.close();
        EXPECT_FALSE(dialog.IsEnded()) << "the disk is full";
        EXPECT_TRUE(page.HasUnsavedCapture());
        EXPECT_TRUE(page.GetDlgItem(CCapturePreviewPage::kSaveButton)->isEnabled());

        capture->failWith = 0;
        ProfileItemManager().WriteString(kCaptureCopyToPath, "");
        dialog.close();
        EXPECT_EQ(setUps, 1) << "without a destination the set-up opens";
        EXPECT_FALSE(dialog.IsEnded()) << "the set-up was cancelled";
        EXPECT_TRUE(page.HasUnsavedCapture());
    });
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(Messages(), Texts{LoadUIString(60022)});
    EXPECT_TRUE(Saved().empty());
}

TEST_F(UnsavedCapture, ChoosingACameraThatForcesAutomaticSaveAsksFirst) {
    Plug("TLX Alpha");
    Answer(CSaveDontSaveCancelMsgDlg::kCancelButton);
    Run([&](CTethrixDlg& dialog) {
        Choose(dialog, CTethrixDlg::kCameraCombo, dialog.CameraCombo()->findText("TLX Omni"));
        ASSERT_EQ(dialog.CurrentCameraName(), "TLX Omni");
        ASSERT_TRUE(questions.empty()) << "no picture waited";
        Choose(*dialog.CapturePage(), CCapturePage::kSaveImagesCombo, 2);
        ASSERT_EQ(dialog.SaveImagesMode(), 2);
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<HeldCapture> capture = Shoot(page);
        const int alpha = dialog.CameraCombo()->findText("TLX Alpha");
        Choose(dialog, CTethrixDlg::kCameraCombo, alpha);
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_EQ(dialog.CurrentCameraName(), "TLX Omni") << "Cancel keeps the camera";
        EXPECT_EQ(dialog.CameraCombo()->currentText().toStdString(), "TLX Omni");
        EXPECT_EQ(dialog.SaveImagesMode(), 2);
        EXPECT_TRUE(page.HasUnsavedCapture());

        Answer(CSaveDontSaveCancelMsgDlg::kDontSaveButton);
        Choose(dialog, CTethrixDlg::kCameraCombo, alpha);
        EXPECT_EQ(questions.size(), 2u);
        EXPECT_EQ(dialog.CurrentCameraName(), "TLX Alpha");
        EXPECT_EQ(dialog.SaveImagesMode(), 1) << "the camera saves automatically";
        EXPECT_FALSE(page.HasUnsavedCapture());
    });
    EXPECT_TRUE(Saved().empty());
}

TEST_F(UnsavedCapture, LeavingManualSaveAsksFirst) {
    Answer(CSaveDontSaveCancelMsgDlg::kCancelButton);
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<HeldCapture> capture = Shoot(page);
        CCapturePage& session = *dialog.CapturePage();
        Choose(session, CCapturePage::kSaveImagesCombo, 0);
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_EQ(dialog.SaveImagesMode(), 2) << "Cancel keeps manual save";
        EXPECT_EQ(session.Item<QComboBox>(CCapturePage::kSaveImagesCombo)->currentIndex(), 2);
        EXPECT_TRUE(page.HasUnsavedCapture());

        Answer(CSaveDontSaveCancelMsgDlg::kSaveButton);
        Choose(session, CCapturePage::kSaveImagesCombo, 1);
        EXPECT_EQ(questions.size(), 2u);
        EXPECT_EQ(dialog.SaveImagesMode(), 1);
        EXPECT_FALSE(page.HasUnsavedCapture());
    });
    EXPECT_EQ(Saved(), Texts{"Shoot_007.DCR"});
}

TEST_F(UnsavedCapture, StartFromFollowsTheNumberWhileTheSessionPageIsInFront) {
    Run([&](CTethrixDlg& dialog) {
        Activate(dialog, kPreviewPage);
        CCapturePreviewPage& page = Page(dialog);
        OrxRef<HeldCapture> capture = Shoot(page);
        Activate(dialog, 1);
        CCapturePage& session = *dialog.CapturePage();
        EXPECT_EQ(session.GetDlgItemText(CCapturePage::kStartText), "7");
        page.OnSave();
        EXPECT_EQ(session.GetDlgItemText(CCapturePage::kStartText), "8") << "the profile holds 8";
    });
    int32_t next = 0;
    ProfileItemManager().GetInt(kCopyToStartFrom, next);
    EXPECT_EQ(next, 8);
}

}  // namespace
