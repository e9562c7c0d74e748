// The copies kept before a save is replaced: their names, which of them retention keeps, and
// making one on disk with a clock the test sets, also when the disk lets us down.
#include "save/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/native_errors.h"
#include "tests/test_files.h"

namespace zt {
namespace {

namespace fs = std::filesystem;
using platform::LocalTime;

constexpr LocalTime kNoon = {2026, 12, 13, 12, 0, 0};

LocalTime SecondsAfter(LocalTime t, int seconds) {
  t.second += seconds % 60;
  t.minute += seconds / 60;
  return t;
}

TEST(BackupNames, DateTimeAndTake) {
  const struct {
    LocalTime when;
    int take;
    const char* name;
  } cases[] = {
      {kNoon, 1, "ini-20261213-120000.txt"},
      {{2027, 1, 2, 3, 4, 5}, 1, "ini-20270102-030405.txt"},  // leading zeros
      {kNoon, 2, "ini-20261213-120000-2.txt"},
      {kNoon, 11, "ini-20261213-120000-11.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BackupFileName(c.when, c.take), c.name);
    EXPECT_TRUE(OrderOfCopy(c.name).has_value()) << c.name;
  }
  EXPECT_EQ(BackupFolder("C:\\Users\\a\\AppData\\Local", "Nova"),
            platform::Utf8ToGbk("C:\\Users\\a\\AppData\\Local\\Zentravo修改器\\备份\\Nova"));
}

TEST(BackupNames, OnlyNamesACopyCouldHaveAreCopies) {
  const struct {
    const char* name;
    std::optional<CopyOrder> order;
  } cases[] = {
      {"ini-20261213-120000.txt", CopyOrder{20261213120000, 1}},
      {"ini-20261213-120000-2.txt", CopyOrder{20261213120000, 2}},
      {"ini-20261213-120000-10.txt", CopyOrder{20261213120000, 10}},
      {"ini-20261213-120000-1.txt", std::nullopt},   // the first take has no number
      {"ini-20261213-120000-02.txt", std::nullopt},  // no leading zero
      {"ini-20261213-120000-.txt", std::nullopt},
      {"ini-20261213-120000.txt.zentravo-0.tmp", std::nullopt},  // a write cut off
      {"ini-2026121-120000.txt", std::nullopt},
      {"ini-20261213_120000.txt", std::nullopt},
      {"ini-2026121+-120000.txt", std::nullopt},
      {"ini-20261213-12000x.txt", std::nullopt},
      {"INI-20261213-120000.txt", std::nullopt},
      {"ini.txt", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(OrderOfCopy(c.name), c.order) << c.name;
}

TEST(BackupRetention, OrderIsByTimeThenTake) {
  const std::vector<Text> names = {
      "ini-20261213-120001.txt",   "ini-20261213-120000-10.txt", "notes.txt",
      "ini-20261213-120000-2.txt", "ini-20261213-120000.txt",    "ini-20251231-235959.txt"};
  EXPECT_EQ(CopiesOldestFirst(names),
            (std::vector<Text>{"ini-20251231-235959.txt", "ini-20261213-120000.txt",
                               "ini-20261213-120000-2.txt", "ini-20261213-120000-10.txt",
                               "ini-20261213-120001.txt"}));
}

TEST(BackupRetention, TheFirstAndTheNewestTwentyStay) {
  std::vector<Text> names = {"readme.txt"};
  for (int i = 0; i < 25; ++i) names.push_back(BackupFileName(SecondsAfter(kNoon, i), 1));
  std::reverse(names.begin(), names.end());  // the order given does not matter
  std::vector<Text> expected;
  for (int i = 1; i <= 4; ++i) expected.push_back(BackupFileName(SecondsAfter(kNoon, i), 1));
  EXPECT_EQ(CopiesToRemove(names), expected);
  // 21 copies: all stay.
  names.resize(21);
  EXPECT_EQ(CopiesToRemove(names), std::vector<Text>{});
  EXPECT_EQ(CopiesToRemove({"ini-20261213-120000.txt", "ini-20261213-120001.txt"}, 0),
            std::vector<Text>{"ini-20261213-120001.txt"});
}

// ---- On disk ---------------------------------------------------------------------------------

class KeepCopyTest : public ::testing::Test {
 protected:
  test::TempFolder drive_;  // first: folder_ is made from it
  void SetUp() override { platform::SetDriveRoot(drive_.fs().string()); }
  void TearDown() override {
    platform::faults::Reset();
    platform::SetDriveRoot("");
  }
  // A folder of copies two levels below anything that exists: on the test's drive C: natively,
  // in a temporary folder under Windows.
#ifdef _WIN32
  const Text folder_ = TextConcat(test::TextPath(drive_.fs()),
                                  platform::Utf8ToGbk("\\local\\Zentravo修改器\\备份\\星河"));
#else
  const Text folder_ = platform::Utf8ToGbk("C:\\local\\Zentravo修改器\\备份\\星河");
#endif
  fs::path OnDisk() const {
    return drive_.fs() / test::FsPath(platform::Utf8ToGbk("local/Zentravo修改器/备份/星河"));
  }
  std::vector<std::string> Names() const {
    std::error_code error;
    return fs::is_directory(OnDisk(), error) ? test::Listing(OnDisk()) : std::vector<std::string>{};
  }
};

TEST_F(KeepCopyTest, EachCopyHoldsItsBytesAndRetentionKeepsTheFirstAndTheNewestTwenty) {
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(KeepCopy(folder_, "save " + std::to_string(i), SecondsAfter(kNoon, i)),
              CopyOutcome::kMade);
  }
  const std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 21u);
  EXPECT_EQ(names[0], BackupFileName(kNoon, 1));
  EXPECT_EQ(test::ReadBytes(OnDisk() / names[0]), "save 0");
  for (int i = 5; i < 25; ++i) {
    EXPECT_EQ(test::ReadBytes(OnDisk() / BackupFileName(SecondsAfter(kNoon, i), 1)),
              "save " + std::to_string(i));
  }
}

TEST_F(KeepCopyTest, TheSameSecondTakesTheNextNumber) {
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(KeepCopy(folder_, std::to_string(i), kNoon), CopyOutcome::kMade);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"ini-20261213-120000-2.txt", "ini-20261213-120000-3.txt",
                                      "ini-20261213-120000.txt"}));
  EXPECT_EQ(test::ReadBytes(OnDisk() / "ini-20261213-120000-3.txt"), "2");
}

TEST_F(KeepCopyTest, ManyCopiesInOneSecondKeepTheirOrderThroughRetention) {
  for (int i = 0; i < 30; ++i) KeepCopy(folder_, std::to_string(i), kNoon);
  const std::vector<std::string> listed = Names();
  const std::vector<Text> names =
      CopiesOldestFirst(std::vector<Text>(listed.begin(), listed.end()));
  ASSERT_EQ(names.size(), 21u);
  EXPECT_EQ(test::ReadBytes(OnDisk() / names[0]), "0");
  for (int k = 1; k <= 20; ++k)
    EXPECT_EQ(test::ReadBytes(OnDisk() / names[k]), std::to_string(k + 9));
}

TEST_F(KeepCopyTest, BytesTheNewestCopyHoldsAreNotCopiedAgain) {
  const Bytes big(3 * 1024 * 1024 + 17, 'x');  // read back in pieces
  Bytes other = big;
  other.back() = 'y';
  EXPECT_EQ(KeepCopy(folder_, "a", kNoon), CopyOutcome::kMade);
  EXPECT_EQ(KeepCopy(folder_, big, SecondsAfter(kNoon, 1)), CopyOutcome::kMade);
  EXPECT_EQ(KeepCopy(folder_, big, SecondsAfter(kNoon, 2)), CopyOutcome::kSameAsNewest);
  EXPECT_EQ(KeepCopy(folder_, other, SecondsAfter(kNoon, 3)), CopyOutcome::kMade);
  // The same as an older copy, not the newest: copied.
  EXPECT_EQ(KeepCopy(folder_, "a", SecondsAfter(kNoon, 4)), CopyOutcome::kMade);
  EXPECT_EQ(Names().size(), 4u);
}

TEST_F(KeepCopyTest, AClockSetBackNeverRemovesTheCopyJustMade) {
  for (int i = 0; i < 21; ++i) KeepCopy(folder_, std::to_string(i), SecondsAfter(kNoon, 60 + i));
  ASSERT_EQ(Names().size(), 21u);
  LocalTime earlier = kNoon;
  earlier.hour = 11;  // before every copy but the first one's minute
  EXPECT_EQ(KeepCopy(folder_, "back", earlier), CopyOutcome::kMade);
  EXPECT_EQ(test::ReadBytes(OnDisk() / BackupFileName(earlier, 1)), "back");
}

TEST_F(KeepCopyTest, AFolderThatCannotBeMadeIsAFailure) {
  test::WriteBytes(drive_.fs() / "local", "a file where the folder should be");
  EXPECT_EQ(KeepCopy(folder_, "a", kNoon), CopyOutcome::kFailed);
  EXPECT_EQ(test::Listing(drive_.fs()), std::vector<std::string>{"local"});
  EXPECT_EQ(KeepCopy("", "a", kNoon), CopyOutcome::kFailed);
}

// Every system call of making a copy fails in turn, at its first, second, ... call: making the
// folder, listing it, comparing with the newest copy, the temporary file, writing, flushing,
// renaming. A failure leaves the copies as they were and no temporary file; otherwise the new
// copy is in place.
TEST_F(KeepCopyTest, EveryFailingCallLeavesTheCopiesAsTheyWere) {
  using platform::faults::Call;
  int failures = 0;
  for (Call call : {Call::kMakeFolder, Call::kStat, Call::kListFolder, Call::kOpen, Call::kRead,
                    Call::kWrite, Call::kFlush, Call::kClose, Call::kRename}) {
    for (int n = 1; n < 50; ++n) {
      SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(call) << " n " << n);
      fs::remove_all(drive_.fs() / "local");
      // Two copies, so that the third is compared with the newest.
      ASSERT_EQ(KeepCopy(folder_, "first", kNoon), CopyOutcome::kMade);
      ASSERT_EQ(KeepCopy(folder_, "second", SecondsAfter(kNoon, 1)), CopyOutcome::kMade);
      const std::vector<std::string> before = Names();
      platform::faults::Arm({call, n, test::kIoFailure});
      const CopyOutcome outcome = KeepCopy(folder_, "third", SecondsAfter(kNoon, 2));
      const bool fired = platform::faults::Fired() > 0;
      platform::faults::Reset();
      const std::vector<std::string> after = Names();
      for (const std::string& name : after) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
      if (outcome == CopyOutcome::kFailed) {
        ++failures;
        EXPECT_TRUE(fired);
        EXPECT_EQ(after, before);
      } else {
        EXPECT_EQ(outcome, CopyOutcome::kMade);
        EXPECT_EQ(test::ReadBytes(OnDisk() / BackupFileName(SecondsAfter(kNoon, 2), 1)), "third");
      }
      if (!fired) break;
    }
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace zt
