#include "save/codec.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace zt {
namespace {

namespace pf = platform;

// "#引号" in code page 936: stands for a double quote inside a marker.
constexpr std::string_view kQuoteWord = "#\xD2\xFD\xBA\xC5";

// The whole file at an extended-length path, or nullopt with why in *error (see
// ReadWholeFileOrWhy).
std::optional<Bytes> ReadAll(const Text& path, pf::IoError* error, bool* tooLarge = nullptr) {
  *error = pf::IoError::kNone;
  try {
    pf::File file = pf::OpenForReading(path, error);
    if (!file.IsOpen()) return std::nullopt;
    *error = pf::IoError::kIo;  // whatever fails from here on, the file is there
    const std::int64_t length = pf::FileLength(file, error);
    if (length > kLargestSaveBytes && tooLarge) *tooLarge = true;
    if (length < 0 || length > kLargestSaveBytes) return std::nullopt;
    Bytes data(static_cast<std::size_t>(length), '\0');
    std::int64_t have = 0;
    while (have < length) {
      const std::int64_t got = pf::ReadSome(file, data.data() + have, length - have, error);
      if (got < 0) return std::nullopt;
      if (got == 0) break;  // the file became shorter: what arrived is the content
      have += got;
    }
    data.resize(static_cast<std::size_t>(have));
    *error = pf::IoError::kNone;
    return data;
  } catch (const std::bad_alloc&) {
    *error = pf::IoError::kIo;
    return std::nullopt;  // no memory for it: unreadable, as a file larger than any save
  }
}

// Reads exactly `size` bytes; false when the file ends before or a read fails.
bool ReadExactly(const pf::File& file, char* into, std::int64_t size) {
  pf::IoError error = pf::IoError::kNone;
  for (std::int64_t have = 0; have < size;) {
    const std::int64_t got = pf::ReadSome(file, into + have, size - have, &error);
    if (got <= 0) return false;
    have += got;
  }
  return true;
}

// Asked about the file right before it is replaced: whether it still holds what the caller
// expects (true), holds something else (false), or cannot be read (nullopt). Null: not asked.
using TargetCheck = std::function<std::optional<bool>(const Text& target)>;

// The replace of WriteWholeFile and WriteWholeFileIfSameAs, from a temporary file beside the
// target, with `check` made after the temporary file is flushed.
WriteOutcome WriteBeside(const Text& path, const Bytes& data, const TargetCheck& check) {
  // A link stays a link: the file it leads to is the one replaced, from beside it. A file that
  // does not exist yet is created by the name given.
  const Text target = pf::ExtendedLengthPath(pf::FinalPath(path).value_or(path));
  Text temporary;
  pf::File file = pf::CreateTemporaryBeside(target, &temporary);
  if (!file.IsOpen()) return WriteOutcome::kFailed;
  pf::IoError error = pf::IoError::kNone;
  WriteOutcome outcome = WriteOutcome::kFailed;
  bool ok = pf::WriteAll(file, data.data(), BytesLength(data), &error) && pf::Flush(file, &error);
  ok = file.Close() && ok;
  if (ok && check) {
    const std::optional<bool> same = check(target);
    if (!same) {
      ok = false;
    } else if (!*same) {
      ok = false;
      outcome = WriteOutcome::kChangedMeanwhile;
    }
  }
  if (ok) {
    ok = pf::MoveOver(temporary, target, &error);
    if (ok) outcome = WriteOutcome::kWritten;
    if (!ok && error == pf::IoError::kHardLinked) outcome = WriteOutcome::kHardLinked;
  }
  if (!ok) pf::RemoveFile(temporary);
  return outcome;
}

}  // namespace

Bytes ReadWholeFile(const Text& path) {
  if (path.empty()) return {};
  pf::IoError error = pf::IoError::kNone;
  return ReadAll(pf::ExtendedLengthPath(path), &error).value_or(Bytes());
}

std::optional<Bytes> ReadWholeFileOrWhy(const Text& path, pf::IoError* error, bool* tooLarge) {
  if (path.empty()) {
    *error = pf::IoError::kNotFound;
    return std::nullopt;
  }
  return ReadAll(pf::ExtendedLengthPath(path), error, tooLarge);
}

std::optional<bool> FilesHoldTheSame(const Text& a, const Text& b) {
  try {
    pf::IoError errorA = pf::IoError::kNone, errorB = pf::IoError::kNone;
    const pf::File x = pf::OpenForReading(pf::ExtendedLengthPath(a), &errorA);
    const pf::File y = pf::OpenForReading(pf::ExtendedLengthPath(b), &errorB);
    if (!x.IsOpen() || !y.IsOpen()) {
      if (errorA == pf::IoError::kNotFound || errorB == pf::IoError::kNotFound) return false;
      return std::nullopt;
    }
    const std::int64_t length = pf::FileLength(x, &errorA);
    const std::int64_t other = pf::FileLength(y, &errorB);
    if (length < 0 || other < 0) return std::nullopt;
    if (length != other) return false;
    const auto size = static_cast<std::size_t>(std::min(pf::kCopyPiece, length));
    Bytes p(size, '\0'), q(size, '\0');
    for (std::int64_t at = 0; at < length;) {
      const std::int64_t want = std::min(pf::kCopyPiece, length - at);
      if (!ReadExactly(x, p.data(), want) || !ReadExactly(y, q.data(), want)) return std::nullopt;
      if (p != q) return false;
      at += want;
    }
    return true;
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // two pieces of a megabyte: unreadable, as a save that is too large
  }
}

WriteOutcome WriteWholeFile(const Text& path, const Bytes& data,
                            const ExpectedContent& stillExpected) {
  if (path.empty()) return WriteOutcome::kFailed;
  try {
    if (!stillExpected) return WriteBeside(path, data, nullptr);
    return WriteBeside(path, data, [&stillExpected](const Text& target) -> std::optional<bool> {
      pf::IoError readError = pf::IoError::kNone;
      std::optional<Bytes> now = ReadAll(target, &readError);
      if (!now && readError == pf::IoError::kNotFound) now = Bytes();  // gone: it holds nothing
      if (!now) return std::nullopt;
      return stillExpected(*now);
    });
  } catch (const std::bad_alloc&) {
    return WriteOutcome::kFailed;  // a path's few bytes: nothing was replaced
  }
}

WriteOutcome WriteWholeFileIfSameAs(const Text& path, const Bytes& data, const Text& sameAs) {
  if (path.empty()) return WriteOutcome::kFailed;
  try {
    return WriteBeside(path, data,
                       [&sameAs](const Text& target) { return FilesHoldTheSame(target, sameAs); });
  } catch (const std::bad_alloc&) {
    return WriteOutcome::kFailed;
  }
}

bool HasByteOrderMark(const Bytes& data) {
  return std::string_view(data).substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
}

Text DecodeSaveText(const Bytes& data) {
  std::string_view bytes(data);
  if (HasByteOrderMark(data)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  // A zero byte ends the text. In UTF-8 it never stands inside a longer sequence, and nothing
  // else decodes to it, so cutting before converting gives what cutting after would.
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.empty()) return {};
  return pf::Utf8ToGbk(bytes);
}

Bytes EncodeSaveText(const Text& text, bool byteOrderMark) {
  Bytes utf8 = pf::GbkToUtf8(text);
  if (byteOrderMark) utf8.insert(0, kUtf8ByteOrderMark);
  return utf8;
}

Text TextBetween(const Text& text, const Text& leftMarker, const Text& rightMarker,
                 Int startPosition, LetterCase letterCase) {
  const Text left = TextReplace(leftMarker, kQuoteWord, "\"");
  const Text right = TextReplace(rightMarker, kQuoteWord, "\"");
  Int c = TextFind(text, left, startPosition, letterCase);
  if (c < 0) return {};
  c += TextLength(left);
  const Int d = TextFind(text, right, c, letterCase);
  if (d < 0) return {};
  return TextMid(text, c, d - c);
}

Text MoneyField(const Text& saveText) {
  return TextBetween(saveText, Text(kMoneyKey), Text(kMoneyEnd));
}

Text PointsField(const Text& saveText) {
  return TextBetween(saveText, Text(kPointsKey), Text(kPointsEnd));
}

Text ReplaceField(const Text& text, const Text& key, const Text& shownValue, const Text& newValue) {
  return TextReplace(text, TextConcat(key, shownValue), TextConcat(key, newValue, "\r\n"));
}

}  // namespace zt
