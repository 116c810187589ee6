/*
 * Checks, pixel by pixel, what the gradient, grip, arrow and frame routines leave in a small DIB.
 * A typical test fills a DIB with a marker background, calls a routine on its DC and then compares
 * single pixels, a ramp of red values or a character map made through a legend. Most gradients run
 * from black to a pure red, so one channel tells how far along the gradient a pixel lies. The
 * global dxOffice11Palette and its user count are shared state: the fixtures add and remove a user
 * or put GradientMidpoint back, and a test that changes either outside them has to undo it itself.
 * System colours are replaced by scoped overrides, which must exist before the drawing they are
 * meant to affect.
 */
#include "platform/WinApi.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/foundation/dxOffice11TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

using fndtest::TDib;
using TArt = std::vector<std::string>;

constexpr TColor kDrawingBack = 0xFF00FF;   // a background no routine draws in
constexpr TColor kLight = 0x0000FF;
constexpr TColor kDark = 0xFF0000;

// TColor keeps red in its lowest byte (0x00BBGGRR), so 0x0000FF is pure red and 0xFF0000 pure
// blue.
int Red(TColor c) { return c & 0xFF; }

// Red channel of each pixel along a one-pixel line of the DIB.
std::vector<int> Reds(const TDib& dib, bool horizontal) {
  std::vector<int> reds;
  const int n = horizontal ? dib.Width() : dib.Height();
  for (int i = 0; i < n; ++i) reds.push_back(Red(horizontal ? dib.Pixel(i, 0) : dib.Pixel(0, i)));
  return reds;
}

// Counts stretches of equal neighbours, so {0, 0, 1, 0} gives 3 and an empty vector 0. It equals
// the number of bands only while adjacent bands differ in red, which holds for black to 255 in at
// most 256 steps.
int Runs(const std::vector<int>& values) {
  int runs = 0;
  for (size_t i = 0; i < values.size(); ++i)
    if (i == 0 || values[i] != values[i - 1]) ++runs;
  return runs;
}

// The palette with one user for the drawing that takes its colours.
class DxOffice11Drawing : public testing::Test {
 protected:
  // The add here and the remove in TearDown are a pair: without the remove, the user would stay
  // registered for the tests that follow.
  void SetUp() override { dxAddOffice11ColorsUser(); }
  void TearDown() override { dxRemoveOffice11ColorsUser(); }
};

// ---------------------------------------------------------------------------
// Linear gradients
// ---------------------------------------------------------------------------

TEST(DxOffice11Gradient, LinearBandsAreAtMost256) {
  // The expected number of bands is the smaller of the extent and 256, in both directions: 300
  // pixels share 256 bands, while 10 pixels get a band each.
  struct TCase {
    int Extent;
    bool Horizontal;
    int Bands;
  };
  for (const TCase& c : {TCase{300, true, 256}, TCase{10, true, 10}, TCase{10, false, 10},
                         TCase{256, true, 256}, TCase{1, true, 1}}) {
    SCOPED_TRACE(testing::Message() << c.Extent << (c.Horizontal ? " horizontal" : " vertical"));
    // The DIB is one pixel thick across the gradient, so the single line that Reds reads is the
    // whole picture.
    TDib dib(c.Horizontal ? c.Extent : 1, c.Horizontal ? 1 : c.Extent, kDrawingBack);
    dxFillLinearBands(dib.DC(), TRect(0, 0, dib.Width(), dib.Height()), clBlack, c.Horizontal, 0x0000FF);
    const std::vector<int> reds = Reds(dib, c.Horizontal);
    EXPECT_EQ(Runs(reds), c.Bands);
    EXPECT_EQ(reds.front(), 0);   // one band of one pixel has the first colour, not one less
    // With one pixel there is one band, which already has the first colour, so the second colour
    // cannot appear.
    if (c.Extent > 1) {
      EXPECT_EQ(reds.back(), 255);
    }
  }
  // The same one-pixel case with three different channels, so that a mix-up of channels or a step
  // towards the second colour would show.
  TDib one(1, 1, kDrawingBack);
  dxFillLinearBands(one.DC(), TRect(0, 0, 1, 1), 0x102030, true, 0x405060);
  EXPECT_EQ(one.Pixel(0, 0), 0x102030);
}

// 300 pixels over 256 bands leave 44 bands two pixels wide, and the rounding in MulDiv decides
// which ones. The narrow case has as many bands as pixels and checks the rounding of the colours
// instead.
TEST(DxOffice11Gradient, BandColoursAndEdgesFollowMulDiv) {
  TDib wide(300, 1, kDrawingBack);
  dxFillLinearBands(wide.DC(), TRect(0, 0, 300, 1), clBlack, true, 0x0000FF);
  // Band 0 ends at MulDiv(1, 300, 256) = 1, band 1 at MulDiv(2, 300, 256) = 2, band 2 at 4.
  EXPECT_EQ(Reds(wide, true)[0], 0);
  EXPECT_EQ(Reds(wide, true)[1], 1);
  EXPECT_EQ(Reds(wide, true)[2], 2);
  // Band 2 covers pixels 2 and 3, because MulDiv(3, 300, 256) rounds 3.52 up to 4.
  EXPECT_EQ(Reds(wide, true)[3], 2);
  TDib narrow(10, 1, kDrawingBack);
  dxFillLinearBands(narrow.DC(), TRect(0, 0, 10, 1), clBlack, true, 0x0000FF);
  // MulDiv(i, 255, 9): 28.3 -> 28, 56.7 -> 57, 141.7 -> 142.
  EXPECT_EQ(Reds(narrow, true), (std::vector<int>{0, 28, 57, 85, 113, 142, 170, 198, 227, 255}));
}

TEST(DxOffice11Gradient, ColourAtAPosition) {
  // 300 pixels give 256 bands, so a position has to be mapped to a band first. For 150, 151 * 256
  // / 300 = 128.85 rounds to 129, less 1 is band 128, whose red is 128. Positions -5 and 400 lie
  // outside the rectangle and take the end colours.
  const TRect r(0, 0, 300, 20);
  struct TCase {
    int Pos, Red;
  };
  // i = MulDiv(pos + 1, 256, 300) - 1, kept within the bands.
  for (const TCase& c : {TCase{-5, 0}, TCase{0, 0}, TCase{1, 1}, TCase{150, 128}, TCase{299, 255},
                         TCase{400, 255}})
    EXPECT_EQ(Red(dxGetGradientColorAt(r, c.Pos, clBlack, true, 0x0000FF)), c.Red) << c.Pos;
  // The position counts from the rectangle's top: 104 is the fifth of ten rows, so band 4 of 0 to
  // 9. Each channel grows by 0x30 = 48 in total, and 48 * 4 / 9 = 21.3 gives 21 = 0x15, hence 0x10
  // + 0x15 = 0x25 and likewise 0x35 and 0x45.
  EXPECT_EQ(dxGetGradientColorAt(TRect(0, 100, 5, 110), 104, 0x102030, false, 0x405060), 0x253545);
  // One pixel: the first colour (the band formula would divide by zero).
  EXPECT_EQ(dxGetGradientColorAt(TRect(10, 0, 11, 1), 10, 0x102030, true, 0x405060), 0x102030);
  // An empty rectangle has no pixel at all, yet the query still answers with the first colour.
  EXPECT_EQ(dxGetGradientColorAt(TRect(10, 0, 10, 1), 10, 0x102030, true, 0x405060), 0x102030);
}

TEST(DxOffice11Gradient, EqualColoursFillSolidly) {
  TDib dib(20, 6, kDrawingBack);
  // One colour is the system constant and the other its RGB value, so the two are equal only once
  // the constant is resolved.
  dxFillGradientRect(dib.DC(), TRect(0, 0, 20, 6), clBtnFace, true, ColorToRGB(clBtnFace));
  EXPECT_EQ(dib.Map(TRect(0, 0, 20, 6), {{'F', clBtnFace}}), TArt(6, std::string(20, 'F')));
}

TEST(DxOffice11Gradient, LinearGradientRunsFromTheFirstColourToTheSecond) {
  for (bool horizontal : {true, false}) {
    TDib dib(horizontal ? 256 : 1, horizontal ? 1 : 256, kDrawingBack);
    dxFillGradientRect(dib.DC(), TRect(0, 0, dib.Width(), dib.Height()), clBlack, horizontal, 0x0000FF);
    const std::vector<int> reds = Reds(dib, horizontal);
    // The ends may miss the exact colours by 2, since this routine is held to the direction and
    // range of the ramp and not to exact bands. The sort check below allows equal neighbours but
    // no step back.
    EXPECT_LE(reds.front(), 2);
    EXPECT_GE(reds.back(), 253);
    EXPECT_TRUE(std::is_sorted(reds.begin(), reds.end()));
  }
}

// A gradient far longer than the canvas shows the colours the whole gradient
// has where the canvas lies: past 32767 pixels the system's own routine
// wrapped its channels and painted near-black, and an extent across the whole
// int range overflowed and painted nothing.
TEST(DxOffice11Gradient, LongGradientsShowTheirColoursWhereTheCanvasLies) {
  // Remembers the midpoint when it is created and puts it back on leaving the test, whichever way
  // the test ends. It has to be created before the assignment below, or it would save the changed
  // value.
  struct TSavedMidpoint {
    ~TSavedMidpoint() { dxOffice11Palette.GradientMidpoint = Value; }
    int Value = dxOffice11Palette.GradientMidpoint;
  } saved;
  // With a midpoint of 41 the middle of the banded gradient would have a red of about 255 * 41 /
  // 200 = 52, and the expected 128 and 64 would fit only the other two routines.
  dxOffice11Palette.GradientMidpoint = 100;   // the banded gradient runs straight
  using TFill = void (*)(HDC, const TRect&, TColor, bool, TColor);
  // The lambdas bring the routines to one function pointer type, so that one loop can run them
  // all; they must stay without captures to convert to it.
  const std::pair<const char*, TFill> fills[] = {
      {"linear", [](HDC DC, const TRect& R, TColor A, bool H, TColor B) { dxFillGradientRect(DC, R, A, H, B); }},
      {"bands", [](HDC DC, const TRect& R, TColor A, bool H, TColor B) { dxFillLinearBands(DC, R, A, H, B); }},
      {"banded", [](HDC DC, const TRect& R, TColor A, bool H, TColor B) { dxFillBandedGradient(DC, R, A, H, B); }},
  };
  struct TCase {
    TRect R;
    int Red;   // expected red channel at the canvas's first pixel, from 0 (first) to 255 (second)
  };
  // The expected red is the share of the gradient that lies before coordinate 0, times 255. From
  // -50000 to 150000 that is 50000 / 200000, a quarter, so about 64; from INT_MIN to INT_MAX it is
  // a half, so about 128.
  const TCase cases[] = {
      {TRect(0, -100000, 8, 100000), 128},
      {TRect(0, -50000, 8, 150000), 64},
      {TRect(0, 0, 8, 100000), 0},
      {TRect(0, INT_MIN, 8, INT_MAX), 128},
      {TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 128},
  };
  for (bool horizontal : {false, true})
    for (const TCase& c : cases) {
      // Swapping the x and y coordinates turns each vertical case into the horizontal one with the
      // same expected colour.
      const TRect r = horizontal ? TRect(c.R.Top, c.R.Left, c.R.Bottom, c.R.Right) : c.R;
      SCOPED_TRACE(testing::Message() << (horizontal ? "horizontal " : "vertical ") << r.Left << ","
                                      << r.Top << "," << r.Right << "," << r.Bottom);
      for (const auto& [name, fill] : fills) {
        TDib dib(8, 8, kDrawingBack);
        fill(dib.DC(), r, clBlack, horizontal, 0x0000FF);
        const TColor first = dib.Pixel(0, 0);
        EXPECT_NEAR(Red(first), c.Red, 2) << name;
        // The mask keeps blue and green. It also proves that the pixel was painted, because the
        // background has blue set and its red of 255 alone would not tell.
        EXPECT_EQ(first & 0xFFFF00, 0) << name << ": only red changes along the gradient";
      }
      // The colour query has to agree with what the routines draw at the same position, also for
      // extents that do not fit in an int.
      EXPECT_NEAR(Red(dxGetGradientColorAt(r, 0, clBlack, horizontal, 0x0000FF)), c.Red, 2);
    }
}

// An empty or inverted rectangle (a layout squeezed below nothing) fills
// nothing: the system fills such a rectangle swapped, over the neighbours.
TEST_F(DxOffice11Drawing, EmptyOrInvertedRectanglesFillNothing) {
  using TFill = void (*)(HDC, const TRect&);
  // Each lambda fixes the colours and flags of its routine, so that routines with different
  // parameters share one type and only the rectangle varies. The one-colour entries are listed
  // apart because equal colours may be filled in another way than a gradient.
  const std::pair<const char*, TFill> fills[] = {
      {"solid", [](HDC DC, const TRect& R) { dxFillSolidRect(DC, R, kLight); }},
      {"frame", [](HDC DC, const TRect& R) { dxFrameSolidRect(DC, R, kLight); }},
      {"linear", [](HDC DC, const TRect& R) { dxFillGradientRect(DC, R, kLight, false, kDark); }},
      {"linear, one colour", [](HDC DC, const TRect& R) { dxFillGradientRect(DC, R, kLight, true, kLight); }},
      {"bands", [](HDC DC, const TRect& R) { dxFillLinearBands(DC, R, kLight, true, kDark); }},
      {"banded", [](HDC DC, const TRect& R) { dxFillBandedGradient(DC, R, kLight, false, kDark); }},
      {"banded, one colour", [](HDC DC, const TRect& R) { dxFillBandedGradient(DC, R, kLight, true, kLight); }},
      {"contrast frame", [](HDC DC, const TRect& R) { dxFrameRectContrastAware(DC, R); }},
      {"grip dots", [](HDC DC, const TRect& R) { dxDrawGripDots(DC, R, false); }},
      {"size grip", [](HDC DC, const TRect& R) { dxDrawGripTriangle(DC, R); }},
      {"right arrow", [](HDC DC, const TRect& R) { dxDrawArrowInRect(DC, R, true, true, false); }},
      {"down arrow", [](HDC DC, const TRect& R) { dxDrawArrowGlyph(DC, R, false, 3, false, true); }},
  };
  // In order: inverted both ways, inverted in width, inverted in height, no width, no height. The
  // coordinates lie well inside the 16 x 16 DIB, so a fill with swapped edges would be seen.
  const TRect rects[] = {TRect(12, 12, 4, 4), TRect(12, 4, 4, 12), TRect(4, 12, 12, 4),
                         TRect(4, 4, 4, 12), TRect(4, 4, 12, 4)};
  const TArt untouched(16, std::string(16, '.'));
  for (const auto& [name, fill] : fills)
    for (const TRect& r : rects) {
      TDib dib(16, 16, kDrawingBack);
      fill(dib.DC(), r);
      EXPECT_EQ(dib.Map(TRect(0, 0, 16, 16), {{'.', kDrawingBack}}), untouched)
          << name << " in " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
}

// A size grip squeezed smaller than its three rows of dots (a status bar a
// few pixels high) keeps them inside: the rows start from its corner.
TEST_F(DxOffice11Drawing, ASizeGripSmallerThanItsDotsKeepsThemInside) {
  // Three rows of dots at a pitch of 4 pixels need 4 + 4 + 3 = 11 pixels, so the sides from 1 to
  // 13 run from too small for one dot to large enough for the whole triangle.
  for (int side = 1; side <= 13; ++side) {
    TDib dib(24, 24, kDrawingBack);
    // The square starts at 6, 6, away from the DIB's edges, so that dots spilling over on any side
    // are counted and not clipped away.
    const TRect r(6, 6, 6 + side, 6 + side);
    dxDrawGripTriangle(dib.DC(), r, kLight, kDark);
    int outside = 0, inside = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        if (dib.Pixel(x, y) != ColorToRGB(kDrawingBack)) ++(r.Contains(TPoint(x, y)) ? inside : outside);
    EXPECT_EQ(outside, 0) << side;
    // A dot is 3 x 3 pixels with its light part, so below 3 no whole dot fits and only the absence
    // of spill is required.
    if (side >= 3) {
      EXPECT_GT(inside, 0) << side << ": the dots that fit are drawn";
    }
  }
}

// ---------------------------------------------------------------------------
// Banded gradient
// ---------------------------------------------------------------------------

class DxOffice11BandedGradient : public testing::Test {
 protected:
  void TearDown() override { dxOffice11Palette.GradientMidpoint = saved_; }
  // Read when the fixture object is built, which is before the test body changes the palette. Each
  // test gets its own fixture object, so the value is taken afresh every time.
  const int saved_ = dxOffice11Palette.GradientMidpoint;
};

TEST_F(DxOffice11BandedGradient, MiddleShowsTheMidpointShare) {
  // The midpoint counts in 200ths of the way between the colours: 41 puts 41 / 200 of the
  // difference in the middle, while 100 is exactly half and gives a straight ramp.
  dxOffice11Palette.GradientMidpoint = 41;
  TDib dib(100, 1, kDrawingBack);
  dxFillBandedGradient(dib.DC(), TRect(0, 0, 100, 1), clBlack, true, 0x0000C8);
  const std::vector<int> reds = Reds(dib, true);
  EXPECT_EQ(reds[0], 0);
  EXPECT_EQ(reds[50], 41);   // 20.5 % of 200
  EXPECT_EQ(reds[99], 200);
  EXPECT_TRUE(std::is_sorted(reds.begin(), reds.end()));
}

TEST_F(DxOffice11BandedGradient, MidpointHundredIsStraight) {
  dxOffice11Palette.GradientMidpoint = 100;
  TDib dib(1, 100, kDrawingBack);
  // 0xC6 is 198, which over the 99 steps between 100 pixels is 2 per pixel, hence the expected 2 *
  // i, give or take 1 for rounding.
  dxFillBandedGradient(dib.DC(), TRect(0, 0, 1, 100), clBlack, false, 0x0000C6);
  const std::vector<int> reds = Reds(dib, false);
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(reds[i], 2 * i, 1) << i;
}

TEST_F(DxOffice11BandedGradient, TinyExtentsDrawTheMiddleColour) {
  dxOffice11Palette.GradientMidpoint = 100;
  TDib dib(3, 1, kDrawingBack);
  // A single pixel gets the colour halfway, 0xC8 / 2 = 0x64, unlike dxFillLinearBands, which gives
  // it the first colour. The pixels on both sides show that nothing is drawn beyond the rectangle.
  dxFillBandedGradient(dib.DC(), TRect(1, 0, 2, 1), clBlack, true, 0x0000C8);
  EXPECT_EQ(dib.Pixel(0, 0), kDrawingBack);
  EXPECT_EQ(dib.Pixel(1, 0), 0x000064);
  EXPECT_EQ(dib.Pixel(2, 0), kDrawingBack);
  dxFillBandedGradient(dib.DC(), TRect(2, 0, 2, 1), clBlack, true, 0x0000C8);   // empty: nothing
  EXPECT_EQ(dib.Pixel(2, 0), kDrawingBack);
}

// ---------------------------------------------------------------------------
// Grips
// ---------------------------------------------------------------------------

struct TBrushes {
  TBrushes() : Light(CreateSolidBrush(kLight)), Dark(CreateSolidBrush(kDark)) {}
  // The struct owns both brushes, so it must not be copied: two copies would delete the same
  // handles.
  ~TBrushes() {
    DeleteObject(Light);
    DeleteObject(Dark);
  }
  HBRUSH Light, Dark;
};

// Matches the colours of TBrushes, so the maps of the grip tests show the background as a dot,
// light as L and dark as D.
const std::vector<std::pair<char, TColor>> kGripLegend = {{'.', kDrawingBack}, {'L', kLight}, {'D', kDark}};

TEST(DxOffice11Grips, DotsEveryFourPixels) {
  TBrushes brushes;
  TDib dib(16, 4, kDrawingBack);
  // Each dot is a dark 2 x 2 square lying over a light one that is shifted by one pixel right and
  // down. The dots repeat every 4 pixels, so 12 pixels hold three and the columns from 12 on stay
  // untouched.
  dxDrawGripDots(dib.DC(), TRect(0, 0, 12, 4), false, brushes.Light, brushes.Dark);
  EXPECT_EQ(dib.Map(TRect(0, 0, 16, 4), kGripLegend), (TArt{"DD..DD..DD......",
                                                          "DDL.DDL.DDL.....",
                                                          ".LL..LL..LL.....",
                                                          "................"}));
  TDib column(4, 9, kDrawingBack);
  // The vertical strip is 9 long, which leaves a remainder of 1 after two cells, so the first dot
  // starts at row 1.
  dxDrawGripDots(column.DC(), TRect(0, 0, 4, 9), true, brushes.Light, brushes.Dark);
  EXPECT_EQ(column.Map(TRect(0, 0, 4, 9), kGripLegend),
            (TArt{"....", "DD..", "DDL.", ".LL.", "....", "DD..", "DDL.", ".LL.", "...."}));
}

TEST(DxOffice11Grips, FirstCellOffsetComesFromTheLengthsRemainder) {
  TBrushes brushes;
  // Only whole cells of 4 get a dot: 15 holds three, with remainder 3 and an offset of 3 / 2 = 1,
  // and 3 holds none. The top row of the strip is enough to compare, because the dark squares
  // start there.
  struct TCase {
    int Length;
    std::string DarkRow;
  };
  // Remainder 0 or 1: moved by it; 2 or 3: by half of it.
  for (const TCase& c : {TCase{16, "DD..DD..DD..DD..."}, TCase{13, ".DD..DD..DD......"},
                         TCase{14, ".DD..DD..DD......"}, TCase{15, ".DD..DD..DD......"},
                         TCase{3, "................."}}) {
    TDib dib(17, 4, kDrawingBack);
    dxDrawGripDots(dib.DC(), TRect(0, 0, c.Length, 4), false, brushes.Light, brushes.Dark);
    EXPECT_EQ(dib.Map(TRect(0, 0, 17, 1), kGripLegend)[0], c.DarkRow) << c.Length;
  }
  // A strip across the whole int range: 2^32 - 1 long, remainder 3, moved by 1.
  TDib wide(17, 4, kDrawingBack);
  // INT_MIN is a multiple of 4, so with the offset of 1 the dots start at x = 1, 5, 9 and 13 in
  // the visible part.
  dxDrawGripDots(wide.DC(), TRect(INT_MIN, 0, INT_MAX, 4), false, brushes.Light, brushes.Dark);
  EXPECT_EQ(wide.Map(TRect(0, 0, 17, 1), kGripLegend)[0], ".DD..DD..DD..DD..");
}

TEST(DxOffice11Grips, SizeGripTriangleHasSixDots) {
  TDib dib(16, 16, kDrawingBack);
  dxDrawGripTriangle(dib.DC(), TRect(0, 0, 16, 16), kLight, kDark);
  // The map leaves out the first 4 rows and columns. The rows hold one, two and three dots,
  // aligned to the right and resting on the bottom edge.
  EXPECT_EQ(dib.Map(TRect(4, 4, 16, 16), kGripLegend), (TArt{"............",
                                                           "........DD..",
                                                           "........DDL.",
                                                           ".........LL.",
                                                           "............",
                                                           "....DD..DD..",
                                                           "....DDL.DDL.",
                                                           ".....LL..LL.",
                                                           "............",
                                                           "DD..DD..DD..",
                                                           "DDL.DDL.DDL.",
                                                           ".LL..LL..LL."}));
}

TEST(DxOffice11Grips, DefaultColoursAreThePalettesGripColours) {
  fndtest::TOffice11UsersAside aside;
  dxReloadOffice11Colors();
  // With and without palette brushes (no users: the palette colours).
  for (bool withUser : {true, false}) {
    // The user is added and removed within the same pass, so the second pass draws without it.
    if (withUser) dxAddOffice11ColorsUser();
    TDib dib(16, 16, kDrawingBack);
    dxDrawGripTriangle(dib.DC(), TRect(0, 0, 16, 16));
    int dark = 0, light = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        dark += dib.Pixel(x, y) == dxOffice11Palette.GripDark;
        light += dib.Pixel(x, y) == dxOffice11Palette.GripLight;
      }
    // Six dots with 4 dark pixels each; of every light square 3 pixels are seen, since the dark
    // square covers the fourth.
    EXPECT_EQ(dark, 6 * 4) << withUser;
    EXPECT_EQ(light, 6 * 3) << withUser;
    if (withUser) dxRemoveOffice11ColorsUser();
  }
}

// ---------------------------------------------------------------------------
// Arrows and frames
// ---------------------------------------------------------------------------

TEST_F(DxOffice11Drawing, ArrowSizeComesFromTheRectangle) {
  struct TCase {
    TRect R;
    bool Horizontal;
    TRect Expected;   // the pixels the arrow covers
  };
  // A right arrow of size s is s wide and 2s - 1 high, and a down arrow the other way round. It is
  // centred with halves rounded down: size 3 in 16 x 16 starts at (16 - 3) / 2 = 6 and (16 - 5) /
  // 2 = 5.
  const TCase cases[] = {
      {TRect(0, 0, 16, 16), true, TRect(6, 5, 9, 10)},    // n = 8: size 3, 3 x 5
      {TRect(0, 0, 17, 16), true, TRect(6, 3, 11, 12)},   // n = 9: size 5, 5 x 9
      {TRect(0, 0, 16, 16), false, TRect(4, 6, 11, 10)},  // n = 10: size 4, 7 x 4
      {TRect(0, 0, 8, 8), false, TRect(1, 2, 6, 5)},      // n = 2: at least 3
  };
  for (const TCase& c : cases) {
    TDib dib(20, 20, kDrawingBack);
    dxDrawArrowInRect(dib.DC(), c.R, c.Horizontal, true, false);
    // Starts inside out, so the first painted pixel sets all four edges. If nothing is painted it
    // stays that way and matches no expected box. Right and bottom are exclusive, hence the x + 1
    // and y + 1.
    TRect box(100, 100, -1, -1);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (dib.Pixel(x, y) != kDrawingBack) {
          EXPECT_EQ(dib.Pixel(x, y), dxOffice11Palette.Text);
          box = TRect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                      std::max(box.Bottom, y + 1));
        }
    EXPECT_EQ(box, c.Expected) << c.R.Right << (c.Horizontal ? " right" : " down");
  }
}

TEST_F(DxOffice11Drawing, ArrowIsAFilledTriangle) {
  TDib dib(16, 16, kDrawingBack);
  dxDrawArrowGlyph(dib.DC(), TRect(0, 0, 16, 16), true, 3, false, true);
  const std::vector<std::pair<char, TColor>> legend = {{'.', kDrawingBack}, {'#', dxOffice11Palette.Text}};
  // Centred in both directions (the box of each map is one pixel wider all round).
  EXPECT_EQ(dib.Map(TRect(5, 4, 10, 11), legend),
            (TArt{".....", ".#...", ".##..", ".###.", ".##..", ".#...", "....."}));
  TDib down(16, 16, kDrawingBack);
  dxDrawArrowGlyph(down.DC(), TRect(0, 0, 16, 16), false, 3, false, true);
  EXPECT_EQ(down.Map(TRect(4, 5, 11, 9), legend), (TArt{".......", ".#####.", "..###..", "...#..."}));
}

TEST_F(DxOffice11Drawing, ArrowColourFollowsTheState) {
  auto colourOf = [](bool enabled, bool highlighted) {
    TDib dib(16, 16, kDrawingBack);
    dxDrawArrowInRect(dib.DC(), TRect(0, 0, 16, 16), true, enabled, highlighted);
    // The arrow covers x 6 to 8 and y 5 to 9 here, so this pixel is in the middle of its base,
    // well inside the triangle.
    return dib.Pixel(6, 7);
  };
  EXPECT_EQ(colourOf(false, false), dxOffice11Palette.DisabledText);
  EXPECT_EQ(colourOf(true, false), dxOffice11Palette.Text);
  // Depends on the button face of the system the test runs on; the override below then forces the
  // white case, so that it is tested everywhere.
  EXPECT_EQ(colourOf(true, true), dxIsButtonFaceWhite() ? clWhite : dxOffice11Palette.Text);
  fndtest::TSysColorsOverride white({{COLOR_BTNFACE, RGB(255, 255, 255)}});
  ASSERT_TRUE(white.Ok());
  EXPECT_EQ(colourOf(true, true), clWhite);
  // Disabled wins over highlighted, even on a white button face.
  EXPECT_EQ(colourOf(false, true), dxOffice11Palette.DisabledText);
}

TEST_F(DxOffice11Drawing, ContrastAwareFrameOnABlackButtonFace) {
  const std::vector<std::pair<char, TColor>> legend = {{'.', kDrawingBack}, {'#', clHighlightText},
                                                       {'S', dxOffice11Palette.SelectedFrame}};
  // An unusual highlight text colour keeps the two frame colours of the legend apart.
  fndtest::TSysColorsOverride text({{COLOR_HIGHLIGHTTEXT, RGB(1, 200, 3)}});
  ASSERT_TRUE(text.Ok());
  TDib dib(6, 5, kDrawingBack);
  dxFrameRectContrastAware(dib.DC(), TRect(1, 1, 5, 4));
  EXPECT_EQ(dib.Map(TRect(0, 0, 6, 5), legend), (TArt{"......", ".SSSS.", ".S..S.", ".SSSS.", "......"}));

  fndtest::TSysColorsOverride black({{COLOR_BTNFACE, RGB(0, 0, 0)}});
  ASSERT_TRUE(black.Ok());
  // The second frame covers the same pixels as the first, so the background is restored to make
  // sure that only the new frame is compared.
  dib.Fill(kDrawingBack);
  dxFrameRectContrastAware(dib.DC(), TRect(1, 1, 5, 4));
  EXPECT_EQ(dib.Map(TRect(0, 0, 6, 5), legend), (TArt{"......", ".####.", ".#..#.", ".####.", "......"}));
}

TEST_F(DxOffice11Drawing, TemporaryObjectsAreDeleted) {
  TDib dib(40, 40, kDrawingBack);
  // Counted after the DIB is created and the fixture has added its user, so their own objects are
  // not taken for leaks.
  const long before = GdiAccounting::Live();
  const TRect r(0, 0, 40, 40);
  dxFillSolidRect(dib.DC(), r, clBtnFace);
  dxFrameSolidRect(dib.DC(), r, clBtnShadow);
  dxFillGradientRect(dib.DC(), r, clBlack, true, clWhite);
  dxFillLinearBands(dib.DC(), r, clBlack, false, clWhite);
  dxFillBandedGradient(dib.DC(), r, clBlack, true, clWhite);
  dxFrameRectContrastAware(dib.DC(), r);
  dxDrawGripDots(dib.DC(), r, true);
  dxDrawGripTriangle(dib.DC(), r, clRed, clDefault);
  dxDrawArrowInRect(dib.DC(), r, false, true, true);
  EXPECT_EQ(GdiAccounting::Live(), before);
  // A new memory DC holds these stock objects. A routine that left its own pen or brush selected
  // would show here, and GDI does not delete a pen or brush while it is selected into a DC.
  EXPECT_EQ(GetCurrentObject(dib.DC(), OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dib.DC(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
}

}  // namespace
