// What the slot file ini.txt is to the editor: UTF-8 bytes on disk, code page 936 text in memory,
// and two fields found between fixed markers.
//
//   load  = ReadWholeFile -> DecodeSaveText -> MoneyField / PointsField
//   write = ReplaceField (money) -> ReplaceField (points) -> EncodeSaveText -> WriteWholeFile
#pragma once

#include "text/text.h"

namespace zt {

inline constexpr std::string_view kMoneyKey = "cashAmount=";
inline constexpr std::string_view kMoneyEnd = "cash_increase_during_quarter";
inline constexpr std::string_view kPointsKey = "ability_point=";
inline constexpr std::string_view kPointsEnd = "EX=15";
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The whole file; empty bytes when it is missing, a folder, unreadable, empty or held by a writer.
// Other readers may open the file meanwhile; writers may not.
Bytes ReadWholeFile(const Text& path);

// Replaces the file's content by `data` without ever leaving it truncated or half-written: the
// bytes go to a temporary file in the same folder, are flushed, and that file then takes the
// place of the old one in one step. True on success. On failure the file keeps its exact bytes,
// the temporary file is gone, and the result is false: an empty path, a missing folder (nothing
// is created), a read-only file, a file held by another program, a full disk.
// A path through a symbolic link replaces the file the link leads to (the temporary file lies
// beside that file) and leaves the link as it is. Both functions reach exactly the file named,
// also in a folder whose name ends with a dot or a space (platform::ExtendedLengthPath).
bool WriteWholeFile(const Text& path, const Bytes& data);

// The UTF-8 bytes of a slot file as code page 936 text. Lenient: invalid UTF-8 and characters
// code page 936 cannot write become "?"; a zero byte ends the text there. A leading UTF-8
// byte-order mark is not part of the save's content and is left out. Empty bytes give "".
Text DecodeSaveText(const Bytes& data);

// Whether a slot file's bytes start with a UTF-8 byte-order mark, which writing must put back.
bool HasByteOrderMark(const Bytes& data);

// A code page 936 text as the UTF-8 bytes of a slot file; with `byteOrderMark`, the bytes start
// with EF BB BF. "" gives empty bytes (just the mark, with `byteOrderMark`).
Bytes EncodeSaveText(const Text& text, bool byteOrderMark = false);

// The bytes after the first left marker (searched from startPosition; below 1 = the first byte)
// up to the first right marker at or after them; "" when either is missing or they touch. In both
// markers "#引号" stands for a double quote. Nothing is trimmed: "cashAmount=1500\r\ncash_..."
// gives "1500\r\n".
Text TextBetween(const Text& text, const Text& leftMarker, const Text& rightMarker,
                 Int startPosition = 0, LetterCase letterCase = LetterCase::kExact);

// The company's money: the text between "cashAmount=" and "cash_increase_during_quarter".
Text MoneyField(const Text& saveText);
// The manager's points: the text between "ability_point=" and "EX=15".
Text PointsField(const Text& saveText);

// Every occurrence of key + shownValue becomes key + newValue + "\r\n" (case-sensitive, left to
// right, replacements not searched again). Text without such an occurrence comes back unchanged.
Text ReplaceField(const Text& text, const Text& key, const Text& shownValue, const Text& newValue);

}  // namespace zt
