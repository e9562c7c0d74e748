// Slow reference versions of the text operations, written the obvious way: one byte or one
// character at a time, straight from the contracts in text/text.h. The fuzzers compare the real
// operations (which scan eight bytes at a time and skip ahead) against these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace zt::reference {

inline bool IsLead(char c) { return static_cast<unsigned char>(c) >= 0x80; }

inline unsigned char Fold(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 0x20) : u;
}

// The 0-based byte a walk starts from: omitted, 0, negative and 1 all mean the first byte.
inline std::size_t StartIndex(std::optional<Int> start) {
  if (!start || *start <= 1) return 0;
  return static_cast<std::size_t>(*start - 1);
}

inline bool MatchesAt(std::string_view text, std::size_t i, std::string_view search, bool folded) {
  if (text.size() - i < search.size()) return false;
  for (std::size_t k = 0; k < search.size(); ++k) {
    if (folded ? Fold(text[i + k]) != Fold(search[k]) : text[i + k] != search[k]) return false;
  }
  return true;
}

// The byte after the character that starts at i (a lead byte at the very end stands alone).
inline std::size_t NextCharacter(std::string_view text, std::size_t i) {
  return (IsLead(text[i]) && i + 1 < text.size()) ? i + 2 : i + 1;
}

// Every position at which a walk starting at `from` begins a character, `text.size()` included
// when the walk reaches it exactly.
inline std::vector<bool> BoundariesFrom(std::string_view text, std::size_t from) {
  std::vector<bool> at(text.size() + 1, false);
  for (std::size_t i = from; i <= text.size();
       i = (i < text.size() ? NextCharacter(text, i) : i + 1)) {
    at[i] = true;
  }
  return at;
}

inline Int Find(std::string_view text, std::string_view search, std::optional<Int> start,
                bool folded) {
  const std::size_t b = StartIndex(start);
  if (search.empty() || b >= text.size()) return -1;
  for (std::size_t i = b; i < text.size();) {
    if (text.size() - i < search.size()) return -1;
    if (MatchesAt(text, i, search, folded)) return static_cast<Int>(i) + 1;
    if (IsLead(text[i]) && i + 1 >= text.size()) return -1;
    i = NextCharacter(text, i);
  }
  return -1;
}

inline Text ToLower(std::string_view text) {
  Text out;
  for (std::size_t i = 0; i < text.size();) {
    if (IsLead(text[i])) {
      out += text[i];
      if (i + 1 < text.size()) out += text[i + 1];
      i += 2;
    } else {
      out += static_cast<char>(Fold(text[i]));
      i += 1;
    }
  }
  return out;
}

inline Text Replace(std::string_view text, std::string_view search,
                    std::optional<std::string_view> replacement, std::optional<Int> start,
                    std::optional<Int> count, bool folded) {
  const std::string_view with = replacement ? *replacement : std::string_view{};
  const std::size_t b = StartIndex(start);
  const bool unlimited = !count || *count < 0;
  if (text.empty() || search.empty() || b >= text.size() || (count && *count == 0)) {
    return Text(text);
  }
  Text out(text.substr(0, b));
  Int done = 0;
  std::size_t i = b;
  while (text.size() - i >= search.size() && i < text.size()) {
    if (MatchesAt(text, i, search, folded)) {
      out += with;
      i += search.size();
      ++done;
      if (!unlimited && done == *count) break;
    } else {
      const std::size_t next = NextCharacter(text, i);
      out += text.substr(i, next - i);
      i = next;
    }
  }
  out += text.substr(i);
  return out;
}

inline TextArray Split(std::string_view text, std::optional<std::string_view> separator,
                       std::optional<Int> limit) {
  const std::string_view sep = separator ? *separator : std::string_view(",");
  TextArray members;
  const bool unlimited = !limit;
  const Int max = unlimited ? 0 : (*limit < 0 ? 0 : *limit);
  if (text.empty() || (!unlimited && max == 0)) return members;
  if (sep.empty()) return {Text(text)};
  std::size_t memberStart = 0;
  std::size_t i = 0;
  bool reached = false;
  while (i < text.size() && text.size() - i >= sep.size()) {
    if (MatchesAt(text, i, sep, false)) {
      members.emplace_back(text.substr(memberStart, i - memberStart));
      i += sep.size();
      memberStart = i;
      if (!unlimited && static_cast<Int>(members.size()) >= max) {
        reached = true;
        break;
      }
    } else {
      if (IsLead(text[i]) && i + 1 >= text.size()) break;
      i = NextCharacter(text, i);
    }
  }
  if (!reached && memberStart < text.size()) members.emplace_back(text.substr(memberStart));
  return members;
}

inline Text Left(std::string_view text, Int n) {
  if (n <= 0) return {};
  if (static_cast<std::uint64_t>(n) >= text.size()) return Text(text);
  return Text(text.substr(0, static_cast<std::size_t>(n)));
}

inline Text Mid(std::string_view text, Int start, Int n) {
  if (start < 1 || static_cast<std::uint64_t>(start) > text.size() || n <= 0) return {};
  const std::size_t from = static_cast<std::size_t>(start - 1);
  const std::size_t room = text.size() - from;
  const std::size_t take =
      static_cast<std::uint64_t>(n) < room ? static_cast<std::size_t>(n) : room;
  return Text(text.substr(from, take));
}

inline int Compare(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

inline Text BytesToText(std::string_view bytes) {
  Text out;
  for (char c : bytes) {
    if (c == '\0') break;
    out += c;
  }
  return out;
}

// The text between the first left marker (from `start`) and the first right marker at or after
// its end; "" when either is missing.
inline Text Between(std::string_view text, std::string_view left, std::string_view right,
                    std::optional<Int> start, bool folded) {
  Int c = Find(text, left, start, folded);
  if (c < 0) return {};
  c += static_cast<Int>(left.size());
  const Int d = Find(text, right, c, folded);
  if (d < 0) return {};
  return Mid(text, c, d - c);
}

}  // namespace zt::reference
