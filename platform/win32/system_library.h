// Calls looked up at their first use instead of imported: a library only a press, a search for
// the saves or the restore dialog needs is then not loaded at start, and a call newer Windows
// versions added is used where it exists.
#pragma once

#include <windows.h>

#include <string>

namespace zt::platform {

// A library of the system folder by its full name, so that no file of that name in the program's
// folder or the current folder is loaded instead; nullptr when it cannot be loaded. Never freed:
// its calls stay loaded.
inline HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  return LoadLibraryW(path.c_str());
}

// The call `name` of `module` into *call; nullptr when the module is missing or lacks it.
template <typename Function>
void LoadCall(HMODULE module, const char* name, Function* call) {
  // Through void (*)(): the one function pointer type that casts to any other without a warning.
  *call =
      module
          ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
          : nullptr;
}

}  // namespace zt::platform
