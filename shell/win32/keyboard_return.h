// Message boxes after which the keyboard is where it was. A message box with no owner window and
// MB_TASKMODAL disables every window of the thread while it is open; once it has closed, Wine
// (and so Proton) activates none of them again, and Tab, typing, Alt+Space and Escape then do
// nothing until the player clicks the window. These calls give activation and the focus back to
// the window and the control that had them when the box opened.
#pragma once

#include <windows.h>

namespace zt::win32 {

// What has the keyboard in this thread: the active window and the control with the focus.
struct KeyboardHolder {
  HWND active = nullptr;
  HWND focus = nullptr;
};

// The active window and the focus of the calling thread now.
KeyboardHolder CurrentKeyboardHolder();

// Activates `holder.active` again and gives the focus back to `holder.focus`, where each still
// exists, is shown and takes input, and the focus lies in the active window; does nothing when no
// window of this thread was active (the player had gone to another program).
void GiveKeyboardBack(const KeyboardHolder& holder);

// MessageBoxW, and then the keyboard back where it was before the box (GiveKeyboardBack).
// Returns what MessageBoxW returned.
int MessageBoxReturningKeyboard(HWND owner, const wchar_t* text, const wchar_t* title, UINT type);

}  // namespace zt::win32
