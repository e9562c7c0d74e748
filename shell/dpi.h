// Places and sizes at a display scale. The control table and the window's outer size are in
// pixels at the standard 96 DPI; at any other DPI the window multiplies them by dpi/96, rounding
// to the nearest pixel as Windows' MulDiv does (halves away from zero). Pure arithmetic: the
// real window (shell/win32/) asks the system for the DPI and the frame, and calls these.
#pragma once

namespace zt {

inline constexpr int kStandardDpi = 96;

struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A place and size relative to a parent's client area.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The thickness of a window's frame on each side (title bar and borders), as
// AdjustWindowRectEx adds it around a client area.
struct Frame {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// value * toDpi / fromDpi, to the nearest whole pixel, halves away from zero (MulDiv's rule):
// 3 at 96 -> 5 at 144 (4.5), -11 -> -17 (-16.5). Both DPIs are positive.
int ScaleBetweenDpis(int value, int fromDpi, int toDpi);
inline int ScaleForDpi(int value96, int dpi) {
  return ScaleBetweenDpis(value96, kStandardDpi, dpi);
}

// A rectangle at 96 DPI, at `dpi`. Its edges are scaled, not its size: controls that touch at 96
// DPI touch at every scale, and a gap between them never closes into an overlap.
Rect ScaleForDpi(const Rect& rect96, int dpi);
Size ScaleForDpi(const Size& size96, int dpi);
Frame ScaleBetweenDpis(const Frame& frame, int fromDpi, int toDpi);

// The client area inside an outer size, and the outer size around a client area.
Size ClientOf(const Size& outer, const Frame& frame);
Size OuterOf(const Size& client, const Frame& frame);

// The client area at `dpi` of a window whose outer size is `outer96` at 96 DPI with the frame
// `frame96`: the 96-DPI client area, scaled. At 96 DPI it is exactly outer96's client area.
Size ClientSizeForDpi(const Size& outer96, const Frame& frame96, int dpi);

// Where a window of `window` pixels starts so that it is centred on a screen of `screen` pixels
// (rounded down, as (screen - window) / 2), and never before 0: a window larger than the
// screen keeps its title bar on it.
int CentredStart(int screen, int window);

}  // namespace zt
