// End-to-end tests: start the real editor in the disposable Wine prefix, find its window by title
// and its controls by id, drive it with posted messages, and check what a player would see, the
// message boxes and the exit codes.
//
//   zt_e2e.exe EDITOR.exe REPORT.txt [SCREENSHOT.bmp]
//
// The fake game processes (VEXALIA.EXE, VexaliaLauncher.exe) lie beside zt_e2e.exe. Runs only
// where drive C: holds the sandbox marker, so that it never touches a player's own prefix.
#include <windows.h>
// (the headers below need windows.h first)
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/guard.h"
#include "app/messages.h"
#include "shell/control_table.h"
#include "tests/e2e/driver.h"

namespace {

using namespace zt::e2e;
using zt::Control;
using zt::ControlKind;
using zt::ControlRow;
using zt::kControls;

// ---- Processes -------------------------------------------------------------------------------

bool ProcessListed(const std::wstring& image) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
       more = Process32NextW(snapshot, &entry)) {
    found = image == entry.szExeFile;
  }
  CloseHandle(snapshot);
  return found;
}

// ---- Windows of another process --------------------------------------------------------------

// A click of the mouse inside a control, as posted messages: an edit box takes the focus.
void PostClick(HWND hwnd) {
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

bool WaitForText(HWND hwnd, const std::wstring& expected, std::wstring* last) {
  return WaitFor([&] { return (*last = TextOf(hwnd)) == expected; }, 5000);
}

// ---- Scenarios -------------------------------------------------------------------------------

struct Paths {
  std::wstring editor;
  std::wstring folder;  // of zt_e2e.exe and the fake game processes
  std::wstring screenshot;
};

// The resources built into the editor: the icon holds a true-colour image at each size from 16
// to 256 pixels, and the manifest asks for common controls version 6.
void CheckResources(const Paths& paths) {
  g_scenario = "resources";
  HMODULE image = LoadLibraryExW(paths.editor.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
  if (!Check(image != nullptr, "the editor's resources can be read")) return;
#pragma pack(push, 2)
  struct GroupEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
  struct GroupHeader {
    WORD reserved, type, count;
  };
#pragma pack(pop)
  HRSRC group = FindResourceW(image, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  if (Check(group != nullptr, "an icon group with id 1")) {
    const auto* header = static_cast<const GroupHeader*>(LockResource(LoadResource(image, group)));
    const auto* entry = reinterpret_cast<const GroupEntry*>(header + 1);
    // Every size Explorer and the taskbar ask for at 100 to 200 %; a width of 0 means 256.
    std::vector<int> sizes;
    for (int i = 0; i < header->count; ++i) {
      const int width = entry[i].width ? entry[i].width : 256;
      const int height = entry[i].height ? entry[i].height : 256;
      sizes.push_back(width == height ? width : -1);
      CheckEq<int>(entry[i].bitCount, 32, "icon colour depth at " + std::to_string(width));
    }
    std::sort(sizes.begin(), sizes.end());
    Check(sizes == std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256},
          "the icon holds square images of 16, 20, 24, 32, 40, 48, 64 and 256 pixels");
  }
  HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (Check(manifest != nullptr, "a manifest with id 1")) {
    const char* text = static_cast<const char*>(LockResource(LoadResource(image, manifest)));
    const std::string xml(text, SizeofResource(image, manifest));
    Check(xml.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
              xml.find("version=\"6.0.0.0\"") != std::string::npos,
          "the manifest asks for common controls version 6");
  }
  FreeLibrary(image);
}

void CheckWindowFrame(HWND main) {
  CheckText(TextOf(main), EditorTitle(), "title");
  RECT r;
  GetWindowRect(main, &r);
  CheckEq<long>(r.right - r.left, zt::kWindowWidth, "outer width");
  CheckEq<long>(r.bottom - r.top, zt::kWindowHeight, "outer height");
  CheckEq<long>(r.left, (GetSystemMetrics(SM_CXSCREEN) - zt::kWindowWidth) / 2, "left (centred)");
  CheckEq<long>(r.top, (GetSystemMetrics(SM_CYSCREEN) - zt::kWindowHeight) / 2, "top (centred)");
  const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(main, GWL_EXSTYLE);
  Check((style & WS_CAPTION) == WS_CAPTION, "a title bar");
  Check((style & WS_SYSMENU) != 0, "a system menu and close button");
  Check((style & WS_MINIMIZEBOX) != 0, "a minimise button");
  Check((style & WS_MAXIMIZEBOX) == 0, "no maximise button");
  Check((style & WS_THICKFRAME) == 0, "a fixed frame");
  Check((exStyle & WS_EX_TOPMOST) == 0, "not kept above other windows");
  Check(!IsZoomed(main) && !IsIconic(main), "shown normally");
  Check(GetForegroundWindow() == main, "the active window");
  // Wine answers no class or icon query from another process: the background is read from the
  // screen, at a point of the client area that no control covers.
  POINT free{8, 100};
  ClientToScreen(main, &free);
  HDC screen = GetDC(nullptr);
  const COLORREF background = GetPixel(screen, free.x, free.y);
  ReleaseDC(nullptr, screen);
  CheckEq<unsigned long>(background, GetSysColor(COLOR_BTNFACE), "button-face background");
  RECT client;
  GetClientRect(main, &client);
  Check(client.right < zt::kOffScreenLeft, "the client area ends before the off-screen boxes");
}

void CheckControls(HWND main) {
  for (const ControlRow& row : kControls) {
    const std::string name(row.designName);
    HWND hwnd = ControlWindow(main, row.id);
    if (!Check(hwnd != nullptr, name + " exists with id " + std::to_string(zt::ControlId(row.id))))
      continue;
    const wchar_t* expectedClass =
        row.kind == ControlKind::kLabel                                           ? L"Static"
        : row.kind == ControlKind::kEdit || row.kind == ControlKind::kIntegerEdit ? L"Edit"
                                                                                  : L"Button";
    Check(lstrcmpiW(ClassOf(hwnd).c_str(), expectedClass) == 0,
          name + " is of class " + Utf8(expectedClass) + ", not " + Utf8(ClassOf(hwnd)));
    HWND expectedParent = row.parent == zt::Parent::kGroupBox
                              ? GetDlgItem(main, zt::ControlId(Control::kEditGroup))
                              : main;
    Check(GetParent(hwnd) == expectedParent, name + " lies in its parent");
    const RECT r = RectInParent(hwnd);
    Check(r.left == row.left && r.top == row.top && r.right - r.left == row.width &&
              r.bottom - r.top == row.height,
          name + " at " + std::to_string(r.left) + "," + std::to_string(r.top) + " size " +
              std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    Check((style & WS_VISIBLE) != 0, name + " is visible");
    Check((IsWindowEnabled(hwnd) != FALSE) == !row.disabled,
          name + (row.disabled ? " starts disabled" : " starts enabled"));
    Check(((style & WS_TABSTOP) != 0) == row.tabStop,
          name + (row.tabStop ? " is a tab stop" : " is no tab stop"));
    CheckText(TextOf(hwnd), Wide(row.text), name + " text");
    switch (row.kind) {
      case ControlKind::kEdit:
      case ControlKind::kIntegerEdit:
        Check(((style & ES_MULTILINE) != 0) == row.multiLine, name + " multi-line as listed");
        Check(((style & WS_VSCROLL) != 0) == row.verticalScroll, name + " scroll bar as listed");
        Check((GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0,
              name + " has a sunken edge");
        break;
      case ControlKind::kCheckBox:
        Check((style & BS_TYPEMASK) == BS_AUTOCHECKBOX, name + " is a check box");
        Check(SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_UNCHECKED, name + " starts unticked");
        break;
      case ControlKind::kButton:
        Check((style & BS_TYPEMASK) == BS_PUSHBUTTON, name + " is a push button, not default");
        break;
      case ControlKind::kGroupBox:
        Check((style & BS_TYPEMASK) == BS_GROUPBOX, name + " is a group box");
        break;
      case ControlKind::kLabel: break;
    }
    if (zt::IsOffScreen(row)) {
      RECT client;
      GetClientRect(main, &client);
      Check(r.left >= client.right, name + " lies outside the client area");
    }
  }
  // Stacking order per parent, the first listed on top.
  for (HWND parent : {main, GetDlgItem(main, zt::ControlId(Control::kEditGroup))}) {
    std::vector<int> actual, expected;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      actual.push_back(GetDlgCtrlID(c));
    }
    for (const ControlRow& row : kControls) {
      HWND expectedParent = row.parent == zt::Parent::kGroupBox
                                ? GetDlgItem(main, zt::ControlId(Control::kEditGroup))
                                : main;
      if (expectedParent == parent) expected.push_back(zt::ControlId(row.id));
    }
    Check(actual == expected, std::string("stacking order of the ") +
                                  (parent == main ? "main window" : "group box") + "'s controls");
  }
}

void CheckWholeNumberBoxes(HWND main) {
  HWND money = ControlWindow(main, Control::kNewMoneyBox);
  HWND points = ControlWindow(main, Control::kNewPointsBox);
  std::wstring last;

  // Typing: only digits and the minus sign go in.
  PostClick(money);
  for (wchar_t ch : std::wstring(L"1a2b3")) PostMessageW(money, WM_CHAR, ch, 1);
  WaitForText(money, L"123", &last);
  CheckText(last, L"123", "typing 1a2b3 into the new money box");

  // Tidying when the box loses the focus; the texts are put in as a paste would.
  struct Case {
    const wchar_t* text;
    const wchar_t* tidied;
  };
  const Case cases[] = {
      {L"007", L"7"},   {L"0", L""},      {L"12345678901", L"2147483647"},
      {L"12ab", L"12"}, {L"-12", L"-12"}, {L"-99999999999", L"-2147483648"},
      {L"-", L""},
  };
  for (HWND box : {money, points}) {
    HWND other = box == money ? points : money;
    for (const Case& c : cases) {
      PostClick(box);
      SetText(box, c.text);
      PostClick(other);
      WaitForText(box, c.tidied, &last);
      CheckText(
          last, c.tidied,
          std::string(box == money ? "new money" : "new points") + " box tidies " + Show(c.text));
    }
  }
  SetText(money, L"");
  SetText(points, L"");
}

void ScenarioWindow(const Paths& paths) {
  g_scenario = "window";
  Child editor;
  if (!Check(editor.Start(paths.editor), "the editor starts")) return;
  HWND main = WaitForShownWindow(20000);
  if (!Check(main != nullptr, "the window is shown")) return;
  Check(FindMessageBox(editor.id()) == nullptr, "no message box without the game");
  CheckWindowFrame(main);
  CheckControls(main);

  if (!paths.screenshot.empty()) {
    Sleep(300);  // let every control finish painting
    Check(SaveScreenshot(main, paths.screenshot), "screenshot saved");
  }

  CheckWholeNumberBoxes(main);

  // The frame: it cannot be maximised or resized; it can be minimised and restored.
  PostMessageW(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  PostMessageW(main, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Check(WaitFor([&] { return IsIconic(main) != FALSE; }, 5000), "the window minimises");
  PostMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
  Check(WaitFor([&] { return !IsIconic(main); }, 5000), "the window is restored");
  // Restoring clears the minimised state before the window has its place back: wait for the
  // size, which a maximised window would never get back.
  Check(WaitFor(
            [&] {
              RECT after;
              GetWindowRect(main, &after);
              return !IsZoomed(main) && after.right - after.left == zt::kWindowWidth &&
                     after.bottom - after.top == zt::kWindowHeight;
            },
            5000),
        "the window was not maximised");

  // The close button.
  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  CheckEq<long>(editor.WaitExit(10000), 0, "exit code after the close button");
}

void ScenarioGameRunning(const Paths& paths) {
  g_scenario = "game running as VEXALIA.EXE";
  Child game;
  if (!Check(game.Start(paths.folder + L"\\VEXALIA.EXE"), "the fake game starts")) return;
  Check(WaitFor([] { return ProcessListed(L"VEXALIA.EXE"); }, 10000),
        "the fake game is listed as VEXALIA.EXE");
  Child editor;
  if (!Check(editor.Start(paths.editor), "the editor starts")) return;
  HWND box = nullptr;
  bool everShown = false;
  WaitFor(
      [&] {
        HWND main = FindEditorWindow();
        if (main && IsWindowVisible(main)) everShown = true;
        box = FindMessageBox(editor.id());
        return box != nullptr || !editor.Running();
      },
      20000);
  if (!Check(box != nullptr, "a message box titled 信息：")) return;
  CheckText(MessageOf(box), Wide(zt::kGameRunningMessage), "the guard's message");
  Check(GetDlgItem(box, IDOK) != nullptr && GetDlgItem(box, IDCANCEL) == nullptr, "one OK button");
  PressOk(box);
  CheckEq<long>(editor.WaitExit(10000), 0, "exit code after the guard's OK");
  Check(!everShown, "the main window was never shown");
}

void ScenarioLauncherRunning(const Paths& paths) {
  g_scenario = "VexaliaLauncher.exe running";
  Child launcher;
  if (!Check(launcher.Start(paths.folder + L"\\VexaliaLauncher.exe"), "the launcher starts")) {
    return;
  }
  Check(WaitFor([] { return ProcessListed(L"VexaliaLauncher.exe"); }, 10000),
        "the launcher is listed");
  Child editor;
  if (!Check(editor.Start(paths.editor), "the editor starts")) return;
  HWND main = WaitForShownWindow(20000);
  Check(main != nullptr, "the window is shown: a longer name is not the game");
  Check(FindMessageBox(editor.id()) == nullptr, "no message box");
  if (main) PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  CheckEq<long>(editor.WaitExit(10000), 0, "exit code after the close button");
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!InSandbox("zt_e2e", "scripts/e2e")) return 2;
  if (argc < 3) {
    std::fprintf(stderr, "usage: zt_e2e EDITOR.exe REPORT.txt [SCREENSHOT.bmp]\n");
    return 2;
  }
  Paths paths;
  paths.editor = argv[1];
  OpenReport(argv[2]);
  if (argc > 3) paths.screenshot = argv[3];
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  paths.folder = FolderOf(self);

  const std::vector<std::function<void(const Paths&)>> scenarios = {
      CheckResources, ScenarioWindow, ScenarioGameRunning, ScenarioLauncherRunning};
  for (const auto& scenario : scenarios) RunScenario([&] { scenario(paths); });
  return Finish();
}
