// The Camera Folders page over fake cameras and folders: which card folders the tree shows and
// how deep, the shooting folder selected, the controls for each selection, Shoot to, change
// reports from another thread, and Copy with its destination, progress, deletion, contact
// sheet, file-exists question and error messages.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tests/ui/pages/PageFixture.h"
#include "tests/ui/support/FakeFolder.h"
#include "tests/ui/support/FakeProperty.h"
#include "ui/dialogs/CFileSaveDialog.h"
#include "ui/dialogs/CProgressDlg.h"
#include "ui/dialogs/CSaveMsgDlg.h"
#include "ui/dialogs/FileExistsQuestion.h"
#include "ui/pages/CFoldersPage.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"
#include "ui/resources/TextFormat.h"
#include "ui/services/OpenInImagora.h"

namespace {

using namespace TethrixUi;
using uitest::FakeFolder;
using uitest::FakeProperty;
using Texts = std::vector<std::string>;

// The texts of an item's children, in order.
Texts ChildTexts(QTreeWidgetItem* item) {
    Texts texts;
    for (int i = 0; i < item->childCount(); ++i) texts.push_back(item->child(i)->text(0).toStdString());
    return texts;
}

Texts TopTexts(QTreeWidget* tree) {
    Texts texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return texts;
}

int Depth(QTreeWidgetItem* item) {
    int deepest = 0;
    for (int i = 0; i < item->childCount(); ++i) deepest = std::max(deepest, 1 + Depth(item->child(i)));
    return deepest;
}

QTreeWidgetItem* Find(QTreeWidget* tree, const std::string& text) {
    const auto found = tree->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

class FoldersPage : public uitest::PageFixture {
protected:
    FoldersPage() : root(new FakeFolder("", "\\")) {
        camera = Plug("TLX Alpha");
        camera->SetRootFolder(root.Get());
        ImagoraOpener() = [this](const std::string& path) { opened.push_back(path); };
        FileExistsDialogRunner() = [this](const FileExistsQuestion& question, PictavelCore::FilePathSpec& path) {
            questions.push_back(question.message);
            if (!saveAsPath.empty()) path = PictavelCore::FilePathSpec(saveAsPath);
            return answer;
        };
        destination = sandbox.Folder() + "/copies";
        std::filesystem::create_directories(destination);
    }
    ~FoldersPage() override {
        ImagoraOpener() = nullptr;
        FileExistsDialogRunner() = nullptr;
    }

    // The destination dialog accepts `destination`, with renaming when `baseName` is set.
    void AcceptDestination(const std::string& baseName = std::string()) {
        modal.On<CFileSaveDialog>([this, baseName](CFileSaveDialog& dialog) {
            imageCountAsked = CFileSaveDialog::Shared().imageCount;
            dialog.ShowFolder(destination);
            if (!baseName.empty()) {
                dialog.Item<QAbstractButton>(CFileSaveDialog::kRename)->click();
                dialog.SetDlgItemText(CFileSaveDialog::kBaseName, baseName);
                dialog.SetDlgItemText(CFileSaveDialog::kDigits, "4");
                dialog.SetDlgItemText(CFileSaveDialog::kStart, "7");
            }
            dialog.Item<QAbstractButton>(CFileSaveDialog::kAccept)->click();
            return -1;
        });
    }
    static CFoldersPage& Page(CTethrixDlg& dialog) { return *dialog.FoldersPage(); }
    static void Select(CTethrixDlg& dialog, const std::string& text) {
        QTreeWidgetItem* item = Find(Page(dialog).Tree(), text);
        ASSERT_NE(item, nullptr) << text;
        Page(dialog).Tree()->setCurrentItem(item);
    }
    void RegisterImageBrowser() {
        namespace reg = Platform::registry;
        reg::HKey key = 0;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyClassesRoot, LoadEnglishString(59907).c_str(), reg::kKeyAllAccess, &key,
                                      nullptr),
                  0);
        const std::string server = "/usr/bin/imagora";
        reg::RegSetValueEx(key, nullptr, reg::kRegSz, reinterpret_cast<const uint8_t*>(server.c_str()),
                           uint32_t(server.size() + 1));
        reg::RegCloseKey(key);
    }

    OrxRef<FakeFolder> root;
    OrxRef<uitest::FakeCamera> camera;
    std::string destination;
    std::vector<std::string> opened;
    std::vector<std::string> questions;
    int32_t answer = TethrixCore::kReplaceFile;
    int32_t imageCountAsked = -1;
    std::string saveAsPath;
};

TEST_F(FoldersPage, CardsLeaveOutTheCamerasOwnFoldersAndShowOneLevelWithoutHierarchy) {
    OrxRef<FakeFolder> card = root->Add("CARD0");
    OrxRef<FakeFolder> shots = card->Add("100TLX");
    shots->imageCount = 2;
    shots->Add("NESTED")->Add("DEEPER");
    card->Add("101TLX");
    for (const char* name : {"MEMORY", "FIRMWARE", "IMAGER", "CAPTURE", "PROPERTY", "Memory"}) root->Add(name);
    Run([&](CTethrixDlg& dialog) {
        QTreeWidget* tree = Page(dialog).Tree();
        EXPECT_EQ(TopTexts(tree), (Texts{"CARD0", "Memory"})) << "the names are compared exactly";
        EXPECT_EQ(ChildTexts(tree->topLevelItem(0)), (Texts{"100TLX  (2)", "101TLX  (0)"}));
        EXPECT_EQ(Depth(tree->topLevelItem(0)), 1) << "an SDK camera's cards show one level";
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
        EXPECT_TRUE(shots->HasListener(&Page(dialog)));
    });
    EXPECT_EQ(shots->ListenerCount(), 0u) << "no folder keeps the page once it has gone";
    EXPECT_EQ(camera->ListenerCount(), 1u) << "only the camera list still listens";
}

TEST_F(FoldersPage, AHierarchyIsShownNineLevelsDeep) {
    camera->folderHierarchy = true;
    OrxRef<FakeFolder> level = root->Add("CARD0");
    for (int i = 1; i <= 12; ++i) level = level->Add("L" + std::to_string(i));
    Run([&](CTethrixDlg& dialog) {
        QTreeWidget* tree = Page(dialog).Tree();
        EXPECT_EQ(Depth(tree->topLevelItem(0)), 9);
        EXPECT_NE(Find(tree, "L9  (0)"), nullptr);
        EXPECT_EQ(Find(tree, "L10  (0)"), nullptr);
        EXPECT_TRUE(Find(tree, "L9  (0)")->parent()->isExpanded()) << "every folder inserted is visible";
    });
}

TEST_F(FoldersPage, TheShootingFolderOfTheCurrentCardIsSelected) {
    camera->folderHierarchy = true;
    for (const char* name : {"CARD0", "CARD1"}) root->Add(name)->Add("DCIM")->Add("101TLX");
    OrxRef<FakeProperty> card(new FakeProperty("storageCard", TethrixCore::kListProperty));
    card->SetList({"CARD0", "CARD1"});
    card->cameraInt = 1;
    OrxRef<FakeProperty> folder(new FakeProperty("storageFolderName", TethrixCore::kTextProperty));
    folder->maxLength = 64;
    folder->cameraText = "\\DCIM\\101TLX";
    camera->AddProperty(card.Get());
    camera->AddProperty(folder.Get());
    Run([&](CTethrixDlg& dialog) {
        QTreeWidgetItem* selected = Page(dialog).Tree()->currentItem();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->text(0).toStdString(), "101TLX  (0)");
        EXPECT_EQ(selected->parent()->parent()->text(0).toStdString(), "CARD1");
    });
}

TEST_F(FoldersPage, TheControlsFollowTheSelectionAndShootToOnlyWhileSavingToTheCard) {
    OrxRef<FakeFolder> card = root->Add("CARD0");
    OrxRef<FakeFolder> empty = card->Add("100TLX");
    OrxRef<FakeFolder> shots = card->Add("101TLX");
    camera->currentFolder = "\\CARD0\\100TLX";
    Run([&](CTethrixDlg& dialog) {
        CFoldersPage& page = Page(dialog);
        const auto enabled = [&](int id) { return page.GetDlgItem(id)->isEnabled(); };
        Select(dialog, "CARD0");
        EXPECT_FALSE(enabled(CFoldersPage::kCopyButton));
        EXPECT_FALSE(enabled(CFoldersPage::kShootToButton));
        EXPECT_EQ(page.GetDlgItemText(CFoldersPage::kShootToButton), "Shoot To") << "no empty folder named";

        Select(dialog, "100TLX  (0)");
        EXPECT_FALSE(enabled(CFoldersPage::kCopyButton)) << "an empty folder has nothing to copy";
        EXPECT_FALSE(enabled(CFoldersPage::kShootToButton)) << "it already is the shooting folder";
        EXPECT_EQ(page.GetDlgItemText(CFoldersPage::kCurrentFolderText), "\\CARD0\\100TLX");

        shots->imageCount = 3;
        Select(dialog, "101TLX  (0)");
        EXPECT_NE(Find(page.Tree(), "101TLX  (3)"), nullptr) << "the count is read again";
        EXPECT_TRUE(enabled(CFoldersPage::kCopyButton));
        EXPECT_EQ(page.ImageCount(), 3);
        EXPECT_EQ(page.GetDlgItemText(CFoldersPage::kShootToButton), "Shoot To \"\\CARD0\\101TLX\"");
        ASSERT_TRUE(enabled(CFoldersPage::kShootToButton));
        Click(page, CFoldersPage::kShootToButton);
        EXPECT_EQ(camera->folderChoices, Texts{"\\CARD0\\101TLX"});
        EXPECT_EQ(page.GetDlgItemText(CFoldersPage::kCurrentFolderText), "\\CARD0\\101TLX");
        EXPECT_FALSE(enabled(CFoldersPage::kShootToButton));

        // Saving to the computer: Shoot to is not offered.
        dialog.SetSaveImagesMode(1);
        Select(dialog, "100TLX  (0)");
        EXPECT_FALSE(enabled(CFoldersPage::kShootToButton));
        EXPECT_EQ(page.GetDlgItemText(CFoldersPage::kShootToButton), "Shoot To \"\\CARD0\\101TLX\"");
        Activate(dialog, 1);
        Activate(dialog, 0);
        EXPECT_FALSE(page.GetDlgItem(CFoldersPage::kHint)->isHidden());
    });
}

TEST_F(FoldersPage, OnADcfCameraTheShootToButtonNamesTheFolder) {
    camera->folderHierarchy = true;
    camera->AddProperty(OrxRef<TethrixCore::Property>(new FakeProperty("dcfSystem", TethrixCore::kOnOffProperty)));
    root->Add("CARD0")->Add("DCIM")->Add("102TLX");
    camera->currentFolder = "101TLX";
    Run([&](CTethrixDlg& dialog) {
        Select(dialog, "102TLX  (0)");
        EXPECT_EQ(Page(dialog).GetDlgItemText(CFoldersPage::kShootToButton), "Shoot To \"102TLX\"");
        EXPECT_TRUE(Page(dialog).GetDlgItem(CFoldersPage::kShootToButton)->isEnabled());
    });
}

TEST_F(FoldersPage, ChangeReportsFromAnotherThreadReachTheTreeOnlyThroughTheEventQueue) {
    camera->folderHierarchy = true;
    OrxRef<FakeFolder> card = root->Add("CARD0");
    OrxRef<FakeFolder> leaf = card->Add("100TLX");
    OrxRef<FakeFolder> parent = card->Add("101TLX");
    parent->Add("INNER");
    Run([&](CTethrixDlg& dialog) {
        QTreeWidget* tree = Page(dialog).Tree();
        Select(dialog, "100TLX  (0)");
        leaf->imageCount = 4;
        leaf->ReportChangeFromAnotherThread();
        EXPECT_NE(Find(tree, "100TLX  (0)"), nullptr) << "nothing is touched on the reporting thread";
        QCoreApplication::processEvents();
        EXPECT_NE(Find(tree, "100TLX  (4)"), nullptr);
        EXPECT_TRUE(Page(dialog).GetDlgItem(CFoldersPage::kCopyButton)->isEnabled());

        // A folder with sub-folders changes: the whole tree is built again, once.
        const int walks = root->walks;
        QTreeWidgetItem* before = tree->topLevelItem(0);
        parent->ReportChangeFromAnotherThread();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(root->walks, walks + 1);
        EXPECT_NE(tree->topLevelItem(0), before);
        EXPECT_FALSE(Page(dialog).RebuildNeeded());
    });
}

TEST_F(FoldersPage, CopyTakesTheDestinationAndTheNumberingAndKeepsTheFilesOnTheCard) {
    OrxRef<FakeFolder> shots = root->Add("CARD0")->Add("100TLX");
    shots->imageCount = 3;
    shots->copiedImages = 3;
    ProfileItemManager().WriteInt(kCopyToStartFrom, 7);
    AcceptDestination("IMG_*");
    Run([&](CTethrixDlg& dialog) {
        Select(dialog, "100TLX  (3)");
        bool progressShown = false;
        bool timerStopped = false;
        shots->duringCopy = [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (dynamic_cast<CProgressDlg*>(window) != nullptr && window->isVisible()) progressShown = true;
            }
            timerStopped = !sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer);
        };
        Click(Page(dialog), CFoldersPage::kCopyButton);
        EXPECT_TRUE(progressShown);
        EXPECT_TRUE(timerStopped);
        EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer));
    });
    ASSERT_EQ(shots->copies.size(), 1u);
    const FakeFolder::Copy& copy = shots->copies[0];
    EXPECT_EQ(copy.destination, destination);
    EXPECT_EQ(copy.standingAnswer, 0) << "the copy asks about each existing file";
    EXPECT_EQ(copy.keepOnCard, 1);
    EXPECT_EQ(copy.baseName, "IMG_*");
    EXPECT_EQ(copy.nextNumber, 7);
    EXPECT_EQ(copy.digits, 4);
    EXPECT_EQ(imageCountAsked, 3) << "the destination dialog checks the numbering against the folder's images";
    EXPECT_TRUE(shots->deleted.empty());
    std::string stored;
    ProfileItemManager().GetString(kFoldersCopyToPath, stored);
    EXPECT_EQ(stored, destination);
    int32_t next = 0;
    ProfileItemManager().GetInt(kCopyToStartFrom, next);
    EXPECT_EQ(next, 10);
}

TEST_F(FoldersPage, ACopyThatFailsAfterSomePicturesKeepsTheNumberPastThem) {
    OrxRef<FakeFolder> shots = root->Add("CARD0")->Add("100TLX");
    shots->imageCount = 3;
    shots->copiedImages = 2;
    shots->copyError = 10308;
    ProfileItemManager().WriteInt(kCopyToStartFrom, 7);
    AcceptDestination("IMG_*");
    Run([&](CTethrixDlg& dialog) {
        Select(dialog, "100TLX  (3)");
        Click(Page(dialog), CFoldersPage::kCopyButton);
    });
    ASSERT_EQ(shots->copies.size(), 1u);
    int32_t next = 0;
    ProfileItemManager().GetInt(kCopyToStartFrom, next);
    EXPECT_EQ(next, 9) << "IMG_0007 and IMG_0008 are taken";
    EXPECT_EQ(Messages().size(), 1u) << "the failure is told";
}

TEST_F(FoldersPage, ACancelledDestinationCopiesNothing) {
    OrxRef<FakeFolder> shots = root->Add("CARD0")->Add("100TLX");
    shots->imageCount = 3;
    modal.On<CFileSaveDialog>([](CFileSaveDialog& dialog) {
        dialog.reject();
        return -1;
    });
    Run([&](CTethrixDlg& dialog) {
        Select(dialog, "100TLX  (3)");
        Click(Page(dialog), CFoldersPage::kCopyButton);
    });
    EXPECT_TRUE(shots->copies.empty());
}

// The copy looked at three pictures and saved two (it skipped one whose name was taken):
// deletion follows only a copy that went through, and takes exactly the two it saved.
TEST_F(FoldersPage, DeletionFollowsOnlyACompleteCopyAndTakesExactlyThePicturesItSaved) {
    OrxRef<FakeFolder> shots = root->Add("CARD0")->Add("100TLX");
    shots->imageCount = 3;
    shots->copiedImages = 3;
    shots->savedNames = {"IMG_0001.TIF", "IMG_0003.TIF"};
    AcceptDestination();
    struct Case {
        const char* what;
        int32_t error;
        bool cancel;
        std::vector<std::string> deleted;
    };
    const Case cases[] = {
        {"complete", 0, false, {"IMG_0001.TIF", "IMG_0003.TIF"}},
        {"failed", 1812, false, {}},
        {"cancelled", 0, true, {}},
    };
    for (const Case& c : cases) {
        shots->deletedNames.clear();
        shots->copyError = c.error;
        shots->duringCopy = [&] {
            if (!c.cancel) return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* progress = dynamic_cast<CProgressDlg*>(window)) progress->OnCancel();
            }
        };
        Run([&](CTethrixDlg& dialog) {
            Select(dialog, "100TLX  (3)");
            dialog.FoldersPage()->Item<QCheckBox>(CFoldersPage::kDeleteAfterCopying)->setChecked(true);
            Click(Page(dialog), CFoldersPage::kCopyButton);
        });
        EXPECT_EQ(shots->deletedNames, c.deleted) << c.what;
        EXPECT_TRUE(shots->deleted.empty()) << "nothing is deleted by its place in the folder";
    }
}

TEST_F(FoldersPage, AFailedDeletionIsReportedAndTheNextImageIsStillDeleted) {
    OrxRef<FakeFolder> shots = root->Add("CARD0")->Add("100TLX");
    shots->imageCount = 2;
    shots->copiedImages = 2;
    shots->savedNames = {"IMG_0001.TIF", "IMG_0002.TIF"};
    AcceptDestination();
    // A picture the computer could not confirm as the one saved is named, with why it stays.
    const auto unproven = [](const std::string& name) { return FormatText(LoadUIString(60135).c_str(), name.c_str()); };
    const std::pair<int32_t, Texts> cases[] = {
        {10311, {LoadUIString(60038), LoadUIString(60038)}},
        {10301, {LoadUIString(60113), LoadUIString(60113)}},
        {10315, {unproven("IMG_0001.TIF"), unproven("IMG_0002.TIF")}},
    };
    for (const auto& [code, messages] : cases) {
        sandbox.boxes.shown.clear();
        shots->deletedNames.clear();
        shots->deleteError = code;
        Run([&](CTethrixDlg& dialog) {
            Select(dialog, "100TLX  (2)");
            dialog.FoldersPage()->Item<QCheckBox>(CFoldersPage::kDeleteAfterCopying)->setChecked(true);
            Click(Page(dialog), CFoldersPage::kCopyButton);
        });
        EXPECT_EQ(shots->deletedNames, (std::vector<std::string>{"IMG_0001.TIF", "IMG_0002.TIF"}));
        EXPECT_EQ(Messages(), messages) << code;
    }
}

TEST_F(FoldersPage, EachCopyErrorHasItsMessageAndTheTickGoesOn) {
    OrxRef<FakeFolder> shots = root->Add("CARD0")->Add("100TLX");
    shots->imageCount = 1;
    AcceptDestination();
    const std::pair<int32_t, int> cases[] = {{1804, 60023},  {10311, 60038},    {0x110323, 60044}, {10306, 60045},
                                             {1812, 60047},  {0x100000, 60038}, {0x10FFFF, 60038}, {0x110000, 60039},
                                             {10307, 60039}, {10313, 60118},    {10308, 60132},    {10315, 60136}};
    Run([&](CTethrixDlg& dialog) {
        Select(dialog, "100TLX  (1)");
        for (const auto& [code, message] : cases) {
            sandbox.boxes.shown.clear();
            shots->copyError = code;
            Click(Page(dialog), CFoldersPage::kCopyButton);
            // A full disk is the destination's, which the message names.
            EXPECT_EQ(Messages(), Texts{FormatText(LoadUIString(message).c_str(), destination.c_str())}) << code;
            EXPECT_TRUE(sandbox.timers.IsRunning(dialog, CTethrixDlg::kTimer)) << code;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* progress = dynamic_cast<CProgressDlg*>(window)) {
                    EXPECT_FALSE(progress->HasWindow()) << code;
                }
            }
        }
    });
}

TEST_F(FoldersPage, TheContactSheetOpensOnlyWhenImagesWereCopiedAndTheBrowserIsRegistered) {
    OrxRef<FakeFolder> shots = root->Add("CARD0")->Add("100TLX");
    shots->imageCount = 2;
    AcceptDestination();
    const auto copy = [&](int32_t copied) {
        shots->copiedImages = copied;
        Run([&](CTethrixDlg& dialog) {
            Select(dialog, "100TLX  (2)");
            auto* sheet = dialog.FoldersPage()->Item<QCheckBox>(CFoldersPage::kOpenContactSheet);
            sheet->setChecked(true);
            Click(Page(dialog), CFoldersPage::kCopyButton);
        });
    };
    copy(2);
    EXPECT_TRUE(opened.empty()) << "no image browser is registered";
    RegisterImageBrowser();
    copy(0);
    EXPECT_TRUE(opened.empty()) << "nothing was copied";
    copy(2);
    EXPECT_EQ(opened, Texts{destination});
}

TEST_F(FoldersPage, AnExistingFileIsAskedAboutWithItsNameAndSaveAsReplacesThePath) {
    OrxRef<FakeFolder> shots = root->Add("CARD0")->Add("100TLX");
    shots->imageCount = 1;
    shots->existingNames = {"IMG_0001.TIF"};
    answer = TethrixCore::kSaveAs;
    saveAsPath = destination + "/other.TIF";
    AcceptDestination();
    Run([&](CTethrixDlg& dialog) {
        Select(dialog, "100TLX  (1)");
        Click(Page(dialog), CFoldersPage::kCopyButton);
    });
    EXPECT_EQ(questions, Texts{"This Folder already contains a file called 'IMG_0001.TIF'."});
    EXPECT_EQ(shots->answers, std::vector<int32_t>{TethrixCore::kSaveAs});
    EXPECT_EQ(shots->answeredPaths, Texts{saveAsPath});
}

TEST_F(FoldersPage, TheCopyDialogAsksAndItsStopStopsTheCopy) {
    FileExistsDialogRunner() = nullptr;
    OrxRef<FakeFolder> shots = root->Add("CARD0")->Add("100TLX");
    shots->imageCount = 1;
    shots->existingNames = {"IMG_0001.TIF"};
    std::string asked;
    modal.On<CSaveMsgDlg>([&](CSaveMsgDlg& dialog) {
        asked = dialog.GetDlgItemText(CSaveMsgDlg::kMessage);
        dialog.Item<QAbstractButton>(CSaveMsgDlg::kStopButton)->click();
        return dialog.EndCode();
    });
    AcceptDestination();
    Run([&](CTethrixDlg& dialog) {
        Select(dialog, "100TLX  (1)");
        Click(Page(dialog), CFoldersPage::kCopyButton);
    });
    EXPECT_EQ(asked, "This Folder already contains a file called 'IMG_0001.TIF'.");
    EXPECT_EQ(shots->answers, std::vector<int32_t>{TethrixCore::kStopCopy});
}

TEST_F(FoldersPage, TheCamerasFolderEventUpdatesTheCurrentFolder) {
    root->Add("CARD0");
    Run([&](CTethrixDlg& dialog) {
        camera->currentFolder = "\\CARD0\\105TLX";
        camera->RaiseEvent1();
        EXPECT_EQ(Page(dialog).GetDlgItemText(CFoldersPage::kCurrentFolderText), "\\CARD0\\105TLX");
    });
}

}  // namespace
