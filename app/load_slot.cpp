// The slot boxes: ticking one loads its slot's file and shows the two fields.
#include "app/handlers.h"
#include "app/slot_boxes.h"
#include "app/slot_records.h"
#include "save/codec.h"
#include "save/locations.h"

namespace zt {

void ShowSlotText(Window& window, const Text& path, const Bytes& bytes) {
  RecordLoad(path, bytes);  // what a press may write over
  window.SetContent(Control::kSaveTextBox, DecodeSaveText(bytes));
  // Both fields come from the save text box as it gives the text back.
  window.SetContent(Control::kShownMoneyBox, MoneyField(window.GetContent(Control::kSaveTextBox)));
  window.SetContent(Control::kShownPointsBox,
                    PointsField(window.GetContent(Control::kSaveTextBox)));
}

void LoadSlot(Window& window, Control slotBox) {
  if (!window.IsChecked(slotBox)) return;
  const Text slotName = window.GetCaption(slotBox);
  // Without its own folder (another slot's may answer to the name) the slot is as one whose file
  // is missing.
  ShowSlotText(window, SlotFilePath(slotName), ReadSlotFile(slotName));
  // Unticking raises no event, so no other load runs because of it.
  for (Control other : kSlotBoxes) {
    if (other != slotBox) window.SetChecked(other, false);
  }
}

}  // namespace zt
