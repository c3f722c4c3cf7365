#include "ui/app/CTethrixApp.h"

namespace TethrixUi {

std::function<bool()>& CTethrixApp::OleInitForTesting() { return OleInit(); }

}  // namespace TethrixUi
