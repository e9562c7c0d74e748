// Calls looked up at their first use instead of imported: a library only a press, a search for
// the saves or the restore dialog needs is then not loaded at start, and a call newer Windows
// versions added is used where it exists.
#pragma once

#include <windows.h>
// (the header below needs windows.h first)
#include <objbase.h>  // COINIT_...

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

// COM for the calling window thread, loaded from ole32 at the first call: single-threaded, as a
// window's thread wants it, without the old OLE1 DDE. It stays initialised for the rest of the
// run; a thread already initialised otherwise goes on as it is. The editor's one thread calls it
// before a shell call that may hand work to a shell extension, and before an accessible object
// goes to a screen reader's process.
inline void InitialiseComForThisThread() {
  HRESULT(WINAPI * initialise)(LPVOID, DWORD) = nullptr;
  LoadCall(LoadSystemLibrary(L"ole32.dll"), "CoInitializeEx", &initialise);
  if (initialise) initialise(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

}  // namespace zt::platform
