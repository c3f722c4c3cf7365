// The Capture Session page over fake cameras and the core's real copy engine on a fake card
// folder: the Save Images combo and its modes, the destination set-up, automatic save through
// the engine at the main dialog's tick, the engine's events (messages, sounds, browser,
// statistics, busy captures, the next number), the file-exists question and the progress
// listener that never throws an event away.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>

#include <filesystem>
#include <string>
#include <vector>

#include "camera_core/CopyEngine.h"
#include "platform/Registry.h"
#include "tests/ui/pages/PageFixture.h"
#include "tests/ui/support/FakeFolder.h"
#include "ui/controls/CDisabledItemComboBox.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/FileExistsQuestion.h"
#include "ui/pages/CCapturePage.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"
#include "ui/services/OpenInImagora.h"

namespace {

using namespace TethrixUi;
using uitest::FakeFolder;
using Texts = std::vector<std::string>;

class CapturePage : public uitest::PageFixture {
protected:
    using uitest::PageFixture::SetUp;
    CapturePage() : root(new FakeFolder("", "\\")) {
        memory = root->Add("MEMORY");
        camera = Plug("TLX Alpha");
        camera->SetRootFolder(root.Get());
        destination = sandbox.Folder() + "/shots";
        std::filesystem::create_directories(destination);
        ImagoraOpener() = [this](const std::string& path) { opened.push_back(path); };
    }
    ~CapturePage() override {
        ImagoraOpener() = nullptr;
        FileExistsDialogRunner() = nullptr;
    }

    static CCapturePage& Page(CTethrixDlg& dialog) { return *dialog.CapturePage(); }
    // Set Up... with the destination dialog accepting `destination` and the template.
    void SetUp(CTethrixDlg& dialog, bool rename = true) {
        modal.On<CFileSaveDialog>([this, rename](CFileSaveDialog& setUp) {
            setUp.ShowFolder(destination);
            if (rename != (setUp.IsDlgButtonChecked(CFileSaveDialog::kRename) != 0)) {
                setUp.Item<QAbstractButton>(CFileSaveDialog::kRename)->click();
            }
            // The Capture Session page does not tell the dialog how many images follow: a
            // base name without "*" takes the number at its end.
            setUp.SetDlgItemText(CFileSaveDialog::kBaseName, "IMG_");
            setUp.SetDlgItemText(CFileSaveDialog::kDigits, "4");
            setUp.SetDlgItemText(CFileSaveDialog::kStart, "7");
            setUp.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
            return -1;
        });
        Click(Page(dialog), CCapturePage::kSetUp);
    }
    void Automatic(CTethrixDlg& dialog) { Choose(Page(dialog), CCapturePage::kSaveImagesCombo, 1); }
    // The camera reports new pictures in its memory; the next tick copies them.
    void NewPictures(const Texts& names) {
        memory->copiedNames = names;
        memory->copiedImages = int32_t(names.size());
        memory->NotifyFolderChanged();
    }
    static std::vector<int> ItemData(CTethrixDlg& dialog) {
        auto* combo = Page(dialog).Item<CDisabledItemComboBox>(CCapturePage::kSaveImagesCombo);
        std::vector<int> data;
        for (int i = 0; i < combo->count(); ++i) data.push_back(combo->GetItemData(i));
        return data;
    }
    static int32_t Item(int32_t item) {
        int32_t value = -1;
        ProfileItemManager().GetInt(item, value);
        return value;
    }

    OrxRef<FakeFolder> root;
    OrxRef<FakeFolder> memory;
    OrxRef<uitest::FakeCamera> camera;
    std::string destination;
    Texts opened;
};

TEST_F(CapturePage, ManualSaveIsGreyedForACameraWithoutCaptureManager) {
    auto zeta = Plug("TLX Zeta");
    zeta->captureManager = true;
    Run([&](CTethrixDlg& dialog) {
        EXPECT_EQ(ItemData(dialog), (std::vector<int>{1, 1, 0}));
        EXPECT_EQ(Page(dialog).GetDlgItemText(CCapturePage::kPreviewText), "");
        dialog.CameraCombo()->setCurrentIndex(1);
        emit dialog.CameraCombo()->activated(1);
        EXPECT_EQ(ItemData(dialog), (std::vector<int>{1, 1, 1}));
        EXPECT_EQ(Page(dialog).GetDlgItemText(CCapturePage::kPreviewText), LoadUIString(59916));
        Page(dialog).SetSaveMode(2);
        dialog.CameraCombo()->setCurrentIndex(0);
        emit dialog.CameraCombo()->activated(0);
        EXPECT_EQ(dialog.SaveImagesMode(), 1) << "manual save becomes automatic";
        EXPECT_EQ(Page(dialog).Item<QComboBox>(CCapturePage::kSaveImagesCombo)->currentIndex(), 1);
    });
    EXPECT_EQ(Item(kSaveImagesMode), 1);
}

TEST_F(CapturePage, SavingToTheComputerWithoutADestinationOpensTheSetUpFirst) {
    int setUps = 0;
    bool accept = false;
    modal.On<CFileSaveDialog>([&](CFileSaveDialog& setUp) {
        ++setUps;
        if (!accept) return 2;
        setUp.ShowFolder(destination);
        setUp.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
        return -1;
    });
    Run([&](CTethrixDlg& dialog) {
        CCapturePage& page = Page(dialog);
        // The set-up cancelled: back to the card, and the message says why.
        Automatic(dialog);
        EXPECT_EQ(setUps, 1);
        EXPECT_EQ(dialog.SaveImagesMode(), 0);
        EXPECT_EQ(page.Item<QComboBox>(CCapturePage::kSaveImagesCombo)->currentIndex(), 0);
        EXPECT_EQ(Messages(), Texts{LoadUIString(60030)});
        sandbox.boxes.shown.clear();
        // The card needs no destination.
        Choose(page, CCapturePage::kSaveImagesCombo, 0);
        EXPECT_EQ(setUps, 1);
        EXPECT_TRUE(Messages().empty());
        // A folder chosen in the set-up: automatic save starts there.
        accept = true;
        Automatic(dialog);
        EXPECT_EQ(setUps, 2);
        EXPECT_EQ(dialog.SaveImagesMode(), 1);
        EXPECT_EQ(page.DestinationText(), destination);
        ASSERT_TRUE(page.Engine());
        EXPECT_TRUE(page.Engine()->IsRunning());
        EXPECT_TRUE(Messages().empty());
    });
}

TEST_F(CapturePage, ADestinationRemovedSinceItWasChosenFallsBackToTheCard) {
    ProfileItemManager().WriteString(kCaptureCopyToPath, sandbox.Folder() + "/gone");
    Run([&](CTethrixDlg& dialog) {
        Automatic(dialog);
        EXPECT_EQ(dialog.SaveImagesMode(), 0);
        const std::string path = sandbox.Folder() + "/gone";
        EXPECT_EQ(Messages(), Texts{"The path '" + path + "' is not valid.  Please select a different path."});
        EXPECT_FALSE(Page(dialog).Engine() && Page(dialog).Engine()->IsRunning());
    });
}

TEST_F(CapturePage, ACameraThatRefusesToSaveForTheComputerIsToldAndShownToSaveToItsCard) {
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    camera->saveToCardError = 10013;
    Run([&](CTethrixDlg& dialog) {
        Automatic(dialog);
        EXPECT_EQ(Messages(), Texts{FormatText(LoadUIString(60121).c_str(), camera->GetName().c_str(),
                                               LoadUIString(50009).c_str(), LoadUIString(50008).c_str())});
        EXPECT_FALSE(Page(dialog).Engine()->IsRunning());
        EXPECT_EQ(dialog.SaveImagesMode(), 0);
        EXPECT_EQ(Page(dialog).Item<QComboBox>(CCapturePage::kSaveImagesCombo)->currentIndex(), 0);
    });
}

TEST_F(CapturePage, SetUpOnlyStoresUntilAutomaticSaveStartsTheEngine) {
    ProfileItemManager().WriteInt(kAudioNotificationEnabled, 1);
    Run([&](CTethrixDlg& dialog) {
        CCapturePage& page = Page(dialog);
        SetUp(dialog);
        EXPECT_EQ(page.GetDlgItemText(CCapturePage::kDestination), destination);
        EXPECT_EQ(page.GetDlgItemText(CCapturePage::kNameTemplate), "IMG_");
        EXPECT_EQ(page.GetDlgItemText(CCapturePage::kDigitsText), "4");
        EXPECT_EQ(page.GetDlgItemText(CCapturePage::kStartText), "7");
        EXPECT_TRUE(page.IsDlgButtonChecked(CCapturePage::kRename));
        ASSERT_TRUE(page.Engine());
        EXPECT_FALSE(page.Engine()->IsRunning()) << "to the camera card: the settings are only kept";

        Automatic(dialog);
        EXPECT_TRUE(Messages().empty());
        ASSERT_TRUE(page.Engine()->IsRunning());
        EXPECT_EQ(page.Engine()->GetNextNumber(), 7);

        NewPictures({"IMG_0007.TIF", "IMG_0008.TIF"});
        Tick();
        ASSERT_EQ(memory->copies.size(), 1u);
        EXPECT_EQ(memory->copies[0].destination, destination);
        EXPECT_EQ(memory->copies[0].keepOnCard, 0);
        EXPECT_EQ(memory->copies[0].baseName, "IMG_");
        EXPECT_EQ(memory->copies[0].nextNumber, 7);
        EXPECT_EQ(memory->copies[0].digits, 4);
        EXPECT_EQ(sandbox.sound.calls,
                  (Texts{"stop", "play ./sounds/belltree.wav", "stop", "play ./sounds/belltree.wav"}));
        EXPECT_EQ(Item(kCopyToStartFrom), 9) << "kept as soon as the pictures are saved";
        EXPECT_EQ(page.GetDlgItemText(CCapturePage::kStartText), "9") << "the page shows the next number";
    });
    std::string stored;
    ProfileItemManager().GetString(kCaptureCopyToPath, stored);
    EXPECT_EQ(stored, destination);
    EXPECT_EQ(Item(kRenameEnabled), 1);
}

TEST_F(CapturePage, CopiesAreSilentWithoutAudibleNotificationAndOpenInTheBrowserWhenChosen) {
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    core.copies = 2;
    Run([&](CTethrixDlg& dialog) {
        ASSERT_TRUE(Page(dialog).Engine() && Page(dialog).Engine()->IsRunning()) << "the stored mode starts the engine";
        Page(dialog).Item<QCheckBox>(CCapturePage::kOpenAfterSave)->click();
        NewPictures({"a.TIF", "b.TIF"});
        Tick();
    });
    EXPECT_TRUE(sandbox.sound.calls.empty());
    EXPECT_EQ(opened, (Texts{destination + "/a.TIF", destination + "/b.TIF"}));
    EXPECT_EQ(app.filesCopiedText, "2");
    EXPECT_EQ(Item(kOpenImagesAfterCopying), 1);
}

TEST_F(CapturePage, EachEngineErrorHasItsMessageAndTheErrorSoundComesFirst) {
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    ProfileItemManager().WriteInt(kAudioNotificationEnabled, 1);
    // A card the camera misses, a read the camera refuses, a camera that left during the
    // transfer or was gone before it: the words of the one rule for every picture's error.
    const std::pair<int32_t, std::string> cases[] = {
        {10308, LoadUIString(60022)},  {10301, LoadUIString(60023)},        {1000, LoadUIString(60034)},
        {1804, LoadUIString(60035)},   {10302, LoadUIString(60125)},        {10016, LoadUIString(60040)},
        {10017, LoadUIString(60036)},  {0x220000, LoadUIString(60125)},     {1167, LoadUIString(60124)},
        {0x5E0F, LoadUIString(60124)}, {777, LoadUIString(60080) + "777\n"}};
    Run([&](CTethrixDlg& dialog) {
        for (const auto& [code, message] : cases) {
            sandbox.boxes.shown.clear();
            sandbox.sound.calls.clear();
            memory->copyError = code;
            NewPictures({});
            Tick();
            EXPECT_EQ(Messages(), Texts{message}) << code;
            const bool errorSound = code != 10308 && code != 10301;
            const Texts sounds = errorSound ? Texts{"stop", "play ./sounds/bad.wav"} : Texts{};
            EXPECT_EQ(sandbox.sound.calls, sounds) << code;
            EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
        }
        // An error that names the picture it befell: an interrupted transfer and a refused read
        // name it.
        const auto interrupted = [](const char* picture) { return FormatText(LoadUIString(60120).c_str(), picture); };
        const auto notRead = [](const char* picture) { return FormatText(LoadUIString(60119).c_str(), picture); };
        const std::pair<int32_t, std::string> named[] = {{1167, interrupted("IMG_0003.TIF")},
                                                         {0x5E0F, interrupted("IMG_0003.TIF")},
                                                         {0x220000, notRead("IMG_0003.TIF")}};
        memory->copyErrorPicture = "IMG_0003.TIF";
        for (const auto& [code, text] : named) {
            sandbox.boxes.shown.clear();
            memory->copyError = code;
            NewPictures({});
            Tick();
            EXPECT_EQ(Messages(), Texts{text}) << code << " naming IMG_0003.TIF";
        }
    });
}

TEST_F(CapturePage, WithSeveralCamerasEachCopyEndsOneBusyCapture) {
    auto beta = Plug("TLX Beta");
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    Run([&](CTethrixDlg& dialog) {
        camera->RaiseShutter();
        camera->RaiseShutter();
        EXPECT_EQ(dialog.BusyCaptures(), 2);
        EXPECT_FALSE(dialog.CameraCombo()->isEnabled());
        NewPictures({"a.TIF"});
        Tick();
        EXPECT_EQ(dialog.BusyCaptures(), 1);
        EXPECT_FALSE(dialog.CameraCombo()->isEnabled());
        NewPictures({"b.TIF", "c.TIF"});
        Tick();
        EXPECT_EQ(dialog.BusyCaptures(), 0) << "never below 0";
        EXPECT_TRUE(dialog.CameraCombo()->isEnabled());
        EXPECT_TRUE(Page(dialog).GetDlgItem(CCapturePage::kSaveImagesCombo)->isEnabled());
    });
}

TEST_F(CapturePage, WithSeveralCamerasAFailedOrSkippedCopyEndsTheBusyCapturesToo) {
    Plug("TLX Beta");
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    FileExistsDialogRunner() = [](const FileExistsQuestion&, PictavelCore::FilePathSpec&) {
        return int32_t(TethrixCore::kSkipFile);
    };
    Run([&](CTethrixDlg& dialog) {
        // A copy that fails gives up its pass: the pictures wait on the camera.
        for (const int32_t error : {10308, 10301, 10302}) {
            camera->RaiseShutter();
            camera->RaiseShutter();
            ASSERT_FALSE(dialog.CameraCombo()->isEnabled()) << error;
            memory->copyError = error;
            NewPictures({});
            Tick();
            EXPECT_EQ(dialog.BusyCaptures(), 0) << error;
            EXPECT_TRUE(dialog.CameraCombo()->isEnabled()) << error;
            EXPECT_TRUE(Page(dialog).GetDlgItem(CCapturePage::kSaveImagesCombo)->isEnabled()) << error;
        }
        memory->copyError = 0;
        camera->RaiseShutter();
        camera->RaiseShutter();
        memory->existingNames = {"IMG_0001.TIF"};
        NewPictures({"IMG_0002.TIF"});
        Tick();
        EXPECT_EQ(dialog.BusyCaptures(), 0) << "one picture skipped, one copied";
        EXPECT_TRUE(dialog.CameraCombo()->isEnabled());
    });
    EXPECT_EQ(memory->answers, std::vector<int32_t>{TethrixCore::kSkipFile});
}

TEST_F(CapturePage, ASwitchOfCameraStopsTheEngineAndKeepsItsNextNumber) {
    const OrxRef<FakeFolder> betaRoot(new FakeFolder("", "\\"));
    betaRoot->Add("MEMORY");
    Plug("TLX Beta")->SetRootFolder(betaRoot.Get());
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    ProfileItemManager().WriteInt(kRenameEnabled, 1);
    ProfileItemManager().WriteString(kCopyToBasename, "IMG_*");
    ProfileItemManager().WriteInt(kCopyToStartFrom, 3);
    Run([&](CTethrixDlg& dialog) {
        OrxRef<TethrixCore::CopyEngine> first = Page(dialog).Engine();
        ASSERT_TRUE(first && first->IsRunning());
        NewPictures({"a.TIF", "b.TIF"});
        Tick();
        EXPECT_EQ(first->GetNextNumber(), 5);
        dialog.CameraCombo()->setCurrentIndex(1);
        emit dialog.CameraCombo()->activated(1);
        EXPECT_FALSE(first->IsRunning());
        EXPECT_EQ(Item(kCopyToStartFrom), 5);
        EXPECT_FALSE(memory->HasListener(&Page(dialog)));
        ASSERT_TRUE(Page(dialog).Engine()) << "the new camera takes up automatic save";
        EXPECT_NE(Page(dialog).Engine(), first);
        ASSERT_TRUE(Page(dialog).Engine()->IsRunning());
        EXPECT_EQ(Page(dialog).Engine()->GetNextNumber(), 5) << "the number goes on, never back";

        // Back to the first camera, with a visit to another page on the way.
        dialog.Sheet()->SetActivePage(0);
        dialog.Sheet()->SetActivePage(1);
        dialog.CameraCombo()->setCurrentIndex(0);
        emit dialog.CameraCombo()->activated(0);
        ASSERT_TRUE(Page(dialog).Engine() && Page(dialog).Engine()->IsRunning());
        EXPECT_EQ(Page(dialog).Engine()->GetNextNumber(), 5);
        EXPECT_EQ(Page(dialog).GetDlgItemText(CCapturePage::kStartText), "5");
    });
    EXPECT_EQ(Item(kCopyToStartFrom), 5) << "a restart goes on from it too";
}

TEST_F(CapturePage, AnExistingFileIsAskedThroughThePagesOwnWindowAndSaveAsReplacesThePath) {
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    Texts questions;
    FileExistsDialogRunner() = [&](const FileExistsQuestion& question, PictavelCore::FilePathSpec& path) {
        questions.push_back(question.message);
        EXPECT_EQ(question.dialog, FileExistsDialog::kCopy);
        path = PictavelCore::FilePathSpec(destination + "/renamed.TIF");
        return int32_t(TethrixCore::kSaveAs);
    };
    memory->existingNames = {"IMG_0001.TIF"};
    Run([&](CTethrixDlg& dialog) {
        NewPictures({});
        Tick();
        EXPECT_EQ(Page(dialog).FileExistsChoice(), TethrixCore::kSaveAs);
    });
    EXPECT_EQ(questions, Texts{"This Folder already contains a file called 'IMG_0001.TIF'."});
    EXPECT_EQ(memory->answeredPaths, Texts{destination + "/renamed.TIF"});
}

TEST_F(CapturePage, RenameWhileCapturingChangesTheRunningEnginesNames) {
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    ProfileItemManager().WriteInt(kSaveImagesMode, 1);
    ProfileItemManager().WriteString(kCopyToBasename, "SHOT_*");
    ProfileItemManager().WriteInt(kCopyToNumDigits, 3);
    ProfileItemManager().WriteInt(kCopyToStartFrom, 20);
    Run([&](CTethrixDlg& dialog) {
        Page(dialog).Item<QCheckBox>(CCapturePage::kRename)->click();
        NewPictures({});
        Tick();
        Page(dialog).Item<QCheckBox>(CCapturePage::kRename)->click();
        NewPictures({});
        Tick();
    });
    ASSERT_EQ(memory->copies.size(), 2u);
    EXPECT_EQ(memory->copies[0].baseName, "SHOT_*");
    EXPECT_EQ(memory->copies[0].nextNumber, 20);
    EXPECT_EQ(memory->copies[0].digits, 3);
    EXPECT_EQ(memory->copies[1].baseName, "") << "without renaming the camera's names stay";
}

TEST_F(CapturePage, TheContactSheetOpensTheDestinationWhenTheBrowserIsRegistered) {
    ProfileItemManager().WriteString(kCaptureCopyToPath, destination);
    Run([&](CTethrixDlg& dialog) {
        EXPECT_FALSE(Page(dialog).GetDlgItem(CCapturePage::kOpenContactSheet)->isEnabled());
        Page(dialog).OnOpenContactSheet();
        EXPECT_TRUE(opened.empty());
    });
    namespace reg = Platform::registry;
    reg::HKey key = 0;
    ASSERT_EQ(
        reg::RegCreateKeyEx(reg::kHkeyClassesRoot, LoadEnglishString(59907).c_str(), reg::kKeyAllAccess, &key, nullptr),
        0);
    const std::string server = "imagora";
    reg::RegSetValueEx(key, nullptr, reg::kRegSz, reinterpret_cast<const uint8_t*>(server.c_str()),
                       uint32_t(server.size() + 1));
    reg::RegCloseKey(key);
    Run([&](CTethrixDlg& dialog) { Click(Page(dialog), CCapturePage::kOpenContactSheet); });
    EXPECT_EQ(opened, Texts{destination});
}

// Counts the events it receives.
class Receiver : public QObject {
public:
    int received = 0;

protected:
    void customEvent(QEvent*) override { ++received; }
};

TEST_F(CapturePage, TheProgressListenerRunsPendingEventsOnlyWithAWindowAndNeverDropsOne) {
    CTethrixDlg dialog(core);
    CCapturePage page(dialog);
    CCopyEngineProgress progress(page);
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    EXPECT_TRUE(progress.Progress(40));
    EXPECT_EQ(receiver.received, 0) << "a page without window leaves the queue alone";
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.received, 1) << "and the event was not lost";

    page.EnsureWindow();
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    EXPECT_TRUE(progress.Progress(60));
    EXPECT_EQ(receiver.received, 2);
}

}  // namespace
