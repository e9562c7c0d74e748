// The main window as data: its settings, its twenty controls, and the bindings of their events to
// handlers. The real window (shell/win32/) and the headless one used by tests (shell/headless/)
// are both built from these tables, so they cannot drift apart.
#pragma once

#include <array>
#include <string_view>

#include "shell/controls.h"

namespace zt {

inline constexpr std::string_view kWindowTitle = "Zentravo修改器V1.02";  // UTF-8
inline constexpr int kWindowWidth = 405;   // outer size, frame and title bar included
inline constexpr int kWindowHeight = 371;

enum class ControlKind {
  kLabel,      // static text, transparent background
  kEdit,       // edit box
  kIntegerEdit,  // single-line edit box that takes a signed whole number
  kCheckBox,
  kButton,
  kGroupBox,
};

enum class Parent { kWindow, kGroupBox };

struct ControlSpec {
  Control id;
  std::string_view name;   // UTF-8, as the controls are called in the code
  ControlKind kind;
  Parent parent;
  int left, top, width, height;  // relative to the parent's client area
  bool multiLine;          // edit boxes
  bool verticalScroll;     // edit boxes
  bool disabled;           // at start
  bool tabStop;
  std::string_view text;   // UTF-8 text at start
};

// In stacking order per parent: the first one of a parent lies on top.
inline constexpr std::array<ControlSpec, kControlCount> kControls = {{
    {Control::透明标签4, "透明标签4", ControlKind::kLabel, Parent::kWindow, 80, 304, 240, 24, false, false, false, false, "该版本已经修正 可以修改四个存档"},
    {Control::编辑框8, "编辑框8", ControlKind::kIntegerEdit, Parent::kWindow, 240, 184, 128, 24, false, false, false, true, ""},
    {Control::编辑框7, "编辑框7", ControlKind::kIntegerEdit, Parent::kWindow, 240, 144, 128, 24, false, false, false, true, ""},
    {Control::编辑框6, "编辑框6", ControlKind::kEdit, Parent::kWindow, 920, 272, 184, 24, false, false, false, true, ""},
    {Control::编辑框5, "编辑框5", ControlKind::kEdit, Parent::kWindow, 920, 232, 184, 24, false, false, false, true, ""},
    {Control::编辑框4, "编辑框4", ControlKind::kEdit, Parent::kWindow, 784, 0, 328, 208, true, false, false, true, ""},
    {Control::透明标签3, "透明标签3", ControlKind::kLabel, Parent::kWindow, 192, 256, 192, 24, false, false, false, false, "Zentravo出品 仅供单机使用"},
    {Control::分组框1, "分组框1", ControlKind::kGroupBox, Parent::kWindow, 16, 120, 376, 176, false, false, false, false, "修改功能区"},
    {Control::选择框4, "选择框4", ControlKind::kCheckBox, Parent::kWindow, 248, 40, 144, 24, false, false, true, true, "没有该存档"},
    {Control::选择框3, "选择框3", ControlKind::kCheckBox, Parent::kWindow, 16, 40, 112, 24, false, false, true, true, "没有该存档"},
    {Control::选择框2, "选择框2", ControlKind::kCheckBox, Parent::kWindow, 248, 8, 144, 24, false, false, true, true, "没有该存档"},
    {Control::选择框1, "选择框1", ControlKind::kCheckBox, Parent::kWindow, 16, 16, 120, 16, false, false, true, true, "没有该存档"},
    {Control::编辑框1, "编辑框1", ControlKind::kEdit, Parent::kWindow, 408, 240, 480, 304, true, false, false, true, ""},
    {Control::按钮1, "按钮1", ControlKind::kButton, Parent::kWindow, 272, 80, 96, 32, false, false, false, true, "查找公司名"},
    {Control::编辑框_显示结果, "编辑框_显示结果", ControlKind::kEdit, Parent::kWindow, 408, 0, 376, 200, true, true, true, true, ""},
    {Control::透明标签2, "透明标签2", ControlKind::kLabel, Parent::kGroupBox, 16, 64, 152, 24, false, false, false, false, "经理点数："},
    {Control::透明标签1, "透明标签1", ControlKind::kLabel, Parent::kGroupBox, 16, 24, 152, 24, false, false, false, false, "公司金钱："},
    {Control::按钮2, "按钮2", ControlKind::kButton, Parent::kGroupBox, 232, 104, 120, 24, false, false, false, true, "修改金钱和点数"},
    {Control::编辑框3, "编辑框3", ControlKind::kEdit, Parent::kGroupBox, 96, 64, 120, 24, false, false, true, true, ""},
    {Control::编辑框2, "编辑框2", ControlKind::kEdit, Parent::kGroupBox, 96, 24, 120, 24, false, false, true, true, ""},
}};

constexpr const ControlSpec& SpecOf(Control id) { return kControls[static_cast<int>(id)]; }

// The window identifier of a control (its child-window id): 1001 to 1020 in table order, clear of
// IDOK and IDCANCEL. End-to-end tests find the controls by it.
constexpr int ControlId(Control id) { return 1001 + static_cast<int>(id); }

// Controls of the main window whose left edge lies here or beyond are outside the client area:
// live edit boxes that hold the editor's working state and that the user never sees.
inline constexpr int kOffScreenLeft = 408;
constexpr bool IsOffScreen(const ControlSpec& row) {
  return row.parent == Parent::kWindow && row.left >= kOffScreenLeft;
}

// The control that has the keyboard focus when the window is first shown: finding the slots is
// the first thing a player does.
inline constexpr Control kFirstFocus = Control::按钮1;

// The order in which Tab moves the focus: the controls a player can see and use, in reading
// order. Disabled ones are skipped as the keyboard reaches them; the off-screen boxes never get
// the focus from the keyboard.
inline constexpr std::array<Control, 8> kTabOrder = {
    Control::选择框1, Control::选择框2, Control::选择框3, Control::选择框4,
    Control::按钮1,   Control::编辑框7, Control::编辑框8, Control::按钮2,
};

// The events the editor binds; every other event has the platform's default behaviour.
enum class Event {
  kCreated,         // the main window, once, before it is first shown
  kClicked,         // a button press; a check box click after the box flipped
  kContentChanged,  // an edit box's content changed
};

using Handler = void (*)(Window&);

struct Binding {
  bool fromWindow;  // the main window itself, rather than a control
  Control source;   // when !fromWindow
  Event event;
  Handler handler;
};

// The event table (defined in shell/event_table.cpp).
extern const std::array<Binding, 8> kBindings;

// The handler bound to an event, or nullptr.
Handler FindHandler(bool fromWindow, Control source, Event event);

}  // namespace zt
