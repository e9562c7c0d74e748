// What the handlers rely on from a window, checked against both windows with the same cases: the
// headless one (natively and under Wine) and, in the Windows build, the real one driven in-process.
// Every event of every control is bound to a recording handler, and each case compares the events
// raised, in order, with the sequence it expects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "shell/control_table.h"
#include "shell/headless/headless_window.h"
#include "tests/recording_handlers.h"

#ifdef _WIN32
#include <windows.h>

#include "shell/win32/main_window.h"
#endif

namespace zt {
namespace {

using test::g_raised;
using test::Raised;

// The user's side of a window: what a player does with the mouse and the keyboard.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual Window& window() = 0;
  // A click now, handled before this returns.
  virtual void Click(Control control) = 0;
  // Focuses an edit box, selects all of it and types the keys one by one.
  virtual void Type(Control box, const Text& keys) = 0;
  // A click that waits in the queue for the next PumpEvents or DelayWithEvents.
  virtual void PostClick(Control control) = 0;
};

class HeadlessDriver final : public Driver {
 public:
  HeadlessDriver() : window_(&test::RecordingLookup) {}
  Window& window() override { return window_; }
  void Click(Control control) override { window_.Click(control); }
  void Type(Control box, const Text& keys) override { window_.Type(box, keys); }
  void PostClick(Control control) override { window_.PostClick(control); }

 private:
  HeadlessWindow window_;
};

#ifdef _WIN32
// The real window. One for the whole test program (under Wine each closed top-level window costs
// seconds), put back into its start state for every case.
class Win32Driver final : public Driver {
 public:
  Win32Driver() {
    static std::unique_ptr<win32::MainWindow> shared;
    if (!shared) {
      shared =
          std::make_unique<win32::MainWindow>(GetModuleHandleW(nullptr), &test::RecordingLookup);
      if (!shared->Create()) {
        // Without its window every case would end the program with exit code 0: fail loudly.
        std::fprintf(stderr, "the real window cannot be created (no display?)\n");
        std::abort();
      }
      shared->Show();
    }
    window_ = shared.get();
    for (const ControlRow& row : kControls) {
      if (BehaviourOf(row.kind).holdsContent) {
        window_->SetContent(row.id, "");
      } else {
        window_->SetChecked(row.id, false);
        window_->SetCaption(row.id, platform::Utf8ToGbk(row.text));
      }
      window_->SetEnabled(row.id, !row.disabled);
    }
    SetFocus(window_->ControlWindow(kFirstFocus));
    window_->PumpEvents();
  }
  ~Win32Driver() override {
    // Leave nothing queued for the next case.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_QUIT) DispatchMessageW(&msg);
    }
  }
  Window& window() override { return *window_; }
  void Click(Control control) override {
    // BM_CLICK acts as a mouse click: the control takes the focus, then is clicked.
    SendMessageW(window_->ControlWindow(control), BM_CLICK, 0, 0);
  }
  void Type(Control box, const Text& keys) override {
    const HWND hwnd = window_->ControlWindow(box);
    if (!IsWindowEnabled(hwnd)) return;
    SetFocus(hwnd);
    SendMessageW(hwnd, EM_SETSEL, 0, -1);
    for (char16_t ch : platform::MultiByteToWide(platform::kCodePageGbk, keys)) {
      SendMessageW(hwnd, WM_CHAR, ch, 0);
    }
  }
  void PostClick(Control control) override {
    PostMessageW(window_->ControlWindow(control), BM_CLICK, 0, 0);
  }

 private:
  win32::MainWindow* window_ = nullptr;
};
#endif

template <typename D>
class WindowBehaviourTest : public ::testing::Test {
 protected:
  WindowBehaviourTest() { g_raised.clear(); }
  ~WindowBehaviourTest() override { test::g_onRaised = nullptr; }
  Window& w() { return driver_.window(); }
  D driver_;
};

#ifdef _WIN32
using Drivers = ::testing::Types<HeadlessDriver, Win32Driver>;
#else
using Drivers = ::testing::Types<HeadlessDriver>;
#endif
class DriverNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, HeadlessDriver> ? "Headless" : "Win32";
  }
};
TYPED_TEST_SUITE(WindowBehaviourTest, Drivers, DriverNames);

Raised Changed(Control c) { return {c, Event::kContentChanged}; }
Raised Clicked(Control c, bool checked = false) { return {c, Event::kClicked, checked}; }

Text Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }

TYPED_TEST(WindowBehaviourTest, SetContentKeepsEveryByteAndRaisesOneChangeEachTime) {
  const Control boxes[] = {Control::kShownMoneyBox, Control::kNewMoneyBox, Control::kSaveTextBox,
                           Control::kPatchBox,      Control::kSlotListBox, Control::kSpareBox6};
  const Text texts[] = {
      "12345\r\n",        // a line break in a single-line box
      "a\nb\rc\r\n\r\n",  // bare LF and bare CR stay as they are
      "",
      Gbk("公司金钱"),
      "\xC4"
      "0",  // a lead byte without its trail: the window keeps the bytes
      "\xC4",
  };
  for (Control box : boxes) {
    for (const Text& text : texts) {
      g_raised.clear();
      this->w().SetContent(box, text);
      EXPECT_EQ(this->w().GetContent(box), text) << RowOf(box).designName;
      this->w().SetContent(box, text);  // the same text again is another change
      this->w().PumpEvents();           // and no late notification follows
      EXPECT_EQ(g_raised, (std::vector<Raised>{Changed(box), Changed(box)}))
          << RowOf(box).designName;
    }
  }
}

TYPED_TEST(WindowBehaviourTest, AppendTextAddsAtTheEndWithOneChangeEach) {
  for (Control box : {Control::kSlotListBox, Control::kShownMoneyBox}) {
    g_raised.clear();
    this->w().AppendText(box, "ab\r\n");
    this->w().AppendText(box, Gbk("存档\r\n"));
    this->w().PumpEvents();
    EXPECT_EQ(this->w().GetContent(box), Gbk("ab\r\n存档\r\n"));
    EXPECT_EQ(g_raised, (std::vector<Raised>{Changed(box), Changed(box)}));
  }
}

TYPED_TEST(WindowBehaviourTest, CaptionsTicksAndEnablingRaiseNothing) {
  this->w().SetEnabled(Control::kSlotBox2, true);
  this->w().SetChecked(Control::kSlotBox2, true);
  EXPECT_TRUE(this->w().IsChecked(Control::kSlotBox2));
  this->w().SetCaption(Control::kSlotBox2, Gbk("存档A\r\n"));
  EXPECT_EQ(this->w().GetCaption(Control::kSlotBox2), Gbk("存档A\r\n"));
  this->w().SetChecked(Control::kSlotBox2, false);
  EXPECT_FALSE(this->w().IsChecked(Control::kSlotBox2));
  this->w().SetEnabled(Control::kSlotBox2, false);
  this->w().PumpEvents();
  EXPECT_EQ(g_raised, std::vector<Raised>{});
}

TYPED_TEST(WindowBehaviourTest, AClickFlipsAnEnabledCheckBoxThenRaisesClicked) {
  this->driver_.Click(Control::kSlotBox1);  // disabled at start: nothing
  this->driver_.Click(Control::kMoneyLabel);
  this->driver_.Click(Control::kEditGroup);
  EXPECT_FALSE(this->w().IsChecked(Control::kSlotBox1));
  this->w().SetEnabled(Control::kSlotBox1, true);
  this->driver_.Click(Control::kSlotBox1);
  this->driver_.Click(Control::kSlotBox1);
  this->driver_.Click(Control::kFindSlotsButton);
  EXPECT_EQ(g_raised, (std::vector<Raised>{Clicked(Control::kSlotBox1, true),
                                           Clicked(Control::kSlotBox1, false),
                                           Clicked(Control::kFindSlotsButton)}));
}

TYPED_TEST(WindowBehaviourTest, WholeNumberBoxesTakeDigitsAndMinusFromTheKeyboard) {
  this->driver_.Type(Control::kNewMoneyBox, Gbk("1a2b3 -x.9中"));
  EXPECT_EQ(this->w().GetContent(Control::kNewMoneyBox), "123-9");
  EXPECT_EQ(g_raised, std::vector<Raised>(5, Changed(Control::kNewMoneyBox)));
  // Other boxes take anything.
  this->driver_.Type(Control::kPatchBox, Gbk("a中"));
  EXPECT_EQ(this->w().GetContent(Control::kPatchBox), Gbk("a中"));
  // Keys that do not go in leave the selected text as it was.
  g_raised.clear();
  this->driver_.Type(Control::kNewPointsBox, "12");
  this->driver_.Type(Control::kNewPointsBox, "ab");
  EXPECT_EQ(this->w().GetContent(Control::kNewPointsBox), "12");
  EXPECT_EQ(g_raised, std::vector<Raised>(2, Changed(Control::kNewPointsBox)));
}

TYPED_TEST(WindowBehaviourTest, AWholeNumberBoxTidiesBeforeTheClickThatTakesTheFocus) {
  const struct {
    const char* typed;
    const char* tidied;
  } cases[] = {{"007", "7"},
               {"0", ""},
               {"-0", ""},
               {"-12", "-12"},
               {"-", ""},
               {"12345678901", "2147483647"},
               {"-99999999999", "-2147483648"}};
  for (const auto& c : cases) {
    g_raised.clear();
    this->driver_.Type(Control::kNewMoneyBox, c.typed);
    this->driver_.Click(Control::kWriteButton);
    EXPECT_EQ(this->w().GetContent(Control::kNewMoneyBox), c.tidied) << c.typed;
    std::vector<Raised> expected(std::string(c.typed).size(), Changed(Control::kNewMoneyBox));
    if (std::string(c.typed) != c.tidied) expected.push_back(Changed(Control::kNewMoneyBox));
    expected.push_back(Clicked(Control::kWriteButton));
    EXPECT_EQ(g_raised, expected) << c.typed;
  }
}

TYPED_TEST(WindowBehaviourTest, PostedClicksWaitForPumpEventsOrAWait) {
  this->w().DelayWithEvents(0);  // handles nothing
  this->driver_.PostClick(Control::kFindSlotsButton);
  this->w().DelayWithEvents(-5);
  EXPECT_EQ(g_raised, std::vector<Raised>{});
  this->w().PumpEvents();
  EXPECT_EQ(g_raised, std::vector<Raised>{Clicked(Control::kFindSlotsButton)});
  this->driver_.PostClick(Control::kWriteButton);
  this->w().DelayWithEvents(20);
  EXPECT_EQ(g_raised, (std::vector<Raised>{Clicked(Control::kFindSlotsButton),
                                           Clicked(Control::kWriteButton)}));
}

TYPED_TEST(WindowBehaviourTest, AClickHandlerRunsNestedInsideAWait) {
  // The first click's handler waits; the second click runs inside that wait, to its end.
  std::size_t raisedWhenTheWaitEnded = 0;
  test::g_onRaised = [&](Window& window, const Raised& raised) {
    if (raised.source != Control::kFindSlotsButton) return;
    this->driver_.PostClick(Control::kWriteButton);
    window.DelayWithEvents(20);
    raisedWhenTheWaitEnded = g_raised.size();
  };
  this->driver_.Click(Control::kFindSlotsButton);
  EXPECT_EQ(g_raised, (std::vector<Raised>{Clicked(Control::kFindSlotsButton),
                                           Clicked(Control::kWriteButton)}));
  EXPECT_EQ(raisedWhenTheWaitEnded, 2u);
}

TYPED_TEST(WindowBehaviourTest, AnOpenMessageBoxDispatchesPostedEventsButTheWindowTakesNoInput) {
  // Clicks that arrive while the box is open reach a disabled window: no handler runs, then or
  // after the box is closed.
  this->driver_.PostClick(Control::kFindSlotsButton);
#ifdef _WIN32
  // Close the box from inside its own loop, after the posted click: a thread timer is handled
  // only when nothing posted is left.
  if (std::is_same_v<TypeParam, Win32Driver>) {
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND hwnd, LPARAM) {
            wchar_t cls[16] = {};
            GetClassNameW(hwnd, cls, 16);
            if (std::wstring(cls) == L"#32770") PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
            return TRUE;
          },
          0);
    });
  }
#endif
  this->w().ShowMessage("modal");
  this->w().PumpEvents();
  EXPECT_EQ(g_raised, std::vector<Raised>{});
}

}  // namespace
}  // namespace zt
