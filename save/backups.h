// The copies the editor keeps of a slot file before it replaces it: a way back for every save.
//
// Each slot has a folder of copies in the user's local application data folder, never under the
// game's save root (any folder there would show up as a slot):
//   <local app data>\Zentravo修改器\备份\<copy folder>\ini-YYYYMMDD-HHMMSS.txt
// The copy folder is named after the slot (CopyFolderName): the slot's name itself when it has
// no capital letter, else the name followed by "~" and where its capitals stand ("Nova~1"), so
// that slots whose names differ only in letter case ("nova", "Nova": Wine, Proton and Windows
// folders marked case-sensitive keep both) never share a folder on a file system that ignores
// letter case. A name that would pass the file system's 255 (UTF-8 bytes on a Linux disk, UTF-16
// units on NTFS) is cut and ends in "~#" and a short hash of the slot's name, and the folder
// holds the whole name in a file. A folder is found and made by its exact name in a listing of
// the folder of copies: when the name leads to another entry (one whose name differs in letter
// case only, or whose 8.3 short name it is), the slot takes the next shortened name instead.
// A copy is named by the local date and time it was made, with "-2", "-3", ...
// before ".txt" for later takes of the same name. A copy is whole or absent: it is written like
// the save itself, through a temporary file beside it, flushed, then renamed.
//
// The names sort in the order the copies were made, whatever the clock says: when the clock
// shows a time that is not after the newest copy's (set back by hand, a dead clock battery, the
// autumn hour), the new copy takes the newest copy's date and time with the next take.
//
// Retention per slot: the first copy (the save as it was before the first edit; the first by
// name) is never removed, nor the copy just made; of the others the 20 newest are kept. A copy
// byte for byte the same as the newest one is not made again.
#pragma once

#include <cstddef>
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

// <localAppData>\Zentravo修改器\备份 (code page 936): the folder of every slot's copy folder.
Text BackupsRoot(const Text& localAppData);

// <localAppData>\Zentravo修改器\备份\<CopyFolderName(slotName)> (code page 936): the slot's
// copy folder unless another entry takes that name (MakeCopyFolder says which it is).
Text BackupFolder(const Text& localAppData, const Text& slotName);

// The longest folder name, in UTF-8 bytes (ext4 and the other Linux disks count bytes; NTFS counts
// UTF-16 units, never more).
inline constexpr std::size_t kLongestFolderName = 255;

// The name of a slot's copy folder: the slot's name as it is when no character of it has a
// capital form (A to Z, and the full-width Latin, Greek, Cyrillic capitals and capital Roman
// numerals of code page 936), else the name, "~" and the positions of those characters (the
// first character is 1) joined by ".": "Nova" -> "Nova~1", "NoVa" -> "NoVa~1.3", "星河" -> "星河".
// A name that already ends in "~" and such a list, or like a shortened name (below), is marked
// too ("a~1" -> "a~1~"), so every slot name gives its own folder name, also ignoring letter
// case. A name longer than kLongestFolderName becomes CopyFolderName(slotName, 1).
Text CopyFolderName(const Text& slotName);
// A shortened name, taken when the one before is too long or taken by another entry: the slot's
// name cut to leave room, "~#" and eight hexadecimal digits of the name and the take
// ("星…星~#0c3f9a21"). Names ending like one are marked in CopyFolderName, so the two never meet.
Text CopyFolderName(const Text& slotName, int take);

// The slot name a copy folder's name stands for (the inverse of CopyFolderName); nullopt for a
// name CopyFolderName never gives, and for every shortened name (ListCopyFolders reads those).
std::optional<Text> SlotNameOfCopyFolder(const Text& folderName);

// The slot's copy folder, made when missing (with the folders above it): CopyFolderName(slotName)
// when a folder of exactly that name is there or nothing answers to it, else the first shortened
// name that is the slot's own or free. nullopt when none could be made.
std::optional<Text> MakeCopyFolder(const Text& localAppData, const Text& slotName);

// A slot's copy folder under BackupsRoot, found by listing it; a shortened name is read back
// from the file in the folder that holds the whole name.
struct CopyFolder {
  Text folderName;  // the folder's own name
  Text slotName;    // the slot's name as the folder says
  // False for a folder named before copy folders told letter case apart (its name is not one
  // CopyFolderName gives): its copies are of the slot named so, or of one whose name differs
  // from it only in letter case. False also for a shortened name whose file of the whole name
  // is gone or names another slot: slotName is then the folder's own name.
  bool exactName;
};
// Every slot's copy folder under <localAppData>\Zentravo修改器\备份, ordered by folder name;
// empty when there is none or the folder cannot be listed.
std::vector<CopyFolder> ListCopyFolders(const Text& localAppData);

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

// The name for a copy made at `now` beside `fileNames`: BackupFileName(now, 1) when now is after
// every copy there; else the newest copy's date and time with its take + 1. So the new copy is
// always the newest by name.
Text NextCopyName(const std::vector<Text>& fileNames, const platform::LocalTime& now);

// The copies among `fileNames`, oldest first (the order they were made); other names are left
// out.
std::vector<Text> CopiesOldestFirst(const std::vector<Text>& fileNames);

// Which of `fileNames` retention removes: every copy except the first and the `newestKept`
// newest others, and never `justMade`. Other names are never among them. Oldest first.
std::vector<Text> CopiesToRemove(const std::vector<Text>& fileNames,
                                 int newestKept = kNewestCopiesKept, const Text& justMade = {});

// A copy in a slot's copy folder.
struct KeptCopy {
  Text fileName;  // "ini-20261213-014502.txt", in the folder
  bool first;     // the first copy: the save as it was before the editor first changed it
};
// The copies in `folder` (a BackupFolder), newest (made last) first; empty when there are none
// or the folder cannot be listed.
std::vector<KeptCopy> CopiesNewestFirst(const Text& folder);

enum class CopyOutcome {
  kMade,          // a new copy holds the bytes
  kSameAsNewest,  // the newest copy already holds exactly these bytes: no new one
  kFailed,        // no copy: the folder could not be made, or a step of writing failed
};

// Keeps a copy of `bytes` in `folder` (made with its parents when missing), named as
// NextCopyName says, then removes what retention lets go (a copy that cannot be removed stays;
// that is no failure) and temporary files that an earlier copy cut off left behind. On kFailed
// no temporary file is left and the copies there before are as they were. Never throws.
[[nodiscard]] CopyOutcome KeepCopy(const Text& folder, const Bytes& bytes,
                                   const platform::LocalTime& now);

// KeepCopy for a save too large to read whole (a damaged one over kLargestSaveBytes): the copy is
// made from the file at `file` a piece at a time (platform::CopyInPieces), and compared with the
// newest copy likewise, so it never lies in memory whole. kFailed also when `file` cannot be read.
// Unless kFailed, *keptAs (when given) is the path of the copy that holds the file's bytes: the
// one made, or the newest with kSameAsNewest.
[[nodiscard]] CopyOutcome KeepCopyOfFile(const Text& folder, const Text& file,
                                         const platform::LocalTime& now, Text* keptAs = nullptr);

// KeepCopy in the slot's copy folder (MakeCopyFolder); kFailed when that cannot be made.
[[nodiscard]] CopyOutcome KeepCopyOfSlot(const Text& localAppData, const Text& slotName,
                                         const Bytes& bytes, const platform::LocalTime& now);

}  // namespace zt
