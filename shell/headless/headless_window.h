// A window without a screen for the tests of the handlers: the twenty controls of the control
// table with their start states, the event table's bindings, and the event behaviour of the real
// window, driven by a script of user actions and a fake clock.
//
//   HeadlessWindow w;
//   w.Click(Control::kFindSlotsButton);                       // the user presses 查找公司名 now
//   w.Type(Control::kNewMoneyBox, "2000");
//   w.PostClick(Control::kWriteButton, 300);              // a second press 300 ms into the next
//   wait w.Click(Control::kWriteButton); EXPECT_EQ(w.Messages().size(), 2u);
//
// User actions taken now (Click, Type, Paste, Close) run like events from the message loop: the
// handler runs to its end, then every posted action that is due by then runs too. The clock does
// not move between them: a posted action that is due later stays queued for the next wait, or
// for Idle, which lets the message loop wait for it. A handler that ends the
// program (EndProgram, or a wait that finds the window closed) unwinds with ProgramEnded, which
// these actions catch: the window is then gone and ignores further input.
//
// Posted actions wait in a queue until a handler calls PumpEvents or DelayWithEvents (or a user
// action now drains the queue at its end). Each carries the fake time at which it becomes due;
// DelayWithEvents moves the clock forward to each due action in turn, and past the end of the wait,
// so nested behaviour is scripted exactly and no test sleeps.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/window.h"
#include "shell/control_table.h"

namespace zt {

// Thrown where the program ends: by EndProgram, and by PumpEvents or DelayWithEvents when the
// window was closed while they handled events. The calling handler takes no further step.
struct ProgramEnded {
  int exitCode = 0;
};

class HeadlessWindow final : public Window {
 public:
  explicit HeadlessWindow(HandlerLookup lookup = &FindHandler);

  // ---- Window ----
  Text GetContent(Control box) override;
  void SetContent(Control box, const Text& text) override;
  void AppendText(Control box, const Text& text) override;
  Text GetCaption(Control box) override;
  void SetCaption(Control box, const Text& text) override;
  bool IsChecked(Control box) override;
  void SetChecked(Control box, bool checked) override;
  void SetEnabled(Control control, bool enabled) override;
  void ShowMessage(const Text& text) override;
  [[noreturn]] void EndProgram() override;
  void PumpEvents() override;
  void DelayWithEvents(std::int32_t ms) override;

  // ---- The user, now ----
  // Raises the main window's created event (the running-game guard), as loading the window does.
  void Create();
  // A mouse click. A disabled control, a label or the group box: nothing. Otherwise the control
  // takes the focus (a whole-number box that loses it tidies its text first); a check box flips
  // and raises clicked; a button raises clicked.
  void Click(Control control);
  // Focuses an enabled edit box, selects all of it and types the characters of `keys` one by one
  // (one content-changed event each). A whole-number box drops every character other than a
  // digit and "-"; a single-line box ignores CR and LF.
  void Type(Control box, const Text& keys);
  // Focuses an enabled edit box, selects all of it and pastes: nothing is filtered, but a
  // single-line box keeps only what stands before the first LF. One content-changed event.
  void Paste(Control box, const Text& text);
  // Closes the window (close button): it is destroyed at once; no handler of the editor runs.
  void Close();
  // The message loop with nothing to do: runs every posted action in turn, the clock moving on to
  // the time each one is due.
  void Idle();

  // ---- The user, later: handled by the next PumpEvents/DelayWithEvents once `afterMs` of fake
  // time have passed from now ----
  void PostClick(Control control, std::uint32_t afterMs = 0);
  void PostType(Control box, const Text& keys, std::uint32_t afterMs = 0);
  void PostClose(std::uint32_t afterMs = 0);
  // Any scripted step, run as an event (it may call the Window operations or post more).
  void Post(std::function<void()> action, std::uint32_t afterMs = 0);
  std::size_t PendingCount() const { return queue_.size(); }

  // ---- What the test reads ----
  // Every message shown, in order.
  const std::vector<Text>& Messages() const { return messages_; }
  // Runs when a message box is shown, with its text, while it is "open"; it may post actions.
  // While the box is open, posted actions that are due run, as the box's own message loop
  // dispatches them, but the window is disabled: clicks, typing and closing do nothing.
  void OnMessage(std::function<void(const Text&)> reaction) { onMessage_ = std::move(reaction); }
  // The fake tick count in milliseconds (starts at 0; only waits move it).
  std::uint32_t Now() const { return now_; }
  // True once the window is gone (closed, or the program was ended).
  bool Destroyed() const { return destroyed_; }
  // The exit code once the program has ended (always 0 for this editor).
  std::optional<int> ExitCode() const { return exitCode_; }
  bool IsDisabled(Control control) const { return state(control).disabled; }
  // The control that has the keyboard focus, if any.
  std::optional<Control> Focus() const { return focus_; }
  // How often each control's content-changed event was raised so far.
  int ChangeEvents(Control box) const { return state(box).changeEvents; }

 private:
  struct ControlState {
    Text text;  // content of an edit box, caption of the others
    bool checked = false;
    bool disabled = false;
    int changeEvents = 0;
  };
  struct Posted {
    std::uint32_t due;
    std::function<void()> action;
  };

  ControlState& state(Control c) { return controls_[static_cast<int>(c)]; }
  const ControlState& state(Control c) const { return controls_[static_cast<int>(c)]; }

  void Raise(EventSource source, Event event);
  void RaiseChanged(Control box);
  void MoveFocus(Control to);
  // Runs a user action as the message loop would, then what is due; catches the end of the
  // program. With `idle`, also waits for and runs everything posted for later.
  void AtTopLevel(const std::function<void()>& action, bool idle = false);
  void DoClick(Control control);
  void DoType(Control box, const Text& keys);
  void DoClose();
  // Runs every posted action that is due now (those that become due meanwhile too).
  void RunDue();
  void EndIfDestroyed();

  HandlerLookup lookup_;
  std::array<ControlState, kControlCount> controls_;
  std::optional<Control> focus_;
  std::deque<Posted> queue_;
  std::vector<Text> messages_;
  std::function<void(const Text&)> onMessage_;
  std::uint32_t now_ = 0;
  bool destroyed_ = false;
  int openMessages_ = 0;  // > 0 while a message box is open: the window takes no input
  std::optional<int> exitCode_;
};

}  // namespace zt
