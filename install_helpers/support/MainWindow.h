#pragma once
// The helper programs' hidden main window and their message loop. The window is never shown;
// it exists so that its WM_DESTROY ends the loop, which runs on the thread's platform queue.
#include <cstdint>
#include <string>

namespace TethrixInstall {

using WindowHandle = uintptr_t;
constexpr uint32_t kWmDestroy = 0x0002;

// Registers the class whose windows MainWindowProc serves; false for an empty name.
bool RegisterMainWindowClass(const std::string& className);
// A window of a registered class; 0 when the class is unknown or a fault is injected.
WindowHandle CreateMainWindow(const std::string& title, const std::string& className);
// Runs the window's procedure at once; 0 for an unknown window.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// WM_DESTROY forgets the window and posts the quit message with code 0.
intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Posts WM_QUIT with `code` to the calling thread's own queue.
void PostQuitMessage(int code);
// Takes messages until WM_QUIT and returns its code.
int RunMessageLoop();

// How many stand-ins make CreateMainWindow fail: 0 in the program; tests raise it
// (install_helpers/testing/ScopedWindowFault.h).
int& MainWindowRefusals();

}  // namespace TethrixInstall
