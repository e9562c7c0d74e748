// Folders, links, the local application data folder and the local clock: the POSIX build, used
// for native tests. Paths are mapped as platform/posix/paths.h says.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/platform.h"
#include "platform/posix/errors.h"
#include "platform/posix/paths.h"
#include "platform/posix/syscalls.h"

namespace zt::platform {
namespace {

Text& AppDataFolder() {
  static Text folder;
  return folder;
}

bool IsFolder(const std::string& native) {
  struct stat st;
  return sys.stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why a folder could not be made; a file that stands where the folder should be is no folder
// that exists.
IoError FolderError(int e) {
  const IoError kind = FromErrno(e);
  return kind == IoError::kExists ? IoError::kAccessDenied : kind;
}

}  // namespace

Text ExtendedLengthPath(const Text& path) { return path; }

bool CreateFolders(const Text& path, IoError* error) {
  const std::string native = NativePath(path);
  if (native.empty()) {
    if (error) *error = IoError::kNotFound;
    return false;
  }
  // Each prefix that ends before a "/" (and the whole path), from the top down.
  for (std::size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
    const std::string folder = native.substr(0, end);
    if (!folder.empty() && folder.back() != '/' && !IsFolder(folder)) {
      if (sys.mkdir(folder.c_str(), 0755) != 0) {
        const int e = errno;
        if (!(e == EEXIST && IsFolder(folder))) {  // not made meanwhile by someone else
          if (error) *error = FolderError(e);
          return false;
        }
      }
    }
    if (end == std::string::npos) break;
  }
  return true;
}

std::optional<Text> FinalPath(const Text& path) {
  const std::string native = NativePath(path);
  if (native.empty()) return std::nullopt;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return std::nullopt;
  // A name that code page 936 cannot write exactly would lead elsewhere (or nowhere) as a Text:
  // the path given leads to the file, and MoveOver follows a link itself.
  const Text text = Utf8ToGbk(resolved.get());
  if (GbkToUtf8(text) != resolved.get()) return path;
  return text;
}

std::optional<Text> LocalAppDataFolder() {
  if (AppDataFolder().empty()) return std::nullopt;
  return AppDataFolder();
}

void SetLocalAppDataFolder(const Text& folder) { AppDataFolder() = folder; }

LocalTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace zt::platform
