// End-to-end tests of finding, loading and writing save slots: start the real editor in the
// disposable Wine prefix, make slot folders in that prefix's save root, drive the editor with
// posted messages, and check the captions, the message boxes, the files and the exit codes.
//
//   zt_e2e_saves EDITOR.exe FIXTURE REPORT.txt [--user-only]
//
// FIXTURE is tests/data/ini.txt, a save that looks like the game's (money 1500, points 12).
//
// The save root is the one the editor uses: C:\Users\<logon name>\AppData\...; Wine takes the logon
// name from USER, so scripts/e2e-saves runs this program a second time under a Chinese name
// (--user-only: just the scenario that needs it). Runs only where drive C: holds the sandbox
// marker, so that it never touches a player's own saves.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/messages.h"
#include "shell/control_table.h"
#include "tests/e2e/driver.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace zt::e2e;
using zt::Control;

// ---- Files -----------------------------------------------------------------------------------

using zt::test::ReadBytes;
using zt::test::Replaced;
using zt::test::WriteBytes;

// Compares a file's bytes; a difference is shown from its first byte on.
bool CheckBytes(const std::string& actual, const std::string& expected, const std::string& what) {
  if (actual == expected) return Check(true, what);
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return Check(false, what + ": " + std::to_string(actual.size()) + " bytes, expected " +
                          std::to_string(expected.size()) + "; first difference at byte " +
                          std::to_string(at) + ": " + Show(actual.substr(at, 40)) + " against " +
                          Show(expected.substr(at, 40)));
}

// The bytes of each copy of a slot, in the order of their names.
std::vector<std::string> Copies(const std::wstring& slot) {
  std::vector<std::string> copies;
  std::error_code ignored;
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(BackupsRoot() / slot, ignored))
    names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  for (const fs::path& name : names) {
    const std::wstring file = name.filename().wstring();
    Check(
        file.rfind(L"ini-", 0) == 0 && file.size() >= 23 && file.substr(file.size() - 4) == L".txt",
        "a copy named ini-YYYYMMDD-HHMMSS.txt: " + Utf8(file));
    copies.push_back(ReadBytes(name));
  }
  return copies;
}

void RemoveRoot() {
  std::error_code ignored;
  fs::remove_all(BackupsRoot().parent_path(), ignored);
  if (fs::exists(SaveRoot(), ignored)) {
    for (const auto& entry : fs::recursive_directory_iterator(SaveRoot(), ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
  fs::remove_all(SaveRoot(), ignored);
}

// A save root with exactly these slot folders.
void MakeSlots(const std::vector<std::wstring>& names) {
  RemoveRoot();
  fs::create_directories(SaveRoot());
  for (const std::wstring& name : names) fs::create_directories(SaveRoot() / name);
}

// The slot folders in the order the system lists them: what the slot boxes must show.
std::vector<std::wstring> Listed() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((SaveRoot() / L"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != L'.') {
      names.push_back(found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// A save's bytes after a press: "cashAmount=" + the shown money and "ability_point=" + the shown
// points (UTF-8) replaced by the keys with the new values and CR LF.
std::string Patched(const std::string& file, const std::string& shownMoney,
                    const std::string& shownPoints, const std::string& money,
                    const std::string& points) {
  return Replaced(Replaced(file, "cashAmount=" + shownMoney, "cashAmount=" + money + "\r\n"),
                  "ability_point=" + shownPoints, "ability_point=" + points + "\r\n");
}

// ---- The editor ------------------------------------------------------------------------------

const std::wstring kNoSuchSave = L"没有该存档";
const std::wstring kTooMany = Wide(zt::kTooManySlotsMessage);
const std::wstring kChanged = Wide(zt::kChangedMessage);
const std::wstring kWriteFailed = Wide(zt::kWriteFailedMessage);
const std::wstring kChangedSinceLoad = Wide(zt::kChangedSinceLoadMessage);
const std::wstring kGameRunning = Wide(zt::kGameRunningMessage);
const std::wstring kNoPlaceForPoints = Wide(zt::kNoPlaceForPointsMessage);
const std::wstring kUnexpectedLayout = Wide(zt::kUnexpectedLayoutMessage);

// The running editor and its window.
class Editor {
 public:
  Editor(const std::wstring& exe) {
    if (child_.Start(exe)) main_ = WaitForShownWindow(20000);
  }

  bool Shown() const { return main_ != nullptr; }

  HWND Get(Control c) const { return ControlWindow(main_, c); }
  std::wstring Text(Control c) const { return TextOf(Get(c)); }
  bool Checked(Control c) const {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(Get(c), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
    return state == BST_CHECKED;
  }
  bool Enabled(Control c) const { return IsWindowEnabled(Get(c)) != FALSE; }

  // A click that opens no message box: returns once the handler has run.
  void Click(Control c) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(Get(c), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 20000, &ignored);
  }
  // A click whose handler may wait or open a message box.
  void PostClick(Control c) const { PostMessageW(Get(c), BM_CLICK, 0, 0); }
  // Puts a value into a box as a paste would.
  void Type(Control c, const std::wstring& text) const { SetText(Get(c), text); }
  void Close() const { PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0); }

  // The open message box titled "信息：", or nullptr. A box already answered with OK but not yet
  // gone does not count: two boxes can follow each other.
  HWND MessageBox() const { return FindMessageBox(child_.id(), BoxState::kShown); }
  // Waits for a message box, checks its text and presses OK; `before` looks around first.
  bool ExpectMessage(const std::wstring& text, const std::function<void()>& before = {}) const {
    HWND box = nullptr;
    WaitFor([&] { return (box = MessageBox()) != nullptr; }, 20000);
    if (!Check(box != nullptr, "a message box " + Utf8(text))) return false;
    CheckText(MessageOf(box), text, "the message");
    if (before) before();
    PressOk(box);
    WaitFor([&] { return !IsWindow(box); }, 10000);
    return true;
  }
  void ExpectNoMessage() const {
    Sleep(200);
    Check(MessageBox() == nullptr, "no message box");
  }
  long WaitExit(DWORD timeoutMs) const { return child_.WaitExit(timeoutMs); }
  // Closes the window and checks the exit code.
  void CloseAndCheckExit() const {
    Close();
    const long code = WaitExit(10000);
    Check(code == 0, "exit code 0 after closing, got " + std::to_string(code));
  }

 private:
  Child child_;
  HWND main_ = nullptr;
};

constexpr Control kBoxes[] = {Control::kSlotBox1, Control::kSlotBox2, Control::kSlotBox3,
                              Control::kSlotBox4};

std::wstring g_editor;
std::string g_fixture;  // tests/data/ini.txt

std::string FixturePatched() { return Patched(g_fixture, "1500\r\n", "12\r\n", "2000", "30"); }

// The slot file holds exactly `bytes` and nothing else lies in its folder (no temporary file).
void CheckUntouched(const std::wstring& slot, const std::string& bytes) {
  SetFileAttributesW(SlotFile(slot).c_str(), FILE_ATTRIBUTE_NORMAL);
  CheckBytes(ReadBytes(SlotFile(slot)), bytes, "the file as it was");
  Check(std::distance(fs::directory_iterator(SaveRoot() / slot), fs::directory_iterator()) == 1,
        "nothing but ini.txt in the slot folder");
}

// Starts the editor for a scenario; false (and a failure) when it does not come up.
#define START_EDITOR(name) \
  Editor name(g_editor);   \
  if (!Check(name.Shown(), "the editor's window is shown")) return

void ExpectCaptions(const Editor& e, const std::vector<std::wstring>& names, const char* when) {
  for (size_t k = 0; k < 4; ++k) {
    const bool named = k < names.size();
    CheckText(e.Text(kBoxes[k]), named ? names[k] : kNoSuchSave,
              std::string(when) + ": caption of slot box " + std::to_string(k + 1));
    Check(e.Enabled(kBoxes[k]) == named, std::string(when) + ": slot box " + std::to_string(k + 1) +
                                             (named ? " enabled" : " disabled"));
  }
}

// ---- Scenarios: finding slots ----------------------------------------------------------------

void NoSlots() {
  for (int setup = 0; setup < 2; ++setup) {
    g_scenario = setup == 0 ? "no save root" : "a save root with only files";
    RemoveRoot();
    if (setup == 1) {
      fs::create_directories(SaveRoot());
      WriteBytes(SaveRoot() / L"ini.txt", "x");
    }
    START_EDITOR(e);
    e.Click(Control::kFindSlotsButton);
    e.ExpectNoMessage();
    ExpectCaptions(e, {}, "after 查找公司名");
    e.CloseAndCheckExit();
  }
}

void OneAndFourSlots() {
  struct Case {
    const char* name;
    std::vector<std::wstring> slots;
    bool hideOne;
  };
  const Case cases[] = {
      {"one slot", {L"公司A"}, false},
      {"four slots and a folder .cache", {L"Alpha", L"星河重工", L"b c", L".cache", L"d.1"}, false},
      {"four slots, one hidden", {L"one", L"two", L"three", L"hidden"}, true},
  };
  for (const Case& c : cases) {
    g_scenario = c.name;
    MakeSlots(c.slots);
    if (c.hideOne) SetFileAttributesW((SaveRoot() / L"hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    const std::vector<std::wstring> listed = Listed();
    Check(listed.size() == (c.slots.size() == 1 ? 1u : 4u), "the system lists the slot folders");
    START_EDITOR(e);
    e.Click(Control::kFindSlotsButton);
    e.ExpectNoMessage();
    ExpectCaptions(e, listed, "after 查找公司名");
    e.CloseAndCheckExit();
  }
}

void FiveSlots() {
  g_scenario = "five slots";
  MakeSlots({L"a", L"b", L"c", L"d", L"e"});
  START_EDITOR(e);
  e.PostClick(Control::kFindSlotsButton);
  e.ExpectMessage(kTooMany, [&] { ExpectCaptions(e, {}, "while the message is open"); });
  const long code = e.WaitExit(10000);
  Check(code == 0, "the program ends with exit code 0 after OK, got " + std::to_string(code));
}

void ListingAgain() {
  g_scenario = "listing again after a folder was deleted, then added";
  MakeSlots({L"a", L"b", L"c"});
  START_EDITOR(e);
  e.Click(Control::kFindSlotsButton);
  const std::vector<std::wstring> before = Listed();
  fs::remove_all(SaveRoot() / before[1]);
  e.Click(Control::kFindSlotsButton);
  const std::vector<std::wstring> after = Listed();
  ExpectCaptions(e, {after[0], after[1], before[2]}, "after a folder was deleted");
  fs::create_directories(SaveRoot() / L"新的");
  e.Click(Control::kFindSlotsButton);
  ExpectCaptions(e, Listed(), "after a folder was added");
  e.ExpectNoMessage();
  e.CloseAndCheckExit();
}

// ---- Scenarios: loading and writing ----------------------------------------------------------

// One slot holding `file`, listed and ticked; the shown values are checked.
bool LoadOne(const Editor& e, const std::wstring& slot, const std::wstring& money,
             const std::wstring& points) {
  e.Click(Control::kFindSlotsButton);
  if (!CheckText(e.Text(Control::kSlotBox1), slot, "slot box 1 names the slot")) return false;
  e.Click(Control::kSlotBox1);
  Check(e.Checked(Control::kSlotBox1), "slot box 1 is ticked");
  CheckText(e.Text(Control::kShownMoneyBox), money, "the money shown");
  CheckText(e.Text(Control::kShownPointsBox), points, "the points shown");
  return true;
}

void Press(const Editor& e, const std::wstring& money, const std::wstring& points) {
  e.Type(Control::kNewMoneyBox, money);
  e.Type(Control::kNewPointsBox, points);
  e.PostClick(Control::kWriteButton);
}

// A press with 2000 and 30; returns 300 ms into the press's wait of one second.
void PressIntoTheWait(const Editor& e) {
  Press(e, L"2000", L"30");
  Sleep(300);
}

// A save root with one slot holding the fixture, and the editor started with that slot listed,
// ticked and loaded; then `then` goes on with the editor. False (and a failure) when the window or
// the slot did not come up.
bool WithFixtureLoaded(const std::wstring& slot, const std::function<void(const Editor&)>& then) {
  MakeSlots({slot});
  WriteBytes(SlotFile(slot), g_fixture);
  Editor e(g_editor);
  if (!Check(e.Shown(), "the editor's window is shown")) return false;
  if (!LoadOne(e, slot, L"1500\r\n", L"12\r\n")) return false;
  then(e);
  return true;
}

void SlotWithoutFile() {
  g_scenario = "a slot without ini.txt";
  MakeSlots({L"空"});
  START_EDITOR(e);
  LoadOne(e, L"空", L"", L"");
  e.ExpectNoMessage();
  Check(!fs::exists(SlotFile(L"空")), "no ini.txt was made");
  e.CloseAndCheckExit();
}

void LoadAndWrite() {
  struct Case {
    const char* name;
    std::string file;
    std::wstring money, points;  // as shown
  };
  const Case cases[] = {
      {"load and write the fixture (CR LF, Chinese text)", g_fixture, L"1500\r\n", L"12\r\n"},
      {"load and write a save with LF lines and Chinese text",
       "名字=星河\ncashAmount=800\ncash_increase_during_quarter=3\r\nability_point=5\nEX=15\n尾="
       "完\n",
       L"800\n", L"5\n"},
  };
  for (const Case& c : cases) {
    g_scenario = c.name;
    MakeSlots({L"存档一"});
    WriteBytes(SlotFile(L"存档一"), c.file);
    START_EDITOR(e);
    if (!LoadOne(e, L"存档一", c.money, c.points)) return;
    const ULONGLONG start = GetTickCount64();
    Press(e, L"2000", L"30");
    e.ExpectMessage(kChanged);
    Check(GetTickCount64() - start >= 1000, "the press took at least one second");
    CheckBytes(ReadBytes(SlotFile(L"存档一")),
               Patched(c.file, Utf8(c.money), Utf8(c.points), "2000", "30"),
               "the file after the press");

    // Two presses with different values: the second press's values are in the file.
    Press(e, L"-5", L"44");
    e.ExpectMessage(kChanged);
    CheckBytes(ReadBytes(SlotFile(L"存档一")),
               Patched(c.file, Utf8(c.money), Utf8(c.points), "-5", "44"),
               "the file after a second press");
    e.CloseAndCheckExit();
  }
}

void SecondPressDuringTheWait() {
  g_scenario = "a second press during the wait";
  WithFixtureLoaded(L"slot", [](const Editor& e) {
    PressIntoTheWait(e);
    e.PostClick(Control::kWriteButton);
    // The inner press confirms first, with the file written; then the outer one.
    e.ExpectMessage(kChanged, [&] {
      CheckBytes(ReadBytes(SlotFile(L"slot")), FixturePatched(),
                 "the file at the first confirmation");
    });
    e.ExpectMessage(kChanged);
    CheckBytes(ReadBytes(SlotFile(L"slot")), FixturePatched(), "the file at the end");
    e.CloseAndCheckExit();
  });
}

void TickDuringTheWait() {
  g_scenario = "a tick of another slot during the wait";
  MakeSlots({L"a", L"b"});
  const std::vector<std::wstring> listed = Listed();
  const std::string first =
      "cashAmount=1500\r\ncash_increase_during_quarter\r\nability_point=12\r\nEX=15\r\n";
  const std::string second =
      "cashAmount=800\r\ncash_increase_during_quarter\r\nability_point=12\r\nEX=15\r\nb=1\r\n";
  WriteBytes(SlotFile(listed[0]), first);
  WriteBytes(SlotFile(listed[1]), second);
  START_EDITOR(e);
  if (!LoadOne(e, listed[0], L"1500\r\n", L"12\r\n")) return;
  PressIntoTheWait(e);
  e.PostClick(Control::kSlotBox2);
  e.ExpectMessage(kChanged);
  e.ExpectMessage(kChanged);
  Check(!e.Checked(Control::kSlotBox1) && e.Checked(Control::kSlotBox2),
        "slot box 2 is the ticked one");
  CheckBytes(ReadBytes(SlotFile(listed[0])),
             "cashAmount=2000\r\ncash_increase_during_quarter\r\nability_point=30\r\nEX=15\r\n",
             "the first slot");
  CheckBytes(
      ReadBytes(SlotFile(listed[1])),
      "cashAmount=2000\r\ncash_increase_during_quarter\r\nability_point=30\r\nEX=15\r\nb=1\r\n",
      "the second slot, written by its own block");
  e.ExpectNoMessage();
  e.CloseAndCheckExit();
}

void FailedWrites() {
  enum class Way { kReadOnly, kHeldOpen, kFolderDeleted };
  const struct {
    Way way;
    const char* name;
  } cases[] = {{Way::kReadOnly, "a read-only ini.txt"},
               {Way::kHeldOpen, "ini.txt held open without sharing by another program"},
               {Way::kFolderDeleted, "the slot folder deleted after loading"}};
  for (const auto& c : cases) {
    g_scenario = c.name;
    const bool loaded = WithFixtureLoaded(L"slot", [&](const Editor& e) {
      HANDLE held = INVALID_HANDLE_VALUE;
      switch (c.way) {
        case Way::kReadOnly:
          SetFileAttributesW(SlotFile(L"slot").c_str(), FILE_ATTRIBUTE_READONLY);
          break;
        case Way::kHeldOpen:
          held = CreateFileW(SlotFile(L"slot").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
          Check(held != INVALID_HANDLE_VALUE, "the slot file is held open");
          break;
        case Way::kFolderDeleted: fs::remove_all(SaveRoot() / L"slot"); break;
      }
      Press(e, L"2000", L"30");
      e.ExpectMessage(kWriteFailed);
      if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
      if (c.way == Way::kFolderDeleted) {
        Check(!fs::exists(SaveRoot() / L"slot"), "no slot folder was made");
      } else {
        CheckUntouched(L"slot", g_fixture);
      }
      e.CloseAndCheckExit();
    });
    if (!loaded) return;
  }
}

void CloseDuringTheWait() {
  g_scenario = "closing the window during the wait";
  WithFixtureLoaded(L"slot", [](const Editor& e) {
    PressIntoTheWait(e);
    e.Close();
    const long code = e.WaitExit(10000);
    Check(code == 0, "exit code 0, got " + std::to_string(code));
    CheckUntouched(L"slot", g_fixture);
  });
}

// Run under a Chinese logon name: the save root, the local application data folder and a slot
// with Chinese names.
void ChineseUserAndSlot() {
  g_scenario = "user " + Utf8(UserName()) + " and a Chinese slot name";
  WithFixtureLoaded(L"星河重工", [](const Editor& e) {
    Press(e, L"2000", L"30");
    e.ExpectMessage(kChanged);
    CheckBytes(ReadBytes(SlotFile(L"星河重工")), FixturePatched(), "the file after the press");
    const std::vector<std::string> copies = Copies(L"星河重工");
    if (Check(copies.size() == 1, "one copy in " + Utf8((BackupsRoot() / L"星河重工").wstring()))) {
      CheckBytes(copies[0], g_fixture, "the copy holds the save as it was");
    }
    e.CloseAndCheckExit();
  });
}

// Each press keeps a copy of the save as it was in the prefix's local application data folder;
// a second press with the same values copies the first press's bytes, a third nothing new.
void CopiesBeforeEachPress() {
  g_scenario = "a copy before each press";
  WithFixtureLoaded(L"slot", [](const Editor& e) {
    for (int i = 0; i < 3; ++i) {
      Press(e, L"2000", L"30");
      e.ExpectMessage(kChanged);
    }
    CheckBytes(ReadBytes(SlotFile(L"slot")), FixturePatched(), "the file after the presses");
    const std::vector<std::string> copies = Copies(L"slot");
    if (Check(copies.size() == 2, "two copies in " + Utf8((BackupsRoot() / L"slot").wstring()) +
                                      ", got " + std::to_string(copies.size()))) {
      // The names sort by time, and a take in the same second ("-2") before ".txt".
      const bool firstIsOriginal = copies[0] == g_fixture;
      CheckBytes(firstIsOriginal ? copies[0] : copies[1], g_fixture,
                 "a copy of the save as it was");
      CheckBytes(firstIsOriginal ? copies[1] : copies[0], FixturePatched(),
                 "a copy of the first press's bytes");
    }
    Check(Listed() == std::vector<std::wstring>{L"slot"}, "no new slot folder in the save root");
    e.CloseAndCheckExit();
  });
}

// The game saves between the tick and the press: refused, nothing written, no copy; ticked
// again, the press writes from the game's bytes.
void ChangedAfterTheTick() {
  g_scenario = "a save changed after the tick";
  WithFixtureLoaded(L"slot", [](const Editor& e) {
    const std::string game = Replaced(g_fixture, "cashAmount=1500\r\n", "cashAmount=1600\r\n");
    WriteBytes(SlotFile(L"slot"), game);
    Press(e, L"2000", L"30");
    e.ExpectMessage(kChangedSinceLoad);
    CheckUntouched(L"slot", game);
    Check(Copies(L"slot").empty(), "no copy was made");
    e.Click(Control::kSlotBox1);  // untick
    e.Click(Control::kSlotBox1);  // tick: loads the game's bytes
    CheckText(e.Text(Control::kShownMoneyBox), L"1600\r\n", "the money shown after ticking again");
    Press(e, L"2000", L"30");
    e.ExpectMessage(kChanged);
    CheckBytes(ReadBytes(SlotFile(L"slot")), FixturePatched(), "the file after the second press");
    const std::vector<std::string> copies = Copies(L"slot");
    if (Check(copies.size() == 1, "one copy"))
      CheckBytes(copies[0], game, "the copy holds the game's bytes");
    e.CloseAndCheckExit();
  });
}

// After a write the boxes show what is in the file, and a second press goes on from it: a box
// left empty keeps what the first press wrote.
void SecondPressGoesOn() {
  g_scenario = "a second press goes on from what the first wrote";
  WithFixtureLoaded(L"slot", [](const Editor& e) {
    Press(e, L"2000", L"30");
    e.ExpectMessage(kChanged, [&] {
      CheckText(e.Text(Control::kShownMoneyBox), L"2000\r\n", "the money shown after the write");
      CheckText(e.Text(Control::kShownPointsBox), L"30\r\n", "the points shown after the write");
    });
    Press(e, L"", L"44");
    e.ExpectMessage(kChanged);
    CheckBytes(ReadBytes(SlotFile(L"slot")), Patched(g_fixture, "1500\r\n", "12\r\n", "2000", "44"),
               "the first press's money is still there");
    e.CloseAndCheckExit();
  });
}

// The game started after the editor (the fake VEXALIA.EXE beside this program): a press writes
// nothing, makes no copy and says the game runs; the editor stays open, and once the game has
// ended the same press writes.
void GameStartedAfterTheEditor() {
  g_scenario = "the game started after the editor";
  WithFixtureLoaded(L"slot", [](const Editor& e) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    {
      Child game;
      if (!Check(game.Start((fs::path(self).parent_path() / L"VEXALIA.EXE").wstring()),
                 "the fake game starts")) {
        return;
      }
      Press(e, L"2000", L"30");
      e.ExpectMessage(kGameRunning);
      CheckUntouched(L"slot", g_fixture);
      Check(Copies(L"slot").empty(), "no copy was made");
      Check(e.WaitExit(500) == -1, "the editor is still running");
    }  // the game ends
    Press(e, L"2000", L"30");
    e.ExpectMessage(kChanged);
    CheckBytes(ReadBytes(SlotFile(L"slot")), FixturePatched(), "the file once the game ended");
    e.CloseAndCheckExit();
  });
}

// Values the save has no single-line place for: refused, nothing written, no copy.
void NoPlaceForAValue() {
  struct Case {
    const char* name;
    std::string file;
    std::wstring points;  // as shown
    std::wstring message;
  };
  const Case cases[] = {
      {"points typed for a save without EX=15",
       "cashAmount=1500\r\ncash_increase_during_quarter=1\r\nability_point=12\r\nEX=16\r\n", L"",
       kNoPlaceForPoints},
      {"a points field over two managers",
       "cashAmount=1500\r\ncash_increase_during_quarter=1\r\nability_point=7\r\nEX=14\r\n"
       "ability_point=9\r\nEX=15\r\n",
       L"7\r\nEX=14\r\nability_point=9\r\n", kUnexpectedLayout},
  };
  for (const Case& c : cases) {
    g_scenario = c.name;
    MakeSlots({L"slot"});
    WriteBytes(SlotFile(L"slot"), c.file);
    START_EDITOR(e);
    if (!LoadOne(e, L"slot", L"1500\r\n", c.points)) return;
    Press(e, L"2000", L"30");
    e.ExpectMessage(c.message);
    CheckUntouched(L"slot", c.file);
    Check(Copies(L"slot").empty(), "no copy was made");
    e.CloseAndCheckExit();
  }
}

// The profile folder named otherwise than the logon name (a renamed account, "name.PC"): there
// is no C:\Users\<logon name>\...\Archives, and the saves lie under the LocalLow folder the
// system gives, here moved through the user's shell folders in the registry.
void SavesUnderAProfileFolderNamedOtherwise() {
  g_scenario = "saves under a profile folder named otherwise";
  static const wchar_t* kKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  static const wchar_t* kLocalLow = L"{A520A1A4-1780-4FF6-BD18-167343C5AF16}";
  const fs::path profiles = L"C:\\Profiles";
  const fs::path localLow = profiles / (UserName() + L".PC") / L"AppData" / L"LocalLow";
  const fs::path root = localLow / L"Quorvel" / L"Vexalia" / L"Archives";
  RemoveRoot();
  std::error_code ignored;
  fs::remove_all(profiles, ignored);
  fs::create_directories(root / L"slot");
  WriteBytes(root / L"slot" / L"ini.txt", g_fixture);
  // The value as it was, put back afterwards.
  struct Restore {
    std::vector<wchar_t> old = std::vector<wchar_t>(1024);
    DWORD type = 0;
    bool had = false;
    ~Restore() {
      if (had) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kLocalLow, type, old.data(),
                        static_cast<DWORD>((wcslen(old.data()) + 1) * sizeof(wchar_t)));
      } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kLocalLow);
      }
      std::error_code ignored;
      fs::remove_all(L"C:\\Profiles", ignored);
    }
  } restore;
  DWORD size = static_cast<DWORD>(restore.old.size() * sizeof(wchar_t));
  restore.had = RegGetValueW(HKEY_CURRENT_USER, kKey, kLocalLow,
                             RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &restore.type,
                             restore.old.data(), &size) == ERROR_SUCCESS;
  const std::wstring value = localLow.wstring();
  if (!Check(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kLocalLow, REG_SZ, value.c_str(),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
                 ERROR_SUCCESS,
             "LocalLow moved in the registry")) {
    return;
  }
  START_EDITOR(e);
  if (!LoadOne(e, L"slot", L"1500\r\n", L"12\r\n")) return;
  Press(e, L"2000", L"30");
  e.ExpectMessage(kChanged);
  CheckBytes(ReadBytes(root / L"slot" / L"ini.txt"), FixturePatched(),
             "the save under the other profile folder");
  Check(!fs::exists(SaveRoot()), "nothing was made under the logon name");
  e.CloseAndCheckExit();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!InSandbox("zt_e2e_saves", "scripts/e2e-saves")) return 2;
  if (argc < 4) {
    std::fprintf(stderr, "usage: zt_e2e_saves EDITOR.exe FIXTURE REPORT.txt [--user-only]\n");
    return 2;
  }
  g_editor = argv[1];
  g_fixture = ReadBytes(argv[2]);
  OpenReport(argv[3]);
  const bool userOnly = argc > 4 && std::wstring(argv[4]) == L"--user-only";
  if (!Check(g_fixture.find("cashAmount=1500\r\n") != std::string::npos, "the fixture is there")) {
    return Finish();
  }

  std::vector<void (*)()> scenarios = {ChineseUserAndSlot};
  if (!userOnly) {
    scenarios = {NoSlots,
                 OneAndFourSlots,
                 FiveSlots,
                 ListingAgain,
                 SlotWithoutFile,
                 LoadAndWrite,
                 SecondPressDuringTheWait,
                 TickDuringTheWait,
                 FailedWrites,
                 CloseDuringTheWait,
                 CopiesBeforeEachPress,
                 ChangedAfterTheTick,
                 SecondPressGoesOn,
                 GameStartedAfterTheEditor,
                 NoPlaceForAValue,
                 SavesUnderAProfileFolderNamedOtherwise};
  }
  for (auto scenario : scenarios) RunScenario(scenario);
  RemoveRoot();
  return Finish();
}
