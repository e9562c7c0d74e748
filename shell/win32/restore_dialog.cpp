#include "shell/win32/restore_dialog.h"

#include <commctrl.h>
#include <objbase.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/messages.h"
#include "app/restore.h"
#include "app/restore_list.h"
#include "platform/platform.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide.h"
#include "shell/dpi.h"
#include "shell/restore_table.h"
#include "shell/win32/display_scale.h"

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

// Reads the money and points of copies on threads of their own, so that a slot of large copies
// shows its list at once and fills the values in as they come. Each fill has a generation;
// results of an older one are dropped.
class ValueReader {
 public:
  struct Result {
    int generation;
    int row;
    CopyValues values;
  };

  ~ValueReader() { StopAll(); }

  void Start(HWND target, int generation, std::vector<Text> paths) {
    generation_ = generation;
    auto fill = [this, target, generation, paths = std::move(paths)] {
      for (std::size_t row = 0; row < paths.size(); ++row) {
        if (generation_ != generation) return;
        CopyValues values = ReadCopyValues(paths[row]);
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          results_.push_back({generation, static_cast<int>(row), std::move(values)});
        }
        PostMessageW(target, kValuesReady, 0, 0);
      }
    };
    try {
      threads_.emplace_back(fill);
    } catch (const std::exception&) {
      fill();  // no thread to be had: read them here, the dialog waits meanwhile
    }
  }

  std::vector<Result> Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(results_, {});
  }

  // Stops every fill after the copy it is reading, and waits for it.
  void StopAll() {
    generation_ = -1;
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
    threads_.clear();
  }

 private:
  std::atomic<int> generation_{0};
  std::mutex mutex_;
  std::vector<Result> results_;
  std::vector<std::thread> threads_;
};

class RestoreDialog {
 public:
  RestoreDialog(HINSTANCE instance, HWND owner, Window& window)
      : instance_(instance), owner_(owner), window_(window) {}
  RestoreDialog(const RestoreDialog&) = delete;
  RestoreDialog& operator=(const RestoreDialog&) = delete;
  ~RestoreDialog() {
    if (font_) DeleteObject(font_);
  }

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
    font_ = CreateUiFont(dpi_);
    CreateControls();
    TakeOverDpiChanges(hwnd_);
    PlaceControls();
    CentreOnOwner();
    FillSlots(Text());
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
      const HWND control = CreateWindowExW(
          exStyle, windowClass, WideUtf8(row.text).c_str(), style, 0, 0, 0, 0, hwnd_,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(RestoreControlId(row.id))), instance_,
          nullptr);
      if (control && font_) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
    }
    const HWND copies = Item(RestoreControl::kCopyList);
    SendMessageW(copies, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (std::size_t i = 0; i < kCopyColumns.size(); ++i) {
      std::wstring title = WideUtf8(kCopyColumns[i].title);
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.fmt = i == 0 || i + 1 == kCopyColumns.size() ? LVCFMT_LEFT : LVCFMT_RIGHT;
      column.pszText = title.data();
      column.cx = ScaleForDpi(kCopyColumns[i].width, dpi_);
      SendMessageW(copies, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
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
      if (font_) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    const HWND copies = Item(RestoreControl::kCopyList);
    for (std::size_t i = 0; i < kCopyColumns.size(); ++i) {
      SendMessageW(copies, LVM_SETCOLUMNWIDTH, i, ScaleForDpi(kCopyColumns[i].width, dpi_));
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
    HFONT old = font_;
    font_ = CreateUiFont(dpi);
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceControls();
    if (old && font_) DeleteObject(old);
    if (!font_) font_ = old;
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  // Lists the slots again and chooses `select` (or the first when it is not there).
  void FillSlots(const Text& select) {
    slots_ = SlotsWithCopies();
    const HWND list = Item(RestoreControl::kSlotList);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    int chosen = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      SendMessageW(list, LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(platform::Wide(slots_[i].name).c_str()));
      if (slots_[i].name == select) chosen = static_cast<int>(i);
    }
    if (!slots_.empty()) SendMessageW(list, LB_SETCURSEL, chosen, 0);
    const bool any = !slots_.empty();
    EnableWindow(Item(RestoreControl::kRestoreButton), any);
    EnableWindow(Item(RestoreControl::kOpenFolderButton), any);
    SetWindowTextW(Item(RestoreControl::kHint),
                   WideUtf8(any ? RowOf(RestoreControl::kHint).text : kNoCopiesHint).c_str());
    FillCopies();
  }

  int SelectedSlot() const {
    const auto at =
        static_cast<int>(SendMessageW(Item(RestoreControl::kSlotList), LB_GETCURSEL, 0, 0));
    return at >= 0 && at < static_cast<int>(slots_.size()) ? at : -1;
  }

  int SelectedCopy() const {
    const auto at = static_cast<int>(
        SendMessageW(Item(RestoreControl::kCopyList), LVM_GETNEXTITEM, -1, LVNI_SELECTED));
    return at >= 0 && at < static_cast<int>(copies_.size()) ? at : -1;
  }

  void SetCell(int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(Item(RestoreControl::kCopyList), LVM_SETITEMTEXTW, row,
                 reinterpret_cast<LPARAM>(&item));
  }

  // The chosen slot's copies, newest first, the newest selected; their values come later.
  void FillCopies() {
    const HWND list = Item(RestoreControl::kCopyList);
    ++generation_;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    const int slot = SelectedSlot();
    copies_ = slot >= 0 ? ListCopies(slots_[slot].folder) : std::vector<CopyRow>();
    std::vector<Text> toRead;
    for (std::size_t i = 0; i < copies_.size(); ++i) {
      const CopyRow& copy = copies_[i];
      std::wstring time = platform::Wide(copy.madeAt);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = time.data();
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      const int row = static_cast<int>(i);
      if (copy.size < 0) {
        SetCell(row, 4, WideUtf8(kUnreadableNote));
        toRead.push_back(Text());  // keeps the rows in step; nothing is read
        continue;
      }
      SetCell(row, 1, WideUtf8(kReadingNote));
      SetCell(row, 3, platform::Wide(SizeText(copy.size)));
      if (copy.first) SetCell(row, 4, WideUtf8(kFirstCopyNote));
      toRead.push_back(copy.path);
    }
    if (!copies_.empty()) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    reader_.Start(hwnd_, generation_, std::move(toRead));
  }

  void OnValuesReady() {
    for (ValueReader::Result& result : reader_.Take()) {
      if (result.generation != generation_ || result.row >= static_cast<int>(copies_.size())) {
        continue;
      }
      if (copies_[result.row].size < 0) continue;
      if (!result.values.readable) {
        SetCell(result.row, 1, L"");
        SetCell(result.row, 4, WideUtf8(kUnreadableNote));
        continue;
      }
      SetCell(result.row, 1, platform::Wide(result.values.money));
      SetCell(result.row, 2, platform::Wide(result.values.points));
    }
  }

  void OnRestore() {
    const int slot = SelectedSlot();
    const int copy = SelectedCopy();
    if (slot < 0 || copy < 0) {
      MessageBeep(MB_OK);
      return;
    }
    const RestoreRequest request{slots_[slot].name, copies_[copy].path, copies_[copy].madeAt};
    const std::wstring question =
        platform::Wide(RestoreQuestion(request, !SlotFolderExists(request.slotName)));
    if (MessageBoxW(hwnd_, question.c_str(), WideUtf8(kMessageTitle).c_str(),
                    MB_YESNO | MB_DEFBUTTON1) != IDYES) {
      return;
    }
    RestoreOutcome outcome = RestoreOutcome::kWriteFailed;
    try {
      outcome = RestoreCopy(window_, request);
    } catch (const std::exception&) {
      // Out of memory on the way: the replace is whole or nothing, so the save is as it was.
      window_.ShowMessage(Message(kUnexpectedErrorMessage));
    }
    if (outcome == RestoreOutcome::kRestored) {
      EndDialog(hwnd_, IDOK);
      return;
    }
    FillSlots(request.slotName);  // a failed step may still have kept a copy
  }

  void OnOpenFolder() {
    const int slot = SelectedSlot();
    if (slot < 0) return;
    // SHELL32 and ole32 only now: the editor does not load them at start. ShellExecute may hand
    // the folder to a shell extension that needs COM on this thread, so COM is initialised first,
    // once, single-threaded as a window's thread wants it, without the old OLE1 DDE; it stays
    // initialised for the rest of the run. A thread already initialised otherwise goes on as it is.
    using ShellExecuteCall = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    static const ShellExecuteCall shellExecute = [] {
      using CoInitializeExCall = HRESULT(WINAPI*)(LPVOID, DWORD);
      CoInitializeExCall initialise = nullptr;
      platform::LoadCall(platform::LoadSystemLibrary(L"ole32.dll"), "CoInitializeEx", &initialise);
      if (initialise) initialise(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
      ShellExecuteCall call = nullptr;
      platform::LoadCall(platform::LoadSystemLibrary(L"shell32.dll"), "ShellExecuteW", &call);
      return call;
    }();
    const std::wstring folder = platform::Wide(slots_[slot].folder);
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
          FillCopies();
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
      case WM_DESTROY: reader_.StopAll(); return FALSE;
      default: return FALSE;
    }
  }

  HINSTANCE instance_;
  HWND owner_;
  Window& window_;
  HWND hwnd_ = nullptr;
  int dpi_ = kStandardDpi;
  HFONT font_ = nullptr;
  std::vector<CopiedSlot> slots_;
  std::vector<CopyRow> copies_;
  int generation_ = 0;
  ValueReader reader_;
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
