#pragma once
// Opens a saved file or a folder (a contact sheet) in the image browser. A browser that is not
// registered shows 60043, one that cannot be started 60046; the browser's own errors show as
// "name - message"; other failures of the bus are dropped.
#include <functional>
#include <string>

namespace TethrixUi {

void OpenInImagora(const std::string& path);
// When set, opens in place of the browser (tests record the calls).
std::function<void(const std::string&)>& ImagoraOpener();

}  // namespace TethrixUi
