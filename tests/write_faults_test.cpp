// Writing, reading and listing when the system lets us down. Faults are injected at the system
// calls themselves (platform/platform.h, "Fault seam") with the system's own errors, so every run
// goes through the error mapping, the waits for a held file and the restart after a signal.
// Each operation's calls are recorded and compared with the expected ones, then failed one at a
// time (tests/fault_sweep.h); each call's row says how the operation must end then. After a
// write the save is byte for byte either the old or the new content, the result says which, and
// no temporary file is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "save/codec.h"
#include "save/locations.h"
#include "tests/fault_sweep.h"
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

#ifdef _WIN32
constexpr const char* kSeparator = "\\";
#else
constexpr const char* kSeparator = "/";
#endif

const Bytes kOld = "cashAmount=1500\r\ncash_increase_during_quarter=0\r\n";
const Bytes kNew = "cashAmount=99999\r\ncash_increase_during_quarter=0\r\nability_point=35\r\n";

// ---- WriteWholeFile, one system call at a time -------------------------------------------------
// The calls WriteWholeFile makes to replace a file that exists, with a check of the file's bytes
// before the replace, in order; and for each, how the write ends when that call fails: with an
// error that is no held file (I/O error), held a moment (that call only), held for good (that
// call and every later one of its kind), and (POSIX) interrupted by a signal. O: the result is
// no success and the file keeps the old bytes; N: success and the new bytes.
struct Step {
  const char* call;
  const char* whenItFails;  // one letter per column above
};

#ifdef _WIN32
const Step kWriteSteps[] = {
    {"CreateFileW ini.txt.zentravo-0.tmp GENERIC_WRITE CREATE_NEW", "OOO"},
    {"WriteFile", "OOO"},
    {"FlushFileBuffers", "OOO"},  // the temporary file's bytes are on the disk before the move
    {"CloseHandle", "OOO"},
    {"CreateFileW ini.txt GENERIC_READ OPEN_EXISTING", "OOO"},  // the check before the replace
    {"GetFileSizeEx", "OOO"},
    {"ReadFile", "OOO"},
    {"CloseHandle", "NNN"},
    {"CreateFileW ini.txt 0 OPEN_EXISTING", "OOO"},  // what the file there is
    {"GetFileInformationByHandle", "OOO"},
    {"CloseHandle", "NNN"},
    {"SetFileAttributesW ini.txt.zentravo-0.tmp 0x20", "NNN"},  // its attributes kept
    {"MoveFileExW ini.txt.zentravo-0.tmp ini.txt "
     "MOVEFILE_REPLACE_EXISTING|MOVEFILE_WRITE_THROUGH",
     "ONO"},
};
const int kErrors[] = {ERROR_IO_DEVICE, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION};
const Times kTimes[] = {Times::kOnce, Times::kOnce, Times::kFromThenOn};
#else
const Step kWriteSteps[] = {
    {"open ini.txt.zentravo-0.tmp O_WRONLY|O_CREAT|O_EXCL", "OOON"},
    {"write", "OOON"},
    {"fsync", "OOON"},  // the temporary file's bytes are on the disk before the rename
    {"close", "OOOO"},
    {"open ini.txt O_RDONLY", "OOON"},  // the check before the replace
    {"fstat", "OOOO"},
    {"fstat", "OOOO"},
    {"read", "OOON"},
    {"close", "NNNN"},
    {"stat ini.txt", "OOOO"},  // whether the file there may be replaced
    {"chmod ini.txt.zentravo-0.tmp", "NNNN"},
    {"rename ini.txt.zentravo-0.tmp ini.txt", "ONOO"},
    {"open <folder> O_RDONLY|O_DIRECTORY", "NNNN"},  // the new name made durable
    {"fsync folder", "NNNN"},
    {"close", "NNNN"},
};
const int kErrors[] = {EIO, EBUSY, EBUSY, EINTR};
const Times kTimes[] = {Times::kOnce, Times::kOnce, Times::kFromThenOn, Times::kOnce};
#endif

const char* const kColumns[] = {"I/O error", "held a moment", "held for good", "interrupted"};

WriteOutcome WriteCheckingForOld(const test::TempFolder& dir) {
  return WriteWholeFile(dir.Join("ini.txt"), kNew, [](const Bytes& now) { return now == kOld; });
}

TEST(WriteCalls, TheSystemCallsOfAReplaceAreTheExpectedOnes) {
  test::TempFolder dir;
  test::WriteBytes(dir.fs() / "ini.txt", kOld);
  std::vector<std::string> expected;
  for (const Step& step : kWriteSteps) expected.push_back(step.call);
  EXPECT_EQ(test::RecordCalls([&] { EXPECT_EQ(WriteCheckingForOld(dir), WriteOutcome::kWritten); }),
            expected);
  EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), kNew);
}

TEST(WriteFaults, SaveIsOldOrNewNeverBroken) {
  FaultReset reset;
  for (std::size_t column = 0; column < std::size(kErrors); ++column) {
    SCOPED_TRACE(kColumns[column]);
    test::TempFolder dir;
    WriteOutcome outcome = WriteOutcome::kFailed;
    test::FailEachCall(
        [&] {
          std::filesystem::remove_all(dir.fs() / "ini.txt");
          test::WriteBytes(dir.fs() / "ini.txt", kOld);
        },
        [&] { outcome = WriteCheckingForOld(dir); }, kErrors[column],
        [&](const test::FailedCall& failed) {
          ASSERT_LT(failed.index, std::size(kWriteSteps));
          EXPECT_EQ(failed.what, kWriteSteps[failed.index].call);
          const bool replaced = kWriteSteps[failed.index].whenItFails[column] == 'N';
          EXPECT_EQ(outcome == WriteOutcome::kWritten, replaced);
          EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), replaced ? kNew : kOld);
          EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
        },
        kTimes[column]);
  }
}

// Reads and writes that move only part of the bytes asked for, every time, still move them all.
TEST(WriteFaults, ShortTransfersComplete) {
  FaultReset reset;
  test::TempFolder dir;
  test::WriteBytes(dir.fs() / "ini.txt", kOld);
  faults::Arm({Call::kWrite, 1, kShortTransfer, Times::kFromThenOn});
  faults::Arm({Call::kRead, 1, kShortTransfer, Times::kFromThenOn});
  EXPECT_EQ(WriteCheckingForOld(dir), WriteOutcome::kWritten);
  EXPECT_GT(faults::Fired(Call::kWrite), 1);
  EXPECT_GT(faults::Fired(Call::kRead), 1);
  faults::Reset();
  EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), kNew);
}

// A game save that lands while the editor makes its copy: the check right before the replace
// sees it, nothing is replaced and the temporary file goes. The check is given the file's bytes
// as they are then (empty when it is gone).
TEST(WriteFaults, AFileChangedBeforeTheReplaceIsNotReplaced) {
  const struct {
    const char* what;
    std::optional<Bytes> there;  // nullopt: no file
    WriteOutcome want;
  } cases[] = {
      {"the expected bytes", kOld, WriteOutcome::kWritten},
      {"a game save landed", kOld + "quarter=2\r\n", WriteOutcome::kChangedMeanwhile},
      {"emptied", Bytes(), WriteOutcome::kChangedMeanwhile},
      {"gone", std::nullopt, WriteOutcome::kChangedMeanwhile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    if (c.there) test::WriteBytes(dir.fs() / "ini.txt", *c.there);
    std::optional<Bytes> seen;
    EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), kNew,
                             [&](const Bytes& now) {
                               seen = now;
                               return now == kOld;
                             }),
              c.want);
    EXPECT_EQ(seen, c.there.value_or(Bytes()));
    if (c.want == WriteOutcome::kWritten) {
      EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), kNew);
    } else if (c.there) {
      EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), *c.there);
    }
    EXPECT_EQ(test::Listing(dir.fs()),
              c.there ? std::vector<std::string>{"ini.txt"} : std::vector<std::string>{});
  }
}

// A save with two names (a hard link, made by a backup tool or by hand): a replace would give
// one name the new bytes and leave the other with the old. Nothing is replaced; both names keep
// the same bytes, and the result says why.
TEST(WriteFaults, AHardLinkedFileIsNotSplit) {
  test::TempFolder dir;
  test::WriteBytes(dir.fs() / "ini.txt", kOld);
  std::error_code error;
  std::filesystem::create_hard_link(dir.fs() / "ini.txt", dir.fs() / "other.txt", error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), kNew), WriteOutcome::kHardLinked);
  EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), kOld);
  EXPECT_EQ(test::ReadBytes(dir.fs() / "other.txt"), kOld);
  EXPECT_EQ(test::Listing(dir.fs()), (std::vector<std::string>{"ini.txt", "other.txt"}));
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
    EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), kNew) == WriteOutcome::kWritten, c.ok);
    EXPECT_EQ(faults::Calls(c.counted), c.calls);
    faults::Reset();
    EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), c.ok ? kNew : kOld);
    EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
  }
}

// A run that was cut off may have left a temporary file behind: the write takes the next name
// and leaves the other file alone. When every name is taken (a crash at each of many writes, a
// scanner holding them as they were cleared), the leftovers go and the write goes on; when none
// can go, the write fails and the save keeps its bytes, and the next write tries again.
TEST(WriteFaults, LeftoverTemporaryFilesNeverBlockWriting) {
  FaultReset reset;
  {
    test::TempFolder dir;
    test::WriteBytes(dir.fs() / "ini.txt", kOld);
    test::WriteBytes(dir.fs() / "ini.txt.zentravo-0.tmp", "left over");
    EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), kNew), WriteOutcome::kWritten);
    EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), kNew);
    EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt.zentravo-0.tmp"), "left over");
    EXPECT_EQ(test::Listing(dir.fs()),
              (std::vector<std::string>{"ini.txt", "ini.txt.zentravo-0.tmp"}));
  }
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "no leftover can be removed" : "every leftover can be removed");
    test::TempFolder dir;
    test::WriteBytes(dir.fs() / "ini.txt", kOld);
    for (int n = 0; n < 16; ++n) {
      test::WriteBytes(dir.fs() / ("ini.txt.zentravo-" + std::to_string(n) + ".tmp"), "left");
    }
    if (held) faults::Arm({Call::kRemove, 1, test::kIoFailure, Times::kFromThenOn});
    const WriteOutcome outcome = WriteWholeFile(dir.Join("ini.txt"), kNew);
    faults::Reset();
    EXPECT_EQ(outcome, held ? WriteOutcome::kFailed : WriteOutcome::kWritten);
    EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), held ? kOld : kNew);
    EXPECT_EQ(test::Listing(dir.fs()).size(), held ? 17u : 1u);
    // And the next write finds its names free.
    EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), kOld), WriteOutcome::kWritten);
    EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
  }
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
    EXPECT_EQ(WriteWholeFile(dir.Join("ini.txt"), kNew), WriteOutcome::kWritten);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(test::ReadBytes(dir.fs() / "ini.txt"), kNew);
  }
}
#endif

// ---- A copy made a piece at a time -------------------------------------------------------------
// The calls of copying a file of one and a half pieces (platform::CopyInPieces), and how the copy
// ends when that call fails with an I/O error: C, the copy is whole; -, there is no copy. Either
// way the file copied keeps its bytes and no temporary file is left. No read asks for more than
// a piece: a file of gigabytes is copied in as little memory as a small one.
#ifdef _WIN32
const Step kCopySteps[] = {
    {"CreateFileW big.txt GENERIC_READ OPEN_EXISTING", "-"},
    {"CreateFileW copy.txt.zentravo-0.tmp GENERIC_WRITE CREATE_NEW", "-"},
    {"ReadFile", "-"},  // the first piece
    {"WriteFile", "-"},
    {"ReadFile", "-"},  // the half piece
    {"WriteFile", "-"},
    {"ReadFile", "-"},  // the end of the file
    {"FlushFileBuffers", "-"},
    {"CloseHandle", "-"},                           // the copy: bytes may have been lost
    {"CloseHandle", "C"},                           // the file copied, read to its end
    {"CreateFileW copy.txt 0 OPEN_EXISTING", "-"},  // what is there now: unknown, nothing moved
    {"MoveFileExW copy.txt.zentravo-0.tmp copy.txt "
     "MOVEFILE_REPLACE_EXISTING|MOVEFILE_WRITE_THROUGH",
     "-"},
};
#else
const Step kCopySteps[] = {
    {"open big.txt O_RDONLY", "-"},
    {"fstat", "-"},
    {"open copy.txt.zentravo-0.tmp O_WRONLY|O_CREAT|O_EXCL", "-"},
    {"read", "-"},  // the first piece
    {"write", "-"},
    {"read", "-"},  // the half piece
    {"write", "-"},
    {"read", "-"},  // the end of the file
    {"fsync", "-"},
    {"close", "-"},          // the copy: bytes may have been lost
    {"close", "C"},          // the file copied, read to its end
    {"stat copy.txt", "-"},  // what is there now: unknown, nothing moved
    {"rename copy.txt.zentravo-0.tmp copy.txt", "-"},
    {"open <folder> O_RDONLY|O_DIRECTORY", "C"},  // the new name made durable
    {"fsync folder", "C"},
    {"close", "C"},
};
#endif

TEST(CopyFaults, ACopyInPiecesIsWholeOrAbsent) {
  FaultReset reset;
  test::TempFolder dir;
  Bytes big(static_cast<std::size_t>(platform::kCopyPiece * 3 / 2), '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  test::WriteBytes(dir.fs() / "big.txt", big);
  bool copied = false;
  const auto run = [&] {
    IoError error = IoError::kNone;
    copied = platform::CopyInPieces(dir.Join("big.txt"), dir.Join("copy.txt"), &error);
    EXPECT_EQ(error == IoError::kNone, copied);
  };
  std::vector<std::string> expected;
  for (const Step& step : kCopySteps) expected.push_back(step.call);
  EXPECT_EQ(test::RecordCalls(run), expected);
  EXPECT_TRUE(copied);
  EXPECT_EQ(test::ReadBytes(dir.fs() / "copy.txt"), big);
  test::FailEachCall([&] { std::filesystem::remove(dir.fs() / "copy.txt"); }, run, test::kIoFailure,
                     [&](const test::FailedCall& failed) {
                       ASSERT_LT(failed.index, std::size(kCopySteps));
                       EXPECT_EQ(failed.what, kCopySteps[failed.index].call);
                       const bool whole = kCopySteps[failed.index].whenItFails[0] == 'C';
                       EXPECT_EQ(copied, whole);
                       EXPECT_EQ(test::ReadBytes(dir.fs() / "big.txt"), big);
                       if (whole) {
                         EXPECT_EQ(test::ReadBytes(dir.fs() / "copy.txt"), big);
                       }
                       const std::vector<std::string> left =
                           whole ? std::vector<std::string>{"big.txt", "copy.txt"}
                                 : std::vector<std::string>{"big.txt"};
                       EXPECT_EQ(test::Listing(dir.fs()), left);
                     });
}

// Reads and writes that move only part of what was asked still copy every byte; a file that is
// missing, or a folder that is, gives no copy and says why.
TEST(CopyFaults, ShortTransfersAndMissingFiles) {
  FaultReset reset;
  test::TempFolder dir;
  const Bytes content = kNew + Bytes(70000, 'x');
  test::WriteBytes(dir.fs() / "ini.txt", content);
  faults::Arm({Call::kWrite, 1, kShortTransfer, Times::kFromThenOn});
  faults::Arm({Call::kRead, 1, kShortTransfer, Times::kFromThenOn});
  IoError error = IoError::kNone;
  EXPECT_TRUE(platform::CopyInPieces(dir.Join("ini.txt"), dir.Join("copy.txt"), &error));
  EXPECT_GT(faults::Fired(Call::kRead), 1);
  faults::Reset();
  EXPECT_EQ(test::ReadBytes(dir.fs() / "copy.txt"), content);

  EXPECT_FALSE(platform::CopyInPieces(dir.Join("gone.txt"), dir.Join("copy2.txt"), &error));
  EXPECT_EQ(error, IoError::kNotFound);
  error = IoError::kNone;
  EXPECT_FALSE(platform::CopyInPieces(
      dir.Join("ini.txt"), TextConcat(dir.Join("gone"), kSeparator, "copy.txt"), &error));
  EXPECT_NE(error, IoError::kNone);
  EXPECT_EQ(test::Listing(dir.fs()), (std::vector<std::string>{"copy.txt", "ini.txt"}));
}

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
      {{Call::kFlushFile, 1, ERROR_WRITE_PROTECT}, IoError::kAccessDenied},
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
      {{Call::kFlushFile, 1, EIO}, IoError::kIo},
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
      case Call::kFlushFile:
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

// The calls of reading a whole file, and whether the read still gives the whole content when
// that call fails (Y) or gives nothing (-), never part of the file: with an error, and (POSIX)
// interrupted by a signal.
#ifdef _WIN32
const Step kReadSteps[] = {
    {"CreateFileW ini.txt GENERIC_READ OPEN_EXISTING", "-"},
    {"GetFileSizeEx", "-"},
    {"ReadFile", "-"},
    {"CloseHandle", "Y"},
};
const int kReadErrors[] = {ERROR_IO_DEVICE};
#else
const Step kReadSteps[] = {
    {"open ini.txt O_RDONLY", "-Y"},
    {"fstat", "--"},
    {"fstat", "--"},
    {"read", "-Y"},
    {"close", "YY"},
};
const int kReadErrors[] = {EIO, EINTR};
#endif

TEST(ReadFaults, AFailedReadGivesNothing) {
  FaultReset reset;
  test::TempFolder dir;
  const Bytes content = kNew + Bytes(70000, 'x');
  test::WriteBytes(dir.fs() / "ini.txt", content);
  std::vector<std::string> expected;
  for (const Step& step : kReadSteps) expected.push_back(step.call);
  EXPECT_EQ(test::RecordCalls([&] { EXPECT_EQ(ReadWholeFile(dir.Join("ini.txt")), content); }),
            expected);
  for (std::size_t column = 0; column < std::size(kReadErrors); ++column) {
    Bytes got;
    test::FailEachCall(
        [] {}, [&] { got = ReadWholeFile(dir.Join("ini.txt")); }, kReadErrors[column],
        [&](const test::FailedCall& failed) {
          ASSERT_LT(failed.index, std::size(kReadSteps));
          EXPECT_EQ(failed.what, kReadSteps[failed.index].call);
          EXPECT_EQ(got, kReadSteps[failed.index].whenItFails[column] == 'Y' ? content : "");
        });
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
  // Every call of the listing (the search opened, then every entry and the end: ".", "..", A,
  // B, C) fails in turn.
  TextArray names;
  int runs = 0;
  test::FailEachCall(
      [&] { names.clear(); },
      [&] {
        ++runs;
        ListSubfolders(folder, names);
      },
      test::kIoFailure,
      [&](const test::FailedCall& failed) {
        if (failed.what.starts_with("FindFirstFileW") || failed.what.starts_with("FindNextFileW") ||
            failed.what.starts_with("opendir") || failed.what == "readdir") {
          EXPECT_EQ(names, TextArray{});
        } else {  // POSIX: the look at one entry fails, and that entry (if a slot) is left out
          EXPECT_EQ(failed.what.substr(0, 5), "stat ");
          const TextArray all = {"A", "B", "C"};
          std::sort(names.begin(), names.end());
          EXPECT_TRUE(std::includes(all.begin(), all.end(), names.begin(), names.end()));
          EXPECT_GE(names.size(), 2u);
        }
      });
  platform::SetDriveRoot("");
  EXPECT_GE(runs, 6);
}

}  // namespace
}  // namespace zt
