// Paths and names between the program's code page 936 Texts and the wide-character API.
#pragma once

#include <string>

#include "platform/platform.h"

namespace zt::platform {

// A code page 936 Text as a wide string for the W functions (code page 936 named explicitly, so
// the result is the same on every Windows language setting).
inline std::wstring Wide(const Text& text) {
  std::u16string w = MultiByteToWide(kCodePageGbk, text);
  return std::wstring(w.begin(), w.end());
}

// A wide string from the system as a code page 936 Text.
inline Text Narrow(const wchar_t* wide) {
  std::wstring_view view(wide);
  return WideToMultiByte(
      kCodePageGbk,
      std::u16string_view(reinterpret_cast<const char16_t*>(view.data()), view.size()));
}

}  // namespace zt::platform
