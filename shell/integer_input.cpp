#include "shell/integer_input.h"

#include <cstdint>
#include <string>

namespace zt {

bool IsIntegerInputChar(char32_t ch) {
  if (ch < 32) return true;
  return ch == U'-' || (ch >= U'0' && ch <= U'9');
}

Text TidyInteger(std::string_view content) {
  size_t i = 0;
  // White space as the C library's isspace() has it in the "C" locale.
  while (i < content.size() && (content[i] == ' ' || (content[i] >= '\t' && content[i] <= '\r'))) {
    ++i;
  }
  bool negative = false;
  if (i < content.size() && (content[i] == '+' || content[i] == '-')) {
    negative = content[i] == '-';
    ++i;
  }
  // Magnitudes past 2^31 all clamp to the same 32-bit limit, so the reading may stop growing
  // there; that also covers the 64-bit limits of strtoll, which lie beyond.
  constexpr std::int64_t kCap = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; i < content.size() && content[i] >= '0' && content[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (content[i] - '0');
    if (magnitude > kCap) magnitude = kCap;
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  if (value == 0) return Text();
  return std::to_string(value);
}

}  // namespace zt
