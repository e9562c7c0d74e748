// The second baseline of the start-up benchmark: the least a program needs to show what the
// editor shows at start. The same window (class, style, title, size, centred, icons), the twenty
// controls of the control table with their texts and the system's message font, the same
// manifest and resources, and the same process check for the game before the window is shown.
// No handlers, no subclassing, no DPI work beyond the system's own, nothing loaded later.
#include <windows.h>
// (the headers below need windows.h first)
#include <commctrl.h>

#include <string>

#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/win32/wide.h"
#include "shell/control_table.h"

namespace {

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* ClassOf(zt::ControlKind kind) {
  switch (kind) {
    case zt::ControlKind::kEdit:
    case zt::ControlKind::kIntegerEdit: return L"EDIT";
    case zt::ControlKind::kCheckBox:
    case zt::ControlKind::kButton:
    case zt::ControlKind::kGroupBox: return L"BUTTON";
    case zt::ControlKind::kLabel: break;
  }
  return L"STATIC";
}

DWORD StyleOf(zt::ControlKind kind) {
  switch (kind) {
    case zt::ControlKind::kEdit:
    case zt::ControlKind::kIntegerEdit: return ES_LEFT | ES_AUTOHSCROLL;
    case zt::ControlKind::kCheckBox: return BS_AUTOCHECKBOX;
    case zt::ControlKind::kButton: return BS_PUSHBUTTON;
    case zt::ControlKind::kGroupBox: return BS_GROUPBOX;
    case zt::ControlKind::kLabel: break;
  }
  return SS_LEFT;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);

  // The same check as the editor's: is the game running?
  const zt::Text game = zt::TextToLower(zt::platform::Utf8ToGbk("Vexalia.exe"));
  bool running = false;
  zt::platform::VisitProcesses([&](const zt::Text& name) {
    running = zt::TextToLower(name) == game;
    return running;
  });
  if (running) return 0;

  const auto icon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 64, 64, LR_DEFAULTCOLOR));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Procedure;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = L"ZentravoBenchMinimalEditor";
  RegisterClassExW(&wc);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - zt::kWindowWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - zt::kWindowHeight) / 2;
  const std::wstring title = zt::platform::Wide(zt::platform::Utf8ToGbk(zt::kWindowTitle));
  HWND hwnd = CreateWindowExW(
      0, wc.lpszClassName, title.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      left, top, zt::kWindowWidth, zt::kWindowHeight, nullptr, nullptr, instance, nullptr);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HWND group = nullptr;
  for (const zt::ControlRow& row : zt::kControls) {
    const std::wstring text = zt::platform::Wide(zt::platform::Utf8ToGbk(row.text));
    HWND parent = row.parent == zt::Parent::kGroupBox ? group : hwnd;
    HWND control = CreateWindowExW(
        0, ClassOf(row.kind), text.c_str(), WS_CHILD | WS_VISIBLE | StyleOf(row.kind), row.left,
        row.top, row.width, row.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(zt::ControlId(row.id))), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (row.kind == zt::ControlKind::kGroupBox) group = control;
  }
  ShowWindow(hwnd, SW_SHOWNORMAL);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DeleteObject(font);
  return 0;
}
