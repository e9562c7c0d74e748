// What ticking a slot box and pressing 修改金钱和点数 cost next to the least the same job needs.
//
//   tick  = a click on 选择框1 until the money and points are shown (read, decode, two fields)
//   press = a click on 按钮2 until the file is written (two replacements, a re-read and check of
//           the file, encode, the atomic write), less the one-second wait: the headless window's
//           clock is fake, so the wait costs nothing here
//   plain = ReadWholeFile, DecodeSaveText, EncodeSaveText and WriteWholeFile of the same file
//
// Each is the best of several runs, printed as milliseconds and as a ratio against `plain`
// measured in the same run. Goal: at most 3x for 1 MB and 16 MB. Under Windows it runs only in a
// disposable test prefix (it writes into the game's save root there).
//
//   handlers_bench [SIZE_KB...]     default: 100 1024 16384
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "save/codec.h"
#include "save/locations.h"
#include "shell/headless/headless_window.h"
#include "tests/save_tree.h"

namespace zt {
namespace {

// key=value lines in CR LF with Chinese text now and then, the two fields near the middle.
Bytes MakeSave(std::size_t size) {
  Bytes out;
  out.reserve(size + 256);
  for (std::size_t line = 0; out.size() < size; ++line) {
    if (line == 2000) {
      out += "cashAmount=1500\r\ncash_increase_during_quarter=0\r\nability_point=7\r\nEX=15\r\n";
    } else if (line % 16 == 0) {
      out += "company_name_" + std::to_string(line) + "=星河贸易有限公司\r\n";
    } else {
      out += "stat_" + std::to_string(line) + "=" + std::to_string(line * 7919 % 100000) + "\r\n";
    }
  }
  return out;
}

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

int Run(const std::vector<std::size_t>& sizesKb) {
  if (auto why = testing::SaveTree::Refusal()) {
    std::fprintf(stderr, "handlers_bench: %s\n", why->c_str());
    return 2;
  }
  testing::SaveTree tree;
  const Text slot = "bench";
  const Text path = SlotFilePath(slot);
  std::printf("%10s %10s %10s %10s %8s %8s\n", "size", "plain ms", "tick ms", "press ms", "tick x",
              "press x");
  bool met = true;
  for (std::size_t kb : sizesKb) {
    const Bytes save = MakeSave(kb * 1024);
    const int runs = kb >= 8192 ? 3 : 7;
    auto reset = [&] { tree.WriteSlotFile(slot, save); };

    const double plain = BestMs(runs, reset, [&] {
      const Text text = DecodeSaveText(ReadWholeFile(path));
      if (!WriteWholeFile(path, EncodeSaveText(text))) std::abort();
    });

    HeadlessWindow w;
    w.Click(Control::按钮1);
    w.Click(Control::选择框1);  // ticked
    w.Type(Control::编辑框7, "2000");
    w.Type(Control::编辑框8, "30");
    const double tick = BestMs(
        runs, [&] { reset(); w.Click(Control::选择框1); },  // untick
        [&] { w.Click(Control::选择框1); });
    if (w.GetContent(Control::编辑框2) != "1500\r\n") std::abort();

    const std::size_t before = w.Messages().size();
    const double press = BestMs(runs, reset, [&] { w.Click(Control::按钮2); });
    if (w.Messages().size() != before + static_cast<std::size_t>(runs)) std::abort();
    if (tree.ReadSlotFile(slot).find("cashAmount=2000\r\n") == Bytes::npos) std::abort();

    std::printf("%8zuKB %10.2f %10.2f %10.2f %8.2f %8.2f\n", kb, plain, tick, press, tick / plain,
                press / plain);
    if (kb >= 1024 && (tick > 3 * plain || press > 3 * plain)) met = false;
  }
  std::printf("goal (at most 3x for 1 MB and more): %s\n", met ? "met" : "NOT met");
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
