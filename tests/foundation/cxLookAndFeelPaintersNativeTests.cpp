// The native look is checked in two runs of this executable: with the
// prefix's visual styles (themed tests) and with the theme library switched
// off (fallback tests). Each test skips itself in the other mode.
#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPaintersNative.h"

#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/StdCtrls.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using cnvtest::kBack;
using cnvtest::TCanvasBitmap;

// The painter under test, and below it the one that serves as the reference: without visual styles
// the two should give the same pixels and metrics.
TcxCustomLookAndFeelPainterClass Native() { return TcxWinXPLookAndFeelPainter::Instance(); }
TcxCustomLookAndFeelPainterClass Standard() { return TcxStandardLookAndFeelPainter::Instance(); }

// The mode this run is in: the theme library is there and the desktop's
// visual styles answer for buttons.
bool ThemesOn() { return dxAreThemesUsable() && dxAcquireThemeHandle(totButton) != nullptr; }

// A macro and not a function, because GTEST_SKIP returns from the function it stands in. It must
// therefore be written directly in the test body; inside a helper it would leave only the helper
// and the test would go on.
#define REQUIRE_THEMES()                                                  \
  if (!ThemesOn()) GTEST_SKIP() << "visual styles are off in this run"
// The counterpart for the fallback tests. As both ask ThemesOn(), a run executes one group and
// reports the other as skipped.
#define REQUIRE_NO_THEMES()                                               \
  if (ThemesOn()) GTEST_SKIP() << "visual styles are on in this run"

using TDrawOp = std::function<void(TcxCustomLookAndFeelPainterClass, TcxCanvas*, const TRect&)>;

// One drawing that can go to any painter: the painter is a parameter, so the themed test passes
// Native() and the fallback test passes the same operation to Native() and Standard(). Theme names
// the class the themed test looks up first; the fallback test does not use it.
struct TDrawCase {
  const char* Name;
  TdxThemedObjectType Theme;
  TDrawOp Draw;
};

// 24 x 20 pixels. In the 32 x 28 bitmaps it leaves four pixels free on each side, where drawing
// beyond the bounds becomes visible.
const TRect kPart(4, 4, 28, 24);

// Elements drawn by the theme; each takes kPart.
const std::vector<TDrawCase>& DrawCases() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The operations must not keep state, since several tests run the same objects.
  static const std::vector<TDrawCase> cases = {
      {"DrawButton", totButton,
       [](auto P, auto C, const TRect& R) {
         P->DrawButton(C, R, L"Ab", cxbsNormal, true, clDefault, clDefault, false, false);
       }},
      {"DrawArrowBorder", totButton,
       [](auto P, auto C, const TRect& R) { P->DrawArrowBorder(C, R, cxbsHot); }},
      {"DrawCheck", totButton,
       [](auto P, auto C, const TRect& R) { P->DrawCheck(C, R, cxbsNormal, true, clWindow); }},
      {"DrawGroupBoxFrame", totButton,
       [](auto P, auto C, const TRect& R) {
         P->DrawGroupBoxFrame(C, R, true, cxgpTop, cxBordersAll);
       }},
      {"DrawHeader", totHeader,
       [](auto P, auto C, const TRect& R) {
         P->DrawHeader(C, R, R, TcxNeighbors(), cxBordersAll, cxbsNormal, taLeftJustify, vaCenter,
                       false, false, L"Ab", nullptr, clBtnText, clBtnFace,
                       TcxDrawBackgroundEvent(), false, false);
       }},
      {"DrawScrollBarThumb", totScrollBar,
       [](auto P, auto C, const TRect& R) {
         P->DrawScrollBarPart(C, false, R, sbpThumbnail, cxbsNormal);
       }},
      {"DrawScrollBarPageUp", totScrollBar,
       [](auto P, auto C, const TRect& R) {
         P->DrawScrollBarPart(C, true, R, sbpPageUp, cxbsNormal);
       }},
      {"DrawScrollBarLineDown", totScrollBar,
       [](auto P, auto C, const TRect& R) {
         P->DrawScrollBarPart(C, false, R, sbpLineDown, cxbsPressed);
       }},
      {"DrawSizeGrip", totScrollBar,
       [](auto P, auto C, const TRect& R) { P->DrawSizeGrip(C, R, clBtnFace); }},
      {"DrawFilterDropDownButton", totComboBox,
       [](auto P, auto C, const TRect& R) {
         P->DrawFilterDropDownButton(C, R, cxbsHot, false);
       }},
      {"DrawTabHorizontal", totTab,
       [](auto P, auto C, const TRect& R) {
         P->DrawTab(C, R, cxBordersAll, L"T", cxbsNormal, false, nullptr, clBtnText, clBtnFace,
                    false);
       }},
      {"DrawTabVertical", totTab,
       [](auto P, auto C, const TRect& R) {
         P->DrawTab(C, R, cxBordersAll, L"T", cxbsNormal, true, nullptr, clBtnText, clBtnFace,
                    false);
       }},
      {"DrawTrackBarTrack", totTrackBar,
       [](auto P, auto C, const TRect& R) {
         P->DrawTrackBarTrack(C, R, TRect(), false, true, true, clDefault);
       }},
      {"DrawExpandButton", totTreeview,
       [](auto P, auto C, const TRect& R) { P->DrawExpandButton(C, R, true, clDefault); }},
  };
  return cases;
}

// Pixels that are not the background inside R, and outside it.
void CountChanges(const TCanvasBitmap& B, const TRect& R, int& AInside, int& AOutside) {
  // Sets both counters anew, so callers may pass the same variables again and need not initialise
  // them. Painting in exactly kBack counts as no change.
  AInside = AOutside = 0;
  // The conditional picks one of the two reference parameters itself, and the increment goes to
  // the caller's variable. Right and bottom of R count as outside.
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x)
      if (B.Pixel(x, y) != kBack) (R.Contains(TPoint{x, y}) ? AInside : AOutside)++;
}

}  // namespace

// ---------------------------------------------------------------------------
// Mode-independent behaviour
// ---------------------------------------------------------------------------

TEST(cxWinXPLookAndFeelPainter, ThemeStateMaps) {
  // Each map turns a button state into the state number the theme uses for one kind of part. The
  // numbers are written out here so that a shifted or swapped entry shows.
  struct TCase {
    const char* Map;
    std::function<int(TcxButtonState)> State;
    // Indexed by the button state's own value, which needs cxbsDefault to be 0 and the states to
    // follow in the order given here.
    int Expected[5];  // default, normal, hot, pressed, disabled
  };
  // Several maps are one row moved by a fixed step: a checked box is the unchecked one plus 4, the
  // down arrow is the up arrow plus 4, and the right arrow is the up arrow plus 12, so hot goes
  // from 2 to 14. Maps such as the header item's answer the normal state 1 for a disabled button.
  const TCase cases[] = {
      {"push button", cxPushButtonThemeState, {5, 1, 2, 3, 4}},
      {"check unchecked", [](TcxButtonState S) { return cxCheckButtonThemeState(S, false); },
       {1, 1, 2, 3, 4}},
      {"check checked", [](TcxButtonState S) { return cxCheckButtonThemeState(S, true); },
       {5, 5, 6, 7, 8}},
      {"arrow up", [](TcxButtonState S) { return cxScrollArrowThemeState(S, adUp); },
       {1, 1, 2, 3, 4}},
      {"arrow right", [](TcxButtonState S) { return cxScrollArrowThemeState(S, adRight); },
       {13, 13, 14, 15, 16}},
      {"arrow down", [](TcxButtonState S) { return cxScrollArrowThemeState(S, adDown); },
       {5, 5, 6, 7, 8}},
      {"scroll thumb", cxScrollThumbThemeState, {1, 1, 2, 3, 4}},
      {"header item", cxHeaderItemThemeState, {1, 1, 2, 3, 1}},
      {"tab item", cxTabItemThemeState, {1, 1, 2, 3, 4}},
      {"scheduler navigator", cxSchedulerNavigatorThemeState, {2, 2, 5, 3, 4}},
      {"track-bar thumb", cxTrackBarThumbThemeState, {2, 1, 2, 3, 5}},
      {"explorer bar", cxExplorerBarThemeState, {1, 1, 2, 3, 1}},
  };
  // Runs from cxbsDefault to cxbsDisabled, 0 to 4, which is exactly the length of Expected. A new
  // button state after cxbsDisabled would need a sixth column and a new end here.
  for (const TCase& c : cases)
    for (int s = cxbsDefault; s <= cxbsDisabled; ++s)
      EXPECT_EQ(c.State(TcxButtonState(s)), c.Expected[s]) << c.Map << " state " << s;
}

TEST(cxWinXPLookAndFeelPainter, IdentityAndFixedAnswers) {
  EXPECT_EQ(Native()->LookAndFeelStyle(), lfsNative);
  // TColor keeps blue in the high byte, so this is full red and green with a little less blue: a
  // pale yellow.
  EXPECT_EQ(Native()->DefaultSchedulerViewContentColor(), TColor(0xD5FFFF));
  EXPECT_EQ(Native()->ButtonTextOffset(), 2);
  EXPECT_EQ(Native()->ButtonTextShift(), 0);
  EXPECT_FALSE(Native()->DrawExpandButtonFirst());
  EXPECT_TRUE(Native()->IsButtonHotTrack());
  EXPECT_TRUE(Native()->IsHeaderHotTrack());
  EXPECT_EQ(Native()->FooterBorderSize(), 1);
  EXPECT_EQ(Native()->FooterCellOffset(), 1);
  EXPECT_FALSE(Native()->FooterDrawCellsFirst());
  EXPECT_EQ(Native()->TabBorderSize(false), 1);
  EXPECT_EQ(Native()->SchedulerEventProgressOffsets(), TRect(3, 3, 3, 3));
  // Compared with the library's answer and not with a constant, so the line holds in both runs.
  EXPECT_EQ(Native()->NeedRedrawOnResize(), dxAreThemesUsable());
  // A lower bound only, since a theme may ask for a longer thumb. The run without themes expects
  // exactly 8.
  EXPECT_GE(Native()->ScrollBarMinimalThumbSize(true), 8);
  EXPECT_GE(Native()->ScrollBarMinimalThumbSize(false), 8);
}

// The rectangle handed to CountChanges is the whole bitmap, so the inside count covers each pixel
// and the outside count has nothing to add.
TEST(cxWinXPLookAndFeelPainter, SplitterAndPressedHeaderDrawNothing) {
  TCanvasBitmap bmp(20, 20);
  Native()->DrawSplitter(bmp.Canvas(), TRect(0, 0, 20, 20), true, true, true);
  Native()->DrawHeaderPressed(bmp.Canvas(), TRect(0, 0, 20, 20));
  int inside, outside;
  CountChanges(bmp, TRect(0, 0, 20, 20), inside, outside);
  EXPECT_EQ(inside, 0);
}

TEST(cxWinXPLookAndFeelPainter, PanelBackgroundIsASolidFillInTheFirstColour) {
  TCanvasBitmap bmp(10, 10);
  // Two different colours go in. Red at both opposite corners shows that blue takes no part, where
  // a gradient from red to blue would differ at (8, 8). The pixel at (0, 0) shows that the fill
  // keeps to the rectangle.
  Native()->DrawPanelBackground(bmp.Canvas(), nullptr, TRect(1, 1, 9, 9), clRed, clBlue);
  EXPECT_EQ(bmp.Pixel(1, 1), ColorToRGB(clRed));
  EXPECT_EQ(bmp.Pixel(8, 8), ColorToRGB(clRed));
  EXPECT_EQ(bmp.Pixel(0, 0), kBack);
}

// A caller that drew text before leaves the brush clear, maybe in the very
// colour the next fill asks for: the fill must still show.
TEST(cxWinXPLookAndFeelPainter, FillsShowUnderABrushLeftClearInTheirColour) {
  // The braces give the remaining fields their default values, so only the colour matters to the
  // drawing.
  TcxViewParams params{};
  params.Color = clRed;
  // FirstFill has to be the very colour the drawing fills with first. With another colour the fill
  // would change the brush's colour, and the case of an unchanged colour with a clear style would
  // not be reached.
  struct TCase {
    const char* Name;
    TColor FirstFill;
    std::function<void(TcxCanvas*)> Draw;
  };
  const std::vector<TCase> cases = {
      {"DrawPanelBackground", clRed,
       [](TcxCanvas* C) { Native()->DrawPanelBackground(C, nullptr, TRect(1, 1, 19, 19), clRed, clBlue); }},
      {"DrawSizeGrip", clRed, [](TcxCanvas* C) { Native()->DrawSizeGrip(C, TRect(1, 1, 19, 19), clRed); }},
      // The border lines are the first fill, in the themed border colour.
      {"DrawSchedulerSplitterBorder", Native()->DefaultSchedulerBorderColor(),
       [&](TcxCanvas* C) { Native()->DrawSchedulerSplitterBorder(C, TRect(1, 1, 19, 19), params, true); }},
  };
  for (const TCase& c : cases) {
    // The same drawing runs on two canvases that differ only in the brush they start with. Equal
    // images mean that the painter does not depend on the brush it is given.
    TCanvasBitmap solid(20, 20), clear(20, 20);
    c.Draw(solid.Canvas());
    // The style is set last, so the brush ends up clear whatever setting the colour does to its
    // style.
    clear.Canvas()->Brush()->SetColor(c.FirstFill);
    clear.Canvas()->Brush()->SetStyle(bsClear);
    c.Draw(clear.Canvas());
    // Filled in by Mismatches through the pointer, so that the message can say where the images
    // part.
    TPoint where;
    EXPECT_EQ(clear.Mismatches([&](int x, int y) { return solid.Pixel(x, y); }, &where), 0)
        << c.Name << " at " << where.X << "," << where.Y;
  }
}

// ---------------------------------------------------------------------------
// With visual styles
// ---------------------------------------------------------------------------

TEST(cxWinXPLookAndFeelPainterThemed, ElementsAreDrawnByTheThemeInsideTheirBounds) {
  REQUIRE_THEMES();
  for (const TDrawCase& c : DrawCases()) {
    // A missing theme class is reported as a failure and the loop goes on, so that the remaining
    // elements are still checked.
    if (!dxAcquireThemeHandle(c.Theme)) {
      ADD_FAILURE() << c.Name << ": the theme has no class for it";
      continue;
    }
    // The whole element has to stay in kPart, and something has to be drawn there: an element that
    // paints nothing would pass the outside check alone.
    TCanvasBitmap bmp(32, 28);
    c.Draw(Native(), bmp.Canvas(), kPart);
    int inside, outside;
    CountChanges(bmp, kPart, inside, outside);
    EXPECT_GT(inside, 0) << c.Name;
    EXPECT_EQ(outside, 0) << c.Name;
    // Squeezed below the edges of the theme's image, the part still keeps
    // to its rectangle.
    for (const TRect& r : {TRect(14, 12, 15, 13), TRect(14, 12, 17, 15), TRect(14, 4, 15, 24), TRect(4, 12, 28, 14)}) {
      // The sizes are 1 x 1, 3 x 3, 1 x 20 and 24 x 2. Only the outside is checked, since a part
      // this small need not leave any visible pixel.
      TCanvasBitmap small(32, 28);
      c.Draw(Native(), small.Canvas(), r);
      CountChanges(small, r, inside, outside);
      EXPECT_EQ(outside, 0) << c.Name << " in " << r.Width() << " x " << r.Height();
    }
  }
}

namespace {

// What the painter asks the theme library to draw, recorded by a stand-in
// for its background call (which then draws as the library would).
struct TThemeDraw {
  // One recorded call: part number, state number and rectangle. The defaulted comparison lets a
  // test compare whole lists, so number, order and place of the calls are checked together.
  int Part, State;
  TRect R;
  friend bool operator==(const TThemeDraw&, const TThemeDraw&) = default;
};
std::vector<TThemeDraw>* gThemeDraws = nullptr;
decltype(dxUxThemeProcs.DrawThemeBackground) gRealDrawThemeBackground = nullptr;
// The table holds a plain function pointer, which a capturing lambda cannot be turned into. That
// is why the list and the real function are reached through globals.
HRESULT WINAPI RecordingDrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* r,
                                            const RECT* clip) {
  if (gThemeDraws) gThemeDraws->push_back({part, state, TRect(r->left, r->top, r->right, r->bottom)});
  // Passes the arguments on unchanged and returns the library's result, so the painter behaves as
  // it would without the recording.
  return gRealDrawThemeBackground(theme, dc, part, state, r, clip);
}

}  // namespace

// Each scroll-bar piece is the theme's part for it, in the state of the button
// state: two pieces swapped would ask for each other's parts.
TEST(cxWinXPLookAndFeelPainterThemed, ScrollBarPiecesAreTheThemesPartsForThem) {
  REQUIRE_THEMES();
  std::vector<TThemeDraw> draws;
  const auto saved = dxUxThemeProcs;
  gRealDrawThemeBackground = saved.DrawThemeBackground;
  dxUxThemeProcs.DrawThemeBackground = &RecordingDrawThemeBackground;
  gThemeDraws = &draws;
  struct Case {
    const char* name;
    bool horizontal;
    TcxScrollBarPart part;
    TcxButtonState state;
    // A thumb takes two calls over the same rectangle, and their order matters because the second
    // is drawn on top. The hot vertical thumb is part 3 in state 2, then part 9 in state 0: the
    // second part has no hot state of its own here. The track pieces take one call each.
    std::vector<std::pair<int, int>> expected;   // (theme part, theme state), in drawing order
  } cases[] = {
      {"vertical thumb, hot", false, sbpThumbnail, cxbsHot, {{3, 2}, {9, 0}}},
      {"horizontal thumb, pressed", true, sbpThumbnail, cxbsPressed, {{2, 3}, {8, 0}}},
      {"vertical page up", false, sbpPageUp, cxbsNormal, {{6, 1}}},
      {"vertical page down, pressed", false, sbpPageDown, cxbsPressed, {{7, 3}}},
      {"horizontal page up, disabled", true, sbpPageUp, cxbsDisabled, {{4, 4}}},
      {"horizontal page down", true, sbpPageDown, cxbsNormal, {{5, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is shared by all the cases, so it is emptied first; otherwise calls of the case
    // before would count for this one.
    draws.clear();
    TCanvasBitmap bmp(32, 28);
    Native()->DrawScrollBarPart(bmp.Canvas(), c.horizontal, kPart, c.part, c.state);
    std::vector<TThemeDraw> expected;
    // Each expected call covers the full kPart, so a piece drawn in a smaller rectangle fails as
    // well as a wrong part.
    for (const auto& [part, state] : c.expected) expected.push_back({part, state, kPart});
    EXPECT_EQ(draws, expected);
  }
  // Both have to be undone before the test ends: draws is a local variable that gThemeDraws points
  // to, and later tests use the same table. The loop uses only EXPECT checks, which do not return
  // early, so a failed comparison still gets here.
  gThemeDraws = nullptr;
  dxUxThemeProcs = saved;
}

TEST(cxWinXPLookAndFeelPainterThemed, VerticalTabIsTheHorizontalTabTurned) {
  REQUIRE_THEMES();
  // The state and the set of borders both change what the theme draws, so each combination is
  // compared on fresh bitmaps.
  for (TcxButtonState state : {cxbsNormal, cxbsPressed}) {
    for (TcxBorders borders : {cxBordersAll, TcxBorders{bTop, bBottom}}) {
      // The horizontal tab's left and right edges are the vertical one's top
      // and bottom.
      TcxBorders vertical;
      // Only left and right are carried over. For the set of top and bottom the vertical tab is
      // therefore given no borders at all.
      if (borders.Contains(bLeft)) vertical = vertical + TcxBorders{bTop};
      if (borders.Contains(bRight)) vertical = vertical + TcxBorders{bBottom};
      // A background that shows whether the pixels under the turned tab
      // come back in their places.
      TCanvasBitmap horz(40, 24), vert(24, 40);
      // Gives each pixel its own colour, mirrored in the other bitmap: x * 6 reaches at most 39 *
      // 6 = 234 and y * 10 at most 230, so neither channel wraps. A pixel put back in the wrong
      // place cannot match by chance, as it could on a plain background.
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
          horz.SetPixel(x, y, TColor(RGB(x * 6, y * 10, 128)));
          vert.SetPixel(y, x, TColor(RGB(x * 6, y * 10, 128)));
        }
      // The two rectangles have x and y exchanged: (4, 2, 36, 20) and (2, 4, 20, 36). The captions
      // are empty, so that only the tab's own image is compared.
      Native()->DrawTab(horz.Canvas(), TRect(4, 2, 36, 20), borders, String(), state, false,
                        nullptr, clBtnText, clBtnFace, false);
      Native()->DrawTab(vert.Canvas(), TRect(2, 4, 20, 36), vertical, String(), state, true,
                        nullptr, clBtnText, clBtnFace, false);
      int mismatches = 0;
      // Compares (x, y) with (y, x), so the turn is a mirroring along the diagonal and not a
      // rotation by a quarter.
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
          if (horz.Pixel(x, y) != vert.Pixel(y, x)) ++mismatches;
      EXPECT_EQ(mismatches, 0) << "state " << state;
    }
  }
}

// The vertical tab and the scheduler's navigation button are drawn turned in
// a bitmap. For a rectangle taller than any screen only the pixels the DC
// shows are turned, and they match what drawing the whole gives there.
TEST(cxWinXPLookAndFeelPainterThemed, TallTurnedPartsMatchTheWholeWhereTheDCShowsThem) {
  REQUIRE_THEMES();
  // The part is 20 pixels wide and 16404 - 4 = 16400 high.
  const TRect r(2, 4, 22, 16404);   // beyond the extent drawn whole
  // Windows at the two ends, where the part's own edges show.
  const TRect windows[] = {TRect(0, 1, 24, 30), TRect(0, 16380, 24, 16407)};
  using TOp = std::function<void(TcxCanvas*)>;
  const std::pair<const char*, TOp> ops[] = {
      {"vertical tab", [&](TcxCanvas* C) {
         Native()->DrawTab(C, r, TcxBorders{bTop}, String(), cxbsPressed, true, nullptr,
                           clBtnText, clBtnFace, false);
       }},
      {"next button", [&](TcxCanvas* C) {
         Native()->DrawSchedulerNavigationButtonContent(C, r, TRect(), true, cxbsHot);
       }},
      {"previous button", [&](TcxCanvas* C) {
         Native()->DrawSchedulerNavigationButtonContent(C, r, TRect(), false, cxbsNormal);
       }},
  };
  for (const auto& [name, op] : ops) {
    // The reference: the same drawing without a clip, made once for each operation and compared
    // with both windows.
    TCanvasBitmap whole(24, 16408);
    op(whole.Canvas());
    for (const TRect& window : windows) {
      TCanvasBitmap part(24, 16408);
      // The clip is set around the one drawing and taken back before the pixels are read.
      part.Canvas()->SaveClipRegion();
      part.Canvas()->IntersectClipRect(window);
      op(part.Canvas());
      part.Canvas()->RestoreClipRegion();
      int mismatches = 0, drawn = 0;
      // Goes one row beyond the window at both ends. Rows inside must match the whole drawing, and
      // the extra rows must still be background, so nothing may pass the clip.
      for (int y = window.Top - 1; y <= window.Bottom; ++y)
        for (int x = 0; x < 24; ++x) {
          const bool inside = y >= window.Top && y < window.Bottom;
          if (part.Pixel(x, y) != (inside ? whole.Pixel(x, y) : kBack)) ++mismatches;
          // Counts what the part really shows in the window. If it showed nothing, the comparison
          // would pass on two blank areas.
          if (inside && whole.Pixel(x, y) != kBack) ++drawn;
        }
      EXPECT_EQ(mismatches, 0) << name << " at " << window.Top;
      EXPECT_GT(drawn, 0) << name << ": the window shows the part";
    }
  }
}

// Rectangles at the int range: a bitmap of their size cannot be made.
TEST(cxWinXPLookAndFeelPainterThemed, HugeTurnedPartsAreDrawnWhereTheCanvasShowsThem) {
  REQUIRE_THEMES();
  // The first is as large as int allows from 0. In the second the width INT_MAX - INT_MIN does not
  // fit an int, so plain int arithmetic would overflow. The third has ordinary coordinates, but
  // 200000 x 200000 pixels are far too many for a bitmap.
  const TRect rects[] = {TRect(0, 0, INT_MAX, INT_MAX), TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                         TRect(-100000, -100000, 100000, 100000)};
  for (const TRect& r : rects) {
    // A bitmap for each operation, so none of them starts from a canvas that another one has
    // changed. The checks ask only that the calls return without an exception; the pixels are not
    // compared.
    TCanvasBitmap tab(8, 8), next(8, 8), previous(8, 8);
    EXPECT_NO_THROW(Native()->DrawTab(tab.Canvas(), r, cxBordersAll, String(), cxbsNormal, true,
                                      nullptr, clBtnText, clBtnFace, false))
        << r.Left;
    EXPECT_NO_THROW(Native()->DrawSchedulerNavigationButtonContent(next.Canvas(), r, TRect(), true,
                                                                   cxbsNormal))
        << r.Left;
    EXPECT_NO_THROW(Native()->DrawSchedulerNavigationButtonContent(previous.Canvas(), r, TRect(),
                                                                   false, cxbsNormal))
        << r.Left;
  }
}

// A part wider or taller than the int range: the theme library is never
// handed it, yet the canvas shows the part's middle as for a part just larger
// than the canvas.
TEST(cxWinXPLookAndFeelPainterThemed, PartsBeyondTheIntRangeShowTheirMiddle) {
  REQUIRE_THEMES();
  // 4000000000 pixels each way, while an int ends at 2147483647. Each coordinate fits on its own,
  // but the width and height do not.
  const TRect huge(-2000000000, -2000000000, 2000000000, 2000000000);
  // Reaches 256 pixels beyond the 24 x 16 canvas on each side, so the part's edges are out of view
  // and only its middle shows. The size itself is one the library can take.
  const TRect large(-256, -256, 24 + 256, 16 + 256);
  const std::pair<const char*, std::function<void(TcxCanvas*, const TRect&)>> ops[] = {
      {"header", [](TcxCanvas* C, const TRect& R) {
         Native()->DrawHeader(C, R, R, TcxNeighbors(), cxBordersAll, cxbsHot, taLeftJustify,
                              vaCenter, false, false, String(), nullptr, clBtnText, clBtnFace,
                              TcxDrawBackgroundEvent(), false, false);
       }},
      {"button", [](TcxCanvas* C, const TRect& R) {
         Native()->DrawButton(C, R, String(), cxbsNormal, true, clDefault, clDefault, false,
                              false);
       }},
      {"scroll-bar thumb", [](TcxCanvas* C, const TRect& R) {
         Native()->DrawScrollBarPart(C, false, R, sbpThumbnail, cxbsNormal);
       }},
  };
  for (const auto& [name, op] : ops) {
    // The canvas is the same for both rectangles, so any difference comes from how the oversized
    // one is handled.
    TCanvasBitmap got(24, 16), want(24, 16);
    op(got.Canvas(), huge);
    op(want.Canvas(), large);
    int mismatches = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x)
        if (got.Pixel(x, y) != want.Pixel(x, y)) ++mismatches;
    EXPECT_EQ(mismatches, 0) << name;
  }
}

TEST(cxWinXPLookAndFeelPainterThemed, BorderIsOnePixelFrameOnly) {
  REQUIRE_THEMES();
  // The list-view class is looked up apart from the button class that ThemesOn() asks for, since a
  // theme may have one without the other.
  if (!dxAcquireThemeHandle(totListView)) GTEST_SKIP() << "no list-view class";
  EXPECT_EQ(Native()->BorderSize(), 1);
  // A control one or two pixels thick is all border, and its border keeps
  // within it.
  for (const TRect& r : {kPart, TRect(4, 4, 5, 24), TRect(4, 4, 6, 24), TRect(4, 4, 28, 5)}) {
    SCOPED_TRACE(std::to_string(r.Width()) + " x " + std::to_string(r.Height()));
    TCanvasBitmap bmp(32, 28);
    Native()->DrawBorder(bmp.Canvas(), r);
    // For a control one pixel wide this turns inside out, left 5 and right 4, and counts as empty.
    const TRect inner(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    int inside, outside;
    // An empty inner rectangle is replaced by TRect(), which contains no point, so each changed
    // pixel counts as border.
    CountChanges(bmp, inner.IsEmpty() ? TRect() : inner, inside, outside);
    EXPECT_EQ(inside, 0) << "the inside stays as it was";
    // A 24 x 20 control has 2 * (24 + 20) - 4 = 84 border pixels, the four corners being counted
    // once. With nothing inside, the full area is expected: 1 x 20 gives 20 and 2 x 20 gives 40.
    EXPECT_EQ(outside, inner.IsEmpty() ? r.Width() * r.Height() : 2 * (r.Width() + r.Height()) - 4)
        << "the whole frame is drawn";
    int beside, within;
    // A second count against the control's own rectangle. The first one puts border pixels and
    // pixels beside the control together, and this one tells them apart.
    CountChanges(bmp, r, within, beside);
    EXPECT_EQ(beside, 0) << "nothing beside the control";
  }
}

TEST(cxWinXPLookAndFeelPainterThemed, MetricsComeFromTheTheme) {
  REQUIRE_THEMES();
  // Sizes that depend on the theme are given as bounds or as relations between two answers, so the
  // test does not rest on one particular theme.
  EXPECT_EQ(Native()->CheckBorderSize(), 0);
  const TSize check = Native()->CheckButtonSize();
  EXPECT_GT(check.cx, 0);
  EXPECT_EQ(Native()->FilterActivateButtonSize(), TPoint(check.cx, check.cy));
  EXPECT_GE(Native()->HeaderBorderSize(), 1);
  EXPECT_EQ(Native()->HeaderControlSectionBorderSize(cxbsPressed), Native()->HeaderBorderSize());
  // The content lies inside the border by the same width on each side: with a border of 1 the 40 x
  // 20 section gives (1, 1, 39, 19).
  const int b = Native()->HeaderBorderSize();
  EXPECT_EQ(Native()->HeaderControlSectionContentBounds(TRect(0, 0, 40, 20), cxbsNormal),
            TRect(b, b, 40 - b, 20 - b));
  EXPECT_GE(Native()->ButtonBorderSize(cxbsNormal), 0);
}

TEST(cxWinXPLookAndFeelPainterThemed, ThemedTextDrawsOnlyInsideItsRectangle) {
  REQUIRE_THEMES();
  TdxTheme theme = dxAcquireThemeHandle(totButton);
  // The cast goes to the concrete painter, on which the test calls DrawThemedText directly instead
  // of going through an element that draws a caption.
  const auto* painter = static_cast<const TcxWinXPLookAndFeelPainter*>(Native());
  TCanvasBitmap bmp(60, 24);
  // Leaves five pixels free at the sides and two above and below, enough to see text that runs out
  // of the rectangle.
  const TRect r(5, 2, 55, 22);
  painter->DrawThemedText(bmp.Canvas(), theme, 1, 1, r, String(), nullptr, clBlack, taCenter,
                          vaCenter, false, false, false);
  int inside, outside;
  CountChanges(bmp, r, inside, outside);
  EXPECT_EQ(inside + outside, 0) << "an empty text draws nothing";
  // Drawn on the same bitmap as the empty text. The counts are still those of this text alone,
  // because the check before found the bitmap unchanged.
  painter->DrawThemedText(bmp.Canvas(), theme, 1, 1, r, L"Wm", nullptr, clBlack, taCenter,
                          vaCenter, false, false, false);
  CountChanges(bmp, r, inside, outside);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

// ---------------------------------------------------------------------------
// Without visual styles: the Standard look
// ---------------------------------------------------------------------------

TEST(cxWinXPLookAndFeelPainterNoThemes, ElementsFallBackToTheStandardLook) {
  REQUIRE_NO_THEMES();
  for (const TDrawCase& c : DrawCases()) {
    // Both painters run the same operation on bitmaps of the same size, so any pixel that differs
    // comes from the native painter not following the Standard one.
    TCanvasBitmap native(32, 28), standard(32, 28);
    c.Draw(Native(), native.Canvas(), kPart);
    c.Draw(Standard(), standard.Canvas(), kPart);
    // The Standard look draws no tabs, and its track pattern exists only
    // after the painter module's start-up; everything else it draws.
    const std::string name = c.Name;
    // The search for "DrawTab" is held to position 0, so this asks whether the name starts with it
    // and covers both tab cases. The cases left out here are still compared below; only the demand
    // that something is drawn is dropped.
    if (name.rfind("DrawTab", 0) != 0 && name != "DrawScrollBarPageUp") {
      int inside, outside;
      CountChanges(standard, kPart, inside, outside);
      EXPECT_GT(inside, 0) << c.Name << " draws nothing in the Standard look";
    }
    TPoint where{};
    EXPECT_TRUE(SamePixels(native, standard, &where))
        << c.Name << " differs at " << where.X << ", " << where.Y;
  }
  // The border is not among the shared cases, so it is compared on its own.
  TCanvasBitmap native(32, 28), standard(32, 28);
  Native()->DrawBorder(native.Canvas(), kPart);
  Standard()->DrawBorder(standard.Canvas(), kPart);
  EXPECT_TRUE(SamePixels(native, standard)) << "DrawBorder";
}

TEST(cxWinXPLookAndFeelPainterNoThemes, MetricsAreTheStandardOnes) {
  REQUIRE_NO_THEMES();
  // Each state is compared with the Standard size of the normal state, so without themes the
  // native size must not depend on the state at all.
  for (int s = cxbsDefault; s <= cxbsDisabled; ++s)
    EXPECT_EQ(Native()->ButtonBorderSize(TcxButtonState(s)), Standard()->ButtonBorderSize(cxbsNormal))
        << "state " << s;
  // Pins the number itself, because the loop above would also pass if both painters changed
  // together.
  EXPECT_EQ(Native()->ButtonBorderSize(cxbsDefault), 2);
  EXPECT_EQ(Native()->BorderSize(), Standard()->BorderSize());
  EXPECT_EQ(Native()->CheckBorderSize(), Standard()->CheckBorderSize());
  EXPECT_EQ(Native()->ExpandButtonSize(), Standard()->ExpandButtonSize());
  EXPECT_EQ(Native()->HeaderBorderSize(), Standard()->HeaderBorderSize());
  EXPECT_EQ(Native()->FooterCellBorderSize(), Standard()->FooterCellBorderSize());
  EXPECT_EQ(Native()->ScrollBarMinimalThumbSize(true), 8);
  EXPECT_EQ(Native()->ButtonColor(cxbsHot), Standard()->ButtonColor(cxbsHot));
  EXPECT_EQ(Native()->DefaultSchedulerBorderColor(), Standard()->DefaultSchedulerBorderColor());
  EXPECT_EQ(Native()->ButtonGroupBorderSizes(3, 1), Standard()->ButtonGroupBorderSizes(3, 1));
  // Without themes the painter must say that it draws no tabs, which agrees with the Standard look
  // drawing none.
  EXPECT_FALSE(Native()->IsDrawTabImplemented(false));
  EXPECT_FALSE(Native()->NeedRedrawOnResize());
}

TEST(cxWinXPLookAndFeelPainterNoThemes, RadioButtonStillShowsWithoutTheButtonTheme) {
  REQUIRE_NO_THEMES();
  // The size is checked apart from the image, since callers lay out by it before anything is
  // drawn.
  EXPECT_EQ(Native()->RadioButtonSize(), Standard()->RadioButtonSize());
  TCanvasBitmap native(20, 20), standard(20, 20);
  // Both draw at (2, 2) with the same arguments, so equal bitmaps mean the same shape in the same
  // place.
  Native()->DrawRadioButton(native.Canvas(), 2, 2, cxbsNormal, true, false, clWindow, false);
  Standard()->DrawRadioButton(standard.Canvas(), 2, 2, cxbsNormal, true, false, clWindow, false);
  EXPECT_TRUE(SamePixels(native, standard));
}
