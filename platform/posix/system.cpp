#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/posix/errors.h"
#include "platform/posix/paths.h"
#include "platform/posix/syscalls.h"

namespace zt::platform {
namespace {

std::string& DriveRoot() {
  static std::string root;
  return root;
}

Text& LocalLowFolder() {
  static Text folder;
  return folder;
}

}  // namespace

void SetDriveRoot(const std::string& folder) { DriveRoot() = folder; }

std::string NativePath(const Text& path) {
  const bool onDriveC =
      path.size() >= 3 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':' && path[2] == '\\';
  if (!onDriveC) return GbkToUtf8(path);
  if (DriveRoot().empty()) return {};
  std::string rest = GbkToUtf8(std::string_view(path).substr(2));
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return DriveRoot() + rest;
}

std::optional<Text> UserName(int maxChars) {
  const char* user = std::getenv("USER");
  if (user == nullptr || *user == '\0') return std::nullopt;
  // The same limit as GetUserNameW's buffer: the name's UTF-16 units and a terminating zero.
  if (static_cast<std::int64_t>(MultiByteToWide(kCodePageUtf8, user).size()) + 1 > maxChars) {
    return std::nullopt;
  }
  return Utf8ToGbk(user);
}

std::vector<FolderEntry> FindEntries(const Text& pattern) {
  std::vector<FolderEntry> entries;
  // Only "folder\*.*" is asked for: list the folder.
  const std::size_t sep = pattern.rfind('\\');
  if (sep == Text::npos || pattern.substr(sep + 1) != "*.*") return entries;
  const std::string folder = NativePath(pattern.substr(0, sep + 1));
  if (folder.empty()) return entries;
  DIR* dir = sys.opendir(folder.c_str());
  if (dir == nullptr) return entries;
  for (;;) {
    errno = 0;  // readdir(3) gives nullptr both at the end and on an error, which sets errno
    const dirent* e = sys.readdir(dir);
    if (e == nullptr) {
      if (errno != 0) entries.clear();  // a listing cut short is no listing
      break;
    }
    struct stat st;
    const std::string full = folder + "/" + e->d_name;
    const bool isFolder = sys.stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({Utf8ToGbk(e->d_name), isFolder});
  }
  ::closedir(dir);
  return entries;
}

std::optional<Text> LocalAppDataLowFolder() {
  if (LocalLowFolder().empty()) return std::nullopt;
  return LocalLowFolder();
}

void SetLocalAppDataLowFolder(const Text& folder) { LocalLowFolder() = folder; }

std::optional<bool> FolderExists(const Text& path) {
  const std::string native = NativePath(path);
  if (native.empty()) return false;
  struct stat st;
  if (sys.stat(native.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (FromErrno(errno) == IoError::kNotFound) return false;
  return std::nullopt;
}

}  // namespace zt::platform
