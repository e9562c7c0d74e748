// The handlers of 查找公司名, the slot boxes and 修改金钱和点数, driven through the headless window
// against a save root with slot folders.
#include "app/handlers.h"
#include "app/guard.h"
#include "app/messages.h"
#include "app/slot_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "save/backups.h"
#include "save/codec.h"
#include "save/locations.h"
#include "shell/headless/headless_window.h"
#include "tests/native_errors.h"
#include "tests/save_tree_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/posix/paths.h"
#endif

namespace zt {
namespace {

namespace fs = std::filesystem;
using platform::Utf8ToGbk;
using test::SaveText;
using test::SaveTree;

const Text& NoSuchSave() {
  static const Text text = Utf8ToGbk("没有该存档");
  return text;
}
const Text& TooMany() {
  static const Text text = Message(kTooManySlotsMessage);
  return text;
}
const Text& Changed() {
  static const Text text = Message(kChangedMessage);
  return text;
}
const Text& WriteFailed() {
  static const Text text = Message(kWriteFailedMessage);
  return text;
}
const Text& NothingLoaded() {
  static const Text text = Message(kNothingLoadedMessage);
  return text;
}
const Text& CannotKeep() {
  static const Text text = Message(kUnkeepableMessage);
  return text;
}
const Text& CannotBackUp() {
  static const Text text = Message(kBackupFailedMessage);
  return text;
}
const Text& ChangedSinceLoad() {
  static const Text text = Message(kChangedSinceLoadMessage);
  return text;
}
const Text& GameRunning() {
  static const Text text = Message(kGameRunningMessage);
  return text;
}
const Text& NoPlaceForMoney() {
  static const Text text = Message(kNoPlaceForMoneyMessage);
  return text;
}
const Text& NoPlaceForPoints() {
  static const Text text = Message(kNoPlaceForPointsMessage);
  return text;
}
const Text& NoPlaceForEither() {
  static const Text text = Message(kNoPlaceForMoneyAndPointsMessage);
  return text;
}
const Text& UnexpectedLayout() {
  static const Text text = Message(kUnexpectedLayoutMessage);
  return text;
}
const Text& UnexpectedError() {
  static const Text text = Message(kUnexpectedErrorMessage);
  return text;
}

// The processes a press finds running (the system's list is never asked).
std::vector<Text> g_processes;
bool WalkTestProcesses(const platform::ProcessVisitor& visit) {
  for (const Text& name : g_processes) {
    if (visit(name)) break;
  }
  return true;
}

constexpr Control kBoxes[] = {Control::kSlotBox1, Control::kSlotBox2, Control::kSlotBox3,
                              Control::kSlotBox4};

using test::Replaced;

class HandlersTest : public test::SaveTreeTest {
 protected:
  void SetUp() override {
    test::SaveTreeTest::SetUp();
    ForgetSlotRecords();  // as a fresh start of the editor
    g_processes.clear();
    SetGameProcessWalker(&WalkTestProcesses);
  }
  void TearDown() override {
    SetGameProcessWalker(nullptr);
    test::SaveTreeTest::TearDown();
  }

  // The names the system lists, in its order (what the slot boxes must show).
  TextArray Listed() {
    TextArray names;
    ListSubfolders(SaveRoot(), names);
    return names;
  }

  // 查找公司名, then a tick of the box that names `slot`.
  void Load(HeadlessWindow& w, const Text& slot) {
    w.Click(Control::kFindSlotsButton);
    for (Control box : kBoxes) {
      if (w.GetCaption(box) == slot) {
        if (!w.IsChecked(box))
          w.Click(box);
        else {
          w.Click(box);
          w.Click(box);
        }
        return;
      }
    }
    FAIL() << "no slot box names " << platform::GbkToUtf8(slot);
  }

  // Types the new values and presses 修改金钱和点数; `during` posts what happens meanwhile.
  void Write(HeadlessWindow& w, const Text& money, const Text& points,
             const std::function<void()>& during = {}) {
    w.Type(Control::kNewMoneyBox, money);
    w.Type(Control::kNewPointsBox, points);
    if (during) during();
    w.Click(Control::kWriteButton);
  }

  Control BoxOf(HeadlessWindow& w, const Text& slot) {
    for (Control box : kBoxes) {
      if (w.GetCaption(box) == slot) return box;
    }
    ADD_FAILURE() << "no slot box names " << platform::GbkToUtf8(slot);
    return Control::kSlotBox1;
  }

  // Makes two slot folders and returns their names in the system's listing order, so that the
  // first one lands on slot box 1 and the second on slot box 2.
  std::pair<Text, Text> TwoSlots() {
    tree().MakeSlot("a");
    tree().MakeSlot("b");
    const TextArray listed = Listed();
    return {listed[0], listed[1]};
  }
};

// ---- Where saves live ------------------------------------------------------------------------

TEST_F(HandlersTest, SaveRootAndSlotFilePathAreBuiltFromTheUserName) {
  tree().MakeRoot();  // the folder named after the logon name exists
  const Text user = CurrentUserName();
  EXPECT_EQ(SaveRoot(), "C:\\Users\\" + user + "\\AppData\\LocalLow\\Quorvel\\Vexalia\\Archives");
  EXPECT_EQ(SlotFilePath("A"),
            "C:\\Users\\" + user + "\\AppData\\LocalLow\\Quorvel\\Vexalia\\Archives\\A\\ini.txt");
}

#ifndef _WIN32
// Natively the logon name comes from USER, as it does under Wine.
class UserNameTest : public HandlersTest {
 protected:
  void SetUp() override {
    HandlersTest::SetUp();
    if (const char* user = std::getenv("USER")) saved_ = user;
  }
  void TearDown() override {
    if (saved_)
      setenv("USER", saved_->c_str(), 1);
    else
      unsetenv("USER");
    HandlersTest::TearDown();
  }
  std::optional<std::string> saved_;
};

TEST_F(UserNameTest, ANameThatDoesNotFitFiftyCharactersIsEmpty) {
  setenv("USER", std::string(49, 'a').c_str(), 1);
  EXPECT_EQ(CurrentUserName(), std::string(49, 'a'));
  setenv("USER", std::string(50, 'a').c_str(), 1);
  EXPECT_EQ(CurrentUserName(), "");
  EXPECT_EQ(SaveRoot(), "C:\\Users\\\\AppData\\LocalLow\\Quorvel\\Vexalia\\Archives");
}

TEST_F(UserNameTest, AChineseUserNameFindsItsSlots) {
  setenv("USER", "张三", 1);
  EXPECT_EQ(CurrentUserName(), Utf8ToGbk("张三"));
  tree().WriteSlotFile("A", SaveText("1500", "12"));
  EXPECT_NE(tree().Root().string().find("张三"), std::string::npos);
  HeadlessWindow w;
  Load(w, "A");
  EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "1500\r\n");
  Write(w, "2000", "30");
  EXPECT_EQ(tree().ReadSlotFile("A"), SaveText("2000", "30"));
}

// The profile folder need not bear the logon name: a renamed account, "name.PC", a profile on
// another drive. The folder named after the logon name wins while it exists; otherwise the saves
// are looked for under the LocalLow folder the system gives.
TEST_F(UserNameTest, TheSaveRootIsTheLogonNamesFolderOrElseTheLocalLowFolders) {
  const Text byName = "C:\\Users\\zhang\\AppData\\LocalLow\\Quorvel\\Vexalia\\Archives";
  const Text localLow = "C:\\Profiles\\zhang.PC\\AppData\\LocalLow";
  const Text byLocalLow = localLow + "\\Quorvel\\Vexalia\\Archives";
  struct Case {
    const char* name;
    bool byNameExists;
    std::optional<Text> localLow;  // what the system gives
    Text root;
  };
  const Case cases[] = {
      {"both exist", true, localLow, byName},
      {"only the logon name's folder exists", true, std::nullopt, byName},
      {"a profile folder named otherwise", false, localLow, byLocalLow},
      {"no LocalLow folder from the system", false, std::nullopt, byName},
  };
  setenv("USER", "zhang", 1);
  struct Unset {
    ~Unset() { platform::SetLocalAppDataLowFolder(""); }
  } unset;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetSlotRecords();
    std::error_code ignored;
    fs::remove_all(platform::NativePath("C:\\Users"), ignored);
    fs::remove_all(platform::NativePath("C:\\Profiles"), ignored);
    platform::SetLocalAppDataLowFolder(c.localLow.value_or(""));
    if (c.byNameExists) fs::create_directories(platform::NativePath(byName));
    fs::create_directories(platform::NativePath(byLocalLow));
    EXPECT_EQ(SaveRoot(), c.root);
    // The slot under the root found is listed, loaded and written; the other root is left alone.
    tree().WriteSlotFile("A", SaveText("1500", "12"));
    EXPECT_TRUE(fs::exists(platform::NativePath(c.root + "\\A\\ini.txt")));
    HeadlessWindow w;
    Load(w, "A");
    EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "1500\r\n");
    Write(w, "2000", "30");
    EXPECT_EQ(w.Messages(), std::vector<Text>{Changed()});
    EXPECT_EQ(test::ReadBytes(platform::NativePath(c.root + "\\A\\ini.txt")),
              SaveText("2000", "30"));
    const Text other = c.root == byName ? byLocalLow : byName;
    EXPECT_FALSE(fs::exists(platform::NativePath(other + "\\A")));
  }
  // A look at the logon name's folder that fails keeps it: a slot loaded from there is written
  // there. A file in its place is no folder.
  platform::SetLocalAppDataLowFolder(localLow);
  fs::remove_all(platform::NativePath("C:\\Users"));
  platform::faults::Arm({platform::faults::Call::kStat, 1, test::kIoFailure});
  EXPECT_EQ(SaveRoot(), byName);
  platform::faults::Reset();
  const fs::path byNameOnDisk = platform::NativePath(byName);
  fs::create_directories(byNameOnDisk.parent_path());
  test::WriteBytes(byNameOnDisk, "not a folder");
  EXPECT_EQ(SaveRoot(), byLocalLow);
}
#endif

TEST_F(HandlersTest, ListSubfoldersTakesFoldersOnlyAndSkipsNamesWithALeadingDot) {
  tree().MakeSlot("one");
  tree().MakeSlot(".cache");
  tree().MakeSlot("..x");
  tree().MakeSlot("two.bak");
  test::WriteBytes(tree().Root() / "file.txt", "x");
  TextArray names = {"kept"};
  EXPECT_EQ(ListSubfolders(SaveRoot(), names), 3);
  EXPECT_EQ(names[0], "kept");
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (TextArray{"kept", "one", "two.bak"}));
  // A separator at the end changes nothing.
  TextArray again;
  EXPECT_EQ(ListSubfolders(SaveRoot() + "\\", again), 2);
  TextArray none;
  EXPECT_EQ(ListSubfolders(SaveRoot() + "\\missing", none), 0);
  EXPECT_TRUE(none.empty());
}

// ---- 查找公司名
// ----------------------------------------------------------------------------------

void ExpectUntouched(HeadlessWindow& w, std::initializer_list<Control> boxes) {
  for (Control box : boxes) {
    EXPECT_EQ(w.GetCaption(box), NoSuchSave());
    EXPECT_TRUE(w.IsDisabled(box));
  }
}

TEST_F(HandlersTest, NoSlotsChangeNothingAndSayNothing) {
  for (int setup = 0; setup < 3; ++setup) {
    SaveTree& t = tree();
    if (setup >= 1) t.MakeRoot();                                 // an empty root
    if (setup == 2) test::WriteBytes(t.Root() / "ini.txt", "x");  // files only
    HeadlessWindow w;
    w.Click(Control::kFindSlotsButton);
    EXPECT_EQ(w.GetContent(Control::kSlotListBox), "") << setup;
    EXPECT_TRUE(w.Messages().empty());
    EXPECT_FALSE(w.Destroyed());
    ExpectUntouched(
        w, {Control::kSlotBox1, Control::kSlotBox2, Control::kSlotBox3, Control::kSlotBox4});
  }
}

TEST_F(HandlersTest, OneSlotNamesTheFirstBoxOnly) {
  tree().MakeSlot("Alpha");
  HeadlessWindow w;
  w.Click(Control::kFindSlotsButton);
  EXPECT_EQ(w.GetCaption(Control::kSlotBox1), "Alpha");
  EXPECT_FALSE(w.IsDisabled(Control::kSlotBox1));
  EXPECT_FALSE(w.IsChecked(Control::kSlotBox1));
  ExpectUntouched(w, {Control::kSlotBox2, Control::kSlotBox3, Control::kSlotBox4});
  EXPECT_EQ(w.GetContent(Control::kSlotListBox), "Alpha\r\n");
}

TEST_F(HandlersTest, FourSlotsNameTheBoxesInTheSystemsOrder) {
  // Chinese names as code page 936 texts; a hidden folder and a folder ".cache" beside them.
  const Text names[] = {Utf8ToGbk("星河重工"), "B", Utf8ToGbk("第三 公司"), "d.1"};
  for (const Text& name : names) tree().MakeSlot(name);
  test::MakeHidden(tree().Root() / test::FsPath("B"));
  tree().MakeSlot(".cache");
  HeadlessWindow w;
  w.Click(Control::kFindSlotsButton);
  const TextArray listed = Listed();
  ASSERT_EQ(listed.size(), 4u);
  Text list;
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(w.GetCaption(kBoxes[k]), listed[k]);
    EXPECT_FALSE(w.IsDisabled(kBoxes[k]));
    list += listed[k] + "\r\n";
  }
  EXPECT_EQ(w.GetContent(Control::kSlotListBox), list);
  EXPECT_TRUE(w.Messages().empty());
  TextArray sorted(listed);
  std::sort(sorted.begin(), sorted.end());
  TextArray expected(std::begin(names), std::end(names));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
}

TEST_F(HandlersTest, FiveSlotsEndTheProgramWithNoCaptionChanged) {
  for (const char* name : {"a", "b", "c", "d", "e"}) tree().MakeSlot(name);
  HeadlessWindow w;
  w.Click(Control::kFindSlotsButton);
  EXPECT_EQ(w.Messages(), (std::vector<Text>{TooMany()}));
  EXPECT_TRUE(w.Destroyed());
  EXPECT_EQ(w.ExitCode(), 0);
  ExpectUntouched(w,
                  {Control::kSlotBox1, Control::kSlotBox2, Control::kSlotBox3, Control::kSlotBox4});
}

TEST_F(HandlersTest, ListingAgainAfterAFolderWasDeletedOrAdded) {
  for (const char* name : {"a", "b", "c"}) tree().MakeSlot(name);
  HeadlessWindow w;
  w.Click(Control::kFindSlotsButton);
  const TextArray before = Listed();
  fs::remove_all(tree().Root() / before[1]);
  w.Click(Control::kFindSlotsButton);
  const TextArray after = Listed();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(w.GetCaption(Control::kSlotBox1), after[0]);
  EXPECT_EQ(w.GetCaption(Control::kSlotBox2), after[1]);
  EXPECT_EQ(w.GetCaption(Control::kSlotBox3), before[2]);  // kept, still enabled
  EXPECT_FALSE(w.IsDisabled(Control::kSlotBox3));
  EXPECT_EQ(w.GetContent(Control::kSlotListBox), after[0] + "\r\n" + after[1] + "\r\n");

  tree().MakeSlot("new");
  tree().MakeSlot("newer");
  w.Click(Control::kFindSlotsButton);
  const TextArray grown = Listed();
  ASSERT_EQ(grown.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(w.GetCaption(kBoxes[k]), grown[k]);
  EXPECT_FALSE(w.IsDisabled(Control::kSlotBox4));
}

TEST_F(HandlersTest, ATickedBoxKeepsItsTickOnlyWhileItKeepsItsName) {
  const auto [first, second] = TwoSlots();
  tree().WriteSlotFile(first, SaveText("1", "2"));
  tree().WriteSlotFile(second, SaveText("3", "4"));
  HeadlessWindow w;
  Load(w, first);
  w.Click(Control::kFindSlotsButton);  // the same names
  EXPECT_TRUE(w.IsChecked(Control::kSlotBox1));

  // Slot box 1 now names the second slot while the first slot's text is loaded: it lets go.
  fs::remove_all(tree().Root() / test::FsPath(first));
  w.Click(Control::kFindSlotsButton);
  EXPECT_EQ(w.GetCaption(Control::kSlotBox1), second);
  EXPECT_FALSE(w.IsChecked(Control::kSlotBox1));
  EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "1\r\n");  // the loaded text stays
  // So a press cannot write the first slot's text into the second slot's file.
  Write(w, "99", "99");
  EXPECT_TRUE(w.Messages().empty());
  EXPECT_EQ(tree().ReadSlotFile(second), SaveText("3", "4"));
}

TEST_F(HandlersTest, APressDuringTheListingListsItsNamesTwice) {
  tree().MakeSlot("a");
  tree().MakeSlot("b");
  HeadlessWindow w;
  w.PostClick(Control::kFindSlotsButton);  // handled between the first two names
  w.Click(Control::kFindSlotsButton);
  const TextArray listed = Listed();
  const Text twice = listed[0] + "\r\n" + listed[1] + "\r\n" + listed[1] + "\r\n";
  EXPECT_EQ(w.GetContent(Control::kSlotListBox), twice);
  EXPECT_EQ(w.GetCaption(Control::kSlotBox3), listed[1]);
  EXPECT_FALSE(w.IsDisabled(Control::kSlotBox3));
  EXPECT_TRUE(w.IsDisabled(Control::kSlotBox4));
}

// ---- Ticking a slot box -----------------------------------------------------------------------

TEST_F(HandlersTest, EachBoxLoadsItsSlotAndUntciksTheOthers) {
  const char* names[] = {"s1", "s2", "s3", "s4"};
  for (int i = 0; i < 4; ++i) {
    tree().WriteSlotFile(names[i], SaveText(std::to_string(100 + i), std::to_string(i)));
  }
  HeadlessWindow w;
  w.Click(Control::kFindSlotsButton);
  for (Control box : kBoxes) {
    for (Control other : kBoxes) w.SetChecked(other, true);
    w.SetChecked(box, false);
    w.Click(box);
    const Bytes file = tree().ReadSlotFile(w.GetCaption(box));
    EXPECT_EQ(w.GetContent(Control::kSaveTextBox), DecodeSaveText(file));
    EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), MoneyField(DecodeSaveText(file)));
    EXPECT_EQ(w.GetContent(Control::kShownPointsBox), PointsField(DecodeSaveText(file)));
    for (Control other : kBoxes) EXPECT_EQ(w.IsChecked(other), other == box);
  }
}

TEST_F(HandlersTest, TheShownValuesAreTheBytesBetweenTheMarkers) {
  struct Case {
    const char* name;
    Bytes file;
    Text money;
    Text points;
  };
  const Case cases[] = {
      {"both", SaveText("1500", "12"), "1500\r\n", "12\r\n"},
      {"LF lines", SaveText("1500", "12", "\n"), "1500\n", "12\n"},
      {"no money end", "cashAmount=5\r\nability_point=7\r\nEX=15\r\n", "", "7\r\n"},
      {"no EX=15", "cashAmount=5\r\ncash_increase_during_quarter=1\r\nability_point=7\r\nEX=16\r\n",
       "5\r\n", ""},
      {"end before key", "cash_increase_during_quarter=1\r\ncashAmount=5\r\n", "", ""},
      {"key twice", "cashAmount=1\r\ncash_increase_during_quarter\r\ncashAmount=2\r\n", "1\r\n",
       ""},
      {"lines between", "cashAmount=1\r\nx=2 y\r\ncash_increase_during_quarter", "1\r\nx=2 y\r\n",
       ""},
      {"empty file", "", "", ""},
  };
  for (const Case& c : cases) {
    tree().WriteSlotFile("slot", c.file);
    HeadlessWindow w;
    Load(w, "slot");
    EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), c.money) << c.name;
    EXPECT_EQ(w.GetContent(Control::kShownPointsBox), c.points) << c.name;
    EXPECT_TRUE(w.IsChecked(Control::kSlotBox1));
    EXPECT_TRUE(w.Messages().empty());
  }
}

TEST_F(HandlersTest, UntickingLeavesEverythingAsItWas) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  const int changes = w.ChangeEvents(Control::kSaveTextBox);
  w.Click(Control::kSlotBox1);
  EXPECT_FALSE(w.IsChecked(Control::kSlotBox1));
  EXPECT_EQ(w.ChangeEvents(Control::kSaveTextBox), changes);
  EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "1500\r\n");
}

TEST_F(HandlersTest, AMissingSlotFileEmptiesTheBoxesAndKeepsTheTick) {
  tree().WriteSlotFile("full", SaveText("1500", "12"));
  tree().MakeSlot("nofile");
  HeadlessWindow w;
  Load(w, "full");
  const Control nofile = BoxOf(w, "nofile");
  w.Click(nofile);
  EXPECT_TRUE(w.IsChecked(nofile));
  EXPECT_FALSE(w.IsChecked(BoxOf(w, "full")));
  for (Control box : {Control::kSaveTextBox, Control::kShownMoneyBox, Control::kShownPointsBox}) {
    EXPECT_EQ(w.GetContent(box), "");
  }
  EXPECT_TRUE(w.Messages().empty());
  EXPECT_FALSE(fs::exists(tree().SlotFile("nofile")));
}

TEST_F(HandlersTest, EveryTickReadsTheFileAfresh) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  tree().WriteSlotFile("slot", SaveText("777", "8"));
  w.Click(Control::kSlotBox1);
  w.Click(Control::kSlotBox1);
  EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "777\r\n");
  EXPECT_EQ(w.GetContent(Control::kShownPointsBox), "8\r\n");
}

// ---- 修改金钱和点数
// --------------------------------------------------------------------------------

TEST_F(HandlersTest, NothingTickedWritesNothingAndSaysNothing) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  w.Click(Control::kSlotBox1);  // untick
  w.SetContent(Control::kPatchBox, "as it was");
  Write(w, "2000", "30");
  EXPECT_TRUE(w.Messages().empty());
  EXPECT_EQ(w.GetContent(Control::kPatchBox), "as it was");
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("1500", "12"));
}

TEST_F(HandlersTest, APressWritesBothValuesAndKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const Bytes fixture = test::FixtureSave();
  ASSERT_NE(fixture.find("cashAmount=1500\r\n"), Bytes::npos);
  const Case cases[] = {
      {"fixture, CR LF", fixture},
      {"LF lines", SaveText("1500", "12", "\n")},
      {"mixed lines",
       "a=\xE4\xB8\xAD\ncashAmount=1500\r\ncash_increase_during_quarter=1\n"
       "ability_point=12\nEX=15\r\nz=\xE6\x96\x87"},
      {"byte-order mark", "\xEF\xBB\xBF" + SaveText("1500", "12")},
  };
  for (const Case& c : cases) {
    tree().WriteSlotFile("slot", c.file);
    HeadlessWindow w;
    Load(w, "slot");
    const Text shownMoney = w.GetContent(Control::kShownMoneyBox);
    const Text shownPoints = w.GetContent(Control::kShownPointsBox);
    const std::uint32_t start = w.Now();
    Write(w, "2000", "30");
    Bytes expected = Replaced(c.file, "cashAmount=" + shownMoney, "cashAmount=2000\r\n");
    expected = Replaced(expected, "ability_point=" + shownPoints, "ability_point=30\r\n");
    EXPECT_EQ(tree().ReadSlotFile("slot"), expected) << c.name;
    EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed()})) << c.name;
    EXPECT_GT(w.Now() - start, 1000u);
    // Loading again shows the written values and the same text.
    w.Click(Control::kSlotBox1);
    w.Click(Control::kSlotBox1);
    EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "2000\r\n") << c.name;
    EXPECT_EQ(w.GetContent(Control::kShownPointsBox), "30\r\n") << c.name;
  }
}

TEST_F(HandlersTest, ATextWithoutOneKeyStillGetsTheOtherWhenOnlyThatIsTyped) {
  const Bytes file = "cashAmount=1500\r\ncash_increase_during_quarter=1\r\nCashAmount=1500\r\n";
  tree().WriteSlotFile("slot", file);
  HeadlessWindow w;
  Load(w, "slot");
  Write(w, "2000", "");
  EXPECT_EQ(tree().ReadSlotFile("slot"),
            Replaced(file, "cashAmount=1500\r\n", "cashAmount=2000\r\n"));
  EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed()}));
}

TEST_F(HandlersTest, EveryOccurrenceOfTheShownValueIsReplaced) {
  const Bytes file = SaveText("1500", "12") + "cashAmount=1500\r\n";
  tree().WriteSlotFile("slot", file);
  HeadlessWindow w;
  Load(w, "slot");
  Write(w, "2000", "12");
  EXPECT_EQ(tree().ReadSlotFile("slot"),
            Replaced(file, "cashAmount=1500\r\n", "cashAmount=2000\r\n"));
}

TEST_F(HandlersTest, NewValuesAreTheTidiedWholeNumbers) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  w.Paste(Control::kNewMoneyBox, "1500abc");
  w.Paste(Control::kNewPointsBox, "99999999999");
  w.Click(Control::kWriteButton);
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("1500", "2147483647"));
}

TEST_F(HandlersTest, TwoPressesWriteTheValuesOfTheSecond) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  Write(w, "2000", "30");
  Write(w, "-5", "44");
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("-5", "44"));
  EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed(), Changed()}));
  EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "-5\r\n");  // what the file now holds
}

// After a write the boxes hold what is now in the file, as a tick would load it, and the next
// press goes on from there: a box left empty keeps what the press before wrote.
TEST_F(HandlersTest, ASecondPressGoesOnFromWhatTheFirstWrote) {
  struct Case {
    const char* name;
    Text money, points;  // typed for the second press
    Bytes expected;
  };
  const Case cases[] = {
      {"money left empty", "", "44", SaveText("2000", "44")},
      {"points left empty", "2500", "", SaveText("2500", "30")},
      {"both left empty", "", "", SaveText("2000", "30")},
      {"points typed as 0", "2500", "0", SaveText("2500", "30")},
  };
  for (const Case& c : cases) {
    ForgetSlotRecords();
    const Bytes file = SaveText("1500", "12") + "extra=\xE6\x96\xB0\r\n";
    tree().WriteSlotFile("slot", file);
    HeadlessWindow w;
    Load(w, "slot");
    Write(w, "2000", "30");
    const Bytes first = tree().ReadSlotFile("slot");
    ASSERT_EQ(first, SaveText("2000", "30") + "extra=\xE6\x96\xB0\r\n") << c.name;
    EXPECT_EQ(w.GetContent(Control::kSaveTextBox), DecodeSaveText(first)) << c.name;
    EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "2000\r\n") << c.name;
    EXPECT_EQ(w.GetContent(Control::kShownPointsBox), "30\r\n") << c.name;
    EXPECT_TRUE(w.IsChecked(Control::kSlotBox1)) << c.name;
    Write(w, c.money, c.points);
    EXPECT_EQ(tree().ReadSlotFile("slot"), c.expected + "extra=\xE6\x96\xB0\r\n") << c.name;
    EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed(), Changed()})) << c.name;
    EXPECT_EQ(w.GetContent(Control::kSaveTextBox), DecodeSaveText(tree().ReadSlotFile("slot")))
        << c.name;
  }
}

// The boxes take the written text only while they hold this slot's text: a slot box unticked or
// another slot ticked during the wait keeps what it shows.
TEST_F(HandlersTest, AWriteLeavesTheBoxesAloneWhenTheyNoLongerHoldItsSlot) {
  const auto [first, second] = TwoSlots();
  tree().WriteSlotFile(first, SaveText("1500", "12"));
  tree().WriteSlotFile(second, SaveText("800", "5"));
  struct Case {
    const char* name;
    std::vector<Control> clicks;  // during the wait
    Text shownMoney;              // afterwards
  };
  const Case cases[] = {
      {"unticked", {Control::kSlotBox1}, "1500\r\n"},
      {"ticked again", {Control::kSlotBox1, Control::kSlotBox1}, "2000\r\n"},
  };
  for (const Case& c : cases) {
    ForgetSlotRecords();
    tree().WriteSlotFile(first, SaveText("1500", "12"));
    HeadlessWindow w;
    Load(w, first);
    Write(w, "2000", "", [&] {
      std::uint32_t at = 200;
      for (Control box : c.clicks) w.PostClick(box, at += 100);
    });
    EXPECT_EQ(tree().ReadSlotFile(first), SaveText("2000", "12")) << c.name;
    EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), c.shownMoney) << c.name;
  }
}

TEST_F(HandlersTest, ASecondPressDuringTheWaitRunsWhollyInsideTheFirst) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  w.Type(Control::kNewMoneyBox, "2000");
  w.Type(Control::kNewPointsBox, "30");
  std::vector<Bytes> fileAtMessage;
  w.OnMessage([&](const Text&) { fileAtMessage.push_back(tree().ReadSlotFile("slot")); });
  w.PostClick(Control::kWriteButton, 400);
  const std::uint32_t start = w.Now();
  w.Click(Control::kWriteButton);
  EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed(), Changed()}));
  EXPECT_EQ(fileAtMessage, (std::vector<Bytes>{SaveText("2000", "30"), SaveText("2000", "30")}));
  EXPECT_GT(w.Now() - start, 1400u);  // the inner wait began 400 ms into the outer one
}

TEST_F(HandlersTest, ATickDuringTheWaitLoadsThatSlotAndItsBlockRunsInTheSamePress) {
  // The second slot's shown points ("12") also stand in the first slot's text.
  const auto [first, second] = TwoSlots();
  tree().WriteSlotFile(first, SaveText("1500", "12"));
  tree().WriteSlotFile(second, SaveText("800", "12") + "b=1\r\n");
  HeadlessWindow w;
  Load(w, first);
  const Control a = Control::kSlotBox1;
  const Control b = Control::kSlotBox2;
  w.Type(Control::kNewMoneyBox, "2000");
  w.Type(Control::kNewPointsBox, "30");
  w.PostClick(b, 500);
  w.Click(Control::kWriteButton);
  EXPECT_FALSE(w.IsChecked(a));
  EXPECT_TRUE(w.IsChecked(b));
  EXPECT_EQ(tree().ReadSlotFile(first), SaveText("2000", "30"));
  EXPECT_EQ(tree().ReadSlotFile(second), SaveText("2000", "30") + "b=1\r\n");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed(), Changed()}));
}

TEST_F(HandlersTest, ATickDuringTheWaitMakesTheFirstSlotLookForTheOthersPoints) {
  const auto [first, second] = TwoSlots();
  tree().WriteSlotFile(first, SaveText("1500", "12"));
  tree().WriteSlotFile(second, SaveText("800", "99"));
  HeadlessWindow w;
  Load(w, first);
  w.Type(Control::kNewMoneyBox, "2000");
  w.Type(Control::kNewPointsBox, "30");
  w.PostClick(Control::kSlotBox2, 500);
  w.Click(Control::kWriteButton);
  // "ability_point=99" is not in the first slot's text.
  EXPECT_EQ(tree().ReadSlotFile(first), SaveText("2000", "12"));
  EXPECT_EQ(tree().ReadSlotFile(second), SaveText("2000", "30"));
}

TEST_F(HandlersTest, ClosingTheWindowDuringTheWaitWritesNothing) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  Write(w, "2000", "30", [&] { w.PostClose(300); });
  EXPECT_TRUE(w.Destroyed());
  EXPECT_EQ(w.ExitCode(), 0);
  EXPECT_TRUE(w.Messages().empty());
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("1500", "12"));
}

// ---- A save is never harmed; a failure is never reported as success ---------------------------

TEST_F(HandlersTest, AFailedWriteSaysSoAndKeepsTheFile) {
  const Bytes file = SaveText("1500", "12");
  enum class Way { kReadOnly, kHeldOpen, kFolderDeleted };
  for (Way way : {Way::kReadOnly, Way::kHeldOpen, Way::kFolderDeleted}) {
    tree().WriteSlotFile("slot", file);
    HeadlessWindow w;
    Load(w, "slot");
    std::optional<test::HeldOpen> held;
    switch (way) {
      case Way::kReadOnly: test::MakeReadOnly(tree().SlotFile("slot"), true); break;
      case Way::kHeldOpen:
#ifdef _WIN32
        held.emplace(tree().SlotFile("slot"));
        ASSERT_TRUE(held->IsHeld());
        break;
#else
        continue;  // no sharing modes on this system
#endif
      case Way::kFolderDeleted: fs::remove_all(tree().SlotFile("slot").parent_path()); break;
    }
    Write(w, "2000", "30");
    EXPECT_EQ(w.Messages(), (std::vector<Text>{WriteFailed()})) << static_cast<int>(way);
    held.reset();
    if (way == Way::kFolderDeleted) {
      EXPECT_FALSE(fs::exists(tree().SlotFile("slot").parent_path()));
    } else {
      test::MakeReadOnly(tree().SlotFile("slot"), false);
      EXPECT_EQ(tree().ReadSlotFile("slot"), file) << static_cast<int>(way);
    }
  }
}

// Every file step of a press fails in turn, at its first, second, ... call: reading the file back,
// making the copy (the folder, the temporary file, writing, flushing, renaming it) and replacing
// the save. The save is then either as it was, with a refusal shown, or the new bytes with the
// copy of the old ones in place; no temporary file is left beside the save or the copies.
TEST_F(HandlersTest, EveryFailingFileStepLeavesTheSaveWholeAndIsReported) {
  using platform::faults::Call;
  const Bytes before = "\xEF\xBB\xBF" + SaveText("1500", "12");
  const Bytes after = "\xEF\xBB\xBF" + SaveText("2000", "30");
  int copyRefusals = 0;
  for (Call call : {Call::kOpen, Call::kStat, Call::kRead, Call::kWrite, Call::kFlushFile, Call::kClose,
                    Call::kRename, Call::kListFolder, Call::kMakeFolder, Call::kRemove}) {
    for (int n = 1;; ++n) {
      std::error_code ignored;
      fs::remove_all(tree().BackupsRoot(), ignored);
      tree().WriteSlotFile("slot", before);
      HeadlessWindow w;
      Load(w, "slot");
      w.Type(Control::kNewMoneyBox, "2000");
      w.Type(Control::kNewPointsBox, "30");
      platform::faults::Arm({call, n, test::kIoFailure});
      w.Click(Control::kWriteButton);
      const bool fired = platform::faults::Fired() > 0;
      platform::faults::Reset();
      const Bytes now = tree().ReadSlotFile("slot");
      const std::string where =
          "call " + std::to_string(static_cast<int>(call)) + ", n " + std::to_string(n);
      const std::vector<std::string> copies = tree().Copies("slot");
      for (const std::string& name : copies) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << where << ": " << name;
      }
      if (now == before) {
        ASSERT_EQ(w.Messages().size(), 1u) << where;
        EXPECT_TRUE(w.Messages()[0] == WriteFailed() || w.Messages()[0] == CannotBackUp()) << where;
        if (w.Messages()[0] == CannotBackUp()) {
          ++copyRefusals;
          EXPECT_TRUE(copies.empty()) << where;
        }
      } else {
        EXPECT_EQ(now, after) << where;
        EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed()})) << where;
        ASSERT_EQ(copies.size(), 1u) << where << ": the save changed without its copy in place";
        EXPECT_EQ(test::ReadBytes(tree().BackupFolder("slot") / copies[0]), before) << where;
      }
      EXPECT_EQ(test::Listing(tree().SlotFile("slot").parent_path()),
                std::vector<std::string>{"ini.txt"})
          << where << ": a temporary file was left behind";
      if (!fired) break;
    }
  }
  EXPECT_GT(copyRefusals, 0);
}

TEST_F(HandlersTest, NothingLoadedWritesNothing) {
  using platform::faults::Call;
  const Bytes file = SaveText("1500", "12");
  enum class Way { kNoFile, kEmptyFile, kUnreadableAtLoading };
  for (Way way : {Way::kNoFile, Way::kEmptyFile, Way::kUnreadableAtLoading}) {
    if (way == Way::kNoFile) tree().MakeSlot("slot");
    if (way == Way::kEmptyFile) tree().WriteSlotFile("slot", "");
    if (way == Way::kUnreadableAtLoading) tree().WriteSlotFile("slot", file);
    HeadlessWindow w;
    w.Click(Control::kFindSlotsButton);
    if (way == Way::kUnreadableAtLoading) platform::faults::Arm({Call::kOpen, 1, test::kHeldFile});
    w.Click(Control::kSlotBox1);
    platform::faults::Reset();
    ASSERT_TRUE(w.IsChecked(Control::kSlotBox1));
    ASSERT_EQ(w.GetContent(Control::kSaveTextBox), "");
    Write(w, "2000", "30");
    EXPECT_EQ(w.Messages(), (std::vector<Text>{NothingLoaded()})) << static_cast<int>(way);
    switch (way) {
      case Way::kNoFile: EXPECT_FALSE(fs::exists(tree().SlotFile("slot"))); break;
      case Way::kEmptyFile: EXPECT_EQ(tree().ReadSlotFile("slot"), ""); break;
      case Way::kUnreadableAtLoading: EXPECT_EQ(tree().ReadSlotFile("slot"), file); break;
    }
    fs::remove_all(tree().SlotFile("slot").parent_path());
  }
}

TEST_F(HandlersTest, ASaveThatCannotBeWrittenBackFaithfullyIsLeftAlone) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"emoji", SaveText("1500", "12") + "name=\xF0\x9F\x98\x80\r\n"},
      {"Hangul", SaveText("1500", "12") + "name=\xED\x95\x9C\r\n"},
      {"invalid UTF-8", SaveText("1500", "12") + "name=\xFF\xFE\r\n"},
      {"truncated sequence", SaveText("1500", "12") + "name=\xE4\xB8"},
      {"zero byte", SaveText("1500", "12") + std::string("x=\0y\r\n", 6)},
  };
  for (const Case& c : cases) {
    tree().WriteSlotFile("slot", c.file);
    HeadlessWindow w;
    Load(w, "slot");
    EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "1500\r\n") << c.name;
    Write(w, "2000", "30");
    EXPECT_EQ(w.Messages(), (std::vector<Text>{CannotKeep()})) << c.name;
    EXPECT_EQ(tree().ReadSlotFile("slot"), c.file) << c.name;
  }
}

TEST_F(HandlersTest, AnEmptyValueLeavesItsFieldAsItStands) {
  struct Case {
    const char* name;
    Bytes file;
    Text money;   // typed
    Text points;  // typed
    Bytes expected;
  };
  const Bytes noEx =
      "cashAmount=1500\r\ncash_increase_during_quarter=1\r\nability_point=12\r\nEX=16\r\n";
  const Bytes noMoneyEnd = "cashAmount=1500\r\nability_point=12\r\nEX=15\r\n";
  const Case cases[] = {
      {"money box left empty", SaveText("1500", "12"), "", "30", SaveText("1500", "30")},
      {"money typed as 0", SaveText("1500", "12"), "0", "30", SaveText("1500", "30")},
      {"points left empty", SaveText("1500", "12"), "2000", "", SaveText("2000", "12")},
      {"points typed as -0", SaveText("1500", "12"), "2000", "-0", SaveText("2000", "12")},
      // A field the save lacks asks for nothing while its box is left empty (or tidied to empty).
      {"no shown points, points left empty", noEx, "2000", "",
       Replaced(noEx, "cashAmount=1500\r\n", "cashAmount=2000\r\n")},
      {"no shown points, points typed as 0", noEx, "2000", "0",
       Replaced(noEx, "cashAmount=1500\r\n", "cashAmount=2000\r\n")},
      {"no shown money, money left empty", noMoneyEnd, "", "30",
       Replaced(noMoneyEnd, "ability_point=12\r\n", "ability_point=30\r\n")},
  };
  for (const Case& c : cases) {
    tree().WriteSlotFile("slot", c.file);
    HeadlessWindow w;
    Load(w, "slot");
    Write(w, c.money, c.points);
    EXPECT_EQ(tree().ReadSlotFile("slot"), c.expected) << c.name;
    EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed()})) << c.name;
  }
}

// A press that cannot write what the player typed writes nothing, makes no copy and says why:
// a value typed for a field the save lacks (its shown box is empty), or a shown value that runs
// over several lines (replacing it would delete the lines in between, other managers' data).
TEST_F(HandlersTest, APressThatCannotPutAValueInItsPlaceWritesNothing) {
  struct Case {
    const char* name;
    Bytes file;
    Text money, points;  // typed
    Text message;
  };
  const Bytes noEx =
      "cashAmount=1500\r\ncash_increase_during_quarter=1\r\nability_point=12\r\nEX=16\r\n";
  const Bytes noMoneyEnd = "cashAmount=1500\r\nability_point=12\r\nEX=15\r\n";
  const Bytes noPointsKey =
      "cashAmount=1500\r\ncash_increase_during_quarter=1\r\nAbility_point=12\r\nEX=15\r\n";
  // The first manager's EX is not 15: the points field runs on to the second manager's EX=15.
  const Bytes twoManagers =
      "cashAmount=1500\r\ncash_increase_during_quarter=1\r\n"
      "ability_point=7\r\nskill=3\r\nEX=14\r\nability_point=9\r\nEX=15\r\nnote=1\r\n";
  const Bytes moneyOverLines =
      "cashAmount=1500\r\nloan=20\r\ncash_increase_during_quarter=1\r\nability_point=12\r\n"
      "EX=15\r\n";
  const Case cases[] = {
      {"no points field, points typed", noEx, "2000", "30", NoPlaceForPoints()},
      {"no points field, only points typed", noEx, "", "30", NoPlaceForPoints()},
      {"no points key, points typed", noPointsKey, "2000", "30", NoPlaceForPoints()},
      {"no money field, money typed", noMoneyEnd, "2000", "30", NoPlaceForMoney()},
      {"no money field, only money typed", noMoneyEnd, "2000", "", NoPlaceForMoney()},
      {"neither field", "[Company]\r\nname=x\r\n", "2000", "30", NoPlaceForEither()},
      {"points over two managers", twoManagers, "2000", "30", UnexpectedLayout()},
      {"points over two managers, only points typed", twoManagers, "", "30", UnexpectedLayout()},
      {"money over two lines", moneyOverLines, "2000", "30", UnexpectedLayout()},
      {"money over two lines, only money typed", moneyOverLines, "2000", "", UnexpectedLayout()},
      {"a bare CR inside the money", SaveText("15\r00", "12"), "2000", "30", UnexpectedLayout()},
      {"LF lines, the money over two",
       "cashAmount=1500\nloan=20\ncash_increase_during_quarter=1\nability_point=12\nEX=15\n",
       "2000", "", UnexpectedLayout()},
  };
  for (const Case& c : cases) {
    ForgetSlotRecords();
    std::error_code ignored;
    fs::remove_all(tree().BackupsRoot(), ignored);
    tree().WriteSlotFile("slot", c.file);
    HeadlessWindow w;
    Load(w, "slot");
    Write(w, c.money, c.points);
    EXPECT_EQ(w.Messages(), std::vector<Text>{c.message}) << c.name;
    EXPECT_EQ(tree().ReadSlotFile("slot"), c.file) << c.name;
    EXPECT_TRUE(tree().Copies("slot").empty()) << c.name;
    EXPECT_FALSE(w.Destroyed()) << c.name;
  }
}

// The field over several lines is left alone when nothing is typed for it; the other field,
// which is one line, is written.
TEST_F(HandlersTest, AFieldOverSeveralLinesIsKeptWhenItsBoxIsLeftEmpty) {
  const Bytes twoManagers =
      "cashAmount=1500\r\ncash_increase_during_quarter=1\r\n"
      "ability_point=7\r\nskill=3\r\nEX=14\r\nability_point=9\r\nEX=15\r\n";
  tree().WriteSlotFile("slot", twoManagers);
  HeadlessWindow w;
  Load(w, "slot");
  EXPECT_EQ(w.GetContent(Control::kShownPointsBox), "7\r\nskill=3\r\nEX=14\r\nability_point=9\r\n");
  Write(w, "2000", "");
  EXPECT_EQ(w.Messages(), std::vector<Text>{Changed()});
  EXPECT_EQ(tree().ReadSlotFile("slot"),
            Replaced(twoManagers, "cashAmount=1500\r\n", "cashAmount=2000\r\n"));
}

// A tick during the wait shows another slot's points; a field that has no place then is refused
// just the same, before any copy.
TEST_F(HandlersTest, PointsThatLostTheirPlaceDuringTheWaitAreRefused) {
  const auto [first, second] = TwoSlots();
  tree().WriteSlotFile(first, SaveText("1500", "12"));
  const Bytes noEx =
      "cashAmount=800\r\ncash_increase_during_quarter=1\r\nability_point=5\r\nEX=16\r\n";
  tree().WriteSlotFile(second, noEx);
  HeadlessWindow w;
  Load(w, first);
  Write(w, "2000", "30", [&] { w.PostClick(Control::kSlotBox2, 300); });
  EXPECT_EQ(w.Messages(), (std::vector<Text>{NoPlaceForPoints(), NoPlaceForPoints()}));
  EXPECT_EQ(tree().ReadSlotFile(first), SaveText("1500", "12"));
  EXPECT_EQ(tree().ReadSlotFile(second), noEx);
  EXPECT_TRUE(tree().Copies(first).empty());
  EXPECT_TRUE(tree().Copies(second).empty());
}

// The game started after the editor: every press looks for it again, just before the copy and
// the write, and while it runs writes nothing and keeps the editor open.
TEST_F(HandlersTest, APressWhileTheGameRunsWritesNothing) {
  struct Case {
    const char* name;
    std::vector<Text> processes;
    bool refused;
  };
  const Case cases[] = {
      {"the game as named", {"explorer.exe", "Vexalia.exe"}, true},
      {"the game in capitals", {"VEXALIA.EXE"}, true},
      {"the game in small letters", {"vexalia.exe"}, true},
      {"only its launcher", {"VexaliaLauncher.exe", "Vexalia.exe.bak"}, false},
      {"no game", {}, false},
  };
  for (const Case& c : cases) {
    ForgetSlotRecords();
    std::error_code ignored;
    fs::remove_all(tree().BackupsRoot(), ignored);
    tree().WriteSlotFile("slot", SaveText("1500", "12"));
    g_processes.clear();
    HeadlessWindow w;
    Load(w, "slot");
    g_processes = c.processes;  // started after the editor and the tick
    Write(w, "2000", "30");
    EXPECT_FALSE(w.Destroyed()) << c.name;
    if (c.refused) {
      EXPECT_EQ(w.Messages(), std::vector<Text>{GameRunning()}) << c.name;
      EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("1500", "12")) << c.name;
      EXPECT_TRUE(tree().Copies("slot").empty()) << c.name;
      // The game ends; the same press now writes.
      g_processes.clear();
      w.Click(Control::kWriteButton);
      EXPECT_EQ(w.Messages(), (std::vector<Text>{GameRunning(), Changed()})) << c.name;
    } else {
      EXPECT_EQ(w.Messages(), std::vector<Text>{Changed()}) << c.name;
    }
    EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("2000", "30")) << c.name;
  }
}

TEST_F(HandlersTest, TheGameStartedDuringTheWaitIsFound) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  Write(w, "2000", "30", [&] { w.Post([] { g_processes = {"Vexalia.exe"}; }, 500); });
  EXPECT_EQ(w.Messages(), std::vector<Text>{GameRunning()});
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("1500", "12"));
  EXPECT_TRUE(tree().Copies("slot").empty());
  EXPECT_FALSE(w.Destroyed());
}

// ---- No exception leaves a handler -------------------------------------------------------------

bool RunOutOfMemory(const platform::ProcessVisitor&) { throw std::bad_alloc(); }

// The system runs out of memory in the middle of a press (here while it looks for the game, just
// before the copy): the press stops, the player is told, the save and the copies are as they
// were, and the window goes on taking presses.
TEST_F(HandlersTest, AHandlerThatThrowsIsStoppedAndTheWindowGoesOn) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  SetGameProcessWalker(&RunOutOfMemory);
  Write(w, "2000", "30");
  EXPECT_EQ(w.Messages(), std::vector<Text>{UnexpectedError()});
  EXPECT_FALSE(w.Destroyed());
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("1500", "12"));
  EXPECT_TRUE(tree().Copies("slot").empty());
  SetGameProcessWalker(&WalkTestProcesses);
  w.Click(Control::kWriteButton);
  EXPECT_EQ(w.Messages(), (std::vector<Text>{UnexpectedError(), Changed()}));
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("2000", "30"));
}

// Every handler, whatever it throws that is a std::exception; a handler nested in another's wait
// is stopped alone and the outer one goes on.
TEST_F(HandlersTest, WhatAnyHandlerThrowsStaysInsideIt) {
  static int runs = 0;
  runs = 0;
  const HandlerLookup throwing = [](EventSource source, Event event) -> Handler {
    if (source == Control::kFindSlotsButton && event == Event::kClicked) {
      return [](Window&) {
        ++runs;
        throw std::length_error("too long");
      };
    }
    return FindHandler(source, event);
  };
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w(throwing);
  w.SetCaption(Control::kSlotBox1, "slot");
  w.SetEnabled(Control::kSlotBox1, true);
  w.Click(Control::kSlotBox1);
  w.Click(Control::kFindSlotsButton);
  EXPECT_EQ(w.Messages(), std::vector<Text>{UnexpectedError()});
  Write(w, "2000", "30", [&] { w.PostClick(Control::kFindSlotsButton, 300); });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(w.Messages(), (std::vector<Text>{UnexpectedError(), UnexpectedError(), Changed()}));
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("2000", "30"));
  EXPECT_FALSE(w.Destroyed());
}

TEST_F(HandlersTest, AListingDuringTheWaitCannotSendTheTextToAnotherSlot) {
  const auto [first, second] = TwoSlots();
  tree().WriteSlotFile(first, SaveText("1500", "12"));
  tree().WriteSlotFile(second, SaveText("800", "5"));
  HeadlessWindow w;
  Load(w, first);
  // During the wait the loaded slot's folder goes, and 查找公司名 names slot box 1 after the other.
  Write(w, "2000", "30", [&] {
    w.Post([&] { fs::remove_all(tree().Root() / test::FsPath(first)); }, 200);
    w.PostClick(Control::kFindSlotsButton, 300);
  });
  EXPECT_EQ(w.GetCaption(Control::kSlotBox1), second);
  EXPECT_FALSE(w.IsChecked(Control::kSlotBox1));
  EXPECT_EQ(tree().ReadSlotFile(second), SaveText("800", "5"));
  EXPECT_FALSE(fs::exists(tree().Root() / test::FsPath(first)));
  EXPECT_EQ(w.Messages(), (std::vector<Text>{WriteFailed()}));
}

TEST_F(HandlersTest, APressNestedForAnotherSlotLeavesItsTextOutOfThisOne) {
  const auto [first, second] = TwoSlots();
  tree().WriteSlotFile(first, SaveText("1500", "12"));
  tree().WriteSlotFile(second, SaveText("800", "5") + "only_in_b=1\r\n");
  HeadlessWindow w;
  Load(w, first);
  w.Type(Control::kNewMoneyBox, "2000");
  w.Type(Control::kNewPointsBox, "30");
  // During the first wait: tick the second slot (which loads it), then press again; that press
  // patches and writes the second slot and leaves its text in the patch box.
  w.PostClick(Control::kSlotBox2, 200);
  w.PostClick(Control::kWriteButton, 300);
  w.Click(Control::kWriteButton);
  // The first slot keeps its own text, with its money written ("ability_point=5" is what the
  // points box shows by then); the second is written by the nested press and by its own block.
  EXPECT_EQ(tree().ReadSlotFile(first), SaveText("2000", "12"));
  EXPECT_EQ(tree().ReadSlotFile(second), SaveText("2000", "30") + "only_in_b=1\r\n");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed(), Changed(), Changed()}));
}

// ---- A copy before each overwrite -------------------------------------------------------------

// The bytes of each copy of a slot, oldest first (the names sort by time; takes of one second are
// put in order here).
std::vector<Bytes> CopiesOf(SaveTree& tree, const Text& slot) {
  std::vector<std::string> names = tree.Copies(slot);
  std::vector<std::pair<CopyOrder, std::string>> ordered;
  for (const std::string& name : names) {
    const std::optional<CopyOrder> order = OrderOfCopy(name);
    EXPECT_TRUE(order.has_value()) << name << " is no copy's name";
    if (order) ordered.emplace_back(*order, name);
  }
  std::sort(ordered.begin(), ordered.end());
  std::vector<Bytes> copies;
  for (const auto& entry : ordered)
    copies.push_back(test::ReadBytes(tree.BackupFolder(slot) / entry.second));
  return copies;
}

TEST_F(HandlersTest, APressKeepsOneCopyOfTheFileAsItWasBeforeIt) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"fixture", test::FixtureSave()},
      {"byte-order mark", "\xEF\xBB\xBF" + SaveText("1500", "12")},
  };
  for (const auto& c : cases) {
    std::error_code ignored;
    fs::remove_all(tree().BackupsRoot(), ignored);
    ForgetSlotRecords();
    tree().WriteSlotFile("slot", c.file);
    HeadlessWindow w;
    Load(w, "slot");
    Write(w, "2000", "30");
    EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed()})) << c.name;
    EXPECT_EQ(CopiesOf(tree(), "slot"), std::vector<Bytes>{c.file}) << c.name;
    EXPECT_NE(tree().ReadSlotFile("slot"), c.file) << c.name;
    // The copies live apart from the save root: no new slot appears.
    EXPECT_EQ(Listed(), TextArray{"slot"}) << c.name;
  }
}

TEST_F(HandlersTest, TheFirstCopyAndTheTwentyNewestRemain) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  // Each press writes over what the one before wrote (the shown money stays "1500": the points
  // carry the change).
  for (int i = 1; i <= 25; ++i) Write(w, "2000", std::to_string(i));
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("2000", "25"));
  const std::vector<Bytes> copies = CopiesOf(tree(), "slot");
  ASSERT_EQ(copies.size(), 21u);
  EXPECT_EQ(copies[0], SaveText("1500", "12"));  // the save before the first edit
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(copies[k], SaveText("2000", std::to_string(k + 4))) << k;  // before presses 6..25
  }
}

TEST_F(HandlersTest, ThreePressesWithTheSameValuesKeepTwoCopies) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  for (int i = 0; i < 3; ++i) Write(w, "2000", "30");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed(), Changed(), Changed()}));
  EXPECT_EQ(CopiesOf(tree(), "slot"),
            (std::vector<Bytes>{SaveText("1500", "12"), SaveText("2000", "30")}));
}

TEST_F(HandlersTest, NoCopyNoWrite) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  // A file stands where the folder of every slot's copies would be made.
  fs::create_directories(tree().BackupsRoot().parent_path());
  test::WriteBytes(tree().BackupsRoot(), "not a folder");
  HeadlessWindow w;
  Load(w, "slot");
  Write(w, "2000", "30");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{CannotBackUp()}));
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("1500", "12"));
  EXPECT_EQ(test::ReadBytes(tree().BackupsRoot()), "not a folder");
#ifndef _WIN32
  // No local application data folder at all.
  fs::remove(tree().BackupsRoot());
  platform::SetLocalAppDataFolder("");
  Write(w, "2000", "30");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{CannotBackUp(), CannotBackUp()}));
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("1500", "12"));
#endif
}

TEST_F(HandlersTest, AChineseSlotNameGetsItsCopyFolderByTheSameName) {
  const Text name = Utf8ToGbk("星河重工 第二");
  tree().WriteSlotFile(name, SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, name);
  Write(w, "2000", "30");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed()}));
  EXPECT_EQ(test::Listing(tree().BackupFolder(name).parent_path()),
            std::vector<std::string>{test::FsPath(name).string()});
  EXPECT_EQ(CopiesOf(tree(), name), std::vector<Bytes>{SaveText("1500", "12")});
}

// The copy is filed under the name the slot box had when the press began: a caption changed
// during the wait (a listing of other folders) neither moves it nor leaves the slot without one.
TEST_F(HandlersTest, TheCopyIsFiledUnderTheSlotNameTakenAtThePress) {
  tree().WriteSlotFile("a", SaveText("1500", "12"));
  tree().MakeSlot("other");
  HeadlessWindow w;
  Load(w, "a");
  const Control box = BoxOf(w, "a");
  Write(w, "2000", "30", [&] { w.Post([&] { w.SetCaption(box, "other"); }, 300); });
  EXPECT_EQ(w.Messages(), std::vector<Text>{Changed()});
  EXPECT_EQ(tree().ReadSlotFile("a"), SaveText("2000", "30"));
  EXPECT_EQ(CopiesOf(tree(), "a"), std::vector<Bytes>{SaveText("1500", "12")});
  EXPECT_TRUE(tree().Copies("other").empty());
}

// ---- No write over a save that changed after it was loaded ------------------------------------

TEST_F(HandlersTest, ASaveChangedAfterTheTickIsRefusedUntilTickedAgain) {
  const Bytes game = SaveText("1600", "13") + "quarter=2\r\n";
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  tree().WriteSlotFile("slot", game);  // the game saves
  Write(w, "2000", "30");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{ChangedSinceLoad()}));
  EXPECT_EQ(tree().ReadSlotFile("slot"), game);
  EXPECT_TRUE(tree().Copies("slot").empty());

  // Ticked again: loaded anew, and the press writes from the game's bytes.
  w.Click(Control::kSlotBox1);
  w.Click(Control::kSlotBox1);
  Write(w, "2000", "30");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{ChangedSinceLoad(), Changed()}));
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("2000", "30") + "quarter=2\r\n");
  EXPECT_EQ(CopiesOf(tree(), "slot"), std::vector<Bytes>{game});
}

TEST_F(HandlersTest, OnlyTheEditorsOwnWriteMayStandInPlaceOfTheLoadedBytes) {
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  HeadlessWindow w;
  Load(w, "slot");
  Write(w, "2000", "30");
  Write(w, "2500", "31");  // over the editor's own first write: goes on
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("2500", "31"));
  tree().WriteSlotFile("slot", SaveText("2500", "32"));  // then the game saves
  Write(w, "2600", "33");
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("2500", "32"));
  // The game put back the bytes loaded at the tick: after a write, the loaded text is what the
  // editor wrote, so those bytes are a change behind its back like any other.
  tree().WriteSlotFile("slot", SaveText("1500", "12"));
  Write(w, "2700", "34");
  EXPECT_EQ(tree().ReadSlotFile("slot"), SaveText("1500", "12"));
  EXPECT_EQ(w.Messages(),
            (std::vector<Text>{Changed(), Changed(), ChangedSinceLoad(), ChangedSinceLoad()}));
}

// Nested cases: what runs during the one-second wait of a press.
TEST_F(HandlersTest, ASaveChangedDuringTheWaitIsRefused) {
  const Bytes game = SaveText("1600", "13");
  struct Case {
    const char* name;
    std::function<void(HeadlessWindow&)> during;
    std::vector<Text> messages;
  };
  auto gameSaves = [&] { tree().WriteSlotFile("slot", game); };
  const Case cases[] = {
      {"the game saves", [&](HeadlessWindow& w) { w.Post(gameSaves, 300); }, {ChangedSinceLoad()}},
      // Ticking the slot again loads the game's bytes, but this press's text was loaded before.
      {"the game saves, the slot is ticked again",
       [&](HeadlessWindow& w) {
         w.Post(gameSaves, 200);
         w.PostClick(Control::kSlotBox1, 300);
         w.PostClick(Control::kSlotBox1, 400);
       },
       {ChangedSinceLoad()}},
      // A second press inside the wait finds the game's bytes in its own wait; so does the first.
      {"a second press, the game saves in its wait",
       [&](HeadlessWindow& w) {
         w.PostClick(Control::kWriteButton, 200);
         w.Post(gameSaves, 900);
       },
       {ChangedSinceLoad(), ChangedSinceLoad()}},
  };
  for (const Case& c : cases) {
    ForgetSlotRecords();
    tree().WriteSlotFile("slot", SaveText("1500", "12"));
    HeadlessWindow w;
    Load(w, "slot");
    Write(w, "2000", "30", [&] { c.during(w); });
    EXPECT_EQ(w.Messages(), c.messages) << c.name;
    EXPECT_EQ(tree().ReadSlotFile("slot"), game) << c.name;
    EXPECT_TRUE(tree().Copies("slot").empty()) << c.name;
  }
}

// ---- The file written is the file listed -------------------------------------------------------

// Windows drops a trailing dot from a folder name in a plain path: "Nova." would be read and
// written through "Nova". Ticking "Nova." and pressing changes only its own file.
TEST_F(HandlersTest, AFolderNamedWithATrailingDotIsNotItsTwin) {
  tree().MakeRoot();
  ASSERT_TRUE(test::MakeExactFolder(tree().Root() / "Nova."));
  ASSERT_TRUE(test::MakeExactFolder(tree().Root() / "Nova"));
  // std::filesystem cannot remove them by their names: they go first.
  struct Remove {
    std::vector<fs::path> folders;
    ~Remove() {
      for (const fs::path& folder : folders) test::RemoveExactFolder(folder);
    }
  } removeFirst{{tree().Root() / "Nova.", tree().BackupFolder("Nova.")}};
  test::WriteBytes(test::ExactPath(tree().Root() / "Nova." / "ini.txt"), SaveText("1500", "12"));
  test::WriteBytes(test::ExactPath(tree().Root() / "Nova" / "ini.txt"), SaveText("800", "5"));
  HeadlessWindow w;
  Load(w, "Nova.");
  EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "1500\r\n");
  Write(w, "2000", "30");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed()}));
  EXPECT_EQ(test::ReadBytes(test::ExactPath(tree().Root() / "Nova." / "ini.txt")),
            SaveText("2000", "30"));
  EXPECT_EQ(test::ReadBytes(test::ExactPath(tree().Root() / "Nova" / "ini.txt")),
            SaveText("800", "5"));
  // The copy is in the copy folder of "Nova.", not of "Nova".
  const std::vector<std::string> copies = test::Listing(tree().BackupFolder("Nova."));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(test::ReadBytes(test::ExactPath(tree().BackupFolder("Nova.") / copies[0])),
            SaveText("1500", "12"));
  EXPECT_TRUE(test::Listing(tree().BackupFolder("Nova")).empty());
}

// Slot "Nova" listed, then its folder gone and "nova" (another slot, made on the Linux side where
// the game's prefix lives) there instead: Windows, Wine and Proton find nova's folder for "Nova".
// A tick of Nova's box loads nothing and a press on it writes nothing, so nova's save never
// shows under Nova's name nor takes Nova's values, and no copy is filed under the wrong slot.
TEST_F(HandlersTest, ASlotIsLoadedAndWrittenOnlyThroughItsExactFolderName) {
  const Bytes novas = SaveText("1500", "12");
  const struct {
    const char* what;
    bool tickFirst;  // ticked while Nova's folder was there (the press then meets nova's bytes)
    std::string_view message;
  } cases[] = {
      {"ticked after the change", false, kNothingLoadedMessage},
      {"ticked before the change", true, kWriteFailedMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove_all(tree().Root(), ignored);
    fs::remove_all(tree().BackupsRoot(), ignored);
    ForgetSlotRecords();
    tree().WriteSlotFile("Nova", novas);  // the same bytes as nova's: the load's record knows them
    HeadlessWindow w;
    w.Click(Control::kFindSlotsButton);
    if (c.tickFirst) w.Click(Control::kSlotBox1);
    fs::remove_all(tree().Root() / "Nova");
    tree().WriteSlotFile("nova", novas);
    if (!c.tickFirst) {
      w.Click(Control::kSlotBox1);
      EXPECT_EQ(w.GetContent(Control::kShownMoneyBox), "");
    }
    Write(w, "2000", "30");
    EXPECT_EQ(w.Messages(), std::vector<Text>{Message(c.message)});
    EXPECT_EQ(tree().ReadSlotFile("nova"), novas);
    EXPECT_TRUE(tree().Copies("nova").empty());
    EXPECT_TRUE(tree().Copies("Nova").empty());
  }
}

// A slot file that is a link into a synced folder: still a link after the press, the file it
// leads to holds the new bytes, the copy holds that file's old bytes, and no temporary file is
// left beside either.
TEST_F(HandlersTest, ALinkedSlotFileStaysALink) {
  const fs::path synced = tree().Root().parent_path() / "synced";
  fs::create_directories(synced);
  test::WriteBytes(synced / "ini.txt", SaveText("1500", "12"));
  tree().MakeSlot("linked");
  std::error_code error;
  fs::create_symlink(synced / "ini.txt", tree().SlotFile("linked"), error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  HeadlessWindow w;
  Load(w, "linked");
  Write(w, "2000", "30");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{Changed()}));
  EXPECT_TRUE(fs::is_symlink(tree().SlotFile("linked")));
  EXPECT_EQ(test::ReadBytes(synced / "ini.txt"), SaveText("2000", "30"));
  EXPECT_EQ(test::Listing(synced), std::vector<std::string>{"ini.txt"});
  EXPECT_EQ(test::Listing(tree().SlotFile("linked").parent_path()),
            std::vector<std::string>{"ini.txt"});
  EXPECT_EQ(CopiesOf(tree(), "linked"), std::vector<Bytes>{SaveText("1500", "12")});
}

}  // namespace
}  // namespace zt
