// Putting a kept copy of a slot file back (the "恢复备份" dialog): which slots have copies, a
// slot's copies with the money and points each one holds, and the restore itself, which is a
// write like a press: the game must not run, the file as it is now is kept as a copy first, and
// the copy's bytes go in whole or not at all.
//
// Nothing here knows the dialog: it reaches the main window only through the control interface
// (a restore reloads a ticked slot and says how it went).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/guard.h"
#include "app/window.h"
#include "save/backups.h"
#include "text/text.h"

namespace zt {

// A slot that has a folder of copies: its name as the folder says, and the folder.
struct CopiedSlot {
  Text name;
  Text folder;
  std::optional<CopyOrder> newest;  // where its newest copy stands; nullopt: no copy in it
};

// Every folder under <local app data>\Zentravo修改器\备份, the slots of the four boxes or not:
// the slot whose newest copy was made last comes first (so the first row is the save changed
// last), then by name; folders without a copy last. Empty when there is no such folder.
std::vector<CopiedSlot> SlotsWithCopies();

// One copy of a slot file.
struct CopyRow {
  Text path;          // the copy file
  Text madeAt;        // "2026-12-13 14:05:09", from its name
  std::int64_t size;  // in bytes; -1 when the copy cannot be opened
  bool first;         // the slot's first copy: the save as it was before the first change
};

// The copies in `folder`, newest first; the last one is the first copy ever made (first = true).
// Opens each copy only to learn its size.
std::vector<CopyRow> ListCopies(const Text& folder);

// The money and the points a copy holds, read by the field rules, without the line break that
// ends them.
struct CopyValues {
  bool readable = false;  // false: the copy could not be read; the values are empty
  Text money;
  Text points;
};
// Reads and decodes as much of the copy as the two fields need (all of it when one is missing):
// for a large one this may take a while, and it touches nothing but that file, so any thread may
// call it.
CopyValues ReadCopyValues(const Text& copyPath);

// MoneyField and PointsField of the whole decoded save, from the first bytes of it (`whole`: all
// of them): nullopt when those bytes do not settle both fields and more must be read. A
// character cut off at the end of `start` is left out.
std::optional<std::pair<Text, Text>> FieldsOfStart(std::string_view start, bool whole);

// "2026-12-13 14:05:09" for a copy made at that second.
Text CopyTimeText(const CopyOrder& order);
// A file size as the list shows it: "512 字节", "12 KB", "1.5 MB".
Text SizeText(std::int64_t bytes);

// What a restore puts where.
struct RestoreRequest {
  Text slotName;  // the slot whose ini.txt is replaced
  Text copyPath;  // the copy put in its place
  Text madeAt;    // when that copy was made, as the list shows it
};

// Whether the slot's own folder is still under the save root, found by its exact name in a
// listing (a restore makes it again when nothing else answers to the name).
bool SlotFolderExists(const Text& slotName);

// The Yes/No question asked before a restore: which slot, which copy, that the current save is
// kept first, and, when the slot's folder is gone, that it will be made again.
Text RestoreQuestion(const RestoreRequest& request, bool folderMissing);

enum class RestoreOutcome {
  kRestored,          // the slot file holds the copy's bytes
  kGameRunning,       // the game runs: nothing was written
  kCopyUnreadable,    // the chosen copy could not be read: nothing was written
  kBackupFailed,      // the current file could not be kept as a copy: nothing was written
  kNameTaken,         // the slot's folder is gone and another folder answers to its name
                      // (letter case, an 8.3 short name): nothing was written
  kTooManySlots,      // the slot's folder is gone and making it would leave more than four slot
                      // folders: nothing was written
  kFolderFailed,      // the slot's folder could not be made again: nothing was written
  kChangedMeanwhile,  // the slot file changed after its copy was kept: it keeps those bytes
  kHardLinked,        // the slot file has other names: nothing was written
  kWriteFailed,       // the replace failed: the slot file keeps its bytes
};

// Restores a copy over the slot file, once the player has said yes to RestoreQuestion:
//   1. the copy is read whole (before its retention may remove it);
//   2. the slot's folder is looked for by its exact name: when it is gone, the restore is
//      refused if another folder answers to the name, or if making it again would leave more
//      than four slot folders (the editor lists no more);
//   3. the slot file as it is now is read; one that is there but cannot be read is refused;
//   4. the guarded replace (ReplaceSlotFile, as a press makes it): the game must not run, the
//      file as it is now is kept as a copy, a missing folder is made again, the copy's bytes
//      replace the file whole with the current time as its modification time (a file put back
//      with an old time can lose to Steam Cloud's copy) unless the file changed meanwhile or has
//      other names; they are recorded as the editor's own write, and a slot box that is ticked
//      for that slot shows them.
// Every outcome is said to the player in a message box; a failure names the step.
RestoreOutcome RestoreCopy(Window& window, const RestoreRequest& request);

}  // namespace zt
