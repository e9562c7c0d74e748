// Start-up to window shown: the editor against two baselines, alternated in the same run. Each
// start is timed from CreateProcess until the window with the given title is visible; then the
// window is closed and the process awaited.
//
//   startup_bench.exe EDITOR.exe BASELINE.exe BASELINE_V6.exe MINIMAL_EDITOR.exe [RUNS]
//
// BASELINE is a program that only opens a window; BASELINE_V6 the same with the editor's manifest
// (common controls 6): an empty window. MINIMAL_EDITOR shows what the editor shows at start (the
// same window, twenty controls, texts, font and manifest, and the same check for the game) and
// nothing more. Goals: the editor no slower than MINIMAL_EDITOR, and within 1.2x of the empty
// window.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Milliseconds from the start of the process to its window shown, or -1.
double TimeStart(const std::wstring& exe, const wchar_t* title) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const double start = NowMs();
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return -1;
  }
  double shown = -1;
  HWND hwnd = nullptr;
  while (NowMs() - start < 20000) {
    hwnd = FindWindowW(nullptr, title);
    if (hwnd && IsWindowVisible(hwnd)) {
      shown = NowMs() - start;
      break;
    }
    Sleep(1);
  }
  if (hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(info.hProcess, 1);
  }
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return shown;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: startup_bench EDITOR.exe BASELINE.exe BASELINE_V6.exe MINIMAL_EDITOR.exe "
                 "[RUNS]\n");
    return 2;
  }
  const int runs = argc > 5 ? _wtoi(argv[5]) : 15;
  const wchar_t* editorTitle = L"Zentravo\x4FEE\x6539\x5668V1.02";
  const wchar_t* baselineTitle = L"Zentravo bench baseline";
  struct Program {
    const wchar_t* exe;
    const wchar_t* title;
    std::vector<double> times;
  } programs[] = {{argv[2], baselineTitle, {}},
                  {argv[3], baselineTitle, {}},
                  {argv[4], editorTitle, {}},
                  {argv[1], editorTitle, {}}};
  // One start of each first, untimed: the first start of a program reads it from disk.
  for (Program& p : programs) TimeStart(p.exe, p.title);
  for (int i = 0; i < runs; ++i) {
    for (Program& p : programs) {
      const double t = TimeStart(p.exe, p.title);
      if (t < 0) {
        std::fprintf(stderr, "a start of %ls failed\n", p.exe);
        return 1;
      }
      p.times.push_back(t);
    }
  }
  const double baseline = Median(programs[0].times);
  const double baselineV6 = Median(programs[1].times);
  const double minimal = Median(programs[2].times);
  const double editor = Median(programs[3].times);
  std::printf("start-up to window shown, median of %d starts each (alternated):\n", runs);
  std::printf("  minimal window                   %7.1f ms\n", baseline);
  std::printf("  empty window (editor's manifest) %7.1f ms  (%.2fx)\n", baselineV6,
              baselineV6 / baseline);
  std::printf("  minimal program, same window     %7.1f ms  (%.2fx)\n", minimal,
              minimal / baseline);
  std::printf("  editor                           %7.1f ms  (%.2fx)\n", editor, editor / baseline);
  std::printf("ratio editor / minimal program with the same window: %.2fx (goal <= 1.0x)\n",
              editor / minimal);
  std::printf("ratio editor / empty window with the same manifest: %.2fx (goal <= 1.2x)\n",
              editor / baselineV6);
  return 0;
}
