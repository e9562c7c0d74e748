// The system calls the Windows file and folder steps make, through one table that the fault seam
// can point at stand-ins (see "Fault seam" in platform/platform.h). The steps call
// sys.CreateFileW(...), sys.MoveFileExW(...), never the functions themselves. A row per function,
// named and typed as the function; the kind it counts as is named beside it.
#pragma once

#include <windows.h>

namespace zt::platform {

struct Syscalls {
  decltype(&::CreateFileW) CreateFileW;                                // kOpen
  decltype(&::ReadFile) ReadFile;                                      // kRead
  decltype(&::WriteFile) WriteFile;                                    // kWrite
  decltype(&::FlushFileBuffers) FlushFileBuffers;                      // kFlushFile
  decltype(&::MoveFileExW) MoveFileExW;                                // kRename
  decltype(&::GetFileAttributesW) GetFileAttributesW;                  // kStat
  decltype(&::GetFileSizeEx) GetFileSizeEx;                            // kStat
  decltype(&::GetFileInformationByHandle) GetFileInformationByHandle;  // kStat
  decltype(&::SetFileAttributesW) SetFileAttributesW;                  // kChmod
  decltype(&::DeleteFileW) DeleteFileW;                                // kRemove
  decltype(&::FindFirstFileW) FindFirstFileW;                          // kListFolder
  decltype(&::FindNextFileW) FindNextFileW;                            // kListFolder
  decltype(&::CreateDirectoryW) CreateDirectoryW;                      // kMakeFolder
  decltype(&::CloseHandle) CloseHandle;                                // kClose
};

// The functions in use: the real ones, and a test's stand-ins for the kinds it armed.
extern Syscalls sys;

}  // namespace zt::platform
