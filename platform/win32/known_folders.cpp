// The user's known folders on Windows (and Wine): LocalAppData, for the copies kept before a save
// is replaced, and LocalLow, where the game keeps its saves.
//
// SHGetKnownFolderPath (shell32) and CoTaskMemFree (ole32) are looked up at the first call, from
// the system folder, instead of being imported: the editor then starts without loading shell32,
// ole32 and all they bring with them, and only a press or a search for the saves pays for them.
#include <windows.h>
// (the headers below need windows.h first)
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/platform.h"
#include "platform/win32/known_folders.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide.h"

namespace zt::platform {

namespace {

// The two folders' ids as knownfolders.h gives them, defined here: FOLDERID_... would link MinGW's
// libuuid object that holds every id there is (40 KB of the .exe for these two).
constexpr KNOWNFOLDERID kLocalAppDataId = {
    0xf1b32785, 0x6fba, 0x4fcf, {0x9d, 0x55, 0x7b, 0x8e, 0x7f, 0x15, 0x70, 0x91}};
constexpr KNOWNFOLDERID kLocalAppDataLowId = {
    0xa520a1a4, 0x1780, 0x4ff6, {0xbd, 0x18, 0x16, 0x73, 0x43, 0xc5, 0xaf, 0x16}};

}  // namespace

KnownFolderCalls& KnownFolderCallsInUse() {
  static KnownFolderCalls calls = [] {
    KnownFolderCalls loaded;
    LoadCall(LoadSystemLibrary(L"shell32.dll"), "SHGetKnownFolderPath", &loaded.getKnownFolderPath);
    LoadCall(LoadSystemLibrary(L"ole32.dll"), "CoTaskMemFree", &loaded.taskMemFree);
    // Without the means to free what the first one gives, neither is used.
    if (loaded.taskMemFree == nullptr) loaded.getKnownFolderPath = nullptr;
    return loaded;
  }();
  return calls;
}

namespace {

// The folder as code page 936 text, no separator at the end; nullopt when the system gives none
// or code page 936 cannot name it exactly (a path with '?' in it would lead elsewhere).
std::optional<Text> KnownFolder(REFKNOWNFOLDERID id) {
  const KnownFolderCalls& calls = KnownFolderCallsInUse();
  if (calls.getKnownFolderPath == nullptr) return std::nullopt;
  PWSTR folder = nullptr;
  std::optional<Text> result;
  // Not verified: under Wine a user name other than the one the prefix was made for has no such
  // folder yet, and the copies' folder is made with its parents anyway.
  if (SUCCEEDED(calls.getKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &folder)) && folder) {
    const Text narrow = Narrow(folder);
    if (!narrow.empty() && Wide(narrow) == folder) result = narrow;
  }
  calls.taskMemFree(folder);
  return result;
}

}  // namespace

std::optional<Text> LocalAppDataFolder() { return KnownFolder(kLocalAppDataId); }

std::optional<Text> LocalAppDataLowFolder() { return KnownFolder(kLocalAppDataLowId); }

void SetLocalAppDataLowFolder(const Text&) {}  // the user's own folder on Windows

}  // namespace zt::platform
