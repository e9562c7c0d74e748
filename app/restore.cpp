#include "app/restore.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "app/handlers.h"
#include "app/messages.h"
#include "app/slot_boxes.h"
#include "app/slot_records.h"
#include "platform/platform.h"
#include "save/codec.h"
#include "save/locations.h"

namespace zt {
namespace {

namespace pf = platform;

constexpr std::string_view kSlotFileName = "\\ini.txt";
// The slot's folder under the save root (the slot file path without "\ini.txt").
Text SlotFolder(const Text& slotName) {
  const Text path = SlotFilePath(slotName);
  return TextLeft(path, TextLength(path) - static_cast<Int>(kSlotFileName.size()));
}

RestoreOutcome Say(Window& window, RestoreOutcome outcome, std::string_view message) {
  window.ShowMessage(Message(message));
  return outcome;
}

}  // namespace

bool SlotFolderExists(const Text& slotName) {
  return pf::PathExists(pf::ExtendedLengthPath(SlotFolder(slotName)));
}

Text RestoreQuestion(const RestoreRequest& request, bool folderMissing) {
  Text question =
      TextConcat(pf::Utf8ToGbk("用 "), request.madeAt, pf::Utf8ToGbk(" 的备份替换存档“"),
                 request.slotName, pf::Utf8ToGbk("”吗？\r\n\r\n"));
  if (folderMissing) {
    question +=
        TextConcat(pf::Utf8ToGbk("存档文件夹“"), request.slotName,
                   pf::Utf8ToGbk("”已经不存在，恢复时会重新创建它和其中的 ini.txt。\r\n\r\n"));
  } else {
    question += pf::Utf8ToGbk("替换前会先把现在的存档备份一份，需要时可以再把它恢复回来。\r\n\r\n");
  }
  question += pf::Utf8ToGbk("请先关闭游戏。");
  return question;
}

RestoreOutcome RestoreCopy(Window& window, const RestoreRequest& request) {
  if (GameIsRunning()) {
    return Say(window, RestoreOutcome::kGameRunning, kGameRunningMessage);
  }
  // Read before the current file is kept: retention may remove the chosen copy to make room.
  pf::IoError error = pf::IoError::kNone;
  const std::optional<Bytes> restored = ReadWholeFileOrWhy(request.copyPath, &error);
  if (!restored) {
    return Say(window, RestoreOutcome::kCopyUnreadable, kRestoreCopyUnreadableMessage);
  }
  const Text path = SlotFilePath(request.slotName);
  // The save as it is now becomes a copy, so that this restore can be undone by another. Only a
  // slot file that is not there at all has nothing to keep; one that cannot be read stops here.
  const std::optional<Bytes> current = ReadWholeFileOrWhy(path, &error);
  if (current || error != pf::IoError::kNotFound) {
    const std::optional<Text> appData = pf::LocalAppDataFolder();
    if (!current || !appData ||
        KeepCopy(BackupFolder(*appData, request.slotName), *current, pf::LocalNow()) ==
            CopyOutcome::kFailed) {
      return Say(window, RestoreOutcome::kBackupFailed, kBackupFailedMessage);
    }
  }
  if (!SlotFolderExists(request.slotName) &&
      !pf::CreateFolders(SlotFolder(request.slotName), &error)) {
    return Say(window, RestoreOutcome::kFolderFailed, kRestoreFolderFailedMessage);
  }
  // A new file takes the slot file's place, so its modification time is now. Keeping the copy
  // took a while: a save the game or a sync wrote meanwhile has no copy, and is not replaced.
  const BytesHash kept = HashOfBytes(current.value_or(Bytes()));
  switch (WriteWholeFile(path, *restored,
                         [&kept](const Bytes& now) { return HashOfBytes(now) == kept; })) {
    case WriteOutcome::kWritten: break;
    case WriteOutcome::kChangedMeanwhile:
      return Say(window, RestoreOutcome::kChangedMeanwhile, kRestoreChangedMeanwhileMessage);
    case WriteOutcome::kHardLinked:
      return Say(window, RestoreOutcome::kHardLinked, kHardLinkedMessage);
    case WriteOutcome::kFailed:
      return Say(window, RestoreOutcome::kWriteFailed, kRestoreWriteFailedMessage);
  }
  RecordWrite(path, HashOfBytes(*restored));
  for (Control box : kSlotBoxes) {
    if (window.IsChecked(box) && window.GetCaption(box) == request.slotName) LoadSlot(window, box);
  }
  return Say(window, RestoreOutcome::kRestored, kRestoredMessage);
}

}  // namespace zt
