/*
 * Checks the low-level painting helpers: the solid brush cache, arrows, button frames, filled
 * strips, polylines and the mapping of text flags. Painted bitmaps are compared with an expected
 * picture, often given as a function from a point to its colour, so stray painting is caught as
 * well as missing painting. The brush cache is tested on an instance of its own with room for two
 * brushes, while the painting tests share the common cache.
 */
#include "platform/WinApi.h"
#include "editors/core/cxEditPaintUtils.h"

#include "platform/gui/GdiAccounting.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <string>

using cnvtest::TCanvasBitmap;

namespace {

// Distinct RGB colours, ascending with i.
TColor Rgb(int i) { return static_cast<TColor>(0x100000 + i * 0x103); }

}  // namespace

// A painter that asked for a brush may paint with it for the rest of its
// pass, however many other colours are asked for meanwhile.
TEST(cxSolidBrushCache, AnEvictedBrushStaysUsableUntilTheMessageLoopRuns) {
  auto cache = MakeOwned<TcxSolidBrushCache>(2);
  HBRUSH first = cache->GetBrush(Rgb(1));
  cache->GetBrush(Rgb(2));
  // The baseline is taken with the cache full at two brushes, so later counts show just what
  // eviction adds.
  const long live = GdiAccounting::Live(gokBrush);
  cache->GetBrush(Rgb(3));  // evicts the brush of colour 1
  cache->GetBrush(Rgb(4));  // and the next one
  // GetObjectType returns zero for a handle that is no longer valid, so this shows that the first
  // brush still exists.
  EXPECT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(cache->RetiredCount(), 2);
  EXPECT_EQ(GdiAccounting::Live(gokBrush), live + 2);
  PumpMessagesUntil([&] { return cache->RetiredCount() == 0; });
  EXPECT_EQ(cache->RetiredCount(), 0);
  EXPECT_EQ(GdiAccounting::Live(gokBrush), live);
  // Clear deletes what is retired at once.
  cache->GetBrush(Rgb(5));
  // Colour 5 has retired one more brush, which puts the count at live + 1. Clear deletes that one
  // and the two in the cache, so it ends at live - 2.
  cache->Clear();
  EXPECT_EQ(cache->RetiredCount(), 0);
  EXPECT_EQ(GdiAccounting::Live(gokBrush), live - 2);
}

// The long side is twice the short side less one, 7 for 4, 5 for 3 and 3 for 2, so the arrow
// narrows by a pixel on both sides down to a one-pixel tip. For left and right the sides swap.
TEST(cxEditPaintUtils, ArrowSizes) {
  struct {
    TSize Content;
    TcxArrowDirection Direction;
    TSize Expected;
  } cases[] = {
      {TSize(16, 16), adDown, TSize(7, 4)}, {TSize(16, 16), adLeft, TSize(4, 7)},
      {TSize(9, 9), adUp, TSize(5, 3)},     {TSize(20, 8), adRight, TSize(2, 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(cxCalcArrowSize(c.Content, c.Direction), c.Expected);
}

TEST(cxEditPaintUtils, ArrowsAreDrawnPixelByPixel) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  struct TCase {
    TcxArrowDirection Direction;
    bool Double, Offset;
    const char* Rows[8];
  } cases[] = {
      {adDown, false, false, {"........", ".#####..", "..###...", "...#....", "........"}},
      {adUp, false, true, {"........", "........", "....#...", "...###..", "..#####."}},
      {adRight, false, false, {"..#.....", "..##....", "..###...", "..##....", "..#.....", "........"}},
      {adLeft, true, false, {"........", "...#..#.", "..##.##.", ".######.", "..##.##.", "...#..#."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Direction));
    // Just the rows that the pictures above contain; the remaining entries of Rows are null and
    // may not be read.
    const int rows = c.Direction == adUp || c.Direction == adDown ? 5 : 6;
    TCanvasBitmap bitmap(8, 8, clWhite);
    // Size 3 gives an arrow 3 deep and 5 across, centred in the rectangle. The left one gets 7
    // rows instead of 6, so it starts at row (7 - 5) / 2 = 1, the right one at row 0. Offset moves
    // the picture one pixel right and down, and a double arrow is two of them side by side, 6
    // columns.
    cxPaintCenteredArrow(bitmap.Canvas(), 3, TRect(0, 0, 8, rows + (c.Direction == adLeft ? 1 : 0)), clBlack,
                         c.Offset, c.Double, c.Direction);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(bitmap.Pixel(x, y) == 0, c.Rows[y][x] == '#') << x << "," << y;
  }
}

TEST(cxEditPaintUtils, FrameSidesStripsAndPolylines) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TCanvasBitmap bitmap(12, 12, clWhite);
  TRect r(0, 0, 10, 10);
  // The rectangle is changed in place: a side that is drawn is taken off, so the caller goes on
  // with the inside.
  cxDrawEditButtonFrameSides(bitmap.Canvas(), r, 15, clBlack);
  EXPECT_EQ(r, TRect(1, 1, 9, 9));
  EXPECT_EQ(bitmap.Pixel(0, 5), 0);
  EXPECT_EQ(bitmap.Pixel(9, 5), 0);
  EXPECT_EQ(bitmap.Pixel(5, 9), 0);
  EXPECT_EQ(bitmap.Pixel(5, 5), clWhite);

  TCanvasBitmap strips(12, 12, clWhite);
  HBRUSH black = cxGetCachedBrush(clBlack);
  cxFillRectExcept(strips.Canvas(), TRect(0, 0, 10, 10), TRect(0, 0, 10, 10), black);
  EXPECT_EQ(strips.Mismatches([](int, int) { return clWhite; }), 0);
  cxFillRectExcept(strips.Canvas(), TRect(0, 0, 10, 10), TRect(2, 2, 8, 8), black);
  EXPECT_EQ(strips.Mismatches([](int x, int y) {
    const bool outer = x < 10 && y < 10;
    const bool inner = x >= 2 && x < 8 && y >= 2 && y < 8;
    return outer && !inner ? clBlack : clWhite;
  }), 0);

  for (bool useBrush : {false, true}) {
    TCanvasBitmap line(12, 12, clWhite);
    // The end point (5, 4) has to be painted in both modes, although a GDI line drawn with LineTo
    // leaves its last point out.
    const TPoint points[] = {TPoint(1, 1), TPoint(5, 1), TPoint(5, 4)};
    cxDrawAxisPolyline(line.Canvas(), points, 2, useBrush, clBlack);
    EXPECT_EQ(line.Mismatches([](int x, int y) {
      return (y == 1 && x >= 1 && x <= 5) || (x == 5 && y >= 1 && y <= 4) ? clBlack : clWhite;
    }), 0) << useBrush;
  }
}

// The system fills an inverted rectangle as if its sides were swapped: a
// frame side or an arrow of a button too narrow for it, or a strip towards an
// inner side past the outer one, must not paint over the neighbours.
TEST(cxEditPaintUtils, NothingIsPaintedOutsideEmptyOrInvertedRectangles) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  HBRUSH black = cxGetCachedBrush(clBlack);
  for (const TRect& r : {TRect(5, 5, 5, 5), TRect(8, 8, 4, 4), TRect(4, 4, 5, 5)}) {
    SCOPED_TRACE(r.Left * 10 + r.Right);
    TCanvasBitmap bitmap(12, 12, clWhite);
    TRect sides = r;
    cxDrawEditButtonFrameSides(bitmap.Canvas(), sides, 15, clBlack);
    // A one-pixel rectangle is its own left side; nothing else is painted.
    EXPECT_EQ(bitmap.Mismatches([&](int x, int y) {
      return r.Width() == 1 && x == r.Left && y == r.Top ? clBlack : clWhite;
    }), 0);
    cxFillRectWithBrush(bitmap.Canvas()->Handle(), TRect(8, 8, 4, 4), black);
    cxFillRectExcept(bitmap.Canvas(), TRect(8, 8, 4, 4), TRect(5, 5, 6, 6), black);
    cxPaintCenteredArrow(bitmap.Canvas(), 3, TRect(8, 8, 4, 4), clBlack, false, true, adDown);
    cxPaintCenteredArrow(bitmap.Canvas(), 3, TRect(6, 6, 6, 9), clBlack, true, false, adLeft);
    EXPECT_EQ(bitmap.Mismatches([&](int x, int y) {
      return r.Width() == 1 && x == r.Left && y == r.Top ? clBlack : clWhite;
    }), 0);
  }
  // An inner rectangle reaching past the outer one, or lying beside it,
  // leaves out only what the two share.
  struct {
    TRect Inner;
  } cases[] = {{TRect(5, 5, 20, 20)}, {TRect(12, 2, 20, 8)}, {TRect(-4, -4, 3, 3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Inner.Left);
    // Larger than the outer rectangle and the inner ones' far sides at 20, so a strip drawn too
    // far would be seen.
    TCanvasBitmap strips(24, 24, clWhite);
    cxFillRectExcept(strips.Canvas(), TRect(0, 0, 10, 10), c.Inner, black);
    EXPECT_EQ(strips.Mismatches([&](int x, int y) {
      const bool outer = x < 10 && y < 10;
      const bool inner = x >= c.Inner.Left && x < c.Inner.Right && y >= c.Inner.Top && y < c.Inner.Bottom;
      return outer && !inner ? clBlack : clWhite;
    }), 0);
  }
}

TEST(cxEditPaintUtils, TextFlagsMapBothWays) {
  // The two sets number their bits differently: 1 stands for DT_VCENTER, whose value is 4, while
  // DT_CENTER is 1 itself. Passing flags through without conversion would centre the wrong way.
  const int pairs[][2] = {{1, DT_VCENTER}, {2, DT_RIGHT}, {16, DT_SINGLELINE},
                          {32, DT_WORDBREAK}, {256, DT_CALCRECT}, {512, DT_EXPANDTABS}};
  int all = 0, allDrawText = 0;
  for (const auto& p : pairs) {
    EXPECT_EQ(cxConvertTextOutFlags(p[0]), p[1]);
    EXPECT_EQ(cxMapDrawTextFlags(p[1]), p[0]);
    all |= p[0];
    allDrawText |= p[1];
  }
  EXPECT_EQ(cxConvertTextOutFlags(all), allDrawText);
  // Flags without a counterpart are dropped rather than passed on.
  EXPECT_EQ(cxMapDrawTextFlags(DT_CENTER | DT_BOTTOM), 0);
}
