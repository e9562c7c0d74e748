// Putting a kept copy of a slot file back (the "恢复备份" dialog; its lists are
// app/restore_list.h): the restore itself, which is a write like a press: the game must not run,
// the file as it is now is kept as a copy first, and the copy's bytes go in whole or not at all.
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

// What a restore puts where.
struct RestoreRequest {
  Text slotName;  // the slot whose ini.txt is replaced
  Text copyPath;  // the copy put in its place
  Text madeAt;    // when that copy was made, as the list shows it
};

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

// The refusals the slot's folder gives a restore (step 2 of RestoreCopy), said in a message box
// as RestoreCopy says them: kNameTaken, kTooManySlots, and kWriteFailed when the save root cannot
// be listed. nullopt when the restore may go on; *folderMissing then says whether the folder is
// gone (RestoreQuestion's note). The dialog asks this before its question.
std::optional<RestoreOutcome> RefusalOfSlotFolder(Window& window, const Text& slotName,
                                                  bool* folderMissing);

// Restores a copy over the slot file, once the player has said yes to RestoreQuestion:
//   1. the copy is read whole (before its retention may remove it);
//   2. the slot's folder is looked for by its exact name: when it is gone, the restore is
//      refused if another folder answers to the name, or if making it again would leave more
//      than four slot folders (the editor lists no more);
//   3. the slot file as it is now is read; one that is there but cannot be read is refused
//      (one too large to read whole, a damaged save, is kept from the disk a piece at a time);
//   4. the guarded replace (ReplaceSlotFile, as a press makes it): the game must not run, the
//      file as it is now is kept as a copy, a missing folder is made again, the copy's bytes
//      replace the file whole with the current time as its modification time (a file put back
//      with an old time can lose to Steam Cloud's copy) unless the file changed meanwhile or has
//      other names; they are recorded as the editor's own write, and a slot box that is ticked
//      for that slot shows them.
// Every outcome is said to the player in a message box; a failure names the step.
RestoreOutcome RestoreCopy(Window& window, const RestoreRequest& request);

}  // namespace zt
