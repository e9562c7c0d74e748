// What the end-to-end test programs share: the report ("ok   [scenario]", "FAIL [scenario] what",
// "N passed, M failed"), the refusal to run outside the disposable Wine prefix, the editor as a
// child process, and finding and reading its windows and message boxes from outside. Every window
// here belongs to another process: texts are read with WM_GETTEXT, values put in with WM_SETTEXT,
// and clicks are posted.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "shell/control_table.h"

namespace zt::e2e {

// ---- Report ----------------------------------------------------------------------------------

// The scenario that is running: named in its failures and in its "ok" or "FAIL" line.
extern std::string g_scenario;

// True when drive C: holds the sandbox marker. Otherwise prints why `program` does not run and
// that `script` makes the prefix it runs in.
bool InSandbox(const char* program, const char* script);

// Opens the report file. Logged lines go to standard output, and to the report when it opened.
void OpenReport(const wchar_t* path);
void Log(const char* format, ...);

// Counts a passed or failed check; a failure is logged with the scenario's name and `what`.
// Returns `ok`.
bool Check(bool ok, const std::string& what);

template <typename T>
bool CheckEq(const T& actual, const T& expected, const std::string& what) {
  return Check(actual == expected,
               what + ": got " + std::to_string(actual) + ", expected " + std::to_string(expected));
}

bool CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what);

// Runs one scenario and logs "ok   [scenario]", or "FAIL [scenario]" when a check of it failed.
void RunScenario(const std::function<void()>& scenario);
// Logs "N passed, M failed" and closes the report; the exit code: 0 when nothing failed, else 1.
int Finish();

// ---- Texts -----------------------------------------------------------------------------------

std::string Utf8(const std::wstring& wide);
std::wstring Wide(std::string_view utf8);
// In quotes, with control characters as escapes, so that "1500\r\n" reads as such.
std::string Show(const std::string& utf8);
std::string Show(const std::wstring& text);

// Polls every 10 ms until `done` holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs);

// ---- Processes -------------------------------------------------------------------------------

// A child process; ended when the test is done with it.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Starts `exe` without arguments; false (logged) when it cannot.
  bool Start(const std::wstring& exe);
  bool Running() const;
  DWORD id() const { return info_.dwProcessId; }
  // The exit code once it ended within the time, or -1.
  long WaitExit(DWORD timeoutMs) const;

 private:
  PROCESS_INFORMATION info_{};
};

// ---- Windows of another process --------------------------------------------------------------

// The whole text of a window or control, or "<no answer>" when it does not answer within 5 s.
std::wstring TextOf(HWND hwnd);
std::wstring ClassOf(HWND hwnd);
// Puts a text into a control as a paste would.
void SetText(HWND hwnd, const std::wstring& text);

const std::wstring& EditorTitle();
HWND FindEditorWindow();
// The editor's window once it is visible within the time, or nullptr.
HWND WaitForShownWindow(DWORD timeoutMs);
// A control of the editor's window, found by its id in its parent (the window or the group box).
HWND ControlWindow(HWND main, Control c);

// Where a child lies in its parent's client area.
RECT RectInParent(HWND hwnd);

enum class BoxState { kAny, kShown };
// A message box of the process: a dialog titled "信息：", or nullptr. kShown passes over a box that
// is hidden, as one is between its OK and its end.
HWND FindMessageBox(DWORD processId, BoxState state = BoxState::kAny);
// The message a message box shows.
std::wstring MessageOf(HWND box);
void PressOk(HWND box);

// A dialog ("#32770") of the process with this title, or nullptr; kShown as for message boxes.
HWND FindDialog(DWORD processId, const std::wstring& title, BoxState state = BoxState::kAny);

// ---- The keyboard ----------------------------------------------------------------------------

// Real key strokes through SendInput, as a player's: they go wherever the system sends the
// keyboard (the focus of the foreground window), not to a control the test chooses. Each pair is
// a key and whether it goes down; waits 150 ms afterwards for the editor to take them.
void SendKeys(std::initializer_list<std::pair<WORD, bool>> strokes);
// One key pressed and released.
void PressKey(WORD key);
// One key pressed and released while `modifier` (VK_SHIFT, VK_MENU, ...) is held.
void PressKeyWith(WORD modifier, WORD key);

// Where the keyboard is in the thread that owns `window`: its active window, its focus and
// whether a menu is open (flags GUI_INMENUMODE, GUI_SYSTEMMENUMODE).
GUITHREADINFO KeyboardStateOf(HWND window);

// ---- The sandbox's save folders --------------------------------------------------------------

// The logon name Wine gives this prefix's user (the USER the script set).
std::wstring UserName();
// The save root the editor builds for this user.
std::filesystem::path SaveRoot();
// A slot's ini.txt under the save root.
std::filesystem::path SlotFile(const std::wstring& slot);
// The folder of every slot's copies: the local application data folder of this prefix's user
// (drive_c/users/<name>/AppData/Local), then Zentravo修改器\备份; empty when the system gives none.
std::filesystem::path BackupsRoot();

// ---- Screenshot ------------------------------------------------------------------------------

// Saves the window as it is on the screen as a 24-bit BMP; false when it cannot.
bool SaveScreenshot(HWND hwnd, const std::wstring& path);

}  // namespace zt::e2e
