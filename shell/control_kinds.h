// What each kind of control does, for both windows: the real one (shell/win32/) applies it to the
// native controls, the headless one (shell/headless/) plays it out. Neither decides on its own
// which controls hold content, take the focus, filter typing or tidy their text.
#pragma once

#include <optional>

#include "shell/control_table.h"
#include "text/text.h"

namespace zt {

struct KindBehaviour {
  bool holdsContent = false;       // an edit box: GetContent/SetContent/AppendText, content-changed
  bool takesFocus = false;         // a click gives it the keyboard focus
  bool raisesClicked = false;      // a click raises its clicked event
  bool flipsOnClick = false;       // a click ticks or unticks it first (a check box)
  bool filtersTyping = false;      // a whole-number box: only '-' and digits from the keyboard
  bool tidiesOnFocusLoss = false;  // a whole-number box: tidied when the focus leaves it
};

const KindBehaviour& BehaviourOf(ControlKind kind);
inline const KindBehaviour& BehaviourOf(Control control) {
  return BehaviourOf(RowOf(control).kind);
}

// Whether a character typed into a control of this kind goes in. Characters below 32
// (Backspace, the clipboard and undo shortcuts) always pass.
bool AcceptsTypedChar(ControlKind kind, char32_t ch);

// The text a control of this kind shows once the focus has left it, or nullopt when it stays as
// it is: "007" -> "7", "0" -> "" in a whole-number box; nothing changes in any other box.
std::optional<Text> TidiedOnFocusLoss(ControlKind kind, const Text& content);

}  // namespace zt
