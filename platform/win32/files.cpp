#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/errors.h"
#include "platform/win32/final_name.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/wide.h"

namespace zt::platform {
namespace {

bool Fail(IoError* error, IoError value) {
  if (error) *error = value;
  return false;
}

bool FailLast(IoError* error) { return Fail(error, FromLastError(::GetLastError())); }

HANDLE H(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }

File Open(const Text& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
          IoError* error) {
  if (path.empty()) return Fail(error, IoError::kNotFound), File();
  HANDLE h =
      sys.CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailLast(error), File();
  return File(reinterpret_cast<std::intptr_t>(h));
}

// Makes the call again while another program holds the file, as kHeldFileRetry says. 0 on
// success, else the last error. ERROR_ACCESS_DENIED is among the waits: Windows gives it for a
// file that is being deleted or that a scanner has open, not only for a file we may not touch.
template <class SystemCall>
DWORD WhileHeld(SystemCall call) {
  for (int attempt = 1;; ++attempt) {
    if (call()) return 0;
    const DWORD e = ::GetLastError();
    const bool held =
        e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED || e == ERROR_LOCK_VIOLATION;
    if (!held || attempt == kHeldFileRetry.tries) return e;
    ::Sleep(static_cast<DWORD>(kHeldFileRetry.pause.count()));
  }
}

}  // namespace

IoError FromLastError(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return IoError::kNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return IoError::kExists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return IoError::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return IoError::kSharingViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return IoError::kDiskFull;
    default: return IoError::kIo;
  }
}

bool File::Close() {
  if (!IsOpen()) return true;
  return sys.CloseHandle(reinterpret_cast<HANDLE>(release())) != 0;
}

File OpenForReading(const Text& path, IoError* error) {
  // Other readers may open the file meanwhile; writers may not.
  return Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, error);
}

File CreateNewForWriting(const Text& path, IoError* error) {
  return Open(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error);
}

std::int64_t FileLength(const File& file, IoError* error) {
  LARGE_INTEGER size;
  if (!sys.GetFileSizeEx(H(file), &size)) return FailLast(error), -1;
  return size.QuadPart;
}

std::int64_t ReadSome(const File& file, char* buffer, std::int64_t size, IoError* error) {
  DWORD got = 0;
  const DWORD ask = static_cast<DWORD>(std::min<std::int64_t>(size, 1 << 30));
  if (!sys.ReadFile(H(file), buffer, ask, &got, nullptr)) return FailLast(error), -1;
  return got;
}

bool WriteAll(const File& file, const char* data, std::int64_t size, IoError* error) {
  while (size > 0) {
    DWORD put = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::int64_t>(size, 1 << 30));
    if (!sys.WriteFile(H(file), data, ask, &put, nullptr)) return FailLast(error);
    if (put == 0) return Fail(error, IoError::kIo);
    data += put;
    size -= put;
  }
  return true;
}

bool Flush(const File& file, IoError* error) {
  if (!sys.FlushFileBuffers(H(file))) return FailLast(error);
  return true;
}

// The attributes a replaced file passes on to the one that takes its place. Read-only files are
// refused before; a folder is never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                  FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;

bool MoveOver(const Text& from, const Text& to, IoError* error) {
  const std::wstring src = Wide(from);
  std::wstring dst = Wide(to);
  // The file there now, opened for its attributes and its number of names only (no access is
  // asked, so a game holding it does not stand in the way).
  const HANDLE old =
      sys.CreateFileW(dst.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (old == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    // Whether `to` may be replaced is unknown unless it is simply not there.
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND)
      return Fail(error, FromLastError(e));
  } else {
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = sys.GetFileInformationByHandle(old, &info) != 0;
    const DWORD e = ::GetLastError();
    // A rename over a symbolic link would put a file of its own in the link's place, and the
    // file it leads to (a synced folder's) would get no more saves: the move goes to that file,
    // named in UTF-16 as the system names it, whatever letters its folders have.
    if (known) dst = FinalName(old).value_or(dst);
    sys.CloseHandle(old);
    if (!known) return Fail(error, FromLastError(e));
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      return Fail(error, IoError::kAccessDenied);  // a read-only save stays as it is
    }
    // The move gives this name a new file; the file's other names would keep the old bytes.
    if (info.nNumberOfLinks > 1) return Fail(error, IoError::kHardLinked);
    // The move gives `to` the attributes of `from`: hidden, system and the rest are put on the
    // new file first. If that fails the new content still goes in: the bytes are what the
    // player asked for.
    const DWORD kept = info.dwFileAttributes & kKeptAttributes;
    sys.SetFileAttributesW(src.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
  }
  // Not ReplaceFileW: under Wine it deletes the old file before moving the new one in.
  const DWORD e = WhileHeld([&] {
    return sys.MoveFileExW(src.c_str(), dst.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  });
  if (e != 0) return Fail(error, FromLastError(e));
  return true;
}

bool RemoveFile(const Text& path) {
  const std::wstring native = Wide(path);
  return WhileHeld([&] { return sys.DeleteFileW(native.c_str()); }) == 0;
}

bool PathExists(const Text& path) {
  return sys.GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace zt::platform
