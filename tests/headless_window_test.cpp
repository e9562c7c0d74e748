// The headless window behaves as the real one does for everything the handlers rely on. These
// cases use no handler that touches a file: nothing ticked, the write button does nothing.
#include "shell/headless/headless_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zt {
namespace {

using platform::Utf8ToGbk;

// Each control in kControls starts with the enabled state its row gives, unticked, and with its
// row's text converted to GBK. The focus starts on kFirstFocus and the fake clock starts at zero.
TEST(HeadlessWindowTest, StartsAsTheControlTableSays) {
  HeadlessWindow w;
  for (const ControlRow& control : kControls) {
    EXPECT_EQ(w.IsDisabled(control.id), control.disabled) << control.designName;
    EXPECT_FALSE(w.IsChecked(control.id)) << control.designName;
    EXPECT_EQ(w.GetContent(control.id), Utf8ToGbk(control.text)) << control.designName;
  }
  EXPECT_EQ(w.GetCaption(Control::kSlotBox3), Utf8ToGbk("没有该存档"));
  EXPECT_EQ(w.Focus(), kFirstFocus);
  EXPECT_EQ(w.Now(), 0u);
}

TEST(HeadlessWindowTest, AWholeNumberBoxTidiesWhenItLosesTheFocus) {
  struct Case {
    const char* pasted;
    const char* tidied;
  };
  // Worked cases: "007" drops its leading zeros. "0" becomes empty rather than "0". "12ab" keeps
  // only its leading digits. 99999999999 is past the 32-bit int range and becomes 2147483647. A
  // leading minus sign is kept.
  const Case cases[] = {
      {"007", "7"},  {"0", ""}, {"abc", ""}, {"12ab", "12"}, {"99999999999", "2147483647"},
      {"-12", "-12"}};
  for (const Case& c : cases) {
    HeadlessWindow w;
    w.Paste(Control::kNewMoneyBox, c.pasted);
    // Counted after the paste, so the comparison below sees only the change event caused by
    // tidying.
    const int before = w.ChangeEvents(Control::kNewMoneyBox);
    EXPECT_EQ(w.GetContent(Control::kNewMoneyBox), c.pasted);  // not while it has the focus
    w.Click(Control::kWriteButton);  // the button takes the focus before its click is handled
    EXPECT_EQ(w.GetContent(Control::kNewMoneyBox), c.tidied) << c.pasted;
    // Tidying raises exactly one change event when it alters the text, as for "007", and none when
    // the text already stands tidied, as for "-12".
    EXPECT_EQ(w.ChangeEvents(Control::kNewMoneyBox), before + (Text(c.pasted) != c.tidied ? 1 : 0));
    EXPECT_EQ(w.Focus(), Control::kWriteButton);
  }
}

TEST(HeadlessWindowTest, FocusStaysWhenTheClickedControlTakesNoInput) {
  HeadlessWindow w;
  w.Paste(Control::kNewPointsBox, "007");
  // A disabled box does not take the focus, so the points box keeps it and is not tidied yet.
  w.Click(Control::kShownMoneyBox);  // disabled
  EXPECT_EQ(w.GetContent(Control::kNewPointsBox), "007");
  w.Click(Control::kNewMoneyBox);  // another box: the points box tidies
  EXPECT_EQ(w.GetContent(Control::kNewPointsBox), "7");
}

TEST(HeadlessWindowTest, PostedEventsWaitForPumpEventsAndRunInOrder) {
  HeadlessWindow w;
  std::vector<std::string> seen;
  w.Post([&] { seen.push_back("a"); });
  w.Post([&] {
    seen.push_back("b");
    w.Post([&] { seen.push_back("c"); });  // posted while handling: handled in the same pump
  });
  // With a delay of 50 this event is due only once the fake clock reaches 50.
  w.Post([&] { seen.push_back("later"); }, 50);
  EXPECT_TRUE(seen.empty());
  w.PumpEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(w.PendingCount(), 1u);
  // PumpEvents runs what is due but does not advance Now, so the event due at 50 stays pending.
  w.PumpEvents();  // the fake clock has not moved: still not due
  EXPECT_EQ(seen.size(), 3u);
}

TEST(HeadlessWindowTest, DelayWithEventsRunsEventsDuringTheWaitAndReturnsAfterIt) {
  HeadlessWindow w;
  std::vector<std::uint32_t> times;
  w.Post([&] { times.push_back(w.Now()); }, 300);
  w.Post([&] { times.push_back(w.Now()); }, 999);
  w.Post([&] { times.push_back(w.Now()); }, 5000);  // after the wait
  // The wait moves the clock to each due time in turn, so the first two events record 300 and 999.
  // The event due at 5000 is left queued, and Now ends past 1000.
  w.DelayWithEvents(1000);
  EXPECT_EQ(times, (std::vector<std::uint32_t>{300, 999}));
  EXPECT_GT(w.Now(), 1000u);
  EXPECT_EQ(w.PendingCount(), 1u);
}

TEST(HeadlessWindowTest, UserActionsRunWhatIsDueAndIdleWaitsForTheRest) {
  HeadlessWindow w;
  std::vector<std::string> seen;
  w.Post([&] { seen.push_back("now"); });
  w.Post([&] { seen.push_back("later"); }, 300);
  // A user action runs events due at once but leaves the clock at zero.
  w.Type(Control::kNewMoneyBox, "5");
  EXPECT_EQ(seen, (std::vector<std::string>{"now"}));
  EXPECT_EQ(w.Now(), 0u);
  // Idle moves the clock to the next pending event, here 300, and runs it.
  w.Idle();
  EXPECT_EQ(seen, (std::vector<std::string>{"now", "later"}));
  EXPECT_EQ(w.Now(), 300u);
}

TEST(HeadlessWindowTest, DelayOfZeroOrLessHandlesNothing) {
  // A zero or negative wait returns without pumping, so even an event due at once stays queued and
  // the clock stays at zero.
  for (std::int32_t ms : {0, -1, -1000}) {
    HeadlessWindow w;
    bool ran = false;
    w.Post([&] { ran = true; });
    w.DelayWithEvents(ms);
    EXPECT_FALSE(ran) << ms;
    EXPECT_EQ(w.Now(), 0u);
  }
}

TEST(HeadlessWindowTest, AWaitNestedInAWaitMovesTheSameClock) {
  HeadlessWindow w;
  std::uint32_t innerEnd = 0;
  w.Post(
      [&] {
        // This inner wait starts at 500 and lasts 1000, so it ends past 1500. The outer wait
        // shares the clock and returns no earlier than innerEnd.
        w.DelayWithEvents(1000);
        innerEnd = w.Now();
      },
      500);
  w.DelayWithEvents(1000);
  EXPECT_GT(innerEnd, 1500u);
  EXPECT_GE(w.Now(), innerEnd);
}

TEST(HeadlessWindowTest, ClosingTheWindowDuringAWaitEndsTheProgramThere) {
  HeadlessWindow w;
  bool afterClose = false;
  // The close is due at 200, inside the nested 1000 ms wait. Ending there unwinds the handler,
  // drops the event due at 300, and empties the queue.
  w.PostClose(200);
  w.Post([&] { afterClose = true; }, 300);
  bool tookNextStep = false;
  w.Post([&] {
    w.DelayWithEvents(1000);
    tookNextStep = true;
  });
  w.Click(Control::kWriteButton);  // any top-level event; the posted handler waits inside its drain
  EXPECT_FALSE(tookNextStep);
  EXPECT_FALSE(afterClose);
  EXPECT_TRUE(w.Destroyed());
  EXPECT_EQ(w.ExitCode(), 0);
  EXPECT_EQ(w.PendingCount(), 0u);
}

TEST(HeadlessWindowTest, PumpEventsThrowsProgramEndedWhenTheWindowWasClosed) {
  HeadlessWindow w;
  w.PostClose();
  EXPECT_THROW(w.PumpEvents(), ProgramEnded);
  EXPECT_TRUE(w.Destroyed());
}

TEST(HeadlessWindowTest, EndProgramUnwindsTheHandlerAndTheWindowIgnoresLaterInput) {
  HeadlessWindow w;
  bool tookNextStep = false;
  w.Post([&] {
    // The paste below is what runs this handler. EndProgram unwinds it before the flag is set, and
    // afterwards the window ignores input, so the second paste leaves "5".
    w.EndProgram();
    tookNextStep = true;
  });
  w.Paste(Control::kNewMoneyBox, "5");
  EXPECT_FALSE(tookNextStep);
  EXPECT_TRUE(w.Destroyed());
  EXPECT_EQ(w.ExitCode(), 0);
  w.Paste(Control::kNewMoneyBox, "6");
  EXPECT_EQ(w.GetContent(Control::kNewMoneyBox), "5");
}

TEST(HeadlessWindowTest, ClosingAtTopLevelEndsWithZero) {
  HeadlessWindow w;
  w.Close();
  EXPECT_TRUE(w.Destroyed());
  EXPECT_EQ(w.ExitCode(), 0);
}

TEST(HeadlessWindowTest, MessagesAreRecordedAndTheirReactionRunsWhileTheyAreOpen) {
  HeadlessWindow w;
  std::vector<Text> reacted;
  // The reaction receives each message's text as it is shown, in the order shown.
  w.OnMessage([&](const Text& text) { reacted.push_back(text); });
  w.ShowMessage("one");
  w.ShowMessage("two");
  EXPECT_EQ(w.Messages(), (std::vector<Text>{"one", "two"}));
  EXPECT_EQ(reacted, w.Messages());
}

}  // namespace
}  // namespace zt
