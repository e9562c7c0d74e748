// The handlers of the main window's controls that find, load and write save slots. Each runs on
// the user-interface thread when its control's event is raised, and reaches the window only
// through the control interface.
#pragma once

#include "shell/controls.h"

namespace zt {

// "查找公司名" (按钮1): lists the save slots and puts their names on the slot boxes.
void OnFindSlots(Window& window);

// A slot box was clicked (after it flipped): loads that slot when the box is now ticked.
void OnSlotBox1(Window& window);
void OnSlotBox2(Window& window);
void OnSlotBox3(Window& window);
void OnSlotBox4(Window& window);

// "修改金钱和点数" (按钮2): writes the typed money and points into the ticked slots' files.
void OnWriteValues(Window& window);

// The money box's content changed: nothing to do.
void OnMoneyBoxChanged(Window& window);

}  // namespace zt
