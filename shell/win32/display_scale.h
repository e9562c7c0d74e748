// The display scale on Windows: the DPI of the screen a window is on, a window's frame and the
// system's message font at a DPI. The per-monitor calls of Windows 10 are looked up at run time,
// so the program still starts on Windows 7 and 8; without them the system's DPI stands in.
// Shared by the main window and its dialogs; the arithmetic is shell/dpi.h.
#pragma once

#include <windows.h>

#include "shell/dpi.h"

namespace zt::win32 {

// WM_GETDPISCALEDSIZE (Windows 10 1703), which headers for older Windows versions leave out.
inline constexpr UINT kGetDpiScaledSize = 0x02E4;

// The DPI the whole system runs at (the one screen's, before Windows 8.1).
int SystemDpi();
// The DPI of the screen a window is on, or the system's where that cannot be asked.
int DpiOf(HWND hwnd);
// The frame (title bar and borders) of a window with these styles at a DPI.
Frame FrameAt(DWORD style, DWORD exStyle, int dpi);
// The system's user-interface font (the message font of the non-client metrics) at a DPI; the
// caller deletes it. nullptr when the system gives none.
HFONT CreateUiFont(int dpi);

}  // namespace zt::win32
