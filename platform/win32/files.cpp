#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/wide.h"

namespace zt::platform {
namespace {

IoError FromLastError(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return IoError::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return IoError::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return IoError::kSharingViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return IoError::kDiskFull;
    default:
      return IoError::kIo;
  }
}

bool Fail(IoError* error, IoError value) {
  if (error) *error = value;
  return false;
}

bool FailLast(IoError* error) { return Fail(error, FromLastError(::GetLastError())); }

HANDLE H(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }

File Open(const Text& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
          IoError* error) {
  if (faults::ShouldFail(faults::Step::kOpen, error)) return File();
  if (path.empty()) return Fail(error, IoError::kNotFound), File();
  HANDLE h = ::CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FailLast(error), File();
  return File(reinterpret_cast<std::intptr_t>(h));
}

bool IsRetryable(DWORD e) {
  return e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED || e == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool File::Close() {
  if (!IsOpen()) return true;
  return ::CloseHandle(reinterpret_cast<HANDLE>(release())) != 0;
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
  if (!::GetFileSizeEx(H(file), &size)) return FailLast(error), -1;
  return size.QuadPart;
}

std::int64_t ReadSome(const File& file, char* buffer, std::int64_t size, IoError* error) {
  if (faults::ShouldFail(faults::Step::kRead, error)) return -1;
  DWORD got = 0;
  const DWORD ask = static_cast<DWORD>(std::min<std::int64_t>(size, 1 << 30));
  if (!::ReadFile(H(file), buffer, ask, &got, nullptr)) return FailLast(error), -1;
  return got;
}

bool WriteAll(const File& file, const char* data, std::int64_t size, IoError* error) {
  while (size > 0) {
    if (faults::ShouldFail(faults::Step::kWrite, error)) return false;
    DWORD put = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::int64_t>(size, 1 << 30));
    if (!::WriteFile(H(file), data, ask, &put, nullptr)) return FailLast(error);
    if (put == 0) return Fail(error, IoError::kIo);
    data += put;
    size -= put;
  }
  return true;
}

bool Flush(const File& file, IoError* error) {
  if (faults::ShouldFail(faults::Step::kFlush, error)) return false;
  if (!::FlushFileBuffers(H(file))) return FailLast(error);
  return true;
}

bool MoveOver(const Text& from, const Text& to, IoError* error) {
  if (faults::ShouldFail(faults::Step::kReplace, error)) return false;
  const std::wstring src = Wide(from), dst = Wide(to);
  const DWORD attributes = ::GetFileAttributesW(dst.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return Fail(error, IoError::kAccessDenied);  // a read-only save stays as it is
  }
  // Not ReplaceFileW: under Wine it deletes the old file before moving the new one in.
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(src.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD e = ::GetLastError();
    if (!IsRetryable(e) || attempt == 9) return Fail(error, FromLastError(e));
    ::Sleep(50);  // a scanner or an indexer may hold the file for a moment
  }
}

bool RemoveFile(const Text& path) { return ::DeleteFileW(Wide(path).c_str()) != 0; }

bool PathExists(const Text& path) {
  return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace zt::platform
