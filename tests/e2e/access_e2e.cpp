// End-to-end checks of what the real editor offers the keyboard and screen readers.
//
// The keyboard after every message: each box is dismissed with Enter, as a player does, and the
// next real key presses (SendInput: they go wherever the system sends the keyboard) must reach
// the window and the control that had the keyboard before the box, without a click: a typed
// digit lands in the box that had the focus, Tab moves the focus on, Alt+Space opens the system
// menu. Covered: the confirmation, a refusal, two confirmations of two nested presses (the inner
// one shown while the outer press waits), and the restore dialog's question and its messages.
//
// The names a screen reader reads: every control of the main window and of the restore dialog,
// read through oleacc from this process (AccessibleObjectFromWindow, get_accName), as a screen
// reader reads them from its own.
//
//   zt_e2e_access.exe EDITOR.exe FIXTURE REPORT.txt
//
// FIXTURE is tests/data/ini.txt (money 1500, points 12). Runs only where drive C: holds the
// sandbox marker, so that it never touches a player's own saves.
#include <windows.h>
// (the headers below need windows.h first)
#include <initguid.h>
// (initguid.h first: the interface ids are defined here, not taken from a library)
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/messages.h"
#include "shell/control_table.h"
#include "shell/restore_table.h"
#include "tests/e2e/driver.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace zt::e2e;
using zt::Control;
using zt::RestoreControl;
using zt::test::ReadBytes;
using zt::test::Replaced;
using zt::test::WriteBytes;

std::wstring g_editor;
std::string g_fixture;

std::string WithMoney(const std::string& money) {
  return Replaced(g_fixture, "cashAmount=1500\r\n", "cashAmount=" + money + "\r\n");
}

// One slot "a" holding the fixture, and no copies.
void MakeOneSlot() {
  std::error_code ignored;
  fs::remove_all(SaveRoot(), ignored);
  fs::remove_all(BackupsRoot().parent_path(), ignored);
  fs::create_directories(SaveRoot() / L"a");
  WriteBytes(SlotFile(L"a"), g_fixture);
}

// ---- The editor --------------------------------------------------------------------------------

class Editor {
 public:
  explicit Editor(const std::wstring& exe) {
    if (child_.Start(exe)) main_ = WaitForShownWindow(20000);
  }
  bool Shown() const { return main_ != nullptr; }
  HWND main() const { return main_; }
  HWND Get(Control c) const { return ControlWindow(main_, c); }

  // A click that returns once it has been handled (only for clicks that show no box).
  void Click(Control c) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(Get(c), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 20000, &ignored);
  }
  // The button's clicked notification, posted to its parent: the press runs and the focus stays
  // where it is (a click of the mouse would move it to the button).
  void PostPress(Control button) const {
    const HWND hwnd = Get(button);
    PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(zt::ControlId(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd));
  }

  HWND Active() const { return KeyboardStateOf(main_).hwndActive; }
  HWND Focus() const { return KeyboardStateOf(main_).hwndFocus; }

  // A shown message box other than `other`, once there.
  HWND WaitBox(HWND other = nullptr) const {
    HWND box = nullptr;
    WaitFor(
        [&] {
          box = FindMessageBox(child_.id(), BoxState::kShown);
          return box && box != other;
        },
        20000);
    return box != other ? box : nullptr;
  }
  HWND Dialog() const { return FindDialog(child_.id(), Wide(zt::kRestoreTitle), BoxState::kShown); }

  // Alt+Space, then B: the system menu's "恢复备份(&B)…". The dialog once it is shown.
  HWND OpenRestoreDialog() const {
    PressKeyWith(VK_MENU, VK_SPACE);
    PressKey('B');
    HWND dialog = nullptr;
    WaitFor([&] { return (dialog = Dialog()) != nullptr; }, 10000);
    return dialog;
  }

  long CloseAndWait() const {
    PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    return child_.WaitExit(10000);
  }

 private:
  Child child_;
  HWND main_ = nullptr;
};

#define START_EDITOR(name) \
  Editor name(g_editor);   \
  if (!Check(name.Shown(), "the editor's window is shown")) return

// Makes the editor the foreground window, as a player's click on it would.
void BringToFront(const Editor& e) {
  SetForegroundWindow(e.main());
  WaitFor([&] { return GetForegroundWindow() == e.main(); }, 2000);
}

// Tab until `target` has the focus; false when it never gets it.
bool TabTo(const Editor& e, HWND target) {
  for (int i = 0; i <= static_cast<int>(zt::kTabOrder.size()) && e.Focus() != target; ++i) {
    PressKey(VK_TAB);
  }
  return e.Focus() == target;
}

void Type(const char* digits) {
  for (const char* c = digits; *c; ++c) PressKey(static_cast<WORD>(*c));
}

// Presses Enter on the shown box and waits for it to go.
bool EnterOn(HWND box) {
  Check(GetForegroundWindow() == box, "the box has the keyboard");
  PressKey(VK_RETURN);
  return Check(WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000),
               "Enter closes the box");
}

// After a box: `window` is active again with the focus on `control`.
void CheckKeyboardBack(const Editor& e, HWND window, HWND control, const std::string& where) {
  WaitFor([&] { return e.Active() == window && e.Focus() == control; }, 3000);
  Check(e.Active() == window, where + ": the window is active again");
  Check(e.Focus() == control, where + ": the control that had the focus has it again");
}

// Alt+Space opens the main window's system menu; Escape closes it again.
void CheckSystemMenuOpens(const Editor& e, const std::string& where) {
  PressKeyWith(VK_MENU, VK_SPACE);
  const bool open =
      WaitFor([&] { return (KeyboardStateOf(e.main()).flags & GUI_INMENUMODE) != 0; }, 3000);
  Check(open, where + ": Alt+Space opens the system menu");
  PressKey(VK_ESCAPE);
  PressKey(VK_ESCAPE);  // the first closes the menu, the second leaves the menu mode
  Check(WaitFor([&] { return (KeyboardStateOf(e.main()).flags & GUI_INMENUMODE) == 0; }, 3000),
        where + ": Escape closes it");
}

// After "查找公司名" and a tick of slot "a", with the editor in front: Tab to the new-money box and
// type 2000 there, as a player does; false when Tab never reaches it.
bool TypeNewMoney(const Editor& e) {
  e.Click(Control::kFindSlotsButton);
  e.Click(Control::kSlotBox1);
  BringToFront(e);
  const HWND money = e.Get(Control::kNewMoneyBox);
  if (!Check(TabTo(e, money), "Tab reaches the new-money box")) return false;
  Type("2000");
  return CheckText(TextOf(money), L"2000", "typed money");
}

// From the write button, Shift+Tab reaches the new-points box and a typed digit lands in it.
void CheckTypingBeforeTheButton(const Editor& e, const std::string& where) {
  const HWND points = e.Get(Control::kNewPointsBox);
  PressKeyWith(VK_SHIFT, VK_TAB);
  Check(e.Focus() == points, where + ": Shift+Tab reaches the new-points box");
  Type("7");
  CheckText(TextOf(points), L"7", where + ": a digit typed lands in it");
}

// ---- The keyboard after every message ----------------------------------------------------------

// The confirmation of a press made with the keyboard (Space on the button): afterwards the
// button has the focus, Alt+Space opens the system menu, Shift+Tab reaches the new-points box and
// a typed digit lands in it.
void AfterTheConfirmation() {
  g_scenario = "after the confirmation, the keys reach the editor";
  MakeOneSlot();
  START_EDITOR(e);
  const HWND write = e.Get(Control::kWriteButton);
  if (!TypeNewMoney(e) || !Check(TabTo(e, write), "Tab reaches the write button")) return;
  PressKey(VK_SPACE);
  const HWND box = e.WaitBox();
  if (!Check(box != nullptr, "a message after the press")) return;
  CheckText(MessageOf(box), Wide(zt::kChangedMessage), "the message");
  if (!EnterOn(box)) return;

  CheckKeyboardBack(e, e.main(), write, "after the confirmation");
  CheckSystemMenuOpens(e, "after the confirmation");
  CheckTypingBeforeTheButton(e, "after the confirmation");
  Check(ReadBytes(SlotFile(L"a")) == WithMoney("2000"), "the slot holds the new money");
  CheckEq(e.CloseAndWait(), 0L, "exit code");
}

// A refusal shown while the focus is in the new-money box (the slot changed on disk since it was
// loaded): afterwards a digit typed lands at the end of that box, and Tab moves on.
void AfterARefusalInABox() {
  g_scenario = "after a refusal, the box that had the focus takes the keys";
  MakeOneSlot();
  START_EDITOR(e);
  const HWND money = e.Get(Control::kNewMoneyBox);
  if (!TypeNewMoney(e)) return;
  WriteBytes(SlotFile(L"a"), WithMoney("1800"));  // the game saved meanwhile
  e.PostPress(Control::kWriteButton);
  const HWND box = e.WaitBox();
  if (!Check(box != nullptr, "a message after the press")) return;
  CheckText(MessageOf(box), Wide(zt::kChangedSinceLoadMessage), "the refusal");
  if (!EnterOn(box)) return;

  CheckKeyboardBack(e, e.main(), money, "after the refusal");
  PressKey(VK_END);
  Type("5");
  CheckText(TextOf(money), L"20005", "a digit typed after the box lands in the money box");
  PressKey(VK_TAB);
  Check(e.Focus() == e.Get(Control::kNewPointsBox), "Tab moves on to the new-points box");
  Check(ReadBytes(SlotFile(L"a")) == WithMoney("1800"), "the slot is not written");
  CheckEq(e.CloseAndWait(), 0L, "exit code");
}

// A second press arrives during the first one's wait: the inner press's confirmation is shown
// while the outer press waits, then the outer press confirms too. After each, the keys reach the
// editor.
void AfterTwoNestedConfirmations() {
  g_scenario = "after two nested presses' confirmations, the keys reach the editor";
  MakeOneSlot();
  START_EDITOR(e);
  const HWND write = e.Get(Control::kWriteButton);
  if (!TypeNewMoney(e) || !Check(TabTo(e, write), "Tab reaches the write button")) return;
  PressKey(VK_SPACE);
  e.PostPress(Control::kWriteButton);  // within the first press's wait of one second
  const HWND inner = e.WaitBox();
  if (!Check(inner != nullptr, "the inner press's message")) return;
  CheckText(MessageOf(inner), Wide(zt::kChangedMessage), "the inner press's message");
  if (!EnterOn(inner)) return;
  const HWND outer = e.WaitBox(inner);
  if (!Check(outer != nullptr, "the outer press's message")) return;
  CheckText(MessageOf(outer), Wide(zt::kChangedMessage), "the outer press's message");
  if (!EnterOn(outer)) return;

  CheckKeyboardBack(e, e.main(), write, "after both");
  CheckTypingBeforeTheButton(e, "after both");
  CheckSystemMenuOpens(e, "after both");
  Check(ReadBytes(SlotFile(L"a")) == WithMoney("2000"), "the slot holds the new money");
  CheckEq(e.CloseAndWait(), 0L, "exit code");
}

// The restore dialog: its question answered No, a restore refused (the chosen copy went from the
// disk), and a restore done. After the first two the dialog and its copy list have the keyboard;
// after the last the dialog closes and the main window has it, on the control that had it.
void AfterTheRestoreDialogsBoxes() {
  g_scenario = "after the restore dialog's question and messages, the keys reach it";
  MakeOneSlot();
  const fs::path copies = BackupsRoot() / L"a";
  fs::create_directories(copies);
  WriteBytes(copies / L"ini-20251201-100000.txt", WithMoney("1000"));
  WriteBytes(copies / L"ini-20251210-100000.txt", WithMoney("2000"));
  START_EDITOR(e);
  BringToFront(e);
  const HWND find = e.Get(Control::kFindSlotsButton);
  Check(WaitFor([&] { return e.Focus() == find; }, 3000),
        "the find button has the focus at start: " + Utf8(ClassOf(e.Focus())) + " " +
            Utf8(TextOf(e.Focus())));
  const HWND dialog = e.OpenRestoreDialog();
  if (!Check(dialog != nullptr, "Alt+Space, B opens the dialog")) return;
  const HWND list = GetDlgItem(dialog, zt::RestoreControlId(RestoreControl::kCopyList));
  const HWND restore = GetDlgItem(dialog, zt::RestoreControlId(RestoreControl::kRestoreButton));
  Check(e.Focus() == list, "the copy list has the focus");

  // The question, answered No (Tab to 否, Enter).
  PressKey(VK_RETURN);
  const HWND question = e.WaitBox();
  if (!Check(question != nullptr, "Enter asks first")) return;
  PressKey(VK_TAB);
  if (!EnterOn(question)) return;
  CheckKeyboardBack(e, dialog, list, "after No");
  PressKey(VK_TAB);
  Check(e.Focus() == restore, "after No: Tab reaches the restore button");
  PressKeyWith(VK_SHIFT, VK_TAB);

  // A refusal: the chosen copy is gone from the disk.
  fs::remove(copies / L"ini-20251210-100000.txt");
  PressKey(VK_RETURN);
  const HWND again = e.WaitBox();
  if (!Check(again != nullptr, "Enter asks again")) return;
  if (!EnterOn(again)) return;  // 是
  const HWND refusal = e.WaitBox(again);
  if (!Check(refusal != nullptr, "a message after Yes")) return;
  CheckText(MessageOf(refusal), Wide(zt::kRestoreCopyUnreadableMessage), "the refusal");
  if (!EnterOn(refusal)) return;
  CheckKeyboardBack(e, dialog, list, "after the refusal");
  PressKey(VK_TAB);
  Check(e.Focus() == restore, "after the refusal: Tab reaches the restore button");
  PressKeyWith(VK_SHIFT, VK_TAB);

  // A restore of the copy that is left; the dialog closes after its message.
  PressKey(VK_RETURN);
  const HWND third = e.WaitBox();
  if (!Check(third != nullptr, "Enter asks a third time")) return;
  if (!EnterOn(third)) return;  // 是
  const HWND done = e.WaitBox(third);
  if (!Check(done != nullptr, "a message after the restore")) return;
  CheckText(MessageOf(done), Wide(zt::kRestoredMessage), "the message");
  if (!EnterOn(done)) return;
  Check(WaitFor([&] { return e.Dialog() == nullptr; }, 10000), "the dialog closes");
  CheckKeyboardBack(e, e.main(), find, "after the restore");
  PressKey(VK_TAB);
  const HWND money = e.Get(Control::kNewMoneyBox);
  Check(e.Focus() == money, "after the restore: Tab reaches the new-money box");
  Type("3");
  CheckText(TextOf(money), L"3", "a digit typed after the restore");
  Check(ReadBytes(SlotFile(L"a")) == WithMoney("1000"), "the slot holds the copy");
  CheckEq(e.CloseAndWait(), 0L, "exit code");
}

// ---- Names a screen reader reads ---------------------------------------------------------------

struct Accessible {
  HRESULT found = E_FAIL;
  std::wstring name;
  long role = 0;
  std::wstring value;
};

std::wstring TakeString(BSTR text) {
  std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

// The control's client object as a screen reader gets it: its name, role and value.
Accessible ReadAccessible(HWND control) {
  Accessible result;
  IAccessible* object = nullptr;
  result.found = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                            IID_IAccessible, reinterpret_cast<void**>(&object));
  if (FAILED(result.found) || !object) return result;
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (SUCCEEDED(object->get_accName(self, &text))) result.name = TakeString(text);
  text = nullptr;
  if (SUCCEEDED(object->get_accValue(self, &text))) result.value = TakeString(text);
  VARIANT role{};
  if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) result.role = role.lVal;
  object->Release();
  return result;
}

// A caption as a screen reader reads it: without the '&' that marks its mnemonic.
std::wstring WithoutMnemonic(std::wstring text) {
  text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
  return text;
}

// Every control of the main window: each edit box by its own name (the shown value's box and the
// new value's box differ), with the role of editable text and its content as the value; every
// other control by its text.
void MainWindowNames() {
  g_scenario = "names of the main window's controls";
  MakeOneSlot();
  START_EDITOR(e);
  e.Click(Control::kFindSlotsButton);
  e.Click(Control::kSlotBox1);
  for (const zt::ControlRow& row : zt::kControls) {
    const std::string what(row.designName);
    const Accessible read = ReadAccessible(e.Get(row.id));
    if (!Check(SUCCEEDED(read.found), what + ": an accessible object")) continue;
    if (row.accessibleName.empty()) {
      CheckText(read.name, WithoutMnemonic(TextOf(e.Get(row.id))), what + ": named by its text");
      continue;
    }
    CheckText(read.name, Wide(row.accessibleName), what + ": its name");
    CheckEq(read.role, static_cast<long>(ROLE_SYSTEM_TEXT), what + ": its role");
    CheckText(read.value, TextOf(e.Get(row.id)), what + ": its content is its value");
  }
  CheckText(ReadAccessible(e.Get(Control::kShownMoneyBox)).value, L"1500\r\n",
            "the shown money is the value of its box");
  CheckEq(e.CloseAndWait(), 0L, "exit code");
}

// Every control of the restore dialog: the two lists by the labels before them, the buttons and
// the hint by their text.
void RestoreDialogNames() {
  g_scenario = "names of the restore dialog's controls";
  MakeOneSlot();
  fs::create_directories(BackupsRoot() / L"a");
  WriteBytes(BackupsRoot() / L"a" / L"ini-20251201-100000.txt", g_fixture);
  START_EDITOR(e);
  BringToFront(e);
  const HWND dialog = e.OpenRestoreDialog();
  if (!Check(dialog != nullptr, "Alt+Space, B opens the dialog")) return;
  const auto item = [&](RestoreControl c) { return GetDlgItem(dialog, zt::RestoreControlId(c)); };
  const struct {
    RestoreControl control;
    RestoreControl namedBy;
  } controls[] = {
      {RestoreControl::kSlotLabel, RestoreControl::kSlotLabel},
      {RestoreControl::kSlotList, RestoreControl::kSlotLabel},
      {RestoreControl::kCopyLabel, RestoreControl::kCopyLabel},
      {RestoreControl::kCopyList, RestoreControl::kCopyLabel},
      {RestoreControl::kHint, RestoreControl::kHint},
      {RestoreControl::kRestoreButton, RestoreControl::kRestoreButton},
      {RestoreControl::kOpenFolderButton, RestoreControl::kOpenFolderButton},
      {RestoreControl::kCloseButton, RestoreControl::kCloseButton},
  };
  for (const auto& c : controls) {
    const std::string what = "control " + std::to_string(static_cast<int>(c.control));
    const Accessible read = ReadAccessible(item(c.control));
    if (!Check(SUCCEEDED(read.found), what + ": an accessible object")) continue;
    CheckText(read.name, WithoutMnemonic(TextOf(item(c.namedBy))), what + ": its name");
  }
  PressKey(VK_ESCAPE);
  WaitFor([&] { return e.Dialog() == nullptr; }, 10000);
  CheckEq(e.CloseAndWait(), 0L, "exit code");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!InSandbox("zt_e2e_access", "scripts/e2e-access")) return 2;
  if (argc < 4) {
    std::fprintf(stderr, "usage: zt_e2e_access EDITOR.exe FIXTURE REPORT.txt\n");
    return 2;
  }
  g_editor = argv[1];
  g_fixture = ReadBytes(argv[2]);
  OpenReport(argv[3]);
  // The editor's accessible objects come to this process through COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  RunScenario(AfterTheConfirmation);
  RunScenario(AfterARefusalInABox);
  RunScenario(AfterTwoNestedConfirmations);
  RunScenario(AfterTheRestoreDialogsBoxes);
  RunScenario(MainWindowNames);
  RunScenario(RestoreDialogNames);
  const int status = Finish();
  CoUninitialize();
  return status;
}
