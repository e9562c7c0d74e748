#include "save/backups.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "save/codec.h"

namespace zt {
namespace {

namespace pf = platform;

constexpr std::string_view kPrefix = "ini-";
constexpr std::string_view kSuffix = ".txt";
// More takes than this within one second means something else is wrong.
constexpr int kMostTakes = 1000;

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

Text BackupFolder(const Text& localAppData, const Text& slotName) {
  return TextConcat(localAppData, "\\", pf::Utf8ToGbk(kBackupsUnderAppData), "\\", slotName);
}

Text BackupFileName(const pf::LocalTime& when, int take) {
  char name[96];
  std::snprintf(name, sizeof name, "ini-%04d%02d%02d-%02d%02d%02d", when.year, when.month, when.day,
                when.hour, when.minute, when.second);
  Text result = name;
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
    if (rest.size() < 2 || rest[0] != '-' || rest[1] == '0') return std::nullopt;
    const auto number = Digits(rest.substr(1));
    if (!number || *number < 2 || *number > kMostTakes) return std::nullopt;
    take = static_cast<int>(*number);
  }
  return CopyOrder{*date * 1000000 + *time, take};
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

std::vector<Text> CopiesToRemove(const std::vector<Text>& fileNames, int newestKept) {
  std::vector<Text> copies = CopiesOldestFirst(fileNames);
  const std::size_t kept = 1 + static_cast<std::size_t>(std::max(newestKept, 0));
  if (copies.size() <= kept) return {};
  // Between the oldest (kept for ever) and the newest that are kept.
  return std::vector<Text>(copies.begin() + 1, copies.end() - (kept - 1));
}

CopyOutcome KeepCopy(const Text& folder, const Bytes& bytes, const pf::LocalTime& now) {
  pf::IoError error = pf::IoError::kNone;
  if (folder.empty() || !pf::CreateFolders(folder, &error)) return CopyOutcome::kFailed;
  std::vector<Text> names = FileNames(folder);
  const std::vector<Text> copies = CopiesOldestFirst(names);
  if (!copies.empty() && FileHoldsExactly(Join(folder, copies.back()), bytes)) {
    return CopyOutcome::kSameAsNewest;
  }
  // After the last take of the same second: retention removes the older takes, and a number used
  // again would sort the new copy among the old ones.
  int firstTake = 1;
  const std::optional<CopyOrder> order = OrderOfCopy(BackupFileName(now, 1));
  for (const Text& copy : copies) {
    const std::optional<CopyOrder> other = OrderOfCopy(copy);
    if (order && other && other->stamp == order->stamp)
      firstTake = std::max(firstTake, other->take + 1);
  }
  Text name;
  for (int take = firstTake; take <= kMostTakes && name.empty(); ++take) {
    const Text candidate = BackupFileName(now, take);
    if (!pf::PathExists(pf::ExtendedLengthPath(Join(folder, candidate)))) name = candidate;
  }
  if (name.empty() || !WriteWholeFile(Join(folder, name), bytes)) return CopyOutcome::kFailed;
  names.push_back(name);
  for (const Text& old : CopiesToRemove(names)) {
    // Not the copy just made, even when a clock set back has put it among the old ones.
    if (old != name) pf::RemoveFile(pf::ExtendedLengthPath(Join(folder, old)));
  }
  return CopyOutcome::kMade;
}

}  // namespace zt
