#pragma once
// The start-up splash: the program's picture for one second, or until a click. While it is up
// the interface language is chosen and the translation table loaded, and the start-up work
// given to it runs, so that the picture is the first thing to appear.
#include <functional>
#include <string>

#include "ui/mfc/CDialog.h"

namespace TethrixUi {

class CSplashScreenDlg : public CDialog {
public:
    CSplashScreenDlg();

    bool OnInitDialog() override;
    void OnTimer(uint32_t id) override;
    // Chooses the column from profile item 16 and loads the translation file. On failure it
    // shows the untranslated 60025 with the stop icon and answers false. The splash loads it
    // as it ends unless its work has done so already.
    bool LoadUILanguage();
    bool LanguageLoaded() const { return loaded_; }
    // Work that runs once the splash has been shown (kWorkDelayMs after it opens); the splash
    // ends when its second is over and the work is done. A click ends it too, the work done.
    void SetWorkWhileShown(std::function<void()> work) { work_ = std::move(work); }

    // The table column of a language value (exact, case-sensitive); 3 for any other value.
    static int32_t ColumnForLanguage(const std::string& language);
    // <program folder>/TethrixUIStrings.u16, unless a test named another folder.
    static std::string TranslationFile();
    // Defined in ui/testing: tests link it, the program does not.
    static void SetTranslationFolderForTesting(const std::string& folder);

    static constexpr int kTemplate = 192;
    static constexpr uint32_t kTimer = 3000;
    static constexpr uint32_t kWorkTimer = 3001;
    // Long enough for the window to be mapped and painted before the work holds the thread.
    static constexpr uint32_t kWorkDelayMs = 50;

protected:
    void BuildControls() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The folder of the translation file; empty: the program's folder.
    static std::string& TranslationFolder();
    void Finish();
    void RunWork();
    bool loaded_ = false;
    bool languageTried_ = false;
    std::function<void()> work_;
};

}  // namespace TethrixUi
