#pragma once
// Opens a saved file or folder in the image browser. The browser's automation comes with the
// capture pages; until then nothing is opened.
#include <functional>
#include <string>

namespace tethrix::ui {

void OpenInImagora(const std::string& path);
// Where the automation plugs in (and where tests record the calls).
std::function<void(const std::string&)>& ImagoraOpener();

}  // namespace tethrix::ui
