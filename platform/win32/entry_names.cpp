#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/wide.h"

namespace zt::platform {

std::optional<std::vector<Text>> EntryNames(const Text& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = sys.FindFirstFileW(Wide(TextConcat(folder, "\\*")).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return std::vector<Text>{};
    return std::nullopt;
  }
  std::optional<std::vector<Text>> names(std::in_place);
  do {
    const std::wstring_view name = data.cFileName;
    if (name != L"." && name != L"..") names->push_back(Narrow(data.cFileName));
  } while (sys.FindNextFileW(find, &data));
  if (::GetLastError() != ERROR_NO_MORE_FILES) names.reset();
  ::FindClose(find);
  return names;
}

}  // namespace zt::platform
