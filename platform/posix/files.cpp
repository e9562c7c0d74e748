#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/platform.h"
#include "platform/posix/errors.h"
#include "platform/posix/paths.h"
#include "platform/posix/syscalls.h"

namespace zt::platform {
namespace {

bool Fail(IoError* error, IoError value) {
  if (error) *error = value;
  return false;
}

int Fd(const File& file) { return static_cast<int>(file.native()); }

// Makes the call again while a signal interrupts it before it moved anything.
template <class SystemCall>
auto Restarting(SystemCall call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Makes the call (0 or -1 with errno) again while another program holds the file, as
// kHeldFileRetry says. 0 on success, else the last errno.
template <class SystemCall>
int WhileHeld(SystemCall call) {
  for (int attempt = 1;; ++attempt) {
    if (call() == 0) return 0;
    const int e = errno;
    if ((e != EBUSY && e != ETXTBSY) || attempt == kHeldFileRetry.tries) return e;
    std::this_thread::sleep_for(kHeldFileRetry.pause);
  }
}

// The folder part of a POSIX path ("." when there is none).
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

IoError FromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR: return IoError::kNotFound;
    case EEXIST: return IoError::kExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return IoError::kAccessDenied;
    case EBUSY:
    case ETXTBSY: return IoError::kSharingViolation;
    case ENOSPC:
    case EDQUOT: return IoError::kDiskFull;
    default: return IoError::kIo;
  }
}

bool File::Close() {
  if (!IsOpen()) return true;
  return sys.close(static_cast<int>(release())) == 0;
}

File OpenForReading(const Text& path, IoError* error) {
  const std::string native = NativePath(path);
  if (native.empty()) return Fail(error, IoError::kNotFound), File();
  const int fd = Restarting([&] { return sys.open(native.c_str(), O_RDONLY | O_CLOEXEC, 0); });
  if (fd < 0) return Fail(error, FromErrno(errno)), File();
  File file(fd);
  struct stat st;
  if (sys.fstat(fd, &st) != 0) return Fail(error, FromErrno(errno)), File();
  if (!S_ISREG(st.st_mode)) return Fail(error, IoError::kAccessDenied), File();  // no save
  return file;
}

File CreateNewForWriting(const Text& path, IoError* error) {
  const std::string native = NativePath(path);
  if (native.empty()) return Fail(error, IoError::kNotFound), File();
  const int fd = Restarting(
      [&] { return sys.open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); });
  if (fd < 0) return Fail(error, FromErrno(errno)), File();
  return File(fd);
}

std::int64_t FileLength(const File& file, IoError* error) {
  struct stat st;
  if (sys.fstat(Fd(file), &st) != 0) return Fail(error, FromErrno(errno)), -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::int64_t ReadSome(const File& file, char* buffer, std::int64_t size, IoError* error) {
  const ssize_t got =
      Restarting([&] { return sys.read(Fd(file), buffer, static_cast<std::size_t>(size)); });
  if (got < 0) return Fail(error, FromErrno(errno)), -1;
  return got;
}

bool WriteAll(const File& file, const char* data, std::int64_t size, IoError* error) {
  while (size > 0) {
    const ssize_t put =
        Restarting([&] { return sys.write(Fd(file), data, static_cast<std::size_t>(size)); });
    if (put < 0) return Fail(error, FromErrno(errno));
    if (put == 0) return Fail(error, IoError::kIo);
    data += put;
    size -= put;
  }
  return true;
}

bool Flush(const File& file, IoError* error) {
  if (Restarting([&] { return sys.fsync(Fd(file)); }) != 0) return Fail(error, FromErrno(errno));
  return true;
}

bool MoveOver(const Text& from, const Text& to, IoError* error) {
  const std::string src = NativePath(from);
  std::string dst = NativePath(to);
  if (src.empty() || dst.empty()) return Fail(error, IoError::kNotFound);
  // A rename over a symbolic link would put a file of its own in the link's place: the move goes
  // to the file the link leads to, by its name as the system has it (not through code page 936).
  // Outside the fault seam, as FinalPath: when the link cannot be followed, the link's own path
  // is used.
  struct stat link;
  if (::lstat(dst.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(dst.c_str(), nullptr),
                                                               &std::free);
    if (resolved) dst = resolved.get();
  }
  struct stat st;
  if (sys.stat(dst.c_str(), &st) == 0) {
    // rename(2) would replace a file without write permission (even root may not write it in
    // the game's eyes): refuse it as Windows refuses a read-only file.
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)
      return Fail(error, IoError::kAccessDenied);
    // A rename gives this name a new file; the file's other names would keep the old bytes.
    if (st.st_nlink > 1) return Fail(error, IoError::kHardLinked);
    // The new file takes the old one's permission bits. If that fails the new content still
    // goes in: the bytes are what the player asked for.
    sys.chmod(src.c_str(), st.st_mode & 07777);
  } else if (errno != ENOENT) {
    return Fail(error, FromErrno(errno));  // whether `to` may be replaced is unknown
  }
  if (const int e = WhileHeld([&] { return sys.rename(src.c_str(), dst.c_str()); }); e != 0) {
    return Fail(error, FromErrno(e));
  }
  // Make the new name itself durable.
  const int dir = Restarting(
      [&] { return sys.open(FolderOf(dst).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
  if (dir >= 0) {
    Restarting([&] { return sys.fsyncFolder(dir); });
    sys.close(dir);
  }
  return true;
}

bool RemoveFile(const Text& path) {
  const std::string native = NativePath(path);
  return !native.empty() && WhileHeld([&] { return sys.unlink(native.c_str()); }) == 0;
}

bool PathExists(const Text& path) {
  const std::string native = NativePath(path);
  struct stat st;
  return !native.empty() && sys.stat(native.c_str(), &st) == 0;
}

}  // namespace zt::platform
