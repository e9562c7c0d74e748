// The Windows table of system calls: the real functions, and the stand-ins that a test's armed
// faults put in their place. A stand-in fails by SetLastError and returning what the real call
// returns on failure, so the code after it cannot tell the difference.
#include "platform/win32/syscalls.h"

#include "platform/platform.h"
#include "platform/syscalls.h"

namespace zt::platform {
namespace {

using faults::Call;

// The addresses of imported functions are known at load time, not at compile time: these two
// tables are filled before main, in this order.
const Syscalls kReal = {::CreateFileW,      ::ReadFile,         ::WriteFile,
                        ::FlushFileBuffers, ::MoveFileExW,      ::GetFileAttributesW,
                        ::GetFileSizeEx,    ::DeleteFileW,      ::FindFirstFileW,
                        ::FindNextFileW,    ::CreateDirectoryW, ::CloseHandle};

// True when an armed fault fails this call; the thread's last error is then its error.
bool Failing(Call call) {
  int error = 0;
  if (!faults::NextCall(call, &error)) return false;
  ::SetLastError(static_cast<DWORD>(error));
  return true;
}

// For reads and writes: true when the call fails; a short transfer instead halves *size.
bool FailingOrShort(Call call, DWORD* size) {
  int error = 0;
  if (!faults::NextCall(call, &error)) return false;
  if (error != faults::kShortTransfer) {
    ::SetLastError(static_cast<DWORD>(error));
    return true;
  }
  if (*size > 1) *size /= 2;
  return false;
}

HANDLE WINAPI CreateFileStandIn(LPCWSTR path, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model) {
  if (Failing(Call::kOpen)) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(path, access, share, security, disposition, flags, model);
}
BOOL WINAPI ReadFileStandIn(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got,
                            LPOVERLAPPED overlapped) {
  if (FailingOrShort(Call::kRead, &size)) return FALSE;
  return ::ReadFile(file, buffer, size, got, overlapped);
}
BOOL WINAPI WriteFileStandIn(HANDLE file, LPCVOID data, DWORD size, LPDWORD put,
                             LPOVERLAPPED overlapped) {
  if (FailingOrShort(Call::kWrite, &size)) return FALSE;
  return ::WriteFile(file, data, size, put, overlapped);
}
BOOL WINAPI FlushFileBuffersStandIn(HANDLE file) {
  return Failing(Call::kFlush) ? FALSE : ::FlushFileBuffers(file);
}
BOOL WINAPI MoveFileExStandIn(LPCWSTR from, LPCWSTR to, DWORD flags) {
  return Failing(Call::kRename) ? FALSE : ::MoveFileExW(from, to, flags);
}
DWORD WINAPI GetFileAttributesStandIn(LPCWSTR path) {
  return Failing(Call::kStat) ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
}
BOOL WINAPI GetFileSizeExStandIn(HANDLE file, PLARGE_INTEGER size) {
  return Failing(Call::kStat) ? FALSE : ::GetFileSizeEx(file, size);
}
BOOL WINAPI DeleteFileStandIn(LPCWSTR path) {
  return Failing(Call::kRemove) ? FALSE : ::DeleteFileW(path);
}
HANDLE WINAPI FindFirstFileStandIn(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  return Failing(Call::kListFolder) ? INVALID_HANDLE_VALUE : ::FindFirstFileW(pattern, data);
}
BOOL WINAPI FindNextFileStandIn(HANDLE find, LPWIN32_FIND_DATAW data) {
  return Failing(Call::kListFolder) ? FALSE : ::FindNextFileW(find, data);
}
BOOL WINAPI CreateDirectoryStandIn(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  return Failing(Call::kMakeFolder) ? FALSE : ::CreateDirectoryW(path, security);
}
// The handle is closed either way: a test's failing close must not leave the file held.
BOOL WINAPI CloseHandleStandIn(HANDLE handle) {
  const BOOL closed = ::CloseHandle(handle);
  return Failing(Call::kClose) ? FALSE : closed;
}

const Syscalls kStandIns = {
    CreateFileStandIn,    ReadFileStandIn,          WriteFileStandIn,       FlushFileBuffersStandIn,
    MoveFileExStandIn,    GetFileAttributesStandIn, GetFileSizeExStandIn,   DeleteFileStandIn,
    FindFirstFileStandIn, FindNextFileStandIn,      CreateDirectoryStandIn, CloseHandleStandIn};

}  // namespace

Syscalls sys = kReal;

void faults::UseStandIns(Call call, bool standIns) {
  const Syscalls& from = standIns ? kStandIns : kReal;
  switch (call) {
    case Call::kOpen: sys.CreateFileW = from.CreateFileW; break;
    case Call::kRead: sys.ReadFile = from.ReadFile; break;
    case Call::kWrite: sys.WriteFile = from.WriteFile; break;
    case Call::kFlush: sys.FlushFileBuffers = from.FlushFileBuffers; break;
    case Call::kRename: sys.MoveFileExW = from.MoveFileExW; break;
    case Call::kStat:
      sys.GetFileAttributesW = from.GetFileAttributesW;
      sys.GetFileSizeEx = from.GetFileSizeEx;
      break;
    case Call::kChmod: break;  // Windows has no such call
    case Call::kRemove: sys.DeleteFileW = from.DeleteFileW; break;
    case Call::kListFolder:
      sys.FindFirstFileW = from.FindFirstFileW;
      sys.FindNextFileW = from.FindNextFileW;
      break;
    case Call::kMakeFolder: sys.CreateDirectoryW = from.CreateDirectoryW; break;
    case Call::kClose: sys.CloseHandle = from.CloseHandle; break;
  }
}

}  // namespace zt::platform
