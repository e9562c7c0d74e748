// The real window, in-process under Wine (or on Windows): the control interface's exact
// semantics, with recording handlers bound in place of the save handlers.
#include "shell/win32/main_window.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/messages.h"
#include "platform/platform.h"
#include "shell/dpi.h"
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
std::wstring WideOf(const Text& gbk) {
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageGbk, gbk);
  return std::wstring(wide.begin(), wide.end());
}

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
        case ControlKind::kIntegerEdit: window_->SetContent(row.id, ""); break;
        case ControlKind::kCheckBox: window_->SetChecked(row.id, false); [[fallthrough]];
        default: window_->SetCaption(row.id, platform::Utf8ToGbk(row.text)); break;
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

// ---- Display scale ---------------------------------------------------------------------------

// The DPI Windows gives the window (the system's where the call is missing); the window itself
// follows the DPI that WM_DPICHANGED brings.
int WindowDpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const auto get = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get) return static_cast<int>(get(hwnd));
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

RECT WindowRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

// Where a control lies in its parent's client area.
RECT RectInParent(HWND hwnd) {
  RECT r = WindowRect(hwnd);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

LOGFONTW FontOf(HWND hwnd) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

// Tells the window that it is now on a screen of `dpi`, as Windows does when it is dragged there.
void MoveToScreenOfDpi(HWND hwnd, int dpi, RECT suggested) {
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Puts the window back at the DPI and place it had, whatever the test did meanwhile.
class DpiRestorer {
 public:
  explicit DpiRestorer(HWND hwnd) : hwnd_(hwnd), dpi_(WindowDpi(hwnd)), rect_(WindowRect(hwnd)) {}
  DpiRestorer(const DpiRestorer&) = delete;
  DpiRestorer& operator=(const DpiRestorer&) = delete;
  ~DpiRestorer() { MoveToScreenOfDpi(hwnd_, dpi_, rect_); }
  int dpi() const { return dpi_; }
  RECT rect() const { return rect_; }

 private:
  HWND hwnd_;
  int dpi_;
  RECT rect_;
};

// Each edge of a control is its 96-DPI edge times dpi/96, give or take two pixels of rounding.
void ExpectScaledRect(const RECT& actual, const ControlRow& row, int dpi) {
  const double scale = dpi / 96.0;
  const double expected[] = {row.left * scale, row.top * scale, (row.left + row.width) * scale,
                             (row.top + row.height) * scale};
  const LONG edges[] = {actual.left, actual.top, actual.right, actual.bottom};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(edges[i], expected[i], 2.0)
        << row.designName << " at " << dpi << " DPI, edge " << i << " (left, top, right, bottom)";
  }
}

using WindowScaleTest = WindowTest;

TEST_F(WindowScaleTest, ControlsAreTheTablesPlacesScaledToTheWindowsDpi) {
  const HWND main = window_->hwnd();
  const int dpi = WindowDpi(main);
  RECT client{};
  GetClientRect(main, &client);
  for (const ControlRow& row : kControls) {
    const RECT r = RectInParent(Hwnd(row.id));
    ExpectScaledRect(r, row, dpi);
    if (IsOffScreen(row)) {
      EXPECT_GE(r.left, client.right) << row.designName << " lies beyond the client area";
    } else if (row.parent == Parent::kWindow) {
      EXPECT_LE(r.right, client.right) << row.designName << " lies inside the client area";
      EXPECT_LE(r.bottom, client.bottom) << row.designName << " lies inside the client area";
    }
  }
}

TEST_F(WindowScaleTest, ADpiChangeLaysTheControlsOutAgainAndKeepsEachAsItWas) {
  const HWND main = window_->hwnd();
  // A state that a layout made anew would lose.
  window_->SetContent(Control::kNewMoneyBox, "1500");
  window_->SetContent(Control::kSlotListBox, Gbk("公司一\r\n公司二\r\n"));
  window_->SetEnabled(Control::kSlotBox2, true);
  window_->SetChecked(Control::kSlotBox2, true);
  window_->SetCaption(Control::kSlotBox2, Gbk("公司二"));
  window_->SetEnabled(Control::kWriteButton, false);
  SetFocus(Hwnd(Control::kNewMoneyBox));
  SendMessageW(Hwnd(Control::kNewMoneyBox), EM_SETSEL, 1, 3);
  window_->PumpEvents();
  g_raised.clear();

  struct Seen {
    std::wstring text;
    bool enabled, checked;
    HWND next;  // below it in the stacking order
  };
  const auto see = [&] {
    std::vector<Seen> seen;
    for (const ControlRow& row : kControls) {
      seen.push_back({NativeText(row.id), IsWindowEnabled(Hwnd(row.id)) != FALSE,
                      SendMessageW(Hwnd(row.id), BM_GETCHECK, 0, 0) == BST_CHECKED,
                      GetWindow(Hwnd(row.id), GW_HWNDNEXT)});
    }
    return seen;
  };
  const std::vector<Seen> before = see();
  const LOGFONTW font96 = FontOf(main);
  std::vector<RECT> rects;
  for (const ControlRow& row : kControls) rects.push_back(RectInParent(Hwnd(row.id)));

  {
    DpiRestorer restorer(main);
    const int from = restorer.dpi();
    const int to = from == 144 ? 192 : 144;
    // The rectangle Windows suggests: on the other screen, at the other size.
    const RECT suggested{restorer.rect().left + 40, restorer.rect().top + 20,
                         restorer.rect().left + 40 + 640, restorer.rect().top + 20 + 580};
    MoveToScreenOfDpi(main, to, suggested);

    const RECT now = WindowRect(main);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_EQ(now.bottom, suggested.bottom);
    for (const ControlRow& row : kControls) ExpectScaledRect(RectInParent(Hwnd(row.id)), row, to);
    // The system's message font at the new DPI, one font for every control.
    const LOGFONTW font = FontOf(main);
    EXPECT_STREQ(font.lfFaceName, font96.lfFaceName);
    EXPECT_NEAR(font.lfHeight, font96.lfHeight * to / static_cast<double>(from), 1.0);
    for (const ControlRow& row : kControls) {
      EXPECT_EQ(SendMessageW(Hwnd(row.id), WM_GETFONT, 0, 0), SendMessageW(main, WM_GETFONT, 0, 0))
          << row.designName;
    }
  }
  // Nothing but places, sizes and the font changed, and no event was raised; back at the first
  // DPI the window is exactly as it was.
  const std::vector<Seen> after = see();
  for (const ControlRow& row : kControls) {
    const int i = static_cast<int>(row.id);
    EXPECT_EQ(after[i].text, before[i].text) << row.designName;
    EXPECT_EQ(after[i].enabled, before[i].enabled) << row.designName;
    EXPECT_EQ(after[i].checked, before[i].checked) << row.designName;
    EXPECT_EQ(after[i].next, before[i].next) << row.designName << ": stacking order";
    const RECT r = RectInParent(Hwnd(row.id));
    EXPECT_TRUE(EqualRect(&r, &rects[i])) << row.designName;
  }
  EXPECT_EQ(window_->GetContent(Control::kNewMoneyBox), "1500");
  EXPECT_EQ(window_->GetContent(Control::kSlotListBox), Gbk("公司一\r\n公司二\r\n"));
  EXPECT_EQ(GetFocus(), Hwnd(Control::kNewMoneyBox));
  DWORD start = 0, end = 0;
  SendMessageW(Hwnd(Control::kNewMoneyBox), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  EXPECT_EQ(FontOf(main).lfHeight, font96.lfHeight);
  EXPECT_EQ(g_raised, std::vector<Raised>{}) << "no event is raised";
}

// The size of a text in a control's own font: one line, and laid out with word breaks within
// `width` as a static control or a multi-line button lays it out.
struct TextSize {
  SIZE line;
  RECT wrapped;
  int lineHeight;
};
TextSize MeasureIn(HWND control, const std::wstring& text, int width) {
  HDC dc = GetDC(control);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  TextSize size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size.line);
  size.wrapped = {0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &size.wrapped,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  size.lineHeight = metrics.tmHeight;
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size;
}

// Every text a player sees, whole in its control: the captions of the labels, buttons, check
// boxes and the group box, and in the whole-number boxes the widest number they take.
void ExpectTextsFit(MainWindow& window, int dpi) {
  const auto px = [dpi](int value96) { return ScaleForDpi(value96, dpi); };
  for (const ControlRow& row : kControls) {
    if (IsOffScreen(row)) continue;
    const HWND hwnd = window.ControlWindow(row.id);
    RECT room{};
    GetClientRect(hwnd, &room);
    std::wstring text(512, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), 512)));
    bool checkHeight = true;
    switch (row.kind) {
      case ControlKind::kLabel: break;
      case ControlKind::kButton:
        InflateRect(&room, -px(3), -px(3));  // the raised edge
        break;
      case ControlKind::kCheckBox:
        room.left += px(13 + 6);  // the box and the gap before the text
        break;
      case ControlKind::kGroupBox:
        InflateRect(&room, -px(9), 0);  // the caption sits on the frame, indented
        checkHeight = false;
        break;
      case ControlKind::kEdit:
      case ControlKind::kIntegerEdit: {
        const LRESULT margins = SendMessageW(hwnd, EM_GETMARGINS, 0, 0);
        room.left += LOWORD(margins) + 1;
        room.right -= HIWORD(margins) + 1;
        if (row.multiLine) continue;
        // Shown and new money and points: whole numbers of 32 bits.
        if (text.empty()) text = L"-2147483648";
        break;
      }
    }
    const int width = room.right - room.left;
    const int height = room.bottom - room.top;
    const TextSize size = MeasureIn(hwnd, text, width);
    const std::string what = std::string(row.designName) + " at " + std::to_string(dpi) + " DPI";
    EXPECT_LE(size.line.cx, width) << what << ": the text is wider than its room";
    if (checkHeight) {
      EXPECT_LE(size.lineHeight, height) << what << ": a line is taller than its room";
      EXPECT_LE(size.wrapped.bottom, height) << what << ": the text wraps beyond its room";
    }
  }
}

TEST_F(WindowScaleTest, EveryVisibleTextFitsItsControlAtEveryScale) {
  const HWND main = window_->hwnd();
  DpiRestorer restorer(main);
  ExpectTextsFit(*window_, restorer.dpi());
  for (int dpi : {96, 120, 144, 192}) {
    MoveToScreenOfDpi(main, dpi, restorer.rect());
    ExpectTextsFit(*window_, dpi);
  }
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
      {"007", "7"},   {"0", ""},      {"-0", ""},
      {"", ""},       {"-12", "-12"}, {"12345678901", "2147483647"},
      {"12ab", "12"}, {"-", ""},      {"1500\r\n", "1500"},
  };
  for (Control box : {Control::kNewMoneyBox, Control::kNewPointsBox}) {
    const Control other =
        box == Control::kNewMoneyBox ? Control::kNewPointsBox : Control::kNewMoneyBox;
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

// ---- A handler that throws -------------------------------------------------------------------

// Out of memory inside a handler: the exception stays in the window (out of a window procedure it
// would end the program), the player gets the message, and the window goes on handling events.
TEST_F(WindowTest, AHandlerThatThrowsIsStoppedAndTheWindowGoesOn) {
  int throws = 1;
  g_onRaised = [&](Window&, const Raised& r) {
    if (r.source == Control::kFindSlotsButton && r.event == Event::kClicked && throws-- > 0) {
      throw std::bad_alloc();
    }
  };
  // The message box is modal: another thread reads it and presses OK.
  const std::wstring title = WideOf(Gbk("信息："));
  std::wstring shown;
  std::atomic<bool> done{false};
  std::thread closer([&] {
    for (int waited = 0; waited < 1000 && !done; ++waited) {
      if (HWND box = FindWindowW(L"#32770", title.c_str())) {
        wchar_t text[256] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 256);  // the message's static text
        shown = text;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(10);
    }
  });
  SendMessageW(Hwnd(Control::kFindSlotsButton), BM_CLICK, 0, 0);
  done = true;
  closer.join();
  EXPECT_EQ(shown, WideOf(Message(kUnexpectedErrorMessage)));
  EXPECT_TRUE(IsWindow(Hwnd(Control::kFindSlotsButton)));
  SendMessageW(Hwnd(Control::kFindSlotsButton), BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks(Control::kFindSlotsButton), 2);
}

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
  // The slot boxes are disabled at start: from the find-slots button the keyboard goes to the two
  // new-value boxes, the write button, and round again.
  SetFocus(Hwnd(Control::kFindSlotsButton));
  const Control expected[] = {Control::kNewMoneyBox, Control::kNewPointsBox, Control::kWriteButton,
                              Control::kFindSlotsButton};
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
        g_onRaised = [](Window& w, const Raised&) { w.EndProgram(); };
        SendMessageW(Hwnd(Control::kFindSlotsButton), BM_CLICK, 0, 0);
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zt::win32
