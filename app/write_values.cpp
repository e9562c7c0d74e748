// "修改金钱和点数" (the write button): writes the typed money and points into the ticked slots'
// files.
//
// One slot box's part of a press, in named steps:
//   PatchMoney         the loaded text with the new money, into the patch box; refused when a
//                      typed value has no place in the save or its field runs over several lines
//   (a one-second wait in which other handlers, this one included, may run)
//   RefusalOfFields    the points as the points box shows them now, looked at again
//   ReadBackForRewriting  the slot file as it is now, refused when a rewrite would lose bytes
//   ChoosePatchBase    the money-patched text to go on from, after a press nested in the wait
//   WritesOverKnownBytes  refused when the file changed behind the editor's back since the load
//   GameIsRunning      refused while the game runs
//   KeepCopyOf         a copy of the file as it is now, kept before it is replaced (or refused)
//   PatchPoints        the new points into it, into the patch box; then the atomic write
//   ShowSlotText       what was written becomes the loaded text, so the next press goes on from it
// A save may be tens of megabytes: each step's copies of the text end with the step.
#include <optional>
#include <utility>

#include "app/guard.h"
#include "app/handlers.h"
#include "app/messages.h"
#include "app/slot_boxes.h"
#include "app/slot_records.h"
#include "platform/platform.h"
#include "save/backups.h"
#include "save/codec.h"
#include "save/locations.h"

namespace zt {

namespace {

// The field replacement, skipped when either value is empty: an empty shown value would put the
// new value in front of the old one, an empty new value would leave the key without a value.
Text ReplaceIfBothGiven(const Text& text, std::string_view key, const Text& shown,
                        const Text& typed) {
  if (shown.empty() || typed.empty()) return text;
  return ReplaceField(text, Text(key), shown, typed);
}

// Whether writing a text decoded from `bytes` back would give the same bytes: false when the file
// holds what code page 936 cannot write, invalid UTF-8 or a zero byte. A leading byte-order mark
// is put back, so it does not count.
bool SurvivesRewriting(const Bytes& bytes) {
  return EncodeSaveText(DecodeSaveText(bytes), HasByteOrderMark(bytes)) == bytes;
}

// Whether a shown value runs over several lines: a line break before its last one. The field
// rules take everything up to the right marker, so a manager whose EX is not 15 followed by one
// whose is gives a points field that spans every line in between; replacing it would delete them.
bool SpansLines(std::string_view shown) {
  if (shown.ends_with("\r\n")) {
    shown.remove_suffix(2);
  } else if (shown.ends_with('\n') || shown.ends_with('\r')) {
    shown.remove_suffix(1);
  }
  return shown.find_first_of("\r\n") != std::string_view::npos;
}

// Why the typed values cannot go into the loaded text as the shown boxes stand now (the message
// to show), or nullopt. A value typed for a field the save lacks (its shown box is empty) would
// be confirmed without being written; a field over several lines would take other lines with it.
// An empty typed box asks for nothing. `withMoney` false: the points only (the money is in).
std::optional<std::string_view> RefusalOfFields(Window& window, bool withMoney) {
  const Text typedMoney = withMoney ? window.GetContent(Control::kNewMoneyBox) : Text();
  const Text typedPoints = window.GetContent(Control::kNewPointsBox);
  const Text shownMoney = window.GetContent(Control::kShownMoneyBox);
  const Text shownPoints = window.GetContent(Control::kShownPointsBox);
  const bool noMoney = !typedMoney.empty() && shownMoney.empty();
  const bool noPoints = !typedPoints.empty() && shownPoints.empty();
  if (noMoney && noPoints) return kNoPlaceForMoneyAndPointsMessage;
  if (noMoney) return kNoPlaceForMoneyMessage;
  if (noPoints) return kNoPlaceForPointsMessage;
  if ((!typedMoney.empty() && SpansLines(shownMoney)) ||
      (!typedPoints.empty() && SpansLines(shownPoints))) {
    return kUnexpectedLayoutMessage;
  }
  return std::nullopt;
}

// The loaded text with the typed money in place of the shown money; nullopt (said to the player)
// when nothing was loaded (writing would empty the save or create one) or the typed values
// cannot go into it (RefusalOfFields).
std::optional<Text> PatchMoney(Window& window) {
  const Text loaded = window.GetContent(Control::kSaveTextBox);
  if (loaded.empty()) {
    window.ShowMessage(Message(kNothingLoadedMessage));
    return std::nullopt;
  }
  if (const std::optional<std::string_view> refusal = RefusalOfFields(window, true)) {
    window.ShowMessage(Message(*refusal));
    return std::nullopt;
  }
  return ReplaceIfBothGiven(loaded, kMoneyKey, window.GetContent(Control::kShownMoneyBox),
                            window.GetContent(Control::kNewMoneyBox));
}

// The slot file's bytes as they are now. nullopt (said to the player) when the file is gone,
// empty or held by another program, or when decoding and encoding it again would not give back
// the same bytes: nothing is written over what cannot be read back whole.
std::optional<Bytes> ReadBackForRewriting(Window& window, const Text& path) {
  Bytes onDisk = ReadWholeFile(path);
  if (onDisk.empty()) {
    window.ShowMessage(Message(kWriteFailedMessage));
    return std::nullopt;
  }
  if (!SurvivesRewriting(onDisk)) {
    window.ShowMessage(Message(kUnkeepableMessage));
    return std::nullopt;
  }
  return onDisk;
}

// What the points go into. A press nested in the wait has left its own text in the patch box: go
// on from it only when that press wrote it to this very slot (the file holds exactly it), so that
// text patched for another slot never lands here. Otherwise this press's own money-patched text.
Text ChoosePatchBase(Text inPatchBox, Text afterMoney, const Bytes& onDisk, bool byteOrderMark) {
  if (inPatchBox == afterMoney || EncodeSaveText(inPatchBox, byteOrderMark) == onDisk) {
    return inPatchBox;
  }
  return afterMoney;
}

// The base with the typed points in place of the shown points, into the patch box.
void PatchPoints(Window& window, Text base) {
  window.SetContent(
      Control::kPatchBox,
      ReplaceIfBothGiven(base, kPointsKey, window.GetContent(Control::kShownPointsBox),
                         window.GetContent(Control::kNewPointsBox)));
}

// Whether the press may write over the file's bytes `onDisk`, going on from `base`: they are what
// the load of this block's text read, or what the editor wrote before the block began (`atStart`),
// or exactly the text the press goes on from (a press nested in the wait wrote it). Anything else
// was put there by someone else after the load, the game or a sync: writing the text loaded
// before would lose it.
bool WritesOverKnownBytes(const SlotRecord& atStart, const Bytes& onDisk, const Text& base,
                          bool byteOrderMark) {
  return atStart.Knows(HashOfBytes(onDisk)) || EncodeSaveText(base, byteOrderMark) == onDisk;
}

// A copy of the slot file's bytes, kept before they are replaced. False when none could be made
// (then the file must not be replaced); true also when the newest copy already holds them.
bool KeepCopyOf(const Text& slotName, const Bytes& onDisk) {
  const std::optional<Text> appData = platform::LocalAppDataFolder();
  if (!appData) return false;
  return KeepCopy(BackupFolder(*appData, slotName), onDisk, platform::LocalNow()) !=
         CopyOutcome::kFailed;
}

// After a write: while the slot box still names this slot ticked, the save text box holds this
// slot's text, and what was written takes its place, as a load of the file would show it; the
// next press then goes on from it instead of undoing this one's change to a field left empty.
void TakeWrittenAsLoaded(Window& window, Control slotBox, const Text& slotName, const Text& path,
                         const Bytes& written) {
  if (!window.IsChecked(slotBox) || window.GetCaption(slotBox) != slotName) return;
  ShowSlotText(window, path, written);
}

void WriteSlot(Window& window, Control slotBox) {
  if (!window.IsChecked(slotBox)) return;
  // The text in the save text box is this slot's: take the slot's name with it, so that a list
  // refreshed during the wait below cannot send it to another slot.
  const Text slotName = window.GetCaption(slotBox);
  const Text path = SlotFilePath(slotName);
  // What the file held when this text was loaded, and what the editor had written to it since.
  const SlotRecord atStart = RecordOfSlot(path);
  std::optional<Text> afterMoney = PatchMoney(window);
  if (!afterMoney) return;
  window.SetContent(Control::kPatchBox, *afterMoney);

  window.DelayWithEvents(1000);  // other handlers, this one included, may run in here

  // A tick during the wait may have loaded another slot's points.
  if (const std::optional<std::string_view> refusal = RefusalOfFields(window, false)) {
    window.ShowMessage(Message(*refusal));
    return;
  }
  bool byteOrderMark = false;
  Text base;
  BytesHash checked;  // the bytes the press checked, compared again right before the replace
  {
    // The file's bytes live only in this block: a save may be tens of megabytes.
    const std::optional<Bytes> onDisk = ReadBackForRewriting(window, path);
    if (!onDisk) return;
    byteOrderMark = HasByteOrderMark(*onDisk);
    checked = HashOfBytes(*onDisk);
    base = ChoosePatchBase(window.GetContent(Control::kPatchBox), std::move(*afterMoney), *onDisk,
                           byteOrderMark);
    if (!WritesOverKnownBytes(atStart, *onDisk, base, byteOrderMark)) {
      window.ShowMessage(Message(kChangedSinceLoadMessage));
      return;
    }
    if (GameIsRunning()) {
      window.ShowMessage(Message(kGameRunningMessage));
      return;
    }
    if (!KeepCopyOf(slotName, *onDisk)) {
      window.ShowMessage(Message(kBackupFailedMessage));
      return;
    }
  }
  PatchPoints(window, std::move(base));

  const Bytes written = EncodeSaveText(window.GetContent(Control::kPatchBox), byteOrderMark);
  // Making the copy took a while: a game save landing meanwhile is not written over.
  const WriteOutcome outcome = WriteWholeFile(
      path, written, [&checked](const Bytes& now) { return HashOfBytes(now) == checked; });
  if (outcome == WriteOutcome::kWritten) {
    RecordWrite(path, HashOfBytes(written));
    TakeWrittenAsLoaded(window, slotBox, slotName, path, written);
    window.ShowMessage(Message(kChangedMessage));
  } else if (outcome == WriteOutcome::kChangedMeanwhile) {
    window.ShowMessage(Message(kChangedSinceLoadMessage));
  } else if (outcome == WriteOutcome::kHardLinked) {
    window.ShowMessage(Message(kHardLinkedMessage));
  } else {
    window.ShowMessage(Message(kWriteFailedMessage));
  }
}

}  // namespace

void OnWriteValues(Window& window) {
  // In the order of the boxes; a box ticked during an earlier box's wait gets its turn as well.
  for (Control slotBox : kSlotBoxes) WriteSlot(window, slotBox);
}

void OnMoneyBoxChanged(Window&) {}

}  // namespace zt
