// The calls the known folders are asked through (known_folders.cpp), looked up at their first
// use. A test may put a stand-in for a call in their place to see what the folders are asked
// with, and put the call back after.
#pragma once

#include <windows.h>
// (the header below needs windows.h first)
#include <shlobj.h>

namespace zt::platform {

struct KnownFolderCalls {
  HRESULT(WINAPI* getKnownFolderPath)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*) = nullptr;
  void(WINAPI* taskMemFree)(void*) = nullptr;
};

// The calls in use: shell32's SHGetKnownFolderPath and ole32's CoTaskMemFree, or nullptr where
// they cannot be loaded.
KnownFolderCalls& KnownFolderCallsInUse();

}  // namespace zt::platform
