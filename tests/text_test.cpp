// The text operations, case by case. "\xD6\xD0" is the two-byte character 中 in code page 936;
// "\xB0\x61" is a character whose trail byte is the letter a; "\xC4\x41" one whose trail is A.
#include "text/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zt {
namespace {

using std::nullopt;
using namespace std::string_literals;

TEST(TextSlicing, LeftAndMid) {
  struct Case {
    std::string text;
    Int start;  // TextMid only; 0 for TextLeft rows
    Int n;
    std::string left, mid;
  };
  const Case cases[] = {
      {"abcde", 3, 100, "abcde", "cde"},         // past the end: what is there
      {"abcde", 6, 1, "a", ""},                  // start just past the end
      {"abcde", 2, 0, "", ""},                   // n = 0
      {"abcde", 0, 2, "ab", ""},                 // start below 1
      {"abcde", -3, -1, "", ""},                 // negative n
      {"\xD6\xD0x", 2, 2, "\xD6\xD0", "\xD0x"},  // byte counts may cut a character
      {"", 1, 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " start=" + std::to_string(c.start) + " n=" + std::to_string(c.n));
    EXPECT_EQ(TextLeft(c.text, c.n), c.left);
    EXPECT_EQ(TextMid(c.text, c.start, c.n), c.mid);
  }
  EXPECT_EQ(TextLeft("\xD6\xD0", 1), "\xD6");  // only the lead byte
  EXPECT_EQ(TextLength("\xD6\xD0"), 2);
}

TEST(TextFind, Cases) {
  struct Case {
    std::string text, search;
    std::optional<Int> start;
    bool fold;  // LetterCase::kFoldAtoZ
    Int expected;
  };
  const Case cases[] = {
      {"xxEX=15yy", "EX=15", nullopt, false, 3},
      {"xxEX=16yy", "EX=15", nullopt, false, -1},
      {"abcab", "ab", 0, false, 1},
      {"abcab", "ab", -5, false, 1},
      {"abcab", "ab", 1, false, 1},
      {"abcab", "ab", 2, false, 4},
      {"abcab", "ab", 6, false, -1},  // length + 1
      {"abcab", "ab", 100, false, -1},
      {"\xB0\x61", "a", nullopt, false, -1},  // only a trail byte is 'a'
      {"\xB0\x61\x61", "a", nullopt, false, 3},
      {"x\xB0\x61", "\x61", nullopt, false, -1},
      {"\xB0\x61", "a", 2, false, 2},  // a given start is taken as a character start
      {"CASHAMOUNT=5", "cashAmount=", nullopt, true, 1},
      {"CASHAMOUNT=5", "cashAmount=", nullopt, false, -1},
      {"\xC4\x41", "\xC4\x61", nullopt, true, 1},  // folding reaches trail bytes too
      {"ab\xD6", "\xD6", nullopt, false, 3},       // a lone lead byte at the end is a character
      {"\xD6", "ab", nullopt, false, -1},
      {"abc", "abcd", nullopt, false, -1},
      {"", "a", nullopt, false, -1},
      {"abc", "", nullopt, false, -1},
      // "\xD6\xD0\xD0\xD6": a match of D0 D0 would start on the trail byte of the first character.
      {"\xD6\xD0\xD0\xD6", "\xD0\xD0", nullopt, false, -1},
      {"\xD6\xD0\xD0\xD6", "\xD0\xD0", nullopt, true, -1},
      {"\xD6\xD0\xD0\xD6", "\xD0\xD6", nullopt, false, 3},
      {"a\xD6\xD0\xD0\xD6", "\xD0\xD0", 3, false, 3},  // a given start is a character start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " / " + ::testing::PrintToString(c.search));
    EXPECT_EQ(
        TextFind(c.text, c.search, c.start, c.fold ? LetterCase::kFoldAtoZ : LetterCase::kExact),
        c.expected);
  }
}

TEST(TextToLower, FoldsOnlyAsciiCapitalsOutsideCharacters) {
  EXPECT_EQ(TextToLower("Vexalia.EXE"), "vexalia.exe");
  EXPECT_EQ(TextToLower("\xC4\x41Z[@"), "\xC4\x41z[@");  // trail byte A kept; [ and @ untouched
  EXPECT_EQ(TextToLower("AB\xC4"), "ab\xC4");            // lone lead byte at the end
  EXPECT_EQ(TextToLower(""), "");
}

TEST(TextReplace, Cases) {
  struct Case {
    std::string text, search;
    std::optional<std::string> replacement;
    std::optional<Int> start, count;
    bool fold;  // LetterCase::kFoldAtoZ
    std::string expected;
  };
  const Case cases[] = {
      {"abab", "ab", "abab", nullopt, nullopt, false, "abababab"},  // never searched again
      {"aaa", "aa", "b", nullopt, nullopt, false, "ba"},            // no overlaps
      {"a-a-a", "a", "x", nullopt, 1, false, "x-a-a"},
      {"a-a-a", "a", "x", nullopt, 0, false, "a-a-a"},
      {"a-a-a", "a", "x", nullopt, -1, false, "x-x-x"},
      {"a-a-a", "a", nullopt, nullopt, nullopt, false, "--"},  // omitted replacement
      {"a-a-a", "a", "x", 2, nullopt, false, "a-x-x"},         // the bytes before start stay
      {"a-a-a", "a", "x", 6, nullopt, false, "a-a-a"},         // start past the end
      {"abc", "", "x", nullopt, nullopt, false, "abc"},
      {"", "a", "x", nullopt, nullopt, false, ""},
      {"abc", "zz", "x", nullopt, nullopt, false, "abc"},
      {"AbC abc", "abc", "x", nullopt, nullopt, true, "x x"},
      {"AbC abc", "abc", "x", nullopt, nullopt, false, "AbC x"},
      {"\xB0\x61\x62", "ab", "x", nullopt, nullopt, false,
       "\xB0\x61\x62"},  // starts on a trail byte
      {"\xD6\xD0\xD0\xD6", "\xD0\xD0", "x", nullopt, nullopt, false, "\xD6\xD0\xD0\xD6"},
      {"\xD6\xD0-\xD6\xD0", "\xD6\xD0", "zh", nullopt, nullopt, false, "zh-zh"},
      // After a match the walk resumes right behind it, as at a character start.
      {"\xD6\x61\x61", "\xD6", "", nullopt, nullopt, false, "\x61\x61"},
      {"\xD6\x61\xD6\x61", "\xD6", "", nullopt, nullopt, false, "\x61\x61"},
      {"cashAmount=1500\r\ncash_increase", "cashAmount=1500\r\n", "cashAmount=7\r\n", nullopt,
       nullopt, false, "cashAmount=7\r\ncash_increase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " / " + ::testing::PrintToString(c.search));
    std::optional<std::string_view> with;
    if (c.replacement) with = *c.replacement;
    EXPECT_EQ(TextReplace(c.text, c.search, with, c.start, c.count,
                          c.fold ? LetterCase::kFoldAtoZ : LetterCase::kExact),
              c.expected);
  }
}

TEST(TextSplit, Cases) {
  struct Case {
    std::string text;
    std::optional<std::string> separator;
    std::optional<Int> limit;
    TextArray expected;
  };
  const Case cases[] = {
      {"slot1\r\nslot2\r\n", "\r\n", nullopt, {"slot1", "slot2"}},  // no empty member at the end
      {"a\r\n\r\nb", "\r\n", nullopt, {"a", "", "b"}},
      {"\r\n\r\n", "\r\n", nullopt, {"", ""}},
      {"\r\na", "\r\n", nullopt, {"", "a"}},
      {"abc", "\r\n", nullopt, {"abc"}},
      {"", "\r\n", nullopt, {}},
      {"a,b,c", nullopt, nullopt, {"a", "b", "c"}},  // omitted separator is ","
      {"a,b,c", ",", 2, {"a", "b"}},                 // the rest after the limit is dropped
      {"a,b", ",", 2, {"a", "b"}},
      {"a,b,c", ",", 0, {}},
      {"a,b,c", ",", -2, {}},
      {"a,b", "", nullopt, {"a,b"}},
      {"\xB0,x,y", ",", nullopt, {"\xB0,x", "y"}},  // a comma that is a trail byte does not split
      {"a,\xD6", ",", nullopt, {"a", "\xD6"}},      // a lone lead byte at the end stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    std::optional<std::string_view> sep;
    if (c.separator) sep = *c.separator;
    EXPECT_EQ(TextSplit(c.text, sep, c.limit), c.expected);
  }
}

TEST(TextCompare, UnsignedBytesAndPrefixes) {
  struct Case {
    std::string a, b;
    int expected;
  };
  const Case cases[] = {
      {".", "..", -1},
      {"", "", 0},
      {"", "a", -1},
      {"a", "", 1},
      {"b", "a", 1},
      {"\x80", "a", 1},  // 0x80 is above 'a' when bytes are unsigned
      {"vexalia.exe", "vexalia.exe", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
    EXPECT_EQ(TextCompare(c.a, c.b), c.expected);
  }
}

TEST(TextMisc, ConcatBlanksAndBytes) {
  EXPECT_EQ(TextConcat("C:\\Users\\", "", "\\x"), "C:\\Users\\\\x");
  EXPECT_EQ(TextConcat("a"), "a");
  EXPECT_EQ(BlankText(50), std::string(50, ' '));
  EXPECT_EQ(BlankText(0), "");
  EXPECT_EQ(BlankText(-1), "");
  EXPECT_EQ(BlankBytes(3), "\0\0\0"s);
  EXPECT_EQ(BlankBytes(-1), "");
  EXPECT_EQ(BytesLength("A\0B"s), 3);
  EXPECT_EQ(BytesToText("AB\0C"s), "AB");
  EXPECT_EQ(BytesToText("AB"), "AB");
  EXPECT_EQ(BytesToText(""), "");
}

TEST(DigitsText, Cases) {
  struct Case {
    std::uint64_t value;
    int width, base;
    const char* want;
  };
  const Case cases[] = {
      {0, 0, 10, "0"},           {0, 2, 10, "00"},
      {7, 2, 10, "07"},          {2026, 4, 10, "2026"},
      {123456, 4, 10, "123456"},  // longer than the width: never cut
      {20261213, 8, 10, "20261213"},
      {18446744073709551615u, 0, 10, "18446744073709551615"},
      {0xBEEF, 8, 16, "0000beef"}, {0xFFFFFFFF, 8, 16, "ffffffff"},
      {0, 8, 16, "00000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DigitsText(c.value, c.width, c.base), c.want) << c.value << " " << c.base;
  }
}

// Large inputs stay linear: a long run of lead bytes in front of a match, and a text made only of
// near-matches. (A quadratic walk would take minutes here; correctness is what is checked.)
TEST(TextLargeInputs, LongRunsStayCorrect) {
  std::string leads(4'000'001, '\xD6');  // odd count: the last one is a lone lead byte
  std::string text = leads + "cashAmount=";
  EXPECT_EQ(TextFind(text, "cashAmount="), -1);  // starts on a trail byte
  text = leads + "xcashAmount=";
  EXPECT_EQ(TextFind(text, "cashAmount="), static_cast<Int>(leads.size()) + 2);
  std::string near(1'000'000, 'a');
  EXPECT_EQ(TextReplace(near, std::string(1000, 'a') + "b", "x"), near);
  EXPECT_EQ(TextSplit(std::string(100'000, ','), ",").size(), 100'000u);
}

}  // namespace
}  // namespace zt
