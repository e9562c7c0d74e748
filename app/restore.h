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

// Whether the slot's folder is still under the save root (a restore makes it again when not).
bool SlotFolderExists(const Text& slotName);

// The Yes/No question asked before a restore: which slot, which copy, that the current save is
// kept first, and, when the slot's folder is gone, that it will be made again.
Text RestoreQuestion(const RestoreRequest& request, bool folderMissing);

enum class RestoreOutcome {
  kRestored,          // the slot file holds the copy's bytes
  kGameRunning,       // the game runs: nothing was written
  kCopyUnreadable,    // the chosen copy could not be read: nothing was written
  kBackupFailed,      // the current file could not be kept as a copy: nothing was written
  kFolderFailed,      // the slot's folder could not be made again: nothing was written
  kChangedMeanwhile,  // the slot file changed after its copy was kept: it keeps those bytes
  kHardLinked,        // the slot file has other names: nothing was written
  kWriteFailed,       // the replace failed: the slot file keeps its bytes
};

// Restores a copy over the slot file, once the player has said yes to RestoreQuestion:
//   1. the game must not run (GameIsRunning, as a press looks for it);
//   2. the copy is read whole (before step 3, whose retention may remove it);
//   3. the slot file as it is now is kept as a copy, with the rules of every press;
//   4. a missing slot folder is made again;
//   5. the copy's bytes replace the slot file whole, with the current time as its modification
//      time (a file put back with an old time can lose to Steam Cloud's copy), unless the file
//      changed after step 3 or has other names (hard links);
//   6. the editor records them as its own last write to that slot, so the next press goes on;
//      a slot box that is ticked for that slot loads it again.
// Every outcome is said to the player in a message box; a failure names the step.
RestoreOutcome RestoreCopy(Window& window, const RestoreRequest& request);

}  // namespace zt
