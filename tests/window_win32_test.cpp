// The real window, in-process under Wine (or on Windows): the control interface's exact
// semantics, with recording handlers bound in place of the save handlers.
#include "shell/win32/main_window.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/recording_handlers.h"

namespace zt::win32 {
namespace {

// Every event of every control is bound to a recording handler (tests/recording_handlers.h).
using test::g_onRaised;
using test::g_raised;
using test::Raised;

int Count(Control c, Event event) {
  int n = 0;
  for (const Raised& r : g_raised) n += r.source == c && r.event == event;
  return n;
}

Text Gbk(const char* utf8) { return platform::Utf8ToGbk(utf8); }

// One window for every test of the process: under Wine without a window manager each closed
// top-level window costs seconds. SetUp puts it back into its start state.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::unique_ptr<MainWindow> window;
    if (!window) {
      g_raised.clear();
      window = std::make_unique<MainWindow>(GetModuleHandleW(nullptr), &test::RecordingLookup);
      ASSERT_TRUE(window->Create());
      ASSERT_EQ(g_raised, (std::vector<Raised>{{kMainWindow, Event::kCreated}}));
      window->Show();
    }
    window_ = window.get();
    for (const ControlRow& row : kControls) {
      switch (row.kind) {
        case ControlKind::kEdit:
        case ControlKind::kIntegerEdit:
          window_->SetContent(row.id, "");
          break;
        case ControlKind::kCheckBox:
          window_->SetChecked(row.id, false);
          [[fallthrough]];
        default:
          window_->SetCaption(row.id, platform::Utf8ToGbk(row.text));
          break;
      }
      window_->SetEnabled(row.id, !row.disabled);
    }
    SetFocus(Hwnd(kFirstFocus));
    window_->PumpEvents();
    g_raised.clear();
  }
  void TearDown() override {
    g_onRaised = nullptr;
    // Leave no message and no request to quit behind for the next test.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_QUIT) DispatchMessageW(&msg);
    }
  }
  static int Clicks(Control c) { return Count(c, Event::kClicked); }
  static int Changes(Control c) { return Count(c, Event::kContentChanged); }
  HWND Hwnd(Control c) const { return window_->ControlWindow(c); }
  std::wstring NativeText(Control c) const {
    wchar_t buffer[512] = {};
    GetWindowTextW(Hwnd(c), buffer, 512);
    return buffer;
  }

  MainWindow* window_ = nullptr;
};

// ---- Frame, font and icon ---------------------------------------------------------------------

TEST_F(WindowTest, EveryControlUsesTheSystemsUserInterfaceFont) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(window_->hwnd(), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW used{};
  GetObjectW(font, sizeof used, &used);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_STREQ(used.lfFaceName, metrics.lfMessageFont.lfFaceName);
  EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight);
  for (const ControlRow& row : kControls) {
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(Hwnd(row.id), WM_GETFONT, 0, 0)), font)
        << row.designName;
  }
}

TEST_F(WindowTest, TheIconIsTheLargeAndTheSmallIcon) {
  const auto big = reinterpret_cast<HICON>(SendMessageW(window_->hwnd(), WM_GETICON, ICON_BIG, 0));
  const auto small =
      reinterpret_cast<HICON>(SendMessageW(window_->hwnd(), WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(big, &info));
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 64);
  EXPECT_EQ(bitmap.bmHeight, 64);
  EXPECT_EQ(bitmap.bmBitsPixel, 32);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(GetClassLongPtrW(window_->hwnd(), GCLP_HBRBACKGROUND),
            static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
}

// ---- Contents --------------------------------------------------------------------------------

TEST_F(WindowTest, TheNativeControlShowsTheContent) {
  // What the handlers see is checked for both windows in window_behaviour_test; here, that the
  // player sees it too.
  window_->SetContent(Control::kShownMoneyBox, Gbk("一千五"));
  EXPECT_EQ(NativeText(Control::kShownMoneyBox), L"一千五");
  window_->AppendText(Control::kSlotListBox, "ab\r\n");
  window_->AppendText(Control::kSlotListBox, Gbk("存档\r\n"));
  EXPECT_EQ(NativeText(Control::kSlotListBox), L"ab\r\n存档\r\n");
}

TEST_F(WindowTest, LargeOffScreenTextIsKeptWithoutTheNativeControl) {
  const Text large(MainWindow::kOffScreenMirrorLimit + 1, 'x');
  window_->SetContent(Control::kSaveTextBox, large);
  EXPECT_EQ(window_->GetContent(Control::kSaveTextBox), large);
  EXPECT_EQ(GetWindowTextLengthW(Hwnd(Control::kSaveTextBox)), 0);
  window_->SetContent(Control::kSaveTextBox, "small");
  EXPECT_EQ(NativeText(Control::kSaveTextBox), L"small");
  EXPECT_EQ(Changes(Control::kSaveTextBox), 2);
}


TEST_F(WindowTest, TypingIsReadBackFromTheControl) {
  window_->SetContent(Control::kPatchBox, "ab");
  SendMessageW(Hwnd(Control::kPatchBox), EM_SETSEL, 2, 2);
  SendMessageW(Hwnd(Control::kPatchBox), WM_CHAR, L'中', 0);
  EXPECT_EQ(window_->GetContent(Control::kPatchBox), Gbk("ab中"));
  EXPECT_EQ(Changes(Control::kPatchBox), 2);
}

// ---- Whole-number boxes ----------------------------------------------------------------------


TEST_F(WindowTest, WholeNumberBoxTidiesWhenItLosesTheFocus) {
  struct Case {
    const char* text;
    const char* tidied;
  };
  const Case cases[] = {
      {"007", "7"}, {"0", ""}, {"-0", ""}, {"", ""}, {"-12", "-12"},
      {"12345678901", "2147483647"}, {"12ab", "12"}, {"-", ""}, {"1500\r\n", "1500"},
  };
  for (Control box : {Control::kNewMoneyBox, Control::kNewPointsBox}) {
    const Control other = box == Control::kNewMoneyBox ? Control::kNewPointsBox : Control::kNewMoneyBox;
    for (const Case& c : cases) {
      window_->SetContent(box, c.text);
      SetFocus(Hwnd(box));
      const int before = Changes(box);
      SetFocus(Hwnd(other));
      EXPECT_EQ(window_->GetContent(box), c.tidied) << c.text;
      EXPECT_EQ(Changes(box), before + (std::string(c.text) != c.tidied ? 1 : 0)) << c.text;
    }
  }
}

TEST_F(WindowTest, TidyingKeepsTheCaretWhereTheSelectionBegan) {
  window_->SetContent(Control::kNewMoneyBox, "0012");
  SetFocus(Hwnd(Control::kNewMoneyBox));
  SendMessageW(Hwnd(Control::kNewMoneyBox), EM_SETSEL, 1, 3);
  SetFocus(Hwnd(Control::kFindSlotsButton));
  DWORD start = 99, end = 99;
  SendMessageW(Hwnd(Control::kNewMoneyBox), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(window_->GetContent(Control::kNewMoneyBox), "12");
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 1u);
}

// ---- Check boxes and buttons -----------------------------------------------------------------




// ---- Waiting ---------------------------------------------------------------------------------

TEST_F(WindowTest, PumpEventsRunsPendingHandlersAndLeavesTheQuitRequest) {
  window_->PumpEvents();  // an empty queue returns at once
  PostMessageW(Hwnd(Control::kFindSlotsButton), BM_CLICK, 0, 0);
  PostQuitMessage(7);
  window_->PumpEvents();
  EXPECT_EQ(Clicks(Control::kFindSlotsButton), 1);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}


TEST_F(WindowTest, DelayWithEventsHandlesEventsAndNeverReturnsEarly) {
  PostMessageW(Hwnd(Control::kFindSlotsButton), BM_CLICK, 0, 0);
  const auto start = std::chrono::steady_clock::now();
  window_->DelayWithEvents(150);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GT(waited, std::chrono::milliseconds(150));
  EXPECT_EQ(Clicks(Control::kFindSlotsButton), 1);
}

TEST_F(WindowTest, TabMovesTheFocusAlongTheVisibleControls) {
  // The slot boxes are disabled at start: from the find-slots button the keyboard goes to the two new-value boxes,
  // the write button, and round again.
  SetFocus(Hwnd(Control::kFindSlotsButton));
  const Control expected[] = {Control::kNewMoneyBox, Control::kNewPointsBox, Control::kWriteButton, Control::kFindSlotsButton};
  for (Control c : expected) {
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    window_->PumpEvents();
    EXPECT_EQ(GetFocus(), Hwnd(c)) << RowOf(c).designName;
  }
}

// ---- The end of the program ------------------------------------------------------------------

using WindowDeathTest = WindowTest;

TEST_F(WindowDeathTest, WindowClosedDuringAWaitEndsTheProgramThere) {
  EXPECT_EXIT(
      {
        g_onRaised = [](Window& w, const Raised&) {
          w.DelayWithEvents(5000);
          std::_Exit(3);  // the handler must not get here
        };
        PostMessageW(Hwnd(Control::kFindSlotsButton), BM_CLICK, 0, 0);
        PostMessageW(window_->hwnd(), WM_CLOSE, 0, 0);
        window_->PumpEvents();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowDeathTest, EndProgramEndsWithCodeZero) {
  EXPECT_EXIT(
      {
        g_onRaised = [](Window& w, const Raised&) {
          w.EndProgram();
        };
        SendMessageW(Hwnd(Control::kFindSlotsButton), BM_CLICK, 0, 0);
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zt::win32
