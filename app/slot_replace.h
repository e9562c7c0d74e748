// The one way the editor replaces a slot file, for a press and for a restore alike:
//   1. the game must not run (GameIsRunning): the running game would write its own state back;
//   2. the bytes the file holds now are kept as a copy in the slot's copy folder, with the rules
//      of every copy (none when there is no file to keep); a file too large to read whole is
//      copied from the disk a piece at a time;
//   3. a restore into a slot whose folder is gone makes the folder again;
//   4. the new bytes take the file's place whole, unless it no longer holds the bytes of step 2
//      (the game or a sync wrote it while the copy was kept: those bytes have no copy) or it has
//      other names (hard links); a file too large to read whole is compared with its copy a
//      piece at a time;
//   5. they are recorded as the editor's own last write to the file, and a ticked slot box that
//      names the slot shows them, as a load of the file would.
// Any failed step leaves the file with its bytes and takes no later step.
#pragma once

#include <functional>
#include <optional>

#include "app/window.h"
#include "text/text.h"

namespace zt {

enum class ReplaceOutcome {
  kReplaced,          // the file holds the new bytes
  kGameRunning,       // the game runs: nothing was written
  kBackupFailed,      // no copy of the bytes there now could be kept: nothing was written
  kFolderFailed,      // the slot's folder could not be made again: nothing was written
  kChangedMeanwhile,  // the file changed after its copy was kept: it keeps those bytes
  kHardLinked,        // the file has other names: nothing was written
  kWriteFailed,       // the replace failed: the file keeps its bytes
};

struct SlotReplace {
  Text slotName;
  // What the slot file holds now, as the caller read and checked it; nullopt when there is no
  // file (nothing to keep, and the file must still be missing at the replace).
  std::optional<Bytes> now;
  bool makeFolder = false;  // the slot's folder is missing: step 3
  // The file is there but too large to read whole (a damaged save over kLargestSaveBytes; `now`
  // is nullopt): it is kept as a copy and checked without ever lying in memory whole.
  bool tooLarge = false;
};

// Steps 1 to 5 for the slot's file. `newBytes` gives the bytes to write once the copy is kept
// (the press patches the points there); `replace.now` is let go before it is called.
ReplaceOutcome ReplaceSlotFile(Window& window, SlotReplace replace,
                               const std::function<Bytes()>& newBytes);

}  // namespace zt
