// Preferences and sounds: the lists of ".wav" files from the media folder (HKLM MediaPath)
// and the local "sounds" folder with their kinds, the selection by name, the audible flag that
// follows the check box at once and comes back on Cancel, OK's rules for storing, and the
// sound player that stays silent with a debug line.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/Registry.h"
#include "platform/folders/SystemFolders.h"
#include "platform/testing/ScopedDebugCapture.h"
#include "tests/ui/support/FakeCoreRoot.h"
#include "tests/ui/support/ScriptedModal.h"
#include "tests/ui/support/UiSandbox.h"
#include "ui/app/CTethrixApp.h"
#include "ui/dialogs/CTethrixPrefs.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"
#include "ui/services/SoundPlayer.h"

namespace {

using namespace TethrixUi;
using Texts = std::vector<std::string>;
namespace reg = Platform::registry;

void Touch(const std::string& path) { std::ofstream(path) << "RIFF"; }

// Runs in another working folder for the life of the scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

class Preferences : public ::testing::Test {
protected:
    Preferences() : app(core, sandbox.RuntimeFolder()), cwd(sandbox.Folder()) {
        media = sandbox.Folder() + "/media";
        std::filesystem::create_directories(media);
        std::filesystem::create_directories(sandbox.Folder() + "/sounds");
        for (const char* name : {"a.wav", "B.WAV", "chimes.Wav", "notes.txt"}) Touch(media + "/" + name);
        for (const char* name : {"belltree.wav", "bad.wav"}) Touch(sandbox.Folder() + "/sounds/" + name);
    }
    void SetMediaPath(const std::string& value) {
        reg::HKey key = 0;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                      reg::kKeyAllAccess, &key, nullptr),
                  0);
        reg::RegSetValueEx(key, "MediaPath", reg::kRegSz, reinterpret_cast<const uint8_t*>(value.c_str()),
                           uint32_t(value.size() + 1));
        reg::RegCloseKey(key);
    }
    int RunPreferences(const std::function<void(CTethrixPrefs&)>& script) {
        modal.On<CTethrixPrefs>([&](CTethrixPrefs& dialog) {
            script(dialog);
            return -1;
        });
        CTethrixPrefs dialog;
        return dialog.DoModal();
    }
    static Texts Entries(CTethrixPrefs& dialog, int list) {
        Texts entries;
        auto* combo = dialog.Item<QComboBox>(list);
        for (int i = 0; i < combo->count(); ++i) {
            entries.push_back(combo->itemText(i).toStdString() + " " + std::to_string(combo->itemData(i).toInt()));
        }
        return entries;
    }
    static void Pick(CTethrixPrefs& dialog, int list, const std::string& name) {
        auto* combo = dialog.Item<QComboBox>(list);
        const int index = combo->findText(QString::fromStdString(name));
        ASSERT_GE(index, 0) << name;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    int32_t Item(int32_t item) {
        int32_t value = -1;
        ProfileItemManager().GetInt(item, value);
        return value;
    }
    std::string Text(int32_t item) {
        std::string value;
        ProfileItemManager().GetString(item, value);
        return value;
    }

    uitest::UiSandbox sandbox;
    uitest::ScriptedModal modal;
    uitest::FakeCoreRoot core;
    CTethrixApp app;
    WorkingFolder cwd;
    std::string media;
};

TEST_F(Preferences, BothListsHoldTheWavFilesOfBothFoldersSortedWithTheirKinds) {
    SetMediaPath(media);
    ProfileItemManager().WriteString(kPerfectTransferSound, "sounds/belltree.wav");
    ProfileItemManager().WriteInt(kAudioNotificationEnabled, 1);
    RunPreferences([&](CTethrixPrefs& dialog) {
        const Texts expected{"a.wav 1", "B.WAV 1", "bad.wav 2", "belltree.wav 2", "chimes.Wav 1"};
        EXPECT_EQ(Entries(dialog, CTethrixPrefs::kSuccessList), expected);
        EXPECT_EQ(Entries(dialog, CTethrixPrefs::kErrorList), expected);
        EXPECT_EQ(dialog.Item<QComboBox>(CTethrixPrefs::kSuccessList)->currentText(), "belltree.wav");
        EXPECT_EQ(dialog.Item<QComboBox>(CTethrixPrefs::kErrorList)->currentText(), "bad.wav") << "the shipped sound";
        EXPECT_TRUE(dialog.IsDlgButtonChecked(CTethrixPrefs::kAudible));
        EXPECT_TRUE(dialog.GetDlgItem(CTethrixPrefs::kPlaySuccess)->isEnabled());

        Pick(dialog, CTethrixPrefs::kSuccessList, "B.WAV");
        EXPECT_EQ(dialog.SuccessPath(), media + "/B.WAV");
        Pick(dialog, CTethrixPrefs::kErrorList, "belltree.wav");
        EXPECT_EQ(dialog.ErrorPath(), "sounds/belltree.wav");
        dialog.Item<QAbstractButton>(CTethrixPrefs::kPlaySuccess)->click();
        dialog.Item<QAbstractButton>(IDOK)->click();
    });
    EXPECT_EQ(sandbox.sound.calls, (Texts{"stop", "play " + media + "/B.WAV"}));
    EXPECT_EQ(app.successSound, media + "/B.WAV");
    EXPECT_EQ(Text(kPerfectTransferSound), media + "/B.WAV");
    EXPECT_EQ(Text(kErrorTransferSound), "sounds/belltree.wav");
    EXPECT_EQ(Item(kAudioNotificationEnabled), 1);
}

TEST_F(Preferences, TheCheckBoxSwitchesSoundsAtOnceAndCancelPutsTheStateBack) {
    SetMediaPath(media);
    RunPreferences([&](CTethrixPrefs& dialog) {
        EXPECT_FALSE(dialog.IsDlgButtonChecked(CTethrixPrefs::kAudible));
        for (int id : {CTethrixPrefs::kSuccessList, CTethrixPrefs::kErrorList, CTethrixPrefs::kPlaySuccess,
                       CTethrixPrefs::kPlayError}) {
            EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << id;
        }
        dialog.OnPlayError();
        EXPECT_TRUE(sandbox.sound.calls.empty()) << "no sound while sounds are off";
        dialog.Item<QAbstractButton>(CTethrixPrefs::kAudible)->click();
        EXPECT_EQ(app.audibleNotification, 1);
        EXPECT_TRUE(dialog.GetDlgItem(CTethrixPrefs::kErrorList)->isEnabled());
        dialog.Item<QAbstractButton>(CTethrixPrefs::kPlayError)->click();
        dialog.reject();
    });
    EXPECT_EQ(sandbox.sound.calls, (Texts{"stop", "play ./sounds/bad.wav"}));
    EXPECT_EQ(app.audibleNotification, 0);
    EXPECT_EQ(Item(kAudioNotificationEnabled), 0) << "Cancel stores nothing";
}

TEST_F(Preferences, WithoutAMediaFolderTheListsStayEmptyAndCancelKeepsTheFlag) {
    for (const int audible : {0, 1}) {
        app.audibleNotification = audible;
        RunPreferences([&](CTethrixPrefs& dialog) {
            EXPECT_EQ(dialog.Item<QComboBox>(CTethrixPrefs::kSuccessList)->count(), 0);
            dialog.Item<QAbstractButton>(CTethrixPrefs::kAudible)->click();
            dialog.reject();
        });
        EXPECT_EQ(app.audibleNotification, audible) << "the state at opening is known from the start";
    }
}

TEST_F(Preferences, AMediaPathMustFitItsBufferWithItsTerminator) {
    for (const size_t length : {size_t(0), size_t(259), size_t(260)}) {
        const std::string value = length == 0 ? std::string() : "/" + std::string(length - 1, 'm');
        SetMediaPath(value);
        RunPreferences([&](CTethrixPrefs& dialog) {
            EXPECT_EQ(dialog.MediaFolder(), length == 259 ? value : std::string()) << length;
            dialog.reject();
        });
    }
}

TEST_F(Preferences, OkStoresBothExistingSoundsTheDefaultsForNeitherAndNothingForOne) {
    SetMediaPath(media);
    struct Case {
        const char* what;
        std::string success;
        std::string error;
        std::string storedSuccess;
        std::string storedError;
    };
    const Case cases[] = {
        {"both exist", "a.wav", "chimes.Wav", media + "/a.wav", media + "/chimes.Wav"},
        {"neither exists", "a.wav", "chimes.Wav", "./sounds/belltree.wav", "./sounds/bad.wav"},
        {"one exists", "a.wav", "bad.wav", "", ""},
    };
    for (const Case& c : cases) {
        ProfileItemManager().WriteString(kPerfectTransferSound, "");
        ProfileItemManager().WriteString(kErrorTransferSound, "");
        ProfileItemManager().WriteInt(kAudioNotificationEnabled, 1);
        RunPreferences([&](CTethrixPrefs& dialog) {
            Pick(dialog, CTethrixPrefs::kSuccessList, c.success);
            Pick(dialog, CTethrixPrefs::kErrorList, c.error);
            if (std::string(c.what) == "neither exists") {
                std::filesystem::rename(media + "/a.wav", media + "/a.moved");
                std::filesystem::rename(media + "/chimes.Wav", media + "/chimes.moved");
            }
            if (std::string(c.what) == "one exists") std::filesystem::remove(media + "/a.wav");
            dialog.Item<QAbstractButton>(IDOK)->click();
        });
        EXPECT_EQ(Text(kPerfectTransferSound), c.storedSuccess) << c.what;
        EXPECT_EQ(Text(kErrorTransferSound), c.storedError) << c.what;
        if (std::string(c.what) == "neither exists") {
            std::filesystem::rename(media + "/a.moved", media + "/a.wav");
            std::filesystem::rename(media + "/chimes.moved", media + "/chimes.Wav");
        }
    }
}

TEST_F(Preferences, OkWithoutAnySoundChosenSaysSoAndStoresNothing) {
    RunPreferences([&](CTethrixPrefs& dialog) { dialog.Item<QAbstractButton>(IDOK)->click(); });
    EXPECT_EQ(sandbox.boxes.Texts(), Texts{LoadUIString(60055)});
    EXPECT_EQ(Text(kPerfectTransferSound), "");
}

TEST(SoundPlayer, StaysSilentWithADebugLineWithoutAFileOrAnAudioOutput) {
    Platform::ScopedDebugCapture debug;
    const std::string file =
        (std::filesystem::temp_directory_path() / ("tethrix-tone-" + std::to_string(getpid()) + ".wav")).string();
    Touch(file);
    const auto player = MakeQtSoundPlayer([] { return false; });
    player->PlayAsync("/no/such/tone.wav");
    EXPECT_TRUE(debug.Contains("no sound file \"/no/such/tone.wav\""));
    player->PlayAsync(file);
    EXPECT_TRUE(debug.Contains("no audio output; \"" + file + "\" not played"));
    player->Stop();
    std::filesystem::remove(file);
}

}  // namespace

namespace {

// The tones the build writes beside the program are 16-bit PCM WAV files whose data is the
// length the header gives, and they are not silent.
TEST(ShippedTones, ArePcmWavFilesOfOurOwn) {
    const std::string folder = Platform::ProgramFolder();
    const char* const tones[] = {"sounds/belltree.wav", "sounds/bad.wav", "media/chord.wav", "media/ding.wav",
                                 "media/notify.wav"};
    for (const char* name : tones) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 44u) << name;
        const auto half = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; };
        const auto word = [&](size_t at) { return half(at) | half(at + 2) << 16; };
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF") << name;
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE") << name;
        EXPECT_EQ(half(20), 1u) << name << ": PCM";
        EXPECT_EQ(half(34), 16u) << name << ": 16 bits";
        EXPECT_EQ(word(40), bytes.size() - 44) << name;
        int16_t loudest = 0;
        for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
            loudest = std::max<int16_t>(loudest, int16_t(std::abs(int16_t(half(at)))));
        }
        EXPECT_GT(loudest, 8000) << name;
    }
}

}  // namespace
