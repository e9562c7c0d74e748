#include "shell/headless/headless_window.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "shell/control_kinds.h"

namespace zt {

namespace {

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace

HeadlessWindow::HeadlessWindow(HandlerLookup lookup) : lookup_(lookup) {
  for (const ControlRow& control : kControls) {
    ControlState& s = state(control.id);
    s.text = platform::Utf8ToGbk(control.text);
    s.disabled = control.disabled;
  }
  focus_ = kFirstFocus;
}

// ---- Window ----------------------------------------------------------------------------------

Text HeadlessWindow::GetContent(Control box) { return state(box).text; }

void HeadlessWindow::SetContent(Control box, const Text& text) {
  state(box).text = text;
  RaiseChanged(box);
}

void HeadlessWindow::AppendText(Control box, const Text& text) {
  state(box).text += text;
  RaiseChanged(box);
}

Text HeadlessWindow::GetCaption(Control box) { return state(box).text; }

void HeadlessWindow::SetCaption(Control box, const Text& text) { state(box).text = text; }

bool HeadlessWindow::IsChecked(Control box) { return state(box).checked; }

void HeadlessWindow::SetChecked(Control box, bool checked) { state(box).checked = checked; }

void HeadlessWindow::SetEnabled(Control control, bool enabled) {
  state(control).disabled = !enabled;
}

void HeadlessWindow::ShowMessage(const Text& text) {
  messages_.push_back(text);
  ++openMessages_;
  if (onMessage_) onMessage_(text);
  RunDue();
  --openMessages_;
  EndIfDestroyed();
}

void HeadlessWindow::EndProgram() {
  destroyed_ = true;
  throw ProgramEnded{0};
}

void HeadlessWindow::PumpEvents() {
  RunDue();
  EndIfDestroyed();
}

void HeadlessWindow::DelayWithEvents(std::int32_t ms) {
  if (ms <= 0) return;
  const std::uint32_t start = now_;
  const std::uint32_t end = start + static_cast<std::uint32_t>(ms) + 1;  // "more than ms"
  for (;;) {
    PumpEvents();
    if (now_ - start > static_cast<std::uint32_t>(ms)) return;
    // Nothing is due before the next posted action or the end of the wait: jump there.
    std::uint32_t next = end;
    if (!queue_.empty()) next = std::min(next, queue_.front().due);
    now_ = std::max(next, now_ + 1);
  }
}

// ---- The user --------------------------------------------------------------------------------

void HeadlessWindow::Create() {
  AtTopLevel([this] { Raise(kMainWindow, Event::kCreated); });
}

void HeadlessWindow::Click(Control control) {
  AtTopLevel([this, control] { DoClick(control); });
}

void HeadlessWindow::Type(Control box, const Text& keys) {
  AtTopLevel([this, box, keys] { DoType(box, keys); });
}

void HeadlessWindow::Paste(Control box, const Text& text) {
  AtTopLevel([this, box, text] {
    if (!BehaviourOf(box).holdsContent || state(box).disabled || openMessages_ > 0) return;
    MoveFocus(box);
    Text pasted = text;
    if (!RowOf(box).multiLine) pasted = pasted.substr(0, pasted.find('\n'));
    SetContent(box, pasted);
  });
}

void HeadlessWindow::Close() {
  AtTopLevel([this] { DoClose(); });
}

void HeadlessWindow::Idle() {
  AtTopLevel([] {}, true);
}

void HeadlessWindow::PostClick(Control control, std::uint32_t afterMs) {
  Post([this, control] { DoClick(control); }, afterMs);
}

void HeadlessWindow::PostType(Control box, const Text& keys, std::uint32_t afterMs) {
  Post([this, box, keys] { DoType(box, keys); }, afterMs);
}

void HeadlessWindow::PostClose(std::uint32_t afterMs) {
  Post([this] { DoClose(); }, afterMs);
}

void HeadlessWindow::Post(std::function<void()> action, std::uint32_t afterMs) {
  Posted posted{now_ + afterMs, std::move(action)};
  // First by due time, then in the order posted.
  auto at = std::upper_bound(queue_.begin(), queue_.end(), posted.due,
                             [](std::uint32_t due, const Posted& p) { return due < p.due; });
  queue_.insert(at, std::move(posted));
}

// ---- Inside ----------------------------------------------------------------------------------

void HeadlessWindow::Raise(EventSource source, Event event) {
  if (Handler handler = lookup_(source, event)) RunHandler(handler, *this);
}

void HeadlessWindow::RaiseChanged(Control box) {
  ++state(box).changeEvents;
  Raise(box, Event::kContentChanged);
}

void HeadlessWindow::MoveFocus(Control to) {
  if (focus_ == to) return;
  const std::optional<Control> leaving = focus_;
  focus_ = to;
  if (!leaving) return;
  if (std::optional<Text> tidied = TidiedOnFocusLoss(RowOf(*leaving).kind, state(*leaving).text)) {
    SetContent(*leaving, *tidied);
  }
}

void HeadlessWindow::AtTopLevel(const std::function<void()>& action, bool idle) {
  if (destroyed_) return;
  try {
    action();
    RunDue();
    while (idle && !destroyed_ && !queue_.empty()) {
      now_ = std::max(now_, queue_.front().due);
      RunDue();
    }
  } catch (const ProgramEnded& ended) {
    exitCode_ = ended.exitCode;
  }
  if (destroyed_) {
    queue_.clear();
    if (!exitCode_) exitCode_ = 0;  // closed by the user: the message loop ends with 0
  }
}

void HeadlessWindow::DoClick(Control control) {
  const KindBehaviour& kind = BehaviourOf(control);
  if (destroyed_ || openMessages_ > 0 || state(control).disabled || !kind.takesFocus) return;
  MoveFocus(control);
  if (kind.flipsOnClick) state(control).checked = !state(control).checked;
  if (kind.raisesClicked) Raise(control, Event::kClicked);
}

void HeadlessWindow::DoType(Control box, const Text& keys) {
  const ControlRow& row = RowOf(box);
  if (destroyed_ || openMessages_ > 0 || !BehaviourOf(row.kind).holdsContent ||
      state(box).disabled) {
    return;
  }
  MoveFocus(box);
  // Select all, then one key at a time (a two-byte character is one key): the first key that
  // goes in replaces the selection, each key is one change.
  bool selected = true;
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t width = IsLeadByte(keys[i]) && i + 1 < keys.size() ? 2 : 1;
    Text key = keys.substr(i, width);
    i += width;
    if (!row.multiLine && (key == "\r" || key == "\n")) continue;
    const char32_t ch = width == 1 ? static_cast<unsigned char>(key[0]) : 0x100;
    if (!AcceptsTypedChar(row.kind, ch)) continue;
    if (selected) {
      SetContent(box, key);
      selected = false;
    } else {
      AppendText(box, key);
    }
  }
}

void HeadlessWindow::DoClose() {
  if (destroyed_ || openMessages_ > 0) return;
  destroyed_ = true;
  focus_.reset();
}

void HeadlessWindow::RunDue() {
  while (!destroyed_ && !queue_.empty() && queue_.front().due <= now_) {
    std::function<void()> action = std::move(queue_.front().action);
    queue_.pop_front();
    action();
  }
}

void HeadlessWindow::EndIfDestroyed() {
  if (destroyed_) throw ProgramEnded{0};
}

}  // namespace zt
