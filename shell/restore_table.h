// The "恢复备份" dialog as data: its size, its controls in the order Tab visits them, the columns
// of its list of copies, and the main window's system-menu item that opens it. The dialog
// (shell/win32/restore_dialog.cpp) is built from these tables; end-to-end tests find its controls
// by the ids given here.
#pragma once

#include <array>
#include <string_view>

#include "app/messages.h"
#include "app/restore_list.h"

namespace zt {

// The system-menu item of the main window (kRestoreMenuItem) comes after a separator. Its command: below the system's own (0xF000 and up), low four bits clear, as WM_SYSCOMMAND
// masks them.
inline constexpr unsigned kRestoreMenuCommand = 0x0100;

// The client area at 96 DPI; the dialog has a fixed frame and scales with the display.
inline constexpr int kRestoreClientWidth = 632;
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
    {RestoreControl::kSlotLabel, RestoreKind::kLabel, 12, 10, 150, 18, kRestoreSlotLabel},
    {RestoreControl::kSlotList, RestoreKind::kSlotList, 12, 30, 150, 240, ""},
    {RestoreControl::kCopyLabel, RestoreKind::kLabel, 174, 10, 446, 18, kRestoreCopyLabel},
    {RestoreControl::kCopyList, RestoreKind::kCopyList, 174, 30, 446, 240, ""},
    {RestoreControl::kHint, RestoreKind::kLabel, 12, 280, 296, 32, kRestoreHint},
    {RestoreControl::kRestoreButton, RestoreKind::kDefaultButton, 316, 282, 88, 28, kRestoreButtonText},
    {RestoreControl::kOpenFolderButton, RestoreKind::kButton, 412, 282, 120, 28, kOpenFolderButtonText},
    {RestoreControl::kCloseButton, RestoreKind::kButton, 540, 282, 80, 28, kCloseButtonText},
}};  // clang-format on

constexpr const RestoreRow& RowOf(RestoreControl id) {
  return kRestoreControls[static_cast<int>(id)];
}

// The control's window id: 恢复 is IDOK (Enter presses it) and 关闭 IDCANCEL (Escape); the others
// 2001 and up.
constexpr int RestoreControlId(RestoreControl id) {
  if (id == RestoreControl::kRestoreButton) return 1;  // IDOK
  if (id == RestoreControl::kCloseButton) return 2;    // IDCANCEL
  return 2001 + static_cast<int>(id);
}

// The columns of the copy list, one per role of CopyColumn, in its order. The money and the points
// show the widest whole numbers a save holds ("-2147483648") whole at every scale; all five fit the
// list beside a vertical scroll bar.
struct RestoreColumn {
  CopyColumn role;
  std::string_view title;  // UTF-8
  int width;               // at 96 DPI
  bool rightAligned;       // numbers are
};
// clang-format off
inline constexpr std::array<RestoreColumn, kCopyColumnCount> kCopyColumns = {{
    {CopyColumn::kMadeAt, kMadeAtColumnTitle, 124, false},
    {CopyColumn::kMoney, kMoneyColumnTitle, 88, true},
    {CopyColumn::kPoints, kPointsColumnTitle, 88, true},
    {CopyColumn::kSize, kSizeColumnTitle, 60, true},
    {CopyColumn::kNote, kNoteColumnTitle, 64, false},
}};  // clang-format on

constexpr const RestoreColumn& ColumnOf(CopyColumn role) {
  return kCopyColumns[static_cast<int>(role)];
}
static_assert([] {
  for (int i = 0; i < kCopyColumnCount; ++i) {
    if (static_cast<int>(kCopyColumns[i].role) != i) return false;
  }
  return true;
}(), "kCopyColumns lists the roles in the order of CopyColumn");

}  // namespace zt
