#include "save/handlers.h"
#include "shell/control_table.h"
#include "shell/guard.h"

namespace zt {

const std::array<Binding, 8> kBindings = {{
    {true, Control::分组框1, Event::kCreated, &RunningGameGuard},
    {false, Control::按钮1, Event::kClicked, &OnFindSlots},
    {false, Control::选择框1, Event::kClicked, &OnSlotBox1},
    {false, Control::选择框2, Event::kClicked, &OnSlotBox2},
    {false, Control::选择框3, Event::kClicked, &OnSlotBox3},
    {false, Control::选择框4, Event::kClicked, &OnSlotBox4},
    {false, Control::按钮2, Event::kClicked, &OnWriteValues},
    {false, Control::编辑框2, Event::kContentChanged, &OnMoneyBoxChanged},
}};

Handler FindHandler(bool fromWindow, Control source, Event event) {
  for (const Binding& b : kBindings) {
    if (b.fromWindow == fromWindow && b.event == event && (fromWindow || b.source == source)) {
      return b.handler;
    }
  }
  return nullptr;
}

}  // namespace zt
