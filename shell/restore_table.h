// The "恢复备份" dialog as data: its size, its controls in the order Tab visits them, the columns
// of its list of copies, and the main window's system-menu item that opens it. The dialog
// (shell/win32/restore_dialog.cpp) is built from these tables; end-to-end tests find its controls
// by the ids given here.
#pragma once

#include <array>
#include <string_view>

namespace zt {

inline constexpr std::string_view kRestoreTitle = "恢复备份";  // UTF-8
// The system-menu item of the main window, after a separator; Alt+Space then B opens the dialog.
inline constexpr std::string_view kRestoreMenuItem = "恢复备份(&B)…";
// Its command: below the system's own (0xF000 and up), low four bits clear, as WM_SYSCOMMAND
// masks them.
inline constexpr unsigned kRestoreMenuCommand = 0x0100;

// The client area at 96 DPI; the dialog has a fixed frame and scales with the display.
inline constexpr int kRestoreClientWidth = 600;
inline constexpr int kRestoreClientHeight = 320;

enum class RestoreControl {
  kSlotLabel,
  kSlotList,  // the slots that have copies
  kCopyLabel,
  kCopyList,  // the chosen slot's copies, newest first (a report-view list)
  kHint,
  kRestoreButton,  // default button
  kOpenFolderButton,
  kCloseButton,
};

enum class RestoreKind { kLabel, kSlotList, kCopyList, kDefaultButton, kButton };

struct RestoreRow {
  RestoreControl id;
  RestoreKind kind;
  int left, top, width, height;  // in the client area, at 96 DPI
  std::string_view text;         // UTF-8
};

// In creation order, which is the order Tab visits them: slot list, copy list, then the buttons.
// A label precedes the list it names, so its mnemonic moves the focus there.
// clang-format off
inline constexpr std::array<RestoreRow, 8> kRestoreControls = {{
    {RestoreControl::kSlotLabel, RestoreKind::kLabel, 12, 10, 150, 18, "存档(&S)："},
    {RestoreControl::kSlotList, RestoreKind::kSlotList, 12, 30, 150, 240, ""},
    {RestoreControl::kCopyLabel, RestoreKind::kLabel, 174, 10, 414, 18, "备份，最新的在前(&L)："},
    {RestoreControl::kCopyList, RestoreKind::kCopyList, 174, 30, 414, 240, ""},
    {RestoreControl::kHint, RestoreKind::kLabel, 12, 280, 264, 32, "恢复前会先把现在的存档也备份一份。"},
    {RestoreControl::kRestoreButton, RestoreKind::kDefaultButton, 284, 282, 88, 28, "恢复"},
    {RestoreControl::kOpenFolderButton, RestoreKind::kButton, 380, 282, 120, 28, "打开备份文件夹"},
    {RestoreControl::kCloseButton, RestoreKind::kButton, 508, 282, 80, 28, "关闭"},
}};  // clang-format on

constexpr const RestoreRow& RowOf(RestoreControl id) {
  return kRestoreControls[static_cast<int>(id)];
}

// The hint when there is no copy at all.
inline constexpr std::string_view kNoCopiesHint = "还没有备份：修改器每次修改存档前才会备份。";

// The control's window id: 恢复 is IDOK (Enter presses it) and 关闭 IDCANCEL (Escape); the others
// 2001 and up.
constexpr int RestoreControlId(RestoreControl id) {
  if (id == RestoreControl::kRestoreButton) return 1;  // IDOK
  if (id == RestoreControl::kCloseButton) return 2;    // IDCANCEL
  return 2001 + static_cast<int>(id);
}

// The columns of the copy list: the time the copy was made, the money and points it holds, its
// size, and a note ("最早" for the slot's first copy, or why it cannot be read).
struct RestoreColumn {
  std::string_view title;  // UTF-8
  int width;               // at 96 DPI
};
inline constexpr std::array<RestoreColumn, 5> kCopyColumns = {{
    {"备份时间", 124},
    {"金钱", 80},
    {"点数", 64},
    {"大小", 60},
    {"说明", 64},
}};
inline constexpr std::string_view kFirstCopyNote = "最早";
inline constexpr std::string_view kUnreadableNote = "无法读取";
inline constexpr std::string_view kReadingNote = "读取中…";

}  // namespace zt
