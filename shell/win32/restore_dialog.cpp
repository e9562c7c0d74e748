#include "shell/win32/restore_dialog.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "app/messages.h"
#include "app/restore_list.h"
#include "platform/platform.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide.h"
#include "shell/dpi.h"
#include "shell/restore_table.h"
#include "shell/win32/accessible_name.h"
#include "shell/win32/display_scale.h"
#include "shell/win32/owned.h"

namespace zt::win32 {
namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// A worker has read the values of more copies.
constexpr UINT kValuesReady = WM_APP + 1;

std::wstring WideUtf8(std::string_view utf8) { return platform::Wide(platform::Utf8ToGbk(utf8)); }

// Windows 10 1703 scales a dialog and its controls by itself on a DPI change; this one places its
// controls from its table like the main window, so it turns that off (where the calls exist).
void TakeOverDpiChanges(HWND dialog) {
  static const auto calls = [] {
    struct {
      BOOL(WINAPI* dialog)(HWND, int, int) = nullptr;
      BOOL(WINAPI* control)(HWND, int, int) = nullptr;
    } loaded;
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    platform::LoadCall(user32, "SetDialogDpiChangeBehavior", &loaded.dialog);
    platform::LoadCall(user32, "SetDialogControlDpiChangeBehavior", &loaded.control);
    return loaded;
  }();
  constexpr int kDisableAll = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;  // DDC_DISABLE_*
  constexpr int kControlAll = 0x1 | 0x2;                     // DCDC_DISABLE_*
  if (calls.dialog) calls.dialog(dialog, kDisableAll, kDisableAll);
  if (calls.control) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      calls.control(child, kControlAll, kControlAll);
    }
  }
}

// Runs a listing's reads on a thread of their own, so that a slot of large copies shows its list
// at once and fills the values in as they come; each read done posts kValuesReady to the dialog.
// Nobody waits for the thread: closing the dialog cancels the reads, and the thread stops at its
// next read and lets them go. Without a thread to be had, the reads run here and the dialog waits.
struct ReadJob {
  HWND dialog;
  std::shared_ptr<ValueReads> reads;
  void Run() const {
    reads->Run([this] {
      if (!reads->cancelled()) PostMessageW(dialog, kValuesReady, 0, 0);
    });
  }
};

DWORD WINAPI RunReadJob(LPVOID parameter) {
  const std::unique_ptr<ReadJob> job(static_cast<ReadJob*>(parameter));
  job->Run();
  return 0;
}

void StartReads(HWND dialog, const std::shared_ptr<ValueReads>& reads) {
  if (auto* job = new (std::nothrow) ReadJob{dialog, reads}) {
    if (const HANDLE thread = CreateThread(nullptr, 0, &RunReadJob, job, 0, nullptr)) {
      CloseHandle(thread);
      return;
    }
    delete job;
  }
  ReadJob{dialog, reads}.Run();
}

class RestoreDialog {
 public:
  RestoreDialog(HINSTANCE instance, HWND owner, Window& window)
      : instance_(instance), owner_(owner), window_(window) {}
  RestoreDialog(const RestoreDialog&) = delete;
  RestoreDialog& operator=(const RestoreDialog&) = delete;

  void Run() {
    // An empty template: the window comes from it, the controls from the table. A DLGTEMPLATE
    // (18 bytes), then no menu, the dialog class and an empty title, one WORD each.
    static_assert(sizeof(DLGTEMPLATE) == 18);
    alignas(DWORD) WORD blank[12] = {};
    DLGTEMPLATE head{};
    head.style = kDialogStyle;
    head.cx = 100;
    head.cy = 100;
    std::memcpy(blank, &head, sizeof head);
    DialogBoxIndirectParamW(instance_, reinterpret_cast<const DLGTEMPLATE*>(blank), owner_,
                            &RestoreDialog::Proc, reinterpret_cast<LPARAM>(this));
  }

 private:
  static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
      auto* self = reinterpret_cast<RestoreDialog*>(lParam);
      self->hwnd_ = hwnd;
      return self->OnInit();
    }
    auto* self = reinterpret_cast<RestoreDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self ? self->Handle(message, wParam, lParam) : FALSE;
  }

  HWND Item(RestoreControl control) const { return GetDlgItem(hwnd_, RestoreControlId(control)); }

  INT_PTR OnInit() {
    SetWindowTextW(hwnd_, WideUtf8(kRestoreTitle).c_str());
    dpi_ = DpiOf(owner_);
    font_.reset(CreateUiFont(dpi_));
    CreateControls();
    NameListsByTheirLabels(hwnd_);
    TakeOverDpiChanges(hwnd_);
    PlaceControls();
    CentreOnOwner();
    list_.Fill();
    ShowSlots();
    // The newest copy of the first slot, with the focus on the copy list: Enter restores it.
    SetFocus(Item(RestoreControl::kCopyList));
    return FALSE;  // the focus is set
  }

  void CreateControls() {
    for (const RestoreRow& row : kRestoreControls) {
      const wchar_t* windowClass = L"STATIC";
      DWORD style = WS_CHILD | WS_VISIBLE;
      DWORD exStyle = 0;
      switch (row.kind) {
        case RestoreKind::kLabel: style |= SS_LEFT; break;
        case RestoreKind::kSlotList:
          windowClass = L"LISTBOX";
          style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
          exStyle = WS_EX_CLIENTEDGE;
          break;
        case RestoreKind::kCopyList:
          windowClass = WC_LISTVIEWW;
          style |= WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
          exStyle = WS_EX_CLIENTEDGE;
          break;
        case RestoreKind::kDefaultButton:
          windowClass = L"BUTTON";
          style |= WS_TABSTOP | BS_DEFPUSHBUTTON;
          break;
        case RestoreKind::kButton:
          windowClass = L"BUTTON";
          style |= WS_TABSTOP | BS_PUSHBUTTON;
          break;
      }
      CreateWindowExW(exStyle, windowClass, WideUtf8(row.text).c_str(), style, 0, 0, 0, 0, hwnd_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(RestoreControlId(row.id))),
                      instance_, nullptr);
    }
    const HWND copies = Item(RestoreControl::kCopyList);
    SendMessageW(copies, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (const RestoreColumn& column : kCopyColumns) {
      std::wstring title = WideUtf8(column.title);
      LVCOLUMNW inserted{};
      inserted.mask = LVCF_TEXT | LVCF_FMT;
      inserted.fmt = column.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
      inserted.pszText = title.data();
      SendMessageW(copies, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column.role),
                   reinterpret_cast<LPARAM>(&inserted));
    }
    SendMessageW(hwnd_, DM_SETDEFID, RestoreControlId(RestoreControl::kRestoreButton), 0);
  }

  // The window's outer size at the current DPI: the 96-DPI client area scaled, in its frame.
  Size OuterSize() const {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    return OuterOf(ScaleForDpi(Size{kRestoreClientWidth, kRestoreClientHeight}, dpi_),
                   FrameAt(style, exStyle, dpi_));
  }

  // Every control at its place, size and font for the current DPI, and the list's columns.
  void PlaceControls() {
    for (const RestoreRow& row : kRestoreControls) {
      const Rect r = ScaleForDpi(Rect{row.left, row.top, row.width, row.height}, dpi_);
      const HWND control = Item(row.id);
      SetWindowPos(control, nullptr, r.left, r.top, r.width, r.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      if (font_) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    }
    const HWND copies = Item(RestoreControl::kCopyList);
    for (const RestoreColumn& column : kCopyColumns) {
      SendMessageW(copies, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column.role),
                   ScaleForDpi(column.width, dpi_));
    }
  }

  // Centred on the main window, and wholly on that window's screen where it fits.
  void CentreOnOwner() {
    const Size outer = OuterSize();
    RECT owner{};
    GetWindowRect(owner_, &owner);
    int left = owner.left + (owner.right - owner.left - outer.width) / 2;
    int top = owner.top + (owner.bottom - owner.top - outer.height) / 2;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor)) {
      const RECT& work = monitor.rcWork;
      if (left + outer.width > work.right) left = work.right - outer.width;
      if (top + outer.height > work.bottom) top = work.bottom - outer.height;
      if (left < work.left) left = work.left;
      if (top < work.top) top = work.top;
    }
    SetWindowPos(hwnd_, nullptr, left, top, outer.width, outer.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    // The controls take the new font before the old one goes; without a new one they keep theirs.
    OwnedFont previous;
    if (const HFONT font = CreateUiFont(dpi)) {
      previous.reset(font_.release());
      font_.reset(font);
    }
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceControls();
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  // The model's slots in the slot list, its chosen one selected, and that slot's copies.
  void ShowSlots() {
    const HWND list = Item(RestoreControl::kSlotList);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const CopiedSlot& slot : list_.slots()) {
      SendMessageW(list, LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(platform::Wide(slot.name).c_str()));
    }
    if (list_.chosenSlot() >= 0) SendMessageW(list, LB_SETCURSEL, list_.chosenSlot(), 0);
    const bool any = !list_.slots().empty();
    EnableWindow(Item(RestoreControl::kRestoreButton), any);
    EnableWindow(Item(RestoreControl::kOpenFolderButton), any);
    SetWindowTextW(Item(RestoreControl::kHint), platform::Wide(list_.Hint()).c_str());
    ShowCopies();
  }

  int SelectedSlot() const {
    return static_cast<int>(SendMessageW(Item(RestoreControl::kSlotList), LB_GETCURSEL, 0, 0));
  }

  int SelectedCopy() const {
    return static_cast<int>(
        SendMessageW(Item(RestoreControl::kCopyList), LVM_GETNEXTITEM, -1, LVNI_SELECTED));
  }

  void ShowCell(int row, CopyColumn column) {
    const std::wstring text = platform::Wide(list_.Cell(row, column));
    LVITEMW item{};
    item.iSubItem = static_cast<int>(column);
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(Item(RestoreControl::kCopyList), LVM_SETITEMTEXTW, row,
                 reinterpret_cast<LPARAM>(&item));
  }

  // The model's copies of the chosen slot, its chosen one selected; their values come later.
  void ShowCopies() {
    const HWND list = Item(RestoreControl::kCopyList);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (int row = 0; row < list_.rowCount(); ++row) {
      LVITEMW item{};
      item.iItem = row;
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      for (const RestoreColumn& column : kCopyColumns) ShowCell(row, column.role);
    }
    if (list_.chosenCopy() >= 0) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(list, LVM_SETITEMSTATE, list_.chosenCopy(), reinterpret_cast<LPARAM>(&state));
      SendMessageW(list, LVM_ENSUREVISIBLE, list_.chosenCopy(), FALSE);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    StartReads(hwnd_, list_.reads());
  }

  void OnValuesReady() {
    for (int row : list_.TakeValues()) {
      for (const RestoreColumn& column : kCopyColumns) ShowCell(row, column.role);
    }
  }

  // Every message box of the dialog: the title of every box, and its owner the dialog.
  int ShowBox(const Text& text, UINT flags) {
    return MessageBoxW(hwnd_, platform::Wide(text).c_str(), WideUtf8(kMessageTitle).c_str(), flags);
  }

  void OnRestore() {
    list_.ChooseCopy(SelectedCopy());
    const std::optional<RestoreOutcome> outcome = list_.RestoreChosen(
        window_, [this](const Text& q) { return ShowBox(q, MB_YESNO | MB_DEFBUTTON1) == IDYES; });
    if (!outcome) {
      if (list_.chosenCopy() < 0) MessageBeep(MB_OK);
      return;
    }
    if (*outcome == RestoreOutcome::kRestored) {
      EndDialog(hwnd_, IDOK);
      return;
    }
    ShowSlots();  // listed again, with the same slot and copy chosen
  }

  void OnOpenFolder() {
    const int slot = list_.chosenSlot();
    if (slot < 0) return;
    // SHELL32 and ole32 only now: the editor does not load them at start. ShellExecute may hand
    // the folder to a shell extension that needs COM on this thread, so COM is initialised first.
    using ShellExecuteCall = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    static const ShellExecuteCall shellExecute = [] {
      platform::InitialiseComForThisThread();
      ShellExecuteCall call = nullptr;
      platform::LoadCall(platform::LoadSystemLibrary(L"shell32.dll"), "ShellExecuteW", &call);
      return call;
    }();
    const std::wstring folder =
        platform::Wide(list_.slots()[static_cast<std::size_t>(slot)].folder);
    if (!shellExecute ||
        reinterpret_cast<INT_PTR>(
            shellExecute(hwnd_, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32) {
      MessageBeep(MB_ICONWARNING);
    }
  }

  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == RestoreControlId(RestoreControl::kRestoreButton)) {
          OnRestore();
        } else if (id == RestoreControlId(RestoreControl::kCloseButton)) {
          EndDialog(hwnd_, IDCANCEL);
        } else if (id == RestoreControlId(RestoreControl::kOpenFolderButton)) {
          OnOpenFolder();
        } else if (id == RestoreControlId(RestoreControl::kSlotList) &&
                   HIWORD(wParam) == LBN_SELCHANGE) {
          list_.ChooseSlot(SelectedSlot());
          ShowCopies();
        }
        return TRUE;
      }
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == static_cast<UINT_PTR>(RestoreControlId(RestoreControl::kCopyList)) &&
            header->code == NM_DBLCLK && SelectedCopy() >= 0) {
          OnRestore();
          return TRUE;
        }
        return FALSE;
      }
      case kValuesReady: OnValuesReady(); return TRUE;
      case kGetDpiScaledSize: {
        const int saved = dpi_;
        dpi_ = static_cast<int>(wParam);
        const Size outer = OuterSize();
        dpi_ = saved;
        auto* size = reinterpret_cast<SIZE*>(lParam);
        size->cx = outer.width;
        size->cy = outer.height;
        SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      case WM_DPICHANGED:
        OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return TRUE;
      case WM_DESTROY: list_.Close(); return FALSE;
      default: return FALSE;
    }
  }

  HINSTANCE instance_;
  HWND owner_;
  Window& window_;
  HWND hwnd_ = nullptr;
  int dpi_ = kStandardDpi;
  OwnedFont font_;
  RestoreList list_;
};

}  // namespace

void AddRestoreMenuItem(HWND window) {
  const HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kRestoreMenuCommand, WideUtf8(kRestoreMenuItem).c_str());
}

bool IsRestoreCommand(WPARAM wParam) { return (wParam & 0xFFF0) == kRestoreMenuCommand; }

void ShowRestoreDialog(HINSTANCE instance, HWND owner, Window& window) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_LISTVIEW_CLASSES;
  InitCommonControlsEx(&controls);
  RestoreDialog dialog(instance, owner, window);
  dialog.Run();
}

}  // namespace zt::win32
