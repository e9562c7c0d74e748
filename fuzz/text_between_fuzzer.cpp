// TextBetween with the four markers of the save (and, for the marker rewriting, markers drawn from
// the input), against the reference and against what a field is: the bytes that stand between
// the left marker and the next right marker.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz/check.h"
#include "fuzz/reference.h"
#include "save/codec.h"

namespace {

using zt::Int;
using zt::Text;
namespace ref = zt::reference;

const Text kQuoteWord = "#\xD2\xFD\xBA\xC5";  // "#引号" in code page 936

void CheckField(const Text& text, const Text& left, const Text& right, std::optional<Int> start,
                bool folded) {
  const Text got = zt::TextBetween(text, left, right, start.value_or(0),
                                   folded ? zt::LetterCase::kFoldAtoZ : zt::LetterCase::kExact);
  const Text l = ref::Replace(left, kQuoteWord, "\"", std::nullopt, std::nullopt, false);
  const Text r = ref::Replace(right, kQuoteWord, "\"", std::nullopt, std::nullopt, false);
  ZT_CHECK(got == ref::Between(text, l, r, start, folded));
  if (got.empty()) return;
  // A non-empty field stands right behind the first left marker and right before a right marker.
  const Int c = ref::Find(text, l, start, folded) - 1 + static_cast<Int>(l.size());
  ZT_CHECK(text.compare(static_cast<std::size_t>(c), got.size(), got) == 0);
  ZT_CHECK(ref::MatchesAt(text, static_cast<std::size_t>(c) + got.size(), r, folded));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool ownMarkers = in.ConsumeIntegralInRange<int>(0, 7) == 0;
  const bool folded = in.ConsumeIntegralInRange<int>(0, 3) == 0;
  std::optional<Int> start;
  if (in.ConsumeBool()) start = in.ConsumeIntegralInRange<Int>(-2, 300);
  Text left, right;
  if (ownMarkers) {
    left = zt::BytesToText(in.ConsumeRandomLengthString(12));
    right = zt::BytesToText(in.ConsumeRandomLengthString(12));
  }
  const Text text = zt::BytesToText(in.ConsumeRemainingBytesAsString());

  if (ownMarkers) {
    CheckField(text, left, right, start, folded);
    return 0;
  }
  // The two field rules are TextBetween with the defaults.
  const Text money = zt::MoneyField(text);
  const Text points = zt::PointsField(text);
  ZT_CHECK(money ==
           ref::Between(text, "cashAmount=", "cash_increase_during_quarter", std::nullopt, false));
  ZT_CHECK(points == ref::Between(text, "ability_point=", "EX=15", std::nullopt, false));
  CheckField(text, Text(zt::kMoneyKey), Text(zt::kMoneyEnd), start, folded);
  CheckField(text, Text(zt::kPointsKey), Text(zt::kPointsEnd), start, folded);
  return 0;
}
