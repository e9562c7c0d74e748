// The "恢复备份" dialog: the slots that have copies, the chosen slot's copies newest first, and
// putting one back (app/restore.h does the work). Modal, owned by the main window, fixed in size,
// centred on its owner and scaled for the DPI of its screen. It opens from the main window's
// system menu.
#pragma once

#include <windows.h>

#include "app/window.h"

namespace zt::win32 {

// Adds "恢复备份(&B)…" after a separator at the end of the window's system menu.
void AddRestoreMenuItem(HWND window);
// Whether a WM_SYSCOMMAND's wParam is that item (the system's low four bits masked).
bool IsRestoreCommand(WPARAM wParam);

// Shows the dialog over `owner` until it is closed. A restore goes through `window` (its
// messages, and the reload of a ticked slot).
void ShowRestoreDialog(HINSTANCE instance, HWND owner, Window& window);

}  // namespace zt::win32
