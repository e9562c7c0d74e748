#include "shell/headless/headless_window.h"

#include <algorithm>
#include <utility>

#include "platform/platform.h"
#include "shell/integer_input.h"

namespace zt {

namespace {

bool IsEdit(Control c) {
  ControlKind kind = SpecOf(c).kind;
  return kind == ControlKind::kEdit || kind == ControlKind::kIntegerEdit;
}

bool TakesFocus(Control c) {
  ControlKind kind = SpecOf(c).kind;
  return kind != ControlKind::kLabel && kind != ControlKind::kGroupBox;
}

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace

HeadlessWindow::HeadlessWindow() {
  for (const ControlSpec& control : kControls) {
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

void HeadlessWindow::SetDisabled(Control control, bool disabled) {
  state(control).disabled = disabled;
}

void HeadlessWindow::ShowMessage(const Text& text) {
  messages_.push_back(text);
  if (onMessage_) onMessage_(text);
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
  AtTopLevel([this] { Raise(true, Control::分组框1, Event::kCreated); });
}

void HeadlessWindow::Click(Control control) {
  AtTopLevel([this, control] { DoClick(control); });
}

void HeadlessWindow::Type(Control box, const Text& keys) {
  AtTopLevel([this, box, keys] { DoType(box, keys); });
}

void HeadlessWindow::Paste(Control box, const Text& text) {
  AtTopLevel([this, box, text] {
    if (!IsEdit(box) || state(box).disabled) return;
    MoveFocus(box);
    Text pasted = text;
    if (!SpecOf(box).multiLine) pasted = pasted.substr(0, pasted.find('\n'));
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

void HeadlessWindow::Raise(bool fromWindow, Control source, Event event) {
  if (Handler handler = FindHandler(fromWindow, source, event)) handler(*this);
}

void HeadlessWindow::RaiseChanged(Control box) {
  ++state(box).changeEvents;
  Raise(false, box, Event::kContentChanged);
}

void HeadlessWindow::MoveFocus(Control to) {
  if (focus_ == to) return;
  if (focus_ && SpecOf(*focus_).kind == ControlKind::kIntegerEdit) {
    ControlState& leaving = state(*focus_);
    Text tidied = TidyInteger(leaving.text);
    if (tidied != leaving.text) SetContent(*focus_, tidied);
  }
  focus_ = to;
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
  if (destroyed_ || state(control).disabled || !TakesFocus(control)) return;
  MoveFocus(control);
  ControlKind kind = SpecOf(control).kind;
  if (kind == ControlKind::kCheckBox) {
    state(control).checked = !state(control).checked;
    Raise(false, control, Event::kClicked);
  } else if (kind == ControlKind::kButton) {
    Raise(false, control, Event::kClicked);
  }
}

void HeadlessWindow::DoType(Control box, const Text& keys) {
  if (destroyed_ || !IsEdit(box) || state(box).disabled) return;
  MoveFocus(box);
  // Select all and delete, then one key at a time; a two-byte character is one key.
  if (!state(box).text.empty()) SetContent(box, Text());
  const bool integer = SpecOf(box).kind == ControlKind::kIntegerEdit;
  const bool singleLine = !SpecOf(box).multiLine;
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t width = IsLeadByte(keys[i]) && i + 1 < keys.size() ? 2 : 1;
    Text key = keys.substr(i, width);
    i += width;
    if (singleLine && (key == "\r" || key == "\n")) continue;
    if (integer && static_cast<unsigned char>(key[0]) >= 32 && key != "-" &&
        !(key[0] >= '0' && key[0] <= '9')) {
      continue;
    }
    AppendText(box, key);
  }
}

void HeadlessWindow::DoClose() {
  if (destroyed_) return;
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
