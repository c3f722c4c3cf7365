#pragma once
// The private window messages the program's windows exchange, and the Win32 parameter types
// they carry. The numbers are those of the platform (WM_USER + 1001 ... 1003).
#include <cstdint>

namespace TethrixUi {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr uint32_t WM_USER = 0x0400;
// Sent by a page to its own window: ask the file-already-exists question (lParam: the name).
constexpr uint32_t WM_FILE_EXISTS_QUERY = WM_USER + 1001;
// Posted by the Camera Folders page to the main dialog: card folder contents changed.
constexpr uint32_t WM_FOLDERS_CHANGED = WM_USER + 1002;
// Sent by the Capture Preview page to the main dialog: the capture destination is not valid.
constexpr uint32_t WM_CAPTURE_PATH_INVALID = WM_USER + 1003;
static_assert(WM_FILE_EXISTS_QUERY == 2025 && WM_FOLDERS_CHANGED == 2026 && WM_CAPTURE_PATH_INVALID == 2027);

// Ends of a dialog.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

}  // namespace TethrixUi
