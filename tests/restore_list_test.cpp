// The "恢复备份" dialog's model without a window: what its list shows while the values are read,
// which reads it takes values from, what it keeps chosen after a restore that failed, and how its
// reads end (cancelled, or on a copy that shrinks under them, or at the size bound).
#include "app/restore_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/messages.h"
#include "app/slot_records.h"
#include "platform/platform.h"
#include "save/codec.h"
#include "save/locations.h"
#include "shell/headless/headless_window.h"
#include "tests/native_errors.h"
#include "tests/save_tree_fixture.h"
#include "tests/test_files.h"

namespace zt {
namespace {

namespace fs = std::filesystem;
using platform::faults::Call;
using test::SaveText;

// The processes the running-game guard sees: the game among them while g_gameRuns.
bool g_gameRuns = false;
bool Processes(const platform::ProcessVisitor& visit) {
  visit(g_gameRuns ? "VEXALIA.EXE" : "explorer.exe");
  return true;
}

class RestoreListTest : public test::SaveTreeTest {
 protected:
  void SetUp() override {
    test::SaveTreeTest::SetUp();
    if (IsSkipped()) return;
    ForgetSlotRecords();
    g_gameRuns = false;
    SetGameProcessWalker(&Processes);
  }
  void TearDown() override {
    SetGameProcessWalker(nullptr);
    test::SaveTreeTest::TearDown();
  }

  void PutCopy(const Text& slot, const std::string& name, const Bytes& bytes) {
    fs::create_directories(tree().BackupFolder(slot));
    test::WriteBytes(tree().BackupFolder(slot) / name, bytes);
  }

  // The rows of the list as the player reads them: money, points, note.
  static std::vector<std::string> Shown(const RestoreList& list) {
    std::vector<std::string> rows;
    for (int row = 0; row < list.rowCount(); ++row) {
      rows.push_back(platform::GbkToUtf8(TextConcat(list.Cell(row, CopyColumn::kMoney), "|",
                                                    list.Cell(row, CopyColumn::kPoints), "|",
                                                    list.Cell(row, CopyColumn::kNote))));
    }
    return rows;
  }
  static std::string SlotName(const RestoreList& list) {
    return list.chosenSlot() < 0 ? "" : list.slots()[list.chosenSlot()].name;
  }
};

TEST_F(RestoreListTest, ValuesShowAsTheyAreReadAndAStaleListingsNever) {
  PutCopy("a", "ini-20261213-100000.txt", SaveText("100", "1"));
  PutCopy("a", "ini-20261213-110000.txt", SaveText("200", "2"));
  PutCopy("b", "ini-20261213-090000.txt", SaveText("900", "9"));

  RestoreList list;
  list.Fill();
  EXPECT_EQ(SlotName(list), "a");  // its newest copy was made last
  EXPECT_EQ(list.chosenCopy(), 0);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"读取中…||", "读取中…||最早"}));
  EXPECT_EQ(platform::GbkToUtf8(list.Cell(0, CopyColumn::kMadeAt)), "2026-12-13 11:00:00");

  // a's values are read, but b is chosen before they are taken: they never reach b's rows.
  const std::shared_ptr<ValueReads> ofA = list.reads();
  ofA->Run(nullptr);
  list.ChooseSlot(1);
  EXPECT_TRUE(ofA->cancelled());
  EXPECT_TRUE(list.TakeValues().empty());
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"读取中…||最早"}));

  int ready = 0;
  list.reads()->Run([&ready] { ++ready; });
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(list.TakeValues(), (std::vector<int>{0}));
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"900|9|最早"}));
  EXPECT_TRUE(list.TakeValues().empty()) << "each value is taken once";
}

TEST_F(RestoreListTest, ACopyThatCannotBeReadIsMarked) {
  PutCopy("slot", "ini-20261213-100000.txt", SaveText("100", "1"));
  PutCopy("slot", "ini-20261213-110000.txt", SaveText("200", "2"));
  PutCopy("slot", "ini-20261213-120000.txt", SaveText("300", "3"));
  RestoreList list;
  // The newest cannot even be opened for its size: marked at once and never read.
  platform::faults::Arm({Call::kOpen, 1, test::kIoFailure});
  list.Fill();
  platform::faults::Reset();
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"||无法读取", "读取中…||", "读取中…||最早"}));
  EXPECT_TRUE(list.Cell(0, CopyColumn::kSize).empty());
  // The next one fails while its values are read.
  platform::faults::Arm({Call::kRead, 1, test::kIoFailure});
  list.reads()->Run(nullptr);
  platform::faults::Reset();
  EXPECT_EQ(list.TakeValues(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"||无法读取", "||无法读取", "100|1|最早"}));
}

// A restore that fails keeps the slot and the copy the player chose, also when the failed step
// kept a copy of the save (a new row, and the slot now the one changed last); one that succeeds
// is reported as such, and an answer of no does nothing.
TEST_F(RestoreListTest, TheChoiceIsKeptAfterARestoreThatFailed) {
  const struct {
    const char* what;
    bool gameRuns;
    bool hardLinked;
    bool answer;
    std::optional<RestoreOutcome> outcome;
    int rowsAfter;
  } cases[] = {
      {"the game runs", true, false, true, RestoreOutcome::kGameRunning, 3},
      {"the save has a second name, found after it was kept", false, true, true,
       RestoreOutcome::kHardLinked, 4},
      {"the player says no", false, false, false, std::nullopt, 3},
      {"it goes through", false, false, true, RestoreOutcome::kRestored, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tree().BackupsRoot());
    fs::remove_all(tree().Root());
    tree().WriteSlotFile("b", SaveText("5", "5"));
    if (c.hardLinked) fs::create_hard_link(tree().SlotFile("b"), tree().Root() / "b-link.txt");
    PutCopy("a", "ini-20261213-120000.txt", SaveText("1", "1"));
    PutCopy("b", "ini-20261213-100000.txt", SaveText("100", "1"));
    PutCopy("b", "ini-20261213-100500.txt", SaveText("150", "1"));
    PutCopy("b", "ini-20261213-110000.txt", SaveText("200", "2"));
    RestoreList list;
    list.Fill();
    ASSERT_EQ(SlotName(list), "a");
    list.ChooseSlot(1);
    list.ChooseCopy(1);  // 2026-12-13 10:05

    g_gameRuns = c.gameRuns;
    HeadlessWindow window;
    Text asked;
    const std::optional<RestoreOutcome> outcome = list.RestoreChosen(window, [&](const Text& q) {
      asked = q;
      return c.answer;
    });
    g_gameRuns = false;

    EXPECT_NE(platform::GbkToUtf8(asked).find("2026-12-13 10:05:00"), std::string::npos);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(window.Messages().size(), c.outcome ? 1u : 0u);
    if (c.outcome == RestoreOutcome::kRestored) {
      EXPECT_EQ(tree().ReadSlotFile("b"), SaveText("150", "1"));
      continue;
    }
    EXPECT_EQ(tree().ReadSlotFile("b"), SaveText("5", "5"));
    EXPECT_EQ(SlotName(list), "b");
    ASSERT_EQ(list.rowCount(), c.rowsAfter);
    ASSERT_GE(list.chosenCopy(), 0);
    EXPECT_EQ(platform::GbkToUtf8(list.Cell(list.chosenCopy(), CopyColumn::kMadeAt)),
              "2026-12-13 10:05:00");
  }
}

// A restore into a missing folder that RestoreCopy would refuse (four slot folders there already,
// or another folder answering to the name) is refused instead of the question: the player is
// never asked about a folder "made again" that is then not made. Otherwise the question says the
// folder will be made again, and the restore makes it.
TEST_F(RestoreListTest, ARefusalOfTheMissingFolderComesInsteadOfTheQuestion) {
  const struct {
    const char* what;
    std::vector<const char*> folders;  // the slot folders there
    const char* slot;                  // the slot restored: its folder is gone
    RestoreOutcome outcome;
    std::string_view message;
  } cases[] = {
      {"four slot folders",
       {"a", "b", "c", "d"},
       "gone",
       RestoreOutcome::kTooManySlots,
       kRestoreTooManySlotsMessage},
      {"three slot folders", {"a", "b", "c"}, "gone", RestoreOutcome::kRestored, kRestoredMessage},
#ifdef _WIN32
      // The lookup of "Nova" finds "nova": natively the two are told apart.
      {"a folder differing in letter case",
       {"nova"},
       "Nova",
       RestoreOutcome::kNameTaken,
       kRestoreNameTakenMessage},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(tree().BackupsRoot(), ignored);
    fs::remove_all(tree().Root(), ignored);
    for (const char* folder : c.folders) tree().WriteSlotFile(folder, SaveText("1", "1"));
    PutCopy(c.slot, "ini-20261213-120000.txt", SaveText("5555", "55"));
    RestoreList list;
    list.Fill();
    ASSERT_EQ(SlotName(list), c.slot);
    std::vector<Text> asked;
    HeadlessWindow window;
    const std::optional<RestoreOutcome> outcome = list.RestoreChosen(window, [&](const Text& q) {
      asked.push_back(q);
      return true;
    });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(window.Messages(), std::vector<Text>{Message(c.message)});
    if (c.outcome == RestoreOutcome::kRestored) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_NE(asked[0].find(Message(kRestoreFolderGoneStart)), Text::npos);
      EXPECT_EQ(tree().ReadSlotFile(c.slot), SaveText("5555", "55"));
    } else {
      EXPECT_TRUE(asked.empty()) << "asked before the refusal";
      EXPECT_EQ(test::Listing(tree().Root()).size(), c.folders.size());
      EXPECT_EQ(SlotName(list), c.slot);  // still chosen
    }
  }
}

// Closing cancels the reads: none starts after it, and one under way stops at its next read.
TEST_F(RestoreListTest, ClosingStopsTheReadsAtTheirNextRead) {
  // A copy with no field is read to its end: 3 MB is three reads of kReadPiece.
  PutCopy("slot", "ini-20261213-100000.txt", Bytes(3 << 20, 'x'));
  PutCopy("slot", "ini-20261213-110000.txt", SaveText("200", "2"));
  {
    RestoreList list;
    list.Fill();
    const std::shared_ptr<ValueReads> reads = list.reads();
    list.Close();
    platform::faults::StartRecording();
    reads->Run(nullptr);
    EXPECT_EQ(platform::faults::Recorded().size(), 0u) << "nothing is opened once closed";
    platform::faults::Reset();
  }
  RestoreList list;
  list.Fill();
  list.ChooseCopy(1);
  const std::shared_ptr<ValueReads> reads = list.reads();
  // The newest copy is read first; the large one next. Closing comes during its second read.
  platform::faults::Before(Call::kRead, 3, [&list] { list.Close(); });
  int ready = 0;
  reads->Run([&ready] { ++ready; });
  EXPECT_EQ(platform::faults::Calls(Call::kRead), 3);
  platform::faults::Reset();
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(list.TakeValues(), (std::vector<int>{0}));
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"200|2|", "读取中…||最早"}))
      << "a read cut short says nothing about its copy";
}

// ---- ReadCopyValues at its edges -------------------------------------------------------------

// A copy that becomes shorter while it is read (another program, another editor's retention)
// gives what it held before its end, and the read ends.
TEST(RestoreListRead, ACopyThatShrinksUnderTheReaderEnds) {
  test::TempFolder folder;
  const fs::path path = folder.fs() / "copy.txt";
  Bytes save = SaveText("1500", "12");
  save.append(std::size_t{3} << 20, 'x');  // no field beyond: read to the end
  test::WriteBytes(path, save);
  std::error_code shrunk;
  std::atomic<bool> cancel{false};
  // Before the second read the file loses all but its first megabyte; a read that never ends is
  // stopped after many more.
  platform::faults::Before(Call::kRead, 2, [&] { fs::resize_file(path, 1 << 20, shrunk); });
  platform::faults::Before(Call::kRead, 50, [&] { cancel = true; });
  const CopyValues values = ReadCopyValues(folder.Join("copy.txt"), &cancel);
  platform::faults::Reset();
  if (shrunk) GTEST_SKIP() << "an open file cannot be shortened here: " << shrunk.message();
  EXPECT_FALSE(cancel) << "the read went on past the copy's new end";
  EXPECT_TRUE(values.readable);
  EXPECT_EQ(values.money, "1500");
  EXPECT_EQ(values.points, "12");
}

// The size bound holds for the list as for a load: a copy of exactly kLargestSaveBytes is read
// (up to its first zero byte), one byte more is not. Sparse files: nothing is written.
TEST_F(RestoreListTest, TheSizeBoundAtItsEdge) {
  const struct {
    std::int64_t size;
    bool readable;
  } cases[] = {{kLargestSaveBytes, true}, {kLargestSaveBytes + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    PutCopy("slot", "ini-20261213-100000.txt", SaveText("1500", "12"));
    fs::resize_file(tree().BackupFolder("slot") / "ini-20261213-100000.txt",
                    static_cast<std::uintmax_t>(c.size));
    RestoreList list;
    list.Fill();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(platform::GbkToUtf8(list.Cell(0, CopyColumn::kSize)), "256.0 MB");
    list.reads()->Run(nullptr);
    list.TakeValues();
    EXPECT_EQ(Shown(list), (std::vector<std::string>{c.readable ? "1500|12|最早" : "||无法读取"}));
  }
}

// The points are settled only once "EX=15" is in: a "cash_increase_during_quarter" after
// "ability_point=" ends the money, not the points, even when "EX=15" lies beyond the first start
// that is read.
TEST(RestoreListRead, PointsWhoseEndLiesBeyondTheFirstStart) {
  const Bytes save = "cashAmount=1500\r\nability_point=12\r\ncash_increase_during_quarter\r\n" +
                     Bytes(100 << 10, 'x') + "\r\nEX=15\r\n";
  const Text whole = DecodeSaveText(save);
  EXPECT_FALSE(FieldsOfStart(std::string_view(save).substr(0, 64 << 10), false));
  test::TempFolder folder;
  test::WriteBytes(folder.fs() / "copy.txt", save);
  const CopyValues values = ReadCopyValues(folder.Join("copy.txt"));
  const auto withoutLineBreak = [](Text field) {
    while (!field.empty() && (field.back() == '\n' || field.back() == '\r')) field.pop_back();
    return field;
  };
  EXPECT_TRUE(values.readable);
  EXPECT_EQ(values.money, withoutLineBreak(MoneyField(whole)));
  EXPECT_EQ(values.points, withoutLineBreak(PointsField(whole)));
  EXPECT_GT(values.points.size(), std::size_t{100} << 10);
}

}  // namespace
}  // namespace zt
