// Writing, reading and listing when the system lets us down. Faults are injected at the system
// calls themselves (platform/platform.h, "Fault seam") with the system's own errors, so every run
// goes through the error mapping, the waits for a held file and the restart after a signal. The
// write loops fail the Nth call of a kind for N = 1, 2, ... until no fault fires; after each run
// the save is byte for byte either the old or the new content, the result says which, and no
// temporary file is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "save/codec.h"
#include "save/locations.h"
#include "tests/native_errors.h"
#include "tests/test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include <cerrno>
#endif

namespace zt {
namespace {

namespace faults = platform::faults;
using faults::Call;
using faults::Fault;
using faults::kShortTransfer;
using faults::Times;
using platform::IoError;

struct FaultReset {
  ~FaultReset() { faults::Reset(); }
};

const Bytes kOld = "cashAmount=1500\r\ncash_increase_during_quarter=0\r\n";
const Bytes kNew = "cashAmount=99999\r\ncash_increase_during_quarter=0\r\nability_point=35\r\n";

// A fault for a loop, and whether the file steps absorb it wherever it hits: then the operation
// ends as it does without faults.
struct Row {
  const char* what;
  Fault fault;  // its nth is the loop's N
  bool absorbed;
};

#ifdef _WIN32
const Row kWriteRows[] = {
    {"CreateFileW: name taken", {Call::kOpen, 1, ERROR_FILE_EXISTS}, true},
    {"CreateFileW: every name taken",
     {Call::kOpen, 1, ERROR_FILE_EXISTS, Times::kFromThenOn},
     false},
    {"CreateFileW denied", {Call::kOpen, 1, ERROR_ACCESS_DENIED}, false},
    {"WriteFile: disk full", {Call::kWrite, 1, ERROR_DISK_FULL}, false},
    {"WriteFile short", {Call::kWrite, 1, kShortTransfer}, true},
    {"WriteFile short every time", {Call::kWrite, 1, kShortTransfer, Times::kFromThenOn}, true},
    {"FlushFileBuffers fails", {Call::kFlush, 1, ERROR_IO_DEVICE}, false},
    {"CloseHandle fails", {Call::kClose, 1, ERROR_IO_DEVICE}, false},
    {"GetFileAttributesW fails", {Call::kStat, 1, ERROR_IO_DEVICE}, false},
    {"MoveFileExW: sharing violation a moment", {Call::kRename, 1, ERROR_SHARING_VIOLATION}, true},
    {"MoveFileExW: access denied a moment", {Call::kRename, 1, ERROR_ACCESS_DENIED}, true},
    {"MoveFileExW: lock violation a moment", {Call::kRename, 1, ERROR_LOCK_VIOLATION}, true},
    {"MoveFileExW: held for good",
     {Call::kRename, 1, ERROR_SHARING_VIOLATION, Times::kFromThenOn},
     false},
    {"MoveFileExW: another drive", {Call::kRename, 1, ERROR_NOT_SAME_DEVICE}, false},
};
#else
const Row kWriteRows[] = {
    {"open: name taken", {Call::kOpen, 1, EEXIST}, true},
    {"open: every name taken", {Call::kOpen, 1, EEXIST, Times::kFromThenOn}, false},
    {"open interrupted", {Call::kOpen, 1, EINTR}, true},
    {"open denied", {Call::kOpen, 1, EACCES}, false},
    {"write: disk full", {Call::kWrite, 1, ENOSPC}, false},
    {"write interrupted", {Call::kWrite, 1, EINTR}, true},
    {"write short", {Call::kWrite, 1, kShortTransfer}, true},
    {"write short every time", {Call::kWrite, 1, kShortTransfer, Times::kFromThenOn}, true},
    {"fsync interrupted", {Call::kFlush, 1, EINTR}, true},
    {"fsync fails", {Call::kFlush, 1, EIO}, false},
    {"close fails", {Call::kClose, 1, EIO}, false},
    {"stat fails", {Call::kStat, 1, EIO}, false},
    {"chmod refused", {Call::kChmod, 1, EPERM}, true},
    {"rename: busy a moment", {Call::kRename, 1, EBUSY}, true},
    {"rename: text busy a moment", {Call::kRename, 1, ETXTBSY}, true},
    {"rename: busy for good", {Call::kRename, 1, EBUSY, Times::kFromThenOn}, false},
    {"rename: another device", {Call::kRename, 1, EXDEV}, false},
};
#endif

TEST(WriteFaults, SaveIsOldOrNewNeverBroken) {
  FaultReset reset;
  for (const Row& row : kWriteRows) {
    int fired = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(row.what) + " at call " + std::to_string(n));
      test::TempFolder dir;
      test::WriteBytes(dir.fs() / "ini.txt", kOld);
      Fault fault = row.fault;
      fault.nth = n;
      faults::Arm(fault);
      const bool ok = WriteWholeFile(dir.Join("ini.txt"), kNew);
      const bool hit = faults::Fired() > 0;
      faults::Reset();
      EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
      EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), ok ? kNew : kOld);
      if (row.absorbed) {
        EXPECT_TRUE(ok);
      }
      if (!hit) break;  // every call of this kind has had its turn
      ++fired;
    }
    EXPECT_GT(fired, 0) << row.what << " never reached its call";
  }
}

// A file another program holds is tried again, kHeldFileRetry.tries times in all; other errors
// are not waited for. So is the temporary file, when it must go after a failed replace.
TEST(WriteFaults, AHeldFileIsWaitedForAWhile) {
  FaultReset reset;
  const struct {
    const char* what;
    std::vector<Fault> faults;
    bool ok;
    Call counted;
    int calls;  // of the counted kind
  } cases[] = {
      {"held a moment", {{Call::kRename, 1, test::kHeldFile}}, true, Call::kRename, 2},
      {"held for good",
       {{Call::kRename, 1, test::kHeldFile, Times::kFromThenOn}},
       false,
       Call::kRename,
       platform::kHeldFileRetry.tries},
      {"another failure", {{Call::kRename, 1, test::kIoFailure}}, false, Call::kRename, 1},
      {"the temporary file held a moment as it goes",
       {{Call::kRename, 1, test::kIoFailure}, {Call::kRemove, 1, test::kHeldFile}},
       false,
       Call::kRemove,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    test::WriteBytes(dir.fs() / "ini.txt", kOld);
    for (const Fault& f : c.faults) faults::Arm(f);
    EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), kNew), c.ok);
    EXPECT_EQ(faults::Calls(c.counted), c.calls);
    faults::Reset();
    EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), c.ok ? kNew : kOld);
    EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
  }
}

// A run that was cut off may have left a temporary file behind: the write takes the next name
// and leaves the other file alone.
TEST(WriteFaults, ALeftoverTemporaryFileIsPassedOver) {
  test::TempFolder dir;
  test::WriteBytes(dir.fs() / "ini.txt", kOld);
  test::WriteBytes(dir.fs() / "ini.txt.zentravo-0.tmp", "left over");
  EXPECT_TRUE(WriteWholeFile(dir.Join("ini.txt"), kNew));
  EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), kNew);
  EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt.zentravo-0.tmp"), "left over");
  EXPECT_EQ(test::Listing(dir.fs()),
            (std::vector<std::string>{"ini.txt", "ini.txt.zentravo-0.tmp"}));
}

#ifndef _WIN32
// The new file takes the old one's permission bits, whatever the creation mask gave it.
TEST(WriteFaults, TheNewFileKeepsTheOldOnesPermissions) {
  for (mode_t mode : {0600, 0640, 0664, 0700}) {
    SCOPED_TRACE(mode);
    test::TempFolder dir;
    test::WriteBytes(dir.fs() / "ini.txt", kOld);
    const std::string path = (dir.fs() / "ini.txt").string();
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    EXPECT_TRUE(WriteWholeFile(dir.Join("ini.txt"), kNew));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), kNew);
  }
}
#endif

// Each step names what went wrong from the system's own error.
TEST(FileSteps, NameTheSystemsError) {
  FaultReset reset;
  const struct {
    Fault fault;
    IoError want;
  } cases[] = {
#ifdef _WIN32
      {{Call::kOpen, 1, ERROR_FILE_NOT_FOUND}, IoError::kNotFound},
      {{Call::kOpen, 1, ERROR_PATH_NOT_FOUND}, IoError::kNotFound},
      {{Call::kOpen, 1, ERROR_FILE_EXISTS}, IoError::kExists},
      {{Call::kOpen, 1, ERROR_ACCESS_DENIED}, IoError::kAccessDenied},
      {{Call::kOpen, 1, ERROR_SHARING_VIOLATION}, IoError::kSharingViolation},
      {{Call::kStat, 1, ERROR_IO_DEVICE}, IoError::kIo},
      {{Call::kRead, 1, ERROR_LOCK_VIOLATION}, IoError::kSharingViolation},
      {{Call::kWrite, 1, ERROR_DISK_FULL}, IoError::kDiskFull},
      {{Call::kWrite, 1, ERROR_HANDLE_DISK_FULL}, IoError::kDiskFull},
      {{Call::kFlush, 1, ERROR_WRITE_PROTECT}, IoError::kAccessDenied},
      {{Call::kRename, 1, ERROR_SHARING_VIOLATION, Times::kFromThenOn}, IoError::kSharingViolation},
      {{Call::kRename, 1, ERROR_NOT_SAME_DEVICE}, IoError::kIo},
#else
      {{Call::kOpen, 1, ENOENT}, IoError::kNotFound},
      {{Call::kOpen, 1, ENOTDIR}, IoError::kNotFound},
      {{Call::kOpen, 1, EEXIST}, IoError::kExists},
      {{Call::kOpen, 1, EACCES}, IoError::kAccessDenied},
      {{Call::kOpen, 1, EROFS}, IoError::kAccessDenied},
      {{Call::kStat, 1, EIO}, IoError::kIo},
      {{Call::kRead, 1, EISDIR}, IoError::kAccessDenied},
      {{Call::kWrite, 1, ENOSPC}, IoError::kDiskFull},
      {{Call::kWrite, 1, EDQUOT}, IoError::kDiskFull},
      {{Call::kFlush, 1, EIO}, IoError::kIo},
      {{Call::kRename, 1, EBUSY, Times::kFromThenOn}, IoError::kSharingViolation},
      {{Call::kRename, 1, EPERM}, IoError::kAccessDenied},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "call " << static_cast<int>(c.fault.call) << ", error " << c.fault.error);
    test::TempFolder dir;
    test::WriteBytes(dir.fs() / "ini.txt", kOld);
    const Text existing = dir.Join("ini.txt"), fresh = dir.Join("new.txt");
    IoError error = IoError::kNone;
    // The step that makes the call, on files that let it succeed but for the fault.
    faults::Arm(c.fault);
    switch (c.fault.call) {
      case Call::kOpen: EXPECT_FALSE(platform::CreateNewForWriting(fresh, &error).IsOpen()); break;
      case Call::kStat:
        EXPECT_EQ(platform::FileLength(platform::OpenForReading(existing, nullptr), &error), -1);
        break;
      case Call::kRead: {
        char buffer[8];
        EXPECT_EQ(
            platform::ReadSome(platform::OpenForReading(existing, nullptr), buffer, 8, &error), -1);
        break;
      }
      case Call::kWrite:
        EXPECT_FALSE(
            platform::WriteAll(platform::CreateNewForWriting(fresh, nullptr), "x", 1, &error));
        break;
      case Call::kFlush:
        EXPECT_FALSE(platform::Flush(platform::CreateNewForWriting(fresh, nullptr), &error));
        break;
      case Call::kRename: EXPECT_FALSE(platform::MoveOver(existing, fresh, &error)); break;
      default: ADD_FAILURE() << "no step chosen for this kind";
    }
    EXPECT_GT(faults::Fired(), 0);
    faults::Reset();
    EXPECT_EQ(error, c.want);
  }
}

#ifdef _WIN32
const Row kReadRows[] = {
    {"CreateFileW: held by a writer", {Call::kOpen, 1, ERROR_SHARING_VIOLATION}, false},
    {"GetFileSizeEx fails", {Call::kStat, 1, ERROR_IO_DEVICE}, false},
    {"ReadFile fails", {Call::kRead, 1, ERROR_IO_DEVICE}, false},
    {"ReadFile short", {Call::kRead, 1, kShortTransfer, Times::kFromThenOn}, true},
    {"CloseHandle fails", {Call::kClose, 1, ERROR_IO_DEVICE}, true},
};
#else
const Row kReadRows[] = {
    {"open denied", {Call::kOpen, 1, EACCES}, false},
    {"open interrupted", {Call::kOpen, 1, EINTR}, true},
    {"fstat fails", {Call::kStat, 1, EIO}, false},
    {"read fails", {Call::kRead, 1, EIO}, false},
    {"read interrupted", {Call::kRead, 1, EINTR}, true},
    {"read short", {Call::kRead, 1, kShortTransfer, Times::kFromThenOn}, true},
    {"close fails", {Call::kClose, 1, EIO}, true},
};
#endif

// A read that fails gives empty bytes, never part of the file; one the steps absorb gives it all.
TEST(ReadFaults, AFailedReadGivesNothing) {
  FaultReset reset;
  test::TempFolder dir;
  const Bytes content = kNew + Bytes(70000, 'x');
  test::WriteBytes(dir.fs() / "ini.txt", content);
  for (const Row& row : kReadRows) {
    int fired = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(row.what) + " at call " + std::to_string(n));
      Fault fault = row.fault;
      fault.nth = n;
      faults::Arm(fault);
      const Bytes got = ReadWholeFile(dir.Join("ini.txt"));
      const bool hit = faults::Fired() > 0;
      faults::Reset();
      EXPECT_EQ(got.size(), hit && !row.absorbed ? 0u : content.size());
      EXPECT_TRUE(got.empty() || got == content);
      if (!hit) break;
      ++fired;
    }
    EXPECT_GT(fired, 0) << row.what << " never reached its call";
  }
}

// A read cut short, then interrupted by a signal, then let through, completes the content.
TEST(ReadFaults, AShortReadThatASignalInterruptsCompletes) {
  FaultReset reset;
  test::TempFolder dir;
  const Bytes content = kNew + Bytes(70000, 'x');
  test::WriteBytes(dir.fs() / "ini.txt", content);
  faults::Arm({Call::kRead, 1, kShortTransfer});
#ifndef _WIN32
  faults::Arm({Call::kRead, 2, EINTR});
#endif
  EXPECT_EQ(ReadWholeFile(dir.Join("ini.txt")), content);
  EXPECT_GE(faults::Calls(Call::kRead), 2);
  EXPECT_EQ(faults::Fired(Call::kRead), faults::Calls(Call::kRead) - 1);
}

// A folder listing that fails at any call lists nothing, rather than some of the slots.
TEST(ListFaults, AFailedListingGivesNothing) {
  FaultReset reset;
  test::TempFolder dir;
  for (const char* slot : {"A", "B", "C"}) std::filesystem::create_directory(dir.fs() / slot);
#ifdef _WIN32
  const Text folder = test::TextPath(dir.fs());
#else
  // The POSIX build lists folders by their Windows names: the folder stands for drive C:.
  platform::SetDriveRoot(dir.fs().string());
  const Text folder = "C:\\";
#endif
  int fired = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    faults::Arm({Call::kListFolder, n, test::kIoFailure});
    TextArray names;
    ListSubfolders(folder, names);
    const bool hit = faults::Fired() > 0;
    faults::Reset();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, hit ? TextArray{} : (TextArray{"A", "B", "C"}));
    if (!hit) break;
    ++fired;
  }
  platform::SetDriveRoot("");
  EXPECT_GE(fired, 5);  // the search opened, then every entry and the end: ".", "..", A, B, C
}

}  // namespace
}  // namespace zt
