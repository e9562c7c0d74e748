// The copies the editor keeps of a slot file before it replaces it: a way back for every save.
//
// Each slot has a folder of copies in the user's local application data folder, never under the
// game's save root (any folder there would show up as a slot):
//   <local app data>\Zentravo修改器\备份\<slot name>\ini-YYYYMMDD-HHMMSS.txt
// named by the local date and time the copy was made, with "-2", "-3", ... before ".txt" when that
// name is taken. A copy is whole or absent: it is written like the save itself, through a
// temporary file beside it, flushed, then renamed.
//
// Retention per slot: the first copy (the oldest by its name: the save as it was before the
// first edit) is never removed; of the others the 20 newest are kept. A copy byte for byte the
// same as the newest one kept is not made again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "text/text.h"

namespace zt {

// How many copies besides the first one a slot keeps.
inline constexpr int kNewestCopiesKept = 20;

// "Zentravo修改器\备份" in UTF-8: the folder of every slot's copies, under the local application
// data folder.
inline constexpr std::string_view kBackupsUnderAppData = "Zentravo修改器\\备份";

// <localAppData>\Zentravo修改器\备份\<slotName> (code page 936).
Text BackupFolder(const Text& localAppData, const Text& slotName);

// "ini-20261213-014502.txt" for the first take of that second, "ini-20261213-014502-2.txt" for
// the second (take 2), and so on.
Text BackupFileName(const platform::LocalTime& when, int take);

// Where a copy's name puts it among the others: its date and time as YYYYMMDDHHMMSS, then its
// take. nullopt for every name BackupFileName cannot give (other files are never touched).
struct CopyOrder {
  std::int64_t stamp;
  int take;
  friend auto operator<=>(const CopyOrder&, const CopyOrder&) = default;
};
std::optional<CopyOrder> OrderOfCopy(const Text& fileName);

// The copies among `fileNames`, oldest first; other names are left out.
std::vector<Text> CopiesOldestFirst(const std::vector<Text>& fileNames);

// Which of `fileNames` retention removes: every copy except the oldest and the `newestKept`
// newest others. Other names are never among them. Oldest first.
std::vector<Text> CopiesToRemove(const std::vector<Text>& fileNames,
                                 int newestKept = kNewestCopiesKept);

enum class CopyOutcome {
  kMade,          // a new copy holds the bytes
  kSameAsNewest,  // the newest copy already holds exactly these bytes: no new one
  kFailed,        // no copy: the folder could not be made, or a step of writing failed
};

// Keeps a copy of `bytes` in `folder` (made with its parents when missing), named after `now`,
// then removes what retention lets go (a copy that cannot be removed stays; that is no failure).
// On kFailed no temporary file is left and the copies there before are as they were.
CopyOutcome KeepCopy(const Text& folder, const Bytes& bytes, const platform::LocalTime& now);

}  // namespace zt
