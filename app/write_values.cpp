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
//   ReplaceSlotFile    the guarded replace a restore makes too (app/slot_replace.h): refused
//                      while the game runs; a copy of the file as it is now; PatchPoints, the
//                      new points into the patch box; the checked atomic write; what was written
//                      becomes the loaded text, so the next press goes on from it
// A save may be tens of megabytes: each step's copies of the text end with the step.
#include <optional>
#include <utility>

#include "app/handlers.h"
#include "app/messages.h"
#include "app/slot_boxes.h"
#include "app/slot_records.h"
#include "app/slot_replace.h"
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

// The slot file's bytes as they are now. nullopt (said to the player) when the file or the slot's
// own folder is gone, empty or held by another program, or when decoding and encoding it again
// would not give back the same bytes: nothing is written over what cannot be read back whole.
std::optional<Bytes> ReadBackForRewriting(Window& window, const Text& slotName) {
  // Only through the slot's own folder: another slot's may answer to the name.
  Bytes onDisk = ReadSlotFile(slotName);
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

// What the player is told after the guarded replace of a press.
std::string_view MessageOfPress(ReplaceOutcome outcome) {
  switch (outcome) {
    case ReplaceOutcome::kReplaced: return kChangedMessage;
    case ReplaceOutcome::kGameRunning: return kGameRunningMessage;
    case ReplaceOutcome::kBackupFailed: return kBackupFailedMessage;
    case ReplaceOutcome::kChangedMeanwhile: return kChangedSinceLoadMessage;
    case ReplaceOutcome::kHardLinked: return kHardLinkedMessage;
    case ReplaceOutcome::kFolderFailed:
    case ReplaceOutcome::kWriteFailed: break;
  }
  return kWriteFailedMessage;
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
  // The file's bytes live only until their copy is kept: a save may be tens of megabytes.
  std::optional<Bytes> onDisk = ReadBackForRewriting(window, slotName);
  if (!onDisk) return;
  const bool byteOrderMark = HasByteOrderMark(*onDisk);
  Text base = ChoosePatchBase(window.GetContent(Control::kPatchBox), std::move(*afterMoney),
                              *onDisk, byteOrderMark);
  if (!WritesOverKnownBytes(atStart, *onDisk, base, byteOrderMark)) {
    window.ShowMessage(Message(kChangedSinceLoadMessage));
    return;
  }
  const ReplaceOutcome outcome =
      ReplaceSlotFile(window, SlotReplace{slotName, std::move(onDisk)}, [&] {
        PatchPoints(window, std::move(base));
        return EncodeSaveText(window.GetContent(Control::kPatchBox), byteOrderMark);
      });
  window.ShowMessage(Message(MessageOfPress(outcome)));
}

}  // namespace

void OnWriteValues(Window& window) {
  // In the order of the boxes; a box ticked during an earlier box's wait gets its turn as well.
  for (Control slotBox : kSlotBoxes) WriteSlot(window, slotBox);
}

void OnMoneyBoxChanged(Window&) {}

}  // namespace zt
