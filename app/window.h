// The controls of the main window by name, and the interface through which the handlers read and
// change them. The handlers in app/ include only this header: they never see a window handle.
//
// The editor keeps its working state in these controls, not in variables: the slot list, the
// loaded save text and the text being written are contents of edit boxes that lie outside the
// window's visible area. Handlers read the controls afresh at every step.
#pragma once

#include <cstdint>

#include "text/text.h"

namespace zt {

// The twenty controls by what they hold, in the order of the control table
// (shell/control_table.h), which also gives each one's name in the window's design (编辑框1...).
enum class Control : int {
  kVersionNoteLabel,  // "该版本已经修正 可以修改四个存档"
  kNewPointsBox,      // the points the player types
  kNewMoneyBox,       // the money the player types
  kSpareBox6,         // off-screen, read and written by nothing
  kSpareBox5,         // off-screen, read and written by nothing
  kPatchBox,          // off-screen: the text being patched and written
  kCreditsLabel,
  kEditGroup,  // the group box "修改功能区"
  kSlotBox4,
  kSlotBox3,
  kSlotBox2,
  kSlotBox1,
  kSaveTextBox,      // off-screen: the decoded text of the slot loaded last
  kFindSlotsButton,  // "查找公司名"
  kSlotListBox,      // off-screen: the slot names of the last listing, each with "\r\n"
  kPointsLabel,
  kMoneyLabel,
  kWriteButton,     // "修改金钱和点数"
  kShownPointsBox,  // the points as loaded (disabled: shown only)
  kShownMoneyBox,   // the money as loaded (disabled: shown only)
};
inline constexpr int kControlCount = 20;

// What the handlers can do with the window. Texts are code page 936 bytes and come back exactly
// as they were given (a single-line box given "1500\r\n" gives back those six bytes).
class Window {
 public:
  virtual ~Window() = default;

  // An edit box's content, byte for byte.
  virtual Text GetContent(Control box) = 0;
  // Replaces an edit box's content unchanged, then raises its content-changed event exactly once
  // (also when the new content equals the old).
  virtual void SetContent(Control box, const Text& text) = 0;
  // Appends at the end of an edit box's content, as typing there would; raises content-changed.
  virtual void AppendText(Control box, const Text& text) = 0;

  // A check box's caption.
  virtual Text GetCaption(Control box) = 0;
  // Replaces a check box's caption; raises no event.
  virtual void SetCaption(Control box, const Text& text) = 0;
  // Whether a check box is ticked.
  virtual bool IsChecked(Control box) = 0;
  // Ticks or unticks a check box; raises no clicked event and runs no handler.
  virtual void SetChecked(Control box, bool checked) = 0;
  // Gives a control its input (true), or greys it out so that it takes none (false).
  virtual void SetEnabled(Control control, bool enabled) = 0;

  // A modal box titled "信息：" with the text and one OK button; returns when it is closed.
  virtual void ShowMessage(const Text& text) = 0;
  // Ends the program with exit code 0; never returns to the caller.
  [[noreturn]] virtual void EndProgram() = 0;
  // Handles every pending window event, each by its handler, then returns. A pending request to
  // quit is left for the message loop. If the window is gone afterwards, the program ends here.
  virtual void PumpEvents() = 0;
  // Returns only after more than `ms` milliseconds, handling window events as they arrive; at once
  // for ms <= 0. If the window is gone afterwards, the program ends here.
  virtual void DelayWithEvents(std::int32_t ms) = 0;
};

}  // namespace zt
