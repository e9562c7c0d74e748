// The copies kept before a save is replaced: their names, which of them retention keeps, and
// making one on disk with a clock the test sets, also when the disk lets us down.
#include "save/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "tests/fault_sweep.h"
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
  EXPECT_EQ(BackupFolder("C:\\Users\\a\\AppData\\Local", "nova"),
            platform::Utf8ToGbk("C:\\Users\\a\\AppData\\Local\\Zentravo修改器\\备份\\nova"));
  EXPECT_EQ(BackupFolder("C:\\Users\\a\\AppData\\Local", "Nova"),
            platform::Utf8ToGbk("C:\\Users\\a\\AppData\\Local\\Zentravo修改器\\备份\\Nova~1"));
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

// The copy just made is never let go, wherever its name puts it among the others (a copy made by
// an earlier version under a clock set back), nor the first.
TEST(BackupRetention, NeverTheFirstNorTheCopyJustMade) {
  std::vector<Text> names;
  for (int i = 0; i < 25; ++i) names.push_back(BackupFileName(SecondsAfter(kNoon, i), 1));
  for (const int made : {0, 1, 3, 24}) {
    SCOPED_TRACE(made);
    const std::vector<Text> removed = CopiesToRemove(names, kNewestCopiesKept, names[made]);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), names[made]), 0);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), names[0]), 0);
    EXPECT_EQ(removed.size(), made >= 1 && made <= 4 ? 3u : 4u);
  }
}

// The name of a new copy sorts after every copy there, whatever the clock says: a clock that is
// not past the newest copy goes on from the newest copy's time with the next take.
TEST(BackupNames, ANewCopyIsAlwaysTheNewestByName) {
  const LocalTime later = SecondsAfter(kNoon, 1);
  const LocalTime yearBefore = {2025, 12, 13, 12, 0, 0};
  const struct {
    const char* what;
    std::vector<Text> names;
    LocalTime now;
    const char* name;
  } cases[] = {
      {"no copies yet", {"notes.txt"}, kNoon, "ini-20261213-120000.txt"},
      {"clock past the newest", {"ini-20261213-120000.txt"}, later, "ini-20261213-120001.txt"},
      {"same second", {"ini-20261213-120000.txt"}, kNoon, "ini-20261213-120000-2.txt"},
      {"same second, later takes",
       {"ini-20261213-120000.txt", "ini-20261213-120000-9.txt", "ini-20261213-120000-10.txt"},
       kNoon,
       "ini-20261213-120000-11.txt"},
      {"clock set back a year",
       {"ini-20261213-120001.txt"},
       yearBefore,
       "ini-20261213-120001-2.txt"},
      {"clock set back, newest has takes",
       {"ini-20261213-120001-4.txt", "ini-20251213-120000.txt"},
       kNoon,
       "ini-20261213-120001-5.txt"},
      {"other files ahead do not count",
       {"ini-20991213-120000.txt.zentravo-0.tmp"},
       kNoon,
       "ini-20261213-120000.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Text name = NextCopyName(c.names, c.now);
    EXPECT_EQ(name, c.name);
    std::vector<Text> all = c.names;
    all.push_back(name);
    EXPECT_EQ(CopiesOldestFirst(all).back(), name);
  }
}

// Slots whose names differ only in letter case get folders whose names differ also ignoring
// letter case, and each folder gives back its slot's exact name.
TEST(CopyFolders, OneFolderPerExactSlotName) {
  const struct {
    std::string slot;  // UTF-8
    std::string folder;
  } cases[] = {
      {"nova", "nova"},     {"Nova", "Nova~1"},   {"NoVa", "NoVa~1.3"}, {"NOVA", "NOVA~1.2.3.4"},
      {"星河", "星河"},     {"星河A", "星河A~3"}, {"Ａｂ", "Ａｂ~1"},  // full-width capitals
      {"Δelta", "Δelta~1"}, {"Ⅻ号", "Ⅻ号~1"},     {"nova.", "nova."},   {"Nova.", "Nova.~1"},
      {"a~1", "a~1~"},  // looks like a marked name: marked itself
      {"a~", "a~~"},        {"A~1", "A~1~1"},     {"a~b", "a~b"},       {"a~1.x", "a~1.x"},
  };
  std::vector<Text> folded;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    const Text slot = platform::Utf8ToGbk(c.slot);
    const Text folder = CopyFolderName(slot);
    EXPECT_EQ(folder, platform::Utf8ToGbk(c.folder));
    EXPECT_EQ(SlotNameOfCopyFolder(folder), slot);
    // A to Z folded, as a file system that ignores letter case compares names (the other
    // capitals are folded by the marks alone).
    folded.push_back(TextToLower(folder));
  }
  std::sort(folded.begin(), folded.end());
  EXPECT_EQ(std::adjacent_find(folded.begin(), folded.end()), folded.end());
  // Names CopyFolderName never gives stand for no slot of their own.
  for (const char* other : {"Nova", "nova~1", "Nova~2", "Nova~1.3", "a~1"}) {
    EXPECT_EQ(SlotNameOfCopyFolder(other), std::nullopt) << other;
  }
}

#ifdef _WIN32
// The extended-length form of a path, which reaches exactly the named file: on a drive, and on a
// network share (a roaming or redirected profile).
TEST(ExtendedLengthPaths, DrivesAndShares) {
  const struct {
    const char* path;
    const char* extended;
  } cases[] = {
      {"C:\\Users\\a\\Nova.\\ini.txt", "\\\\?\\C:\\Users\\a\\Nova.\\ini.txt"},
      {"c:/Users//a/", "\\\\?\\c:\\Users\\a\\"},
      {"\\\\server\\share\\Users\\a", "\\\\?\\UNC\\server\\share\\Users\\a"},
      {"//server/share//a", "\\\\?\\UNC\\server\\share\\a"},
      {"\\\\?\\C:\\a", "\\\\?\\C:\\a"},
      {"\\\\?\\UNC\\server\\share\\a", "\\\\?\\UNC\\server\\share\\a"},
      {"\\\\.\\pipe\\x", "\\\\.\\pipe\\x"},
      {"relative\\a", "relative\\a"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ExtendedLengthPath(c.path), c.extended) << c.path;
}

// The copies' folder on a network profile: folders are made from below the share down, never
// the server or the share themselves. (No share answers here: the first folder fails.)
TEST(ExtendedLengthPaths, FoldersOnAShareAreMadeBelowIt) {
  platform::faults::StartRecording();
  platform::IoError error = platform::IoError::kNone;
  EXPECT_FALSE(platform::CreateFolders("\\\\server\\share\\Users\\a\\Local", &error));
  std::vector<std::string> calls;
  for (const auto& seen : platform::faults::Recorded()) calls.push_back(seen.what);
  platform::faults::Reset();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "GetFileAttributesW \\\\?\\UNC\\server\\share\\Users");
  EXPECT_EQ(calls[1], "CreateDirectoryW \\\\?\\UNC\\server\\share\\Users");
  EXPECT_FALSE(platform::CreateFolders("\\\\server\\share", &error));  // nothing below it
}
#endif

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
  for (int i = 0; i < 30; ++i)
    ASSERT_EQ(KeepCopy(folder_, std::to_string(i), kNoon), CopyOutcome::kMade);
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

// Copies named ahead of the clock (a clock set back by hand, a dead clock battery, the autumn
// hour): the first copy stays, the copy just made stays and is the newest, and retention lets go
// of the oldest others.
TEST_F(KeepCopyTest, AClockSetBackKeepsTheFirstAndTheNewCopy) {
  const LocalTime yearAhead = {2027, 12, 13, 12, 0, 0};
  const struct {
    const char* what;
    LocalTime first;   // the first copy's time
    LocalTime others;  // the time of the 20 after it, a second apart
  } cases[] = {
      {"every copy ahead of the clock", yearAhead, SecondsAfter(yearAhead, 60)},
      {"the clock between the first and the others", {2026, 12, 13, 11, 0, 0}, yearAhead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive_.fs() / "local");
    ASSERT_EQ(KeepCopy(folder_, "first", c.first), CopyOutcome::kMade);
    for (int i = 0; i < kNewestCopiesKept; ++i) {
      ASSERT_EQ(KeepCopy(folder_, std::to_string(i), SecondsAfter(c.others, i)),
                CopyOutcome::kMade);
    }
    for (int press = 0; press < 3; ++press) {
      SCOPED_TRACE(press);
      const Bytes bytes = "press " + std::to_string(press);
      ASSERT_EQ(KeepCopy(folder_, bytes, kNoon), CopyOutcome::kMade);
      const std::vector<KeptCopy> copies = CopiesNewestFirst(folder_);
      ASSERT_EQ(copies.size(), 1u + kNewestCopiesKept);
      EXPECT_EQ(test::ReadBytes(OnDisk() / copies.front().fileName), bytes);
      EXPECT_FALSE(copies.front().first);
      EXPECT_TRUE(copies.back().first);
      EXPECT_EQ(test::ReadBytes(OnDisk() / copies.back().fileName), "first");
      // The second oldest is the next one made after those let go.
      EXPECT_EQ(test::ReadBytes(OnDisk() / copies[copies.size() - 2].fileName),
                std::to_string(press + 1));
    }
  }
}

// What the restore dialog lists: each slot's copy folder with the slot's name, and a slot's
// copies newest first with the first one marked.
TEST_F(KeepCopyTest, CopyFoldersAndCopiesListBack) {
#ifdef _WIN32
  const Text appData = TextConcat(test::TextPath(drive_.fs()), "\\local");
#else
  const Text appData = "C:\\local";
#endif
  const Text chinese = platform::Utf8ToGbk("星河");
  for (const Text& slot : {Text("nova"), Text("Nova"), chinese}) {
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(
          KeepCopy(BackupFolder(appData, slot), slot + std::to_string(i), SecondsAfter(kNoon, i)),
          CopyOutcome::kMade);
    }
  }
  // A folder from before copy folders told letter case apart, and a file: no slot's.
  ASSERT_TRUE(platform::CreateFolders(TextConcat(BackupsRoot(appData), "\\Vega"), nullptr));
  test::WriteBytes(OnDisk().parent_path() / "notes.txt", "x");
  const std::vector<CopyFolder> folders = ListCopyFolders(appData);
  ASSERT_EQ(folders.size(), 4u);
  std::vector<std::tuple<Text, Text, bool>> got;
  for (const CopyFolder& f : folders) got.emplace_back(f.folderName, f.slotName, f.exactName);
  EXPECT_EQ(got, (std::vector<std::tuple<Text, Text, bool>>{{"Nova~1", "Nova", true},
                                                            {"Vega", "Vega", false},
                                                            {"nova", "nova", true},
                                                            {chinese, chinese, true}}));
  for (const CopyFolder& f : folders) {
    if (!f.exactName) continue;
    SCOPED_TRACE(f.folderName);
    const Text folder = TextConcat(BackupsRoot(appData), "\\", f.folderName);
    const std::vector<KeptCopy> copies = CopiesNewestFirst(folder);
    ASSERT_EQ(copies.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(copies[i].fileName, BackupFileName(SecondsAfter(kNoon, 2 - i), 1));
      EXPECT_EQ(copies[i].first, i == 2);
      EXPECT_EQ(test::ReadBytes(OnDisk().parent_path() / test::FsPath(f.folderName) /
                                test::FsPath(copies[i].fileName)),
                f.slotName + std::to_string(2 - i));
    }
  }
}

// Temporary files of copies that an earlier run left behind go at the next copy; other files
// stay.
TEST_F(KeepCopyTest, LeftoverTemporaryFilesOfCopiesGo) {
  ASSERT_EQ(KeepCopy(folder_, "first", kNoon), CopyOutcome::kMade);
  test::WriteBytes(OnDisk() / "ini-20261213-120001.txt.zentravo-0.tmp", "cut off");
  test::WriteBytes(OnDisk() / "ini-20261213-120001.txt.zentravo-15.tmp", "cut off");
  test::WriteBytes(OnDisk() / "notes.zentravo-0.tmp", "the player's");
  ASSERT_EQ(KeepCopy(folder_, "second", SecondsAfter(kNoon, 2)), CopyOutcome::kMade);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ini-20261213-120000.txt", "ini-20261213-120002.txt",
                                               "notes.zentravo-0.tmp"}));
}

TEST_F(KeepCopyTest, AFolderThatCannotBeMadeIsAFailure) {
  test::WriteBytes(drive_.fs() / "local", "a file where the folder should be");
  EXPECT_EQ(KeepCopy(folder_, "a", kNoon), CopyOutcome::kFailed);
  EXPECT_EQ(test::Listing(drive_.fs()), std::vector<std::string>{"local"});
  EXPECT_EQ(KeepCopy("", "a", kNoon), CopyOutcome::kFailed);
}

// Every system call of making a third copy fails in turn: making sure of the folder, listing it,
// comparing with the newest copy, choosing the name, the temporary file, writing, flushing,
// renaming. M: the copy is made all the same; F: kFailed, the copies are as they were before.
// Either way no temporary file is left.
struct CopyStep {
  const char* call;
  char whenItFails;
};
// The folders above "local" (the test's temporary folder and those above it) are looked at too,
// as many as there are: each fails as "local" does.
#ifdef _WIN32
const CopyStep kCopySteps[] = {
    {"GetFileAttributesW local", 'M'},  // each folder of the copies' path, for CreateFolders
    {"GetFileAttributesW Zentravo修改器", 'M'},
    {"GetFileAttributesW 备份", 'M'},
    {"GetFileAttributesW 星河", 'M'},
    {"FindFirstFileW *.*", 'M'},  // the listing: ".", "..", two copies, the end
    {"FindNextFileW", 'M'},
    {"FindNextFileW", 'M'},
    {"FindNextFileW", 'M'},
    {"FindNextFileW", 'M'},
    {"CreateFileW ini-20261213-120001.txt GENERIC_READ OPEN_EXISTING", 'M'},  // the newest copy
    {"GetFileSizeEx", 'M'},
    {"CloseHandle", 'M'},
    {"GetFileAttributesW ini-20261213-120002.txt", 'M'},  // the new copy's name is free
    {"CreateFileW ini-20261213-120002.txt.zentravo-0.tmp GENERIC_WRITE CREATE_NEW", 'F'},
    {"WriteFile", 'F'},
    {"FlushFileBuffers", 'F'},
    {"CloseHandle", 'F'},
    {"CreateFileW ini-20261213-120002.txt 0 OPEN_EXISTING", 'F'},
    {"MoveFileExW ini-20261213-120002.txt.zentravo-0.tmp ini-20261213-120002.txt "
     "MOVEFILE_REPLACE_EXISTING|MOVEFILE_WRITE_THROUGH",
     'F'},
};
#else
// The entries of the listing ("." and ".." among them) come in the file system's own order: each
// is "stat (entry)" here.
const CopyStep kCopySteps[] = {
    {"stat local", 'M'},  // each folder of the copies' path, for CreateFolders
    {"stat Zentravo修改器", 'M'},
    {"stat 备份", 'M'},
    {"stat 星河", 'M'},
    {"opendir 星河", 'M'},  // the listing
    {"readdir", 'M'},
    {"stat (entry)", 'M'},
    {"readdir", 'M'},
    {"stat (entry)", 'M'},
    {"readdir", 'M'},
    {"stat (entry)", 'M'},
    {"readdir", 'M'},
    {"stat (entry)", 'M'},
    {"readdir", 'M'},
    {"open ini-20261213-120001.txt O_RDONLY", 'M'},  // the newest copy, compared
    {"fstat", 'M'},
    {"fstat", 'M'},
    {"close", 'M'},
    {"stat ini-20261213-120002.txt", 'M'},  // the new copy's name is free
    {"open ini-20261213-120002.txt.zentravo-0.tmp O_WRONLY|O_CREAT|O_EXCL", 'F'},
    {"write", 'F'},
    {"fsync", 'F'},
    {"close", 'F'},
    {"stat ini-20261213-120002.txt", 'F'},
    {"rename ini-20261213-120002.txt.zentravo-0.tmp ini-20261213-120002.txt", 'F'},
    {"open 星河 O_RDONLY|O_DIRECTORY", 'M'},
    {"fsync folder", 'M'},
    {"close", 'M'},
};
#endif

// A call as the table names it: the entries of a listing by one name.
std::string CopyStepName(const std::string& what) {
  for (const char* entry : {".", "..", "ini-20261213-120000.txt", "ini-20261213-120001.txt"}) {
    if (what == std::string("stat ") + entry) return "stat (entry)";
  }
  return what;
}

TEST_F(KeepCopyTest, EachFailingCallLeavesTheCopiesAsTheyWereOrMakesTheCopy) {
  std::vector<std::string> before;
  CopyOutcome outcome = CopyOutcome::kFailed;
  const auto prepare = [&] {
    fs::remove_all(drive_.fs() / "local");
    // Two copies, so that the third is compared with the newest.
    ASSERT_EQ(KeepCopy(folder_, "first", kNoon), CopyOutcome::kMade);
    ASSERT_EQ(KeepCopy(folder_, "second", SecondsAfter(kNoon, 1)), CopyOutcome::kMade);
    before = Names();
  };
  const auto run = [&] { outcome = KeepCopy(folder_, "third", SecondsAfter(kNoon, 2)); };
  prepare();
  std::vector<std::string> calls = test::RecordCalls(run);
  for (std::string& call : calls) call = CopyStepName(call);
  // The looks at the folders above "local".
  const auto local = std::find(calls.begin(), calls.end(), kCopySteps[0].call);
  ASSERT_NE(local, calls.end());
  const std::size_t above = static_cast<std::size_t>(local - calls.begin());
  std::vector<std::string> expected;
  for (const CopyStep& step : kCopySteps) expected.push_back(step.call);
  EXPECT_EQ(std::vector<std::string>(local, calls.end()), expected);
  test::FailEachCall(prepare, run, test::kIoFailure, [&](const test::FailedCall& failed) {
    char whenItFails = 'M';
    if (failed.index >= above) {
      ASSERT_LT(failed.index - above, std::size(kCopySteps));
      EXPECT_EQ(CopyStepName(failed.what), kCopySteps[failed.index - above].call);
      whenItFails = kCopySteps[failed.index - above].whenItFails;
    }
    const bool made = whenItFails == 'M';
    EXPECT_EQ(outcome, made ? CopyOutcome::kMade : CopyOutcome::kFailed);
    const std::vector<std::string> after = Names();
    if (made) {
      EXPECT_EQ(after.size(), before.size() + 1);
      EXPECT_EQ(test::ReadBytes(OnDisk() / BackupFileName(SecondsAfter(kNoon, 2), 1)), "third");
    } else {
      EXPECT_EQ(after, before);
    }
  });
}

// A file standing where a folder should be is no folder made, wherever it stands; a folder that
// is there already is.
TEST_F(KeepCopyTest, CreateFoldersMakesFoldersOnly) {
  const struct {
    const char* what;
    const char* file;  // under the drive, "" for none
    bool made;
  } cases[] = {
      {"nothing there", "", true},
      {"a file where the first folder goes", "local", false},
      {"a file where the last folder goes", "local/Zentravo修改器/备份/星河", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive_.fs() / "local");
    if (*c.file) {
      const fs::path file = drive_.fs() / test::FsPath(platform::Utf8ToGbk(c.file));
      fs::create_directories(file.parent_path());
      test::WriteBytes(file, "a file");
    }
    platform::IoError error = platform::IoError::kNone;
    EXPECT_EQ(platform::CreateFolders(folder_, &error), c.made);
    EXPECT_EQ(platform::CreateFolders(folder_, &error), c.made);  // and again, when it is there
    EXPECT_EQ(fs::is_directory(OnDisk()), c.made);
    if (!c.made) {
      EXPECT_EQ(KeepCopy(folder_, "a", kNoon), CopyOutcome::kFailed);
    }
  }
}

}  // namespace
}  // namespace zt
