#include "shell/dpi.h"

#include <cstdint>

namespace zt {

int ScaleBetweenDpis(int value, int fromDpi, int toDpi) {
  const std::int64_t product = static_cast<std::int64_t>(value) * toDpi;
  const std::int64_t half = fromDpi / 2;
  const std::int64_t rounded =
      product >= 0 ? (product + half) / fromDpi : -((-product + half) / fromDpi);
  return static_cast<int>(rounded);
}

Rect ScaleForDpi(const Rect& rect96, int dpi) {
  const int left = ScaleForDpi(rect96.left, dpi);
  const int top = ScaleForDpi(rect96.top, dpi);
  const int right = ScaleForDpi(rect96.left + rect96.width, dpi);
  const int bottom = ScaleForDpi(rect96.top + rect96.height, dpi);
  return {left, top, right - left, bottom - top};
}

Size ScaleForDpi(const Size& size96, int dpi) {
  return {ScaleForDpi(size96.width, dpi), ScaleForDpi(size96.height, dpi)};
}

Frame ScaleBetweenDpis(const Frame& frame, int fromDpi, int toDpi) {
  return {ScaleBetweenDpis(frame.left, fromDpi, toDpi), ScaleBetweenDpis(frame.top, fromDpi, toDpi),
          ScaleBetweenDpis(frame.right, fromDpi, toDpi),
          ScaleBetweenDpis(frame.bottom, fromDpi, toDpi)};
}

Size ClientOf(const Size& outer, const Frame& frame) {
  return {outer.width - frame.left - frame.right, outer.height - frame.top - frame.bottom};
}

Size OuterOf(const Size& client, const Frame& frame) {
  return {client.width + frame.left + frame.right, client.height + frame.top + frame.bottom};
}

Size ClientSizeForDpi(const Size& outer96, const Frame& frame96, int dpi) {
  return ScaleForDpi(ClientOf(outer96, frame96), dpi);
}

int CentredStart(int screen, int window) {
  const int start = (screen - window) / 2;
  return start < 0 ? 0 : start;
}

}  // namespace zt
