// The handlers of the main window's controls that find, load and write save slots. Each runs on
// the user-interface thread when its control's event is raised, and reaches the window only
// through the control interface.
#pragma once

#include "app/window.h"

namespace zt {

// "查找公司名" (the find-slots button): lists the save slots and puts their names on the slot
// boxes.
void OnFindSlots(Window& window);

// A slot box was clicked (after it flipped): when it is now ticked, loads the slot its caption
// names and unticks the other slot boxes.
void LoadSlot(Window& window, Control slotBox);
// The slot file `path` read as `bytes` becomes the loaded text: the save text box holds it, the
// two shown boxes its fields, and the slot's record remembers the bytes. A tick shows what it
// read; a press what it wrote.
void ShowSlotText(Window& window, const Text& path, const Bytes& bytes);
template <Control kSlotBox>
void OnSlotBox(Window& window) {
  LoadSlot(window, kSlotBox);
}

// "修改金钱和点数" (the write button): writes the typed money and points into the ticked slots'
// files.
void OnWriteValues(Window& window);

// The shown money box's content changed: nothing to do.
void OnMoneyBoxChanged(Window& window);

}  // namespace zt
