// The slot boxes (选择框1..4): ticking one loads its slot's file and shows the two fields.
#include <array>

#include "save/codec.h"
#include "save/handlers.h"
#include "save/locations.h"

namespace zt {

namespace {

// Loads the slot named by `box` when the click has ticked it, then unticks `others` in order.
void LoadSlot(Window& window, Control box, const std::array<Control, 3>& others) {
  if (!window.IsChecked(box)) return;
  const Bytes bytes = ReadWholeFile(SlotFilePath(window.GetCaption(box)));
  window.SetContent(Control::编辑框1, DecodeSaveText(bytes));
  // Both fields come from the save text box as it gives the text back.
  window.SetContent(Control::编辑框2, MoneyField(window.GetContent(Control::编辑框1)));
  window.SetContent(Control::编辑框3, PointsField(window.GetContent(Control::编辑框1)));
  for (Control other : others) window.SetChecked(other, false);
}

}  // namespace

void OnSlotBox1(Window& window) {
  LoadSlot(window, Control::选择框1, {Control::选择框2, Control::选择框3, Control::选择框4});
}
void OnSlotBox2(Window& window) {
  LoadSlot(window, Control::选择框2, {Control::选择框1, Control::选择框3, Control::选择框4});
}
void OnSlotBox3(Window& window) {
  LoadSlot(window, Control::选择框3, {Control::选择框2, Control::选择框1, Control::选择框4});
}
void OnSlotBox4(Window& window) {
  LoadSlot(window, Control::选择框4, {Control::选择框2, Control::选择框3, Control::选择框1});
}

}  // namespace zt
