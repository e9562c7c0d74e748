// The "恢复备份" dialog in-process under Wine (or on Windows): its way in through the main window's
// system menu, and its frame, places, font and texts at the screen's DPI and after a DPI change,
// the widest values of the list among them.
// The dialog is modal: each test looks at it from a timer that its own message loop dispatches,
// then closes it with Escape's command.
#include "shell/win32/restore_dialog.h"

#include <gtest/gtest.h>
// (commctrl.h needs windows.h, which the dialog's header brings)
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/win32/wide.h"
#include "shell/dpi.h"
#include "shell/restore_table.h"
#include "shell/win32/display_scale.h"
#include "shell/win32/main_window.h"
#include "tests/recording_handlers.h"
#include "tests/save_tree.h"

namespace zt::win32 {
namespace {

std::wstring WideUtf8(std::string_view utf8) { return platform::Wide(platform::Utf8ToGbk(utf8)); }

int WindowDpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const auto get = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get) return static_cast<int>(get(hwnd));
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

RECT RectInParent(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

LOGFONTW FontOf(HWND hwnd) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

HWND Item(HWND dialog, RestoreControl c) { return GetDlgItem(dialog, RestoreControlId(c)); }

// Each edge of a control is its 96-DPI edge times dpi/96, give or take two pixels of rounding;
// with `client`, the client area is the table's, scaled. (After a DPI change Wine keeps the title
// bar of the DPI it started with, so the client area of the suggested rectangle differs there.)
enum class Client { kChecked, kNotChecked };
void ExpectScaled(HWND dialog, int dpi, Client client = Client::kChecked) {
  const double scale = dpi / 96.0;
  if (client == Client::kChecked) {
    RECT area{};
    GetClientRect(dialog, &area);
    EXPECT_NEAR(area.right, kRestoreClientWidth * scale, 2.0) << dpi;
    EXPECT_NEAR(area.bottom, kRestoreClientHeight * scale, 2.0) << dpi;
  }
  for (const RestoreRow& row : kRestoreControls) {
    const RECT r = RectInParent(Item(dialog, row.id));
    const double expected[] = {row.left * scale, row.top * scale, (row.left + row.width) * scale,
                               (row.top + row.height) * scale};
    const LONG edges[] = {r.left, r.top, r.right, r.bottom};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(edges[i], expected[i], 2.0)
          << "control " << static_cast<int>(row.id) << " at " << dpi << " DPI, edge " << i;
    }
  }
  const HWND copies = Item(dialog, RestoreControl::kCopyList);
  for (const RestoreColumn& column : kCopyColumns) {
    EXPECT_NEAR(SendMessageW(copies, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column.role), 0),
                column.width * scale, 1.0)
        << "column " << static_cast<int>(column.role) << " at " << dpi << " DPI";
  }
}

// Every caption whole in its control, in the control's own font.
void ExpectTextsFit(HWND dialog, int dpi) {
  for (const RestoreRow& row : kRestoreControls) {
    if (row.text.empty()) continue;
    const HWND control = Item(dialog, row.id);
    RECT room{};
    GetClientRect(control, &room);
    if (row.kind != RestoreKind::kLabel)
      InflateRect(&room, -ScaleForDpi(3, dpi), -ScaleForDpi(3, dpi));
    std::wstring text(512, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), 512)));
    HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT wrapped{0, 0, room.right - room.left, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &wrapped,
              DT_CALCRECT | DT_WORDBREAK);
    SIZE line{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &line);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const std::string what = "control " + std::to_string(static_cast<int>(row.id)) + " at " +
                             std::to_string(dpi) + " DPI";
    if (row.kind != RestoreKind::kLabel) {
      EXPECT_LE(line.cx, room.right - room.left)
          << what << ": the caption is wider than its button";
    }
    EXPECT_LE(wrapped.bottom, room.bottom - room.top) << what << ": the text runs out of its room";
  }
}

class RestoreDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::unique_ptr<MainWindow> window;
    if (!window) {
      window = std::make_unique<MainWindow>(GetModuleHandleW(nullptr), &test::RecordingLookup);
      ASSERT_TRUE(window->Create());
      window->Show();
    }
    window_ = window.get();
  }

  // Opens the dialog as the system menu's item does and runs `look` on it from inside its modal
  // loop; then closes it as Escape does.
  void WithDialog(const std::function<void(HWND dialog)>& look) {
    s_look = &look;
    s_seen = false;
    SetTimer(nullptr, 0, 50, &RestoreDialogTest::Tick);
    SendMessageW(window_->hwnd(), WM_SYSCOMMAND, kRestoreMenuCommand, 0);
    EXPECT_TRUE(s_seen) << "the dialog was never shown";
    s_look = nullptr;
  }

  MainWindow* window_ = nullptr;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM found) -> BOOL {
          wchar_t title[64] = {};
          GetWindowTextW(hwnd, title, 64);
          if (IsWindowVisible(hwnd) && title == WideUtf8(kRestoreTitle)) {
            *reinterpret_cast<HWND*>(found) = hwnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    if (!dialog || !s_look) return;
    KillTimer(nullptr, timer);
    s_seen = true;
    (*s_look)(dialog);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }

  static inline const std::function<void(HWND)>* s_look = nullptr;
  static inline bool s_seen = false;
};

TEST_F(RestoreDialogTest, TheSystemMenuEndsWithTheItemAfterASeparator) {
  const HMENU menu = GetSystemMenu(window_->hwnd(), FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 2);
  EXPECT_EQ(GetMenuItemID(menu, count - 1), kRestoreMenuCommand);
  wchar_t text[64] = {};
  GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), WideUtf8("恢复备份(&B)…"));
  MENUITEMINFOW before{};
  before.cbSize = sizeof before;
  before.fMask = MIIM_FTYPE;
  GetMenuItemInfoW(menu, count - 2, TRUE, &before);
  EXPECT_TRUE(before.fType & MFT_SEPARATOR);
}

TEST_F(RestoreDialogTest, ModalOwnedFixedAndCentredOnTheMainWindow) {
  const HWND main = window_->hwnd();
  WithDialog([&](HWND dialog) {
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
    EXPECT_FALSE(IsWindowEnabled(main)) << "the main window takes no input meanwhile";
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    RECT outer{}, owner{};
    GetWindowRect(dialog, &outer);
    GetWindowRect(main, &owner);
    EXPECT_NEAR((outer.left + outer.right) / 2.0, (owner.left + owner.right) / 2.0, 1.0);
    EXPECT_NEAR((outer.top + outer.bottom) / 2.0, (owner.top + owner.bottom) / 2.0, 1.0);
    const int dpi = WindowDpi(dialog);
    ExpectScaled(dialog, dpi);
    ExpectTextsFit(dialog, dpi);
    // The main window's font: the system's message font at the same DPI.
    const LOGFONTW mainFont = FontOf(main);
    for (const RestoreRow& row : kRestoreControls) {
      const LOGFONTW font = FontOf(Item(dialog, row.id));
      EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(mainFont.lfFaceName));
      EXPECT_EQ(font.lfHeight, mainFont.lfHeight);
    }
    // The list of copies is a report view with the focus.
    const HWND copies = Item(dialog, RestoreControl::kCopyList);
    EXPECT_EQ(GetWindowLongPtrW(copies, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_EQ(GetFocus(), copies);
  });
  EXPECT_TRUE(IsWindowEnabled(main)) << "closing gives the main window its input back";
}

TEST_F(RestoreDialogTest, ADpiChangeLaysItOutAgainAtTheNewScale) {
  WithDialog([&](HWND dialog) {
    const int from = WindowDpi(dialog);
    const LOGFONTW before = FontOf(Item(dialog, RestoreControl::kRestoreButton));
    RECT start{};
    GetWindowRect(dialog, &start);
    for (int to : {120, 144, 192, from}) {
      // The size Windows asks for before the move, and the place it then suggests.
      SIZE size{};
      SendMessageW(dialog, kGetDpiScaledSize, to, reinterpret_cast<LPARAM>(&size));
      RECT suggested{start.left + 10, start.top + 10, start.left + 10 + size.cx,
                     start.top + 10 + size.cy};
      SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
      RECT now{};
      GetWindowRect(dialog, &now);
      EXPECT_TRUE(EqualRect(&now, &suggested)) << to;
      ExpectScaled(dialog, to, to == from ? Client::kChecked : Client::kNotChecked);
      ExpectTextsFit(dialog, to);
      const LOGFONTW font = FontOf(Item(dialog, RestoreControl::kRestoreButton));
      EXPECT_NEAR(font.lfHeight, before.lfHeight * to / static_cast<double>(from), 1.0) << to;
    }
  });
}

std::wstring CellText(HWND list, int row, CopyColumn column) {
  wchar_t text[64] = {};
  LVITEMW item{};
  item.iSubItem = static_cast<int>(column);
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

// Runs the dialog's messages until `done` or ten seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
  const ULONGLONG deadline = GetTickCount64() + 10000;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
  return true;
}

// The widest money and points a save holds as whole numbers show whole in their columns, at the
// screen's DPI and at every scale from 96 to 192: no column is narrower than the list view's own
// width for its cells (LVSCW_AUTOSIZE).
TEST_F(RestoreDialogTest, TheWidestValuesShowWholeAtEveryScale) {
  if (auto why = test::SaveTree::Refusal()) GTEST_SKIP() << *why;
  test::SaveTree tree;
  const struct {
    const char* name;
    const char* money;
    const char* points;
  } copies[] = {
      {"ini-20261213-100000.txt", "2147483647", "2147483647"},
      {"ini-20261213-110000.txt", "-2147483648", "-2147483648"},
      {"ini-20261213-120000.txt", "2147483647", "-2147483648"},
  };
  std::filesystem::create_directories(tree.BackupFolder("extremes"));
  for (const auto& copy : copies) {
    test::WriteBytes(tree.BackupFolder("extremes") / copy.name,
                     test::SaveText(copy.money, copy.points));
  }
  WithDialog([&](HWND dialog) {
    const HWND list = Item(dialog, RestoreControl::kCopyList);
    const std::wstring reading = WideUtf8(kReadingNote);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    ASSERT_TRUE(PumpUntil([&] {
      for (int row = 0; row < 3; ++row) {
        if (CellText(list, row, CopyColumn::kMoney) == reading) return false;
      }
      return true;
    })) << "the values were never filled in";
    for (int row = 0; row < 3; ++row) {
      const auto& copy = copies[2 - row];  // newest first
      EXPECT_EQ(CellText(list, row, CopyColumn::kMoney), WideUtf8(copy.money));
      EXPECT_EQ(CellText(list, row, CopyColumn::kPoints), WideUtf8(copy.points));
    }
    const int from = WindowDpi(dialog);
    int current = from;
    RECT start{};
    GetWindowRect(dialog, &start);
    for (int dpi : {from, 96, 120, 144, 192, from}) {
      if (dpi != current) {
        current = dpi;
        SIZE size{};
        SendMessageW(dialog, kGetDpiScaledSize, dpi, reinterpret_cast<LPARAM>(&size));
        RECT suggested{start.left, start.top, start.left + size.cx, start.top + size.cy};
        SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
      }
      for (CopyColumn role :
           {CopyColumn::kMoney, CopyColumn::kPoints, CopyColumn::kSize, CopyColumn::kMadeAt}) {
        const auto column = static_cast<WPARAM>(role);
        const auto width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, LVSCW_AUTOSIZE);
        const auto needed = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, width);
        EXPECT_GE(width, needed) << "column " << static_cast<int>(role) << " at " << dpi << " DPI";
      }
      // And the columns within the list beside a vertical scroll bar (the screen's, scaled).
      RECT client{};
      GetClientRect(list, &client);
      int sum = 0;
      for (const RestoreColumn& column : kCopyColumns) {
        sum += static_cast<int>(
            SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column.role), 0));
      }
      EXPECT_LE(sum, client.right - MulDiv(GetSystemMetrics(SM_CXVSCROLL), dpi, from))
          << dpi << " DPI";
    }
  });
}

}  // namespace
}  // namespace zt::win32
