// Opening the "恢复备份" dialog in the real window under Wine: from the system menu's command until
// the dialog is shown (activated), on a slot with 21 copies of 1 MB and of 16 MB, against the same
// dialog with no copy at all, measured alternately in the same run; and until the money and
// points of every copy are filled in (a worker reads them after the dialog is shown).
// Then closing it: from Escape's command until the dialog has gone, after four switches between
// two slots whose copies are 64 MB that hold no field (so every read of them runs to the end),
// against closing it with no copy.
//
//   restore_dialog_bench.exe [RUNS]
//
// It writes the copies into the local application data folder, so it runs only in the disposable
// prefix of bench/wine/run (drive C: holds the sandbox marker) and removes them afterwards.
#include <windows.h>
// (the headers below need windows.h first)
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/generated_save.h"
#include "platform/platform.h"
#include "platform/win32/wide.h"
#include "save/backups.h"
#include "save/codec.h"
#include "shell/restore_table.h"
#include "shell/win32/main_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCopies = 1 + zt::kNewestCopiesKept;

double NowMs() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One opening: when it was asked for, when the dialog was activated, when every value was in.
struct Opening {
  double asked = 0, shown = 0, filled = 0;
  HWND dialog = nullptr;
};
Opening g_opening;

bool IsTheDialog(HWND hwnd) {
  wchar_t title[32] = {};
  GetWindowTextW(hwnd, title, 32);
  return zt::platform::Narrow(title) == zt::platform::Utf8ToGbk(zt::kRestoreTitle);
}

LRESULT CALLBACK Activated(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && !g_opening.dialog && IsTheDialog(reinterpret_cast<HWND>(wParam))) {
    g_opening.shown = NowMs();
    g_opening.dialog = reinterpret_cast<HWND>(wParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Every 10 ms while the dialog is open: closes it once no row says it is still being read.
void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_opening.dialog) return;
  const HWND list =
      GetDlgItem(g_opening.dialog, zt::RestoreControlId(zt::RestoreControl::kCopyList));
  const std::wstring reading = zt::platform::Wide(zt::platform::Utf8ToGbk(zt::kReadingNote));
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = static_cast<int>(zt::CopyColumn::kMoney);
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    if (reading == text) return;
  }
  g_opening.filled = NowMs();
  PostMessageW(g_opening.dialog, WM_COMMAND, IDCANCEL, 0);
}

Opening Open(HWND main) {
  g_opening = Opening{};
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &Poll);
  g_opening.asked = NowMs();
  SendMessageW(main, WM_SYSCOMMAND, zt::kRestoreMenuCommand, 0);
  KillTimer(nullptr, timer);
  return g_opening;
}

// Once the dialog is shown: chooses the other slot four times (each choice starts reading its
// copies), then closes it; `closing` is when Escape's command was given.
double g_closing = 0;
void CALLBACK SwitchThenClose(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!g_opening.dialog) return;
  KillTimer(nullptr, timer);
  const HWND slots =
      GetDlgItem(g_opening.dialog, zt::RestoreControlId(zt::RestoreControl::kSlotList));
  const int count = static_cast<int>(SendMessageW(slots, LB_GETCOUNT, 0, 0));
  for (int i = 1; i <= 4 && count > 1; ++i) {
    SendMessageW(slots, LB_SETCURSEL, i % count, 0);
    SendMessageW(g_opening.dialog, WM_COMMAND,
                 MAKEWPARAM(zt::RestoreControlId(zt::RestoreControl::kSlotList), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(slots));
    Sleep(20);  // the readers are well into their copies
  }
  g_closing = NowMs();
  PostMessageW(g_opening.dialog, WM_COMMAND, IDCANCEL, 0);
}

// From Escape's command until the dialog has gone and the main window has its input back.
double CloseAfterSwitches(HWND main) {
  g_opening = Opening{};
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &SwitchThenClose);
  SendMessageW(main, WM_SYSCOMMAND, zt::kRestoreMenuCommand, 0);
  const double closed = NowMs();
  KillTimer(nullptr, timer);
  return closed - g_closing;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!fs::exists(L"C:\\zentravo-test-sandbox")) {
    std::fprintf(stderr, "restore_dialog_bench: runs only in the prefix bench/wine/run makes\n");
    return 2;
  }
  const int runs = argc > 1 ? _wtoi(argv[1]) : 11;
  const std::optional<zt::Text> appData = zt::platform::LocalAppDataFolder();
  if (!appData) return 1;
  const fs::path backups = zt::platform::Wide(
      zt::TextConcat(*appData, "\\", zt::platform::Utf8ToGbk(zt::kBackupsUnderAppData)));
  const fs::path parked = backups.parent_path() / L"bench-parked";

  zt::win32::MainWindow window(GetModuleHandleW(nullptr));
  if (!window.Create()) return 1;
  window.Show();
  window.PumpEvents();
  HHOOK hook = SetWindowsHookExW(WH_CBT, &Activated, nullptr, GetCurrentThreadId());

  std::printf("opening the restore dialog, median of %d openings each (alternated):\n", runs);
  for (const std::size_t megabytes : {std::size_t{1}, std::size_t{16}}) {
    std::error_code ignored;
    fs::remove_all(backups, ignored);
    fs::remove_all(parked, ignored);
    const zt::Text folder = zt::BackupFolder(*appData, "bench-slot");
    zt::platform::IoError error = zt::platform::IoError::kNone;
    if (!zt::platform::CreateFolders(folder, &error)) return 1;
    const zt::Bytes save = zt::GeneratedSave(megabytes << 20, 1000);
    for (int k = 0; k < kCopies; ++k) {
      const zt::Text name = zt::BackupFileName({2026, 12, 13, 12, k / 60, k % 60}, 1);
      if (zt::WriteWholeFile(zt::TextConcat(folder, "\\", name), save) != zt::WriteOutcome::kWritten) {
        return 1;
      }
    }
    std::vector<double> empty, shown, filled;
    Open(window.hwnd());  // once untimed: the first reads the files from disk
    for (int i = 0; i < runs; ++i) {
      fs::rename(backups, parked);
      const Opening none = Open(window.hwnd());
      fs::rename(parked, backups);
      const Opening some = Open(window.hwnd());
      empty.push_back(none.shown - none.asked);
      shown.push_back(some.shown - some.asked);
      filled.push_back(some.filled - some.asked);
    }
    std::printf("  no copy                              %8.1f ms\n", Median(empty));
    std::printf("  21 copies of %2zu MB: shown            %8.1f ms  (%.2fx no copy)\n", megabytes,
                Median(shown), Median(shown) / Median(empty));
    std::printf("  21 copies of %2zu MB: values filled in %8.1f ms\n", megabytes, Median(filled));
    fs::remove_all(backups, ignored);
  }

  // Two slots of three 64 MB copies each, with no field in them.
  std::printf("closing the restore dialog after 4 slot switches, median of %d (alternated):\n",
              runs);
  {
    std::error_code ignored;
    fs::remove_all(backups, ignored);
    fs::remove_all(parked, ignored);
    const zt::Bytes noField(std::size_t{64} << 20, 'x');
    for (const char* slot : {"bench-a", "bench-b"}) {
      const zt::Text folder = zt::BackupFolder(*appData, slot);
      zt::platform::IoError error = zt::platform::IoError::kNone;
      if (!zt::platform::CreateFolders(folder, &error)) return 1;
      for (int k = 0; k < 3; ++k) {
        const zt::Text name = zt::BackupFileName({2026, 12, 13, 12, 0, k}, 1);
        if (zt::WriteWholeFile(zt::TextConcat(folder, "\\", name), noField) !=
            zt::WriteOutcome::kWritten) {
          return 1;
        }
      }
    }
    // A cancelled reader may hold its copy open for one more read: the folder moves after that.
    const auto move = [](const fs::path& from, const fs::path& to) {
      std::error_code error;
      for (int tries = 0; tries < 200; ++tries, Sleep(10)) {
        fs::rename(from, to, error);
        if (!error) return;
      }
      std::fprintf(stderr, "restore_dialog_bench: cannot move %ls\n", from.c_str());
      std::exit(1);
    };
    std::vector<double> none, some;
    for (int i = 0; i < runs; ++i) {
      move(backups, parked);
      none.push_back(CloseAfterSwitches(window.hwnd()));
      move(parked, backups);
      some.push_back(CloseAfterSwitches(window.hwnd()));
    }
    std::printf("  no copy                              %8.1f ms\n", Median(none));
    std::printf("  copies of 64 MB with no field        %8.1f ms  (%.2fx no copy)\n", Median(some),
                Median(some) / Median(none));
    Sleep(2000);  // the cancelled readers let go of the copies before they are removed
    fs::remove_all(backups, ignored);
  }
  UnhookWindowsHookEx(hook);
  return 0;
}
