// Putting a kept copy back (the "恢复备份" dialog's work, without the dialog): the slots that have
// copies, a slot's copies with their values, and the restore driven through the headless window
// against a save tree, also when the disk lets it down.
#include "app/restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/messages.h"
#include "app/restore_list.h"
#include "app/slot_records.h"
#include "platform/platform.h"
#include "save/codec.h"
#include "save/locations.h"
#include "shell/headless/headless_window.h"
#include "tests/fault_sweep.h"
#include "tests/native_errors.h"
#include "tests/save_tree_fixture.h"

namespace zt {
namespace {

namespace fs = std::filesystem;
using platform::Utf8ToGbk;
using platform::faults::Call;
using test::SaveText;

constexpr Control kBoxes[] = {Control::kSlotBox1, Control::kSlotBox2, Control::kSlotBox3,
                              Control::kSlotBox4};

bool NoGame(const platform::ProcessVisitor& visit) {
  visit("explorer.exe");
  return true;
}
bool GameRuns(const platform::ProcessVisitor& visit) {
  visit("explorer.exe");
  visit("VEXALIA.EXE");
  return true;
}

class RestoreTest : public test::SaveTreeTest {
 protected:
  void SetUp() override {
    test::SaveTreeTest::SetUp();
    if (IsSkipped()) return;
    ForgetSlotRecords();
    SetGameProcessWalker(&NoGame);
  }
  void TearDown() override {
    SetGameProcessWalker(nullptr);
    test::SaveTreeTest::TearDown();
  }

  // Puts a copy named `name` into the slot's copy folder.
  fs::path PutCopy(const Text& slot, const std::string& name, const Bytes& bytes) {
    fs::create_directories(tree().BackupFolder(slot));
    const fs::path path = tree().BackupFolder(slot) / name;
    test::WriteBytes(path, bytes);
    return path;
  }

  // The slot's copy folder as the editor names it.
  static Text CopyFolder(const Text& slot) {
    return BackupFolder(platform::LocalAppDataFolder().value_or(""), slot);
  }

  // The restore request for one of the slot's copies, as the dialog makes it.
  RestoreRequest RequestFor(const Text& slot, const std::string& copyName) {
    return {slot, TextConcat(CopyFolder(slot), "\\", copyName),
            CopyTimeText(*OrderOfCopy(copyName))};
  }

  // 查找公司名, then ticks the box that names `slot`.
  Control Load(HeadlessWindow& w, const Text& slot) {
    w.Click(Control::kFindSlotsButton);
    for (Control box : kBoxes) {
      if (w.GetCaption(box) == slot) {
        if (!w.IsChecked(box)) w.Click(box);
        return box;
      }
    }
    ADD_FAILURE() << "no slot box names " << platform::GbkToUtf8(slot);
    return Control::kSlotBox1;
  }

  // The slot's newest copy (the one made last).
  fs::path NewestCopy(const Text& slot) {
    std::vector<Text> names;
    for (const std::string& n : tree().Copies(slot)) names.push_back(n);
    const std::vector<Text> copies = CopiesOldestFirst(names);
    return copies.empty() ? fs::path() : tree().BackupFolder(slot) / copies.back();
  }

  // The restore of a copy over the save `putSave` puts in the slot "slot", with each of its calls
  // failing in turn (those `only` chooses of them, or every one): the outcome and the message are
  // the ones OutcomeWhenFailing says, the save either holds the copy's bytes while its newest copy
  // holds the save as it was (`holdsOldSave`), or is as it was; nothing is left beside the save or
  // among the copies.
  void SweepRestore(const std::function<void()>& putSave,
                    const std::function<bool(const fs::path& file)>& holdsOldSave,
                    const std::function<bool(const std::vector<std::string>& calls, std::size_t i)>&
                        only = nullptr);

  // The slot's copies, oldest first, as bytes.
  std::vector<Bytes> CopiesOf(const Text& slot) {
    std::vector<Bytes> copies;
    for (const Text& name : CopiesOldestFirst([&] {
           std::vector<Text> names;
           for (const std::string& n : tree().Copies(slot)) names.push_back(n);
           return names;
         }())) {
      copies.push_back(test::ReadBytes(tree().BackupFolder(slot) / name));
    }
    return copies;
  }
};

// ---- The lists ----------------------------------------------------------------------------

TEST_F(RestoreTest, EveryFolderOfCopiesIsASlotTheOneChangedLastFirst) {
  EXPECT_TRUE(SlotsWithCopies().empty());  // no folder of copies yet
  // Six slots, more than the four boxes, none of them in the save root; a folder without a copy
  // and a stray file beside them.
  const char* const names[] = {"a", "b", "c", "d", "e", "\xD0\xC7\xBA\xD3"};  // 星河
  const char* const newest[] = {"ini-20261210-080000.txt",   "ini-20261213-090000.txt",
                                "ini-20261201-000000-3.txt", "ini-20261213-090000-2.txt",
                                "ini-20261101-000000.txt",   "ini-20261211-000000.txt"};
  for (int i = 0; i < 6; ++i) {
    PutCopy(names[i], "ini-20250101-000000.txt", "old");
    PutCopy(names[i], newest[i], "new");
  }
  fs::create_directories(tree().BackupFolder("empty"));
  test::WriteBytes(tree().BackupFolder("stray.txt"), "not a slot");

  const std::vector<CopiedSlot> slots = SlotsWithCopies();
  std::vector<std::string> order;
  for (const CopiedSlot& slot : slots) {
    order.push_back(slot.name);
    EXPECT_EQ(slot.folder, CopyFolder(slot.name));
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"d", "b", "\xD0\xC7\xBA\xD3", "a", "c", "e", "empty"}));
}

TEST_F(RestoreTest, CopiesComeNewestFirstWithTheFirstMarked) {
  PutCopy("slot", "ini-20261213-140509.txt", SaveText("2000", "30"));
  PutCopy("slot", "ini-20261213-140509-2.txt", SaveText("2500", "31", "\n"));
  PutCopy("slot", "ini-20261101-000000.txt", SaveText("1500", "12"));
  PutCopy("slot", "ini-20261213-140509.txt.zentravo-0.tmp", "left over");
  PutCopy("slot", "notes.txt", "a player's own file");

  const std::vector<CopyRow> rows = ListCopies(CopyFolder("slot"));
  ASSERT_EQ(rows.size(), 3u);
  const struct {
    const char* madeAt;
    Bytes bytes;
    bool first;
  } want[] = {
      {"2026-12-13 14:05:09", SaveText("2500", "31", "\n"), false},
      {"2026-12-13 14:05:09", SaveText("2000", "30"), false},
      {"2026-11-01 00:00:00", SaveText("1500", "12"), true},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].madeAt, want[i].madeAt);
    EXPECT_EQ(rows[i].size, static_cast<std::int64_t>(want[i].bytes.size()));
    EXPECT_EQ(rows[i].first, want[i].first);
    EXPECT_EQ(ReadWholeFile(rows[i].path), want[i].bytes);
  }
}

TEST_F(RestoreTest, ACopysValuesAreItsFieldsWithoutTheLineBreak) {
  const struct {
    const char* what;
    Bytes bytes;
    bool readable;
    const char* money;
    const char* points;
  } cases[] = {
      {"CR LF lines", SaveText("1500", "12"), true, "1500", "12"},
      {"LF lines", SaveText("-7", "2147483647", "\n"), true, "-7", "2147483647"},
      {"byte-order mark", "\xEF\xBB\xBF" + SaveText("88", "9"), true, "88", "9"},
      {"no points field (EX=16)",
       "cashAmount=5\r\ncash_increase_during_quarter\r\n"
       "ability_point=3\r\nEX=16\r\n",
       true, "5", ""},
      {"empty copy", "", true, "", ""},
      {"the fixture", test::FixtureSave(), true, "1500", "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = PutCopy("slot", "ini-20261213-120000.txt", c.bytes);
    const CopyValues values =
        ReadCopyValues(TextConcat(CopyFolder("slot"), "\\ini-20261213-120000.txt"));
    EXPECT_EQ(values.readable, c.readable);
    EXPECT_EQ(values.money, c.money);
    EXPECT_EQ(values.points, c.points);
  }
}

// The values come from as much of the save as holds both fields; they must be what the field
// rules give on the whole decoded save, wherever the fields stand and whatever stands around the
// places where decoding stops.
TEST(RestoreValues, TheStartOfTheSaveGivesWhatTheWholeSaveGives) {
  const Bytes fields =
      "cashAmount=1500\r\ncash_increase_during_quarter=0\r\nability_point=7\r\nEX=15\r\n";
  const auto filler = [](std::size_t size, const std::string& unit) {
    Bytes out;
    while (out.size() < size) out += unit;
    return out;
  };
  const std::size_t kChunk = std::size_t{64} << 10;  // where the first decoding stops
  const struct {
    const char* what;
    Bytes save;
  } cases[] = {
      {"fields first", fields + filler(1 << 20, "stat=1\r\n")},
      {"fields after a megabyte", filler(1 << 20, "stat=1\r\n") + fields},
      {"fields only at the end", filler(5 << 20, "x") + fields},
      {"money first, points late", "cashAmount=1\r\ncash_increase_during_quarter\r\n" +
                                       filler(3 * kChunk, "y") + "ability_point=2\r\nEX=15"},
      {"the money marker across the first stop", filler(kChunk - 5, "z") + fields},
      {"the right marker across the first stop",
       filler(kChunk - 20, "z") + "cashAmount=1500\r\ncash_increase_during_quarter\r\n" +
           "ability_point=3\r\nEX=15"},
      {"Chinese characters across the stop", filler(kChunk + 1, "\xE6\x98\x9F") + fields},
      // U+20AC is the single byte 0x80 in code page 936: the search steps over it and the byte
      // after it as one character, so "ccashAmount=" right behind it holds no money key.
      {"a euro sign before a key", filler(kChunk - 1, "\xE2\x82\xAC") + "c" + fields},
      {"a euro sign swallowing a key's first letter",
       filler(2 * kChunk, "a") + "\xE2\x82\xAC" + fields + "\xE2\x82\xAC" + fields},
      {"invalid UTF-8 across the stop", filler(kChunk + 3, "\x80") + fields},
      {"a zero byte before the fields", filler(kChunk * 2, "q") + std::string(1, '\0') + fields},
      {"no points field", fields.substr(0, 48) + filler(2 << 20, "w")},
      {"no field at all", filler(3 * kChunk, "w")},
      {"a byte-order mark", "\xEF\xBB\xBF" + filler(kChunk, "v") + fields},
      {"empty", ""},
  };
  // The starts the list reads (64 KB, then four times as much each time), and starts cut
  // anywhere: whatever settles the fields must give the whole save's.
  std::vector<std::size_t> starts;
  for (std::size_t size = kChunk; size < (std::size_t{8} << 20); size *= 4) starts.push_back(size);
  for (std::size_t size : {std::size_t{1}, std::size_t{2}, kChunk + 1, kChunk + 2, 3 * kChunk + 1})
    starts.push_back(size);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Text whole = DecodeSaveText(c.save);
    const std::optional<std::pair<Text, Text>> all = FieldsOfStart(c.save, true);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->first, MoneyField(whole));
    EXPECT_EQ(all->second, PointsField(whole));
    for (std::size_t size : starts) {
      if (size >= c.save.size()) continue;
      const auto settled = FieldsOfStart(std::string_view(c.save).substr(0, size), false);
      if (!settled) continue;
      EXPECT_EQ(settled->first, MoneyField(whole)) << size;
      EXPECT_EQ(settled->second, PointsField(whole)) << size;
    }
  }
  // And through the file, as the list reads it.
  test::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteBytes(folder.fs() / "copy.txt", c.save);
    const Text whole = DecodeSaveText(c.save);
    const CopyValues values = ReadCopyValues(folder.Join("copy.txt"));
    EXPECT_TRUE(values.readable);
    Text money = MoneyField(whole), points = PointsField(whole);
    while (!money.empty() && (money.back() == '\n' || money.back() == '\r')) money.pop_back();
    while (!points.empty() && (points.back() == '\n' || points.back() == '\r')) points.pop_back();
    EXPECT_EQ(values.money, money);
    EXPECT_EQ(values.points, points);
  }
}

// Whichever system call of reading a copy fails, its row says it cannot be read; only a failed
// close, after everything was read, changes nothing.
TEST_F(RestoreTest, ACopyThatCannotBeReadSaysSo) {
  PutCopy("slot", "ini-20261213-120000.txt", SaveText("1500", "12"));
  const Text path = TextConcat(CopyFolder("slot"), "\\ini-20261213-120000.txt");
  CopyValues values;
  test::FailEachCall([] {}, [&] { values = ReadCopyValues(path); }, test::kIoFailure,
                     [&](const test::FailedCall& failed) {
                       const bool closing = failed.what.rfind("close", 0) == 0 ||
                                            failed.what.rfind("CloseHandle", 0) == 0;
                       EXPECT_EQ(values.readable, closing);
                       EXPECT_EQ(values.money, closing ? "1500" : "");
                     });
  platform::faults::Arm({Call::kOpen, 1, test::kIoFailure});
  const std::vector<CopyRow> rows = ListCopies(CopyFolder("slot"));
  platform::faults::Reset();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size, -1);
}

TEST(RestoreTexts, SizesAndTheQuestion) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } sizes[] = {
      {0, "0 \xD7\xD6\xBD\xDA"},  // 字节
      {1023, "1023 \xD7\xD6\xBD\xDA"},
      {1024, "1 KB"},
      {1025, "2 KB"},
      {1024 * 1024, "1.0 MB"},
      {16 * 1024 * 1024 + 512 * 1024, "16.5 MB"},
  };
  for (const auto& s : sizes) EXPECT_EQ(SizeText(s.bytes), s.text) << s.bytes;

  const RestoreRequest request{"Nova", "x", "2026-12-13 14:05:09"};
  const std::string asked = platform::GbkToUtf8(RestoreQuestion(request, false));
  EXPECT_NE(asked.find("2026-12-13 14:05:09"), std::string::npos) << asked;
  EXPECT_NE(asked.find("“Nova”"), std::string::npos) << asked;
  EXPECT_NE(asked.find("先把现在的存档备份"), std::string::npos) << asked;
  const std::string missing = platform::GbkToUtf8(RestoreQuestion(request, true));
  EXPECT_NE(missing.find("重新创建"), std::string::npos) << missing;
}

// ---- The restore ----------------------------------------------------------------------------

TEST_F(RestoreTest, ARestorePutsTheCopyBackAndKeepsTheCurrentSaveAsACopy) {
  const Bytes before = SaveText("1500", "12");
  const Bytes edited = SaveText("9999", "99");
  tree().WriteSlotFile("slot", edited);
  const fs::path copy = PutCopy("slot", "ini-20200101-000000.txt", before);
  // A copy keeps the time it was made; the restored save must not.
  fs::last_write_time(copy, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));

  HeadlessWindow w;
  const Control box = Load(w, "slot");
  EXPECT_EQ(RestoreCopy(w, RequestFor("slot", "ini-20200101-000000.txt")),
            RestoreOutcome::kRestored);
  EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kRestoredMessage)});
  EXPECT_EQ(tree().ReadSlotFile("slot"), before);
  // The previous bytes are now the newest copy; the restored one is still there.
  EXPECT_EQ(CopiesOf("slot"), (std::vector<Bytes>{before, edited}));
  const auto age = fs::file_time_type::clock::now() - fs::last_write_time(tree().SlotFile("slot"));
  EXPECT_LT(age, std::chrono::minutes(10));
  // The ticked slot shows what is now in the file.
  EXPECT_TRUE(w.IsChecked(box));
  EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "1500\r\n");
  EXPECT_EQ(w.GetContent(Control::kShownPointsBox), "12\r\n");

  // The next press on that slot goes on from the restored save.
  w.Type(Control::kNewMoneyBox, "2000");
  w.Type(Control::kNewPointsBox, "30");
  w.Click(Control::kWriteButton);
  EXPECT_EQ(w.Messages().back(), Message(kChangedMessage));
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("2000", "30"));
}

TEST_F(RestoreTest, ASlotNotTickedIsRestoredAndItsNextTickAndPressGoOn) {
  tree().WriteSlotFile("a", SaveText("1", "1"));
  tree().WriteSlotFile("b", SaveText("2", "2"));
  PutCopy("b", "ini-20261213-120000.txt", SaveText("7", "7"));
  HeadlessWindow w;
  Load(w, "a");
  const Text shownBefore = w.GetContent(Control::kSaveTextBox);
  EXPECT_EQ(RestoreCopy(w, RequestFor("b", "ini-20261213-120000.txt")), RestoreOutcome::kRestored);
  // The ticked slot "a" is left as it was.
  EXPECT_EQ(w.GetContent(Control::kSaveTextBox), shownBefore);
  EXPECT_EQ(tree().ReadSlotFile("a"), SaveText("1", "1"));
  EXPECT_EQ(tree().ReadSlotFile("b"), SaveText("7", "7"));
  // A press on "a" is not held up by what happened to "b".
  w.Type(Control::kNewMoneyBox, "5");
  w.Click(Control::kWriteButton);
  EXPECT_EQ(w.Messages().back(), Message(kChangedMessage));
}

// Retention makes room for the copy of the current save by removing the oldest copy after the
// first: restoring exactly that copy still puts its bytes back.
TEST_F(RestoreTest, TheCopyRetentionRemovesIsStillTheOneRestored) {
  tree().WriteSlotFile("slot", "current");
  PutCopy("slot", "ini-20260101-000000.txt", "first");
  for (int k = 1; k <= kNewestCopiesKept; ++k) {
    PutCopy("slot",
            "ini-202601" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "-120000.txt",
            "copy " + std::to_string(k));
  }
  HeadlessWindow w;
  EXPECT_EQ(RestoreCopy(w, RequestFor("slot", "ini-20260101-120000.txt")),
            RestoreOutcome::kRestored);
  EXPECT_EQ(tree().ReadSlotFile("slot"), "copy 1");
  const std::vector<Bytes> copies = CopiesOf("slot");
  ASSERT_FALSE(copies.empty());
  EXPECT_EQ(copies.front(), "first");
  EXPECT_EQ(copies.back(), "current");
}

TEST_F(RestoreTest, AMissingSlotFolderIsMadeAgain) {
  tree().MakeRoot();
  PutCopy("gone", "ini-20261213-120000.txt", SaveText("1500", "12"));
  EXPECT_FALSE(SlotFolderExists("gone"));
  HeadlessWindow w;
  EXPECT_EQ(RestoreCopy(w, RequestFor("gone", "ini-20261213-120000.txt")),
            RestoreOutcome::kRestored);
  EXPECT_TRUE(SlotFolderExists("gone"));
  EXPECT_EQ(tree().ReadSlotFile("gone"), SaveText("1500", "12"));
  EXPECT_EQ(test::Listing(tree().SlotFile("gone").parent_path()),
            std::vector<std::string>{"ini.txt"});
  // Nothing was there to keep: the one copy stays alone.
  EXPECT_EQ(CopiesOf("gone").size(), 1u);
}

// Slots "nova" and "Nova" live side by side on a Linux disk (the game's prefix under Proton);
// with Nova's folder gone, restoring Nova's copy must not reach nova's folder, which Windows,
// Wine and Proton find for "Nova". Under Windows the restore is refused and nothing is written;
// natively a lookup tells the names apart, so Nova's folder is made again beside nova's.
TEST_F(RestoreTest, ARestoreNeverReachesAFolderWhoseNameDiffersInLetterCase) {
  const Bytes novas = SaveText("111", "1");
  tree().WriteSlotFile("nova", novas);
  PutCopy("Nova", "ini-20261213-120000.txt", SaveText("2222", "22"));
  EXPECT_FALSE(SlotFolderExists("Nova"));
  EXPECT_TRUE(SlotFolderExists("nova"));
  HeadlessWindow w;
  const RestoreOutcome outcome = RestoreCopy(w, RequestFor("Nova", "ini-20261213-120000.txt"));
  EXPECT_EQ(tree().ReadSlotFile("nova"), novas);
  EXPECT_TRUE(tree().Copies("nova").empty());
  EXPECT_EQ(CopiesOf("Nova").size(), 1u);  // nova's save was not filed among Nova's copies
#ifdef _WIN32
  EXPECT_EQ(outcome, RestoreOutcome::kNameTaken);
  EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kRestoreNameTakenMessage)});
  EXPECT_EQ(test::Listing(tree().Root()), std::vector<std::string>{"nova"});
#else
  EXPECT_EQ(outcome, RestoreOutcome::kRestored);
  EXPECT_EQ(test::Listing(tree().Root()), (std::vector<std::string>{"Nova", "nova"}));
  EXPECT_EQ(tree().ReadSlotFile("Nova"), SaveText("2222", "22"));
#endif
}

#ifdef _WIN32
// A slot whose folder is gone, named like the short (8.3) name the system gives another slot's
// folder ("NOVAAR~1" for "Nova Archive"): the lookup of that name finds the other folder, so the
// restore is refused and nothing is written. (Where the disk gives no short names there is
// nothing to test.)
TEST_F(RestoreTest, ARestoreNeverReachesAFolderByItsShortName) {
  const Bytes archive = SaveText("333", "3");
  tree().WriteSlotFile("Nova Archive", archive);
  wchar_t shortPath[MAX_PATH] = {};
  const std::wstring folder = (tree().Root() / "Nova Archive").wstring();
  ASSERT_NE(GetShortPathNameW(folder.c_str(), shortPath, MAX_PATH), 0u);
  const Text alias = test::TextPath(fs::path(shortPath).filename());
  if (alias == "Nova Archive") GTEST_SKIP() << "no short names on this disk";
  PutCopy(alias, "ini-20261213-120000.txt", SaveText("4444", "44"));
  EXPECT_FALSE(SlotFolderExists(alias));
  HeadlessWindow w;
  EXPECT_EQ(RestoreCopy(w, RequestFor(alias, "ini-20261213-120000.txt")),
            RestoreOutcome::kNameTaken);
  EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kRestoreNameTakenMessage)});
  EXPECT_EQ(tree().ReadSlotFile("Nova Archive"), archive);
  EXPECT_EQ(test::Listing(tree().Root()), std::vector<std::string>{"Nova Archive"});
  EXPECT_TRUE(tree().Copies("Nova Archive").empty());
}
#endif

// A restore that would make a fifth slot folder is refused before anything is written or copied:
// the next "查找公司名" would end the editor ("暂时不支持超过4个存档！"). A folder whose name
// begins with "." is no slot, and a slot whose folder is there makes none.
TEST_F(RestoreTest, ARestoreNeverMakesAFifthSlotFolder) {
  const struct {
    const char* what;
    std::vector<const char*> folders;
    const char* slot;
    RestoreOutcome outcome;
  } cases[] = {
      {"four slots, a fifth is gone", {"a", "b", "c", "d"}, "gone", RestoreOutcome::kTooManySlots},
      {"three slots and a dot folder", {"a", "b", "c", ".sync"}, "gone",
       RestoreOutcome::kRestored},
      {"four slots, one of them restored", {"a", "b", "c", "d"}, "d", RestoreOutcome::kRestored},
      {"five slots, one of them restored", {"a", "b", "c", "d", "e"}, "e",
       RestoreOutcome::kRestored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(tree().Root(), ignored);
    fs::remove_all(tree().BackupsRoot(), ignored);
    for (const char* folder : c.folders) tree().WriteSlotFile(folder, SaveText("1", "1"));
    PutCopy(c.slot, "ini-20261213-120000.txt", SaveText("5555", "55"));
    const std::vector<std::string> before = test::Listing(tree().Root());
    HeadlessWindow w;
    EXPECT_EQ(RestoreCopy(w, RequestFor(c.slot, "ini-20261213-120000.txt")), c.outcome);
    if (c.outcome == RestoreOutcome::kTooManySlots) {
      EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kRestoreTooManySlotsMessage)});
      EXPECT_EQ(test::Listing(tree().Root()), before);
      EXPECT_EQ(CopiesOf(c.slot).size(), 1u);
    } else {
      EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kRestoredMessage)});
      EXPECT_EQ(tree().ReadSlotFile(c.slot), SaveText("5555", "55"));
    }
  }
}

// A current save that is there but cannot be read has no copy to keep: the restore stops before
// the replace and says so, and the save keeps its bytes.
TEST_F(RestoreTest, ACurrentSaveThatCannotBeReadIsNotReplaced) {
  const Bytes current = SaveText("9999", "99");
  const struct {
    const char* what;
    Call call;  // the chosen copy is read first: its open and its one read are the first
  } cases[] = {
      {"the save cannot be opened", Call::kOpen},
      {"the save cannot be read", Call::kRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(tree().BackupsRoot(), ignored);
    tree().WriteSlotFile("slot", current);
    PutCopy("slot", "ini-20251213-120000.txt", SaveText("1500", "12"));
    HeadlessWindow w;
    platform::faults::Arm({c.call, 2, test::kIoFailure});
    const RestoreOutcome outcome = RestoreCopy(w, RequestFor("slot", "ini-20251213-120000.txt"));
    const bool fired = platform::faults::Fired() > 0;
    platform::faults::Reset();
    EXPECT_TRUE(fired);
    EXPECT_EQ(outcome, RestoreOutcome::kBackupFailed);
    EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kBackupFailedMessage)});
    EXPECT_EQ(tree().ReadSlotFile("slot"), current);
    EXPECT_EQ(CopiesOf("slot").size(), 1u);
  }
}

// A slot whose name is near the length limit (84 × "星" and two capitals: its copy folder's name
// would pass 255 bytes) is edited and restored like any other: its copies lie in a shortened
// folder, which the list names after the whole slot.
TEST_F(RestoreTest, ASlotWithALongNameIsEditedAndRestored) {
  std::string stars;
  for (int i = 0; i < 84; ++i) stars += "星";
  const Text slot = Utf8ToGbk(stars + "AB");
  const Bytes before = SaveText("1500", "12");
  tree().WriteSlotFile(slot, before);
  HeadlessWindow w;
  Load(w, slot);
  w.Type(Control::kNewMoneyBox, "2000");
  w.Click(Control::kWriteButton);
  ASSERT_EQ(w.Messages(), std::vector<Text>{Message(kChangedMessage)});
  EXPECT_EQ(tree().ReadSlotFile(slot), SaveText("2000", "12"));

  const std::vector<CopiedSlot> slots = SlotsWithCopies();
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0].name, slot);
  const std::vector<CopyRow> rows = ListCopies(slots[0].folder);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(RestoreCopy(w, RestoreRequest{slots[0].name, rows[0].path, rows[0].madeAt}),
            RestoreOutcome::kRestored);
  EXPECT_EQ(tree().ReadSlotFile(slot), before);
  EXPECT_EQ(ListCopies(slots[0].folder).size(), 2u);
}

// Each refusal before the write: nothing changes and the player is told why.
TEST_F(RestoreTest, ARefusedRestoreChangesNothing) {
  const Bytes current = SaveText("9999", "99");
  const struct {
    const char* what;
    bool gameRuns;
    bool copyMissing;
    bool fileWhereCopiesGo;
    RestoreOutcome outcome;
    std::string_view message;
  } cases[] = {
      {"the game runs", true, false, false, RestoreOutcome::kGameRunning, kGameRunningMessage},
      {"the copy is gone", false, true, false, RestoreOutcome::kCopyUnreadable,
       kRestoreCopyUnreadableMessage},
      {"no copy of the current save can be made", false, false, true, RestoreOutcome::kBackupFailed,
       kBackupFailedMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(tree().BackupsRoot(), ignored);
    tree().WriteSlotFile("slot", current);
    // The chosen copy lies outside the folder of copies, which a file may block.
    test::TempFolder elsewhere;
    const fs::path copy = elsewhere.fs() / "ini-20261213-120000.txt";
    if (!c.copyMissing) test::WriteBytes(copy, SaveText("1500", "12"));
    if (c.fileWhereCopiesGo) {
      fs::create_directories(tree().BackupsRoot().parent_path());
      test::WriteBytes(tree().BackupsRoot(), "not a folder");
    }
    HeadlessWindow w;
    const RestoreRequest request{"slot", test::TextPath(copy), "2026-12-13 12:00:00"};
    SetGameProcessWalker(c.gameRuns ? &GameRuns : &NoGame);
    EXPECT_EQ(RestoreCopy(w, request), c.outcome);
    SetGameProcessWalker(&NoGame);
    EXPECT_EQ(w.Messages(), std::vector<Text>{Message(c.message)});
    EXPECT_EQ(tree().ReadSlotFile("slot"), current);
    if (!c.fileWhereCopiesGo) {
      EXPECT_TRUE(tree().Copies("slot").empty());
    }
    fs::remove(tree().BackupsRoot(), ignored);
  }
}

// What a restore says when call `i` of its calls (as test::RecordCalls gives them) fails, by the
// step the call belongs to, in the order the restore takes them:
//   reading the chosen copy          kCopyUnreadable (a failed close after the read, and the
//                                    save root looked up: nothing)
//   listing the save root            kWriteFailed: whether the slot's folder is there by its
//                                    exact name cannot be told
//   reading the current save         kBackupFailed: no copy of it can be kept (close: nothing)
//   listing the folder of copies     kBackupFailed: the slot's copy folder cannot be told
//   writing the copy, to its rename  kBackupFailed; from the save's opening when the copy is
//                                    made from the file itself (a save past the size bound)
//   writing the save, to its rename  kWriteFailed
// (In the last two, closing what was only read or looked at and the attributes passed on change
// nothing.)
// Every other call (looking up the save root and the folders above the copies, listing the
// slot's copies, comparing with the newest, what follows a rename) changes nothing: kRestored.
RestoreOutcome OutcomeWhenFailing(const std::vector<std::string>& calls, std::size_t i) {
  const auto is = [](const std::string& call, std::initializer_list<const char*> starts) {
    for (const char* start : starts) {
      if (call.rfind(start, 0) == 0) return true;
    }
    return false;
  };
  const auto listing = [&](const std::string& call) {
    return is(call, {"opendir", "readdir", "FindFirstFileW", "FindNextFileW"});
  };
  const auto closing = [&](const std::string& call) { return is(call, {"close", "CloseHandle"}); };
  // The first call at or after `from` that `holds`; calls.size() when none.
  const auto first = [&](std::size_t from, const auto& holds) {
    while (from < calls.size() && !holds(calls[from])) ++from;
    return from;
  };
  const auto temporary = [&](const char* of) {
    return [&, of](const std::string& call) {
      return is(call, {"open ", "CreateFileW "}) &&
             call.find(".zentravo-0.tmp") != std::string::npos &&
             call.find(of) != std::string::npos;
    };
  };
  const auto renaming = [&](const std::string& call) { return is(call, {"rename", "MoveFileExW"}); };
  const std::size_t rootList = first(0, listing);
  const std::size_t rootEnd = first(rootList, [&](const std::string& c) { return !listing(c); });
  const auto opensSave = [&](const std::string& c) {
    return is(c, {"open ini.txt O_RDONLY", "CreateFileW ini.txt GENERIC_READ"});
  };
  const std::size_t current = first(rootEnd, opensSave);
  const std::size_t currentEnd = first(current, closing);
  const std::size_t copiesList = first(currentEnd, [&](const std::string& c) {
    return c == "opendir 备份" || c == "FindFirstFileW *";
  });
  const std::size_t copiesEnd = first(copiesList + 1, [&](const std::string& c) {
    return !listing(c) || is(c, {"opendir", "FindFirstFileW"});
  });
  const std::size_t copyTemporary = first(currentEnd, temporary(" ini-"));
  const std::size_t copyRename = first(copyTemporary, renaming);
  std::size_t copyStart = copyTemporary;  // the last opening of the save before, if any
  for (std::size_t j = currentEnd + 1; j < copyTemporary; ++j) {
    if (opensSave(calls[j])) copyStart = j;
  }
  const std::size_t writeTemporary = first(currentEnd, temporary(" ini.txt."));
  const std::size_t writeRename = first(writeTemporary, renaming);

  const std::string& call = calls[i];
  if (i < rootList) {
    return closing(call) || call.find("Archives") != std::string::npos
               ? RestoreOutcome::kRestored
               : RestoreOutcome::kCopyUnreadable;
  }
  if (i < rootEnd) return RestoreOutcome::kWriteFailed;
  if (i >= current && i <= currentEnd) {
    return closing(call) ? RestoreOutcome::kRestored : RestoreOutcome::kBackupFailed;
  }
  if (i >= copiesList && i < copiesEnd) return RestoreOutcome::kBackupFailed;
  const bool copying = i >= copyStart && i <= copyRename;
  if (copying || (i >= writeTemporary && i <= writeRename)) {
    if (is(call, {"chmod", "SetFileAttributesW"})) return RestoreOutcome::kRestored;
    // Only the close of the written file counts; the others close what was only looked at.
    if (closing(call) && !is(calls[i - 1], {"fsync", "FlushFileBuffers"})) {
      return RestoreOutcome::kRestored;
    }
    return copying ? RestoreOutcome::kBackupFailed : RestoreOutcome::kWriteFailed;
  }
  return RestoreOutcome::kRestored;
}

// The message that goes with an outcome OutcomeWhenFailing gives.
std::string_view MessageOfFailing(RestoreOutcome outcome) {
  switch (outcome) {
    case RestoreOutcome::kRestored: return kRestoredMessage;
    case RestoreOutcome::kCopyUnreadable: return kRestoreCopyUnreadableMessage;
    case RestoreOutcome::kBackupFailed: return kBackupFailedMessage;
    case RestoreOutcome::kWriteFailed: return kRestoreWriteFailedMessage;
    default: return "(no failing call gives this)";
  }
}

void RestoreTest::SweepRestore(
    const std::function<void()>& putSave,
    const std::function<bool(const fs::path& file)>& holdsOldSave,
    const std::function<bool(const std::vector<std::string>& calls, std::size_t i)>& only) {
  const Bytes restored = SaveText("1500", "12");
  std::optional<HeadlessWindow> w;
  RestoreOutcome outcome = RestoreOutcome::kWriteFailed;
  const auto prepare = [&] {
    std::error_code ignored;
    fs::remove_all(tree().BackupsRoot(), ignored);
    putSave();
    PutCopy("slot", "ini-20251213-120000.txt", restored);
    ForgetSlotRecords();
  };
  const auto run = [&] {
    w.emplace();
    outcome = RestoreCopy(*w, RequestFor("slot", "ini-20251213-120000.txt"));
  };
  prepare();
  const std::vector<std::string> calls = test::RecordCalls(run);
  test::FailEachCall(
      prepare, run, test::kIoFailure,
      [&](const test::FailedCall& failed) {
        const RestoreOutcome expected = OutcomeWhenFailing(calls, failed.index);
        EXPECT_EQ(outcome, expected);
        EXPECT_EQ(w->Messages(), std::vector<Text>{Message(MessageOfFailing(expected))});
        if (outcome == RestoreOutcome::kRestored) {
          EXPECT_EQ(tree().ReadSlotFile("slot"), restored);
          EXPECT_TRUE(holdsOldSave(NewestCopy("slot"))) << "the save replaced has no copy";
        } else {
          EXPECT_TRUE(holdsOldSave(tree().SlotFile("slot")));
        }
        EXPECT_EQ(test::Listing(tree().SlotFile("slot").parent_path()),
                  std::vector<std::string>{"ini.txt"})
            << "something was left beside the save";
        for (const std::string& name : tree().Copies("slot")) {
          EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        }
      },
      platform::faults::Times::kOnce,
      only ? [&](const test::FailedCall& failed) { return only(calls, failed.index); }
           : std::function<bool(const test::FailedCall&)>());
}

// Every system call of a restore fails in turn: reading the copy, reading and keeping the current
// save, replacing it. Each failing call gives the one outcome its step says (OutcomeWhenFailing),
// and the message that goes with it: the save is either as it was, or the copy's bytes with the
// old ones kept as a copy; nothing is left beside the save or among the copies.
TEST_F(RestoreTest, EveryFailingStepLeavesTheSaveWholeAndIsReported) {
  const Bytes current = SaveText("9999", "99");
  SweepRestore([&] { tree().WriteSlotFile("slot", current); },
               [&](const fs::path& file) { return test::ReadBytes(file) == current; });
}

// A game save that lands while the restore keeps its copy has no copy of its own: it is not
// replaced, and the player is told.
TEST_F(RestoreTest, ASaveWrittenWhileItsCopyIsKeptIsNotReplaced) {
  const Bytes game = SaveText("4242", "42");
  tree().WriteSlotFile("slot", SaveText("9999", "99"));
  PutCopy("slot", "ini-20251213-120000.txt", SaveText("1500", "12"));
  HeadlessWindow w;
  // The copy of the current save is made (its file flushed first); the game writes its save while
  // the restored bytes are being flushed, before the replace.
  platform::faults::Before(Call::kFlushFile, 2,
                           [&] { test::WriteBytes(tree().SlotFile("slot"), game); });
  const RestoreOutcome outcome = RestoreCopy(w, RequestFor("slot", "ini-20251213-120000.txt"));
  platform::faults::Reset();
  EXPECT_EQ(outcome, RestoreOutcome::kChangedMeanwhile);
  EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kRestoreChangedMeanwhileMessage)});
  EXPECT_EQ(tree().ReadSlotFile("slot"), game);
}

// ---- A damaged save past the size bound ------------------------------------------------------

// Makes `file` a damaged save one byte past the size bound: a save's start, a sparse run of zero
// bytes, and a few bytes of its own in the middle and at the end.
void MakeSavePastTheBound(const fs::path& file) {
  fs::create_directories(file.parent_path());
  test::WriteBytes(file, SaveText("9999", "99"));
  fs::resize_file(file, static_cast<std::uintmax_t>(kLargestSaveBytes) + 1);
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(kLargestSaveBytes / 2);
  out.write("damaged", 7);
  out.seekp(kLargestSaveBytes);
  out.put('Z');
}

// Whether two files hold the same bytes, read a megabyte at a time (never whole).
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  if (!x || !y) return false;
  std::string p(1 << 20, '\0'), q(1 << 20, '\0');
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() || p.compare(0, static_cast<std::size_t>(x.gcount()), q, 0,
                                              static_cast<std::size_t>(y.gcount())) != 0) {
      return false;
    }
  }
  return x.eof() && y.eof();
}

class PastTheBoundTest : public RestoreTest {
 protected:
  void SetUp() override {
    RestoreTest::SetUp();
    if (IsSkipped()) return;
    MakeSavePastTheBound(reference_.fs() / "ini.txt");
  }
  // The damaged save as it was before any restore.
  fs::path Reference() const { return reference_.fs() / "ini.txt"; }

 private:
  test::TempFolder reference_;
};

// A damaged save one byte past the size bound cannot be read whole, yet a restore over it works:
// the save is kept as a copy byte for byte, made a piece at a time, and the chosen copy takes its
// place; a slot box ticked for it shows the restored values.
TEST_F(PastTheBoundTest, ARestoreOverASavePastTheSizeBoundKeepsItAsACopy) {
  MakeSavePastTheBound(tree().SlotFile("slot"));
  const Bytes restored = SaveText("1500", "12");
  PutCopy("slot", "ini-20251213-120000.txt", restored);
  HeadlessWindow w;
  const Control box = Load(w, "slot");
  const std::size_t said = w.Messages().size();
  EXPECT_EQ(RestoreCopy(w, RequestFor("slot", "ini-20251213-120000.txt")),
            RestoreOutcome::kRestored);
  EXPECT_EQ(w.Messages().size(), said + 1);
  EXPECT_EQ(w.Messages().back(), Message(kRestoredMessage));
  EXPECT_EQ(tree().ReadSlotFile("slot"), restored);
  ASSERT_EQ(tree().Copies("slot").size(), 2u);
  EXPECT_TRUE(SameBytes(NewestCopy("slot"), Reference())) << "the copy is not the old save";
  EXPECT_TRUE(w.IsChecked(box));
  EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "1500\r\n");
  EXPECT_EQ(w.GetContent(Control::kShownPointsBox), "12\r\n");
}

// The damaged save changes after its copy is kept, before the replace (the game or a sync writes
// it): it is not replaced, whatever the change, and its copy holds the save as it was.
TEST_F(PastTheBoundTest, ASavePastTheBoundThatChangesAfterItsCopyIsNotReplaced) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"one byte in the middle, the size the same",
       [](const fs::path& file) {
         std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
         out.seekp(kLargestSaveBytes / 2 + 3);
         out.put('X');
       }},
      {"the game writes a save of its own",
       [](const fs::path& file) { test::WriteBytes(file, SaveText("4242", "42")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(tree().BackupsRoot(), ignored);
    MakeSavePastTheBound(tree().SlotFile("slot"));
    PutCopy("slot", "ini-20251213-120000.txt", SaveText("1500", "12"));
    const fs::path changed = tree().BackupsRoot().parent_path() / "changed.txt";
    MakeSavePastTheBound(changed);
    c.change(changed);
    HeadlessWindow w;
    // The copy is flushed first, then the restored bytes: the save changes before the second.
    platform::faults::Before(Call::kFlushFile, 2, [&] { c.change(tree().SlotFile("slot")); });
    const RestoreOutcome outcome = RestoreCopy(w, RequestFor("slot", "ini-20251213-120000.txt"));
    platform::faults::Reset();
    EXPECT_EQ(outcome, RestoreOutcome::kChangedMeanwhile);
    EXPECT_EQ(w.Messages(), std::vector<Text>{Message(kRestoreChangedMeanwhileMessage)});
    EXPECT_TRUE(SameBytes(tree().SlotFile("slot"), changed));
    EXPECT_TRUE(SameBytes(NewestCopy("slot"), Reference()));
    EXPECT_EQ(test::Listing(tree().SlotFile("slot").parent_path()),
              std::vector<std::string>{"ini.txt"});
    fs::remove(changed);
  }
}

// The calls of a restore over a damaged save past the bound fail in turn as in the sweep above
// (OutcomeWhenFailing), from reading the save to the replace: its copy made and its check before
// the replace made a piece at a time. Of each run of a thousand piece reads and writes, the first
// two and the last two fail; the calls before the save is read are the sweep's own.
TEST_F(PastTheBoundTest, EveryFailingStepOverASavePastTheBoundLeavesItWhole) {
  const auto chosen = [](const std::vector<std::string>& calls, std::size_t i) {
    const auto opensSave = [](const std::string& c) {
      return c.rfind("open ini.txt O_RDONLY", 0) == 0 ||
             c.rfind("CreateFileW ini.txt GENERIC_READ", 0) == 0;
    };
    const auto inARun = [&](std::size_t j) {
      return j >= 2 && j + 2 < calls.size() && calls[j - 2] == calls[j] && calls[j + 2] == calls[j];
    };
    const auto saveRead = std::find_if(calls.begin(), calls.end(), opensSave) - calls.begin();
    return i >= static_cast<std::size_t>(saveRead) &&
           !(inARun(i) && inARun(i - 1) && inARun(i + 1));
  };
  SweepRestore([&] { MakeSavePastTheBound(tree().SlotFile("slot")); },
               [&](const fs::path& file) { return SameBytes(file, Reference()); }, chosen);
}

}  // namespace
}  // namespace zt
