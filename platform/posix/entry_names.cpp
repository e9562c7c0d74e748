#include <dirent.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/paths.h"
#include "platform/posix/syscalls.h"

namespace zt::platform {

std::optional<std::vector<Text>> EntryNames(const Text& folder) {
  const std::string native = NativePath(folder);
  DIR* dir = native.empty() ? nullptr : sys.opendir(native.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT) return std::vector<Text>{};
    return std::nullopt;
  }
  std::optional<std::vector<Text>> names(std::in_place);
  for (;;) {
    errno = 0;  // readdir(3) gives nullptr both at the end and on an error, which sets errno
    const dirent* e = sys.readdir(dir);
    if (e == nullptr) {
      if (errno != 0) names.reset();
      break;
    }
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names->push_back(Utf8ToGbk(name));
  }
  ::closedir(dir);
  return names;
}

}  // namespace zt::platform
