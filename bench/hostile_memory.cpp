// Peak memory of one load and one press on a hostile save, as a multiple of the save's size.
// scripts/bench-memory runs it once per kind of save and prints the table.
//
//   hostile_memory KIND MEGABYTES
//
// KIND: fields-at-end (ASCII and Chinese lines, the fields last: loaded, patched and written),
// one-line (one line without a break, the fields in its middle), garbage (random bytes without a
// zero byte: loaded, then refused), repeated-key ("cashAmount=" over and over, then a field).
//
// The save is written to disk in small pieces first, so the high-water mark of the process before
// the handlers run is the baseline; the figure is how far the handlers raise it.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/messages.h"
#include "platform/platform.h"
#include "save/codec.h"
#include "shell/headless/headless_window.h"
#include "tests/save_tree.h"

namespace {

using namespace zt;

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Writes `size` bytes of the kind asked for to `path`, a piece at a time.
bool WriteSave(const std::string& kind, std::size_t size, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  std::size_t written = 0;
  auto put = [&](const std::string& piece) {
    out << piece;
    written += piece.size();
  };
  const std::string fields = test::SaveText("1500", "12");
  if (kind == "fields-at-end") {
    const std::string line =
        "note=\xE6\x98\x9F\xE6\xB2\xB3\xE6\x96\xB0\xE5\x9E\x8B abcdefghij 0123456789\r\n";
    while (written + fields.size() < size) put(line);
    put(fields);
  } else if (kind == "one-line") {
    const std::string middle =
        "cashAmount=1500cash_increase_during_quarter=220;ability_point=12EX=15;";
    const std::string block(4096, 'x');
    while (written < size / 2) put(block);
    put(middle);
    while (written < size) put(block);
  } else if (kind == "garbage") {
    std::uint32_t x = 2463534242u;
    std::string block(4096, '\0');
    while (written < size) {
      for (char& c : block) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>((x >> 24) | 1);  // no zero byte: the whole file is loaded
      }
      put(block);
    }
  } else if (kind == "repeated-key") {
    std::string block;
    for (int i = 0; i < 1000; ++i) block += "cashAmount=";
    while (written + block.size() < size) put(block);
    put("1500\r\ncash_increase_during_quarter=1\r\nability_point=12\r\nEX=15\r\n");
  } else {
    return false;
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s fields-at-end|one-line|garbage|repeated-key MEGABYTES\n",
                 argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  const std::size_t size = static_cast<std::size_t>(std::atof(argv[2]) * 1024 * 1024);

  test::SaveTree tree;
  tree.MakeSlot("A");
  if (!WriteSave(kind, size, tree.SlotFile("A"))) {
    std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
    return 2;
  }
  const auto fileSize = static_cast<double>(std::filesystem::file_size(tree.SlotFile("A")));
  const long baseline = PeakKilobytes();

  HeadlessWindow w;
  w.Click(Control::kFindSlotsButton);
  w.Click(Control::kSlotBox1);
  const long loadPeak = PeakKilobytes();
  w.Type(Control::kNewMoneyBox, "2000");
  w.Type(Control::kNewPointsBox, "35");
  w.Click(Control::kWriteButton);
  const bool written = !w.Messages().empty() && w.Messages().back() == Message(kChangedMessage);

  const long peak = PeakKilobytes();
  auto added = [&](long kib) { return static_cast<double>(kib - baseline) * 1024.0 / fileSize; };
  // kind, file bytes, baseline KiB, peak KiB, added by the load / size, added by load and press
  // / size, written or refused
  std::printf("%s %.0f %ld %ld %.2f %.2f %s\n", kind.c_str(), fileSize, baseline, peak,
              added(loadPeak), added(peak), written ? "written" : "refused");
  return 0;
}
