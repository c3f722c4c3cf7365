#include "ui/dialogs/CFileSaveDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "ui/mfc/ErrorBoundary.h"
#include "ui/mfc/MessageBoxes.h"
#include "ui/profile/ProfileFileNaming.h"
#include "ui/profile/ProfileItemManager.h"
#include "ui/resources/StringTable.h"

namespace TethrixUi {

namespace {

constexpr int kNameTooLong = 60009;
constexpr int kForbiddenCharacter = 60010;
constexpr int kDigitsNotNumeric = 60011;
constexpr int kTooManyDigits = 60012;
constexpr int kStartNotNumeric = 60013;
constexpr int kStartTooLong = 60014;
constexpr int kBaseNameRequired = 60015;
constexpr int kStartDoesNotFit = 60016;
constexpr int kSeveralStars = 60017;
constexpr int kStarForOneImage = 60090;
constexpr int kNumbersDoNotFit = 60091;
constexpr int kFormatText = 60092;
constexpr int kFolderButton = 59503;
constexpr int kNamedFolderButton = 59504;
constexpr int kRootButton = 59505;

constexpr size_t kBaseNameRead = 255;
// Room for the base name and the digits together: a 230-byte name passes with 5 digits held
// and fails with 6.
constexpr int32_t kNameRoom = 235;
constexpr size_t kShownNameLimit = 34;
constexpr size_t kShownNameCut = 32;

bool IsDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool HasForbiddenCharacter(const std::string& text) { return text.find_first_of("\\/:?\"<>|") != std::string::npos; }

std::string WithoutLeadingBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n\v\f");
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string Formatted(int id, const std::string& a, const std::string& b = std::string()) {
    const std::string format = LoadUIString(id);
    std::string out;
    size_t argument = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            out += argument++ == 0 ? a : b;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// The filter's display names: "As Is|*.*||" gives "As Is (*.*)".
QStringList FilterNames(const std::string& filter) {
    QStringList names;
    const QStringList parts = QString::fromStdString(filter).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].isEmpty()) names << parts[i] + " (" + parts[i + 1] + ")";
    }
    return names;
}

}  // namespace

std::string UserPicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return QDir::cleanPath(pictures).toStdString();
    return QDir::cleanPath(QDir::homePath()).toStdString();
}

int32_t DigitsNeeded(int64_t start, int64_t count) {
    int64_t last = start + count - 1;
    if (last < 0) last = -last;
    int32_t digits = 1;
    while (last >= 10) {
        last /= 10;
        ++digits;
    }
    return digits;
}

bool ReadLeadingInt(const std::string& text, int32_t& value) {
    size_t at = text.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string::npos) return false;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    int64_t number = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        number = std::min(number * 10 + (text[at] - '0'), kLimit);
    }
    if (negative) number = -number;
    value =
        int32_t(std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return true;
}

RenameCheck CheckRenameFields(const RenameFields& fields, FileSaveSettings& settings) {
    const std::string text = fields.baseName.substr(0, kBaseNameRead);
    if (int64_t(text.size()) > int64_t{kNameRoom} - settings.digits)
        return {1, kNameTooLong, CFileSaveDialog::kBaseName};
    settings.baseName = text;
    if (HasForbiddenCharacter(text)) return {2, kForbiddenCharacter, CFileSaveDialog::kBaseName};
    const auto stars = std::count(text.begin(), text.end(), '*');
    const bool severalImages = settings.imageCount > 1;
    if (severalImages && stars > 1) return {3, kSeveralStars, CFileSaveDialog::kBaseName};
    if (!severalImages && stars >= 1) return {4, kStarForOneImage, CFileSaveDialog::kBaseName};
    if (!severalImages && WithoutLeadingBlanks(text).empty()) return {5, kBaseNameRequired, CFileSaveDialog::kBaseName};
    ReadLeadingInt(fields.digits, settings.digits);
    ReadLeadingInt(fields.start, settings.start);
    if (severalImages && settings.digits < DigitsNeeded(settings.start, settings.imageCount)) {
        return {6, kNumbersDoNotFit, CFileSaveDialog::kDigits};
    }
    if (!IsDigits(fields.digits)) return {7, kDigitsNotNumeric, CFileSaveDialog::kDigits};
    if (fields.digits.size() >= 2 && settings.digits >= 10) return {8, kTooManyDigits, CFileSaveDialog::kDigits};
    if (!IsDigits(fields.start)) return {9, kStartNotNumeric, CFileSaveDialog::kStart};
    if (fields.start.size() >= 10) return {10, kStartTooLong, CFileSaveDialog::kStart};
    if (settings.digits <= 9) {
        int64_t largest = 1;
        for (int32_t i = 0; i < settings.digits; ++i) largest *= 10;
        if (int64_t{settings.start} > largest - 1) return {11, kStartDoesNotFit, CFileSaveDialog::kStart};
    }
    return {};
}

std::string FolderOfShownPath(const std::string& path) {
    if (path.empty()) return path;
    const QFileInfo info(QString::fromStdString(path));
    std::string folder = info.isDir() ? path : info.dir().path().toStdString();
    if (!info.isDir() && path.find('/') == std::string::npos) folder.clear();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

AcceptButton AcceptButtonFor(const std::string& folder) {
    if (folder.empty()) return {LoadUIString(kFolderButton), false};
    if (folder == "/") return {Formatted(kRootButton, std::string()), true};
    const std::string last = folder.substr(folder.rfind('/') + 1);
    // The name and its extension, as the platform splits a path.
    const size_t dot = last.rfind('.');
    std::string name = dot == std::string::npos || dot == 0 ? last : last.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : last.substr(dot);
    if (name.size() > kShownNameLimit) name = name.substr(0, kShownNameCut) + "...";
    return {Formatted(kNamedFolderButton, name, extension), true};
}

FileSaveSettings& CFileSaveDialog::Shared() {
    static FileSaveSettings settings;
    return settings;
}

CFileSaveDialog::CFileSaveDialog(QWidget* parent, const std::string& filter, const std::string& initialFolder)
    : CDialog(kTemplate, parent), filter_(filter), initialFolder_(initialFolder) {
    FileSaveSettings& shared = Shared();
    shared.chosenFolder.clear();
    shared.chosen = false;
    shared.rename = false;
    const ProfileFileNaming naming = ProfileFileNaming::Read();
    shared.baseName = naming.baseName;
    shared.digits = naming.digits;
    shared.start = naming.start;
}

CFileSaveDialog::~CFileSaveDialog() = default;

void CFileSaveDialog::BuildControls() {
    resize(DluX(300), DluY(260));
    auto* location = new QLineEdit(this);
    location->setGeometry(DluX(8), DluY(6), DluX(284), DluY(12));
    // Return takes the text as it stands, as typing does: a folder that is not there is not
    // swapped for the one above it.
    connect(location, &QLineEdit::returnPressed, this,
            [this, location] { Guarded("location", [&] { OnLocationTyped(location->text().toStdString()); }); });
    connect(location, &QLineEdit::textEdited, this,
            [this](const QString& text) { Guarded("OnLocationTyped", [&] { OnLocationTyped(text.toStdString()); }); });
    RegisterItem(kLocation, location);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath("/");
    tree_ = new QTreeView(this);
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->header()->hide();
    tree_->setGeometry(DluX(8), DluY(22), DluX(284), DluY(120));
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // A folder the dialog shows itself is no choice of the user's.
        if (selectingInTree_) return;
        followShownFolder_ = false;
        Guarded("OnFolderNotify", [&] { OnFolderNotify(model_->filePath(current).toStdString()); });
    });
    // The folders load in the background, and are sorted after they arrived: the shown folder
    // comes into view as its parents arrive and each time their rows move, until the user
    // chooses another.
    const auto follow = [this] {
        if (followShownFolder_) tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
    };
    connect(model_, &QFileSystemModel::directoryLoaded, this, follow);
    connect(model_, &QFileSystemModel::layoutChanged, this, follow);
    connect(model_, &QFileSystemModel::rowsInserted, this, follow);
    RegisterItem(kFolderTree, tree_);

    auto* formatLabel = new QLabel(this);
    formatLabel->setGeometry(DluX(8), DluY(148), DluX(50), DluY(12));
    RegisterItem(kFormatLabel, formatLabel);
    auto* format = new QComboBox(this);
    format->addItems(FilterNames(filter_));
    format->setGeometry(DluX(60), DluY(146), DluX(120), DluY(14));
    RegisterItem(kFormatCombo, format);

    auto* group = new QGroupBox("Rename Setup", this);
    group->setGeometry(DluX(8), DluY(164), DluX(284), DluY(72));
    auto* rename = new QCheckBox("Rename Image File(s)", group);
    rename->setGeometry(DluX(8), DluY(10), DluX(120), DluY(12));
    connect(rename, &QCheckBox::clicked, this, [this] { Guarded("OnRenameClicked", [&] { OnRenameClicked(); }); });
    RegisterItem(kRename, rename);
    auto* baseLabel = new QLabel("Base Name:", group);
    baseLabel->setGeometry(DluX(8), DluY(26), DluX(60), DluY(12));
    RegisterItem(kBaseNameLabel, baseLabel);
    auto* baseName = new QLineEdit(group);
    baseName->setGeometry(DluX(82), DluY(24), DluX(138), DluY(13));
    RegisterItem(kBaseName, baseName);
    auto* digitsLabel = new QLabel("Number of Digits:", group);
    digitsLabel->setGeometry(DluX(8), DluY(42), DluX(72), DluY(12));
    auto* digits = new QLineEdit(group);
    digits->setGeometry(DluX(82), DluY(40), DluX(30), DluY(13));
    RegisterItem(kDigits, digits);
    auto* startLabel = new QLabel("Start From:", group);
    startLabel->setGeometry(DluX(124), DluY(42), DluX(50), DluY(12));
    auto* start = new QLineEdit(group);
    start->setGeometry(DluX(176), DluY(40), DluX(44), DluY(13));
    RegisterItem(kStart, start);
    auto* accept = new QPushButton("Save Files In Folder", group);
    accept->setGeometry(DluX(8), DluY(56), DluX(190), DluY(14));
    accept->setAutoDefault(false);
    connect(accept, &QPushButton::clicked, this, [this] { Guarded("OnAccept", [&] { OnAccept(); }); });
    RegisterItem(kAccept, accept);
    auto* cancel = new QPushButton("Cancel", group);
    cancel->setGeometry(DluX(206), DluY(56), DluX(70), DluY(14));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    RegisterItem(IDCANCEL, cancel);
}

bool CFileSaveDialog::OnInitDialog() {
    const FileSaveSettings& shared = Shared();
    TranslateWindowTexts(this);
    setWindowTitle(QString::fromStdString(shared.title));
    SetDlgItemText(kFormatLabel, LoadUIString(kFormatText));
    SetDlgItemText(kDigits, std::to_string(shared.digits));
    SetDlgItemText(kStart, std::to_string(shared.start));
    CheckDlgButton(kRename, shared.rename ? 1 : 0);
    EnableRenameFields(shared.rename);
    SetDlgItemText(kBaseName, shared.baseName);
    ShowFolder(initialFolder_.empty() ? UserPicturesFolder() : initialFolder_);
    return true;
}

void CFileSaveDialog::ShowFolder(const std::string& folder) {
    SelectInTree(folder);
    OnFolderNotify(folder);
}

void CFileSaveDialog::SelectInTree(const std::string& folder) {
    // The tree's own notices still reach the view, which draws its rows anew from them.
    const QScopedValueRollback<bool> selecting(selectingInTree_, true);
    const QModelIndex index = folder.empty() ? QModelIndex() : model_->index(QString::fromStdString(folder));
    if (!index.isValid()) {
        // Nothing to show: no folder stays highlighted as if it were the one chosen.
        tree_->selectionModel()->clear();
        followShownFolder_ = false;
        return;
    }
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    followShownFolder_ = true;
}

void CFileSaveDialog::OnFolderNotify(const std::string& shownPath) {
    const std::string folder = FolderOfShownPath(shownPath);
    if (auto* location = Item<QLineEdit>(kLocation)) location->setText(QString::fromStdString(folder));
    ChooseFolder(folder);
}

void CFileSaveDialog::OnLocationTyped(const std::string& typed) {
    // Only a folder that exists can be chosen: the button is not offered for another one, nor
    // for the folder above it.
    const bool exists = !typed.empty() && QFileInfo(QString::fromStdString(typed)).isDir();
    const std::string folder = exists ? FolderOfShownPath(typed) : std::string();
    SelectInTree(folder);
    ChooseFolder(folder);
}

void CFileSaveDialog::ChooseFolder(const std::string& folder) {
    Shared().chosenFolder = folder;
    const AcceptButton button = AcceptButtonFor(folder);
    SetDlgItemText(kAccept, button.text);
    EnableDlgItem(kAccept, button.enabled);
}

void CFileSaveDialog::EnableRenameFields(bool enable) {
    for (int id : {kBaseName, kDigits, kStart}) EnableDlgItem(id, enable);
}

void CFileSaveDialog::OnRenameClicked() {
    Shared().rename = IsDlgButtonChecked(kRename) != 0;
    EnableRenameFields(Shared().rename);
}

void CFileSaveDialog::OnAccept() {
    FileSaveSettings& shared = Shared();
    if (shared.rename) {
        const RenameFields fields{GetDlgItemText(kBaseName), GetDlgItemText(kDigits), GetDlgItemText(kStart)};
        const RenameCheck check = CheckRenameFields(fields, shared);
        if (check.step != 0) {
            AfxMessageBox(LoadUIString(check.message));
            if (QWidget* field = GetDlgItem(check.focus)) field->setFocus();
            return;
        }
        ProfileItemManager items;
        items.WriteString(kCopyToBasename, shared.baseName);
        items.WriteInt(kCopyToNumDigits, shared.digits);
        items.WriteInt(kCopyToStartFrom, shared.start);
    }
    while (shared.chosenFolder.size() > 1 && shared.chosenFolder.back() == '/') shared.chosenFolder.pop_back();
    shared.chosen = true;
    EndDialog(IDCANCEL);
}

}  // namespace TethrixUi
