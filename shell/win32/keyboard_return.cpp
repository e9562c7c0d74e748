#include "shell/win32/keyboard_return.h"

namespace zt::win32 {
namespace {

// Shown, taking input, and still there.
bool CanTakeInput(HWND hwnd) {
  return IsWindow(hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

}  // namespace

KeyboardHolder CurrentKeyboardHolder() { return {GetActiveWindow(), GetFocus()}; }

void GiveKeyboardBack(const KeyboardHolder& holder) {
  const HWND active = holder.active;
  if (!active || !CanTakeInput(active)) return;
  if (GetWindowThreadProcessId(active, nullptr) != GetCurrentThreadId()) return;
  if (GetActiveWindow() != active) {
    // The box was the foreground window a moment ago, so this thread may take the foreground.
    SetForegroundWindow(active);
    if (GetActiveWindow() != active) SetActiveWindow(active);
  }
  // The main window and dialogs put the focus back themselves when they are activated again;
  // this also covers a window that remembers no focus of its own. A control that has gone, or is
  // disabled or hidden now, leaves the choice to the window.
  const HWND focus = holder.focus;
  if (focus && GetFocus() != focus && CanTakeInput(focus) &&
      (focus == active || IsChild(active, focus))) {
    SetFocus(focus);
  }
}

int MessageBoxReturningKeyboard(HWND owner, const wchar_t* text, const wchar_t* title, UINT type) {
  const KeyboardHolder holder = CurrentKeyboardHolder();
  const int answer = MessageBoxW(owner, text, title, type);
  GiveKeyboardBack(holder);
  return answer;
}

}  // namespace zt::win32
