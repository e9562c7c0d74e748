// The system calls the POSIX file and folder steps make, through one table that the fault seam
// can point at stand-ins (see "Fault seam" in platform/platform.h). The steps call sys.open(...),
// sys.rename(...), never ::open or ::rename. A row per function; the kind it counts as is named
// beside it.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace zt::platform {

struct Syscalls {
  int (*open)(const char* path, int flags, mode_t mode);         // kOpen
  ssize_t (*read)(int fd, void* buffer, std::size_t size);       // kRead
  ssize_t (*write)(int fd, const void* data, std::size_t size);  // kWrite
  int (*fsync)(int fd);                                          // kFlushFile
  int (*fsyncFolder)(int fd);                                    // kFlushFolder (fsync)
  int (*rename)(const char* from, const char* to);               // kRename
  int (*stat)(const char* path, struct stat* st);                // kStat
  int (*fstat)(int fd, struct stat* st);                         // kStat
  int (*chmod)(const char* path, mode_t mode);                   // kChmod
  int (*unlink)(const char* path);                               // kRemove
  DIR* (*opendir)(const char* path);                             // kListFolder
  dirent* (*readdir)(DIR* dir);                                  // kListFolder
  int (*mkdir)(const char* path, mode_t mode);                   // kMakeFolder
  int (*close)(int fd);                                          // kClose
};

// The functions in use: the real ones, and a test's stand-ins for the kinds it armed.
extern Syscalls sys;

}  // namespace zt::platform
