// How much the editor's own work costs next to the least that the same job needs.
//
//  * Load-patch-write of a generated save (1 MB and 64 MB): read, decode, both field rules, both
//    replacements, encode, write; against reading and writing the same bytes raw. Both sides
//    write through WriteWholeFile, temporary file, flush and replace included, so the ratio is
//    the cost of the text work itself. Goal: at most 3x.
//  * TextFind, TextReplace and TextSplit on a 64 MB text, against a plain memmem scan doing the
//    same job without stepping by characters. Goal: at most 2x.
//
// Run: scripts/bench (or build with -DZT_BUILD_BENCH=ON and run bench/pipeline_bench).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/generated_save.h"
#include "platform/platform.h"
#include "save/codec.h"

namespace zt {
namespace {

Bytes MakeSave(std::size_t size) { return GeneratedSave(size, 1000); }

std::string BenchFolder() {
  auto dir = std::filesystem::temp_directory_path() / "zentravo-bench";
  std::filesystem::create_directories(dir);
  return dir.string();
}

struct SaveFixture {
  Text path;
  Bytes bytes;
};

const SaveFixture& Fixture(std::size_t size) {
  static std::map<std::size_t, SaveFixture> fixtures;
  auto it = fixtures.find(size);
  if (it == fixtures.end()) {
    SaveFixture f{BenchFolder() + "/ini-" + std::to_string(size) + ".txt", MakeSave(size)};
    if (WriteWholeFile(f.path, f.bytes) != WriteOutcome::kWritten) std::abort();
    it = fixtures.emplace(size, std::move(f)).first;
  }
  return it->second;
}

void BM_RawReadWrite(benchmark::State& state) {
  const SaveFixture& f = Fixture(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Bytes data = ReadWholeFile(f.path);
    benchmark::DoNotOptimize(data.data());
    if (WriteWholeFile(f.path, data) != WriteOutcome::kWritten) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_LoadPatchWrite(benchmark::State& state) {
  const SaveFixture& f = Fixture(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const Bytes data = ReadWholeFile(f.path);
    const Text text = DecodeSaveText(data);
    const Text money = MoneyField(text);
    const Text points = PointsField(text);
    Text patched = ReplaceField(text, Text(kMoneyKey), money, "1500");
    patched = ReplaceField(patched, Text(kPointsKey), points, "7");
    if (WriteWholeFile(f.path, EncodeSaveText(patched, HasByteOrderMark(data))) !=
        WriteOutcome::kWritten) {
      std::abort();
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_RawReadWrite)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPatchWrite)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

// ---- Text operations on 64 MB ------------------------------------------------------------------

const Text& BigText() {
  static const Text text = [] {
    Text t = DecodeSaveText(MakeSave(64 << 20));
    t += "EX=15";  // the search target at the very end
    return t;
  }();
  return text;
}

const char* MemFind(const Text& t, std::string_view s, std::size_t from) {
  return static_cast<const char*>(memmem(t.data() + from, t.size() - from, s.data(), s.size()));
}

void BM_TextFind(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TextFind(BigText(), "EX=15", 1'000'000));
}
void BM_MemmemFind(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MemFind(BigText(), "EX=15", 1'000'000));
}

// "=\xD0\xC7" is "=星": every company name line matches.
constexpr std::string_view kSearch = "=\xD0\xC7";

void BM_TextReplace(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TextReplace(BigText(), kSearch, "=x"));
}
void BM_MemmemReplace(benchmark::State& state) {
  const Text& t = BigText();
  for (auto _ : state) {
    Text out;
    out.reserve(t.size());
    std::size_t at = 0;
    while (const char* hit = MemFind(t, kSearch, at)) {
      const auto pos = static_cast<std::size_t>(hit - t.data());
      out.append(t, at, pos - at).append("=x");
      at = pos + kSearch.size();
    }
    out.append(t, at);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_TextSplit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TextSplit(BigText(), "\r\n").size());
}
void BM_MemmemSplit(benchmark::State& state) {
  const Text& t = BigText();
  for (auto _ : state) {
    TextArray members;
    std::size_t at = 0;
    while (const char* hit = MemFind(t, "\r\n", at)) {
      const auto pos = static_cast<std::size_t>(hit - t.data());
      members.emplace_back(t, at, pos - at);
      at = pos + 2;
    }
    if (at < t.size()) members.emplace_back(t, at);
    benchmark::DoNotOptimize(members.size());
  }
}

BENCHMARK(BM_MemmemFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSplit)->Unit(benchmark::kMillisecond);

// Prints each run as usual and keeps its time per iteration for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }

  void PrintRatios() const {
    std::printf("\nRatios (same run)                          measured   goal\n");
    Ratio("load-patch-write 1 MB / raw", "BM_LoadPatchWrite/1048576", "BM_RawReadWrite/1048576", 3);
    Ratio("load-patch-write 64 MB / raw", "BM_LoadPatchWrite/67108864", "BM_RawReadWrite/67108864",
          3);
    Ratio("TextFind 64 MB / memmem", "BM_TextFind", "BM_MemmemFind", 2);
    Ratio("TextReplace 64 MB / memmem", "BM_TextReplace", "BM_MemmemReplace", 2);
    Ratio("TextSplit 64 MB / memmem", "BM_TextSplit", "BM_MemmemSplit", 2);
  }

 private:
  void Ratio(const char* label, const std::string& ours, const std::string& base,
             double goal) const {
    auto a = times_.find(ours), b = times_.find(base);
    if (a == times_.end() || b == times_.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    std::printf("  %-40s %6.2fx  <= %.0fx %s\n", label, ratio, goal,
                ratio <= goal ? "ok" : "MISSED");
  }

  std::map<std::string, double> times_;
};

}  // namespace

// Used by main() to build the inputs up front.
const SaveFixture& WarmFixture(std::size_t size) { return Fixture(size); }
const Text& WarmBigText() { return BigText(); }

}  // namespace zt

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Keep freed memory in the process, for every benchmark alike. Otherwise each iteration pays
  // the first touch of fresh pages, which on a virtual machine costs several microseconds a page
  // and swamps the work being measured (the raw baseline, reusing one buffer size, would escape
  // it). ZT_BENCH_FRESH_PAGES=1 measures with the allocator's defaults instead.
  if (std::getenv("ZT_BENCH_FRESH_PAGES") == nullptr) {
    mallopt(M_MMAP_MAX, 0);  // large blocks come from the heap too, and are reused
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  }
  // Build the inputs before any timing starts.
  zt::WarmFixture(1 << 20);
  zt::WarmFixture(64 << 20);
  zt::WarmBigText();
  zt::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
