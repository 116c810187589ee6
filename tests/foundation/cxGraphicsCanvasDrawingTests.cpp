/*
 * Draws on small off-screen canvases and checks the pixels that come out. A test sets up the
 * brush, pen or viewport, makes the call, and then reads single pixels or passes Mismatches a
 * function that gives the expected colour of every point, which also catches paint outside the
 * shape. State left on a canvas carries over between calls, so the order of statements inside a
 * test matters, and some checks rest on what an earlier call left behind. The tests build their
 * own canvases and bitmaps; the blending test also swaps a process-wide blend routine and puts it
 * back.
 */
#include "platform/WinApi.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/ImgList.h"
#include "tests/foundation/cxGraphicsCanvasTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

using cnvtest::kBack;
using cnvtest::TCanvasBitmap;

namespace {

// The expected pictures ask this for each pixel, so the rule TRect::Contains has for the right and
// bottom edges decides where they end.
bool In(const TRect& r, int x, int y) { return r.Contains(TPoint(x, y)); }

// Each name is followed by a space so that the trace can run straight on into "width"; an empty
// set gives an empty string.
String BordersText(TcxBorders b) {
  String s;
  for (TcxBorder side : {bLeft, bTop, bRight, bBottom})
    if (b.Contains(side)) s += EnumName(side) + L" ";
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fills and frames
// ---------------------------------------------------------------------------

TEST(TcxCanvasFillTest, FrameRectStripsPerSide) {
  struct TCase {
    TcxBorders Borders;
    int Width;
  };
  // The sides differ, 20 by 16, so mixing up width and height would show. A width of 50 is larger
  // than both: the strip must then stop at the rectangle and fill all of it, while the empty
  // border set must paint nothing whatever the width.
  const TRect r(10, 10, 30, 26);
  const TCase cases[] = {{{bLeft}, 3},         {{bTop}, 3},         {{bRight}, 3},
                         {{bBottom}, 3},       {cxBordersAll, 1},   {{bLeft, bBottom}, 2},
                         {cxBordersAll, 50},   {{bRight}, 50},      {TcxBorders(), 4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << BordersText(c.Borders) << "width " << c.Width);
    TCanvasBitmap b(40, 40);
    b.Canvas()->FrameRect(r, clRed, c.Width, c.Borders);
    const int w = c.Width;
    auto expected = [&](int x, int y) {
      // This test has to come first. With width 50 and bRight the strip condition is x >= 30 - 50
      // = -20, which holds for every pixel of the canvas, and only this line keeps the expected
      // red inside the rectangle.
      if (!In(r, x, y)) return kBack;
      // With width 3 the left strip is x 10 to 12, the right one x 27 to 29, the top one y 10 to
      // 12 and the bottom one y 23 to 25. Strips may overlap in the corners, which doesn't matter
      // as they share one colour.
      const bool on = (c.Borders.Contains(bLeft) && x < r.Left + w) ||
                      (c.Borders.Contains(bRight) && x >= r.Right - w) ||
                      (c.Borders.Contains(bTop) && y < r.Top + w) ||
                      (c.Borders.Contains(bBottom) && y >= r.Bottom - w);
      return on ? clRed : kBack;
    };
    // Receives a position from Mismatches. The message is put together only after the comparison
    // has run, so the value is set by the time it is printed.
    TPoint where;
    EXPECT_EQ(b.Mismatches(expected, &where), 0) << where.X << "," << where.Y;
  }

  // Nothing for an empty rectangle or clNone; clDefault keeps the brush.
  TCanvasBitmap b(40, 40);
  b.Canvas()->FrameRect(TRect(10, 10, 10, 30), clRed, 2);
  b.Canvas()->FrameRect(r, clNone, 2);
  EXPECT_EQ(b.Mismatches([](int, int) { return kBack; }), 0);
  // The brush gets a colour that no earlier frame used, so blue on the left edge can only come
  // from the brush and not from a colour passed in.
  b.Canvas()->Brush()->SetColor(clBlue);
  b.Canvas()->FrameRect(r, clDefault, 1);
  EXPECT_EQ(b.Pixel(10, 15), clBlue);
}

TEST(TcxCanvasFillTest, ExcludedFrameIsLeftAloneByLaterFills) {
  TCanvasBitmap b(40, 40);
  const TRect r(10, 10, 30, 30);
  // The last argument takes the frame out of the clipping area, but only its strips: x 10 to 11
  // and 28 to 29, and the same in y. The inside stays paintable, which is why the later fill
  // reaches (20, 20) and not (10, 20) or (29, 20).
  b.Canvas()->FrameRect(r, clRed, 2, cxBordersAll, true);
  b.Canvas()->FillRect(TRect(0, 0, 40, 40), clBlue);
  EXPECT_EQ(b.Pixel(10, 20), clRed);
  EXPECT_EQ(b.Pixel(29, 20), clRed);
  EXPECT_EQ(b.Pixel(20, 20), clBlue);
  EXPECT_EQ(b.Pixel(5, 5), clBlue);
}

TEST(TcxCanvasFillTest, ColourFillsAndViewParams) {
  TCanvasBitmap b(20, 20);
  TcxCanvas* c = b.Canvas();
  c->FillRect(TRect(0, 0, 20, 20), clNone);
  EXPECT_EQ(b.Pixel(5, 5), kBack);
  c->FillRect(TRect(0, 0, 10, 10), clRed);
  c->FillRect(TRect(10, 10, 20, 20), clDefault);   // keeps the red brush
  EXPECT_EQ(b.Pixel(5, 5), clRed);
  EXPECT_EQ(b.Pixel(15, 15), clRed);

  // A frame on two sides, the rest filled with the view's colour.
  TcxViewParams params;
  params.Color = clBlue;
  // The two strips cover x 0 to 1 and y 0 to 1, so (2, 2) is the first pixel of the remainder. As
  // the right and bottom sides are not in the set, the fill must run right into the corner at (19,
  // 19).
  c->FillRect(TRect(0, 0, 20, 20), params, TcxBorders{bLeft, bTop}, clYellow, 2);
  EXPECT_EQ(b.Pixel(1, 10), clYellow);
  EXPECT_EQ(b.Pixel(10, 1), clYellow);
  EXPECT_EQ(b.Pixel(2, 2), clBlue);
  EXPECT_EQ(b.Pixel(19, 19), clBlue);

  TcxViewParams got;
  c->Font()->SetColor(clMaroon);
  // The expected blue is what the fill above left in the canvas; nothing sets a colour for the
  // brush in between. The font is compared by pointer, so the canvas must hand out its own font
  // object.
  c->GetParams(got);
  EXPECT_EQ(got.Color, clBlue);
  EXPECT_EQ(got.Font, c->Font());
  EXPECT_EQ(got.TextColor, clMaroon);
  TFont font;
  font.SetHeight(-23);
  // The height comes from the font passed in, but the text colour comes from the last member and
  // must win over the colour of that font.
  c->SetParams(TcxViewParams{nullptr, clTeal, &font, clNavy});
  EXPECT_EQ(c->Brush()->Color(), clTeal);
  EXPECT_EQ(c->Font()->Height(), -23);
  EXPECT_EQ(c->Font()->Color(), clNavy);
}

// A caller that drew text over a clear brush leaves the brush clear; a fill
// or frame in the brush's own colour still paints (setting the colour again
// is what turns a clear brush solid).
TEST(TcxCanvasFillTest, AFillInTheColourOfABrushLeftClearPaints) {
  TCanvasBitmap b(20, 20);
  TcxCanvas* c = b.Canvas();
  c->Brush()->SetColor(clRed);
  // The style has to be set after the colour, because setting the colour would make the brush
  // solid again and the case would not be tested.
  c->Brush()->SetStyle(bsClear);
  c->FillRect(TRect(0, 0, 10, 10), clRed);
  EXPECT_EQ(b.Pixel(5, 5), clRed);
  // The fill above has made the brush solid, so it must be cleared again before each further call
  // that is to be tested.
  c->Brush()->SetStyle(bsClear);
  c->FrameRect(TRect(10, 10, 20, 20), clRed, 2, cxBordersAll, false);
  EXPECT_EQ(b.Pixel(10, 15), clRed);
  c->Brush()->SetStyle(bsClear);
  c->SetBrushColor(clRed);
  EXPECT_EQ(c->Brush()->Style(), bsSolid);
  // An unchanged solid brush is left as it is: no new brush is made.
  const auto before = c->Brush()->Handle();
  c->SetBrushColor(clRed);
  EXPECT_EQ(c->Brush()->Handle(), before);
}

TEST(TcxCanvasFillTest, ComplexFrameAndEdgeColoursAndCorners) {
  TCanvasBitmap b(20, 20);
  const TRect r(2, 2, 18, 18);
  // The rectangle covers pixels 2 to 17, so the left strip is x 2 to 3, the right one x 16 to 17,
  // and (4, 4) is the first pixel inside the frame.
  b.Canvas()->DrawComplexFrame(r, clRed, clBlue, cxBordersAll, 2);
  EXPECT_EQ(b.Pixel(2, 2), clRed);      // left, then top
  EXPECT_EQ(b.Pixel(17, 2), clBlue);    // the right strip paints over the top one
  EXPECT_EQ(b.Pixel(2, 17), clBlue);    // and the bottom over the left one
  EXPECT_EQ(b.Pixel(3, 10), clRed);
  EXPECT_EQ(b.Pixel(16, 10), clBlue);
  EXPECT_EQ(b.Pixel(4, 4), kBack);

  struct TCase {
    bool Sunken, Outer;
    TColor LeftTop, RightBottom;
  };
  // A sunken outer edge and a raised inner edge use the same two colours with the sides exchanged,
  // and so do the other two combinations. Changing one flag alone therefore picks a different
  // pair.
  for (const TCase& c : {TCase{true, true, clBtnShadow, clBtnHighlight},
                         TCase{true, false, cl3DDkShadow, cl3DLight},
                         TCase{false, true, cl3DLight, cl3DDkShadow},
                         TCase{false, false, clBtnHighlight, clBtnShadow}}) {
    SCOPED_TRACE(testing::Message() << "sunken " << c.Sunken << " outer " << c.Outer);
    TCanvasBitmap e(10, 10);
    e.Canvas()->DrawEdge(TRect(1, 1, 9, 9), c.Sunken, c.Outer, TcxBorders{bLeft, bBottom});
    // These are system colour constants, not RGB values, and must be resolved before they can be
    // compared with a pixel. The edge rectangle covers 1 to 8, so x 1 is its left column and y 8
    // its bottom row.
    EXPECT_EQ(e.Pixel(1, 4), ColorToRGB(c.LeftTop));
    EXPECT_EQ(e.Pixel(4, 8), ColorToRGB(c.RightBottom));
    EXPECT_EQ(e.Pixel(4, 1), kBack);   // no top side
    EXPECT_EQ(e.Pixel(8, 4), kBack);   // no right side
  }
}

TEST(TcxCanvasFillTest, BitmapTilesAreAnchoredAtTheOrigin) {
  TBitmap tile;
  tile.SetPixelFormat(pf32bit);
  tile.SetSize(4, 3);
  // Gives every pixel of the tile its own colour, so a shift by a single row or column is noticed.
  // The tile is 4 by 3 for the same reason: exchanged axes would not match.
  auto tileColor = [](int x, int y) { return static_cast<TColor>(RGB(20 + 40 * x, 30 + 50 * y, 7)); };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) tile.Canvas()->SetPixel(x, y, tileColor(x, y));
  // The C++ remainder keeps the sign of the dividend, so negative coordinates need the second
  // step: -5 % 4 is -1, and -1 + 4 gives column 3.
  auto mod = [](int a, int n) { return ((a % n) + n) % n; };

  struct TCase {
    TRect R;
    TPoint Viewport;
  };
  // The last case covers negative logical coordinates.
  for (const TCase& c : {TCase{{3, 5, 13, 11}, {0, 0}}, TCase{{0, 0, 8, 6}, {0, 0}},
                         TCase{{-6, -5, 9, 7}, {8, 7}}}) {
    SCOPED_TRACE(testing::Message() << c.R.Left << "," << c.R.Top);
    TCanvasBitmap b(24, 24);
    b.Canvas()->SetViewportOrg(c.Viewport);
    b.Canvas()->FillRect(c.R, &tile, false);
    TPoint where;
    EXPECT_EQ(b.Mismatches(
                  [&](int dx, int dy) {
                    // Mismatches works in device pixels, while the rectangle and the tile pattern
                    // are in logical ones. With the viewport at (8, 7), device pixel (2, 2) is
                    // logical (-6, -5) and must show tile pixel (2, 1). In the first case the
                    // corner (3, 5) shows tile pixel (3, 2), not (0, 0), since the pattern does
                    // not start at the rectangle.
                    const int x = dx - c.Viewport.X, y = dy - c.Viewport.Y;
                    return In(c.R, x, y) ? tileColor(mod(x, 4), mod(y, 3)) : kBack;
                  },
                  &where),
              0)
        << where.X << "," << where.Y;
  }

  // Without a bitmap: the brush; with AExcludeRect the area is clipped away after.
  TCanvasBitmap b(10, 10);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(TRect(0, 0, 5, 5), nullptr, true);
  b.Canvas()->FillRect(TRect(0, 0, 10, 10), clBlue);
  EXPECT_EQ(b.Pixel(2, 2), clRed);
  EXPECT_EQ(b.Pixel(7, 7), clBlue);
}

TEST(TcxCanvasFillTest, InvertRectLeavesThePlainCopyMode) {
  TCanvasBitmap b(10, 10, 0x102030);
  // Sets a mode other than the plain copy first, so the check at the end can tell that InvertRect
  // resets the mode rather than restoring the one it found.
  b.Canvas()->SetCopyMode(cmSrcAnd);
  b.Canvas()->InvertRect(TRect(0, 0, 5, 10));
  // Each byte is taken from 0xFF: 0x10 becomes 0xEF, 0x20 becomes 0xDF and 0x30 becomes 0xCF.
  EXPECT_EQ(b.Pixel(2, 2), 0xEFDFCF);
  EXPECT_EQ(b.Pixel(7, 2), 0x102030);
  EXPECT_EQ(b.Canvas()->CopyMode(), cmSrcCopy);

  TCanvasBitmap f(12, 12, clBlack);
  // The strips must not overlap: a corner pixel inverted twice would be black again, and the
  // expected picture has the corners white.
  f.Canvas()->InvertFrame(TRect(0, 0, 12, 12), 2);
  EXPECT_EQ(f.Mismatches([](int x, int y) {
              const bool frame = x < 2 || y < 2 || x >= 10 || y >= 10;
              return frame ? clWhite : clBlack;
            }),
            0);
}

// ---------------------------------------------------------------------------
// Regions and pies
// ---------------------------------------------------------------------------

TEST(TcxCanvasShapeTest, RegionFillFrameAndDraw) {
  TCanvasBitmap b(20, 20);
  TcxRegion region(2, 2, 12, 12);
  // The frame is 2 pixels thick on the vertical sides and 1 on the horizontal ones. It lies inside
  // the region, which covers 2 to 11, so (3, 6) is still frame while (6, 3) is already fill.
  b.Canvas()->DrawRegion(&region, clBlue, clRed, 2, 1);
  EXPECT_EQ(b.Pixel(2, 6), clRed);
  EXPECT_EQ(b.Pixel(3, 6), clRed);
  EXPECT_EQ(b.Pixel(4, 6), clBlue);
  EXPECT_EQ(b.Pixel(6, 2), clRed);
  EXPECT_EQ(b.Pixel(6, 3), clBlue);
  EXPECT_EQ(b.Pixel(12, 6), kBack);
  b.Canvas()->FillRegion(static_cast<TcxRegion*>(nullptr), clRed);   // nothing

  // A path turned into a region.
  b.Canvas()->BeginPath();
  // Between BeginPath and EndPath the rectangle is recorded in the path instead of being painted.
  // PathToRegion needs the finished path, and the caller has to free the region it returns.
  b.Canvas()->Canvas()->Rectangle(14, 14, 19, 19);
  b.Canvas()->EndPath();
  TcxRegion* path = b.Canvas()->PathToRegion();
  EXPECT_FALSE(path->IsEmpty());
  EXPECT_TRUE(path->PtInRegion(16, 16));
  TObject::Free(path);
}

TEST(TcxCanvasShapeTest, PieByAngle) {
  const TRect r(0, 0, 40, 40);
  // Returns a canvas on the heap, which the callers take over with a unique_ptr. Pen and brush
  // share one colour, so outline and fill look the same to the checks.
  auto draw = [&](int start, int sweep) {
    auto* b = new TCanvasBitmap(40, 40);
    b->Canvas()->Brush()->SetColor(clRed);
    b->Canvas()->Pen()->SetColor(clRed);
    b->Canvas()->Pie(r, start, sweep);
    return b;
  };
  {  // full ellipse
    std::unique_ptr<TCanvasBitmap> b(draw(30, 360));
    for (TPoint p : {TPoint(20, 3), TPoint(3, 20), TPoint(36, 20), TPoint(20, 36), TPoint(20, 20)})
      EXPECT_EQ(b->Pixel(p.X, p.Y), clRed) << p.X << "," << p.Y;
    EXPECT_EQ(b->Pixel(1, 1), kBack);
  }
  {  // the first quadrant, counter-clockwise from the x axis: top right
    std::unique_ptr<TCanvasBitmap> b(draw(0, 90));
    // The centre is (20, 20) and y grows downwards, so this point lies 8 to the right of it and 8
    // above. The three other points are its mirror images, one in each remaining quadrant.
    EXPECT_EQ(b->Pixel(28, 12), clRed);
    EXPECT_EQ(b->Pixel(12, 12), kBack);
    EXPECT_EQ(b->Pixel(28, 28), kBack);
    EXPECT_EQ(b->Pixel(12, 28), kBack);
  }
  {  // a three-quarter pie: everything but the bottom right
    std::unique_ptr<TCanvasBitmap> b(draw(0, 270));
    EXPECT_EQ(b->Pixel(12, 28), clRed);
    EXPECT_EQ(b->Pixel(28, 28), kBack);
  }
  // Nothing: a zero sweep, an empty rectangle, a tiny sweep that rounds to one point.
  for (auto [start, sweep] : {std::pair{10, 0}, std::pair{0, 1}}) {
    TCanvasBitmap b(6, 6);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->Pie(TRect(0, 0, 6, 6), start, sweep);
    b.Canvas()->Pie(TRect(0, 0, 0, 6), 0, 90);
    EXPECT_EQ(b.Mismatches([](int, int) { return kBack; }), 0) << start << "+" << sweep;
  }
}

// Ellipses far larger than the device (the system's own drawing of them
// brought the process down): only the part the canvas shows is drawn, in its
// place. The rows and columns next to the pie's edges are left out of the
// comparison, the fill and the outline being the same colour.
TEST(TcxCanvasShapeTest, PieOfAHugeEllipseDrawsThePartTheCanvasShows) {
  // The bounds built from kHalf fit in an int, but their width, 2^31, does not. Arithmetic on
  // these rectangles therefore needs a wider type. The radius is so large that the arc is either
  // far off the 20 by 20 canvas or, where it crosses it, practically a straight line.
  constexpr int kHalf = 1 << 30, kQuarter = 1 << 29;
  const auto nothing = [](int, int) { return false; };
  const struct {
    const char* Name;
    TRect Bounds;
    int Start, Sweep;
    // Tells which pixels the pie covers, in canvas coordinates. For the whole int range the centre
    // lies at about (0, 0), so the lower half covers the entire canvas and the upper half none of
    // it.
    std::function<bool(int, int)> Inside;
    std::function<bool(int, int)> Edge;
    bool Clockwise = false;  // the DC's arc direction, as the system honours it
  } cases[] = {
      {"a quarter about (10, 10)", TRect(10 - kHalf, 10 - kHalf, 10 + kHalf, 10 + kHalf), 0, 90,
       [](int x, int y) { return x > 10 && y < 10; }, [](int x, int y) { return std::abs(x - 10) <= 1 || std::abs(y - 10) <= 1; }},
      {"three quarters about (10, 10)", TRect(10 - kHalf, 10 - kHalf, 10 + kHalf, 10 + kHalf), 90, 270,
       [](int x, int y) { return x < 10 || y > 10; }, [](int x, int y) { return std::abs(x - 10) <= 1 || std::abs(y - 10) <= 1; }},
      {"clockwise from the x axis round to the top", TRect(10 - kHalf, 10 - kHalf, 10 + kHalf, 10 + kHalf), 0, 90,
       [](int x, int y) { return x < 10 || y > 10; }, [](int x, int y) { return std::abs(x - 10) <= 1 || std::abs(y - 10) <= 1; },
       true},
      {"the top of the arc through row 10", TRect(10 - kQuarter, 10, 10 + kQuarter, 10 + kHalf), 0, 360,
       [](int, int y) { return y > 10; }, [](int, int y) { return std::abs(y - 10) <= 1; }},
      {"the lower half of the whole int range", TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 180, 180,
       [](int, int) { return true; }, nothing},
      {"the upper half of the whole int range", TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0, 180, nothing, nothing},
      {"far away", TRect(INT_MIN, INT_MIN, INT_MIN + kHalf, INT_MIN + kHalf), 0, 360, nothing, nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCanvasBitmap b(20, 20);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->Pen()->SetColor(clRed);
    // The direction is state of the DC and has to be set before the pie is drawn. The angles still
    // fix the two radii; clockwise only changes which way the arc runs between them, so 0 and 90
    // enclose three quarters instead of one.
    SetArcDirection(b.Canvas()->Handle(), c.Clockwise ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
    b.Canvas()->Pie(c.Bounds, c.Start, c.Sweep);
    TPoint where;
    // For an edge pixel the expected colour is read back from the canvas itself, so it matches
    // whatever was drawn there.
    EXPECT_EQ(b.Mismatches(
                  [&](int x, int y) { return c.Edge(x, y) ? b.Pixel(x, y) : c.Inside(x, y) ? clRed : kBack; }, &where),
              0)
        << where.X << "," << where.Y;
  }
}

// ---------------------------------------------------------------------------
// Pixel transforms and pictures
// ---------------------------------------------------------------------------

namespace {

// Red holds the column and green the row, so a colour read after a transform tells which source
// pixel ended up there.
TColor SourceColor(int x, int y) { return static_cast<TColor>(RGB(10 + x, 100 + y, 200)); }

// The caller owns the bitmap and releases it with TObject::Free.
TBitmap* MakeSource(int w, int h) {
  auto* bmp = Make<TBitmap>();
  bmp->SetPixelFormat(pf32bit);
  bmp->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp->Canvas()->SetPixel(x, y, SourceColor(x, y));
  return bmp;
}

}  // namespace

TEST(TcxCanvasPictureTest, RotationAndFlipTable) {
  struct TCase {
    TcxRotationAngle Angle;
    bool Flip;
    // Where source pixel (x, y) of a W x H bitmap goes.
    TPoint (*Target)(int x, int y, int w, int h);
  };
  // The flip exchanges top and bottom of the picture after it has been turned. For example,
  // raPlus90 sends (x, y) to (y, w - 1 - x) in a picture of height w, and flipping that row gives
  // (y, x).
  const TCase cases[] = {
      {ra0, true, [](int x, int y, int, int h) { return TPoint(x, h - 1 - y); }},
      {raPlus90, false, [](int x, int y, int w, int) { return TPoint(y, w - 1 - x); }},
      {raPlus90, true, [](int x, int y, int, int) { return TPoint(y, x); }},
      {raMinus90, false, [](int x, int y, int, int h) { return TPoint(h - 1 - y, x); }},
      {raMinus90, true, [](int x, int y, int w, int h) { return TPoint(h - 1 - y, w - 1 - x); }},
      {ra180, false, [](int x, int y, int w, int h) { return TPoint(w - 1 - x, h - 1 - y); }},
      {ra180, true, [](int x, int y, int w, int) { return TPoint(w - 1 - x, y); }},
  };
  const int w = 3, h = 2;
  // The transforms change the bitmap passed in; this canvas is only there to call them on, so one
  // pixel is enough.
  TCanvasBitmap host(1, 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << EnumName(c.Angle) << (c.Flip ? " flipped" : ""));
    TBitmap* bmp = MakeSource(w, h);
    host.Canvas()->RotateBitmap(bmp, c.Angle, c.Flip);
    // A quarter turn exchanges width and height, so the 3 by 2 source must come out as 2 by 3; the
    // other angles keep the size.
    const bool quarter = c.Angle == raPlus90 || c.Angle == raMinus90;
    EXPECT_EQ(bmp->Width(), quarter ? h : w);
    EXPECT_EQ(bmp->Height(), quarter ? w : h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TPoint t = c.Target(x, y, w, h);
        EXPECT_EQ(bmp->Canvas()->GetPixel(t.X, t.Y), SourceColor(x, y)) << x << "," << y;
      }
    TObject::Free(bmp);
  }

  // The documented case: +90 on 3 x 2 puts the top-right pixel at the top left.
  TBitmap* bmp = MakeSource(3, 2);
  host.Canvas()->RotateBitmap(bmp, raPlus90);
  EXPECT_EQ(bmp->Canvas()->GetPixel(0, 0), SourceColor(2, 0));
  // ra0 without flipping changes nothing.
  host.Canvas()->RotateBitmap(bmp, ra0, false);
  EXPECT_EQ(bmp->Canvas()->GetPixel(0, 0), SourceColor(2, 0));
  TObject::Free(bmp);
}

TEST(TcxCanvasPictureTest, FlipHorizontally) {
  TCanvasBitmap host(1, 1);
  // Covers a single column, which is its own mirror image, and both odd widths, whose middle
  // column stays put, and even ones, which have no middle. At width 3 column 0 must show source
  // column 2.
  for (int w : {1, 2, 3, 4}) {
    TBitmap* bmp = MakeSource(w, 2);
    host.Canvas()->FlipHorizontally(bmp);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(bmp->Canvas()->GetPixel(x, y), SourceColor(w - 1 - x, y)) << w << ": " << x;
    TObject::Free(bmp);
  }
}

TEST(TcxCanvasPictureTest, TransparentDrawBlendsWithAndWithoutAlphaBlend) {
  cxGraphicsInitialize();
  TBitmap* source = Make<TBitmap>();
  source->SetPixelFormat(pf32bit);
  source->SetSize(4, 4);
  source->Canvas()->Brush()->SetColor(RGB(200, 100, 0));
  source->Canvas()->FillRect(TRect(0, 0, 4, 4));
  // The expected blend of one channel. At alpha 128, 200 over 0 gives 100 and 0 over 200 also
  // gives 100. Each term is rounded by itself, so the checks allow a difference of 1.
  auto mix = [](int d, int s, int a) { return MulDiv(d, 255 - a, 255) + MulDiv(s, a, 255); };
  // Kept so that it can be put back at the end. It may be null, in which case the first pass is
  // skipped and only the per-pixel one runs.
  const TcxAlphaBlendProc system = cxGetAlphaBlendProc();
  for (bool withSystem : {true, false}) {
    if (withSystem && !system) continue;
    SCOPED_TRACE(withSystem ? "AlphaBlend" : "per pixel");
    cxSetAlphaBlendProc(withSystem ? system : nullptr);
    for (int alpha : {0, 128, 255}) {
      TCanvasBitmap b(10, 10, RGB(0, 0, 200));
      // Background from the canvas itself...
      b.Canvas()->TransparentDraw(2, 3, source, static_cast<Byte>(alpha));
      const TColor p = b.Pixel(3, 4);
      EXPECT_NEAR(GetRValue(p), mix(0, 200, alpha), 1) << alpha;
      EXPECT_NEAR(GetGValue(p), mix(0, 100, alpha), 1) << alpha;
      EXPECT_NEAR(GetBValue(p), mix(200, 0, alpha), 1) << alpha;
      // The source covers x 2 to 5, so this pixel and the next one checked are its direct
      // neighbours to the left and right and must keep the background.
      EXPECT_EQ(b.Pixel(1, 3), static_cast<TColor>(RGB(0, 0, 200)));
      EXPECT_EQ(b.Pixel(6, 3), static_cast<TColor>(RGB(0, 0, 200)));
    }
    // ...or from a given background bitmap.
    TBitmap background;
    background.SetPixelFormat(pf32bit);
    background.SetSize(4, 4);
    background.Canvas()->Brush()->SetColor(RGB(0, 250, 0));
    background.Canvas()->FillRect(TRect(0, 0, 4, 4));
    TCanvasBitmap b(10, 10, clBlack);
    b.Canvas()->TransparentDraw(0, 0, source, 255, &background);
    EXPECT_NEAR(GetRValue(b.Pixel(1, 1)), 200, 1);
    // With alpha 0 only the background can show. Green 250 must come from the bitmap passed in,
    // because the canvas itself holds the source with green 100 from the call before.
    b.Canvas()->TransparentDraw(0, 0, source, 0, &background);
    EXPECT_NEAR(GetGValue(b.Pixel(1, 1)), 250, 1);
  }
  // The routine is shared by the whole process; left at null, it would send later blends down the
  // per-pixel path.
  cxSetAlphaBlendProc(system);
  TObject::Free(source);
  cxGraphicsFinalize();
}

TEST(TcxCanvasPictureTest, GlyphsReplaceTheTransparentColour) {
  TBitmap glyph;
  glyph.SetPixelFormat(pf32bit);
  glyph.SetSize(4, 4);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect(0, 0, 4, 4));
  glyph.Canvas()->Brush()->SetColor(clNavy);
  glyph.Canvas()->FillRect(TRect(1, 1, 3, 3));
  glyph.SetTransparentColor(clFuchsia);

  TCanvasBitmap b(10, 10);
  // An unusual style, so the check below notices if DrawGlyph changes the brush and does not put
  // it back.
  b.Canvas()->Brush()->SetStyle(bsDiagCross);
  b.Canvas()->DrawGlyph(2, 2, &glyph, true, clNone);
  EXPECT_EQ(b.Pixel(2, 2), kBack);    // transparent: what was there
  EXPECT_EQ(b.Pixel(3, 3), clNavy);
  EXPECT_EQ(b.Canvas()->Brush()->Style(), bsDiagCross);
  // With a real colour the transparent pixels are painted in it instead of keeping what was there.
  // The corner of the glyph lands on (5, 5) and its navy centre starts at (6, 6).
  b.Canvas()->DrawGlyph(5, 5, &glyph, true, clYellow);
  EXPECT_EQ(b.Pixel(5, 5), clYellow);
  EXPECT_EQ(b.Pixel(6, 6), clNavy);

  // Disabled: the platform's look; the background colour fills the glyph's
  // cell, and nothing outside it is touched.
  TCanvasBitmap d(10, 10);
  d.Canvas()->DrawGlyph(2, 2, &glyph, false, clNone);   // the glyph makes its own handles once
  d.Fill(kBack);
  // Counted only after a first disabled draw, so handles the glyph keeps are part of the baseline.
  // The second draw must then release everything it creates.
  const long live = GdiAccounting::Live();
  d.Canvas()->DrawGlyph(2, 2, &glyph, false, clYellow);
  EXPECT_EQ(d.Pixel(2, 2), clYellow);
  EXPECT_EQ(d.Pixel(1, 1), kBack);
  EXPECT_EQ(d.Pixel(6, 6), kBack);
  EXPECT_EQ(GdiAccounting::Live(), live);
}

TEST(TcxCanvasPictureTest, DrawImageChecksTheIndexAndBalancesTheDC) {
  TImageList images(nullptr, 4, 4);
  TBitmap image;
  image.SetPixelFormat(pf24bit);
  image.SetSize(4, 4);
  image.Canvas()->Brush()->SetColor(clRed);
  image.Canvas()->FillRect(TRect(0, 0, 4, 4));
  images.Add(&image, nullptr);
  TCanvasBitmap b(10, 10);
  // The list holds one image, so -1 and 1 are the nearest indexes outside the range on either
  // side. These calls and the one without a list must draw nothing.
  for (int index : {-1, 1}) b.Canvas()->DrawImage(&images, 0, 0, index);
  b.Canvas()->DrawImage(nullptr, 0, 0, 0);
  EXPECT_EQ(b.Pixel(1, 1), kBack);
  b.Canvas()->DrawImage(&images, 3, 3, 0);
  EXPECT_EQ(b.Pixel(4, 4), clRed);
  EXPECT_EQ(b.Pixel(2, 2), kBack);
  // Checked after rejected and successful calls alike, so an early return that left the inner
  // canvas locked would show here.
  EXPECT_EQ(b.Canvas()->Canvas()->LockCount(), 0);
}
