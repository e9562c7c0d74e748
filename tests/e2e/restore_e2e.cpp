// End-to-end checks of the "恢复备份" dialog with the real editor, by keyboard as a player would
// use it: Alt+Space, B opens it on the newest copy of the slot changed last; Enter, Enter restores
// that copy; Escape closes it without a change. Slot folders and copies are made in the
// disposable prefix's own save root and local application data folder; a screenshot of the
// dialog with its values filled in is saved.
//
//   zt_e2e_restore.exe EDITOR.exe FIXTURE REPORT.txt SCREENSHOT.bmp
//
// FIXTURE is tests/data/ini.txt (money 1500, points 12). Runs only where drive C: holds the
// sandbox marker, so that it never touches a player's own saves.
#include <windows.h>
// (the headers below need windows.h first)
#include <commctrl.h>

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
using zt::CopyColumn;
using zt::RestoreControl;
using zt::test::ReadBytes;
using zt::test::Replaced;
using zt::test::WriteBytes;

std::wstring g_editor;
std::string g_fixture;
std::wstring g_screenshot;

std::string WithValues(const std::string& money, const std::string& points) {
  return Replaced(Replaced(g_fixture, "cashAmount=1500\r\n", "cashAmount=" + money + "\r\n"),
                  "ability_point=12\r\n", "ability_point=" + points + "\r\n");
}

// The copies of a slot, by file name, sorted.
std::vector<std::wstring> CopyNames(const std::wstring& slot) {
  std::vector<std::wstring> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(BackupsRoot() / slot, ignored)) {
    names.push_back(entry.path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Two slots with copies: "北星" changed last (its copies are the newer), "a" earlier. "北星" now
// holds money 9999; its newest copy is the save with money 2000, its first the fixture itself.
void MakeSlotsAndCopies() {
  std::error_code ignored;
  fs::remove_all(SaveRoot(), ignored);
  fs::remove_all(BackupsRoot().parent_path(), ignored);
  fs::create_directories(SaveRoot() / L"a");
  fs::create_directories(SaveRoot() / L"北星");
  WriteBytes(SlotFile(L"a"), WithValues("111", "1"));
  WriteBytes(SlotFile(L"北星"), WithValues("9999", "99"));
  fs::create_directories(BackupsRoot() / L"a");
  fs::create_directories(BackupsRoot() / L"北星");
  WriteBytes(BackupsRoot() / L"a" / L"ini-20251101-080000.txt", WithValues("100", "1"));
  WriteBytes(BackupsRoot() / L"北星" / L"ini-20251201-100000.txt", g_fixture);
  // The widest values a field of whole numbers holds, which the list shows whole.
  WriteBytes(BackupsRoot() / L"北星" / L"ini-20251210-100000.txt",
             WithValues("-2147483648", "-2147483648"));
  WriteBytes(BackupsRoot() / L"北星" / L"ini-20251211-093000.txt", "\xFF\xFE not a save");
  WriteBytes(BackupsRoot() / L"北星" / L"ini-20251212-181500.txt", WithValues("2000", "30"));
}

// ---- The editor and its dialog -----------------------------------------------------------------

class Editor {
 public:
  explicit Editor(const std::wstring& exe) {
    if (child_.Start(exe)) main_ = WaitForShownWindow(20000);
  }
  bool Shown() const { return main_ != nullptr; }
  HWND Get(Control c) const { return ControlWindow(main_, c); }
  void Click(Control c) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(Get(c), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 20000, &ignored);
  }
  void PostClick(Control c) const { PostMessageW(Get(c), BM_CLICK, 0, 0); }

  // Alt+Space, then B: the system menu's "恢复备份(&B)…". The dialog once it is shown.
  // With a screenshot path, the open system menu is saved first.
  HWND OpenDialogByKeyboard(const std::wstring& menuScreenshot = L"") const {
    SetForegroundWindow(main_);
    WaitFor([&] { return GetForegroundWindow() == main_; }, 2000);
    PressKeyWith(VK_MENU, VK_SPACE);
    if (!menuScreenshot.empty()) {
      Sleep(300);
      Check(SaveScreenshot(main_, menuScreenshot), "a screenshot of the system menu");
    }
    PressKey('B');
    HWND dialog = nullptr;
    WaitFor([&] { return (dialog = Dialog()) != nullptr; }, 10000);
    return dialog;
  }
  // The editor's dialog titled "恢复备份", shown, or nullptr.
  HWND Dialog() const {
    struct Search {
      DWORD pid;
      HWND found;
    } search{child_.id(), nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          GetWindowThreadProcessId(hwnd, &pid);
          if (pid == s->pid && IsWindowVisible(hwnd) && ClassOf(hwnd) == L"#32770" &&
              TextOf(hwnd) == Wide(zt::kRestoreTitle)) {
            s->found = hwnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  // The window that has the keyboard focus in the editor's thread.
  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info);
    return info.hwndFocus;
  }
  HWND MessageBoxShown() const { return FindMessageBox(child_.id(), BoxState::kShown); }
  HWND WaitMessageBox() const {
    HWND box = nullptr;
    WaitFor([&] { return (box = MessageBoxShown()) != nullptr; }, 20000);
    return box;
  }
  // A cell of the dialog's copy list, read through memory in the editor's process.
  std::wstring Cell(HWND list, int row, CopyColumn column) const {
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, child_.id());
    if (!process) return L"<no access>";
    constexpr int kChars = 256;
    auto* remote = static_cast<char*>(VirtualAllocEx(
        process, nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    std::wstring text;
    if (remote) {
      LVITEMW item{};
      item.iSubItem = static_cast<int>(column);
      item.cchTextMax = kChars;
      item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
      WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
      DWORD_PTR length = 0;
      SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote),
                          SMTO_ABORTIFHUNG, 5000, &length);
      std::wstring buffer(kChars, L'\0');
      ReadProcessMemory(process, remote + sizeof(LVITEMW), buffer.data(), kChars * sizeof(wchar_t),
                        nullptr);
      text = buffer.c_str();
      VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
  }
  long CloseAndWait() const {
    PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    return child_.WaitExit(10000);
  }

 private:
  Child child_;
  HWND main_ = nullptr;
};

HWND DialogItem(HWND dialog, RestoreControl c) {
  return GetDlgItem(dialog, zt::RestoreControlId(c));
}

LRESULT Ask(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<LRESULT>(result);
}

#define START_EDITOR(name) \
  Editor name(g_editor);   \
  if (!Check(name.Shown(), "the editor's window is shown")) return

// Alt+Space, B, Enter, Enter restores the newest copy of the slot changed last.
void KeyboardRestore() {
  g_scenario = "Alt+Space, B, Enter, Enter restores the newest copy";
  MakeSlotsAndCopies();
  START_EDITOR(e);
  // The slot is ticked in the main window: it must show the restored values afterwards.
  e.Click(Control::kFindSlotsButton);
  const Control boxes[] = {Control::kSlotBox1, Control::kSlotBox2};
  Control ticked = Control::kSlotBox1;
  for (Control box : boxes) {
    if (TextOf(e.Get(box)) == L"北星") ticked = box;
  }
  e.Click(ticked);
  CheckText(TextOf(e.Get(Control::kShownMoneyBox)), L"9999\r\n", "the money shown before");

  std::wstring menuScreenshot;
  if (!g_screenshot.empty()) {
    menuScreenshot = g_screenshot.substr(0, g_screenshot.rfind(L'.')) + L"-menu.bmp";
  }
  const HWND dialog = e.OpenDialogByKeyboard(menuScreenshot);
  if (!Check(dialog != nullptr, "Alt+Space, B opens the dialog")) return;
  const HWND slots = DialogItem(dialog, RestoreControl::kSlotList);
  const HWND copies = DialogItem(dialog, RestoreControl::kCopyList);
  CheckEq(static_cast<long>(Ask(slots, LB_GETCOUNT)), 2L, "two slots with copies");
  CheckEq(static_cast<long>(Ask(slots, LB_GETCURSEL)), 0L, "the first slot chosen");
  CheckEq(static_cast<long>(Ask(copies, LVM_GETITEMCOUNT)), 4L, "its four copies");
  CheckEq(static_cast<long>(Ask(copies, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)),
          0L, "the newest copy selected");
  Check(e.Focus() == copies, "the copy list has the focus");
  // The values fill in after the list is shown.
  WaitFor([&] { return e.Cell(copies, 0, CopyColumn::kMoney) == L"2000"; }, 10000);
  const struct {
    int row;
    const wchar_t* time;
    const wchar_t* money;
    const wchar_t* points;
    const wchar_t* note;
  } rows[] = {
      {0, L"2025-12-12 18:15:00", L"2000", L"30", L""},
      {1, L"2025-12-11 09:30:00", L"", L"", L""},
      {2, L"2025-12-10 10:00:00", L"-2147483648", L"-2147483648", L""},
      {3, L"2025-12-01 10:00:00", L"1500", L"12", L"最早"},
  };
  for (const auto& r : rows) {
    const std::string where = "row " + std::to_string(r.row);
    CheckText(e.Cell(copies, r.row, CopyColumn::kMadeAt), r.time, where + " time");
    CheckText(e.Cell(copies, r.row, CopyColumn::kMoney), r.money, where + " money");
    CheckText(e.Cell(copies, r.row, CopyColumn::kPoints), r.points, where + " points");
    CheckText(e.Cell(copies, r.row, CopyColumn::kNote), r.note, where + " note");
  }
  if (!g_screenshot.empty()) {
    Check(SaveScreenshot(dialog, g_screenshot), "a screenshot of the dialog");
  }

  PressKey(VK_RETURN);
  HWND question = e.WaitMessageBox();
  if (!Check(question != nullptr, "Enter asks first")) return;
  const std::wstring asked = MessageOf(question);
  Check(asked.find(L"2025-12-12 18:15:00") != std::wstring::npos &&
            asked.find(L"“北星”") != std::wstring::npos,
        "the question names the slot and the copy's time: " + Utf8(asked));
  PressKey(VK_RETURN);  // 是
  HWND done = nullptr;
  WaitFor([&] { return (done = e.MessageBoxShown()) != nullptr && done != question; }, 20000);
  if (!Check(done != nullptr, "a message after the restore")) return;
  CheckText(MessageOf(done), Wide(zt::kRestoredMessage), "the message");
  PressOk(done);
  WaitFor([&] { return e.Dialog() == nullptr; }, 10000);
  Check(e.Dialog() == nullptr, "the dialog closes after a restore");

  Check(ReadBytes(SlotFile(L"北星")) == WithValues("2000", "30"), "the slot holds the newest copy");
  const std::vector<std::wstring> names = CopyNames(L"北星");
  Check(names.size() == 5, "the save as it was is one more copy: " + std::to_string(names.size()));
  if (!names.empty()) {
    Check(ReadBytes(BackupsRoot() / L"北星" / names.back()) == WithValues("9999", "99"),
          "the newest copy holds the save as it was before the restore");
  }
  CheckText(TextOf(e.Get(Control::kShownMoneyBox)), L"2000\r\n", "the ticked slot shows it");
  CheckText(TextOf(e.Get(Control::kShownPointsBox)), L"30\r\n", "and its points");
  Check(ReadBytes(SlotFile(L"a")) == WithValues("111", "1"), "the other slot is untouched");

  // The next press on that slot goes on from the restored save.
  SetText(e.Get(Control::kNewMoneyBox), L"3000");
  e.PostClick(Control::kWriteButton);
  HWND changed = e.WaitMessageBox();
  if (Check(changed != nullptr, "the next press")) {
    CheckText(MessageOf(changed), Wide(zt::kChangedMessage), "the next press is not refused");
    PressOk(changed);
  }
  CheckEq(static_cast<long>(e.CloseAndWait()), 0L, "exit code");
}

// Escape closes the dialog; nothing is written and no copy is made. Tab goes slot list, copy
// list, then the buttons.
void EscapeAndTab() {
  g_scenario = "Tab order, and Escape closes without a change";
  MakeSlotsAndCopies();
  START_EDITOR(e);
  const HWND dialog = e.OpenDialogByKeyboard();
  if (!Check(dialog != nullptr, "Alt+Space, B opens the dialog")) return;
  const HWND copies = DialogItem(dialog, RestoreControl::kCopyList);
  Check(e.Focus() == copies, "the copy list has the focus");
  const RestoreControl order[] = {RestoreControl::kRestoreButton, RestoreControl::kOpenFolderButton,
                                  RestoreControl::kCloseButton, RestoreControl::kSlotList,
                                  RestoreControl::kCopyList};
  for (RestoreControl next : order) {
    PressKey(VK_TAB);
    Check(e.Focus() == DialogItem(dialog, next),
          "Tab reaches control " + std::to_string(static_cast<int>(next)));
  }
  PressKey(VK_ESCAPE);
  WaitFor([&] { return e.Dialog() == nullptr; }, 10000);
  Check(e.Dialog() == nullptr, "Escape closes the dialog");
  Check(e.MessageBoxShown() == nullptr, "no message");
  Check(ReadBytes(SlotFile(L"北星")) == WithValues("9999", "99"), "the slot is untouched");
  Check(CopyNames(L"北星").size() == 4, "no copy was made");
  CheckEq(static_cast<long>(e.CloseAndWait()), 0L, "exit code");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!InSandbox("zt_e2e_restore", "scripts/e2e-restore")) return 2;
  if (argc < 4) {
    std::fprintf(stderr, "usage: zt_e2e_restore EDITOR.exe FIXTURE REPORT.txt [SCREENSHOT.bmp]\n");
    return 2;
  }
  g_editor = argv[1];
  g_fixture = ReadBytes(argv[2]);
  OpenReport(argv[3]);
  if (argc > 4) g_screenshot = argv[4];
  RunScenario(KeyboardRestore);
  RunScenario(EscapeAndTab);
  return Finish();
}
