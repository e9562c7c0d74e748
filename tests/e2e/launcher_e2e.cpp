// End-to-end test of the Linux launcher: scripts/e2e-launcher lays the disposable prefix out as
// Proton does (the saves under C:\users\steamuser while the Unix user is someone else), points a
// fake Steam root at it and starts the editor through launcher/zentravo-linux with system Wine.
// This program runs beside it in the same Wine desktop: it waits for the editor's window, presses
// "查找公司名" and checks that the slot boxes show the slot folders the script made, which the
// editor finds only when the launcher gave it the right prefix and Windows user. Then it closes
// the editor, and the script checks the launcher's exit code.
//
//   zt_e2e_launcher REPORT.txt [--screenshot FILE.bmp] SLOT...
//
// With --screenshot it saves the window, slots shown, before closing it (scripts/run's demo).
//
// Runs only where drive C: holds the sandbox marker.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/control_table.h"
#include "tests/e2e/driver.h"

namespace {

using namespace zt::e2e;
using zt::Control;

constexpr std::array<Control, 4> kSlotBoxes = {Control::kSlotBox1, Control::kSlotBox2,
                                               Control::kSlotBox3, Control::kSlotBox4};
const std::wstring kNoSuchSave = L"没有该存档";

std::vector<std::wstring> Captions(HWND main) {
  std::vector<std::wstring> captions;
  for (Control box : kSlotBoxes) captions.push_back(TextOf(ControlWindow(main, box)));
  return captions;
}

std::string Joined(const std::vector<std::wstring>& texts) {
  std::string joined;
  for (const std::wstring& text : texts) joined += (joined.empty() ? "" : ", ") + Show(text);
  return joined;
}

void SlotsThroughTheLauncher(const std::vector<std::wstring>& slots,
                             const std::wstring& screenshot) {
  g_scenario = "the editor started by the launcher finds the prefix's slots";
  HWND main = WaitForShownWindow(60000);
  if (!Check(main != nullptr, "the editor's window is shown")) return;

  PostMessageW(ControlWindow(main, Control::kFindSlotsButton), BM_CLICK, 0, 0);
  // The slots the editor found, in the order the system lists them, then "没有该存档".
  std::vector<std::wstring> expected = slots;
  while (expected.size() < kSlotBoxes.size()) expected.push_back(kNoSuchSave);
  WaitFor([&] { return Captions(main)[0] != kNoSuchSave; }, 10000);
  std::vector<std::wstring> shown = Captions(main);
  std::vector<std::wstring> names(shown.begin(), shown.begin() + slots.size());
  std::sort(names.begin(), names.end());
  std::vector<std::wstring> wanted = slots;
  std::sort(wanted.begin(), wanted.end());
  Check(names == wanted &&
            std::equal(shown.begin() + slots.size(), shown.end(), expected.begin() + slots.size()),
        "slot boxes after 查找公司名: " + Joined(shown) + "; expected the slots " + Joined(slots) +
            " and then " + Show(kNoSuchSave));
  if (!screenshot.empty()) Check(SaveScreenshot(main, screenshot), "screenshot saved");

  PostMessageW(main, WM_CLOSE, 0, 0);
  Check(WaitFor([] { return FindEditorWindow() == nullptr; }, 20000), "the editor closes");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!InSandbox("zt_e2e_launcher", "scripts/e2e-launcher")) return 2;
  int first = 2;
  std::wstring screenshot;
  if (argc > 3 && std::wstring(argv[2]) == L"--screenshot") {
    screenshot = argv[3];
    first = 4;
  }
  if (argc - first < 1 || argc - first > static_cast<int>(kSlotBoxes.size())) {
    std::fprintf(stderr,
                 "usage: zt_e2e_launcher REPORT.txt [--screenshot FILE.bmp] SLOT... (one to four "
                 "slots)\n");
    return 2;
  }
  OpenReport(argv[1]);
  const std::vector<std::wstring> slots(argv + first, argv + argc);
  RunScenario([&] { SlotsThroughTheLauncher(slots, screenshot); });
  return Finish();
}
