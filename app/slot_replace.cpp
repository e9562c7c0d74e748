#include "app/slot_replace.h"

#include "app/guard.h"
#include "app/handlers.h"
#include "app/slot_boxes.h"
#include "app/slot_records.h"
#include "platform/platform.h"
#include "save/backups.h"
#include "save/codec.h"
#include "save/locations.h"

namespace zt {
namespace {

// Step 2 for the file at `path`; *keptAs is the copy that holds it when it is too large to read.
CopyOutcome KeepCopyOfCurrent(const SlotReplace& replace, const Text& path, Text* keptAs) {
  const std::optional<Text> appData = platform::LocalAppDataFolder();
  if (!appData) return CopyOutcome::kFailed;
  if (replace.now) {
    return KeepCopyOfSlot(*appData, replace.slotName, *replace.now, platform::LocalNow());
  }
  const std::optional<Text> folder = MakeCopyFolder(*appData, replace.slotName);
  return folder ? KeepCopyOfFile(*folder, path, platform::LocalNow(), keptAs)
                : CopyOutcome::kFailed;
}

}  // namespace

ReplaceOutcome ReplaceSlotFile(Window& window, SlotReplace replace,
                               const std::function<Bytes()>& newBytes) {
  if (GameIsRunning()) return ReplaceOutcome::kGameRunning;
  const Text path = SlotFilePath(replace.slotName);
  const BytesHash kept = HashOfBytes(replace.now.value_or(Bytes()));
  Text copy;  // the copy of a file too large to read whole
  if (replace.now || replace.tooLarge) {
    if (KeepCopyOfCurrent(replace, path, &copy) == CopyOutcome::kFailed) {
      return ReplaceOutcome::kBackupFailed;
    }
    replace.now.reset();  // a save may be tens of megabytes
  }
  platform::IoError error = platform::IoError::kNone;
  if (replace.makeFolder &&
      !platform::CreateFolders(SlotFolderPath(replace.slotName), &error)) {
    return ReplaceOutcome::kFolderFailed;
  }
  const Bytes written = newBytes();
  // Keeping the copy took a while: a save landing meanwhile has no copy, and is not replaced.
  const WriteOutcome outcome = replace.tooLarge
                                   ? WriteWholeFileIfSameAs(path, written, copy)
                                   : WriteWholeFile(path, written, [&kept](const Bytes& onDisk) {
                                       return HashOfBytes(onDisk) == kept;
                                     });
  switch (outcome) {
    case WriteOutcome::kWritten: break;
    case WriteOutcome::kChangedMeanwhile: return ReplaceOutcome::kChangedMeanwhile;
    case WriteOutcome::kHardLinked: return ReplaceOutcome::kHardLinked;
    case WriteOutcome::kFailed: return ReplaceOutcome::kWriteFailed;
  }
  RecordWrite(path, HashOfBytes(written));
  for (Control box : kSlotBoxes) {
    if (window.IsChecked(box) && window.GetCaption(box) == replace.slotName) {
      ShowSlotText(window, path, written);
    }
  }
  return ReplaceOutcome::kReplaced;
}

}  // namespace zt
