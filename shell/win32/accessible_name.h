// The names screen readers read for controls whose place in the stacking order would name them
// wrongly, or not at all. A screen reader names an edit box or a list by the nearest static label
// before it among its siblings (the main window's new-money box would read as the version note);
// here the control answers the reader's request for its object (WM_GETOBJECT, OBJID_CLIENT) with
// the system's standard object for it, its name replaced. Everything else the standard object says
// (role, value, state, place) stays.
//
// The accessibility library (oleacc) and COM are loaded at the first request, which only a screen
// reader or another accessibility client makes: they cost the editor's start nothing. The names
// are converted then too.
#pragma once

#include <windows.h>

#include <string_view>

namespace zt::win32 {

// The answer to WM_GETOBJECT for a control that a screen reader reads as `utf8Name`: for the
// control's client object (OBJID_CLIENT), the standard object with that name; 0 for any other
// object, or when the object cannot be made: the control's own answer then stands.
LRESULT AnswerWithName(HWND control, WPARAM wParam, LPARAM lParam, std::string_view utf8Name);

// Names each list box and list view among the dialog's controls by the static label right
// before it in the stacking order, its mnemonic's '&' left out ("存档(&S)：" reads "存档(S)："),
// as Windows names them; Wine names lists by nothing. Call it once the controls are made.
void NameListsByTheirLabels(HWND dialog);

}  // namespace zt::win32
