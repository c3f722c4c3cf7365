#include "ui/dialogs/CTethrixPrefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "foundation/FilePathSpec.h"
#include "platform/Registry.h"
#include "ui/context/AppContext.h"
#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/SharedStringIds.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr int kVersionKey = 60050;
constexpr int kSoundsFolderName = 60054;
constexpr int kNothingChosen = 60055;
constexpr const char* kMediaPathValue = "MediaPath";
constexpr uint32_t kMediaPathBytes = 260;

bool Exists(const std::string& path) { return !path.empty() && PictavelCore::FilePathSpec(path).Exists(); }

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds `text` where a sorted list keeps it (the platform sorts without regard to case).
int InsertSorted(QComboBox& list, const QString& text, int kind) {
    int at = 0;
    while (at < list.count() && QString::compare(list.itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
    list.insertItem(at, text, kind);
    return at;
}

// The first entry that begins with `prefix`, without regard to case; -1 when none does.
int FindPrefix(const QComboBox& list, const std::string& prefix) {
    const QString wanted = QString::fromStdString(prefix);
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemText(i).startsWith(wanted, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

}  // namespace

CTethrixPrefs::CTethrixPrefs(QWidget* parent) : CDialog(kTemplate, parent) {}

void CTethrixPrefs::BuildControls() {
    setWindowTitle("Preferences");
    setFixedSize(DluX(240), DluY(150));
    auto* group = new QGroupBox("Audible Notification", this);
    group->setGeometry(DluX(8), DluY(8), DluX(224), DluY(112));
    RegisterItem(kGroup, group);
    auto* audible = new QCheckBox("Enable Audible Notification", group);
    audible->setGeometry(DluX(8), DluY(12), DluX(200), DluY(12));
    connect(audible, &QCheckBox::clicked, this, [this] { Guarded("OnEnableAudible", [&] { OnEnableAudible(); }); });
    RegisterItem(kAudible, audible);

    struct Row {
        int label, list, play;
        const char* text;
        int top;
        void (CTethrixPrefs::*onSelect)();
        void (CTethrixPrefs::*onPlay)();
    };
    const Row rows[] = {
        {kSuccessLabel, kSuccessList, kPlaySuccess, "Transfer Successful:", 32, &CTethrixPrefs::OnSelchangeSuccess,
         &CTethrixPrefs::OnPlaySuccess},
        {kErrorLabel, kErrorList, kPlayError, "Transfer Error:", 70, &CTethrixPrefs::OnSelchangeError,
         &CTethrixPrefs::OnPlayError},
    };
    for (const Row& row : rows) {
        auto* label = new QLabel(row.text, group);
        label->setGeometry(DluX(8), DluY(row.top), DluX(200), DluY(10));
        RegisterItem(row.label, label);
        auto* list = new QComboBox(group);
        list->setGeometry(DluX(8), DluY(row.top + 12), DluX(150), DluY(14));
        const auto onSelect = row.onSelect;
        connect(list, &QComboBox::activated, this,
                [this, onSelect](int) { Guarded("OnSelchange", [&] { (this->*onSelect)(); }); });
        RegisterItem(row.list, list);
        auto* play = new QPushButton("Play Sound", group);
        play->setGeometry(DluX(164), DluY(row.top + 12), DluX(52), DluY(14));
        play->setAutoDefault(false);
        const auto onPlay = row.onPlay;
        connect(play, &QPushButton::clicked, this, [this, onPlay] { Guarded("OnPlay", [&] { (this->*onPlay)(); }); });
        RegisterItem(row.play, play);
    }

    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(DluX(130), DluY(128), DluX(50), DluY(14));
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    RegisterItem(IDOK, ok);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(DluX(184), DluY(128), DluX(50), DluY(14));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    RegisterItem(IDCANCEL, cancel);
}

bool CTethrixPrefs::OnInitDialog() {
    // What Cancel puts back is known from the start, whatever the media folder does below.
    AppContext* app = AppContext::Current();
    audibleAtOpening_ = app != nullptr && app->audibleNotification == 1;
    TranslateWindowTexts(this);
    successPath_.clear();
    errorPath_.clear();
    soundsFolder_ = LoadEnglishString(kSoundsFolderName);
    if (!ReadMediaFolder()) return true;

    FillLists(mediaFolder_, kMediaFile);
    FillLists(soundsFolder_, kSoundsFile);
    folders_ = {mediaFolder_ + "/", soundsFolder_ + "/"};

    if (app != nullptr) {
        app->LoadSoundSettings();
        successPath_ = app->successSound;
        errorPath_ = app->errorSound;
    }
    successName_ = FileNameOf(successPath_);
    errorName_ = FileNameOf(errorPath_);
    const bool audible = app != nullptr && app->audibleNotification == 1;
    CheckDlgButton(kAudible, audible ? 1 : 0);
    EnableSoundControls(audible);
    SelectByNames();
    audibleAtOpening_ = audible;
    return true;
}

bool CTethrixPrefs::ReadMediaFolder() {
    namespace reg = Platform::registry;
    reg::HKey key = 0;
    if (reg::RegOpenKeyEx(reg::kHkeyLocalMachine, LoadEnglishString(kVersionKey).c_str(), reg::kKeyRead, &key) != 0) {
        return false;
    }
    // One byte beyond what the value may use, so the text always ends in our own NUL: a value
    // that needs all 260 bytes fails with 234 and counts as absent.
    char buffer[kMediaPathBytes + 1] = {};
    uint32_t size = kMediaPathBytes;
    uint32_t type = 0;
    const int32_t result = reg::RegQueryValueEx(key, kMediaPathValue, &type, reinterpret_cast<uint8_t*>(buffer), &size);
    reg::RegCloseKey(key);
    if (result != 0 || buffer[0] == '\0') return false;
    mediaFolder_ = buffer;
    return true;
}

void CTethrixPrefs::FillLists(const std::string& folder, int kind) {
    QDir directory(QString::fromStdString(folder));
    const QStringList names = directory.entryList({"*.wav"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (int listId : {kSuccessList, kErrorList}) {
        auto* list = Item<QComboBox>(listId);
        for (const QString& name : names) InsertSorted(*list, name, 0);
        for (int i = 0; i < list->count(); ++i) {
            if (list->itemData(i).toInt() == 0) list->setItemData(i, kind);
        }
        // A drop-down list has no selection until one is made.
        list->setCurrentIndex(-1);
    }
}

void CTethrixPrefs::EnableSoundControls(bool enable) {
    for (int id : {kSuccessList, kErrorList, kPlaySuccess, kPlayError}) EnableDlgItem(id, enable);
}

void CTethrixPrefs::SelectByNames() {
    auto* success = Item<QComboBox>(kSuccessList);
    auto* error = Item<QComboBox>(kErrorList);
    const int successAt = FindPrefix(*success, successName_);
    if (successAt >= 0) {
        success->setCurrentIndex(successAt);
        successIndex_ = successAt;
    }
    const int errorAt = FindPrefix(*error, errorName_);
    if (errorAt >= 0) {
        error->setCurrentIndex(errorAt);
        errorIndex_ = errorAt;
    }
}

void CTethrixPrefs::OnEnableAudible() {
    const bool checked = IsDlgButtonChecked(kAudible) != 0;
    EnableSoundControls(checked);
    if (AppContext* app = AppContext::Current()) app->audibleNotification = checked ? 1 : 0;
    if (checked) SelectByNames();
}

void CTethrixPrefs::TakeSelection(int listId, std::string& name, std::string& path, int32_t& index) {
    auto* list = Item<QComboBox>(listId);
    index = list->currentIndex();
    if (index < 0) return;
    name = list->itemText(index).toStdString();
    const int kind = list->itemData(index).toInt();
    if ((kind == kMediaFile || kind == kSoundsFile) && size_t(kind) <= folders_.size()) {
        path = folders_[size_t(kind - 1)] + name;
    }
}

void CTethrixPrefs::OnSelchangeSuccess() { TakeSelection(kSuccessList, successName_, successPath_, successIndex_); }

void CTethrixPrefs::OnSelchangeError() { TakeSelection(kErrorList, errorName_, errorPath_, errorIndex_); }

void CTethrixPrefs::OnPlaySuccess() {
    AppContext* app = AppContext::Current();
    if (app != nullptr && app->audibleNotification == 1) PlayNotificationSound(successPath_);
}

void CTethrixPrefs::OnPlayError() {
    AppContext* app = AppContext::Current();
    if (app != nullptr && app->audibleNotification == 1) PlayNotificationSound(errorPath_);
}

void CTethrixPrefs::OnOK() {
    if (successPath_.empty()) {
        if (errorPath_.empty()) AfxMessageBox(LoadUIString(kNothingChosen), MessageIcon::kWarning);
        EndDialog(IDOK);
        return;
    }
    if (errorPath_.empty()) {
        EndDialog(IDOK);
        return;
    }
    AppContext* app = AppContext::Current();
    if (app != nullptr) {
        app->successSound = successPath_;
        app->errorSound = errorPath_;
        const bool successExists = Exists(successPath_);
        const bool errorExists = Exists(errorPath_);
        if (!successExists && !errorExists) {
            app->successSound = LoadEnglishString(kDefaultSuccessSound);
            app->errorSound = LoadEnglishString(kDefaultErrorSound);
        }
        if (successExists == errorExists) {
            ProfileItemManager items;
            items.WriteInt(kAudioNotificationEnabled, app->audibleNotification);
            items.WriteString(kPerfectTransferSound, app->successSound);
            items.WriteString(kErrorTransferSound, app->errorSound);
        }
    }
    EndDialog(IDOK);
}

void CTethrixPrefs::OnCancel() {
    CheckDlgButton(kAudible, audibleAtOpening_ ? 1 : 0);
    OnEnableAudible();
    EndDialog(IDCANCEL);
}

}  // namespace TethrixUi
