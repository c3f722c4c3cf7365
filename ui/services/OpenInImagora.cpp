#include "ui/services/OpenInImagora.h"

#include <optional>

#include "ui/mfc/MessageBoxes.h"
#include "ui/resources/StringTable.h"
#include "ui/services/ImagoraAutomation.h"

namespace TethrixUi {

namespace {

constexpr int kImagoraNotInstalled = 60043;
constexpr int kNotFound = 60046;

void ShowIfFromBrowser(const std::optional<ImagoraError>& error) {
    if (error && error->FromBrowser()) AfxMessageBox(error->Text());
}

}  // namespace

std::function<void(const std::string&)>& ImagoraOpener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}

void OpenInImagora(const std::string& path) {
    if (auto& opener = ImagoraOpener()) {
        opener(path);
        return;
    }
    ImagoraAutomation browser;
    if (!browser.IsRegistered()) {
        AfxMessageBox(LoadUIString(kImagoraNotInstalled));
        return;
    }
    if (std::optional<ImagoraError> error = browser.Connect()) {
        if (error->FromBrowser())
            AfxMessageBox(error->Text());
        else
            AfxMessageBox(LoadUIString(kNotFound));
        return;
    }
    bool visible = false;
    if (std::optional<ImagoraError> error = browser.GetVisible(visible)) {
        ShowIfFromBrowser(error);
        return;
    }
    if (!visible) {
        if (std::optional<ImagoraError> error = browser.SetVisible(true)) {
            ShowIfFromBrowser(error);
            return;
        }
    }
    ShowIfFromBrowser(browser.OpenFile(path));
    browser.Release();
}

}  // namespace TethrixUi
