#include "shell/win32/main_window.h"

#include <commctrl.h>

#include <chrono>
#include <string>

#include "platform/platform.h"
#include "platform/win32/wide.h"
#include "shell/control_kinds.h"
#include "shell/dpi.h"
#include "shell/win32/accessible_name.h"
#include "shell/win32/display_scale.h"
#include "shell/win32/keyboard_return.h"
#include "shell/win32/restore_dialog.h"

namespace zt::win32 {
namespace {

constexpr wchar_t kClassName[] = L"ZentravoMainWindow";
constexpr UINT_PTR kSubclassId = 1;
constexpr int kIconResource = 1;  // res/zentravo.rc

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

const wchar_t* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel: return L"STATIC";
    case ControlKind::kEdit:
    case ControlKind::kIntegerEdit: return L"EDIT";
    case ControlKind::kCheckBox:
    case ControlKind::kButton:
    case ControlKind::kGroupBox: return L"BUTTON";
  }
  return L"STATIC";
}

DWORD StyleOf(const ControlRow& row) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (row.tabStop) style |= WS_TABSTOP;
  if (row.disabled) style |= WS_DISABLED;
  switch (row.kind) {
    case ControlKind::kLabel: style |= SS_LEFT | SS_NOPREFIX; break;
    case ControlKind::kEdit:
    case ControlKind::kIntegerEdit:
      style |= ES_LEFT;
      // Multi-line: Enter breaks the line, long lines wrap at the width (no horizontal scroll).
      style |= row.multiLine ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN : ES_AUTOHSCROLL;
      if (row.verticalScroll) style |= WS_VSCROLL;
      break;
    case ControlKind::kCheckBox:
      style |= BS_AUTOCHECKBOX | BS_LEFT | BS_VCENTER | BS_MULTILINE;
      break;
    case ControlKind::kButton:
      style |= BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;
      break;
    case ControlKind::kGroupBox: style |= BS_GROUPBOX; break;
  }
  return style;
}

DWORD ExStyleOf(const ControlRow& row) {
  if (BehaviourOf(row.kind).holdsContent) return WS_EX_CLIENTEDGE;
  if (row.kind == ControlKind::kGroupBox) return WS_EX_CONTROLPARENT;
  return 0;
}

// ---- Display scale ---------------------------------------------------------------------------

// The main window's frame (title bar and borders) at a DPI.
Frame FrameAt(int dpi) { return win32::FrameAt(kWindowStyle, 0, dpi); }

// The main window's outer size at a DPI: the 96-DPI client area scaled, with the frame at that
// DPI around it. At 96 DPI it is exactly kWindowWidth x kWindowHeight.
Size OuterSizeAt(int dpi) {
  const Size client = ClientSizeForDpi({kWindowWidth, kWindowHeight}, FrameAt(kStandardDpi), dpi);
  return OuterOf(client, FrameAt(dpi));
}

// The main window's place at a DPI: centred on the main screen.
RECT CentredRectAt(int dpi) {
  const Size outer = OuterSizeAt(dpi);
  const int left = CentredStart(GetSystemMetrics(SM_CXSCREEN), outer.width);
  const int top = CentredStart(GetSystemMetrics(SM_CYSCREEN), outer.height);
  return {left, top, left + outer.width, top + outer.height};
}

Rect RectAt(const ControlRow& row, int dpi) {
  return ScaleForDpi(Rect{row.left, row.top, row.width, row.height}, dpi);
}

std::wstring ReadNativeText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, HandlerLookup lookup)
    : instance_(instance), lookup_(lookup) {
  for (const ControlRow& row : kControls) {
    // Edit boxes start empty; the others carry their table text.
    if (!BehaviourOf(row.kind).holdsContent)
      slots_[Index(row.id)].text = platform::Utf8ToGbk(row.text);
  }
}

MainWindow::~MainWindow() {
  if (hwnd_) {
    ending_ = true;
    DestroyWindow(hwnd_);
  }
  UnregisterClassW(kClassName, instance_);
}

bool MainWindow::Create() {
  bigIcon_.reset(static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 64, 64, LR_DEFAULTCOLOR)));
  smallIcon_.reset(static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &MainWindow::WindowProc;
  wc.hInstance = instance_;
  wc.hIcon = bigIcon_.get();
  wc.hIconSm = smallIcon_.get();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  // Sized for the system's DPI, then for the DPI of the screen it is on where that differs.
  const int systemDpi = SystemDpi();
  const RECT place = CentredRectAt(systemDpi);
  const std::wstring title = platform::Wide(platform::Utf8ToGbk(kWindowTitle));
  // Hidden until the created event has run; the procedure binds this object at WM_NCCREATE.
  if (!CreateWindowExW(0, kClassName, title.c_str(), kWindowStyle, place.left, place.top,
                       place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                       instance_, this)) {
    return false;
  }
  dpi_ = DpiOf(hwnd_);
  if (dpi_ != systemDpi) {
    const RECT r = CentredRectAt(dpi_);
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  font_.reset(CreateUiFont(dpi_));
  AddRestoreMenuItem(hwnd_);  // the way to the copies: the layout stays as it is
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  if (!CreateControls()) return false;

  Raise(kMainWindow, Event::kCreated);
  return true;
}

bool MainWindow::CreateControls() {
  for (const ControlRow& row : kControls) {
    Slot& slot = slots_[Index(row.id)];
    // The group box precedes its five controls in the table.
    const HWND parent =
        row.parent == Parent::kGroupBox ? slots_[Index(Control::kEditGroup)].hwnd : hwnd_;
    if (!parent) return false;
    const std::wstring text = platform::Wide(slot.text);
    const Rect r = RectAt(row, dpi_);
    slot.hwnd = CreateWindowExW(ExStyleOf(row), ClassOf(row.kind), text.c_str(), StyleOf(row),
                                r.left, r.top, r.width, r.height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(row.id))),
                                instance_, nullptr);
    if (!slot.hwnd) return false;
    if (font_.get()) {
      SendMessageW(slot.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    if (BehaviourOf(row.kind).holdsContent)
      SendMessageW(slot.hwnd, EM_SETLIMITTEXT, 0, 0);  // the maximum
    // Boxes that filter typing; the group box hands its controls' notifications on; buttons and
    // check boxes refuse simulated clicks while disabled; edit boxes tell screen readers their
    // names.
    if (BehaviourOf(row.kind).filtersTyping || row.kind == ControlKind::kGroupBox ||
        BehaviourOf(row.kind).raisesClicked || !row.accessibleName.empty()) {
      SetWindowSubclass(slot.hwnd, &MainWindow::ControlProc, kSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
    }
  }
  // Stacking order per parent as the table lists it, the first on top. A new child goes below its
  // siblings (as a dialog's controls stack in template order), so creating them in table order
  // is normally enough; the order is checked, and set one by one only where it differs.
  for (const Parent parent : {Parent::kWindow, Parent::kGroupBox}) {
    const HWND parentHwnd =
        parent == Parent::kGroupBox ? slots_[Index(Control::kEditGroup)].hwnd : hwnd_;
    HWND previous = HWND_TOP;
    HWND actual = GetWindow(parentHwnd, GW_CHILD);
    for (const ControlRow& row : kControls) {
      if (row.parent != parent) continue;
      const HWND hwnd = slots_[Index(row.id)].hwnd;
      if (actual != hwnd) {
        SetWindowPos(hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      previous = hwnd;
      actual = GetWindow(hwnd, GW_HWNDNEXT);
    }
  }
  return true;
}

void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  HFONT font = CreateUiFont(dpi);
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // Every control moves, resizes and takes the new font; none is made anew, so each keeps its
  // content, state and place in the stacking order.
  for (const ControlRow& row : kControls) {
    const HWND hwnd = slots_[Index(row.id)].hwnd;
    if (!hwnd) continue;
    const Rect r = RectAt(row, dpi);
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.width, r.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    if (font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  // The old font goes once no control uses it.
  if (font) font_.reset(font);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::Show() {
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  if (GetFocus() == nullptr || !IsChild(hwnd_, GetFocus())) {
    SetFocus(slots_[Index(kFirstFocus)].hwnd);
  }
}

void MainWindow::RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
}

// ---- Window procedures ---------------------------------------------------------------------

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
    self->created_ = true;
  }
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->created_ = false;
    for (Slot& slot : self->slots_) slot.hwnd = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam != 0) OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels paint only their text: the parent's background shows around the letters.
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      const int index = id - ControlId(Control{});
      if (index >= 0 && index < kControlCount && kControls[index].kind == ControlKind::kLabel) {
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      }
      break;
    }
    case WM_ACTIVATE:
      // Keep the focus on the control that had it when the window is activated again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        HWND target = lastFocus_;
        if (!target || !IsWindow(target) || !IsWindowEnabled(target)) {
          target = slots_[Index(kFirstFocus)].hwnd;
        }
        if (target) SetFocus(target);
        return 0;
      }
      break;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_.get());
    case kGetDpiScaledSize: {
      // Per-monitor v2 asks, before the window moves to a screen of another scale, for its size
      // there: the rectangle WM_DPICHANGED then suggests has it exactly.
      const Size outer = OuterSizeAt(static_cast<int>(wParam));
      auto* size = reinterpret_cast<SIZE*>(lParam);
      size->cx = outer.width;
      size->cy = outer.height;
      return TRUE;
    }
    case WM_DPICHANGED:
      // The window moved to a screen of another scale (LOWORD: the new DPI across).
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOMMAND:
      // A fixed frame: neither maximised nor resized, whatever asks for it.
      if ((wParam & 0xFFF0) == SC_MAXIMIZE || (wParam & 0xFFF0) == SC_SIZE) return 0;
      if (IsRestoreCommand(wParam)) {
        ShowRestoreDialog(instance_, hwnd_, *this);
        return 0;
      }
      break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR subclass, DWORD_PTR data) {
  auto* self = reinterpret_cast<MainWindow*>(data);
  switch (message) {
    case WM_CHAR: {
      const int index = GetDlgCtrlID(hwnd) - ControlId(Control{});
      if (index >= 0 && index < kControlCount &&
          !AcceptsTypedChar(kControls[index].kind, static_cast<char32_t>(wParam))) {
        return 0;  // dropped without a sound
      }
      break;
    }
    case WM_GETOBJECT: {
      const int index = GetDlgCtrlID(hwnd) - ControlId(Control{});
      if (index >= 0 && index < kControlCount && !kControls[index].accessibleName.empty()) {
        if (const LRESULT answer =
                AnswerWithName(hwnd, wParam, lParam, kControls[index].accessibleName)) {
          return answer;
        }
      }
      break;
    }
    case BM_CLICK:
      // A disabled control takes no input, nor does any control while a message box has disabled
      // the window; Wine's buttons would click themselves even then.
      if (!IsWindowEnabled(hwnd) || !IsWindowEnabled(GetAncestor(hwnd, GA_ROOT))) return 0;
      break;
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      // Notifications of the controls inside the group box go to the main window.
      if (self->hwnd_) return self->HandleMessage(message, wParam, lParam);
      break;
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, &MainWindow::ControlProc, subclass); break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

void MainWindow::OnCommand(int id, int code) {
  const int index = id - ControlId(Control{});
  if (index < 0 || index >= kControlCount) return;
  const ControlRow& row = kControls[index];
  Slot& slot = slots_[index];
  switch (code) {
    case BN_CLICKED:
      // A check box has flipped itself by now (BS_AUTOCHECKBOX).
      if (BehaviourOf(row.kind).raisesClicked) Raise(row.id, Event::kClicked);
      break;
    case EN_CHANGE:
      if (!BehaviourOf(row.kind).holdsContent || slot.quiet > 0 || !slot.hwnd) break;
      // The user changed the box: the native control has the new text.
      slot.text = platform::Narrow(ReadNativeText(slot.hwnd).c_str());
      Raise(row.id, Event::kContentChanged);
      break;
    case EN_KILLFOCUS: TidyOnFocusLoss(index); break;
    default: break;
  }
}

// ---- Contents and events -------------------------------------------------------------------

void MainWindow::PushContent(int index) {
  Slot& slot = slots_[index];
  if (!slot.hwnd) return;
  const bool show = !IsOffScreen(kControls[index]) || slot.text.size() <= kOffScreenMirrorLimit;
  ++slot.quiet;
  SetWindowTextW(slot.hwnd, show ? platform::Wide(slot.text).c_str() : L"");
  --slot.quiet;
}

void MainWindow::ReplaceContent(int index, Text text) {
  slots_[index].text = std::move(text);
  PushContent(index);
  // A single-line box notifies for WM_SETTEXT and a multi-line one does not: the window raises
  // the event itself, exactly once.
  Raise(kControls[index].id, Event::kContentChanged);
}

void MainWindow::Raise(EventSource source, Event event) {
  if (ending_) return;
  if (Handler handler = lookup_(source, event)) RunHandler(handler, *this);
}

void MainWindow::TidyOnFocusLoss(int index) {
  if (ending_) return;
  Slot& slot = slots_[index];
  std::optional<Text> tidied = TidiedOnFocusLoss(kControls[index].kind, slot.text);
  if (!tidied) return;
  DWORD start = 0;
  if (slot.hwnd) SendMessageW(slot.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  ReplaceContent(index, std::move(*tidied));
  if (slots_[index].hwnd) SendMessageW(slots_[index].hwnd, EM_SETSEL, start, start);
}

Text MainWindow::GetContent(Control box) { return slots_[Index(box)].text; }

void MainWindow::SetContent(Control box, const Text& text) { ReplaceContent(Index(box), text); }

void MainWindow::AppendText(Control box, const Text& text) {
  const int index = Index(box);
  Slot& slot = slots_[index];
  const bool shownBefore =
      !IsOffScreen(kControls[index]) || slot.text.size() <= kOffScreenMirrorLimit;
  slot.text += text;
  const bool shownAfter =
      !IsOffScreen(kControls[index]) || slot.text.size() <= kOffScreenMirrorLimit;
  if (slot.hwnd && shownBefore && shownAfter) {
    // As typing at the end would: caret to the end, into view, then the text.
    ++slot.quiet;
    const int end = GetWindowTextLengthW(slot.hwnd);
    SendMessageW(slot.hwnd, EM_SETSEL, end, end);
    SendMessageW(slot.hwnd, EM_SCROLLCARET, 0, 0);
    SendMessageW(slot.hwnd, EM_REPLACESEL, FALSE,
                 reinterpret_cast<LPARAM>(platform::Wide(text).c_str()));
    --slot.quiet;
  } else if (shownBefore != shownAfter) {
    PushContent(index);
  }
  Raise(box, Event::kContentChanged);
}

Text MainWindow::GetCaption(Control box) { return slots_[Index(box)].text; }

void MainWindow::SetCaption(Control box, const Text& text) {
  Slot& slot = slots_[Index(box)];
  slot.text = text;
  if (!slot.hwnd) return;
  ++slot.quiet;
  SetWindowTextW(slot.hwnd, platform::Wide(text).c_str());
  --slot.quiet;
}

bool MainWindow::IsChecked(Control box) {
  const HWND hwnd = slots_[Index(box)].hwnd;
  return hwnd && SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetChecked(Control box, bool checked) {
  if (const HWND hwnd = slots_[Index(box)].hwnd) {
    SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void MainWindow::SetEnabled(Control control, bool enabled) {
  const HWND hwnd = slots_[Index(control)].hwnd;
  if (!hwnd) return;
  // A control that loses its input hands the keyboard focus on, as a dialog does.
  if (!enabled && GetFocus() == hwnd) MoveFocus(false);
  EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

void MainWindow::ShowMessage(const Text& text) {
  const std::wstring title = platform::Wide(platform::Utf8ToGbk("信息："));
  MessageBoxReturningKeyboard(nullptr, platform::Wide(text).c_str(), title.c_str(),
                              MB_OK | MB_TASKMODAL);
  EndIfGone();
}

void MainWindow::EndProgram() {
  ending_ = true;
  if (hwnd_) DestroyWindow(hwnd_);
  End();
}

void MainWindow::End() {
  ending_ = true;
  ExitProcess(0);
}

void MainWindow::EndIfGone() {
  if (!created_) End();
}

// ---- Waiting ---------------------------------------------------------------------------------

void MainWindow::Dispatch(MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && hwnd_ &&
      (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd)) && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    if (MoveFocus(GetKeyState(VK_SHIFT) < 0)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool MainWindow::MoveFocus(bool backwards) {
  const HWND focus = GetFocus();
  const int count = static_cast<int>(kTabOrder.size());
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (slots_[Index(kTabOrder[i])].hwnd == focus) at = i;
  }
  for (int step = 1; step <= count; ++step) {
    int next = backwards ? at - step : at + step;
    next = ((next % count) + count) % count;
    const HWND hwnd = slots_[Index(kTabOrder[next])].hwnd;
    if (hwnd && hwnd != focus && IsWindowEnabled(hwnd) && IsWindowVisible(hwnd)) {
      SetFocus(hwnd);
      if (BehaviourOf(kTabOrder[next]).holdsContent) SendMessageW(hwnd, EM_SETSEL, 0, -1);
      return true;
    }
  }
  return false;
}

void MainWindow::PumpEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The request to quit belongs to the message loop: put it back.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    Dispatch(msg);
    EndIfGone();
  }
  EndIfGone();
}

void MainWindow::DelayWithEvents(std::int32_t ms) {
  if (ms <= 0) return;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    PumpEvents();
    const auto now = Clock::now();
    if (now > deadline) return;  // more than ms have passed, never fewer
    // Sleep on the queue until a message arrives or the time is up (rounded up, plus one so that
    // the deadline has surely passed when the wait times out).
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count() + 1;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

}  // namespace zt::win32
