// End-to-end checks of the real editor at one display scale. scripts/e2e-dpi sets the disposable
// prefix's DPI (LogPixels) and runs this once per DPI: the window must be its 96-DPI client area
// scaled with the frame of that DPI around it, centred on the screen, every control at its
// 96-DPI place and size scaled, every text as the table gives it; a screenshot shows it.
//
//   zt_e2e_dpi.exe EDITOR.exe DPI REPORT.txt SCREENSHOT.bmp
//
// Runs only where drive C: holds the sandbox marker, so that it never touches a player's prefix.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "shell/control_table.h"
#include "shell/dpi.h"
#include "tests/e2e/driver.h"

namespace {

using namespace zt::e2e;
using zt::Control;
using zt::ControlRow;
using zt::kControls;

// Calls of Windows 10 that the headers for Windows 7 leave out; Wine 8 has them all.
template <typename Function>
Function User32Call(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SetProcessContextFn = BOOL(WINAPI*)(HANDLE);
const auto kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));

// This program sees the editor's windows in the screen's own pixels only when it is DPI-aware
// itself; otherwise the system scales every rectangle it reads back to 96 DPI.
void BecomeDpiAware() {
  const auto set = User32Call<SetProcessContextFn>("SetProcessDpiAwarenessContext");
  if (!set || !set(kPerMonitorAwareV2)) SetProcessDPIAware();
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

zt::Frame FrameAt(HWND main, int dpi) {
  RECT r{};
  const auto adjust = User32Call<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_EXSTYLE));
  if (!adjust || !adjust(&r, style, FALSE, exStyle, static_cast<UINT>(dpi))) return {};
  return {-r.left, -r.top, r.right, r.bottom};
}

// Within two pixels of the 96-DPI value times dpi/96.
bool NearScaled(long actual, int value96, int dpi) {
  return std::fabs(static_cast<double>(actual) - value96 * dpi / 96.0) <= 2.0;
}

std::string Numbers(long a, long b) { return std::to_string(a) + "x" + std::to_string(b); }

// The editor's manifest declares per-monitor awareness, v2 first, with the older declarations
// behind it: Windows then neither stretches its bitmap nor hides the scale from it.
void CheckManifest(const std::wstring& editorPath) {
  HMODULE image = LoadLibraryExW(editorPath.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
  if (!Check(image != nullptr, "the editor's resources can be read")) return;
  HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (Check(manifest != nullptr, "a manifest with id 1")) {
    const char* text = static_cast<const char*>(LockResource(LoadResource(image, manifest)));
    const std::string xml(text, SizeofResource(image, manifest));
    Check(xml.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                   "PerMonitorV2, PerMonitor</dpiAwareness>") != std::string::npos,
          "the manifest declares per-monitor v2 awareness, per-monitor behind it");
    Check(xml.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
                   "true/pm</dpiAware>") != std::string::npos,
          "the manifest declares dpiAware true/pm for Windows versions before 10");
  }
  FreeLibrary(image);
}

void ScenarioScale(const std::wstring& editorPath, int dpi, const std::wstring& screenshot) {
  g_scenario = "window at " + std::to_string(dpi) + " DPI";
  if (!CheckEq(SystemDpi(), dpi, "the display's DPI (LogPixels)")) return;
  CheckManifest(editorPath);
  Child editor;
  if (!Check(editor.Start(editorPath), "the editor starts")) return;
  const HWND main = WaitForShownWindow(20000);
  if (!Check(main != nullptr, "the window is shown")) return;

  // The client area is the 96-DPI one scaled; the frame of this DPI goes around it.
  const zt::Frame frame96 = FrameAt(main, 96);
  const zt::Frame frame = FrameAt(main, dpi);
  const zt::Size client96 = zt::ClientOf({zt::kWindowWidth, zt::kWindowHeight}, frame96);
  RECT client{}, outer{};
  GetClientRect(main, &client);
  GetWindowRect(main, &outer);
  const long outerWidth = outer.right - outer.left;
  const long outerHeight = outer.bottom - outer.top;
  Log("%d DPI: outer %s at %ld,%ld; client %s (96 DPI: %s); frame %d,%d,%d,%d\n", dpi,
      Numbers(outerWidth, outerHeight).c_str(), outer.left, outer.top,
      Numbers(client.right, client.bottom).c_str(),
      Numbers(client96.width, client96.height).c_str(), frame.left, frame.top, frame.right,
      frame.bottom);
  Check(NearScaled(client.right, client96.width, dpi) &&
            NearScaled(client.bottom, client96.height, dpi),
        "client area " + Numbers(client.right, client.bottom) + " is the 96-DPI " +
            Numbers(client96.width, client96.height) + " scaled");
  CheckEq<long>(outerWidth, client.right + frame.left + frame.right,
                "outer width: the client area and the frame");
  CheckEq<long>(outerHeight, client.bottom + frame.top + frame.bottom,
                "outer height: the client area and the frame");
  if (dpi == 96) {
    CheckEq<long>(outerWidth, zt::kWindowWidth, "outer width at 96 DPI");
    CheckEq<long>(outerHeight, zt::kWindowHeight, "outer height at 96 DPI");
  }

  // Centred on the screen, and on it whole up to 144 DPI (150 %) at 1024 x 768; beyond, at
  // least its title bar stays on it.
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  Check(std::labs(outer.left - (screenWidth - outerWidth) / 2) <= 1 &&
            std::labs(outer.top - (screenHeight - outerHeight) / 2) <= 1,
        "centred on the " + Numbers(screenWidth, screenHeight) + " screen: at " +
            Numbers(outer.left, outer.top));
  Check(outer.left >= 0 && outer.top >= 0, "the title bar is on the screen");
  if (dpi <= 144) {
    Check(outer.right <= screenWidth && outer.bottom <= screenHeight,
          "the window is on the screen");
  }

  for (const ControlRow& row : kControls) {
    const std::string name(row.designName);
    const HWND hwnd = ControlWindow(main, row.id);
    if (!Check(hwnd != nullptr, name + " exists")) continue;
    const RECT r = RectInParent(hwnd);
    Log("  %s: %ld,%ld %s\n", name.c_str(), r.left, r.top,
        Numbers(r.right - r.left, r.bottom - r.top).c_str());
    Check(NearScaled(r.left, row.left, dpi) && NearScaled(r.top, row.top, dpi) &&
              NearScaled(r.right, row.left + row.width, dpi) &&
              NearScaled(r.bottom, row.top + row.height, dpi),
          name + " at " + std::to_string(r.left) + "," + std::to_string(r.top) + " size " +
              Numbers(r.right - r.left, r.bottom - r.top) + " is its 96-DPI rectangle scaled");
    CheckText(TextOf(hwnd), Wide(row.text), name + " text");
    if (zt::IsOffScreen(row)) {
      Check(r.left >= client.right, name + " lies beyond the client area");
    } else if (row.parent == zt::Parent::kWindow) {
      Check(r.right <= client.right && r.bottom <= client.bottom,
            name + " lies inside the client area");
    }
  }

  Sleep(300);  // let every control finish painting
  Check(SaveScreenshot(main, screenshot), "screenshot saved");

  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  CheckEq<long>(editor.WaitExit(10000), 0, "exit code after the close button");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!InSandbox("zt_e2e_dpi", "scripts/e2e-dpi")) return 2;
  if (argc < 5) {
    std::fprintf(stderr, "usage: zt_e2e_dpi EDITOR.exe DPI REPORT.txt SCREENSHOT.bmp\n");
    return 2;
  }
  BecomeDpiAware();
  OpenReport(argv[3]);
  const int dpi = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  RunScenario([&] { ScenarioScale(argv[1], dpi, argv[4]); });
  return Finish();
}
