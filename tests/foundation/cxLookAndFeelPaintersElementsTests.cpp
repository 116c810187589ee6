/*
 * Draws look-and-feel elements into small in-memory bitmaps and reads the pixels back, checking
 * bounding boxes, colour counts, single pixels and whole pictures. Base() gives the plain painter,
 * TElementsPainter a look whose sizes and text colours a test can set and which logs some inner
 * calls, and cxLookAndFeelStylePainter the five styled looks. Rectangles have exclusive right and
 * bottom sides throughout. Besides the normal geometry, the tests press on the limits: rectangles
 * that are empty, inverted, smaller than their glyph or near the ends of the int range. Several
 * tests finish by filling the whole bitmap to show that the clip is back, which destroys the
 * picture and so has to be their last check on it.
 */
#include "platform/WinApi.h"
#include "foundation/cxLookAndFeelPainters.h"

#include "foundation/cxLookAndFeels.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/StdCtrls.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using cnvtest::kBack;
using cnvtest::TCanvasBitmap;

// The shared painter with no style applied. Tests that must steer a colour or a size, or see which
// inner calls are made, create a TElementsPainter instead.
TcxCustomLookAndFeelPainterClass Base() { return TcxCustomLookAndFeelPainter::Instance(); }

int CountOf(const TCanvasBitmap& ABitmap, TColor AColor) {
  // System colours such as clBtnFace are indexes, not RGB values, so they are resolved before the
  // comparison with a pixel. Two names that resolve to the same RGB value are counted together,
  // which matters when a test adds up two counts.
  const TColor rgb = ColorToRGB(AColor);
  int count = 0;
  for (int y = 0; y < ABitmap.Height(); ++y)
    for (int x = 0; x < ABitmap.Width(); ++x)
      if (ABitmap.Pixel(x, y) == rgb) ++count;
  return count;
}

// Goes through ColorToRGB like CountOf, so expected values may be system colours. The match is
// exact: a blended or nearly equal shade does not count.
bool Is(const TCanvasBitmap& ABitmap, int X, int Y, TColor AColor) {
  return ABitmap.Pixel(X, Y) == ColorToRGB(AColor);
}

// The bounding box of the pixels that differ from ABack.
TRect PaintedWithin(const TCanvasBitmap& ABitmap, TColor ABack = kBack) {
  // The box starts inside out, so the first differing pixel sets all four sides. A single pixel at
  // (3, 4) gives Left 3, Top 4, Right 4 and Bottom 5.
  TRect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (int y = 0; y < ABitmap.Height(); ++y)
    for (int x = 0; x < ABitmap.Width(); ++x)
      if (ABitmap.Pixel(x, y) != ColorToRGB(ABack)) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        // One is added because the right and bottom sides are exclusive, as in the rectangles
        // handed to the painter; the result can then be compared with them directly.
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  // Left still at INT_MAX means that no pixel differed. The zero rectangle is returned then, so a
  // test can compare with TRect() to say that nothing was drawn. Drawing done in the background
  // colour itself goes unnoticed.
  return r.Left == INT_MAX ? TRect() : r;
}

// Compares sides only and has no special case for an empty AInner. The zero rectangle that
// PaintedWithin returns for an untouched bitmap is not inside (20, 20, 32, 24), because 0 is less
// than 20, so a caller that accepts "nothing drawn" has to ask for that separately.
bool Contains(const TRect& AOuter, const TRect& AInner) {
  return AInner.Left >= AOuter.Left && AInner.Top >= AOuter.Top &&
         AInner.Right <= AOuter.Right && AInner.Bottom <= AOuter.Bottom;
}

// One text row per bitmap row: 'X' where the pixel has AColor, '.' elsewhere.
std::vector<std::string> Picture(const TCanvasBitmap& ABitmap, TColor AColor) {
  // Strings make a failed comparison readable: the test output shows the expected and the actual
  // glyph as rows of text.
  std::vector<std::string> rows;
  for (int y = 0; y < ABitmap.Height(); ++y) {
    std::string row;
    for (int x = 0; x < ABitmap.Width(); ++x) row += Is(ABitmap, x, y, AColor) ? 'X' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Whatever the drawing did to the clip, a full fill must reach every pixel.
void ExpectClipRestored(TCanvasBitmap& ABitmap) {
  // Overwrites everything drawn so far, so call it after the other checks on the bitmap. Pixels
  // still shut out by a leftover clip region keep their old colour and make the count fall short
  // of width times height.
  ABitmap.Canvas()->FillRect(TRect(0, 0, ABitmap.Width(), ABitmap.Height()), clBlue);
  EXPECT_EQ(CountOf(ABitmap, clBlue), ABitmap.Width() * ABitmap.Height());
}

// A look with a sorting mark of a chosen size, a chosen splitter size, chosen
// progress-text colours, and that records the small operations it is asked for.
class TElementsPainter : public TcxCustomLookAndFeelPainter {
 public:
  // Handed out by SortingMarkSize, so a test can try odd and even widths without needing a look
  // that has them.
  TPoint MarkSize{7, 4};
  TSize SplitterSize{0, 0};   // (0, 0): the base's
  // clDefault selects inverted text over the filled part of a progress bar; a real colour selects
  // text in two colours. The progress bar tests below cover both ways.
  TColor FilledTextColor = clDefault;
  TColor TextColor = clWindowText;
  // The log is mutable because the overridden drawing methods are const. It only grows, so a test
  // that compares the whole list needs a fresh painter for each case.
  mutable std::vector<std::string> Calls;
  mutable TRect LastRect;
  mutable TcxScrollBarPart LastPart = sbpNone;
  mutable TcxButtonState LastState = cxbsDefault;
  mutable bool LastHorizontal = false;
  // The three border lines of a pointed track bar thumb, kept as the points passed in, so their
  // number and position can be checked without any line being drawn.
  mutable TPointArray Light, Shadow, Dark;

  TPoint SortingMarkSize() const override { return MarkSize; }
  TSize GetSplitterSize(bool AHorizontal) const override {
    // Only cx decides whether the base is asked, so a test size needs a cx other than zero. A size
    // that is set is returned unchanged for both orientations.
    if (SplitterSize.cx == 0) return TcxCustomLookAndFeelPainter::GetSplitterSize(AHorizontal);
    return SplitterSize;
  }
  // The argument tells the text over the progress chunk (true) from the text beside it (false), so
  // each part can have its own colour.
  TColor ProgressBarTextColorEx(bool AIsFilledArea) const override {
    return AIsFilledArea ? FilledTextColor : TextColor;
  }
  // Records the request and draws nothing. The canvas is left unnamed because it is not used, and
  // the bitmap stays as it was.
  void DrawScrollBarPart(TcxCanvas*, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                         TcxButtonState AState) const override {
    Calls.push_back("DrawScrollBarPart");
    LastHorizontal = AHorizontal;
    LastRect = R;
    LastPart = APart;
    LastState = AState;
  }
  // With the border recorded instead of drawn, the thumb's fill is the only thing on the bitmap,
  // and the tests can measure it by colour.
  void DrawTrackBarThumbBorderBoth(TcxCanvas*, const TRect& ARect) const override {
    Calls.push_back("DrawTrackBarThumbBorderBoth");
    LastRect = ARect;
  }
  // Also keeps the border off the bitmap. The points are copied because a test reads them after
  // the drawing call has returned.
  void DrawTrackBarThumbBorderUpDown(TcxCanvas*, const TPointArray& ALight,
                                     const TPointArray& AShadow,
                                     const TPointArray& ADark) const override {
    Calls.push_back("DrawTrackBarThumbBorderUpDown");
    Light = ALight;
    Shadow = AShadow;
    Dark = ADark;
  }
};

// ---------------------------------------------------------------------------
// Headers and indicators
// ---------------------------------------------------------------------------

TEST(cxLookAndFeelPainterElements, SortingTriangleFillsTheMarkSizeAndSplitsItsColours) {
  // Two colours that differ from each other and from the background, so each edge of the triangle
  // can be told apart by its pixels.
  constexpr TColor kColor1 = clRed, kColor2 = clBlue;
  struct TCase {
    TPoint Size;
    bool Ascending;
    TRect Bounds;   // of the whole mark in a 16 x 16 rectangle
    // The apex is on the first row of the mark when ascending and on the last one when descending:
    // rows 6 and 9 for a mark on rows 6 to 9.
    int ApexY;
  };
  // The odd sizes pin down the rounding in 16 pixels. A width of 7 leaves 9 pixels over and starts
  // at column 5, so the half is rounded up; a height of 5 leaves 11 over and starts at row 5, so
  // there it is rounded down.
  const TCase cases[] = {
      {{7, 4}, true, TRect(5, 6, 12, 10), 6},  {{7, 4}, false, TRect(5, 6, 12, 10), 9},
      {{8, 4}, true, TRect(4, 6, 12, 10), 6},  {{8, 4}, false, TRect(4, 6, 12, 10), 9},
      {{9, 5}, true, TRect(4, 5, 13, 10), 5},  {{9, 5}, false, TRect(4, 5, 13, 10), 9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Size.X << "x" << c.Size.Y << " asc " << c.Ascending);
    TElementsPainter look;
    look.MarkSize = c.Size;
    TCanvasBitmap bmp(16, 16);
    look.DrawSortingTriangle(bmp.Canvas(), TRect(0, 0, 16, 16), c.Ascending, kColor1, kColor2);
    EXPECT_EQ(PaintedWithin(bmp), c.Bounds);
    // The base is the row opposite the apex: 9 for an ascending mark with bounds (5, 6, 12, 10), 6
    // for a descending one.
    const int baseY = c.Ascending ? c.Bounds.Bottom - 1 : c.Bounds.Top;
    EXPECT_NE(bmp.BoundsOf(kColor2), TRect());
    if (c.Ascending) {
      // Right edge and base in the first colour, the left edge in the second.
      EXPECT_TRUE(Is(bmp, c.Bounds.Right - 1, baseY, kColor1));
      EXPECT_TRUE(Is(bmp, (c.Bounds.Left + c.Bounds.Right) / 2, baseY, kColor1));
      // For the 7 x 4 mark the middle column is (5 + 12) / 2 = 8. The exclusive right side may be
      // 9 at most, so the second colour ends at column 8 or before it.
      EXPECT_LE(bmp.BoundsOf(kColor2).Right, (c.Bounds.Left + c.Bounds.Right) / 2 + 1);
    } else {
      // Only the right edge is in the first colour; the base is not.
      const TRect first = bmp.BoundsOf(kColor1);
      EXPECT_FALSE(first.IsEmpty());
      // The first colour must begin below the base row, which shows that the base of a descending
      // mark is drawn in the second colour alone.
      EXPECT_GT(first.Top, baseY);
      // One column left of the middle is still allowed, since the right edge has to come down to
      // the apex. In the 7 x 4 mark that is column 7.
      EXPECT_GE(first.Left, (c.Bounds.Left + c.Bounds.Right) / 2 - 1);
      EXPECT_TRUE(Is(bmp, (c.Bounds.Left + c.Bounds.Right) / 2, baseY, kColor2));
    }
    // The apex row holds one or two pixels.
    int apex = 0;
    // Counts whatever is not background, in either colour. A mark 8 pixels wide has no single
    // middle column, so two apex pixels are accepted as well as one.
    for (int x = 0; x < 16; ++x) apex += Is(bmp, x, c.ApexY, kBack) ? 0 : 1;
    EXPECT_GE(apex, 1);
    EXPECT_LE(apex, 2);
  }
}

TEST(cxLookAndFeelPainterElements, MonthHeaderArrowsPointOutwardAtTheSideWidth) {
  // Bounds (0, 0, 40, 20), side width 10: working rows 1..18, D = 9, the
  // vertical sides at x = 9 and x = 31 from y = 4 to 14, apexes 5 pixels out
  // on row 9.
  struct TCase {
    TcxHeaderArrows Arrows;
    // Both boxes are given in the coordinates of the whole 40 x 20 header, and TRect() stands for
    // an arrow that must be absent.
    TRect Left, Right;
  };
  const TCase cases[] = {
      {haNone, TRect(), TRect()},
      {haLeft, TRect(4, 4, 10, 15), TRect()},
      {haRight, TRect(), TRect(31, 4, 37, 15)},
      {haBoth, TRect(4, 4, 10, 15), TRect(31, 4, 37, 15)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arrows);
    // BoundsOf returns one box around all pixels of a colour, which would join the two arrows into
    // one. Each half of the header is therefore copied into a bitmap of its own and measured
    // there.
    TCanvasBitmap left(20, 20), right(20, 20);
    TCanvasBitmap bmp(40, 20);
    Base()->DrawMonthHeaderArrows(bmp.Canvas(), TRect(0, 0, 40, 20), clRed, 10, c.Arrows);
    TCanvasBitmap* halves[] = {&left, &right};
    // Half 1 starts at column 20 of the header, so its pixels land 20 columns further left in the
    // copy.
    for (int half = 0; half < 2; ++half)
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) halves[half]->SetPixel(x, y, bmp.Pixel(x + 20 * half, y));
    EXPECT_EQ(left.BoundsOf(clRed), c.Left);
    const TRect r = right.BoundsOf(clRed);
    // Moves the box of the right half back by the 20 columns taken off in the copy. An empty box
    // is kept at zero, because a shifted one would be (20, 0, 20, 0) and would not equal TRect().
    EXPECT_EQ(r.IsEmpty() ? TRect() : TRect(r.Left + 20, r.Top, r.Right + 20, r.Bottom), c.Right);
    // 800 is 40 x 20: apart from the arrows' colour there is only background, so the arrows are
    // drawn without a header fill or a blended edge.
    EXPECT_EQ(CountOf(bmp, clRed) + CountOf(bmp, kBack), 800);
    if (c.Arrows == haBoth) {
      EXPECT_TRUE(Is(bmp, 4, 9, clRed));    // apexes on the middle row
      EXPECT_TRUE(Is(bmp, 36, 9, clRed));
      EXPECT_TRUE(Is(bmp, 9, 4, clRed));    // the vertical sides' ends
      EXPECT_TRUE(Is(bmp, 31, 14, clRed));
      // The corner of the left arrow's bounding box is free, which tells a triangle from a filled
      // rectangle with the same bounds.
      EXPECT_FALSE(Is(bmp, 4, 4, clRed));
    }
  }
}

TEST(cxLookAndFeelPainterElements, IndicatorCustomizationMarkIsFiveLinesWithThreeDots) {
  TCanvasBitmap bmp(20, 20);
  Base()->DrawIndicatorCustomizationMark(bmp.Canvas(), TRect(0, 0, 20, 20), clRed);
  // The mark takes every second row from 5 to 13. The lines run from column 5 to 16, and the dots
  // stand in column 3 on rows 5, 9 and 13, with one free column between dot and line.
  const std::vector<std::string> expected = {
      "....................", "....................", "....................",
      "....................", "....................", "...X.XXXXXXXXXXXX...",
      "....................", ".....XXXXXXXXXXXX...", "....................",
      "...X.XXXXXXXXXXXX...", "....................", ".....XXXXXXXXXXXX...",
      "....................", "...X.XXXXXXXXXXXX...", "....................",
      "....................", "....................", "....................",
      "....................", "...................."};
  EXPECT_EQ(Picture(bmp, clRed), expected);
  // The picture only tells red from not red; this adds that the other pixels of the 20 x 20 bitmap
  // are untouched background.
  EXPECT_EQ(CountOf(bmp, clRed) + CountOf(bmp, kBack), 400);
}

// A row shorter than the glyphs (or an indicator column narrower than the
// mark's indent) shows what fits and leaves the neighbouring cells alone.
TEST(cxLookAndFeelPainterElements, IndicatorGlyphsOfACellSmallerThanThemStayInIt) {
  // The name goes into the failure message, since the same checks run for all the operations in a
  // double loop.
  const std::pair<const char*, std::function<void(TcxCanvas*, const TRect&)>> operations[] = {
      {"mark", [](TcxCanvas* c, const TRect& r) { Base()->DrawIndicatorCustomizationMark(c, r, clRed); }},
      {"arrow", [](TcxCanvas* c, const TRect& r) { Base()->DrawIndicatorImage(c, r, ikArrow); }},
      {"filter", [](TcxCanvas* c, const TRect& r) { Base()->DrawIndicatorImage(c, r, ikFilter); }},
      {"item", [](TcxCanvas* c, const TRect& r) { Base()->DrawIndicatorItem(c, r, ikEdit, clYellow, {}); }},
  };
  for (const auto& [name, operation] : operations)
    for (const TRect& r : {TRect(20, 20, 32, 24), TRect(20, 20, 23, 32), TRect(20, 20, 22, 22)}) {
      // The cell starts at (20, 20) in a 50 x 50 bitmap, which leaves room on all four sides for a
      // glyph that spills over to show up.
      TCanvasBitmap bmp(50, 50);
      operation(bmp.Canvas(), r);
      const TRect painted = PaintedWithin(bmp);
      // Drawing nothing is accepted, as a column 2 or 3 pixels wide can be narrower than the
      // mark's indent. It is asked for first because Contains would reject the zero rectangle.
      EXPECT_TRUE(painted.IsEmpty() || Contains(r, painted)) << name << " in " << r.Width() << " x " << r.Height();
      ExpectClipRestored(bmp);
    }
  // The part that fits is still drawn.
  TCanvasBitmap bmp(50, 50);
  // Without this check, a painter that skipped small cells altogether would pass the loop above.
  Base()->DrawIndicatorImage(bmp.Canvas(), TRect(20, 20, 32, 24), ikArrow);
  EXPECT_NE(PaintedWithin(bmp), TRect());
}

TEST(cxLookAndFeelPainterElements, IndicatorItemFillsItsBoundsInTheColour) {
  // Both entry points must behave alike. With an empty background event no callback can paint the
  // cell, so the fill has to come from the painter.
  for (bool ex : {false, true}) {
    TCanvasBitmap bmp(20, 20);
    const TRect r(2, 3, 14, 17);
    if (ex)
      Base()->DrawIndicatorItemEx(bmp.Canvas(), r, ikNone, clRed, TcxDrawBackgroundEvent());
    else
      Base()->DrawIndicatorItem(bmp.Canvas(), r, ikNone, clRed, TcxDrawBackgroundEvent());
    EXPECT_EQ(bmp.BoundsOf(clRed), r) << ex;
    // The bounds alone would also fit a frame or a few scattered pixels. The count of 12 x 14 =
    // 168 shows a solid fill, with no glyph over it for ikNone.
    EXPECT_EQ(CountOf(bmp, clRed), r.Width() * r.Height()) << ex;
  }
}

// ---------------------------------------------------------------------------
// Scroll bars and size grip
// ---------------------------------------------------------------------------

TEST(cxLookAndFeelPainterElements, ScrollBarBackgroundIsTheNormalPageUpPart) {
  for (bool horizontal : {false, true}) {
    TElementsPainter look;
    TCanvasBitmap bmp(10, 10);
    look.DrawScrollBarBackground(bmp.Canvas(), TRect(1, 2, 8, 9), horizontal);
    // Exactly one call must have been made. The assertion stops the test otherwise, because the
    // recorded arguments below would be those of no call or of the wrong one.
    ASSERT_EQ(look.Calls, std::vector<std::string>{"DrawScrollBarPart"});
    EXPECT_EQ(look.LastRect, TRect(1, 2, 8, 9));
    EXPECT_EQ(look.LastPart, sbpPageUp);
    EXPECT_EQ(look.LastState, cxbsNormal);
    EXPECT_EQ(look.LastHorizontal, horizontal);
  }
  // The base draws no part itself.
  TCanvasBitmap bmp(10, 10);
  // Goes to the plain painter, not to the recording one, whose override would leave the canvas
  // blank anyway and prove nothing.
  for (TcxScrollBarPart part : {sbpLineUp, sbpThumbnail, sbpPageDown})
    Base()->DrawScrollBarPart(bmp.Canvas(), true, TRect(0, 0, 10, 10), part, cxbsNormal);
  EXPECT_EQ(CountOf(bmp, kBack), 100);
  EXPECT_EQ(Base()->ScrollBarMinimalThumbSize(true), 8);
}

TEST(cxLookAndFeelPainterElements, SizeGripFillsTheBackgroundAndDrawsTheGlyphInside) {
  const TSize size = Base()->SizeGripSize();
  // The size follows the system scroll bars and changes with the display settings, so it is
  // compared with the live metrics and not with fixed numbers.
  EXPECT_EQ(size.cx, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(size.cy, GetSystemMetrics(SM_CYHSCROLL));
  TCanvasBitmap bmp(30, 30);
  const TRect r(5, 5, 25, 25);
  Base()->DrawSizeGrip(bmp.Canvas(), r, clRed);
  // The system glyph covers the fill here with its own face colour, so only
  // its geometry is checked: all inside the rectangle, grip lines on a face.
  EXPECT_EQ(PaintedWithin(bmp), r);
  // The face colour belongs to the system, so it is read from the first pixel of the grip, which
  // is taken to lie on the face and not on a line.
  const TColor face = bmp.Pixel(r.Left, r.Top);
  int lines = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) lines += bmp.Pixel(x, y) != face ? 1 : 0;
  EXPECT_GT(lines, 0);
  // Fewer than half of the 20 x 20 pixels, so under 200, may differ from the face: a few lines,
  // not a second fill.
  EXPECT_LT(lines, r.Width() * r.Height() / 2);
  // A grip squeezed smaller than the system draws its lines keeps them inside.
  for (int side = 1; side <= 6; ++side) {
    TCanvasBitmap small(20, 20);
    const TRect s(8, 8, 8 + side, 8 + side);
    Base()->DrawSizeGrip(small.Canvas(), s, clRed);
    // Equality demands two things of grips from 1 x 1 to 6 x 6: the fill still reaches the edges,
    // and no line goes past them.
    EXPECT_EQ(PaintedWithin(small), s) << side;
    ExpectClipRestored(small);
  }
}

// ---------------------------------------------------------------------------
// Scheduler
// ---------------------------------------------------------------------------

TEST(cxLookAndFeelPainterElements, SchedulerNavigationButtonRectsTable) {
  struct TCase {
    const char* Name;
    bool Next, Collapsed;
    int TextWidth;
    TRect Bounds;
    // The bounds are an input and a result, since a button may be recentred or grown. TRect() for
    // the text or the arrow means that the part is not drawn.
    TRect ExpectedBounds, ExpectedText, ExpectedArrow;
  };
  // A button is laid out along its height: with 200 rows, 52 go to margins and arrow and 148 are
  // left for the text. "Fits exactly" sits on that limit. At the high end, 100 rows leave 48 for a
  // text of 60, so both ends would grow by 12, past INT_MAX; the bounds stay as they were and
  // nothing is placed in them.
  const TCase cases[] = {
      // Recentred to 6 + 3 * 7 + 6 = 33 pixels; no text.
      {"collapsed", false, true, 50, TRect(0, 0, 20, 100), TRect(0, 33, 20, 66), TRect(),
       TRect(6, 46, 13, 53)},
      // Arrow in the inner top 21 pixels; text from 6 + 21 + 5 to 194 - 14.
      {"fits", true, false, 60, TRect(0, 0, 20, 200), TRect(0, 0, 20, 200),
       TRect(2, 32, 20, 180), TRect(7, 13, 14, 20)},
      {"fits exactly", true, false, 148, TRect(0, 0, 20, 200), TRect(0, 0, 20, 200),
       TRect(2, 32, 20, 180), TRect(7, 13, 14, 20)},
      // 52 pixels too long: the button grows by 52 at both ends.
      {"too long", true, false, 200, TRect(0, 0, 20, 200), TRect(0, -52, 20, 252),
       TRect(2, -20, 20, 232), TRect(7, -39, 14, -32)},
      {"previous", false, false, 10, TRect(0, 0, 20, 200), TRect(0, 0, 20, 200),
       TRect(0, 32, 18, 180), TRect(5, 13, 12, 20)},
      // Near the ends of the int range the layout is the true one, or there is
      // nothing to draw: a sum that wrapped round brought the button into view.
      {"collapsed over the whole range", false, true, 50, TRect(0, INT_MIN, 20, INT_MAX), TRect(0, -17, 20, 16),
       TRect(), TRect(6, -4, 13, 3)},
      {"collapsed at the low end", false, true, 50, TRect(0, INT_MIN, 20, INT_MIN + 10),
       TRect(0, INT_MIN, 20, INT_MIN + 10), TRect(), TRect()},
      {"over the whole range", true, false, 60, TRect(0, INT_MIN, 20, INT_MAX), TRect(0, INT_MIN, 20, INT_MAX),
       TRect(2, INT_MIN + 32, 20, INT_MAX - 20), TRect(7, INT_MIN + 13, 14, INT_MIN + 20)},
      {"growing past the high end", true, false, 60, TRect(0, INT_MAX - 100, 20, INT_MAX),
       TRect(0, INT_MAX - 100, 20, INT_MAX), TRect(), TRect()},
      {"text longer than the int range", true, false, INT_MAX, TRect(0, 0, 20, 200), TRect(0, 0, 20, 200), TRect(),
       TRect()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The text rectangle starts out non-empty on purpose: where TRect() is expected, the method
    // has to clear it and may not just leave it alone.
    TRect bounds = c.Bounds, text(1, 1, 2, 2), arrow;
    // The wider of the two texts counts, whichever button this is.
    Base()->CalculateSchedulerNavigationButtonRects(c.Next, c.Collapsed, TSize{c.TextWidth, 10},
                                                    TSize{c.TextWidth / 2, 10}, bounds, text,
                                                    arrow);
    EXPECT_EQ(bounds, c.ExpectedBounds);
    EXPECT_EQ(text, c.ExpectedText);
    EXPECT_EQ(arrow, c.ExpectedArrow);
  }
}

TEST(cxLookAndFeelPainterElements, SchedulerNavigationArrowIsAChevronClosedByABar) {
  // The chevron's arms are two pixels wide, move one column right per row down to the middle row
  // and then come back. The bar is the last column over the full height.
  const std::vector<std::string> next = {"XX....X", ".XX...X", "..XX..X", "...XX.X",
                                         "..XX..X", ".XX...X", "XX....X"};
  std::vector<std::string> previous;
  // The previous arrow is the mirror image, so each row is read backwards: "XX....X" becomes
  // "X....XX".
  for (std::string row : next) previous.emplace_back(row.rbegin(), row.rend());
  for (bool isNext : {true, false}) {
    TCanvasBitmap bmp(7, 7);
    Base()->DrawSchedulerNavigationButtonArrow(bmp.Canvas(), TRect(0, 0, 7, 7), isNext, clRed);
    EXPECT_EQ(Picture(bmp, clRed), isNext ? next : previous);
  }
}

// A rectangle far taller than the canvas: only the shown rows are drawn, the
// chevron in the places it has from the rectangle's own edges.
TEST(cxLookAndFeelPainterElements, SchedulerNavigationArrowOfAHugeRectangleDrawsTheShownRows) {
  TCanvasBitmap bmp(12, 10);
  // 100008 rows: the lower half's stripes climb from the bottom row (7) one
  // column right per row; the upper half's lie far above the canvas.
  Base()->DrawSchedulerNavigationButtonArrow(bmp.Canvas(), TRect(2, -100000, 6, 8), true, clRed);
  // In row y the stripe covers columns 2 + (7 - y) and the next one: 2 and 3 in row 7, 9 and 10 in
  // row 0. The bar stands in column 5, the last column of the rectangle, and ends with it at row
  // 7. The stripe goes on past the rectangle's right side, so the chevron is not cut to its width.
  const std::vector<std::string> expected = {".....X...XX.", ".....X..XX..", ".....X.XX...", ".....XXX....", ".....XX.....",
                                             "....XX......", "...XXX......", "..XX.X......", "............", "............"};
  EXPECT_EQ(Picture(bmp, clRed), expected);
}

// Operations that draw row by row, tile by tile or through a system routine
// whose cost grows with the rectangle return at once for rectangles far
// beyond any device, the int range included, in every look.
TEST(cxLookAndFeelPainterElements, HugeRectanglesAreDrawnOnlyWhereTheCanvasShowsThem) {
  // A tile of 2 x 2 makes tiling as costly as it can reasonably get: covering 200000 x 200000
  // pixels with it would take ten billion copies. The test owns the bitmap and frees it after the
  // loops.
  TBitmap* tile = Make<TBitmap>();
  tile->SetPixelFormat(pf32bit);
  tile->SetSize(2, 2);
  const TcxCustomLookAndFeelPainterClass painters[] = {
      Base(), cxLookAndFeelStylePainter(lfsStandard), cxLookAndFeelStylePainter(lfsFlat),
      cxLookAndFeelStylePainter(lfsUltraFlat), cxLookAndFeelStylePainter(lfsOffice11),
      cxLookAndFeelStylePainter(lfsNative)};
  // The second rectangle is wider than an int can hold, as INT_MAX - INT_MIN does not fit, so its
  // width cannot be computed in plain int arithmetic either.
  const TRect rects[] = {TRect(0, 0, INT_MAX, INT_MAX), TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                         TRect(-100000, -100000, 100000, 100000)};
  for (TcxCustomLookAndFeelPainterClass painter : painters)
    for (const TRect& r : rects) {
      // Nothing here measures time. Work that grows with the rectangle instead of the canvas shows
      // up as a run that hardly ends.
      TCanvasBitmap bmp(8, 8);
      painter->DrawSchedulerNavigationButtonArrow(bmp.Canvas(), r, true, clRed);
      painter->DrawSchedulerNavigationButtonArrow(bmp.Canvas(), r, false, clRed);
      painter->DrawSizeGrip(bmp.Canvas(), r, clBlue);
      // All 64 pixels of the 8 x 8 canvas must be background. The grip's lines belong to its lower
      // right corner, which is far outside the canvas for these rectangles.
      EXPECT_EQ(CountOf(bmp, clBlue), 64) << "the background where the canvas shows it";
      // No pixels are checked after this call; the point is that it returns promptly for such a
      // rectangle.
      painter->FillPanelBackground(bmp.Canvas(), r, true, clYellow, tile);
    }
  TObject::Free(tile);
}

// Arrows and track bar thumbs are polygons, which the system fills over their
// whole height: in rectangles near the int range (where sums of sides
// overflowed, too) each took seconds and the loop below many minutes.
TEST(cxLookAndFeelPainterElements, HugeArrowsAndThumbsAreFilledOnlyWhereTheCanvasShowsThem) {
  const TcxCustomLookAndFeelPainterClass painters[] = {
      Base(), cxLookAndFeelStylePainter(lfsStandard), cxLookAndFeelStylePainter(lfsFlat),
      cxLookAndFeelStylePainter(lfsUltraFlat), cxLookAndFeelStylePainter(lfsOffice11),
      cxLookAndFeelStylePainter(lfsNative)};
  // 2 to the power of 30. From -kHalf to kHalf is 2 to the power of 31, one more than INT_MAX, so
  // the sides themselves are harmless while their difference overflows.
  constexpr int kHalf = 1 << 30;
  // Different sums go wrong here: in (1, 1, INT_MAX, INT_MAX) adding left and right overflows, in
  // the second and last rectangles the width does, and the flat one is extreme on one axis only.
  const TRect rects[] = {TRect(0, 0, INT_MAX, INT_MAX), TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                         TRect(1, 1, INT_MAX, INT_MAX), TRect(0, 0, INT_MAX, 10),
                         TRect(-kHalf, -kHalf, kHalf, kHalf)};
  for (TcxCustomLookAndFeelPainterClass painter : painters) {
    for (const TRect& r : rects) {
      TCanvasBitmap bmp(8, 8);
      // Runs both forms of DrawArrow, the one with a plain colour and the one with a button state,
      // and the scroll bar arrow in two states. Like the thumbs below, they only have to come back
      // quickly.
      for (TcxArrowDirection direction : {adUp, adDown, adLeft, adRight}) {
        painter->DrawArrow(bmp.Canvas(), r, direction, clRed);
        painter->DrawArrow(bmp.Canvas(), r, cxbsNormal, direction, true);
        painter->DrawArrow(bmp.Canvas(), r, cxbsHot, direction, false);
        painter->DrawScrollBarArrow(bmp.Canvas(), r, cxbsDisabled, direction);
        painter->DrawScrollBarArrow(bmp.Canvas(), r, cxbsPressed, direction);
      }
      for (TcxTrackBarTicksAlign ticks : {tbtaUp, tbtaDown, tbtaBoth})
        for (bool horizontal : {false, true})
          painter->DrawTrackBarThumb(bmp.Canvas(), r, cxbsNormal, horizontal, ticks, clRed);
    }
    // The canvas lies well inside this arrow: it is filled whole.
    TCanvasBitmap bmp(8, 8);
    // Guards against the easy way out of skipping large arrows. The tip is at row -kHalf and the
    // base at row kHalf, so at row 0 the arrow is hundreds of millions of pixels wide and covers
    // the canvas.
    painter->DrawArrow(bmp.Canvas(), TRect(-kHalf, -kHalf, kHalf, kHalf), adUp, clRed);
    EXPECT_EQ(CountOf(bmp, clRed), 64) << painter->ClassName();
  }
}

// Glyphs centred in a rectangle at the low end of the int range, on one axis
// or both: the sum of two sides wrapped round and put the glyph in view.
TEST(cxLookAndFeelPainterElements, GlyphsCentredInRectanglesAtTheIntLimitsStayOutOfView) {
  const TcxCustomLookAndFeelPainterClass painters[] = {
      Base(), cxLookAndFeelStylePainter(lfsStandard), cxLookAndFeelStylePainter(lfsFlat),
      cxLookAndFeelStylePainter(lfsUltraFlat), cxLookAndFeelStylePainter(lfsOffice11),
      cxLookAndFeelStylePainter(lfsNative)};
  using TOperation = std::function<void(TcxCustomLookAndFeelPainterClass, TcxCanvas*, const TRect&)>;
  // The generic lambdas take painter and canvas as auto only to keep the table short;
  // std::function fixes their real types.
  const std::pair<const char*, TOperation> operations[] = {
      {"DropDownTriangle", [](auto P, auto C, const TRect& R) { P->DrawDropDownTriangle(C, R, clRed); }},
      {"ExpandButton", [](auto P, auto C, const TRect& R) { P->DrawExpandButton(C, R, false, clRed); }},
      {"GroupExpandButton", [](auto P, auto C, const TRect& R) { P->DrawGroupExpandButton(C, R, true, cxbsNormal); }},
      {"SmallExpandButton", [](auto P, auto C, const TRect& R) { P->DrawSmallExpandButton(C, R, false, clRed, clRed); }},
      {"Check", [](auto P, auto C, const TRect& R) { P->DrawCheck(C, R, cxbsNormal, true, clRed); }},
      {"CheckButton", [](auto P, auto C, const TRect& R) { P->DrawCheckButton(C, R, cxbsPressed, cbsChecked); }},
      {"SortingMarkUp", [](auto P, auto C, const TRect& R) { P->DrawSortingMark(C, R, true); }},
      {"SortingMarkDown", [](auto P, auto C, const TRect& R) { P->DrawSortingMark(C, R, false); }},
      {"FilterCloseButton", [](auto P, auto C, const TRect& R) { P->DrawFilterCloseButton(C, R, cxbsPressed); }},
      {"FilterDropDownButton", [](auto P, auto C, const TRect& R) { P->DrawFilterDropDownButton(C, R, cxbsNormal, true); }},
      {"IndicatorImage", [](auto P, auto C, const TRect& R) { P->DrawIndicatorImage(C, R, ikArrow); }},
      {"Clock", [](auto P, auto C, const TRect& R) { P->DrawClock(C, R, EncodeTime(3, 0, 0, 0), clDefault); }},
      {"SplitterAcross", [](auto P, auto C, const TRect& R) { P->DrawSplitter(C, R, false, false, true); }},
      {"SplitterDown", [](auto P, auto C, const TRect& R) { P->DrawSplitter(C, R, false, false, false); }},
      {"SeparatorAcross", [](auto P, auto C, const TRect& R) { P->DrawSeparator(C, R, false); }},
      {"SeparatorDown", [](auto P, auto C, const TRect& R) { P->DrawSeparator(C, R, true); }},
  };
  // The numbers are chosen so that a wrapped sum lands in view. INT_MIN + (INT_MIN + 16) wraps
  // round to 16, and half of it is 8, the middle of the 16 x 16 canvas. The three rectangles do
  // this across, down, and on both axes.
  const TRect rects[] = {TRect(INT_MIN, 0, INT_MIN + 16, 16), TRect(0, INT_MIN, 15, INT_MIN + 15),
                         TRect(INT_MIN, INT_MIN, INT_MIN + 15, INT_MIN + 16)};
  for (TcxCustomLookAndFeelPainterClass painter : painters)
    for (const auto& [name, operation] : operations)
      for (const TRect& r : rects) {
        TCanvasBitmap bmp(16, 16);
        operation(painter, bmp.Canvas(), r);
        // The rectangles lie wholly off the canvas on at least one axis, so a single changed pixel
        // is a failure.
        EXPECT_EQ(CountOf(bmp, kBack), 16 * 16) << painter->ClassName() << " " << name << " " << r.Left << "," << r.Top;
      }
}

// A rectangle reaching past both ends of the int range (a view scrolled far
// out) is wider than an int holds: the glyphs sized from its width still
// cross the canvas where their rows and columns lie.
TEST(cxLookAndFeelPainterElements, GlyphsOfRectanglesWiderThanTheIntRangeStillCrossTheCanvas) {
  // From -kFar to kFar is 4000000000, beyond INT_MAX (2147483647), although both sides fit into an
  // int.
  constexpr int kFar = 2000000000;
  {
    // The minus sign's bar, half the width to either side of the centre,
    // along the centre row (17).
    TCanvasBitmap bmp(40, 40);
    // Rows 5 to 30 have their centre at 35 / 2 = 17, the only row the bar may take. It must cross
    // all 40 columns without a gap.
    TcxCustomLookAndFeelPainter::DrawExpandSign(bmp.Canvas(), TRect(-kFar, 5, kFar, 30), true, clRed);
    EXPECT_EQ(bmp.BoundsOf(clRed), TRect(0, 17, 40, 18));
    EXPECT_EQ(CountOf(bmp, clRed), 40);
  }
  {
    // The check mark's long right stroke, three pixels thick, climbs from the
    // foot just left of the canvas: nearly flat across it.
    TCanvasBitmap bmp(40, 40);
    bmp.Canvas()->Brush()->SetStyle(bsClear);
    Base()->DrawCheck(bmp.Canvas(), TRect(-INT_MAX, 0, INT_MAX, 30), cxbsNormal, true, clRed);
    // Counting column by column rules out gaps and steps. Three marked pixels in each column,
    // within bounds only three rows high, leave a solid band on rows 26 to 28.
    for (int x = 0; x < 40; ++x) {
      int marked = 0;
      for (int y = 0; y < 40; ++y) marked += Is(bmp, x, y, clRed);
      EXPECT_EQ(marked, 3) << x;
    }
    EXPECT_EQ(bmp.BoundsOf(clRed), TRect(0, 26, 40, 29));
  }
}

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------

TEST(cxLookAndFeelPainterElements, ClockAtThreeHasTheHourHandRightAndTheMinuteHandUp) {
  // A TColor holds blue in its high byte, then green and red, so 0x808000 is teal, and 0xFFFF00
  // further down is aqua.
  constexpr TColor kHand = 0x808000;
  TCanvasBitmap bmp(100, 100);
  Base()->DrawClock(bmp.Canvas(), TRect(0, 0, 100, 100), EncodeTime(3, 0, 0, 0), clWhite);
  // Radii 48 around (50, 50).
  EXPECT_TRUE(Is(bmp, 20, 20, clWhite));
  // The tip is at 50 + 0.75 x 48 = 86, so column 80 is still on the hand.
  EXPECT_TRUE(Is(bmp, 80, 50, kHand));     // hour hand, tip at 0.75 of the radius
  EXPECT_TRUE(Is(bmp, 70, 49, kHand));
  // The tail goes 0.15 x 48, about 7 pixels, past the centre to column 43, which leaves column 30
  // to the face.
  EXPECT_TRUE(Is(bmp, 30, 50, clWhite));   // its tail ends at 0.15
  // 0.85 x 48 is about 41, so the minute hand ends near row 9 and row 40 is well inside it.
  EXPECT_TRUE(Is(bmp, 48, 40, kHand));     // minute hand up to 0.85
  // At 0 seconds the second hand lies over the middle of the minute hand, so the teal is looked
  // for beside column 50. Either side will do, as the hand may not be symmetric after rounding.
  EXPECT_TRUE(Is(bmp, 51, 25, kHand) || Is(bmp, 49, 25, kHand));
  // The tail goes 0.2 x 48, about 10 pixels, below the centre to row 60, well short of row 75.
  EXPECT_TRUE(Is(bmp, 50, 75, clWhite));   // its tail ends at 0.2
  EXPECT_TRUE(Is(bmp, 50, 30, clRed));     // the second hand at 0 seconds, up too
  // Row 5 lies between the end of the hands and the hour dot around row 2, so it has to show the
  // face.
  EXPECT_TRUE(Is(bmp, 50, 5, clWhite));
  // Hour dots: teal centre, aqua upper-left, shadow lower-right.
  for (TPoint p : {TPoint{98, 50}, TPoint{50, 98}, TPoint{2, 50}, TPoint{50, 2}}) {
    SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
    // The dots at 12, 3, 6 and 9 o'clock sit 48 pixels from the centre (50, 50), at 2 and 98. The
    // neighbours checked next give them their raised look.
    EXPECT_TRUE(Is(bmp, p.X, p.Y, kHand));
    EXPECT_TRUE(Is(bmp, p.X - 1, p.Y - 1, 0xFFFF00));
    EXPECT_TRUE(Is(bmp, p.X + 1, p.Y + 1, clBtnText));
  }
  // No background is left anywhere, corners included: the face colour fills the whole rectangle
  // and not just a disc.
  EXPECT_EQ(CountOf(bmp, kBack), 0);
  ExpectClipRestored(bmp);
}

TEST(cxLookAndFeelPainterElements, ClockHandsFollowTheTime) {
  constexpr TColor kHand = 0x808000;
  TCanvasBitmap bmp(100, 100);
  // 9:30:45: hour hand halfway between 9 and 10 (left, a little up), minute
  // hand down, second hand left.
  Base()->DrawClock(bmp.Canvas(), TRect(0, 0, 100, 100), EncodeTime(9, 30, 45, 0), clWhite);
  EXPECT_TRUE(Is(bmp, 48, 75, kHand));
  EXPECT_TRUE(Is(bmp, 50, 20, clWhite));
  // At half past nine the hour hand is 15 degrees above the horizontal. Twenty pixels left of the
  // centre it has risen by 20 x tan 15, about 5 pixels, which gives row 45.
  EXPECT_TRUE(Is(bmp, 30, 45, kHand));
  EXPECT_TRUE(Is(bmp, 75, 50, clWhite));
  // Only the second hand is red, so this also shows that it does not share the hour hand's angle.
  EXPECT_TRUE(Is(bmp, 15, 50, clRed));
}

// ---------------------------------------------------------------------------
// Progress bars
// ---------------------------------------------------------------------------

TEST(cxLookAndFeelPainterElements, ProgressBarSolidTextColourTable) {
  struct TCase {
    bool Solid;
    TColor TextColor;
    TColor Expected;
  };
  // In solid mode the caller's colour wins, and clDefault falls back to the look's colour for text
  // outside the chunk, set to yellow below.
  const TCase cases[] = {
      {true, clRed, clRed},
      {true, clDefault, clYellow},   // the look's colour
  };
  for (const TCase& c : cases) {
    TElementsPainter look;
    look.TextColor = clYellow;
    TCanvasBitmap bmp(80, 30, clWhite);
    // A colour of its own on the canvas font does two jobs: none of it may appear in the text, and
    // it must still be set afterwards.
    bmp.Canvas()->Font()->SetColor(clAqua);
    // The chunk ends at column 40, in the middle of the text rectangle from 10 to 70, so a text
    // split at the chunk would show here although solid is asked for.
    look.DrawProgressBarText(bmp.Canvas(), false, c.Solid, L"HHHH", TRect(10, 5, 70, 25),
                             TRect(0, 0, 80, 30), TRect(0, 0, 40, 30), c.TextColor);
    const TRect text = bmp.BoundsOf(c.Expected);
    EXPECT_FALSE(text.IsEmpty()) << c.TextColor;
    EXPECT_GE(text.Left, 10);
    EXPECT_GE(text.Top, 5);
    EXPECT_EQ(CountOf(bmp, clAqua), 0);
    // The bitmap starts out white here, so white has to be passed as the background instead of the
    // default.
    EXPECT_TRUE(Contains(TRect(10, 5, 70, 25), PaintedWithin(bmp, clWhite)));
    // The canvas state comes back.
    EXPECT_EQ(bmp.Canvas()->Font()->Color(), clAqua);
  }
}

TEST(cxLookAndFeelPainterElements, ProgressBarTextInTwoColoursSplitsAtTheChunk) {
  TElementsPainter look;
  look.TextColor = clRed;
  look.FilledTextColor = clYellow;
  TCanvasBitmap bmp(80, 30, clWhite);
  // Text over the whole bar, the chunk covers the left 30 pixels. ATextColor
  // and ASolid False: the look's colours are used.
  look.DrawProgressBarText(bmp.Canvas(), false, false, L"HHHHHHHHHH", TRect(0, 5, 80, 25),
                           TRect(0, 0, 80, 30), TRect(0, 0, 30, 30), clBlue);
  const TRect filled = bmp.BoundsOf(clYellow), plain = bmp.BoundsOf(clRed);
  ASSERT_FALSE(filled.IsEmpty());
  ASSERT_FALSE(plain.IsEmpty());
  // The right side is exclusive, so yellow ends at column 29 at the latest and red starts at 30 at
  // the earliest. The two parts share no column, and the split lies exactly on the edge of the
  // chunk.
  EXPECT_LE(filled.Right, 30);
  EXPECT_GE(plain.Left, 30);
  // Blue was passed as the text colour and must not appear, because the colour argument counts in
  // solid mode only.
  EXPECT_EQ(CountOf(bmp, clBlue), 0);
  EXPECT_TRUE(Contains(TRect(0, 5, 80, 25), PaintedWithin(bmp, clWhite)));
  ExpectClipRestored(bmp);
}

TEST(cxLookAndFeelPainterElements, ProgressBarTextInvertsWhatLiesBeneath) {
  // The base's filled-area colour is clDefault: the text inverts the pixels.
  TCanvasBitmap bmp(80, 30, clWhite);
  // Stands in for the chunk. The two grounds have different inverses, so the text shows which one
  // it was drawn over.
  bmp.Canvas()->FillRect(TRect(0, 0, 30, 30), clBlue);
  Base()->DrawProgressBarText(bmp.Canvas(), false, false, L"HHHHHHHHHH", TRect(0, 5, 80, 25),
                              TRect(0, 0, 80, 30), TRect(0, 0, 30, 30), clDefault);
  // Inverting flips all the bits of each colour channel: pure blue turns into red plus green,
  // which is yellow, and white turns into black.
  const TRect overChunk = bmp.BoundsOf(clYellow);   // inverted blue
  const TRect overRest = bmp.BoundsOf(clBlack);     // inverted white
  ASSERT_FALSE(overChunk.IsEmpty());
  ASSERT_FALSE(overRest.IsEmpty());
  EXPECT_LE(overChunk.Right, 30);
  EXPECT_GE(overRest.Left, 30);
  EXPECT_GE(overChunk.Top, 5);
  EXPECT_LE(overRest.Bottom, 25);
  // Nothing changes outside the text rectangle.
  for (int y : {0, 4, 25, 29})
    for (int x = 0; x < 80; ++x) ASSERT_TRUE(Is(bmp, x, y, x < 30 ? clBlue : clWhite)) << x << "," << y;
}

// A text rectangle reaching far beyond the device: the text at its corner
// still shows, inverting what lies beneath it or in its two colours.
TEST(cxLookAndFeelPainterElements, ProgressBarTextOfAHugeRectangleShowsAtItsCorner) {
  // Runs the two ways of drawing text over the chunk: clDefault inverts what lies beneath, a real
  // colour splits the text into two clipped parts.
  for (const TColor filledColor : {clDefault, clRed}) {
    SCOPED_TRACE(filledColor == clDefault ? "inverted" : "two colours");
    TElementsPainter look;
    look.FilledTextColor = filledColor;
    look.TextColor = clBlack;
    TCanvasBitmap bmp(80, 30, clWhite);
    bmp.Canvas()->FillRect(TRect(0, 0, 30, 30), clBlue);
    // The text rectangle, the bar and the chunk all go up to INT_MAX, so adding anything to a far
    // side overflows. The chunk still ends at column 30, where the text has to change colour.
    look.DrawProgressBarText(bmp.Canvas(), false, false, L"HHHHHHHHHH", TRect(2, 5, INT_MAX, INT_MAX),
                             TRect(0, 0, INT_MAX, INT_MAX), TRect(0, 0, 30, INT_MAX), clDefault);
    // Over the chunk the text is yellow (inverted blue) or red; beside it black.
    const TRect overChunk = bmp.BoundsOf(filledColor == clDefault ? clYellow : clRed);
    const TRect overRest = bmp.BoundsOf(clBlack);
    ASSERT_FALSE(overChunk.IsEmpty());
    ASSERT_FALSE(overRest.IsEmpty());
    EXPECT_LE(overChunk.Right, 30);
    EXPECT_GE(overRest.Left, 30);
    // The topmost text row may be in either part, so the smaller of the two tops is compared with
    // the rectangle's top.
    EXPECT_GE(std::min(overChunk.Top, overRest.Top), 5);
  }
}

TEST(cxLookAndFeelPainterElements, VerticalProgressBarTextRunsDownward) {
  TCanvasBitmap bmp(30, 100, clWhite);
  // Windows can turn TrueType fonts such as Arial but not bitmap fonts, so the test does not rely
  // on the default font.
  bmp.Canvas()->Font()->SetName(L"Arial");
  Base()->DrawProgressBarText(bmp.Canvas(), true, true, L"HHHHHH", TRect(5, 10, 25, 90),
                              TRect(0, 0, 30, 100), TRect(0, 0, 30, 50), clRed);
  const TRect text = bmp.BoundsOf(clRed);
  ASSERT_FALSE(text.IsEmpty());
  // Six letters side by side are wider than they are high. The opposite proportion shows that the
  // text was turned.
  EXPECT_GT(text.Height(), text.Width());
  EXPECT_GE(text.Top, 10);
  EXPECT_LE(text.Right, 25);
}

// ---------------------------------------------------------------------------
// Track bars
// ---------------------------------------------------------------------------

TEST(cxLookAndFeelPainterElements, TrackBarThumbShapesTable) {
  struct TCase {
    const char* Name;
    TcxTrackBarTicksAlign Ticks;
    bool Horizontal;
    TRect Rect;
    TRect Bounds;
    // The tip is the middle pixel on the pointed side: column 5 of an 11 pixel wide thumb. The cut
    // corners are the ends of that same row or column, where a rectangle would still be filled.
    TPoint Tip;
    TPoint CutCorners[2];
  };
  // The fill leaves out one pixel row and column that belong to the border lines. A thumb pointing
  // down or right starts at 1 on both axes. One pointing up or left gives way on its blunt end and
  // on one long side instead.
  const TCase cases[] = {
      {"down, horizontal", tbtaDown, true, TRect(0, 0, 11, 21), TRect(1, 1, 11, 21), {5, 20},
       {{1, 20}, {10, 20}}},
      {"down, vertical", tbtaDown, false, TRect(0, 0, 21, 11), TRect(1, 1, 21, 11), {20, 5},
       {{20, 1}, {20, 10}}},
      {"up, horizontal", tbtaUp, true, TRect(0, 0, 11, 21), TRect(1, 0, 11, 20), {5, 0},
       {{1, 0}, {10, 0}}},
      {"up, vertical", tbtaUp, false, TRect(0, 0, 21, 11), TRect(0, 1, 20, 11), {0, 5},
       {{0, 1}, {0, 10}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TElementsPainter look;
    TCanvasBitmap bmp(22, 22);
    look.DrawTrackBarThumb(bmp.Canvas(), c.Rect, cxbsNormal, c.Horizontal, c.Ticks, clRed);
    // The border override draws nothing, so the red pixels are the fill alone.
    EXPECT_EQ(bmp.BoundsOf(clRed), c.Bounds);
    EXPECT_EQ(CountOf(bmp, clRed) + CountOf(bmp, kBack), 22 * 22);
    EXPECT_TRUE(Is(bmp, c.Tip.X, c.Tip.Y, clRed));
    for (TPoint p : c.CutCorners) EXPECT_FALSE(Is(bmp, p.X, p.Y, clRed)) << p.X << "," << p.Y;
    EXPECT_EQ(look.Calls, std::vector<std::string>{"DrawTrackBarThumbBorderUpDown"});
    // The light line gets the extra point when the thumb points down or right, the dark line when
    // it points up or left; the two swap lengths with the direction.
    EXPECT_EQ(look.Light.size(), c.Ticks == tbtaDown ? 4u : 3u);
    EXPECT_EQ(look.Dark.size(), c.Ticks == tbtaDown ? 3u : 4u);
  }
  // The down-horizontal light line runs along the top and the left side to the tip.
  TElementsPainter look;
  TCanvasBitmap bmp(22, 22);
  look.DrawTrackBarThumb(bmp.Canvas(), TRect(0, 0, 11, 21), cxbsNormal, true, tbtaDown, clRed);
  // The points lie on the outer edges, so 11 and 21 are one past the last pixel. Half the width is
  // 11 / 2 = 5, and the slope begins that far above the tip, at 21 - 5 = 16, which makes it run at
  // 45 degrees.
  EXPECT_EQ(look.Light, (TPointArray{{11, 0}, {0, 0}, {0, 16}, {5, 21}}));
}

TEST(cxLookAndFeelPainterElements, TrackBarThumbWithTicksOnBothSidesIsARectangle) {
  TElementsPainter look;
  TCanvasBitmap bmp(20, 20);
  look.DrawTrackBarThumb(bmp.Canvas(), TRect(3, 4, 13, 18), cxbsNormal, true, tbtaBoth, clRed);
  EXPECT_EQ(bmp.BoundsOf(clRed), TRect(3, 4, 13, 18));
  // No row or column is left out for the border here, unlike with the pointed thumbs: all 10 x 14
  // pixels are filled.
  EXPECT_EQ(CountOf(bmp, clRed), 10 * 14);
  EXPECT_EQ(look.Calls, std::vector<std::string>{"DrawTrackBarThumbBorderBoth"});
  EXPECT_EQ(look.LastRect, TRect(3, 4, 13, 18));
}

// ---------------------------------------------------------------------------
// Splitters and print preview
// ---------------------------------------------------------------------------

TEST(cxLookAndFeelPainterElements, SplitterGripIsABrokenLineTable) {
  struct TCase {
    const char* Name;
    bool Horizontal;
    TSize Size;   // (0, 0): the base's 17 x 2 / 2 x 17, so two lines
    TRect Rect;
    int Across;   // the outer line's row (horizontal) or column (vertical)
    int From, To; // its extent, the last pixel exclusive
    // Positions along the outer line that stay unpainted. They are absolute bitmap coordinates,
    // not offsets from the start of the rectangle.
    std::vector<int> Gaps;
    bool Second;
  };
  const TCase cases[] = {
      {"horizontal", true, {0, 0}, TRect(0, 0, 40, 6), 2, 0, 40, {15, 18, 21, 24}, true},
      {"vertical", false, {0, 0}, TRect(0, 0, 6, 40), 2, 0, 39, {14, 17, 20, 23}, true},
      {"horizontal, one line", true, {17, 1}, TRect(0, 0, 40, 6), 2, 0, 39, {14, 17, 20, 23},
       false},
      {"vertical, odd width", false, {0, 0}, TRect(3, 2, 10, 33), 6, 2, 32, {12, 15, 18, 21},
       true},
      // No room beside the first line: the second one is not drawn over the neighbour.
      {"horizontal, one pixel high", true, {0, 0}, TRect(0, 3, 40, 4), 3, 0, 40, {15, 18, 21, 24},
       false},
      {"vertical, one pixel wide", false, {0, 0}, TRect(3, 0, 4, 40), 3, 0, 39, {14, 17, 20, 23},
       false},
  };
  const TColor outer = Base()->GetSplitterOuterColor(false);
  const TColor inner = Base()->GetSplitterInnerColor(false);
  // The two lines are told apart by colour alone. If the system's colours made them equal, the
  // counts below would mix both lines, so the test stops here.
  ASSERT_NE(ColorToRGB(outer), ColorToRGB(inner));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TElementsPainter look;
    look.SplitterSize = c.Size;
    TCanvasBitmap bmp(46, 46);
    look.DrawSplitter(bmp.Canvas(), c.Rect, false, false, c.Horizontal);
    // Lets one loop check both orientations: "along" runs with the line and "across" counts from
    // line to line, and only this function knows which of them is x.
    auto at = [&](int along, int across) {
      return c.Horizontal ? TPoint{along, across} : TPoint{across, along};
    };
    // The shift moves the gaps together with the line. With a gap at 15 in the outer line, the
    // inner line has its gap at 16, since 15 + 1 equals 16.
    auto gap = [&](int along, int shift) {
      for (int g : c.Gaps)
        if (g + shift == along) return true;
      return false;
    };
    int expectedOuter = 0, expectedInner = 0;
    for (int along = c.From; along < c.To; ++along) {
      const TPoint p = at(along, c.Across);
      EXPECT_EQ(Is(bmp, p.X, p.Y, outer), !gap(along, 0)) << "outer " << along;
      expectedOuter += gap(along, 0) ? 0 : 1;
      // The second line is moved by a pixel and cut at the rectangle's end.
      if (c.Second && along + 1 < (c.Horizontal ? c.Rect.Right : c.Rect.Bottom)) {
        // The inner pixel that belongs to an outer one lies one further along and one further
        // across. For the outer pixel at 39 of a 40 pixel rectangle it would be at 40, outside, so
        // that one is neither drawn nor counted.
        const TPoint q = at(along + 1, c.Across + 1);
        EXPECT_EQ(Is(bmp, q.X, q.Y, inner), !gap(along + 1, 1)) << "inner " << along + 1;
        expectedInner += gap(along + 1, 1) ? 0 : 1;
      }
    }
    // The loop only looks at the places where the lines belong; the totals show that neither
    // colour turns up elsewhere. In the first case that is 40 - 4 = 36 outer and 39 - 4 = 35 inner
    // pixels.
    EXPECT_EQ(CountOf(bmp, outer), expectedOuter);
    EXPECT_EQ(CountOf(bmp, inner), expectedInner);
    EXPECT_TRUE(Contains(c.Rect, PaintedWithin(bmp)));
  }
}

TEST(cxLookAndFeelPainterElements, PrintPreviewPageFrameAndShadowTable) {
  // Border rect (10, 10, 50, 60), content (14, 14, 44, 54): the page is
  // (10, 10, 48, 58), one pixel smaller on every side when not selected.
  struct TCase {
    bool Selected, DrawContent;
    TColor Frame;
    TPoint FrameCorner;
    TRect Shadow;   // the shadow's extent, also under the page
  };
  // The third case repeats the first without content. Frame and shadow have to stay the same, and
  // only the inside of the page may change.
  const TCase cases[] = {
      {true, true, clHighlight, {10, 10}, TRect(12, 12, 50, 60)},
      {false, true, clWindowText, {11, 11}, TRect(13, 13, 49, 59)},
      {true, false, clHighlight, {10, 10}, TRect(12, 12, 50, 60)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Selected << c.DrawContent);
    TCanvasBitmap bmp(64, 64);
    Base()->DrawPrintPreviewPageBackground(bmp.Canvas(), TRect(10, 10, 50, 60),
                                           TRect(14, 14, 44, 54), c.Selected, c.DrawContent);
    EXPECT_TRUE(Is(bmp, c.FrameCorner.X, c.FrameCorner.Y, c.Frame));
    // The pixel diagonally outside the frame corner is background, so the frame starts exactly
    // where the table says, one pixel further in when not selected.
    EXPECT_TRUE(Is(bmp, c.FrameCorner.X - 1, c.FrameCorner.Y - 1, kBack));
    // (20, 20) lies inside the content rectangle. With content off, even the page colour must be
    // missing there.
    EXPECT_TRUE(Is(bmp, 20, 20, c.DrawContent ? clWindow : kBack));
    // The shadow: the right and bottom strips below and beside the page.
    EXPECT_TRUE(Is(bmp, c.Shadow.Right - 1, c.Shadow.Bottom - 1, clWindowText));
    EXPECT_TRUE(Is(bmp, c.Shadow.Right - 1, c.Shadow.Top, clWindowText));
    // The shadow starts two rows below the top of the page, so above it the strip beside the page
    // is still background. The next check does the same for the strip under the page.
    EXPECT_TRUE(Is(bmp, c.Shadow.Right - 1, c.Shadow.Top - 1, kBack));
    EXPECT_TRUE(Is(bmp, c.Shadow.Left - 1, c.Shadow.Bottom - 1, kBack));
    EXPECT_EQ(PaintedWithin(bmp),
              TRect(c.FrameCorner.X, c.FrameCorner.Y, c.Shadow.Right, c.Shadow.Bottom));
    ExpectClipRestored(bmp);
  }
}

// ---------------------------------------------------------------------------
// Plain fills and small compositions
// ---------------------------------------------------------------------------

TEST(cxLookAndFeelPainterElements, OperationsThatFillTheirRectangleTable) {
  struct TCase {
    const char* Name;
    std::function<void(TcxCanvas*, const TRect&)> Draw;
    TColor Expected;   // clNone: nothing is drawn
  };
  const auto base = Base();
  const TCase cases[] = {
      {"window content", [&](TcxCanvas* c, const TRect& r) { base->DrawWindowContent(c, r); },
       clBtnFace},
      {"panel content",
       [&](TcxCanvas* c, const TRect& r) { base->DrawPanelContent(c, r, true); }, clBtnFace},
      {"layout control",
       [&](TcxCanvas* c, const TRect& r) { base->DrawLayoutControlBackground(c, r); },
       clBtnFace},
      {"print preview",
       [&](TcxCanvas* c, const TRect& r) { base->DrawPrintPreviewBackground(c, r); },
       clBtnShadow},
      {"footer separator",
       [&](TcxCanvas* c, const TRect& r) { base->DrawFooterSeparator(c, r); }, clBtnShadow},
      {"track",
       [&](TcxCanvas* c, const TRect& r) {
         // The thumb rectangle lies inside the track, and the whole track is expected in the
         // colour: nothing is spared where the thumb will be.
         base->DrawTrackBarTrack(c, r, TRect(5, 5, 8, 8), true, true, true, clRed);
       },
       clRed},
      {"group-by box",
       [&](TcxCanvas* c, const TRect& r) { base->DrawGroupByBox(c, r, false, clRed, nullptr); },
       clRed},
      {"filter panel",
       [&](TcxCanvas* c, const TRect& r) { base->DrawFilterPanel(c, r, false, clRed, nullptr); },
       clRed},
      {"transparent group-by box without a bitmap",
       [&](TcxCanvas* c, const TRect& r) { base->DrawGroupByBox(c, r, true, clRed, nullptr); },
       clNone},
      {"transparent filter panel without a bitmap",
       [&](TcxCanvas* c, const TRect& r) { base->DrawFilterPanel(c, r, true, clRed, nullptr); },
       clNone},
  };
  // Not square and not at the origin, so swapped axes or a forgotten offset cannot go unnoticed.
  const TRect r(2, 3, 15, 11);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCanvasBitmap bmp(20, 20);
    c.Draw(bmp.Canvas(), r);
    // Transparent without a bitmap means that there is nothing to paint. The colour passed along
    // must be ignored and the canvas left alone.
    if (c.Expected == clNone) {
      EXPECT_EQ(CountOf(bmp, kBack), 400);
    } else {
      EXPECT_EQ(bmp.BoundsOf(c.Expected), r);
      EXPECT_EQ(CountOf(bmp, c.Expected), r.Width() * r.Height());
    }
  }
}

// A control squeezed to nothing (a zero-width column, a collapsed panel, an
// editor narrower than its border) hands its painter a rectangle without an
// inside: neither the glyphs centred in it nor the frames around it appear.
TEST(cxLookAndFeelPainterElements, ElementsOfARectangleWithoutAnInsideDrawNothing) {
  TElementsPainter look;
  // Turns a lambda into the std::function type of the table. The lambdas catch the painter by
  // reference, so the table must not outlive it.
  const auto draw = [&](auto AOperation) {
    return std::function<void(TcxCanvas*, const TRect&)>(AOperation);
  };
  const std::pair<const char*, std::function<void(TcxCanvas*, const TRect&)>> operations[] = {
      {"arrow", draw([&](TcxCanvas* c, const TRect& r) { look.DrawArrow(c, r, adDown, clRed); })},
      {"arrow by state", draw([&](TcxCanvas* c, const TRect& r) { look.DrawArrow(c, r, cxbsNormal, adUp, true); })},
      {"scroll-bar arrow", draw([&](TcxCanvas* c, const TRect& r) { look.DrawScrollBarArrow(c, r, cxbsDisabled, adUp); })},
      {"button", draw([&](TcxCanvas* c, const TRect& r) {
         look.DrawButton(c, r, L"Ab", cxbsPressed, true, clDefault, clDefault, false, false);
       })},
      {"filter close button", draw([&](TcxCanvas* c, const TRect& r) { look.DrawFilterCloseButton(c, r, cxbsNormal); })},
      {"group expand button", draw([&](TcxCanvas* c, const TRect& r) { look.DrawGroupExpandButton(c, r, true, cxbsHot); })},
      {"small expand button",
       draw([&](TcxCanvas* c, const TRect& r) { look.DrawSmallExpandButton(c, r, false, clRed, clBlue); })},
      {"check button", draw([&](TcxCanvas* c, const TRect& r) { look.DrawCheckButton(c, r, cxbsNormal, true); })},
      {"check", draw([&](TcxCanvas* c, const TRect& r) { look.DrawCheck(c, r, cxbsNormal, true, clRed); })},
      {"drop-down triangle", draw([&](TcxCanvas* c, const TRect& r) { look.DrawDropDownTriangle(c, r, clRed); })},
      {"sorting mark", draw([&](TcxCanvas* c, const TRect& r) { look.DrawSortingTriangle(c, r, true, clRed, clBlue); })},
      {"header pressed", draw([&](TcxCanvas* c, const TRect& r) { look.DrawHeaderPressed(c, r); })},
      {"footer panel frame", draw([&](TcxCanvas* c, const TRect& r) { look.DrawFooterPanelFrame(c, r, cxBordersAll); })},
      {"indicator mark", draw([&](TcxCanvas* c, const TRect& r) { look.DrawIndicatorCustomizationMark(c, r, clRed); })},
      {"indicator item",
       draw([&](TcxCanvas* c, const TRect& r) { look.DrawIndicatorItem(c, r, ikEdit, clYellow, {}); })},
      {"month header", draw([&](TcxCanvas* c, const TRect& r) {
         // The fill colour and both arrows are asked for, so the background and the glyphs of the
         // month header each get a chance to leave a mark.
         TcxViewParams params;
         params.Color = clYellow;
         look.DrawMonthHeader(c, r, L"Ab", TcxNeighbors(), params, haBoth, 5, {});
       })},
      {"clock", draw([&](TcxCanvas* c, const TRect& r) { look.DrawClock(c, r, 0.3, clRed); })},
      {"pointed track-bar thumb",
       draw([&](TcxCanvas* c, const TRect& r) { look.DrawTrackBarThumb(c, r, cxbsNormal, true, tbtaUp, clRed); })},
      {"splitter", draw([&](TcxCanvas* c, const TRect& r) { look.DrawSplitter(c, r, false, false, true); })},
  };
  // A point, no width, no height, inverted on both axes, and inverted across only. The inverted
  // ones matter most: (30, 30, 10, 10) still has 20 pixels between its edges, and a test for zero
  // width alone would let them through.
  const TRect rects[] = {TRect(20, 20, 20, 20), TRect(20, 10, 20, 30), TRect(10, 20, 30, 20),
                         TRect(30, 30, 10, 10), TRect(30, 10, 10, 30)};
  for (const auto& [name, operation] : operations)
    for (const TRect& r : rects) {
      TCanvasBitmap bmp(40, 40);
      operation(bmp.Canvas(), r);
      EXPECT_EQ(PaintedWithin(bmp), TRect())
          << name << " in (" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
    }
}

// The same in every look: each look's own drawing of a button, arrow, header,
// filter button, grip, thumb, expand button or splitter border leaves a
// rectangle with no inside alone.
TEST(cxLookAndFeelPainterElements, EveryLookDrawsNothingInARectangleWithoutAnInside) {
  using TOperation = std::function<void(TcxCustomLookAndFeelPainterClass, TcxCanvas*, const TRect&)>;
  const std::pair<const char*, TOperation> operations[] = {
      {"arrow", [](auto p, auto* c, const TRect& r) { p->DrawArrow(c, r, cxbsNormal, adUp, true); }},
      {"button",
       [](auto p, auto* c, const TRect& r) {
         p->DrawButton(c, r, L"Ab", cxbsPressed, true, clDefault, clDefault, false, false);
       }},
      {"filter close button", [](auto p, auto* c, const TRect& r) { p->DrawFilterCloseButton(c, r, cxbsHot); }},
      {"filter drop-down button",
       [](auto p, auto* c, const TRect& r) { p->DrawFilterDropDownButton(c, r, cxbsNormal, true); }},
      {"header",
       [](auto p, auto* c, const TRect& r) {
         p->DrawHeader(c, r, r, TcxNeighbors(), cxBordersAll, cxbsNormal, taLeftJustify, vaCenter, false, false,
                       L"", nullptr, clBlack, clRed, nullptr, false, false);
       }},
      {"hot header section",
       [](auto p, auto* c, const TRect& r) {
         p->DrawHeaderControlSection(c, r, r, TcxNeighbors(), cxBordersAll, cxbsHot, taLeftJustify, vaCenter,
                                     false, false, L"", nullptr, clBlack, clRed);
       }},
      {"tab",
       [](auto p, auto* c, const TRect& r) {
         p->DrawTab(c, r, cxBordersAll, L"Ab", cxbsHot, false, nullptr, clBlack, clRed, false);
       }},
      {"size grip", [](auto p, auto* c, const TRect& r) { p->DrawSizeGrip(c, r, clRed); }},
      {"track-bar thumb",
       [](auto p, auto* c, const TRect& r) { p->DrawTrackBarThumb(c, r, cxbsNormal, true, tbtaUp, clRed); }},
      {"expand button", [](auto p, auto* c, const TRect& r) { p->DrawExpandButton(c, r, true, clRed); }},
      {"small expand button",
       [](auto p, auto* c, const TRect& r) { p->DrawSmallExpandButton(c, r, false, clRed, clBlue); }},
      {"layout background", [](auto p, auto* c, const TRect& r) { p->DrawLayoutControlBackground(c, r); }},
      {"hot middle button in a group",
       [](auto p, auto* c, const TRect& r) { p->DrawButtonInGroup(c, r, cxbsHot, 3, 1, clRed); }},
      {"quiet first button in a group",
       [](auto p, auto* c, const TRect& r) { p->DrawButtonInGroup(c, r, cxbsNormal, 3, 0, clRed); }},
      {"footer border", [](auto p, auto* c, const TRect& r) { p->DrawFooterBorder(c, r); }},
      {"footer cell",
       [](auto p, auto* c, const TRect& r) {
         p->DrawFooterCell(c, r, taLeftJustify, vaCenter, false, L"Sum", nullptr, clBlack, clRed, nullptr);
       }},
      {"scheduler splitter border",
       [](auto p, auto* c, const TRect& r) {
         TcxViewParams params;
         params.Color = clRed;
         p->DrawSchedulerSplitterBorder(c, r, params, true);
       }},
      {"top tab border", [](auto p, auto* c, const TRect& r) { p->DrawTabBorder(c, r, bTop, cxBordersAll, false); }},
      {"left border of a vertical tab",
       [](auto p, auto* c, const TRect& r) { p->DrawTabBorder(c, r, bLeft, cxBordersAll, true); }},
      {"date navigator header",
       [](auto p, auto* c, const TRect& r) {
         // The method shrinks the rectangle it is given, so it needs a copy that can be changed;
         // the one in the table is shared by the other operations.
         TRect header = r;
         p->DrawDateNavigatorDateHeader(c, header);
       }},
  };
  const std::pair<const char*, TcxCustomLookAndFeelPainterClass> looks[] = {
      {"standard", cxLookAndFeelStylePainter(lfsStandard)}, {"flat", cxLookAndFeelStylePainter(lfsFlat)},
      {"ultra flat", cxLookAndFeelStylePainter(lfsUltraFlat)},
      {"office 2003", cxLookAndFeelStylePainter(lfsOffice11)}, {"native", cxLookAndFeelStylePainter(lfsNative)}};
  const TRect rects[] = {TRect(20, 20, 20, 20), TRect(20, 10, 20, 30), TRect(10, 20, 30, 20),
                         TRect(30, 30, 10, 10), TRect(30, 10, 10, 30)};
  for (const auto& [look, painter] : looks)
    for (const auto& [name, operation] : operations)
      for (const TRect& r : rects) {
        TCanvasBitmap bmp(40, 40);
        operation(painter, bmp.Canvas(), r);
        // Operation, look and rectangle all go into the message, because one failing combination
        // among the three nested loops could not be found otherwise.
        EXPECT_EQ(PaintedWithin(bmp), TRect()) << look << ", " << name << " in (" << r.Left << ", " << r.Top
                                               << ", " << r.Right << ", " << r.Bottom << ")";
      }
}

// The hands keep their width whatever the face: a small clock stays inside it.
TEST(cxLookAndFeelPainterElements, SmallClockStaysInsideItsRectangle) {
  // Faces of 3 x 3 and 6 x 6 pixels, where a hand is about as thick as the face, and a flat one of
  // 20 x 2, where the vertical radius is next to nothing.
  for (const TRect& r : {TRect(20, 20, 23, 23), TRect(20, 20, 26, 26), TRect(10, 20, 30, 22)}) {
    TCanvasBitmap bmp(40, 40);
    Base()->DrawClock(bmp.Canvas(), r, EncodeTime(4, 20, 40, 0), clYellow);
    // Contains rejects the zero rectangle for these positions, so a clock that drew nothing at all
    // would fail here too.
    EXPECT_TRUE(Contains(r, PaintedWithin(bmp))) << r.Left << ", " << r.Right;
    ExpectClipRestored(bmp);
  }
}

TEST(cxLookAndFeelPainterElements, TransparentPanelBackgroundTilesItsBitmap) {
  TBitmap* tile = Make<TBitmap>();
  tile->SetPixelFormat(pf32bit);
  tile->SetSize(2, 2);
  tile->Canvas()->Brush()->SetColor(clRed);
  tile->Canvas()->FillRect(TRect(0, 0, 2, 2));
  // A red tile with one blue pixel at its upper left, so the tiles can be counted by their blue
  // pixels.
  tile->Canvas()->Brush()->SetColor(clBlue);
  tile->Canvas()->FillRect(TRect(0, 0, 1, 1));
  TCanvasBitmap bmp(10, 10);
  Base()->DrawGroupByBox(bmp.Canvas(), TRect(2, 2, 8, 8), true, clYellow, tile);
  // The yellow passed in must not show: with a bitmap given, the tiles take the place of the fill
  // colour.
  EXPECT_EQ(CountOf(bmp, clYellow), 0);
  // The 6 x 6 area holds nine whole tiles of 2 x 2, with one blue and three red pixels each: 9 and
  // 27.
  EXPECT_EQ(CountOf(bmp, clBlue), 9);
  EXPECT_EQ(CountOf(bmp, clRed), 27);
  EXPECT_EQ(PaintedWithin(bmp), TRect(2, 2, 8, 8));
  TObject::Free(tile);
}

TEST(cxLookAndFeelPainterElements, HeaderPressedInvertsItsBounds) {
  // A white ground makes the result easy to name, because inverted white is black.
  TCanvasBitmap bmp(10, 10, clWhite);
  Base()->DrawHeaderPressed(bmp.Canvas(), TRect(2, 2, 8, 8));
  EXPECT_EQ(bmp.BoundsOf(clBlack), TRect(2, 2, 8, 8));
  EXPECT_EQ(CountOf(bmp, clBlack), 36);
}

TEST(cxLookAndFeelPainterElements, HeaderControlSectionTextIsEmbossedWhenDisabled) {
  for (TcxButtonState state : {cxbsNormal, cxbsDisabled}) {
    SCOPED_TRACE(state);
    TCanvasBitmap bmp(40, 20);
    Base()->DrawHeaderControlSectionText(bmp.Canvas(), TRect(2, 2, 38, 18), state, taLeftJustify,
                                         vaTop, false, false, L"HHH", nullptr, clRed);
    const bool disabled = state == cxbsDisabled;
    // Normal text uses the colour passed in. Disabled text drops it and is drawn in the shadow and
    // highlight colours instead, which gives the embossed look.
    EXPECT_EQ(CountOf(bmp, clRed) > 0, !disabled);
    EXPECT_EQ(CountOf(bmp, clBtnShadow) > 0, disabled);
    EXPECT_EQ(CountOf(bmp, clBtnHighlight) > 0, disabled);
    // The text must not leave the brush clear behind, or whatever is filled next on this canvas
    // would stay unpainted.
    EXPECT_EQ(bmp.Canvas()->Brush()->Style(), bsSolid);
  }
}

TEST(cxLookAndFeelPainterElements, DateNavigatorDateHeaderShrinksItsRectangle) {
  TCanvasBitmap bmp(20, 20);
  TRect r(2, 2, 18, 12);
  Base()->DrawDateNavigatorDateHeader(bmp.Canvas(), r);
  // The rectangle comes back one pixel smaller on each side, so the caller can go on drawing
  // inside the frame. The painted area checked last is still the full rectangle.
  EXPECT_EQ(r, TRect(3, 3, 17, 11));
  EXPECT_TRUE(Is(bmp, 8, 6, Base()->DefaultDateNavigatorHeaderColor()));
  EXPECT_EQ(PaintedWithin(bmp), TRect(2, 2, 18, 12));
}

TEST(cxLookAndFeelPainterElements, SchedulerEventProgressTable) {
  constexpr TColor kGrey = 0x808080;
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent);
    TCanvasBitmap bmp(20, 14);
    TcxViewParams params;
    params.Color = clYellow;
    Base()->DrawSchedulerEventProgress(bmp.Canvas(), TRect(2, 2, 18, 12), TRect(4, 4, 10, 10),
                                       params, transparent);
    EXPECT_EQ(bmp.BoundsOf(kGrey), TRect(2, 2, 18, 12));
    // The outline of a 16 x 10 frame: 2 x (16 + 10) counts the four corners twice, so four are
    // taken off, which leaves 48 pixels.
    EXPECT_EQ(CountOf(bmp, kGrey), 2 * (16 + 10) - 4);
    EXPECT_EQ(bmp.BoundsOf(clNavy), TRect(4, 4, 10, 10));
    // Both sampled pixels lie inside the frame but outside the progress part, one before it and
    // one behind it. They tell a filled ground from one left as it was.
    EXPECT_TRUE(Is(bmp, 3, 3, transparent ? kBack : clYellow));
    EXPECT_TRUE(Is(bmp, 15, 8, transparent ? kBack : clYellow));
  }
}

TEST(cxLookAndFeelPainterElements, SchedulerNavigationButtonFramesTable) {
  struct TPixel {
    int X, Y;
    TColor Color;
  };
  struct TCase {
    const char* Name;
    bool Next;
    TcxButtonState State;
    std::vector<TPixel> Pixels;
  };
  // Button (0, 0, 10, 20): outer frame on three sides, inner frame inside it.
  const TCase cases[] = {
      {"previous",
       false,
       cxbsNormal,
       {{5, 0, clBtnShadow}, {9, 5, clBtnShadow}, {5, 19, clBtnShadow}, {0, 5, clBtnFace},
        {5, 1, clBtnHighlight}, {0, 1, clBtnHighlight}, {8, 5, clBtnFace}, {5, 18, clBtnFace}}},
      {"previous, pressed",
       false,
       cxbsPressed,
       {{5, 0, clBtnShadow}, {9, 5, clBtnShadow}, {5, 1, clBtnShadow}, {8, 5, clBtnHighlight},
        {5, 18, clBtnHighlight}}},
      {"next",
       true,
       cxbsNormal,
       {{0, 5, clBtnShadow}, {5, 0, clBtnShadow}, {9, 5, clBtnFace}, {1, 5, clBtnHighlight},
        {5, 1, clBtnHighlight}, {9, 1, clBtnHighlight}, {5, 18, clBtnFace}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCanvasBitmap bmp(10, 20);
    // The empty text rectangle keeps the caption out of the picture, so the text colour found
    // below can only come from the arrow.
    Base()->DrawSchedulerNavigationButton(bmp.Canvas(), TRect(0, 0, 10, 20), c.Next, c.State,
                                          L"Text", TRect(), TRect(2, 6, 9, 13));
    for (const TPixel& p : c.Pixels)
      EXPECT_TRUE(Is(bmp, p.X, p.Y, p.Color)) << p.X << "," << p.Y;
    EXPECT_EQ(bmp.BoundsOf(clBtnText), TRect(2, 6, 9, 13));   // the arrow
    // The button fills all of its 10 x 20 pixels, so no background may be left between the frames.
    EXPECT_EQ(CountOf(bmp, kBack), 0);
  }
}

TEST(cxLookAndFeelPainterElements, SchedulerNavigationButtonTextOnlyWithAColour) {
  // Text is drawn only if this method returns a real colour, so the test can switch the caption on
  // and off through one field.
  struct TLook : TcxCustomLookAndFeelPainter {
    TColor Color = clNone;
    TColor SchedulerNavigationButtonTextColor(bool, TcxButtonState, TColor) const override {
      return Color;
    }
  };
  auto draw = [](const TLook& ALook, const TRect& ATextRect) {
    auto bmp = std::make_unique<TCanvasBitmap>(16, 80);
    // A TrueType font again, as the caption is turned by 90 degrees.
    bmp->Canvas()->Font()->SetName(L"Arial");
    ALook.DrawSchedulerNavigationButton(bmp->Canvas(), TRect(0, 0, 16, 80), true, cxbsNormal,
                                        L"HHH", ATextRect, TRect(4, 6, 11, 13));
    return bmp;
  };
  TLook look;
  const auto plain = draw(look, TRect());
  const auto withoutColour = draw(look, TRect(2, 30, 16, 74));
  // Compares pixel by pixel with the button drawn without a text rectangle: with clNone as its
  // colour, the text must not leave a trace.
  EXPECT_EQ(withoutColour->Mismatches([&](int x, int y) { return plain->Pixel(x, y); }), 0);
  look.Color = clRed;
  // Now the colour is set but the rectangle runs from column 2 to column 2 and has no width, so
  // the caption must still be left out.
  const auto emptyRect = draw(look, TRect(2, 30, 2, 74));
  EXPECT_EQ(emptyRect->Mismatches([&](int x, int y) { return plain->Pixel(x, y); }), 0);
  const auto coloured = draw(look, TRect(2, 30, 16, 74));
  const TRect text = coloured->BoundsOf(clRed);
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_TRUE(Contains(TRect(2, 30, 16, 74), text));
  EXPECT_GT(text.Height(), text.Width());   // turned by 90 degrees
}

}  // namespace

// An expand button takes its rectangle out of the clip so that what is drawn
// next leaves it alone. A button squeezed inside out drew nothing, and must
// not take the area between its edges from everything drawn after it.
TEST(cxLookAndFeelPainterElements, AnInvertedExpandButtonLeavesTheClipWhole) {
  const std::pair<const char*, TcxCustomLookAndFeelPainterClass> looks[] = {
      {"standard", cxLookAndFeelStylePainter(lfsStandard)}, {"flat", cxLookAndFeelStylePainter(lfsFlat)},
      {"ultra flat", cxLookAndFeelStylePainter(lfsUltraFlat)},
      {"office 2003", cxLookAndFeelStylePainter(lfsOffice11)}, {"native", cxLookAndFeelStylePainter(lfsNative)}};
  for (const auto& [look, painter] : looks)
    for (const TRect& r : {TRect(30, 30, 10, 10), TRect(30, 10, 10, 30), TRect(10, 30, 30, 10)}) {
      SCOPED_TRACE(look);
      TCanvasBitmap bmp(40, 40);
      painter->DrawExpandButton(bmp.Canvas(), r, true, clRed);
      // The fill covers any stray drawing, so this checks the clip alone: all 1600 pixels must be
      // reachable again.
      ExpectClipRestored(bmp);
    }
}

// A button lower than its caption (an editor's button in a short row) lifts
// the caption by a pixel and moves it down when pressed; the text still keeps
// within the button, with or without a border.
TEST(cxLookAndFeelPainterElements, AButtonCaptionKeepsWithinAShortButton) {
  const std::pair<const char*, TcxCustomLookAndFeelPainterClass> looks[] = {
      {"standard", cxLookAndFeelStylePainter(lfsStandard)}, {"flat", cxLookAndFeelStylePainter(lfsFlat)},
      {"ultra flat", cxLookAndFeelStylePainter(lfsUltraFlat)},
      {"office 2003", cxLookAndFeelStylePainter(lfsOffice11)}, {"native", cxLookAndFeelStylePainter(lfsNative)}};
  for (const auto& [look, painter] : looks)
    for (int height : {4, 7, 10, 12, 16})
      for (TcxButtonState state : {cxbsNormal, cxbsPressed})
        for (bool border : {true, false}) {
          // The button starts at row 15 and ends at row 31 at most in a bitmap of 40 rows. A
          // caption that slips out at the top or bottom lands on background and is seen.
          const TRect r(10, 15, 30, 15 + height);
          TCanvasBitmap bmp(40, 40);
          painter->DrawButton(bmp.Canvas(), r, L"Wg", state, border, clDefault, clDefault, false, false);
          const TRect painted = PaintedWithin(bmp);
          // Also fails if nothing was painted, since the zero rectangle does not lie inside the
          // button.
          EXPECT_TRUE(Contains(r, painted)) << look << ", " << height << " high, state " << state
                                            << (border ? ", border" : ", no border") << ": rows "
                                            << painted.Top << " to " << painted.Bottom;
          ExpectClipRestored(bmp);
        }
}

