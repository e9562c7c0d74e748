#include "save/backups.h"

#include <algorithm>
#include <charconv>
#include <new>

#include "save/codec.h"
#include "save/locations.h"

namespace zt {
namespace {

namespace pf = platform;

constexpr std::string_view kPrefix = "ini-";
constexpr std::string_view kSuffix = ".txt";
// The largest take a name may have: a clock that stays behind for good gives every later copy
// the same date and time, one take more each press. Nine digits never run out.
constexpr int kMostTakes = 999999999;
// How many takes after the newest a copy tries when names are taken by something else.
constexpr int kTakesTried = 100;

// The digits of `text` as a number; nullopt unless it is all ASCII digits (at least one).
std::optional<std::int64_t> Digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return value;
}

Text Join(const Text& folder, const Text& name) { return TextConcat(folder, "\\", name); }

// Whether the file at `path` holds exactly `bytes`, read a piece at a time. Anything that cannot
// be read counts as different.
bool FileHoldsExactly(const Text& path, const Bytes& bytes) {
  pf::IoError error = pf::IoError::kNone;
  pf::File file = pf::OpenForReading(pf::ExtendedLengthPath(path), &error);
  if (!file.IsOpen() || pf::FileLength(file, &error) != BytesLength(bytes)) return false;
  constexpr std::int64_t kPiece = 1 << 20;
  Bytes piece(static_cast<std::size_t>(std::min<std::int64_t>(kPiece, BytesLength(bytes))), '\0');
  std::int64_t at = 0;
  while (at < BytesLength(bytes)) {
    const std::int64_t want = std::min<std::int64_t>(kPiece, BytesLength(bytes) - at);
    const std::int64_t got = pf::ReadSome(file, piece.data(), want, &error);
    if (got <= 0) return false;
    if (std::string_view(piece.data(), static_cast<std::size_t>(got)) !=
        std::string_view(bytes).substr(static_cast<std::size_t>(at),
                                       static_cast<std::size_t>(got))) {
      return false;
    }
    at += got;
  }
  return true;
}

// The names of the files (not folders) in `folder`.
std::vector<Text> FileNames(const Text& folder) {
  std::vector<Text> names;
  for (const pf::FolderEntry& entry :
       pf::FindEntries(Join(pf::ExtendedLengthPath(folder), "*.*"))) {
    if (!entry.isFolder) names.push_back(entry.name);
  }
  return names;
}

}  // namespace

// ---- Copy folder names -------------------------------------------------------------------------

namespace {

// The length of the character at `i` (2 for a lead byte with a trail, else 1).
std::size_t CharLength(std::string_view text, std::size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  return (b >= 0x81 && b <= 0xFE && i + 1 < text.size()) ? 2 : 1;
}

// Whether a character (one or two code page 936 bytes) is a capital that a file system ignoring
// letter case takes for its small form: A to Z, full-width A to Z, Greek and Cyrillic capitals,
// capital Roman numerals.
bool IsCapital(std::string_view c) {
  if (c.size() == 1) return c[0] >= 'A' && c[0] <= 'Z';
  const auto lead = static_cast<unsigned char>(c[0]), trail = static_cast<unsigned char>(c[1]);
  switch (lead) {
    case 0xA3: return trail >= 0xC1 && trail <= 0xDA;  // Ａ to Ｚ
    case 0xA6: return trail >= 0xA1 && trail <= 0xB8;  // Α to Ω
    case 0xA7: return trail >= 0xA1 && trail <= 0xC1;  // А to Я
    case 0xA2: return trail >= 0xF1 && trail <= 0xFC;  // Ⅰ to Ⅻ
    default: return false;
  }
}

// Where the capitals of `name` stand, "1.3"; "" when it has none.
std::string CapitalPositions(std::string_view name) {
  std::string positions;
  int position = 0;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = CharLength(name, i);
    ++position;
    if (IsCapital(name.substr(i, n))) {
      if (!positions.empty()) positions += '.';
      positions += std::to_string(position);
    }
    i += n;
  }
  return positions;
}

// The byte offset of the last "~" that is a character of its own (not a trail byte); npos.
std::size_t LastMark(std::string_view name) {
  std::size_t mark = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); i += CharLength(name, i)) {
    if (name[i] == '~') mark = i;
  }
  return mark;
}

// Whether `text` is a list of positions as CapitalPositions writes one: "", "1", "1.3", ...
bool IsPositionList(std::string_view text) {
  if (text.empty()) return true;
  bool afterDot = true;
  for (char c : text) {
    if (c == '.') {
      if (afterDot) return false;
      afterDot = true;
    } else if (c >= '0' && c <= '9') {
      afterDot = false;
    } else {
      return false;
    }
  }
  return !afterDot;
}

// Whether a name ends like a marked folder name: "~" and a list of positions.
bool EndsLikeMarked(std::string_view name) {
  const std::size_t mark = LastMark(name);
  return mark != std::string_view::npos && IsPositionList(name.substr(mark + 1));
}

// The end of a shortened folder name: "~#" and eight small hexadecimal digits.
constexpr std::string_view kHashMark = "~#";
constexpr std::size_t kHashDigits = 8;
constexpr std::size_t kHashedEnd = kHashMark.size() + kHashDigits;

// Whether a name ends like a shortened folder name.
bool EndsLikeHashed(std::string_view name) {
  if (name.size() < kHashedEnd) return false;
  const std::string_view end = name.substr(name.size() - kHashedEnd);
  return end.starts_with(kHashMark) &&
         std::all_of(end.begin() + kHashMark.size(), end.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The length of a name as the file system counts it: its UTF-8 bytes (a Linux disk under Wine or
// Proton; never fewer than the UTF-16 units NTFS counts).
std::size_t NameLength(std::string_view name) { return pf::GbkToUtf8(name).size(); }

// FNV-1a of the slot's name and the take, as eight small hexadecimal digits.
std::string HashDigits(std::string_view slotName, int take) {
  std::uint32_t hash = 2166136261u;
  const auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 16777619u; };
  for (char c : slotName) mix(static_cast<unsigned char>(c));
  mix(static_cast<unsigned char>(take));
  return DigitsText(hash, static_cast<int>(kHashDigits), 16);
}

// The slot's name cut after as many whole characters as fit in `room` bytes of UTF-8.
Text NameCutTo(const Text& slotName, std::size_t room) {
  std::size_t end = 0, length = 0;
  while (end < slotName.size()) {
    const std::size_t n = CharLength(slotName, end);
    const std::size_t more = NameLength(std::string_view(slotName).substr(end, n));
    if (length + more > room) break;
    length += more;
    end += n;
  }
  return slotName.substr(0, end);
}

// The name of the file in a shortened copy folder that holds the slot's whole name (UTF-8).
constexpr std::string_view kSlotNameFile = "存档名.txt";

// How many shortened names a slot tries when the ones before are taken.
constexpr int kHashedTakes = 9;

}  // namespace

Text BackupsRoot(const Text& localAppData) {
  return TextConcat(localAppData, "\\", pf::Utf8ToGbk(kBackupsUnderAppData));
}

Text BackupFolder(const Text& localAppData, const Text& slotName) {
  return TextConcat(BackupsRoot(localAppData), "\\", CopyFolderName(slotName));
}

Text CopyFolderName(const Text& slotName) {
  const std::string positions = CapitalPositions(slotName);
  Text name = slotName;
  if (!positions.empty() || EndsLikeMarked(slotName) || EndsLikeHashed(slotName)) {
    name = TextConcat(slotName, "~", positions);
  }
  return NameLength(name) <= kLongestFolderName ? name : CopyFolderName(slotName, 1);
}

Text CopyFolderName(const Text& slotName, int take) {
  return TextConcat(NameCutTo(slotName, kLongestFolderName - kHashedEnd), kHashMark,
                    HashDigits(slotName, take));
}

std::optional<Text> SlotNameOfCopyFolder(const Text& folderName) {
  if (EndsLikeHashed(folderName)) return std::nullopt;
  const std::size_t mark = LastMark(folderName);
  if (mark != std::string_view::npos) {
    Text slot = folderName.substr(0, mark);
    if (CopyFolderName(slot) == folderName) return slot;
  }
  if (CopyFolderName(folderName) == folderName) return folderName;
  return std::nullopt;
}

namespace {

// Whether `folderName` is one of the shortened names of `slotName`.
bool IsShortenedNameOf(const Text& folderName, const Text& slotName) {
  for (int take = 1; take <= kHashedTakes; ++take) {
    if (CopyFolderName(slotName, take) == folderName) return true;
  }
  return false;
}

// The slot a copy folder in `root` stands for: from its name, or for a shortened one, from the
// name it starts with or the name file in it; nullopt when neither is the slot's.
std::optional<Text> SlotOfCopyFolder(const Text& root, const Text& folderName) {
  if (!EndsLikeHashed(folderName)) return SlotNameOfCopyFolder(folderName);
  const Text uncut = folderName.substr(0, folderName.size() - kHashedEnd);
  if (IsShortenedNameOf(folderName, uncut)) return uncut;
  const Text inFile = DecodeSaveText(
      ReadWholeFile(TextConcat(root, "\\", folderName, "\\", pf::Utf8ToGbk(kSlotNameFile))));
  if (!inFile.empty() && IsShortenedNameOf(folderName, inFile)) return inFile;
  return std::nullopt;
}

}  // namespace

std::optional<Text> MakeCopyFolder(const Text& localAppData, const Text& slotName) {
  const Text root = BackupsRoot(localAppData);
  pf::IoError error = pf::IoError::kNone;
  if (localAppData.empty() || !pf::CreateFolders(root, &error)) return std::nullopt;
  const Text natural = CopyFolderName(slotName);
  for (int take = EndsLikeHashed(natural) ? 1 : 0; take <= kHashedTakes; ++take) {
    const Text name = take == 0 ? natural : CopyFolderName(slotName, take);
    const Text folder = Join(root, name);
    switch (StateOfName(root, name)) {
      case NameState::kPresent:
        if (SlotOfCopyFolder(root, name) == slotName) return folder;
        break;  // another slot's (two names with the same digits): the next take
      case NameState::kMissing:
        if (!pf::CreateFolders(folder, &error)) return std::nullopt;
        if (take > 0 && WriteWholeFile(Join(folder, pf::Utf8ToGbk(kSlotNameFile)),
                                       EncodeSaveText(slotName)) != WriteOutcome::kWritten) {
          return std::nullopt;
        }
        return folder;
      case NameState::kTaken: break;  // the name leads to another entry: never into it
      case NameState::kUnknown: return std::nullopt;
    }
  }
  return std::nullopt;
}

CopyOutcome KeepCopyOfSlot(const Text& localAppData, const Text& slotName, const Bytes& bytes,
                           const pf::LocalTime& now) {
  const std::optional<Text> folder = MakeCopyFolder(localAppData, slotName);
  return folder ? KeepCopy(*folder, bytes, now) : CopyOutcome::kFailed;
}

std::vector<CopyFolder> ListCopyFolders(const Text& localAppData) {
  std::vector<CopyFolder> folders;
  const Text root = BackupsRoot(localAppData);
  for (const pf::FolderEntry& entry :
       pf::FindEntries(Join(pf::ExtendedLengthPath(root), "*.*"))) {
    if (!entry.isFolder || entry.name == "." || entry.name == "..") continue;
    const std::optional<Text> slot = SlotOfCopyFolder(root, entry.name);
    folders.push_back(CopyFolder{entry.name, slot.value_or(entry.name), slot.has_value()});
  }
  std::sort(folders.begin(), folders.end(),
            [](const CopyFolder& a, const CopyFolder& b) { return a.folderName < b.folderName; });
  return folders;
}

// ---- Copy names --------------------------------------------------------------------------------

namespace {

Text NameOfOrder(const CopyOrder& order) {
  // The stamp is never negative: it is made from a calendar time (StampOf) or read as digits.
  const auto stamp = static_cast<std::uint64_t>(order.stamp);
  Text result =
      TextConcat("ini-", DigitsText(stamp / 1000000, 8), "-", DigitsText(stamp % 1000000, 6));
  if (order.take > 1) result += TextConcat("-", std::to_string(order.take));
  return TextConcat(result, kSuffix);
}

std::int64_t StampOf(const pf::LocalTime& when) {
  return ((((std::int64_t{when.year} * 100 + when.month) * 100 + when.day) * 100 + when.hour) *
              100 +
          when.minute) *
             100 +
         when.second;
}

}  // namespace

Text BackupFileName(const pf::LocalTime& when, int take) {
  const auto two = [](int value) { return DigitsText(static_cast<std::uint64_t>(value), 2); };
  Text result = TextConcat("ini-", DigitsText(static_cast<std::uint64_t>(when.year), 4),
                           two(when.month), two(when.day), "-", two(when.hour), two(when.minute),
                           two(when.second));
  if (take > 1) result += TextConcat("-", std::to_string(take));
  return TextConcat(result, kSuffix);
}

std::optional<CopyOrder> OrderOfCopy(const Text& fileName) {
  std::string_view name(fileName);
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  // YYYYMMDD-HHMMSS, then "-" and a take of 2 or more without leading zeros.
  if (name.size() < 15 || name[8] != '-') return std::nullopt;
  const auto date = Digits(name.substr(0, 8));
  const auto time = Digits(name.substr(9, 6));
  if (!date || !time) return std::nullopt;
  int take = 1;
  if (name.size() > 15) {
    const std::string_view rest = name.substr(15);
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != '-' || rest[1] == '0')
      return std::nullopt;
    const auto number = Digits(rest.substr(1));
    if (!number || *number < 2 || *number > kMostTakes) return std::nullopt;
    take = static_cast<int>(*number);
  }
  return CopyOrder{*date * 1000000 + *time, take};
}

Text NextCopyName(const std::vector<Text>& fileNames, const pf::LocalTime& now) {
  std::optional<CopyOrder> newest;
  for (const Text& name : fileNames) {
    const std::optional<CopyOrder> order = OrderOfCopy(name);
    if (order && (!newest || *order > *newest)) newest = order;
  }
  if (!newest || StampOf(now) > newest->stamp) return BackupFileName(now, 1);
  // The clock is not past the newest copy: go on from it, so the names keep the order made.
  if (newest->take >= kMostTakes) return {};
  return NameOfOrder(CopyOrder{newest->stamp, newest->take + 1});
}

std::vector<Text> CopiesOldestFirst(const std::vector<Text>& fileNames) {
  std::vector<std::pair<CopyOrder, Text>> copies;
  for (const Text& name : fileNames) {
    if (const auto order = OrderOfCopy(name)) copies.emplace_back(*order, name);
  }
  std::sort(copies.begin(), copies.end());
  std::vector<Text> names;
  names.reserve(copies.size());
  for (auto& copy : copies) names.push_back(std::move(copy.second));
  return names;
}

std::vector<Text> CopiesToRemove(const std::vector<Text>& fileNames, int newestKept,
                                 const Text& justMade) {
  std::vector<Text> copies = CopiesOldestFirst(fileNames);
  const std::size_t kept = 1 + static_cast<std::size_t>(std::max(newestKept, 0));
  if (copies.size() <= kept) return {};
  // Between the first (kept for ever) and the newest that are kept; never the copy just made,
  // wherever its name puts it.
  std::vector<Text> removed(copies.begin() + 1, copies.end() - (kept - 1));
  std::erase(removed, justMade);
  return removed;
}

std::vector<KeptCopy> CopiesNewestFirst(const Text& folder) {
  const std::vector<Text> oldestFirst = CopiesOldestFirst(FileNames(folder));
  std::vector<KeptCopy> copies;
  copies.reserve(oldestFirst.size());
  for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
    copies.push_back(KeptCopy{*it, it + 1 == oldestFirst.rend()});
  }
  return copies;
}

namespace {

// Whether `name` is a temporary file that writing a copy leaves beside it when it is cut off:
// "<copy name>.zentravo-N.tmp".
bool IsLeftoverOfACopy(const Text& name) {
  const std::size_t at = name.find(".zentravo-");
  return at != Text::npos && name.ends_with(".tmp") && OrderOfCopy(name.substr(0, at)).has_value();
}

// What a copy is made of: bytes in memory, or a file too large to read whole (a damaged save
// over kLargestSaveBytes), copied a piece at a time. One of the two is set.
struct CopySource {
  const Bytes* bytes = nullptr;
  const Text* file = nullptr;
};

// Whether the copy at `path` holds exactly what `source` holds.
bool HoldsAlready(const Text& path, const CopySource& source) {
  return source.bytes ? FileHoldsExactly(path, *source.bytes)
                      : FilesHoldTheSame(path, *source.file).value_or(false);
}

// Writes what `source` holds as the copy at `path`.
bool WriteCopy(const Text& path, const CopySource& source) {
  if (source.bytes) return WriteWholeFile(path, *source.bytes) == WriteOutcome::kWritten;
  pf::IoError error = pf::IoError::kNone;
  return pf::CopyInPieces(pf::ExtendedLengthPath(*source.file), pf::ExtendedLengthPath(path),
                          &error);
}

// *keptAs (when given): the path of the copy that holds the bytes, the new one or the newest.
CopyOutcome KeepCopyIn(const Text& folder, const CopySource& source, const pf::LocalTime& now,
                       Text* keptAs = nullptr) {
  pf::IoError error = pf::IoError::kNone;
  if (folder.empty() || !pf::CreateFolders(folder, &error)) return CopyOutcome::kFailed;
  std::vector<Text> names = FileNames(folder);
  const std::vector<Text> copies = CopiesOldestFirst(names);
  if (!copies.empty() && HoldsAlready(Join(folder, copies.back()), source)) {
    if (keptAs) *keptAs = Join(folder, copies.back());
    return CopyOutcome::kSameAsNewest;
  }
  // The next name in the order made; one more take while something else has taken it (a folder
  // of that name, or a file the listing did not show).
  Text name;
  std::vector<Text> seen = names;
  for (int tries = 0; tries < kTakesTried && name.empty(); ++tries) {
    const Text candidate = NextCopyName(seen, now);
    if (candidate.empty()) break;
    if (!pf::PathExists(pf::ExtendedLengthPath(Join(folder, candidate)))) {
      name = candidate;
    } else {
      seen.push_back(candidate);
    }
  }
  if (name.empty() || !WriteCopy(Join(folder, name), source)) {
    return CopyOutcome::kFailed;
  }
  if (keptAs) *keptAs = Join(folder, name);
  seen.push_back(name);
  for (const Text& old : CopiesToRemove(seen, kNewestCopiesKept, name)) {
    pf::RemoveFile(pf::ExtendedLengthPath(Join(folder, old)));
  }
  for (const Text& leftover : names) {
    if (IsLeftoverOfACopy(leftover)) pf::RemoveFile(pf::ExtendedLengthPath(Join(folder, leftover)));
  }
  return CopyOutcome::kMade;
}

}  // namespace

CopyOutcome KeepCopy(const Text& folder, const Bytes& bytes, const pf::LocalTime& now) {
  try {
    return KeepCopyIn(folder, CopySource{.bytes = &bytes}, now);
  } catch (const std::bad_alloc&) {
    return CopyOutcome::kFailed;  // the save keeps its bytes: no copy, no write
  }
}

CopyOutcome KeepCopyOfFile(const Text& folder, const Text& file, const pf::LocalTime& now,
                           Text* keptAs) {
  try {
    return KeepCopyIn(folder, CopySource{.file = &file}, now, keptAs);
  } catch (const std::bad_alloc&) {
    return CopyOutcome::kFailed;
  }
}

}  // namespace zt
