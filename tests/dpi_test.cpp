// The arithmetic of display scales: rounding as MulDiv does, rectangles by their edges, the
// client area and the outer size at a DPI, centring. Natively and, cross-compiled, under Wine.
#include "shell/dpi.h"

#include <gtest/gtest.h>

#include "shell/control_table.h"

namespace zt {
namespace {

TEST(DpiTest, ScalingRoundsToTheNearestPixelWithHalvesAwayFromZero) {
  struct Case {
    int value, fromDpi, toDpi, expected;
  };
  const Case cases[] = {
      {405, 96, 96, 405},   // the standard scale changes nothing
      {405, 96, 120, 506},  // 506.25
      {371, 96, 120, 464},  // 463.75
      {3, 96, 144, 5},      // 4.5: a half goes up
      {1, 96, 144, 2},      // 1.5
      {-3, 96, 144, -5},    // -4.5: a half goes away from zero, as MulDiv does
      {-11, 96, 144, -17},  // a font height (negative: the character height) at 150 %
      {0, 96, 192, 0},
      {2, 96, 72, 2},                 // 1.5, scaling down
      {7, 96, 72, 5},                 // 5.25
      {-17, 144, 96, -11},            // back from 144: -11.33
      {17, 144, 120, 14},             // between two scales that are not 96: 14.17
      {20000000, 96, 192, 40000000},  // the product does not fit in 32 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleBetweenDpis(c.value, c.fromDpi, c.toDpi), c.expected)
        << c.value << " from " << c.fromDpi << " to " << c.toDpi;
  }
}

TEST(DpiTest, RectanglesScaleByTheirEdges) {
  struct Case {
    Rect rect96;
    int dpi;
    Rect expected;
  };
  const Case cases[] = {
      {{16, 16, 120, 16}, 96, {16, 16, 120, 16}},
      {{80, 304, 240, 24}, 120, {100, 380, 300, 30}},
      {{16, 16, 120, 16}, 144, {24, 24, 180, 24}},
      {{232, 104, 120, 24}, 192, {464, 208, 240, 48}},
      // 1.5 -> 2 and 3: a width of 1 stays 1 where scaling the width alone would make it 2 and
      // run over a neighbour that starts at 2.
      {{1, 1, 1, 1}, 144, {2, 2, 1, 1}},
      {{2, 0, 1, 3}, 144, {3, 0, 2, 5}},  // 3 to 4.5 -> 5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleForDpi(c.rect96, c.dpi), c.expected)
        << c.rect96.left << "," << c.rect96.top << " " << c.rect96.width << "x" << c.rect96.height
        << " at " << c.dpi;
  }
}

TEST(DpiTest, NeighboursThatTouchAt96TouchAtEveryScaleAndGapsStayOpen) {
  for (int dpi = 72; dpi <= 480; dpi += 6) {
    for (int left = 0; left < 40; ++left) {
      for (int width = 1; width < 12; ++width) {
        const Rect a = ScaleForDpi(Rect{left, 0, width, 1}, dpi);
        const Rect touching = ScaleForDpi(Rect{left + width, 0, 1, 1}, dpi);
        const Rect apart = ScaleForDpi(Rect{left + width + 1, 0, 1, 1}, dpi);
        ASSERT_EQ(a.left + a.width, touching.left) << left << " " << width << " at " << dpi;
        ASSERT_LE(a.left + a.width, apart.left) << left << " " << width << " at " << dpi;
        ASSERT_GE(a.width, 0);
      }
    }
  }
}

TEST(DpiTest, ClientAreaIsThe96DpiOneScaledAndTheOuterSizeAddsTheFrameAtThatDpi) {
  // The outer size at 96 DPI is the window's; frames as a fixed-frame window with a title bar
  // has them at each scale.
  const Size outer96{kWindowWidth, kWindowHeight};
  const Frame frame96{3, 25, 3, 3};
  struct Case {
    int dpi;
    Frame frame;
    Size client, outer;
  };
  const Case cases[] = {
      {96, frame96, {399, 343}, {405, 371}},         // exactly today's window
      {120, {4, 31, 4, 4}, {499, 429}, {507, 464}},  // 498.75, 428.75
      {144, {5, 38, 5, 5}, {599, 515}, {609, 558}},  // 598.5, 514.5: halves go up
      {192, {6, 50, 6, 6}, {798, 686}, {810, 742}},
  };
  for (const Case& c : cases) {
    const Size client = ClientSizeForDpi(outer96, frame96, c.dpi);
    EXPECT_EQ(client, c.client) << c.dpi;
    EXPECT_EQ(OuterOf(client, c.frame), c.outer) << c.dpi;
    EXPECT_EQ(ClientOf(c.outer, c.frame), client) << c.dpi;
  }
}

TEST(DpiTest, FrameScalesFromTheSystemsDpi) {
  // Where the system gives the frame only at its own DPI.
  EXPECT_EQ(ScaleBetweenDpis(Frame{4, 31, 4, 4}, 120, 96), (Frame{3, 25, 3, 3}));
  EXPECT_EQ(ScaleBetweenDpis(Frame{3, 25, 3, 3}, 96, 96), (Frame{3, 25, 3, 3}));
}

TEST(DpiTest, WindowIsCentredAndKeepsItsTitleBarOnTheScreen) {
  struct Case {
    int screen, window, expected;
  };
  const Case cases[] = {
      {1024, 405, 309}, {768, 371, 198},  // 198.5: rounded down, as the window always was
      {1024, 609, 207}, {768, 558, 105},  // 144 DPI
      {768, 768, 0},    {768, 800, 0},    // larger than the screen: it starts at the top
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentredStart(c.screen, c.window), c.expected) << c.screen << " " << c.window;
  }
}

TEST(DpiTest, OffScreenBoxesStayBeyondTheWindowAtEveryScale) {
  // The outer width bounds the client width at every scale, frame or none.
  for (int dpi = 72; dpi <= 480; dpi += 6) {
    for (const ControlRow& row : kControls) {
      if (!IsOffScreen(row)) continue;
      EXPECT_GE(ScaleForDpi(Rect{row.left, row.top, row.width, row.height}, dpi).left,
                ScaleForDpi(kWindowWidth, dpi))
          << row.designName << " at " << dpi;
    }
  }
}

}  // namespace
}  // namespace zt
