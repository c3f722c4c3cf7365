#pragma once
// The destination dialog: a folder chooser with the "Rename Setup" group below it. The folder
// shown in the tree is accepted with "Save Files In Folder" (1067); with Rename Image File(s)
// (1063) checked the base name (1064), number of digits (1065) and start number (1066) are
// checked first, in a fixed order, and stored as profile items 4 to 6 when they all pass.
//
// The dialog and its callers exchange their values through one process-wide set of settings
// (only one such dialog is ever open): callers set the title, the rename flag and (the
// Camera Folders page) the image count before DoModal, and read the chosen flag, the chosen
// folder, the rename flag, base name, digits and start afterwards.
#include <QString>

#include <cstdint>
#include <string>

#include "ui/mfc/CDialog.h"

class QFileSystemModel;
class QTreeView;

namespace TethrixUi {

struct FileSaveSettings {
    std::string title;
    std::string baseName;
    int32_t digits = 0;
    int32_t start = 0;
    // The accepted folder, without a trailing separator ("/" stays "/").
    std::string chosenFolder;
    bool chosen = false;
    bool rename = false;
    int32_t imageCount = 0;
};

// The texts of the three rename fields as the user left them.
struct RenameFields {
    std::string baseName;
    std::string digits;
    std::string start;
};

// The outcome of the rename checks: the first failed step (1 to 11) with its message and the
// field that gets the focus, or step 0 when every check passed.
struct RenameCheck {
    int step = 0;
    int message = 0;
    int focus = 0;
};

// Runs the eleven checks in order on `fields`, storing into `settings` what the dialog
// stores on the way (the base name after step 1, digits and start at step 6), even when a
// later step fails.
RenameCheck CheckRenameFields(const RenameFields& fields, FileSaveSettings& settings);

// How many decimal digits numbering `count` images from `start` needs.
int32_t DigitsNeeded(int64_t start, int64_t count);

// The number "%d" reads from the start of `text` (saturating at the int32 limits); false,
// with `value` untouched, when the text does not start with one.
bool ReadLeadingInt(const std::string& text, int32_t& value);

// The text and state of button 1067 for the folder the dialog shows.
struct AcceptButton {
    std::string text;
    bool enabled = false;
};
AcceptButton AcceptButtonFor(const std::string& folder);

// The folder the dialog takes from the path it shows: the path when it is an existing
// folder, else its parent folder, without a trailing separator ("/" stays "/").
std::string FolderOfShownPath(const std::string& path);

// Where a choice of folder starts when none was made before: the user's pictures folder (the
// XDG pictures folder) when it is there, else the home folder; never the program's own.
std::string UserPicturesFolder();

class CFileSaveDialog : public CDialog {
public:
    // `filter` as the string table holds it ("As Is|*.*||"); `initialFolder` empty starts in
    // the user's pictures folder. Base name, digits and start come from profile items 4 to 6 (digits
    // and start 0 become 1); chosen and rename are cleared.
    CFileSaveDialog(QWidget* parent, const std::string& filter, const std::string& initialFolder);
    ~CFileSaveDialog() override;

    static FileSaveSettings& Shared();

    bool OnInitDialog() override;
    // The shown folder changed (the platform dialog's notifications).
    void OnFolderNotify(const std::string& shownPath);
    // Shows `folder` in the tree, as a click on it does, and notifies.
    void ShowFolder(const std::string& folder);
    // The text of the folder field as it is typed: an existing folder is shown in the tree and
    // named on the button; any other text leaves nothing to accept.
    void OnLocationTyped(const std::string& typed);
    void OnRenameClicked();
    void OnAccept();
    const std::string& ShownFolder() const { return Shared().chosenFolder; }

    static constexpr int kTemplate = 166;
    static constexpr int kRename = 1063;
    static constexpr int kBaseName = 1064;
    static constexpr int kDigits = 1065;
    static constexpr int kStart = 1066;
    static constexpr int kAccept = 1067;
    static constexpr int kBaseNameLabel = 1068;
    static constexpr int kFormatLabel = 1089;
    static constexpr int kFormatCombo = 1136;
    static constexpr int kFolderTree = 1120;
    static constexpr int kLocation = 1137;

protected:
    void BuildControls() override;

private:
    void EnableRenameFields(bool enable);
    // Selects the folder in the tree and keeps it in view while the tree loads; no folder, or
    // one not there, leaves none selected.
    void SelectInTree(const std::string& folder);
    // The folder the accept button offers.
    void ChooseFolder(const std::string& folder);

    std::string filter_;
    std::string initialFolder_;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    bool followShownFolder_ = false;
    // The dialog itself selects a folder in the tree.
    bool selectingInTree_ = false;
};

}  // namespace TethrixUi
