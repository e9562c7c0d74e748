#include "app/restore.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "app/messages.h"
#include "app/slot_boxes.h"
#include "app/slot_replace.h"
#include "platform/platform.h"
#include "save/codec.h"
#include "save/locations.h"

namespace zt {
namespace {

namespace pf = platform;

RestoreOutcome Say(Window& window, RestoreOutcome outcome, std::string_view message) {
  window.ShowMessage(Message(message));
  return outcome;
}

}  // namespace

Text RestoreQuestion(const RestoreRequest& request, bool folderMissing) {
  Text question = TextConcat(Message(kRestoreQuestionStart), request.madeAt,
                             Message(kRestoreQuestionSlot), request.slotName,
                             Message(kRestoreQuestionEnd));
  if (folderMissing) {
    question += TextConcat(Message(kRestoreFolderGoneStart), request.slotName,
                           Message(kRestoreFolderGoneEnd));
  } else {
    question += Message(kRestoreKeepsCurrentNote);
  }
  question += Message(kRestoreCloseGameNote);
  return question;
}

namespace {

// The slot folders under the save root, as "查找公司名" counts them.
Int SlotFolderCount() {
  TextArray names;
  return ListSubfolders(SaveRoot(), names);
}

// What the player is told after the guarded replace of a restore.
std::string_view MessageOfRestore(ReplaceOutcome outcome) {
  switch (outcome) {
    case ReplaceOutcome::kReplaced: return kRestoredMessage;
    case ReplaceOutcome::kGameRunning: return kGameRunningMessage;
    case ReplaceOutcome::kBackupFailed: return kBackupFailedMessage;
    case ReplaceOutcome::kFolderFailed: return kRestoreFolderFailedMessage;
    case ReplaceOutcome::kChangedMeanwhile: return kRestoreChangedMeanwhileMessage;
    case ReplaceOutcome::kHardLinked: return kHardLinkedMessage;
    case ReplaceOutcome::kWriteFailed: break;
  }
  return kRestoreWriteFailedMessage;
}

RestoreOutcome OutcomeOfRestore(ReplaceOutcome outcome) {
  switch (outcome) {
    case ReplaceOutcome::kReplaced: return RestoreOutcome::kRestored;
    case ReplaceOutcome::kGameRunning: return RestoreOutcome::kGameRunning;
    case ReplaceOutcome::kBackupFailed: return RestoreOutcome::kBackupFailed;
    case ReplaceOutcome::kFolderFailed: return RestoreOutcome::kFolderFailed;
    case ReplaceOutcome::kChangedMeanwhile: return RestoreOutcome::kChangedMeanwhile;
    case ReplaceOutcome::kHardLinked: return RestoreOutcome::kHardLinked;
    case ReplaceOutcome::kWriteFailed: break;
  }
  return RestoreOutcome::kWriteFailed;
}

}  // namespace

std::optional<RestoreOutcome> RefusalOfSlotFolder(Window& window, const Text& slotName,
                                                  bool* folderMissing) {
  const NameState folder = StateOfName(SaveRoot(), slotName);
  if (folder == NameState::kTaken) {
    return Say(window, RestoreOutcome::kNameTaken, kRestoreNameTakenMessage);
  }
  if (folder == NameState::kUnknown) {  // the save root could not be listed
    return Say(window, RestoreOutcome::kWriteFailed, kRestoreWriteFailedMessage);
  }
  if (folder == NameState::kMissing &&
      SlotFolderCount() >= static_cast<Int>(kSlotBoxes.size())) {
    return Say(window, RestoreOutcome::kTooManySlots, kRestoreTooManySlotsMessage);
  }
  *folderMissing = folder == NameState::kMissing;
  return std::nullopt;
}

RestoreOutcome RestoreCopy(Window& window, const RestoreRequest& request) {
  // Read before the current file is kept: retention may remove the chosen copy to make room.
  pf::IoError error = pf::IoError::kNone;
  std::optional<Bytes> restored = ReadWholeFileOrWhy(request.copyPath, &error);
  if (!restored) {
    return Say(window, RestoreOutcome::kCopyUnreadable, kRestoreCopyUnreadableMessage);
  }
  bool folderMissing = false;
  if (const auto refused = RefusalOfSlotFolder(window, request.slotName, &folderMissing)) {
    return *refused;
  }
  // The save as it is now becomes a copy, so that this restore can be undone by another. Only a
  // slot file that is not there at all has nothing to keep; one that cannot be read stops here.
  // One too large to read whole (a damaged save) is kept from the disk a piece at a time.
  std::optional<Bytes> current;
  bool tooLarge = false;
  if (!folderMissing) {
    current = ReadWholeFileOrWhy(SlotFilePath(request.slotName), &error, &tooLarge);
    if (!current && error != pf::IoError::kNotFound && !tooLarge) {
      return Say(window, RestoreOutcome::kBackupFailed, kBackupFailedMessage);
    }
  }
  const ReplaceOutcome outcome = ReplaceSlotFile(
      window, SlotReplace{request.slotName, std::move(current), folderMissing, tooLarge},
      [&restored] { return std::move(*restored); });
  return Say(window, OutcomeOfRestore(outcome), MessageOfRestore(outcome));
}

}  // namespace zt
