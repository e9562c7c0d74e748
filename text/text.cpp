#include "text/text.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace zt {
namespace {

bool IsLead(unsigned char c) { return c >= 0x80; }

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

// The 0-based byte index a search or replacement walk starts from.
std::size_t StartIndex(std::optional<Int> start) {
  if (!start || *start <= 1) return 0;
  return static_cast<std::size_t>(*start - 1);
}

// Tells whether positions in a text are character boundaries, for positions asked in increasing
// order. A byte below 0x80 always ends a character (it is one, or it is a trail byte), so the
// byte after it starts one; from there, a run of bytes of 0x80 or above pairs up. Each question
// looks back only over the run of such bytes before the position, and never behind the last
// known boundary, so a whole search costs at most one pass over the text.
class Boundaries {
 public:
  Boundaries(std::string_view text, std::size_t start)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), at_(start) {}

  // The walk goes on from `pos` as from the start of a character (after a match, the walk
  // resumes right behind it, whatever the matched bytes were).
  void RestartAt(std::size_t pos) { at_ = pos; }

  // True when a character starts at `pos` (pos >= every position asked before). A lead byte that
  // is the last byte of the text starts a character of its own.
  bool IsBoundary(std::size_t pos) {
    std::size_t k = pos;
    while (k > at_ && IsLead(p_[k - 1])) --k;  // k is a boundary: at_, or just after a low byte
    const bool boundary = (pos - k) % 2 == 0;
    at_ = boundary ? pos : pos + 1;  // a trail byte at pos: the next character starts after it
    return boundary;
  }

 private:
  const unsigned char* p_;
  std::size_t at_;  // a known character start, at or before the next position asked
};

// Exact matches of `search` in `text` at character boundaries, from byte `from` on; npos when none.
// Candidates come from a fast byte search (Boyer-Moore-Horspool for the markers and keys, which
// skips most of a large save), then the boundary walk rejects those that would start on a trail
// byte.
class ExactMatcher {
 public:
  ExactMatcher(std::string_view text, std::string_view search, std::size_t start)
      : text_(text), search_(search), bounds_(text, start) {
#ifndef __GLIBC__
    if (search.size() >= 4) skip_.emplace(search.begin(), search.end());
#endif
  }

  // The first match at or after `from`, which the walk takes as the start of a character.
  std::size_t Next(std::size_t from) {
    bounds_.RestartAt(from);
    while (from + search_.size() <= text_.size()) {
      const std::size_t hit = Find(from);
      if (hit == std::string_view::npos) return hit;
      if (bounds_.IsBoundary(hit)) return hit;
      from = hit + 1;
    }
    return std::string_view::npos;
  }

 private:
  std::size_t Find(std::size_t from) const {
#ifdef __GLIBC__
    // glibc's memmem is the fastest byte search at hand.
    const void* hit =
        memmem(text_.data() + from, text_.size() - from, search_.data(), search_.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
               : std::string_view::npos;
#else
    if (!skip_) return text_.find(search_, from);
    auto it = std::search(text_.begin() + static_cast<std::ptrdiff_t>(from), text_.end(), *skip_);
    return it == text_.end() ? std::string_view::npos
                             : static_cast<std::size_t>(it - text_.begin());
#endif
  }

  std::string_view text_;
  std::string_view search_;
  Boundaries bounds_;
  std::optional<std::boyer_moore_horspool_searcher<std::string_view::const_iterator>> skip_;
};

bool EqualsFolded(const unsigned char* a, std::string_view b) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Matches with A-Z folded on both sides, stepping by characters from `start`.
class FoldedMatcher {
 public:
  FoldedMatcher(std::string_view text, std::string_view search, std::size_t start)
      : text_(text), search_(search), bounds_(text, start) {}

  std::size_t Next(std::size_t from) {
    bounds_.RestartAt(from);
    const auto* p = reinterpret_cast<const unsigned char*>(text_.data());
    for (std::size_t i = from; i + search_.size() <= text_.size(); ++i) {
      if (EqualsFolded(p + i, search_) && bounds_.IsBoundary(i)) return i;
    }
    return std::string_view::npos;
  }

 private:
  std::string_view text_;
  std::string_view search_;
  Boundaries bounds_;
};

template <typename Matcher, typename OnMatch>
void ForEachMatch(Matcher& matcher, std::size_t from, OnMatch on_match) {
  for (std::size_t hit = matcher.Next(from); hit != std::string_view::npos;) {
    std::size_t next = on_match(hit);
    if (next == std::string_view::npos) return;
    hit = matcher.Next(next);
  }
}

}  // namespace

Int TextLength(std::string_view text) { return static_cast<Int>(text.size()); }

Text TextLeft(std::string_view text, Int n) {
  if (n <= 0) return {};
  return Text(text.substr(0, static_cast<std::size_t>(std::min<Int>(n, TextLength(text)))));
}

Text TextMid(std::string_view text, Int start, Int n) {
  if (start < 1 || start > TextLength(text) || n <= 0) return {};
  return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

Int TextFind(std::string_view text, std::string_view search, std::optional<Int> start,
             LetterCase letterCase) {
  const std::size_t b = StartIndex(start);
  if (search.empty() || b >= text.size()) return -1;
  std::size_t hit;
  if (letterCase == LetterCase::kFoldAtoZ) {
    FoldedMatcher m(text, search, b);
    hit = m.Next(b);
  } else {
    ExactMatcher m(text, search, b);
    hit = m.Next(b);
  }
  return hit == std::string_view::npos ? -1 : static_cast<Int>(hit) + 1;
}

Text TextToLower(std::string_view text) {
  Text out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (IsLead(c)) {
      ++i;  // the trail byte stays as it is
    } else {
      out[i] = static_cast<char>(FoldAscii(c));
    }
  }
  return out;
}

Text TextReplace(std::string_view text, std::string_view search,
                 std::optional<std::string_view> replacement, std::optional<Int> start,
                 std::optional<Int> count, LetterCase letterCase) {
  const std::size_t b = StartIndex(start);
  const bool unlimited = !count || *count < 0;
  if (text.empty() || search.empty() || b >= text.size() || (count && *count == 0)) {
    return Text(text);
  }
  const std::string_view with = replacement.value_or(std::string_view{});
  Int left = unlimited ? 0 : *count;

  Text out;
  out.reserve(text.size());
  std::size_t copied = 0;  // bytes of `text` already in `out`
  auto on_match = [&](std::size_t hit) -> std::size_t {
    out.append(text.substr(copied, hit - copied));
    out.append(with);
    copied = hit + search.size();
    if (!unlimited && --left == 0) return std::string_view::npos;
    return copied;
  };
  if (letterCase == LetterCase::kExact) {
    ExactMatcher m(text, search, b);
    ForEachMatch(m, b, on_match);
  } else {
    FoldedMatcher m(text, search, b);
    ForEachMatch(m, b, on_match);
  }
  out.append(text.substr(copied));
  return out;
}

TextArray TextSplit(std::string_view text, std::optional<std::string_view> separator,
                    std::optional<Int> limit) {
  const std::string_view sep = separator.value_or(",");
  const bool unlimited = !limit;
  const Int max = unlimited ? 0 : std::max<Int>(*limit, 0);
  TextArray members;
  if (text.empty() || (!unlimited && max == 0)) return members;
  if (sep.empty()) {
    members.emplace_back(text);
    return members;
  }
  std::size_t member_start = 0;
  bool reached = false;
  ExactMatcher m(text, sep, 0);
  ForEachMatch(m, 0, [&](std::size_t hit) -> std::size_t {
    members.emplace_back(text.substr(member_start, hit - member_start));
    member_start = hit + sep.size();
    if (!unlimited && static_cast<Int>(members.size()) >= max) {
      reached = true;
      return std::string_view::npos;
    }
    return member_start;
  });
  if (!reached && member_start < text.size()) members.emplace_back(text.substr(member_start));
  return members;
}

int TextCompare(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n > 0) {
    int c = std::memcmp(a.data(), b.data(), n);  // memcmp compares as unsigned char
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

Text BlankText(Int n) { return n <= 0 ? Text() : Text(static_cast<std::size_t>(n), ' '); }

Bytes BlankBytes(Int n) { return n <= 0 ? Bytes() : Bytes(static_cast<std::size_t>(n), '\0'); }

Int BytesLength(std::string_view bytes) { return static_cast<Int>(bytes.size()); }

Text BytesToText(std::string_view bytes) {
  const std::size_t zero = bytes.find('\0');
  return Text(bytes.substr(0, zero));
}

Text DigitsText(std::uint64_t value, int width, int base) {
  const auto radix = static_cast<std::uint64_t>(base == 16 ? 16 : 10);
  char digits[64];
  std::size_t n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value % radix];
    value /= radix;
  } while (value != 0);
  Text text;
  if (width > static_cast<int>(n)) text.assign(static_cast<std::size_t>(width) - n, '0');
  while (n > 0) text.push_back(digits[--n]);
  return text;
}

}  // namespace zt
