// What ticking a slot box and pressing 修改金钱和点数 cost next to the least the same job needs.
//
//   tick  = a click on slot box 1 until the money and points are shown (read, decode, two fields)
//   press = a click on the write button until the file is written (two replacements, a re-read
//           and check of the file, the copy of it kept in a folder made for it, encode, the
//           atomic write), less the one-second wait
//   plain = ReadWholeFile, DecodeSaveText, EncodeSaveText and WriteWholeFile of the same file
//
// Each is the best of several runs, printed as milliseconds and as a ratio against `plain`
// measured in the same run. Goal: at most 3x for 1 MB and 16 MB.
//
// Two windows: the headless one of the tests (its clock is fake, so the wait costs nothing and
// the press is the handler's own work), and, in the Windows build, the editor's real window
// (clicks sent to its controls; the press ends when its confirmation appears, which is closed at
// once, and the second it waits is taken off). Under Windows it runs only in a disposable test
// prefix, because it writes into the game's save root there.
//
//   handlers_bench [SIZE_KB...]     default: 100 1024 16384
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/generated_save.h"
#include "platform/platform.h"
#include "save/codec.h"
#include "save/locations.h"
#include "shell/headless/headless_window.h"
#include "tests/save_tree.h"

#ifdef _WIN32
#include <windows.h>

#include "shell/win32/main_window.h"
#endif

namespace zt {
namespace {

Bytes MakeSave(std::size_t size) { return GeneratedSave(size, 2000); }

double BestMs(int runs, const std::function<void()>& prepare, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Drives the headless window: every click runs its handler at once.
class HeadlessDriver {
 public:
  static constexpr const char* kName = "headless window";
  HeadlessDriver() {
    w_.Click(Control::kFindSlotsButton);
    w_.Click(Control::kSlotBox1);  // ticked
    w_.Type(Control::kNewMoneyBox, "2000");
    w_.Type(Control::kNewPointsBox, "30");
  }
  Window& window() { return w_; }
  void Click(Control c) { w_.Click(c); }
  std::size_t Messages() const { return w_.Messages().size(); }
  // The press less its wait: the fake clock makes the wait free.
  double PressMs() {
    const auto start = Clock::now();
    w_.Click(Control::kWriteButton);
    return MsSince(start);
  }

 private:
  HeadlessWindow w_;
};

#ifdef _WIN32
// Drives the editor's real window in this process: clicks are sent to its controls, so each
// returns when its handler has run.
class RealWindowDriver {
 public:
  static constexpr const char* kName = "real window";
  RealWindowDriver() : w_(GetModuleHandleW(nullptr)) {
    if (!w_.Create()) std::abort();
    w_.Show();
    w_.PumpEvents();
    Click(Control::kFindSlotsButton);
    Click(Control::kSlotBox1);
    w_.SetContent(Control::kNewMoneyBox, "2000");
    w_.SetContent(Control::kNewPointsBox, "30");
  }
  Window& window() { return w_; }
  void Click(Control c) { SendMessageW(w_.ControlWindow(c), BM_CLICK, 0, 0); }
  std::size_t Messages() const { return messages_; }
  // From the click to the confirmation on the screen (the file is written by then), less the
  // one second the handler waits.
  double PressMs() {
    hook_ = SetWindowsHookExW(WH_CBT, &OnWindowEvent, nullptr, GetCurrentThreadId());
    self_ = this;
    start_ = Clock::now();
    Click(Control::kWriteButton);
    UnhookWindowsHookEx(hook_);
    return shownMs_ - 1000.0;
  }

 private:
  // The confirmation box: note when it appears and close it.
  static LRESULT CALLBACK OnWindowEvent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
      HWND box = reinterpret_cast<HWND>(wParam);
      wchar_t cls[16] = {};
      GetClassNameW(box, cls, 16);
      if (std::wstring(cls) == L"#32770") {
        self_->shownMs_ = MsSince(self_->start_);
        ++self_->messages_;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  win32::MainWindow w_;
  HHOOK hook_ = nullptr;
  Clock::time_point start_;
  double shownMs_ = 0;
  std::size_t messages_ = 0;
  static inline RealWindowDriver* self_ = nullptr;
};
#endif

template <typename Driver>
bool Run(test::SaveTree& tree, const std::vector<std::size_t>& sizesKb) {
  const Text slot = "bench";
  const Text path = SlotFilePath(slot);
  std::printf("%s\n%10s %10s %10s %10s %8s %8s\n", Driver::kName, "size", "plain ms", "tick ms",
              "press ms", "tick x", "press x");
  bool met = true;
  for (std::size_t kb : sizesKb) {
    const Bytes save = MakeSave(kb * 1024);
    const int runs = kb >= 8192 ? 3 : 7;
    auto reset = [&] { tree.WriteSlotFile(slot, save); };
    reset();

    const double plain = BestMs(runs, reset, [&] {
      const Text text = DecodeSaveText(ReadWholeFile(path));
      if (WriteWholeFile(path, EncodeSaveText(text)) != WriteOutcome::kWritten) std::abort();
    });

    Driver d;
    const double tick = BestMs(
        runs,
        [&] {
          reset();
          d.Click(Control::kSlotBox1);
        },  // untick
        [&] { d.Click(Control::kSlotBox1); });
    if (d.window().GetContent(Control::kShownMoneyBox) != "1500\r\n") std::abort();

    const std::size_t before = d.Messages();
    double press = 1e300;
    for (int i = 0; i < runs; ++i) {
      reset();
      // The save put back is not what the last press wrote: tick it again, as a player must, or
      // the press refuses it as changed since the load.
      d.Click(Control::kSlotBox1);
      d.Click(Control::kSlotBox1);
      // No copy kept yet: each press makes its folder and its copy.
      std::error_code ignored;
      std::filesystem::remove_all(tree.BackupsRoot(), ignored);
      press = std::min(press, d.PressMs());
    }
    if (tree.Copies(slot).size() != 1) std::abort();
    if (d.Messages() != before + static_cast<std::size_t>(runs)) std::abort();
    if (tree.ReadSlotFile(slot).find("cashAmount=2000\r\n") == Bytes::npos) std::abort();

    std::printf("%8zuKB %10.2f %10.2f %10.2f %8.2f %8.2f\n", kb, plain, tick, press, tick / plain,
                press / plain);
    if (kb >= 1024 && (tick > 3 * plain || press > 3 * plain)) met = false;
  }
  std::printf("goal (at most 3x for 1 MB and more): %s\n\n", met ? "met" : "NOT met");
  return met;
}

int Run(const std::vector<std::size_t>& sizesKb) {
  if (auto why = test::SaveTree::Refusal()) {
    std::fprintf(stderr, "handlers_bench: %s\n", why->c_str());
    return 2;
  }
  test::SaveTree tree;
  Run<HeadlessDriver>(tree, sizesKb);
#ifdef _WIN32
  Run<RealWindowDriver>(tree, sizesKb);
#endif
  return 0;
}

}  // namespace
}  // namespace zt

int main(int argc, char** argv) {
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {100, 1024, 16384};
  return zt::Run(sizes);
}
