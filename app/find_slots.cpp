// "查找公司名" (the find-slots button): lists the save slots and names the slot boxes after them.
#include "app/handlers.h"
#include "app/messages.h"
#include "app/slot_boxes.h"
#include "save/locations.h"

namespace zt {

void OnFindSlots(Window& window) {
  window.SetContent(Control::kSlotListBox, "");
  TextArray names;
  const Int count = ListSubfolders(SaveRoot(), names);
  // The slot list box collects the names; events pending meanwhile are handled between them,
  // and a nested press empties and refills the box under us.
  for (Int i = 0; i < count; ++i) {
    window.AppendText(Control::kSlotListBox, TextConcat(names[i], "\r\n"));
    window.PumpEvents();
  }
  const TextArray members = TextSplit(window.GetContent(Control::kSlotListBox), "\r\n");
  if (members.size() > kSlotBoxes.size()) {
    window.ShowMessage(Message(kTooManySlotsMessage));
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
    window.SetEnabled(box, true);
  }
}

}  // namespace zt
