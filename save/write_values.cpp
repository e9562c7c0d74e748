// "修改金钱和点数" (按钮2): writes the typed money and points into the ticked slots' files.
#include <utility>

#include "platform/platform.h"
#include "save/codec.h"
#include "save/handlers.h"
#include "save/locations.h"
#include "save/slot_boxes.h"

namespace zt {

namespace {

Text WriteFailedMessage() { return platform::Utf8ToGbk("修改失败，存档文件无法写入！"); }

// Whether writing a text decoded from `bytes` back would give the same bytes: false when the file
// holds what code page 936 cannot write, invalid UTF-8 or a zero byte. A leading byte-order mark
// is put back, so it does not count.
bool SurvivesRewriting(const Bytes& bytes) {
  return EncodeSaveText(DecodeSaveText(bytes), HasByteOrderMark(bytes)) == bytes;
}

// The field replacement, skipped when either value is empty: an empty shown value would put the
// new value in front of the old one, an empty new value would leave the key without a value.
Text ReplaceIfBothGiven(const Text& text, std::string_view key, const Text& shown,
                        const Text& typed) {
  if (shown.empty() || typed.empty()) return text;
  return ReplaceField(text, Text(key), shown, typed);
}

// One slot box's part of a press. A save may be tens of megabytes: each copy of its text is let
// go as soon as it has served, so a press holds only a few copies at once.
void WriteSlot(Window& window, Control box) {
  if (!window.IsChecked(box)) return;
  // The text in the save text box is this slot's: take the slot's name with it, so that a list
  // refreshed during the wait below cannot send it to another slot.
  const Text slotName = window.GetCaption(box);
  Text afterMoney;
  {
    const Text loaded = window.GetContent(Control::编辑框1);
    if (loaded.empty()) {
      // Nothing was loaded (or the slot file was missing, empty or unreadable then): writing
      // would empty the save or create one.
      window.ShowMessage(platform::Utf8ToGbk("没有读取到存档内容，无法修改！"));
      return;
    }
    afterMoney = ReplaceIfBothGiven(loaded, kMoneyKey, window.GetContent(Control::编辑框2),
                                    window.GetContent(Control::编辑框7));
  }
  window.SetContent(Control::编辑框4, afterMoney);

  window.DelayWithEvents(1000);  // other handlers, this one included, may run in here

  const Text path = SlotFilePath(slotName);
  bool byteOrderMark = false;
  Text patch;
  {
    const Bytes onDisk = ReadWholeFile(path);
    if (onDisk.empty()) {
      // The save was loaded with content, but now it is gone, emptied or held by another
      // program: write over nothing that cannot be read back first, and create no save.
      window.ShowMessage(WriteFailedMessage());
      return;
    }
    if (!SurvivesRewriting(onDisk)) {
      window.ShowMessage(platform::Utf8ToGbk("存档含有无法保留的字符，为保护存档未作修改！"));
      return;
    }
    byteOrderMark = HasByteOrderMark(onDisk);
    patch = window.GetContent(Control::编辑框4);
    // A press nested in the wait has left its own text in the patch box. Go on from it only when
    // that press wrote it to this very slot; text patched for another slot never lands here.
    if (patch != afterMoney && EncodeSaveText(patch, byteOrderMark) != onDisk) {
      patch = std::move(afterMoney);
    }
  }
  afterMoney = Text();
  window.SetContent(Control::编辑框4,
                    ReplaceIfBothGiven(patch, kPointsKey, window.GetContent(Control::编辑框3),
                                       window.GetContent(Control::编辑框8)));
  patch = Text();

  if (WriteWholeFile(path, EncodeSaveText(window.GetContent(Control::编辑框4), byteOrderMark))) {
    window.ShowMessage(platform::Utf8ToGbk("您的游戏已经修改！"));
  } else {
    window.ShowMessage(WriteFailedMessage());
  }
}

}  // namespace

void OnWriteValues(Window& window) {
  // In the order of the boxes; a box ticked during an earlier box's wait gets its turn as well.
  for (Control box : kSlotBoxes) WriteSlot(window, box);
}

void OnMoneyBoxChanged(Window&) {}

}  // namespace zt
