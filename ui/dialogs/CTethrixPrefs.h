#pragma once
// The Preferences dialog (template 150): audible notification on or off, and the two sound
// files, chosen from the ".wav" files of the media folder (HKLM MediaPath) and of the local
// "sounds" folder. The application's audible flag follows the check box at once; the sound
// paths reach the application, and the profile, only through OK.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/mfc/CDialog.h"

namespace TethrixUi {

class CTethrixPrefs : public CDialog {
public:
    explicit CTethrixPrefs(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnEnableAudible();
    void OnPlaySuccess();
    void OnPlayError();
    void OnSelchangeSuccess();
    void OnSelchangeError();

    const std::string& SuccessPath() const { return successPath_; }
    const std::string& ErrorPath() const { return errorPath_; }
    const std::string& MediaFolder() const { return mediaFolder_; }
    bool AudibleAtOpening() const { return audibleAtOpening_; }

    static constexpr int kTemplate = 150;
    static constexpr int kGroup = 1036;
    static constexpr int kAudible = 1037;
    static constexpr int kSuccessList = 1038;
    static constexpr int kPlaySuccess = 1039;
    static constexpr int kSuccessLabel = 1040;
    static constexpr int kErrorLabel = 1041;
    static constexpr int kErrorList = 1042;
    static constexpr int kPlayError = 1043;
    // Item data of a list entry: where its file lies.
    static constexpr int kMediaFile = 1;
    static constexpr int kSoundsFile = 2;

protected:
    void BuildControls() override;

private:
    // MediaPath of HKLM's "Software\Microsoft\Windows\CurrentVersion"; false when absent,
    // unreadable, too long for its 260-byte buffer, or empty.
    bool ReadMediaFolder();
    void FillLists(const std::string& folder, int kind);
    void EnableSoundControls(bool enable);
    void SelectByNames();
    void TakeSelection(int listId, std::string& name, std::string& path, int32_t& index);

    std::string successName_;
    std::string errorName_;
    std::string errorPath_;
    std::string successPath_;
    std::string mediaFolder_;
    std::string soundsFolder_;
    int32_t successIndex_ = -1;
    int32_t errorIndex_ = -1;
    std::vector<std::string> folders_;
    bool audibleAtOpening_ = false;
};

}  // namespace TethrixUi
