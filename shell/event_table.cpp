#include <exception>

#include "app/guard.h"
#include "app/handlers.h"
#include "app/messages.h"
#include "shell/control_table.h"

namespace zt {

const std::array<Binding, 8> kBindings = {{
    {kMainWindow, Event::kCreated, &RunningGameGuard},
    {Control::kFindSlotsButton, Event::kClicked, &OnFindSlots},
    {Control::kSlotBox1, Event::kClicked, &OnSlotBox<Control::kSlotBox1>},
    {Control::kSlotBox2, Event::kClicked, &OnSlotBox<Control::kSlotBox2>},
    {Control::kSlotBox3, Event::kClicked, &OnSlotBox<Control::kSlotBox3>},
    {Control::kSlotBox4, Event::kClicked, &OnSlotBox<Control::kSlotBox4>},
    {Control::kWriteButton, Event::kClicked, &OnWriteValues},
    {Control::kShownMoneyBox, Event::kContentChanged, &OnMoneyBoxChanged},
}};

Handler FindHandler(EventSource source, Event event) {
  for (const Binding& b : kBindings) {
    if (b.source == source && b.event == event) {
      return b.handler;
    }
  }
  return nullptr;
}

void RunHandler(Handler handler, Window& window) {
  try {
    handler(window);
  } catch (const std::exception&) {
    try {
      window.ShowMessage(Message(kUnexpectedErrorMessage));
    } catch (const std::exception&) {
      // Not even the message could be shown (no memory left for it): the window goes on.
    }
  }
}

}  // namespace zt
