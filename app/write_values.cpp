// "修改金钱和点数" (the write button): writes the typed money and points into the ticked slots'
// files.
//
// One slot box's part of a press, in named steps:
//   PatchMoney         the loaded text with the new money, into the patch box
//   (a one-second wait in which other handlers, this one included, may run)
//   ReadBackForRewriting  the slot file as it is now, refused when a rewrite would lose bytes
//   ChoosePatchBase    the money-patched text to go on from, after a press nested in the wait
//   PatchPoints        the new points into it, into the patch box; then the atomic write
// A save may be tens of megabytes: each step's copies of the text end with the step.
#include <optional>
#include <utility>

#include "app/handlers.h"
#include "app/messages.h"
#include "app/slot_boxes.h"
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

// The loaded text with the typed money in place of the shown money; nullopt (said to the player)
// when nothing was loaded: writing would empty the save or create one.
std::optional<Text> PatchMoney(Window& window) {
  const Text loaded = window.GetContent(Control::kSaveTextBox);
  if (loaded.empty()) {
    window.ShowMessage(Message(kNothingLoadedMessage));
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
  window.SetContent(Control::kPatchBox,
                    ReplaceIfBothGiven(base, kPointsKey, window.GetContent(Control::kShownPointsBox),
                                       window.GetContent(Control::kNewPointsBox)));
}

// The money-patched text and whether the file starts with a byte-order mark, or nullopt when the
// slot file may not be rewritten.
struct PatchBase {
  Text text;
  bool byteOrderMark;
};
std::optional<PatchBase> ReadBackAndChooseBase(Window& window, const Text& path, Text afterMoney) {
  const std::optional<Bytes> onDisk = ReadBackForRewriting(window, path);
  if (!onDisk) return std::nullopt;
  const bool byteOrderMark = HasByteOrderMark(*onDisk);
  return PatchBase{ChoosePatchBase(window.GetContent(Control::kPatchBox), std::move(afterMoney),
                                   *onDisk, byteOrderMark),
                   byteOrderMark};
}

void WriteSlot(Window& window, Control slotBox) {
  if (!window.IsChecked(slotBox)) return;
  // The text in the save text box is this slot's: take the slot's name with it, so that a list
  // refreshed during the wait below cannot send it to another slot.
  const Text slotName = window.GetCaption(slotBox);
  std::optional<Text> afterMoney = PatchMoney(window);
  if (!afterMoney) return;
  window.SetContent(Control::kPatchBox, *afterMoney);

  window.DelayWithEvents(1000);  // other handlers, this one included, may run in here

  const Text path = SlotFilePath(slotName);
  std::optional<PatchBase> base = ReadBackAndChooseBase(window, path, std::move(*afterMoney));
  if (!base) return;
  PatchPoints(window, std::move(base->text));

  if (WriteWholeFile(path, EncodeSaveText(window.GetContent(Control::kPatchBox),
                                          base->byteOrderMark))) {
    window.ShowMessage(Message(kChangedMessage));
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
