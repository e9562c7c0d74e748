// Folders, links and the local clock on Windows (and Wine); the known folders are in
// known_folders.cpp.
#include <windows.h>
// (the headers below need windows.h first)
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/platform.h"
#include "platform/win32/errors.h"
#include "platform/win32/final_name.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/wide.h"

namespace zt::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsGbkLeadByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

// Why a folder could not be made; a file that stands where the folder should be is no folder
// that exists.
IoError FolderError(DWORD e) {
  const IoError kind = FromLastError(e);
  return kind == IoError::kExists ? IoError::kAccessDenied : kind;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = sys.GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The part of an extended-length path that is no folder to create: "\\?\C:" of "\\?\C:\a\b",
// "\\?\UNC\server\share" of "\\?\UNC\server\share\a". npos for a path of neither form.
std::size_t RootLength(const std::wstring& path) {
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    const std::size_t server = path.find(L'\\', 8);
    if (server == std::wstring::npos || server == 8) return std::wstring::npos;
    const std::size_t share = path.find(L'\\', server + 1);
    if (share == server + 1) return std::wstring::npos;
    return share == std::wstring::npos ? path.size() : share;
  }
  if (path.size() >= 6 && path.compare(0, 4, L"\\\\?\\") == 0 && path[5] == L':') return 6;
  return std::wstring::npos;
}

// `out`, then `rest` with "/" as "\" and doubled separators as one.
Text AppendNormalized(Text out, std::string_view rest) {
  out.reserve(out.size() + rest.size());
  bool afterSeparator = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (IsGbkLeadByte(c) && i + 1 < rest.size()) {
      // A two-byte character: its second byte may be 0x5C, which is no separator.
      out += c;
      out += rest[++i];
      afterSeparator = false;
    } else if (IsSeparator(c)) {
      if (!afterSeparator) out += '\\';
      afterSeparator = true;
    } else {
      out += c;
      afterSeparator = false;
    }
  }
  return out;
}

}  // namespace

Text ExtendedLengthPath(const Text& path) {
  const bool onDrive = path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]) &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (onDrive) return AppendNormalized("\\\\?\\", path);
  // "\\server\share\...", but not "\\?\..." or "\\.\..." (a path in the system's own form).
  const bool onShare =
      path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]) &&
      !((path[2] == '?' || path[2] == '.') && (path.size() == 3 || IsSeparator(path[3])));
  if (onShare) return AppendNormalized("\\\\?\\UNC\\", std::string_view(path).substr(2));
  return path;
}

bool CreateFolders(const Text& path, IoError* error) {
  const std::wstring wide = Wide(ExtendedLengthPath(path));
  const std::size_t root = RootLength(wide);
  if (root == std::wstring::npos || wide.size() <= root + 1) {
    if (error) *error = IoError::kNotFound;
    return false;
  }
  // Each folder below the drive or the share, from the top down: "\\?\C:\a", "\\?\C:\a\b", ...
  for (std::size_t end = wide.find(L'\\', root + 1);; end = wide.find(L'\\', end + 1)) {
    const std::wstring folder = wide.substr(0, end);
    if (folder.size() > root + 1 && !IsFolder(folder) &&
        !sys.CreateDirectoryW(folder.c_str(), nullptr)) {
      const DWORD e = ::GetLastError();
      if (!(e == ERROR_ALREADY_EXISTS && IsFolder(folder))) {
        if (error) *error = FolderError(e);
        return false;
      }
    }
    if (end == std::wstring::npos) break;
  }
  return true;
}

namespace {

// An open handle that closes itself. Naming a file stays outside the fault seam: when it fails,
// the file is written by the name it was given.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

// Opens for the attributes and the name only (no access asked); FILE_FLAG_BACKUP_SEMANTICS lets
// a folder open too. Links are followed, as by every ordinary open.
HANDLE OpenForName(const std::wstring& path) {
  return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x, y;
  return ::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

std::optional<std::wstring> FinalName(HANDLE file) {
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  std::wstring name(MAX_PATH, L'\0');
  DWORD size =
      ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), flags);
  if (size >= name.size()) {
    name.assign(size + 1, L'\0');
    size = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), flags);
  }
  if (size == 0 || size >= name.size()) return std::nullopt;
  name.resize(size);
  const Handle named(OpenForName(name));
  if (named.h == INVALID_HANDLE_VALUE || !SameFile(file, named.h)) return std::nullopt;
  return name;
}

std::optional<Text> FinalPath(const Text& path) {
  const Text exact = ExtendedLengthPath(path);
  const Handle file(OpenForName(Wide(exact)));
  if (file.h == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<std::wstring> name = FinalName(file.h);
  if (!name) return exact;
  // A name that code page 936 cannot write exactly would lead elsewhere (or nowhere) as a Text:
  // the path given leads to the file, and MoveOver follows a link itself.
  const Text narrow = Narrow(name->c_str());
  if (Wide(narrow) != *name) return exact;
  return narrow;
}

void SetLocalAppDataFolder(const Text&) {}  // the user's own folder on Windows

LocalTime LocalNow() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace zt::platform
