// The text operations on arbitrary bytes, with every argument (omitted ones included) drawn from
// the input. Each operation is checked against the slow reference in reference.h and against the
// properties its contract promises.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/check.h"
#include "fuzz/reference.h"
#include "text/text.h"

namespace {

using zt::Int;
using zt::Text;
namespace ref = zt::reference;

// A position or count: omitted, near the text (where the edge cases are), or anything at all.
std::optional<Int> DrawPosition(FuzzedDataProvider& in, std::size_t length) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return std::nullopt;
    case 1:
    case 2: return in.ConsumeIntegralInRange<Int>(-3, static_cast<Int>(length) + 3);
    default: return in.ConsumeIntegral<Int>();
  }
}

Int DrawInt(FuzzedDataProvider& in, std::size_t length) {
  return DrawPosition(in, length).value_or(0);
}

// A search text: usually a piece of the text itself (so that matches happen, also ones that
// would begin on a trail byte), sometimes bytes of its own.
Text DrawSearch(FuzzedDataProvider& in, const Text& text) {
  if (!text.empty() && in.ConsumeBool()) {
    const auto from = in.ConsumeIntegralInRange<std::size_t>(0, text.size() - 1);
    const auto len = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    return text.substr(from, len);
  }
  return zt::BytesToText(in.ConsumeRandomLengthString(8));
}

zt::LetterCase Case(bool folded) {
  return folded ? zt::LetterCase::kFoldAtoZ : zt::LetterCase::kExact;
}

void CheckFind(const Text& text, const Text& search, std::optional<Int> start, bool folded) {
  const Int got = zt::TextFind(text, search, start, Case(folded));
  ZT_CHECK(got == ref::Find(text, search, start, folded));
  if (got == -1 || search.empty()) return;
  // A match stands there, on a character boundary of a walk from the start byte, and no earlier
  // boundary holds one.
  const std::size_t at = static_cast<std::size_t>(got - 1);
  const std::size_t from = ref::StartIndex(start);
  ZT_CHECK(at >= from && at + search.size() <= text.size());
  ZT_CHECK(ref::MatchesAt(text, at, search, folded));
  const std::vector<bool> boundary = ref::BoundariesFrom(text, from);
  ZT_CHECK(boundary[at]);
  for (std::size_t i = from; i < at; ++i) {
    ZT_CHECK(!(boundary[i] && ref::MatchesAt(text, i, search, folded)));
  }
}

void CheckReplace(const Text& text, const Text& search, std::optional<Text> with,
                  std::optional<Int> start, std::optional<Int> count, bool folded) {
  std::optional<std::string_view> withView;
  if (with) withView = *with;
  const Text got = zt::TextReplace(text, search, withView, start, count, Case(folded));
  ZT_CHECK(got == ref::Replace(text, search, withView, start, count, folded));
  // Replacing a text by itself changes nothing.
  ZT_CHECK(zt::TextReplace(text, search, search, start, count, zt::LetterCase::kExact) == text);
  // The bytes before the start byte are never touched.
  const std::size_t from = ref::StartIndex(start);
  if (from < text.size()) ZT_CHECK(got.compare(0, from, text, 0, from) == 0);
}

void CheckSplit(const Text& text, const std::optional<Text>& sep, std::optional<Int> limit) {
  std::optional<std::string_view> sepView;
  if (sep) sepView = *sep;
  const zt::TextArray got = zt::TextSplit(text, sepView, limit);
  ZT_CHECK(got == ref::Split(text, sepView, limit));
  const std::string_view s = sep ? std::string_view(*sep) : std::string_view(",");
  if (got.empty()) {
    ZT_CHECK(text.empty() || (limit && *limit <= 0));
    return;
  }
  if (limit) ZT_CHECK(static_cast<Int>(got.size()) <= *limit);
  // The members joined by the separator give back the text, but for what the contract drops: one
  // separator at the very end, or everything from the separator that reached the limit.
  Text joined;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (i > 0) joined += s;
    joined += got[i];
  }
  if (s.empty()) {
    ZT_CHECK(got.size() == 1 && joined == text);
  } else {
    const Text withSep = joined + Text(s);
    const bool limitReached = limit && static_cast<Int>(got.size()) == *limit;
    ZT_CHECK(joined == text || text.compare(0, withSep.size(), withSep) == 0);
    if (!limitReached) ZT_CHECK(joined == text || withSep == text);
  }
}

void CheckToLower(const Text& text) {
  const Text got = zt::TextToLower(text);
  ZT_CHECK(got == ref::ToLower(text));
  ZT_CHECK(got.size() == text.size());
  ZT_CHECK(zt::TextToLower(got) == got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto op = in.ConsumeIntegralInRange<int>(0, 6);
  // Texts hold no zero byte; draw a fair share of lead bytes by taking the input as it comes.
  const Text text = zt::BytesToText(in.ConsumeRandomLengthString(256));
  switch (op) {
    case 0: {
      const Text search = DrawSearch(in, text);
      const auto start = DrawPosition(in, text.size());
      CheckFind(text, search, start, in.ConsumeBool());
      break;
    }
    case 1: {
      const Text search = DrawSearch(in, text);
      std::optional<Text> with;
      if (in.ConsumeBool()) with = zt::BytesToText(in.ConsumeRandomLengthString(8));
      const auto start = DrawPosition(in, text.size());
      const auto count = DrawPosition(in, 3);
      CheckReplace(text, search, with, start, count, in.ConsumeBool());
      break;
    }
    case 2: {
      std::optional<Text> sep;
      if (in.ConsumeIntegralInRange<int>(0, 3) != 0) sep = DrawSearch(in, text);
      CheckSplit(text, sep, DrawPosition(in, 4));
      break;
    }
    case 3: CheckToLower(text); break;
    case 4: {
      const Int start = DrawInt(in, text.size());
      const Int n = DrawInt(in, text.size());
      ZT_CHECK(zt::TextLeft(text, n) == ref::Left(text, n));
      ZT_CHECK(zt::TextMid(text, start, n) == ref::Mid(text, start, n));
      ZT_CHECK(zt::TextLength(text) == static_cast<Int>(text.size()));
      break;
    }
    case 5: {
      const Text other = DrawSearch(in, text);
      const int c = zt::TextCompare(text, other);
      ZT_CHECK(c == ref::Compare(text, other));
      ZT_CHECK(zt::TextCompare(other, text) == -c);
      break;
    }
    default: {
      // Raw bytes, zero bytes included, as BytesToText takes them.
      const std::string bytes = in.ConsumeRemainingBytesAsString();
      ZT_CHECK(zt::BytesToText(bytes) == ref::BytesToText(bytes));
      ZT_CHECK(zt::BytesLength(bytes) == static_cast<Int>(bytes.size()));
      const Int n = static_cast<Int>(bytes.size() % 64) - 8;
      ZT_CHECK(zt::BlankText(n) == (n <= 0 ? Text() : Text(static_cast<std::size_t>(n), ' ')));
      ZT_CHECK(zt::BlankBytes(n) == (n <= 0 ? Text() : Text(static_cast<std::size_t>(n), '\0')));
      break;
    }
  }
  return 0;
}
