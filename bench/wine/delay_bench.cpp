// CPU time used while DelayWithEvents(1000) waits, as a share of the wall time, against a wait
// that keeps pumping events until the time is up (the busy form), measured in the same run.
//
//   delay_bench.exe [ROUNDS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "shell/win32/main_window.h"

namespace {

double CpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           10000.0;
  };
  return ms(kernel) + ms(user);
}

double WallMs() {
  LARGE_INTEGER f, now;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

zt::Handler NoHandler(zt::EventSource, zt::Event) { return nullptr; }

// The busy form: pump, look at the tick count, pump, until more than ms have passed.
void BusyDelay(zt::Window& window, int ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    window.PumpEvents();
    window.PumpEvents();
    if (GetTickCount() - start > static_cast<DWORD>(ms)) return;
    window.PumpEvents();
    window.PumpEvents();
  }
}

template <typename Wait>
void Measure(const char* label, int rounds, Wait wait, double* share) {
  double cpu = 0, wall = 0;
  for (int i = 0; i < rounds; ++i) {
    const double c0 = CpuMs(), w0 = WallMs();
    wait();
    cpu += CpuMs() - c0;
    wall += WallMs() - w0;
  }
  *share = cpu / wall;
  std::printf("%-32s wall %7.1f ms, CPU %7.1f ms per wait: %5.1f%% of the wall time\n", label,
              wall / rounds, cpu / rounds, 100.0 * *share);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? _wtoi(argv[1]) : 3;
  zt::win32::MainWindow window(GetModuleHandleW(nullptr), &NoHandler);
  if (!window.Create()) return 1;
  window.Show();
  window.PumpEvents();
  double ours = 0, busy = 0;
  Measure(
      "DelayWithEvents(1000)", rounds, [&] { window.DelayWithEvents(1000); }, &ours);
  Measure(
      "baseline: busy wait of 1000 ms", rounds, [&] { BusyDelay(window, 1000); }, &busy);
  std::printf("CPU share during DelayWithEvents(1000): %.2f%% (goal < 5%%); busy wait %.1f%%\n",
              100.0 * ours, 100.0 * busy);
  return 0;
}
