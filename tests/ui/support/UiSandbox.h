#pragma once
// One test's world: its own registry hives, runtime folder and home in a temporary folder, an
// empty translation table, the recorders installed (message boxes, sounds, help, browser
// address) and a fake clock with manual timers. Everything is put back when it goes.
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/testing/FakeClock.h"
#include "tests/ui/support/Recorders.h"
#include "ui/testing/ManualTimers.h"

namespace uitest {

class UiSandbox {
public:
    UiSandbox();
    ~UiSandbox();
    UiSandbox(const UiSandbox&) = delete;
    UiSandbox& operator=(const UiSandbox&) = delete;

    const std::string& Folder() const { return folder_; }
    std::string RuntimeFolder() const { return folder_ + "/run"; }

    // Writes a translation file whose every column is the English text behind a marker
    // ("[de] ...") into `folder` (default: the sandbox) and makes the splash read it there.
    std::string WriteMarkerTranslation();
    // Loads the marker translation in the German column.
    void LoadMarkerTranslation();
    // Makes the splash look for its file in an empty folder.
    void HideTranslationFile();

    Platform::FakeClock clock;
    FakeMessageBoxes boxes;
    FakeSound sound;
    FakeHelp help;
    FakeShell shell;

private:
    std::string folder_;
    std::vector<std::pair<std::string, std::string>> savedEnvironment_;
    Platform::ScopedClock scopedClock_;

public:
    TethrixUi::ManualTimers timers;
};

// The marker text of a translation in the German column.
std::string Marked(const std::string& english);

}  // namespace uitest
