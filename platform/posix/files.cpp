#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "platform/posix/paths.h"

namespace zt::platform {
namespace {

IoError FromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return IoError::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return IoError::kAccessDenied;
    case EBUSY:
    case ETXTBSY:
      return IoError::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
      return IoError::kDiskFull;
    default:
      return IoError::kIo;
  }
}

bool Fail(IoError* error, IoError value) {
  if (error) *error = value;
  return false;
}

int Fd(const File& file) { return static_cast<int>(file.native()); }

// The folder part of a POSIX path ("." when there is none).
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool File::Close() {
  if (!IsOpen()) return true;
  return ::close(static_cast<int>(release())) == 0;
}

File OpenForReading(const Text& path, IoError* error) {
  if (faults::ShouldFail(faults::Step::kOpen, error)) return File();
  const std::string native = NativePath(path);
  if (native.empty()) return Fail(error, IoError::kNotFound), File();
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, FromErrno(errno)), File();
  File file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return Fail(error, IoError::kAccessDenied), File();  // a folder or a device is no save
  }
  return file;
}

File CreateNewForWriting(const Text& path, IoError* error) {
  if (faults::ShouldFail(faults::Step::kOpen, error)) return File();
  const std::string native = NativePath(path);
  if (native.empty()) return Fail(error, IoError::kNotFound), File();
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, FromErrno(errno)), File();
  return File(fd);
}

std::int64_t FileLength(const File& file, IoError* error) {
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) return Fail(error, FromErrno(errno)), -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::int64_t ReadSome(const File& file, char* buffer, std::int64_t size, IoError* error) {
  if (faults::ShouldFail(faults::Step::kRead, error)) return -1;
  for (;;) {
    ssize_t got = ::read(Fd(file), buffer, static_cast<std::size_t>(size));
    if (got >= 0) return got;
    if (errno != EINTR) return Fail(error, FromErrno(errno)), -1;
  }
}

bool WriteAll(const File& file, const char* data, std::int64_t size, IoError* error) {
  while (size > 0) {
    if (faults::ShouldFail(faults::Step::kWrite, error)) return false;
    ssize_t put = ::write(Fd(file), data, static_cast<std::size_t>(size));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return Fail(error, FromErrno(errno));
    if (put == 0) return Fail(error, IoError::kIo);
    data += put;
    size -= put;
  }
  return true;
}

bool Flush(const File& file, IoError* error) {
  if (faults::ShouldFail(faults::Step::kFlush, error)) return false;
  if (::fsync(Fd(file)) != 0) return Fail(error, FromErrno(errno));
  return true;
}

bool MoveOver(const Text& from, const Text& to, IoError* error) {
  if (faults::ShouldFail(faults::Step::kReplace, error)) return false;
  const std::string src = NativePath(from), dst = NativePath(to);
  if (src.empty() || dst.empty()) return Fail(error, IoError::kNotFound);
  struct stat st;
  if (::stat(dst.c_str(), &st) == 0) {
    // rename(2) would replace a file without write permission (even root may not write it in
    // the game's eyes): refuse it as Windows refuses a read-only file. Keep the old file's mode.
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return Fail(error, IoError::kAccessDenied);
    ::chmod(src.c_str(), st.st_mode & 07777);
  }
  for (int attempt = 0;; ++attempt) {
    if (::rename(src.c_str(), dst.c_str()) == 0) break;
    const int e = errno;
    if ((e != EBUSY && e != ETXTBSY) || attempt == 4) return Fail(error, FromErrno(e));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Make the new name itself durable.
  int dir = ::open(FolderOf(dst).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool RemoveFile(const Text& path) {
  const std::string native = NativePath(path);
  return !native.empty() && ::unlink(native.c_str()) == 0;
}

bool PathExists(const Text& path) {
  const std::string native = NativePath(path);
  struct stat st;
  return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

}  // namespace zt::platform
