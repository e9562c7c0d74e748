// The main window as data: its settings, its twenty controls, and the bindings of their events to
// handlers. The real window (shell/win32/) and the headless one used by tests (shell/headless/)
// are both built from these tables, so they cannot drift apart.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/window.h"

namespace zt {

inline constexpr std::string_view kWindowTitle = "Zentravo修改器V1.02";  // UTF-8
inline constexpr int kWindowWidth = 405;  // outer size, frame and title bar included
inline constexpr int kWindowHeight = 371;

enum class ControlKind {
  kLabel,        // static text, transparent background
  kEdit,         // edit box
  kIntegerEdit,  // single-line edit box that takes a signed whole number
  kCheckBox,
  kButton,
  kGroupBox,
};

enum class Parent { kWindow, kGroupBox };

// One row of the control table.
struct ControlRow {
  Control id;
  std::string_view designName;  // UTF-8: the control's name in the window's design (编辑框1...)
  ControlKind kind;
  Parent parent;
  int left, top, width, height;  // relative to the parent's client area
  bool multiLine;                // edit boxes
  bool verticalScroll;           // edit boxes
  bool disabled;                 // at start
  bool tabStop;
  std::string_view text;  // UTF-8 text at start
  // UTF-8: what a screen reader reads as an edit box's name, which says what the box holds and
  // whether it shows the save's value or takes a new one. Empty for the other kinds: they are
  // read by their text.
  std::string_view accessibleName;
};

// In stacking order per parent: the first one of a parent lies on top.
// clang-format off
inline constexpr std::array<ControlRow, kControlCount> kControls = {{
    {Control::kVersionNoteLabel, "透明标签4", ControlKind::kLabel, Parent::kWindow, 80, 304, 240, 24, false, false, false, false, "该版本已经修正 可以修改四个存档", ""},
    {Control::kNewPointsBox, "编辑框8", ControlKind::kIntegerEdit, Parent::kWindow, 240, 184, 128, 24, false, false, false, true, "", "新的经理点数"},
    {Control::kNewMoneyBox, "编辑框7", ControlKind::kIntegerEdit, Parent::kWindow, 240, 144, 128, 24, false, false, false, true, "", "新的公司金钱"},
    {Control::kSpareBox6, "编辑框6", ControlKind::kEdit, Parent::kWindow, 920, 272, 184, 24, false, false, false, true, "", "备用框6（隐藏，不使用）"},
    {Control::kSpareBox5, "编辑框5", ControlKind::kEdit, Parent::kWindow, 920, 232, 184, 24, false, false, false, true, "", "备用框5（隐藏，不使用）"},
    {Control::kPatchBox, "编辑框4", ControlKind::kEdit, Parent::kWindow, 784, 0, 328, 208, true, false, false, true, "", "要写入的存档内容（隐藏）"},
    {Control::kCreditsLabel, "透明标签3", ControlKind::kLabel, Parent::kWindow, 192, 256, 192, 24, false, false, false, false, "Zentravo出品 仅供单机使用", ""},
    {Control::kEditGroup, "分组框1", ControlKind::kGroupBox, Parent::kWindow, 16, 120, 376, 176, false, false, false, false, "修改功能区", ""},
    {Control::kSlotBox4, "选择框4", ControlKind::kCheckBox, Parent::kWindow, 248, 40, 144, 24, false, false, true, true, "没有该存档", ""},
    {Control::kSlotBox3, "选择框3", ControlKind::kCheckBox, Parent::kWindow, 16, 40, 112, 24, false, false, true, true, "没有该存档", ""},
    {Control::kSlotBox2, "选择框2", ControlKind::kCheckBox, Parent::kWindow, 248, 8, 144, 24, false, false, true, true, "没有该存档", ""},
    {Control::kSlotBox1, "选择框1", ControlKind::kCheckBox, Parent::kWindow, 16, 16, 120, 16, false, false, true, true, "没有该存档", ""},
    {Control::kSaveTextBox, "编辑框1", ControlKind::kEdit, Parent::kWindow, 408, 240, 480, 304, true, false, false, true, "", "读取的存档内容（隐藏）"},
    {Control::kFindSlotsButton, "按钮1", ControlKind::kButton, Parent::kWindow, 272, 80, 96, 32, false, false, false, true, "查找公司名", ""},
    {Control::kSlotListBox, "编辑框_显示结果", ControlKind::kEdit, Parent::kWindow, 408, 0, 376, 200, true, true, true, true, "", "找到的存档名（隐藏）"},
    {Control::kPointsLabel, "透明标签2", ControlKind::kLabel, Parent::kGroupBox, 16, 64, 152, 24, false, false, false, false, "经理点数：", ""},
    {Control::kMoneyLabel, "透明标签1", ControlKind::kLabel, Parent::kGroupBox, 16, 24, 152, 24, false, false, false, false, "公司金钱：", ""},
    {Control::kWriteButton, "按钮2", ControlKind::kButton, Parent::kGroupBox, 232, 104, 120, 24, false, false, false, true, "修改金钱和点数", ""},
    {Control::kShownPointsBox, "编辑框3", ControlKind::kEdit, Parent::kGroupBox, 96, 64, 120, 24, false, false, true, true, "", "经理点数（当前）"},
    {Control::kShownMoneyBox, "编辑框2", ControlKind::kEdit, Parent::kGroupBox, 96, 24, 120, 24, false, false, true, true, "", "公司金钱（当前）"},
}};  // clang-format on

constexpr const ControlRow& RowOf(Control id) { return kControls[static_cast<int>(id)]; }

// Row i of the table is the control whose enumerator has the value i.
constexpr bool RowsInEnumOrder() {
  for (int i = 0; i < kControlCount; ++i) {
    if (static_cast<int>(kControls[i].id) != i) return false;
  }
  return true;
}
static_assert(RowsInEnumOrder(), "the control table lists the controls in enum order");

// Every edit box has a name of its own for screen readers, and no other control has one.
constexpr bool EditBoxesNamed() {
  for (const ControlRow& row : kControls) {
    const bool box = row.kind == ControlKind::kEdit || row.kind == ControlKind::kIntegerEdit;
    if (box == row.accessibleName.empty()) return false;
    for (const ControlRow& other : kControls) {
      if (&other != &row && box && other.accessibleName == row.accessibleName) return false;
    }
  }
  return true;
}
static_assert(EditBoxesNamed(), "each edit box, and only an edit box, has its own name");

// The window identifier of a control (its child-window id): 1001 to 1020 in table order, clear of
// IDOK and IDCANCEL. End-to-end tests find the controls by it.
constexpr int ControlId(Control id) { return 1001 + static_cast<int>(id); }

// Controls of the main window whose left edge lies here or beyond are outside the client area:
// live edit boxes that hold the editor's working state and that the user never sees.
inline constexpr int kOffScreenLeft = 408;
constexpr bool IsOffScreen(const ControlRow& row) {
  return row.parent == Parent::kWindow && row.left >= kOffScreenLeft;
}

// The control that has the keyboard focus when the window is first shown: finding the slots is
// the first thing a player does.
inline constexpr Control kFirstFocus = Control::kFindSlotsButton;

// The order in which Tab moves the focus: the controls a player can see and use, in reading
// order. Disabled ones are skipped as the keyboard reaches them; the off-screen boxes never get
// the focus from the keyboard.
inline constexpr std::array<Control, 8> kTabOrder = {
    Control::kSlotBox1,        Control::kSlotBox2,    Control::kSlotBox3,     Control::kSlotBox4,
    Control::kFindSlotsButton, Control::kNewMoneyBox, Control::kNewPointsBox, Control::kWriteButton,
};

// The events the editor binds; every other event has the platform's default behaviour.
enum class Event {
  kCreated,         // the main window, once, before it is first shown
  kClicked,         // a button press; a check box click after the box flipped
  kContentChanged,  // an edit box's content changed
};

using Handler = void (*)(Window&);

// Where an event comes from: a control, or the main window itself (nullopt).
using EventSource = std::optional<Control>;
inline constexpr EventSource kMainWindow = std::nullopt;

struct Binding {
  EventSource source;
  Event event;
  Handler handler;
};

// The event table (defined in shell/event_table.cpp).
extern const std::array<Binding, 8> kBindings;

// The handler bound to an event, or nullptr.
Handler FindHandler(EventSource source, Event event);

// How a window finds the handler of an event: the editor's windows use FindHandler; tests bind
// recording handlers of their own.
using HandlerLookup = Handler (*)(EventSource source, Event event);

// How both windows run a handler. No exception leaves it: one that a handler throws (the system
// out of memory, a save too large to hold) ends that handler there and the player is told
// (kUnexpectedErrorMessage); the window stays. Every step before a save is replaced only reads,
// and the replace itself is whole or nothing, so the save is as it was. Anything thrown that is
// not a std::exception (the headless window's end of the program) goes through.
void RunHandler(Handler handler, Window& window);

}  // namespace zt
