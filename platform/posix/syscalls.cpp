// The POSIX table of system calls: the real functions, and the stand-ins that a test's armed
// faults put in their place. A stand-in fails by setting errno and returning what the real call
// returns on failure, so the code after it cannot tell the difference.
#include "platform/posix/syscalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/syscalls.h"

namespace zt::platform {
namespace {

using faults::Call;

// open(2) takes its mode through "...": a row needs a fixed signature.
int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr Syscalls kReal = {RealOpen, ::read,   ::write,   ::fsync,   ::rename, ::stat, ::fstat,
                            ::chmod,  ::unlink, ::opendir, ::readdir, ::mkdir,  ::close};

// True when an armed fault fails this call; errno is then its error.
bool Failing(Call call) {
  int error = 0;
  if (!faults::NextCall(call, &error)) return false;
  errno = error;
  return true;
}

// For reads and writes: true when the call fails; a short transfer instead halves *size.
bool FailingOrShort(Call call, std::size_t* size) {
  int error = 0;
  if (!faults::NextCall(call, &error)) return false;
  if (error != faults::kShortTransfer) {
    errno = error;
    return true;
  }
  if (*size > 1) *size /= 2;
  return false;
}

int OpenStandIn(const char* path, int flags, mode_t mode) {
  return Failing(Call::kOpen) ? -1 : RealOpen(path, flags, mode);
}
ssize_t ReadStandIn(int fd, void* buffer, std::size_t size) {
  return FailingOrShort(Call::kRead, &size) ? -1 : ::read(fd, buffer, size);
}
ssize_t WriteStandIn(int fd, const void* data, std::size_t size) {
  return FailingOrShort(Call::kWrite, &size) ? -1 : ::write(fd, data, size);
}
int FsyncStandIn(int fd) { return Failing(Call::kFlush) ? -1 : ::fsync(fd); }
int RenameStandIn(const char* from, const char* to) {
  return Failing(Call::kRename) ? -1 : ::rename(from, to);
}
int StatStandIn(const char* path, struct stat* st) {
  return Failing(Call::kStat) ? -1 : ::stat(path, st);
}
int FstatStandIn(int fd, struct stat* st) { return Failing(Call::kStat) ? -1 : ::fstat(fd, st); }
int ChmodStandIn(const char* path, mode_t mode) {
  return Failing(Call::kChmod) ? -1 : ::chmod(path, mode);
}
int UnlinkStandIn(const char* path) { return Failing(Call::kRemove) ? -1 : ::unlink(path); }
DIR* OpendirStandIn(const char* path) {
  return Failing(Call::kListFolder) ? nullptr : ::opendir(path);
}
dirent* ReaddirStandIn(DIR* dir) { return Failing(Call::kListFolder) ? nullptr : ::readdir(dir); }
int MkdirStandIn(const char* path, mode_t mode) {
  return Failing(Call::kMakeFolder) ? -1 : ::mkdir(path, mode);
}
// The descriptor is closed either way, as close(2) does when it reports an error.
int CloseStandIn(int fd) {
  const int closed = ::close(fd);
  return Failing(Call::kClose) ? -1 : closed;
}

constexpr Syscalls kStandIns = {OpenStandIn,   ReadStandIn,    WriteStandIn,   FsyncStandIn,
                                RenameStandIn, StatStandIn,    FstatStandIn,   ChmodStandIn,
                                UnlinkStandIn, OpendirStandIn, ReaddirStandIn, MkdirStandIn,
                                CloseStandIn};

}  // namespace

constinit Syscalls sys = kReal;

void faults::UseStandIns(Call call, bool standIns) {
  const Syscalls& from = standIns ? kStandIns : kReal;
  switch (call) {
    case Call::kOpen: sys.open = from.open; break;
    case Call::kRead: sys.read = from.read; break;
    case Call::kWrite: sys.write = from.write; break;
    case Call::kFlush: sys.fsync = from.fsync; break;
    case Call::kRename: sys.rename = from.rename; break;
    case Call::kStat:
      sys.stat = from.stat;
      sys.fstat = from.fstat;
      break;
    case Call::kChmod: sys.chmod = from.chmod; break;
    case Call::kRemove: sys.unlink = from.unlink; break;
    case Call::kListFolder:
      sys.opendir = from.opendir;
      sys.readdir = from.readdir;
      break;
    case Call::kMakeFolder: sys.mkdir = from.mkdir; break;
    case Call::kClose: sys.close = from.close; break;
  }
}

}  // namespace zt::platform
