// The Windows table of system calls: the real functions, and the stand-ins that a test's armed
// faults put in their place. A stand-in fails by SetLastError and returning what the real call
// returns on failure, so the code after it cannot tell the difference.
#include "platform/win32/syscalls.h"

#include <string>

#include "platform/platform.h"
#include "platform/syscalls.h"

namespace zt::platform {
namespace {

using faults::Call;

// The addresses of imported functions are known at load time, not at compile time: these two
// tables are filled before main, in this order.
const Syscalls kReal = {
    ::CreateFileW,        ::ReadFile,           ::WriteFile,      ::FlushFileBuffers,
    ::MoveFileExW,        ::GetFileAttributesW, ::GetFileSizeEx,  ::GetFileInformationByHandle,
    ::SetFileAttributesW, ::DeleteFileW,        ::FindFirstFileW, ::FindNextFileW,
    ::CreateDirectoryW,   ::CloseHandle};

// A path for the record of a test, in UTF-8.
std::string Named(LPCWSTR path) {
  if (!path) return "(null)";
  return WideToMultiByte(kCodePageUtf8,
                         std::u16string_view(reinterpret_cast<const char16_t*>(path)));
}

std::string Hex(DWORD value) {
  std::string digits = DigitsText(value, 0, 16);
  for (char& c : digits) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  return "0x" + digits;
}

// The named bits of `value` joined by "|" (the rest in hex); "0" for none.
std::string Bits(DWORD value, std::initializer_list<std::pair<DWORD, const char*>> names) {
  std::string what;
  for (const auto& [bit, name] : names) {
    if ((value & bit) == bit && bit != 0) {
      if (!what.empty()) what.push_back('|');
      what.append(name);
      value &= ~bit;
    }
  }
  if (value != 0) {
    if (!what.empty()) what.push_back('|');
    what.append(Hex(value));
  }
  return what.empty() ? "0" : what;
}

const char* Disposition(DWORD disposition) {
  switch (disposition) {
    case CREATE_NEW: return "CREATE_NEW";
    case CREATE_ALWAYS: return "CREATE_ALWAYS";
    case OPEN_EXISTING: return "OPEN_EXISTING";
    case OPEN_ALWAYS: return "OPEN_ALWAYS";
    case TRUNCATE_EXISTING: return "TRUNCATE_EXISTING";
    default: return "?";
  }
}

// What a call was asked, for the record of a test (built only while recording).
void Append(std::string& what, const std::string& part) {
  if (!what.empty()) what.push_back(' ');
  what.append(part);
}

template <class... Parts>
std::string Describe(const char* name, const Parts&... parts) {
  if (!faults::Recording()) return {};
  std::string what = name;
  (Append(what, std::string(parts)), ...);
  return what;
}

// True when an armed fault fails this call; the thread's last error is then its error.
bool Failing(Call call, std::string what) {
  int error = 0;
  if (!faults::NextCall(call, &error, std::move(what))) return false;
  ::SetLastError(static_cast<DWORD>(error));
  return true;
}

// For reads and writes: true when the call fails; a short transfer instead halves *size.
bool FailingOrShort(Call call, DWORD* size, std::string what) {
  int error = 0;
  if (!faults::NextCall(call, &error, std::move(what))) return false;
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
  if (Failing(Call::kOpen, Describe("CreateFileW", Named(path),
                                    Bits(access, {{GENERIC_READ, "GENERIC_READ"},
                                                  {GENERIC_WRITE, "GENERIC_WRITE"}}),
                                    Disposition(disposition)))) {
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileW(path, access, share, security, disposition, flags, model);
}
BOOL WINAPI ReadFileStandIn(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got,
                            LPOVERLAPPED overlapped) {
  if (FailingOrShort(Call::kRead, &size, Describe("ReadFile"))) return FALSE;
  return ::ReadFile(file, buffer, size, got, overlapped);
}
BOOL WINAPI WriteFileStandIn(HANDLE file, LPCVOID data, DWORD size, LPDWORD put,
                             LPOVERLAPPED overlapped) {
  if (FailingOrShort(Call::kWrite, &size, Describe("WriteFile"))) return FALSE;
  return ::WriteFile(file, data, size, put, overlapped);
}
BOOL WINAPI FlushFileBuffersStandIn(HANDLE file) {
  return Failing(Call::kFlushFile, Describe("FlushFileBuffers")) ? FALSE : ::FlushFileBuffers(file);
}
BOOL WINAPI MoveFileExStandIn(LPCWSTR from, LPCWSTR to, DWORD flags) {
  const std::string what =
      Describe("MoveFileExW", Named(from), Named(to),
               Bits(flags, {{MOVEFILE_REPLACE_EXISTING, "MOVEFILE_REPLACE_EXISTING"},
                            {MOVEFILE_COPY_ALLOWED, "MOVEFILE_COPY_ALLOWED"},
                            {MOVEFILE_WRITE_THROUGH, "MOVEFILE_WRITE_THROUGH"}}));
  return Failing(Call::kRename, what) ? FALSE : ::MoveFileExW(from, to, flags);
}
DWORD WINAPI GetFileAttributesStandIn(LPCWSTR path) {
  return Failing(Call::kStat, Describe("GetFileAttributesW", Named(path)))
             ? INVALID_FILE_ATTRIBUTES
             : ::GetFileAttributesW(path);
}
BOOL WINAPI GetFileSizeExStandIn(HANDLE file, PLARGE_INTEGER size) {
  return Failing(Call::kStat, Describe("GetFileSizeEx")) ? FALSE : ::GetFileSizeEx(file, size);
}
BOOL WINAPI GetFileInformationByHandleStandIn(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  return Failing(Call::kStat, Describe("GetFileInformationByHandle"))
             ? FALSE
             : ::GetFileInformationByHandle(file, info);
}
BOOL WINAPI SetFileAttributesStandIn(LPCWSTR path, DWORD attributes) {
  return Failing(Call::kChmod, Describe("SetFileAttributesW", Named(path), Hex(attributes)))
             ? FALSE
             : ::SetFileAttributesW(path, attributes);
}
BOOL WINAPI DeleteFileStandIn(LPCWSTR path) {
  return Failing(Call::kRemove, Describe("DeleteFileW", Named(path))) ? FALSE : ::DeleteFileW(path);
}
HANDLE WINAPI FindFirstFileStandIn(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  return Failing(Call::kListFolder, Describe("FindFirstFileW", Named(pattern)))
             ? INVALID_HANDLE_VALUE
             : ::FindFirstFileW(pattern, data);
}
BOOL WINAPI FindNextFileStandIn(HANDLE find, LPWIN32_FIND_DATAW data) {
  return Failing(Call::kListFolder, Describe("FindNextFileW")) ? FALSE
                                                               : ::FindNextFileW(find, data);
}
BOOL WINAPI CreateDirectoryStandIn(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  return Failing(Call::kMakeFolder, Describe("CreateDirectoryW", Named(path)))
             ? FALSE
             : ::CreateDirectoryW(path, security);
}
// The handle is closed either way: a test's failing close must not leave the file held.
BOOL WINAPI CloseHandleStandIn(HANDLE handle) {
  const BOOL closed = ::CloseHandle(handle);
  return Failing(Call::kClose, Describe("CloseHandle")) ? FALSE : closed;
}

const Syscalls kStandIns = {CreateFileStandIn,        ReadFileStandIn,
                            WriteFileStandIn,         FlushFileBuffersStandIn,
                            MoveFileExStandIn,        GetFileAttributesStandIn,
                            GetFileSizeExStandIn,     GetFileInformationByHandleStandIn,
                            SetFileAttributesStandIn, DeleteFileStandIn,
                            FindFirstFileStandIn,     FindNextFileStandIn,
                            CreateDirectoryStandIn,   CloseHandleStandIn};

}  // namespace

Syscalls sys = kReal;

void faults::UseStandIns(Call call, bool standIns) {
  const Syscalls& from = standIns ? kStandIns : kReal;
  switch (call) {
    case Call::kOpen: sys.CreateFileW = from.CreateFileW; break;
    case Call::kRead: sys.ReadFile = from.ReadFile; break;
    case Call::kWrite: sys.WriteFile = from.WriteFile; break;
    case Call::kFlushFile: sys.FlushFileBuffers = from.FlushFileBuffers; break;
    case Call::kFlushFolder: break;  // MOVEFILE_WRITE_THROUGH: no such call
    case Call::kRename: sys.MoveFileExW = from.MoveFileExW; break;
    case Call::kStat:
      sys.GetFileAttributesW = from.GetFileAttributesW;
      sys.GetFileSizeEx = from.GetFileSizeEx;
      sys.GetFileInformationByHandle = from.GetFileInformationByHandle;
      break;
    case Call::kChmod: sys.SetFileAttributesW = from.SetFileAttributesW; break;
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
