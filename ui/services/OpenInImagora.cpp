#include "ui/services/OpenInImagora.h"

namespace tethrix::ui {

std::function<void(const std::string&)>& ImagoraOpener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}

void OpenInImagora(const std::string& path) {
    if (auto& opener = ImagoraOpener()) opener(path);
}

}  // namespace tethrix::ui
