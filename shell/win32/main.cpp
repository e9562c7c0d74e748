// The editor's start: the user-interface services, the main window (whose created event runs the
// running-game guard before the window is ever shown), and the message loop.
#include <windows.h>
// (the headers below need windows.h first)
#include <commctrl.h>

#include <string>

#include "app/messages.h"
#include "platform/win32/wide.h"
#include "shell/win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);

  zt::win32::MainWindow window(instance);
  if (!window.Create()) {
    // Nothing can work without the window.
    const std::wstring title = zt::platform::Wide(zt::Message(zt::kMessageTitle));
    const std::wstring text = zt::platform::Wide(zt::Message(zt::kCannotStartMessage));
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return 1;
  }
  window.Show();
  window.RunMessageLoop();
  return 0;
}
