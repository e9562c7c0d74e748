#include <windows.h>

#include "platform/platform.h"

namespace zt::platform {

// Both directions ask for the size first, then convert; 0 is failure and gives the empty result.
// Inputs beyond 2 GB are not saves; they are cut to what one call can take.

std::u16string MultiByteToWide(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int in = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF));
  int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), in, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  n = ::MultiByteToWideChar(codePage, 0, bytes.data(), in, reinterpret_cast<wchar_t*>(out.data()),
                            n);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

std::string WideToMultiByte(unsigned codePage, std::u16string_view wide) {
  if (wide.empty()) return {};
  const int in = static_cast<int>(std::min<std::size_t>(wide.size(), 0x7FFFFFFF));
  const auto* src = reinterpret_cast<const wchar_t*>(wide.data());
  int n = ::WideCharToMultiByte(codePage, 0, src, in, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  n = ::WideCharToMultiByte(codePage, 0, src, in, out.data(), n, nullptr, nullptr);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

Text Utf8ToGbk(std::string_view utf8) {
  return WideToMultiByte(kCodePageGbk, MultiByteToWide(kCodePageUtf8, utf8));
}

std::string GbkToUtf8(std::string_view gbk) {
  return WideToMultiByte(kCodePageUtf8, MultiByteToWide(kCodePageGbk, gbk));
}

}  // namespace zt::platform
