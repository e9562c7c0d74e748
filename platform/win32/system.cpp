#include <windows.h>

#include <vector>

#include "platform/platform.h"
#include "platform/win32/errors.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/wide.h"

namespace zt::platform {

void SetDriveRoot(const std::string&) {}  // drive C: is the real one on Windows

std::optional<Text> UserName(int maxChars) {
  if (maxChars <= 0) return std::nullopt;
  std::vector<wchar_t> buffer(static_cast<std::size_t>(maxChars), L'\0');
  DWORD size = static_cast<DWORD>(maxChars);
  if (!::GetUserNameW(buffer.data(), &size)) return std::nullopt;
  buffer.back() = L'\0';
  return Narrow(buffer.data());
}

std::vector<FolderEntry> FindEntries(const Text& pattern) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW data;
  HANDLE find = sys.FindFirstFileW(Wide(pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    entries.push_back(
        {Narrow(data.cFileName), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (sys.FindNextFileW(find, &data));
  if (::GetLastError() != ERROR_NO_MORE_FILES)
    entries.clear();  // a listing cut short is no listing
  ::FindClose(find);
  return entries;
}

std::optional<bool> FolderExists(const Text& path) {
  const DWORD attributes = sys.GetFileAttributesW(Wide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (FromLastError(GetLastError()) == IoError::kNotFound) return false;
  return std::nullopt;
}

}  // namespace zt::platform
