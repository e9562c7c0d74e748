// Opening the "恢复备份" dialog on a slot with 21 copies (the first one and the 20 newest), each of
// 1 MB and each of 16 MB. What the dialog does before it is shown (listing the slots, listing the
// chosen slot's copies with their sizes) is timed apart from what it does after (reading and
// decoding the start of every copy for its money and points, on a worker thread), and both
// against the least the same job needs: listing the folder, and reading the first 64 KB of each
// of the 21 files raw.
//
// Run: scripts/bench (or build with -DZT_BUILD_BENCH=ON and run bench/restore_bench).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/restore_list.h"
#include "bench/generated_save.h"
#include "platform/platform.h"
#include "save/backups.h"
#include "save/codec.h"

namespace zt {
namespace {

namespace fs = std::filesystem;

constexpr int kCopies = 1 + kNewestCopiesKept;

// A drive C: in a temporary folder with one slot's 21 copies of `size` bytes in the local
// application data folder; made once per size.
struct CopiesFixture {
  Text appData;  // the local application data folder of this size
  Text folder;   // the slot's folder of copies
  std::vector<Text> paths;
};

const CopiesFixture& Fixture(std::size_t size) {
  static std::map<std::size_t, CopiesFixture> made;
  static const bool driveSet = [] {
    const fs::path d = fs::temp_directory_path() / "zentravo-restore-bench";
    fs::remove_all(d);
    fs::create_directories(d);
    platform::SetDriveRoot(d.string());
    return true;
  }();
  (void)driveSet;
  auto [it, isNew] = made.try_emplace(size);
  if (isNew) {
    it->second.appData = "C:\\LocalAppData-" + std::to_string(size);
    it->second.folder = BackupFolder(it->second.appData, "slot");
    platform::IoError error = platform::IoError::kNone;
    if (!platform::CreateFolders(it->second.folder, &error)) std::abort();
    const Bytes save = GeneratedSave(size, 1000);
    for (int k = 0; k < kCopies; ++k) {
      const Text path = TextConcat(it->second.folder, "\\",
                                   BackupFileName({2026, 12, 13, 12, k / 60, k % 60}, 1));
      if (WriteWholeFile(path, save) != WriteOutcome::kWritten) std::abort();
      it->second.paths.push_back(path);
    }
  }
  platform::SetLocalAppDataFolder(it->second.appData);
  return it->second;
}

std::size_t SizeOf(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0)) << 20;
}

// Before the dialog is shown: the slots with copies, then the first one's copies.
void BM_ListingShownAtOnce(benchmark::State& state) {
  const CopiesFixture& fixture = Fixture(SizeOf(state));
  for (auto _ : state) {
    const std::vector<CopiedSlot> slots = SlotsWithCopies();
    if (slots.empty()) std::abort();
    const std::vector<CopyRow> rows = ListCopies(slots.front().folder);
    if (rows.size() != static_cast<std::size_t>(kCopies)) std::abort();
    benchmark::DoNotOptimize(rows);
  }
  (void)fixture;
}

// Its baseline: listing the folder of copies and nothing more.
void BM_ListingBaseline(benchmark::State& state) {
  const CopiesFixture& fixture = Fixture(SizeOf(state));
  for (auto _ : state) {
    const auto entries = platform::FindEntries(TextConcat(fixture.folder, "\\*.*"));
    benchmark::DoNotOptimize(entries);
  }
}

// After it is shown, on the worker thread: every copy's money and points.
void BM_ValuesFilledAfterwards(benchmark::State& state) {
  const CopiesFixture& fixture = Fixture(SizeOf(state));
  for (auto _ : state) {
    for (const Text& path : fixture.paths) {
      const CopyValues values = ReadCopyValues(path);
      if (!values.readable || values.money != "1500") std::abort();
    }
  }
}

// Its baseline: opening each of the 21 files and reading the first 64 KB raw, where the fields
// of these saves lie (the list reads no less).
void BM_ValuesBaseline(benchmark::State& state) {
  const CopiesFixture& fixture = Fixture(SizeOf(state));
  std::vector<char> buffer(std::size_t{64} << 10);
  for (auto _ : state) {
    for (const Text& path : fixture.paths) {
      platform::IoError error = platform::IoError::kNone;
      const platform::File file = platform::OpenForReading(path, &error);
      benchmark::DoNotOptimize(platform::FileLength(file, &error));
      benchmark::DoNotOptimize(platform::ReadSome(
          file, buffer.data(), static_cast<std::int64_t>(buffer.size()), &error));
    }
  }
}

BENCHMARK(BM_ListingShownAtOnce)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingBaseline)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValuesFilledAfterwards)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValuesBaseline)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zt

BENCHMARK_MAIN();
