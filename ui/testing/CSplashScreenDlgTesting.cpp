#include "ui/app/CSplashScreenDlg.h"

namespace TethrixUi {

void CSplashScreenDlg::SetTranslationFolderForTesting(const std::string& folder) { TranslationFolder() = folder; }

}  // namespace TethrixUi
