#include "app/guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/messages.h"
#include "platform/platform.h"

namespace zt {
namespace {

// The process list the walkers below hand out, in order; and how many names were looked at.
std::vector<Text> g_processes;
int g_visited = 0;

bool WalkList(const platform::ProcessVisitor& visit) {
  g_visited = 0;
  for (const Text& name : g_processes) {
    ++g_visited;
    if (visit(name)) break;
  }
  return true;
}

bool NoSnapshot(const platform::ProcessVisitor&) { return false; }

struct Case {
  const char* label;
  std::vector<Text> processes;
  bool found;
};

const Case kCases[] = {
    {"no processes", {}, false},
    {"the game as named", {"explorer.exe", "Vexalia.exe"}, true},
    {"in capitals", {"VEXALIA.EXE"}, true},
    {"in small letters", {"vexalia.exe"}, true},
    {"mixed case", {"vExAlIa.ExE"}, true},
    {"a longer name", {"VexaliaLauncher.exe"}, false},
    {"something before it", {"xVexalia.exe"}, false},
    {"something after it", {"Vexalia.exe.bak", "Vexalia.exe "}, false},
    {"a prefix of it", {"Vexalia.ex", "Vexalia"}, false},
    {"the empty name", {""}, false},
    // Only A-Z fold: a full-width letter is another character.
    {"full-width letters",
     {"\xA3\xD6"
      "exalia.exe"},
     false},
    {"a name that cannot be written", {"?exalia.exe"}, false},
};

TEST(ProcessIsRunningTest, WholeNamesWithLetterCaseIgnored) {
  for (const Case& c : kCases) {
    g_processes = c.processes;
    EXPECT_EQ(ProcessIsRunning("Vexalia.exe", LetterCase::kFoldAtoZ, &WalkList), c.found)
        << c.label;
  }
}

TEST(ProcessIsRunningTest, CaseSensitiveComparesBytes) {
  g_processes = {"VEXALIA.EXE", "vexalia.exe"};
  EXPECT_FALSE(ProcessIsRunning("Vexalia.exe", LetterCase::kExact, &WalkList));
  g_processes = {"VEXALIA.EXE", "Vexalia.exe"};
  EXPECT_TRUE(ProcessIsRunning("Vexalia.exe", LetterCase::kExact, &WalkList));
}

TEST(ProcessIsRunningTest, StopsAtTheFirstMatch) {
  g_processes = {"a.exe", "VEXALIA.EXE", "b.exe", "c.exe"};
  EXPECT_TRUE(ProcessIsRunning("Vexalia.exe", LetterCase::kFoldAtoZ, &WalkList));
  EXPECT_EQ(g_visited, 2);
}

TEST(ProcessIsRunningTest, NoSnapshotMeansNotRunning) {
  EXPECT_FALSE(ProcessIsRunning("Vexalia.exe", LetterCase::kFoldAtoZ, &NoSnapshot));
}

// What a press asks: the same look over the list it is given; nullptr puts the system's back.
TEST(GameIsRunningTest, LooksAsTheGuardDoesOverTheListGiven) {
  for (const Case& c : kCases) {
    g_processes = c.processes;
    SetGameProcessWalker(&WalkList);
    EXPECT_EQ(GameIsRunning(), c.found) << c.label;
  }
  SetGameProcessWalker(&NoSnapshot);
  EXPECT_FALSE(GameIsRunning());
  g_processes = {"Vexalia.exe"};
  SetGameProcessWalker(nullptr);
#ifndef _WIN32
  EXPECT_FALSE(GameIsRunning());  // no process list natively: the given one is gone
#endif
}

// A window that records what the guard does with it. EndProgram throws, so that nothing after it
// in the guard can run unnoticed.
struct Ended {};

class RecordingWindow final : public Window {
 public:
  std::vector<Text> messages;
  int ended = 0;

  Text GetContent(Control) override { return Unexpected(); }
  void SetContent(Control, const Text&) override { Unexpected(); }
  void AppendText(Control, const Text&) override { Unexpected(); }
  Text GetCaption(Control) override { return Unexpected(); }
  void SetCaption(Control, const Text&) override { Unexpected(); }
  bool IsChecked(Control) override {
    Unexpected();
    return false;
  }
  void SetChecked(Control, bool) override { Unexpected(); }
  void SetEnabled(Control, bool) override { Unexpected(); }
  void ShowMessage(const Text& text) override { messages.push_back(text); }
  [[noreturn]] void EndProgram() override {
    ++ended;
    throw Ended{};
  }
  void PumpEvents() override { Unexpected(); }
  void DelayWithEvents(std::int32_t) override { Unexpected(); }

 private:
  Text Unexpected() {
    ADD_FAILURE() << "the guard touched a control or waited";
    return Text();
  }
};

TEST(RunningGameGuardTest, GameRunningSaysSoThenEnds) {
  g_processes = {"svchost.exe", "VEXALIA.EXE"};
  RecordingWindow window;
  EXPECT_THROW(RunningGameGuard(window, &WalkList), Ended);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0], Message(kGameRunningMessage));
  EXPECT_EQ(window.ended, 1);
}

TEST(RunningGameGuardTest, GameNotRunningLetsTheWindowShow) {
  for (const std::vector<Text>& processes :
       {std::vector<Text>{}, std::vector<Text>{"VexaliaLauncher.exe", "explorer.exe"}}) {
    g_processes = processes;
    RecordingWindow window;
    RunningGameGuard(window, &WalkList);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.ended, 0);
  }
}

TEST(RunningGameGuardTest, NoSnapshotLetsTheWindowShow) {
  RecordingWindow window;
  RunningGameGuard(window, &NoSnapshot);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(window.ended, 0);
}

}  // namespace
}  // namespace zt
