// Text, Bytes and TextArray, and the text operations every handler builds on.
//
// A Text is a byte string in code page 936 that holds no zero byte. Lengths and positions count
// bytes; positions are 1-based. The searching operations (TextFind, TextReplace, TextSplit,
// TextToLower) step by characters: a byte of 0x80 or above and the byte after it form one
// character, so a match never begins on a trail byte. A lead byte that is the last byte of a text
// is a character by itself. TextLength, TextLeft and TextMid count bytes and may cut a character.
//
// Every operation is pure: it never changes its arguments and returns a fresh value. None fails:
// out-of-range positions give the empty text or an unchanged copy, as each contract says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

// Code page 936 bytes without a zero byte. The empty string is also the "absent" text.
using Text = std::string;
// Any bytes, zero bytes included (file contents, conversion buffers).
using Bytes = std::string;
// Members numbered from 1 by the operations that read them; held as a vector (index 0 = member 1).
using TextArray = std::vector<Text>;

// Positions, lengths and counts. The game's texts fit 32 bits; 64 keeps huge inputs well defined.
using Int = std::int64_t;

// Number of bytes. TextLength("") == 0.
Int TextLength(std::string_view text);

// The first min(n, length) bytes; n <= 0 gives "". TextLeft("\xD6\xD0", 1) == "\xD6" (cuts a
// character).
Text TextLeft(std::string_view text, Int n);

// At most n bytes from 1-based position start. start < 1, start > length or n <= 0 give "".
// TextMid("abcde", 3, 100) == "cde".
Text TextMid(std::string_view text, Int start, Int n);

// How searches compare letters: kExact compares bytes as they are; kFoldAtoZ lets A-Z match a-z
// (and nothing else: not the trail byte of a two-byte character, not a full-width letter).
enum class LetterCase { kExact, kFoldAtoZ };

// 1-based position of the first match of search at or after start, or -1. An omitted start, 0, a
// negative start and 1 all search from the first byte; start past the end gives -1. Steps by
// characters, so a match never begins on a trail byte. kFoldAtoZ folds A-Z on every byte of the
// compared bytes (trail bytes included). An empty search gives -1.
Int TextFind(std::string_view text, std::string_view search,
             std::optional<Int> start = std::nullopt, LetterCase letterCase = LetterCase::kExact);

// A copy with every A-Z byte made small, stepping by characters: a trail byte is never changed,
// even when it lies in A-Z.
Text TextToLower(std::string_view text);

// Replaces matches of search left to right, never overlapping; a replacement is never searched
// again, so TextReplace("abab", "ab", "abab") == "abababab". An omitted replacement is "". The
// walk starts at byte start-1 (omitted, 0 or negative: the first byte); the bytes before it are
// copied. An omitted or negative count means no limit; a count of 0 replaces nothing. An empty
// text or search gives an unchanged copy. kFoldAtoZ folds A-Z as TextFind does.
Text TextReplace(std::string_view text, std::string_view search,
                 std::optional<std::string_view> replacement = std::nullopt,
                 std::optional<Int> start = std::nullopt, std::optional<Int> count = std::nullopt,
                 LetterCase letterCase = LetterCase::kExact);

// Splits at every exact match of separator (omitted: ","), stepping by characters. Two separators
// in a row give an empty member; a separator at the very end adds no empty member. An empty text
// or a limit of 0 (or below) gives no members; an empty separator gives the whole text as one
// member. With a limit of n, at most n members, and whatever follows the n-th separator is
// dropped. TextSplit("a\r\n\r\nb\r\n", "\r\n") == {"a", "", "b"}.
TextArray TextSplit(std::string_view text, std::optional<std::string_view> separator = std::nullopt,
                    std::optional<Int> limit = std::nullopt);

// -1, 0 or 1, comparing bytes as unsigned values; a proper prefix is smaller. The empty and the
// absent text are equal and smaller than any other. TextCompare(".", "..") == -1.
int TextCompare(std::string_view a, std::string_view b);

// The arguments one after the other. TextConcat("C:\\", "x") == "C:\\x".
template <typename... Parts>
Text TextConcat(std::string_view first, const Parts&... rest) {
  Text result;
  result.reserve(first.size() + (std::string_view(rest).size() + ... + 0));
  result.append(first);
  (result.append(std::string_view(rest)), ...);
  return result;
}

// n spaces (0x20); n <= 0 gives "". BlankText(50) is the user-name buffer.
Text BlankText(Int n);

// n zero bytes; n <= 0 gives empty bytes.
Bytes BlankBytes(Int n);

// Number of bytes; 0 for empty bytes.
Int BytesLength(std::string_view bytes);

// The bytes up to, not including, the first zero byte; all of them when there is none.
// BytesToText("AB\0C") == "AB".
Text BytesToText(std::string_view bytes);

// The digits of `value` in base 10 or 16 (small letters), with zeros in front up to `width`
// digits; never cut when longer. DigitsText(7, 2) == "07"; DigitsText(0xBEEF, 8, 16) ==
// "0000beef". Names of copies and records are made with it instead of snprintf, whose MinGW
// implementation brings a whole floating-point formatter into the .exe.
Text DigitsText(std::uint64_t value, int width, int base = 10);

}  // namespace zt
