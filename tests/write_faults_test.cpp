// Writing a save when the disk lets us down: every step of the write fails in turn, at its first,
// second, ... call, with each kind of error. After each run the save is byte for byte either the
// old or the new content, the result says which, and no temporary file is left beside it.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "save/codec.h"
#include "tests/test_files.h"

namespace zt {
namespace {

namespace faults = platform::faults;
using platform::IoError;
using Step = faults::Step;

struct FaultGuard {
  ~FaultGuard() { faults::Reset(); }
};

TEST(WriteFaults, SaveIsOldOrNewNeverBroken) {
  const struct {
    Step step;
    const char* name;
  } steps[] = {{Step::kOpen, "open"}, {Step::kWrite, "write"}, {Step::kFlush, "flush"},
               {Step::kReplace, "replace"}};
  const IoError errors[] = {IoError::kAccessDenied, IoError::kSharingViolation, IoError::kDiskFull,
                            IoError::kIo};
  const Bytes old_content = "cashAmount=1500\r\ncash_increase_during_quarter=0\r\n";
  const Bytes new_content = "cashAmount=99999\r\ncash_increase_during_quarter=0\r\n";
  FaultGuard guard;
  int fired = 0;
  for (const auto& s : steps) {
    for (IoError error : errors) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(s.name) + " call " + std::to_string(n) + " error " +
                     std::to_string(static_cast<int>(error)));
        test::TempFolder dir;
        test::WriteBytes(dir.fs() / "ini.txt", old_content);
        faults::FailNth(s.step, n, error);
        const bool ok = WriteWholeFile(dir.Join("ini.txt"), new_content);
        const bool hit = faults::Fired();
        faults::Reset();
        EXPECT_EQ(test::Listing(dir.fs()), std::vector<std::string>{"ini.txt"});
        const Bytes now = test::ReadBytes(dir.fs() / "ini.txt");
        if (hit) {
          ++fired;
          EXPECT_FALSE(ok);
          EXPECT_EQ(now, old_content);
        } else {
          EXPECT_TRUE(ok);
          EXPECT_EQ(now, new_content);
          break;  // every call of this step has had its turn
        }
      }
    }
  }
  EXPECT_GE(fired, 16);  // each step failed at least once with each error
}

TEST(ReadFaults, AFailedReadGivesNothing) {
  FaultGuard guard;
  test::TempFolder dir;
  test::WriteBytes(dir.fs() / "ini.txt", "cashAmount=1");
  for (Step step : {Step::kOpen, Step::kRead}) {
    faults::FailNth(step, 1, IoError::kIo);
    EXPECT_EQ(ReadWholeFile(dir.Join("ini.txt")), "");
    EXPECT_TRUE(faults::Fired());
    faults::Reset();
  }
  EXPECT_EQ(ReadWholeFile(dir.Join("ini.txt")), "cashAmount=1");
}

}  // namespace
}  // namespace zt
