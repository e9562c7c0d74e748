// What the slot file ini.txt is to the editor: UTF-8 bytes on disk, code page 936 text in memory,
// and two fields found between fixed markers.
//
//   load  = ReadWholeFile -> DecodeSaveText -> MoneyField / PointsField
//   write = ReplaceField (money) -> ReplaceField (points) -> EncodeSaveText -> WriteWholeFile
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"
#include "text/text.h"

namespace zt {

inline constexpr std::string_view kMoneyKey = "cashAmount=";
inline constexpr std::string_view kMoneyEnd = "cash_increase_during_quarter";
inline constexpr std::string_view kPointsKey = "ability_point=";
inline constexpr std::string_view kPointsEnd = "EX=15";
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The largest file read as a save: 256 MiB. The game's saves are a few megabytes at most, and the
// editor's boxes already take minutes over a 64 MB text; a bigger file is no save of this game (a
// broken disk, a sparse file of terabytes), and reading it would only exhaust memory.
inline constexpr std::int64_t kLargestSaveBytes = std::int64_t{256} << 20;

// The whole file; empty bytes when it is missing, a folder, unreadable, empty, held by a writer,
// or larger than kLargestSaveBytes (nothing is allocated for it then). Other readers may open
// the file meanwhile; writers may not. Never throws: memory that runs out reads as unreadable.
Bytes ReadWholeFile(const Text& path);

// The same read for a caller that must know why there are no bytes: nullopt with the reason in
// *error, kNotFound when there is no such file (kIo also for a file larger than
// kLargestSaveBytes, then with *tooLarge set to true when given, or memory that runs out). An
// empty file gives empty bytes.
std::optional<Bytes> ReadWholeFileOrWhy(const Text& path, platform::IoError* error,
                                        bool* tooLarge = nullptr);

// Whether the files at `a` and `b` hold the same bytes, read a piece of platform::kCopyPiece at a
// time from each, so that a file of any size can be compared: false also when either is missing;
// nullopt when either cannot be opened or read (or memory runs out).
std::optional<bool> FilesHoldTheSame(const Text& a, const Text& b);

enum class WriteOutcome {
  kWritten,           // the file holds the new bytes
  kFailed,            // the file keeps its bytes: a step of writing failed (see WriteWholeFile)
  kChangedMeanwhile,  // the file no longer held what the caller expected: nothing replaced
  kHardLinked,        // the file has other names (hard links): nothing replaced, so every name
                      // still shows the same bytes
};

// Says, right before the file is replaced, whether the bytes it holds then (empty when it is
// gone) are still the ones the caller expects to write over.
using ExpectedContent = std::function<bool(const Bytes& now)>;

// Replaces the file's content by `data` without ever leaving it truncated or half-written: the
// bytes go to a temporary file in the same folder, are flushed, and that file then takes the
// place of the old one in one step, with the old one's attributes. On any outcome but kWritten
// the file keeps its exact bytes and the temporary file is gone. kFailed: an empty path, a
// missing folder (nothing is created), a read-only file, a file held by another program, a full
// disk, a file that cannot be read for `stillExpected`. When `stillExpected` is given, it is asked
// after the temporary file is flushed and just before the replace; kChangedMeanwhile when it
// says no. A file with more than one name is never replaced (kHardLinked): a replace would give
// this name the new bytes and leave the other names with the old ones.
// Temporary files "<name>.zentravo-N.tmp" left by a run that was cut off do not stand in the
// way: when every name is taken, the leftovers are deleted and the names used again.
// A path through a symbolic link replaces the file the link leads to (the temporary file lies
// beside that file) and leaves the link as it is. Both functions reach exactly the file named,
// also in a folder whose name ends with a dot or a space (platform::ExtendedLengthPath).
[[nodiscard]] WriteOutcome WriteWholeFile(const Text& path, const Bytes& data,
                                          const ExpectedContent& stillExpected = nullptr);

// WriteWholeFile with a check that never reads the file whole, for a file that may be too large
// for that (a damaged save over kLargestSaveBytes): right before the replace, the file must hold
// exactly the bytes of the file at `sameAs` (the copy just kept of it), compared a piece at a
// time (FilesHoldTheSame). kChangedMeanwhile when it does not, also when it is gone; kFailed when
// either cannot be read.
[[nodiscard]] WriteOutcome WriteWholeFileIfSameAs(const Text& path, const Bytes& data,
                                                  const Text& sameAs);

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
