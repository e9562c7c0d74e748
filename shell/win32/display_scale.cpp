#include "shell/win32/display_scale.h"

#include "platform/win32/system_library.h"

namespace zt::win32 {
namespace {

// The calls for per-monitor DPI that Windows 10 added; null where missing.
struct DpiCalls {
  UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  BOOL(WINAPI* systemParametersInfoForDpi)(UINT, UINT, void*, UINT, UINT) = nullptr;
};

const DpiCalls& Dpi() {
  static const DpiCalls calls = [] {
    DpiCalls loaded;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      platform::LoadCall(user32, "GetDpiForWindow", &loaded.getDpiForWindow);
      platform::LoadCall(user32, "AdjustWindowRectExForDpi", &loaded.adjustWindowRectExForDpi);
      platform::LoadCall(user32, "SystemParametersInfoForDpi", &loaded.systemParametersInfoForDpi);
    }
    return loaded;
  }();
  return calls;
}

}  // namespace

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kStandardDpi;
}

int DpiOf(HWND hwnd) {
  if (Dpi().getDpiForWindow) {
    if (const UINT dpi = Dpi().getDpiForWindow(hwnd)) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

Frame FrameAt(DWORD style, DWORD exStyle, int dpi) {
  RECT r{};
  if (Dpi().adjustWindowRectExForDpi &&
      Dpi().adjustWindowRectExForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
    return {-r.left, -r.top, r.right, r.bottom};
  }
  // Without it, the system gives the frame at its own DPI.
  r = RECT{};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return ScaleBetweenDpis(Frame{-r.left, -r.top, r.right, r.bottom}, SystemDpi(), dpi);
}

HFONT CreateUiFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (Dpi().systemParametersInfoForDpi &&
      Dpi().systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                       static_cast<UINT>(dpi))) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // Without it, the system gives the font at its own DPI.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    metrics.lfMessageFont.lfHeight =
        ScaleBetweenDpis(metrics.lfMessageFont.lfHeight, SystemDpi(), dpi);
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  return nullptr;
}

}  // namespace zt::win32
