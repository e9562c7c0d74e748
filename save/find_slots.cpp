// "查找公司名" (按钮1): lists the save slots and names the slot boxes after them.
#include "platform/platform.h"
#include "save/handlers.h"
#include "save/locations.h"
#include "save/slot_boxes.h"

namespace zt {

void OnFindSlots(Window& window) {
  window.SetContent(Control::编辑框_显示结果, "");
  TextArray names;
  const Int count = ListSubfolders(SaveRoot(), names);
  // The slot list box collects the names; events pending meanwhile are handled between them,
  // and a nested press empties and refills the box under us.
  for (Int i = 0; i < count; ++i) {
    window.AppendText(Control::编辑框_显示结果, TextConcat(names[i], "\r\n"));
    window.PumpEvents();
  }
  const TextArray members = TextSplit(window.GetContent(Control::编辑框_显示结果), "\r\n");
  if (members.size() > kSlotBoxes.size()) {
    window.ShowMessage(platform::Utf8ToGbk("暂时不支持超过4个存档！"));
    window.EndProgram();
  }
  for (std::size_t k = 0; k < members.size(); ++k) {
    const Control box = kSlotBoxes[k];
    // The loaded text belongs to the slot the ticked box named when it was loaded: a ticked box
    // that now names another slot lets go, so no write can put one slot's text into another's file.
    if (window.IsChecked(box) && window.GetCaption(box) != members[k]) {
      window.SetChecked(box, false);
    }
    window.SetCaption(box, members[k]);
    window.SetDisabled(box, false);
  }
}

}  // namespace zt
