// Handlers that record every event a window raises, in order, for tests that compare what was
// raised with an expected sequence written as data.
#pragma once

#include <array>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "shell/control_kinds.h"
#include "shell/control_table.h"

namespace zt::test {

// One raised event; for a check box's click, whether it was ticked inside the handler.
struct Raised {
  EventSource source;
  Event event;
  bool checked = false;
  friend bool operator==(const Raised&, const Raised&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Raised& r) {
    out << (r.source ? RowOf(*r.source).designName : "main window") << " "
        << (r.event == Event::kCreated   ? "created"
            : r.event == Event::kClicked ? "clicked"
                                         : "changed");
    if (r.checked) out << " (ticked)";
    return out;
  }
};

inline std::vector<Raised> g_raised;
// Runs after each event is recorded, inside its handler, when set.
inline std::function<void(Window&, const Raised&)> g_onRaised;

template <int kIndex, Event kEvent>
void Record(Window& window) {
  constexpr Control control = static_cast<Control>(kIndex);
  const bool checked =
      kEvent == Event::kClicked && BehaviourOf(control).flipsOnClick && window.IsChecked(control);
  g_raised.push_back({control, kEvent, checked});
  if (g_onRaised) g_onRaised(window, g_raised.back());
}

inline void RecordCreated(Window& window) {
  g_raised.push_back({kMainWindow, Event::kCreated});
  if (g_onRaised) g_onRaised(window, g_raised.back());
}

template <Event kEvent, int... I>
constexpr std::array<Handler, kControlCount> RecordTable(std::integer_sequence<int, I...>) {
  return {&Record<I, kEvent>...};
}

// Every event of every control is bound, so that an event raised where none should be is seen.
inline Handler RecordingLookup(EventSource source, Event event) {
  static constexpr auto kClicked =
      RecordTable<Event::kClicked>(std::make_integer_sequence<int, kControlCount>{});
  static constexpr auto kChanged =
      RecordTable<Event::kContentChanged>(std::make_integer_sequence<int, kControlCount>{});
  if (!source) return event == Event::kCreated ? &RecordCreated : nullptr;
  const int i = static_cast<int>(*source);
  if (event == Event::kClicked) return kClicked[i];
  if (event == Event::kContentChanged) return kChanged[i];
  return nullptr;
}

}  // namespace zt::test
