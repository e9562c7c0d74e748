// The POSIX table of system calls: the real functions, and the stand-ins that a test's armed
// faults put in their place. A stand-in fails by setting errno and returning what the real call
// returns on failure, so the code after it cannot tell the difference.
#include "platform/posix/syscalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "platform/syscalls.h"

namespace zt::platform {
namespace {

using faults::Call;

// open(2) takes its mode through "...": a row needs a fixed signature.
int RealOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr Syscalls kReal = {RealOpen, ::read,  ::write,  ::fsync,   ::fsync,   ::rename, ::stat,
                            ::fstat,  ::chmod, ::unlink, ::opendir, ::readdir, ::mkdir,  ::close};

// What a call was asked, for the record of a test (built only while recording).
template <class... Parts>
std::string Describe(const Parts&... parts) {
  if (!faults::Recording()) return {};
  std::string what;
  ((what += (what.empty() ? "" : " "), what += parts), ...);
  return what;
}

std::string OpenFlags(int flags) {
  std::string what = (flags & O_ACCMODE) == O_RDONLY   ? "O_RDONLY"
                     : (flags & O_ACCMODE) == O_WRONLY ? "O_WRONLY"
                                                       : "O_RDWR";
  if (flags & O_CREAT) what += "|O_CREAT";
  if (flags & O_EXCL) what += "|O_EXCL";
  if (flags & O_TRUNC) what += "|O_TRUNC";
  if (flags & O_DIRECTORY) what += "|O_DIRECTORY";
  return what;
}

// True when an armed fault fails this call; errno is then its error.
bool Failing(Call call, std::string what = {}) {
  int error = 0;
  if (!faults::NextCall(call, &error, std::move(what))) return false;
  errno = error;
  return true;
}

// For reads and writes: true when the call fails; a short transfer instead halves *size.
bool FailingOrShort(Call call, std::size_t* size, std::string what) {
  int error = 0;
  if (!faults::NextCall(call, &error, std::move(what))) return false;
  if (error != faults::kShortTransfer) {
    errno = error;
    return true;
  }
  if (*size > 1) *size /= 2;
  return false;
}

int OpenStandIn(const char* path, int flags, mode_t mode) {
  return Failing(Call::kOpen, Describe("open", path, OpenFlags(flags)))
             ? -1
             : RealOpen(path, flags, mode);
}
ssize_t ReadStandIn(int fd, void* buffer, std::size_t size) {
  return FailingOrShort(Call::kRead, &size, Describe("read")) ? -1 : ::read(fd, buffer, size);
}
ssize_t WriteStandIn(int fd, const void* data, std::size_t size) {
  return FailingOrShort(Call::kWrite, &size, Describe("write")) ? -1 : ::write(fd, data, size);
}
int FsyncStandIn(int fd) { return Failing(Call::kFlushFile, Describe("fsync")) ? -1 : ::fsync(fd); }
int FsyncFolderStandIn(int fd) {
  return Failing(Call::kFlushFolder, Describe("fsync folder")) ? -1 : ::fsync(fd);
}
int RenameStandIn(const char* from, const char* to) {
  return Failing(Call::kRename, Describe("rename", from, to)) ? -1 : ::rename(from, to);
}
int StatStandIn(const char* path, struct stat* st) {
  return Failing(Call::kStat, Describe("stat", path)) ? -1 : ::stat(path, st);
}
int FstatStandIn(int fd, struct stat* st) {
  return Failing(Call::kStat, Describe("fstat")) ? -1 : ::fstat(fd, st);
}
int ChmodStandIn(const char* path, mode_t mode) {
  return Failing(Call::kChmod, Describe("chmod", path)) ? -1 : ::chmod(path, mode);
}
int UnlinkStandIn(const char* path) {
  return Failing(Call::kRemove, Describe("unlink", path)) ? -1 : ::unlink(path);
}
DIR* OpendirStandIn(const char* path) {
  return Failing(Call::kListFolder, Describe("opendir", path)) ? nullptr : ::opendir(path);
}
dirent* ReaddirStandIn(DIR* dir) {
  return Failing(Call::kListFolder, Describe("readdir")) ? nullptr : ::readdir(dir);
}
int MkdirStandIn(const char* path, mode_t mode) {
  return Failing(Call::kMakeFolder, Describe("mkdir", path)) ? -1 : ::mkdir(path, mode);
}
// The descriptor is closed either way, as close(2) does when it reports an error.
int CloseStandIn(int fd) {
  const int closed = ::close(fd);
  return Failing(Call::kClose, Describe("close")) ? -1 : closed;
}

constexpr Syscalls kStandIns = {OpenStandIn,        ReadStandIn,   WriteStandIn,   FsyncStandIn,
                                FsyncFolderStandIn, RenameStandIn, StatStandIn,    FstatStandIn,
                                ChmodStandIn,       UnlinkStandIn, OpendirStandIn, ReaddirStandIn,
                                MkdirStandIn,       CloseStandIn};

}  // namespace

constinit Syscalls sys = kReal;

void faults::UseStandIns(Call call, bool standIns) {
  const Syscalls& from = standIns ? kStandIns : kReal;
  switch (call) {
    case Call::kOpen: sys.open = from.open; break;
    case Call::kRead: sys.read = from.read; break;
    case Call::kWrite: sys.write = from.write; break;
    case Call::kFlushFile: sys.fsync = from.fsync; break;
    case Call::kFlushFolder: sys.fsyncFolder = from.fsyncFolder; break;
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
