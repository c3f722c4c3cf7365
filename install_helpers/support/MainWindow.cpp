#include "install_helpers/support/MainWindow.h"

#include <map>
#include <set>

#include "platform/Threads.h"

namespace TethrixInstall {

namespace {

struct Windows {
    std::set<std::string> classes;
    std::map<WindowHandle, std::string> windows;  // window -> title
    WindowHandle last = 0;
};

Windows& TheWindows() {
    static Windows windows;
    return windows;
}

}  // namespace

bool RegisterMainWindowClass(const std::string& className) {
    if (className.empty()) return false;
    TheWindows().classes.insert(className);
    return true;
}

WindowHandle CreateMainWindow(const std::string& title, const std::string& className) {
    Windows& w = TheWindows();
    if (MainWindowRefusals() > 0 || !w.classes.count(className)) return 0;
    w.windows.emplace(++w.last, title);
    return w.last;
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!TheWindows().windows.count(window)) return 0;
    return MainWindowProc(window, message, wParam, lParam);
}

intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
    if (message == kWmDestroy) {
        TheWindows().windows.erase(window);
        PostQuitMessage(0);
    }
    return 0;
}

void PostQuitMessage(int code) {
    Platform::EnsureMessageQueue();
    Platform::PostThreadMessage(Platform::CurrentThreadId(), Platform::kWmQuit, uintptr_t(code), 0);
}

int RunMessageLoop() {
    Platform::ThreadMessage message;
    while (Platform::GetMessage(&message)) {
        // The hidden window has no messages of its own to dispatch.
    }
    return int(message.wParam);
}

int& MainWindowRefusals() {
    static int refusals = 0;
    return refusals;
}

}  // namespace TethrixInstall
