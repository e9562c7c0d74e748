// A stand-in process for the end-to-end tests: built as VEXALIA.EXE (the game, in capitals) and as
// VexaliaLauncher.exe (a name that only contains the game's). It shows nothing and waits until
// the test ends it, or gives up after two minutes so that it never outlives a broken run.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Sleep(120 * 1000);
  return 0;
}
