// The copies kept before a save is replaced: their names, which of them retention keeps, and
// making one on disk with a clock the test sets, also when the disk lets us down.
#include "save/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/platform.h"
#include "save/codec.h"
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

// The capitals a file system folds are marked up to the edges of each range of the table, and
// the small forms and the characters just beside the ranges are not (code page 936 bytes).
TEST(CopyFolders, CapitalsAtTheEdgesOfEachRange) {
  const struct {
    const char* what;
    const char* character;
    bool capital;
  } cases[] = {
      {"A", "A", true},           {"Z", "Z", true},           {"a", "a", false},
      {"z", "z", false},          {"@", "@", false},          {"[", "[", false},
      {"Ａ", "\xA3\xC1", true},   {"Ｚ", "\xA3\xDA", true},   {"ａ", "\xA3\xE1", false},
      {"ｚ", "\xA3\xFA", false},  {"＠", "\xA3\xC0", false},  {"［", "\xA3\xDB", false},
      {"Α", "\xA6\xA1", true},    {"Ω", "\xA6\xB8", true},    {"α", "\xA6\xC1", false},
      {"ω", "\xA6\xD8", false},   {"after Ω", "\xA6\xB9", false},
      {"А", "\xA7\xA1", true},    {"Я", "\xA7\xC1", true},    {"а", "\xA7\xD1", false},
      {"я", "\xA7\xF1", false},   {"after Я", "\xA7\xC2", false},
      {"Ⅰ", "\xA2\xF1", true},    {"Ⅻ", "\xA2\xFC", true},    {"ⅰ", "\xA2\xA1", false},
      {"before Ⅰ", "\xA2\xF0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The character second, so that its position shows: "x" + c + "x".
    const Text slot = TextConcat("x", c.character, "x");
    const Text folder = CopyFolderName(slot);
    EXPECT_EQ(folder, c.capital ? TextConcat(slot, "~2") : slot);
    EXPECT_EQ(SlotNameOfCopyFolder(folder), slot);
  }
}

// A copy folder's name stays within 255 bytes of UTF-8 (a Linux disk under Wine or Proton; NTFS
// counts UTF-16 units, never more) whatever the slot's name: a long one is cut and ends in "~#"
// and eight hexadecimal digits that tell the slot's names apart, also in letter case. Names that
// end like that by themselves are marked, so no slot's name is taken for a shortened one.
TEST(CopyFolders, LongNamesAreCutWithAHash) {
  const std::string star = "星";
  std::string longest;
  for (int i = 0; i < 84; ++i) longest += star;
  const struct {
    const char* what;
    std::string slot;  // UTF-8
    bool cut;
  } cases[] = {
      {"84 Chinese characters and two capitals", longest + "AB", true},
      {"the same with two small letters", longest + "ab", false},
      {"the same, other capitals", longest + "AC", true},
      {"255 small letters", std::string(255, 'a'), false},
      {"255 capitals", std::string(255, 'N'), true},
      {"a capital after 251 small letters (\"~252\" passes 255)", std::string(251, 'n') + "N",
       true},
      {"a capital after 250 small letters (255 with \"~251\")", std::string(250, 'n') + "N",
       false},
  };
  std::vector<Text> folded;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Text slot = platform::Utf8ToGbk(c.slot);
    const Text folder = CopyFolderName(slot);
    const std::string utf8 = platform::GbkToUtf8(folder);
    EXPECT_LE(utf8.size(), kLongestFolderName);
    EXPECT_EQ(folder == CopyFolderName(slot, 1), c.cut);
    if (c.cut) {
      EXPECT_EQ(utf8.substr(utf8.size() - 10, 2), "~#");
      EXPECT_GT(utf8.size(), kLongestFolderName - 3);  // cut where the room ends
      EXPECT_EQ(SlotNameOfCopyFolder(folder), std::nullopt);  // read from the folder's file
    } else {
      EXPECT_EQ(SlotNameOfCopyFolder(folder), slot);
    }
    EXPECT_NE(CopyFolderName(slot, 1), CopyFolderName(slot, 2));
    folded.push_back(TextToLower(folder));
  }
  std::sort(folded.begin(), folded.end());
  EXPECT_EQ(std::adjacent_find(folded.begin(), folded.end()), folded.end());
  const Text looksCut = TextConcat("nova", CopyFolderName("nova", 1).substr(4));
  EXPECT_EQ(CopyFolderName(looksCut), TextConcat(looksCut, "~"));
  EXPECT_EQ(SlotNameOfCopyFolder(TextConcat(looksCut, "~")), looksCut);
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
  // The local application data folder the copies' folders lie under ("local", above folder_).
  Text AppData() const {
#ifdef _WIN32
    return TextConcat(test::TextPath(drive_.fs()), "\\local");
#else
    return "C:\\local";
#endif
  }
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

// A save that is the start of the newest copy, or that the newest copy is the start of, is
// another save: it gets its own copy, as the copies kept show.
TEST_F(KeepCopyTest, ASaveThatIsTheStartOfTheNewestCopyIsCopied) {
  const struct {
    const char* what;
    Bytes newest;
    Bytes save;
  } cases[] = {
      {"the save is the newest copy's start", "abcdef", "abc"},
      {"the newest copy is the save's start", "abc", "abcdef"},
      {"an empty save", "abc", ""},
      {"a save one byte short of a large copy", Bytes(2 * 1024 * 1024 + 1, 'x'),
       Bytes(2 * 1024 * 1024, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive_.fs() / "local");
    ASSERT_EQ(KeepCopy(folder_, c.newest, kNoon), CopyOutcome::kMade);
    EXPECT_EQ(KeepCopy(folder_, c.save, SecondsAfter(kNoon, 1)), CopyOutcome::kMade);
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(test::ReadBytes(OnDisk() / names[0]), c.newest);
    EXPECT_EQ(test::ReadBytes(OnDisk() / names[1]), c.save);
  }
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
  const Text appData = AppData();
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

// Each slot keeps its copies in a folder of its own, found by its exact name: a slot named like
// another folder's 8.3 short name ("nova~dmp.6" is the short name Wine gives "Nova
// Archive~1.6") or like an older folder in another letter case takes a shortened name instead
// of going into that folder. A long name is cut and read back whole. Natively no lookup folds
// names, and each slot's own folder is the one its name gives.
TEST_F(KeepCopyTest, EachSlotKeepsItsCopiesInAFolderOfItsOwn) {
  const Text appData = AppData();
  std::string stars;
  for (int i = 0; i < 84; ++i) stars += "星";
  const Text archive = "Nova Archive";
  const Text longName = platform::Utf8ToGbk(stars + "AB");
  ASSERT_TRUE(MakeCopyFolder(appData, archive).has_value());
  // An older folder named in another letter case than its slot's name gives now.
  ASSERT_TRUE(platform::CreateFolders(TextConcat(BackupsRoot(appData), "\\Vega"), nullptr));
  std::vector<Text> slots = {archive, longName, "vega"};
#ifdef _WIN32
  // The short name the system gives the archive's folder, when it gives one.
  const std::wstring archiveFolder =
      (OnDisk().parent_path() / test::FsPath(CopyFolderName(archive))).wstring();
  wchar_t shortPath[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameW(archiveFolder.c_str(), shortPath, MAX_PATH), 0u);
  const Text shortName = TextToLower(test::TextPath(fs::path(shortPath).filename()));
  if (shortName != TextToLower(CopyFolderName(archive))) slots.push_back(shortName);
#endif
  for (std::size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(platform::GbkToUtf8(slots[i]));
    ASSERT_EQ(KeepCopyOfSlot(appData, slots[i], slots[i], SecondsAfter(kNoon, static_cast<int>(i))),
              CopyOutcome::kMade);
  }
  // Every slot's folder lists back with its slot's name and holds its copy alone.
  const std::vector<CopyFolder> folders = ListCopyFolders(appData);
  for (const Text& slot : slots) {
    SCOPED_TRACE(platform::GbkToUtf8(slot));
    const auto found = std::find_if(folders.begin(), folders.end(),
                                    [&](const CopyFolder& f) { return f.slotName == slot; });
    ASSERT_NE(found, folders.end());
    EXPECT_TRUE(found->exactName);
    EXPECT_LE(platform::GbkToUtf8(found->folderName).size(), kLongestFolderName);
    const std::optional<Text> again = MakeCopyFolder(appData, slot);
    EXPECT_EQ(again, TextConcat(BackupsRoot(appData), "\\", found->folderName));
    const std::vector<KeptCopy> copies = CopiesNewestFirst(*again);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadWholeFile(TextConcat(*again, "\\", copies[0].fileName)), slot);
  }
  // The older folder keeps what it held (nothing) and is no slot's of today.
  EXPECT_TRUE(CopiesNewestFirst(TextConcat(BackupsRoot(appData), "\\Vega")).empty());
}

// The names in a folder exactly as the file system keeps them, letter case and all; none for a
// folder that is not there; nullopt when the listing fails, at its start or midway.
TEST_F(KeepCopyTest, EntryNamesAreExactAndAFailedListingIsNone) {
  ASSERT_TRUE(platform::CreateFolders(folder_, nullptr));
  const std::vector<Text> names = {"Nova Archive~1.6", "nova", platform::Utf8ToGbk("星河")};
  for (const Text& name : names) test::WriteBytes(OnDisk() / test::FsPath(name), "x");
  ASSERT_TRUE(platform::CreateFolders(TextConcat(folder_, "\\Sub"), nullptr));
  std::optional<std::vector<Text>> listed = platform::EntryNames(folder_);
  ASSERT_TRUE(listed.has_value());
  std::sort(listed->begin(), listed->end());
  std::vector<Text> expected = names;
  expected.push_back("Sub");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(*listed, expected);
  EXPECT_EQ(platform::EntryNames(TextConcat(folder_, "\\missing")), std::vector<Text>{});
  for (int nth : {1, 2, 4}) {
    SCOPED_TRACE(nth);
    platform::faults::Arm({platform::faults::Call::kListFolder, nth, test::kIoFailure});
    EXPECT_EQ(platform::EntryNames(folder_), std::nullopt);
    platform::faults::Reset();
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
