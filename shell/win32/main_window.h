// The editor's real window: a Win32 top-level window built from the control table, with the
// control interface the handlers use.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "app/window.h"
#include "shell/control_table.h"
#include "shell/win32/owned.h"
#include "text/text.h"

namespace zt::win32 {

class MainWindow final : public Window {
 public:
  explicit MainWindow(HINSTANCE instance, HandlerLookup lookup = &FindHandler);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override;

  // Creates the window hidden and centred, with its twenty controls placed and sized for the DPI
  // of its screen, then raises its created event (which may end the program). False when the
  // window cannot be created.
  bool Create();
  // Shows the window normally and makes it the active window; the focus goes to kFirstFocus.
  void Show();
  // Runs the message loop until the request to quit.
  void RunMessageLoop();

  HWND hwnd() const { return hwnd_; }
  HWND ControlWindow(Control control) const { return slots_[Index(control)].hwnd; }

  // The control interface.
  Text GetContent(Control box) override;
  void SetContent(Control box, const Text& text) override;
  void AppendText(Control box, const Text& text) override;
  Text GetCaption(Control box) override;
  void SetCaption(Control box, const Text& text) override;
  bool IsChecked(Control box) override;
  void SetChecked(Control box, bool checked) override;
  void SetEnabled(Control control, bool enabled) override;
  void ShowMessage(const Text& text) override;
  [[noreturn]] void EndProgram() override;
  void PumpEvents() override;
  void DelayWithEvents(std::int32_t ms) override;

  // Off-screen boxes show their text in the native control only up to this many bytes: a large
  // text costs seconds of layout there, and nobody sees it.
  static constexpr size_t kOffScreenMirrorLimit = 64 * 1024;

 private:
  struct Slot {
    HWND hwnd = nullptr;
    Text text;      // what the handlers see: content of an edit box, caption of the others
    int quiet = 0;  // > 0 while the window itself changes the native text
  };

  static int Index(Control control) { return static_cast<int>(control); }
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR subclass, DWORD_PTR data);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int id, int code);
  bool CreateControls();
  // The window moved to a screen of another DPI: it takes the suggested place and size, and its
  // controls their places, sizes and font at the new DPI.
  void OnDpiChanged(int dpi, const RECT& suggested);

  // Puts a box's bytes into its native control (or clears it, for a large off-screen text).
  void PushContent(int index);
  void ReplaceContent(int index, Text text);
  void Raise(EventSource source, Event event);
  // A box the focus has left tidies its text where its kind does (the whole-number boxes).
  void TidyOnFocusLoss(int index);

  // Translates and dispatches one message; Tab moves the focus along kTabOrder.
  void Dispatch(MSG& msg);
  bool MoveFocus(bool backwards);
  // Ends the process with exit code 0 when the window has gone (closed during a wait).
  void EndIfGone();
  [[noreturn]] void End();

  HINSTANCE instance_;
  HandlerLookup lookup_;
  HWND hwnd_ = nullptr;
  bool created_ = false;  // the window existed and has not been destroyed since
  bool ending_ = false;   // EndProgram runs: no handler runs any more
  HWND lastFocus_ = nullptr;
  int dpi_ = 96;  // of the screen the window is on
  std::array<Slot, kControlCount> slots_;
  OwnedFont font_;
  OwnedIcon bigIcon_;
  OwnedIcon smallIcon_;
};

}  // namespace zt::win32
