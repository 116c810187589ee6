// The bar module's drawing routines, pixel by pixel: the draw mode of
// glyphs and the glyph cache, state bitmaps, arrows, focus frames, clipping,
// tiled backgrounds, window origins, size grips and the visual styles' parts.
#include "bars/model/dxBarDrawing.h"
#include "tests/bars/model/dxBarTestSupport.h"

#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/GdiAccounting.h"
#include "platform/gui/Graphics.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Each state is a brace list filled by member position, so reordering the members of
// TdxBarGlyphState silently changes what the rows mean, and members a row leaves out keep their
// defaults. The two "flat at rest" rows share one state and differ in the screen depth alone: at
// 32 bits it gives idmDingy, at 8 bits idmNormal.
TEST(dxBarDrawing, GlyphDrawModeFromTheState) {
  const struct {
    const char* what;
    TdxBarGlyphState state;
    int screenBits;
    TcxImageDrawMode mode;
  } cases[] = {
      {"disabled, not faded", {false, false}, 32, idmDisabled},
      {"disabled, faded", {false, true}, 32, idmFaded},
      {"gray scale", {true, false, true, false, false, false, false, true}, 32, idmGrayScale},
      {"not flat", {true, false, false}, 32, idmNormal},
      {"flat at rest", {true, false, true}, 32, idmDingy},
      {"flat at rest, 8-bit screen", {true, false, true}, 8, idmNormal},
      {"flat selected with shadow", {true, false, true, true, false, false, true}, 32, idmShadowed},
      {"flat selected, drawn down", {true, false, true, true, true, false, true}, 32, idmNormal},
      {"flat down", {true, false, true, true, false, true, false}, 32, idmNormal},
  };
  // The screen depth is a global that other tests read too. The loop uses EXPECT rather than
  // ASSERT, so a failing row still reaches the line that puts the saved depth back.
  const int saved = dxBarScreenBitsPerPixel;
  for (const auto& c : cases) {
    dxBarScreenBitsPerPixel = c.screenBits;
    EXPECT_EQ(dxBarGlyphDrawMode(c.state), c.mode) << c.what;
  }
  dxBarScreenBitsPerPixel = saved;
}

// The rows come in neighbouring pairs to pin where the size steps. With orientation 1 and a height
// of 10, going from 20 to 21 wide moves the size from 5 to 7; with orientation 0 and a width of 8,
// going from 19 to 20 high moves it from 7 down to 6.
TEST(dxBarDrawing, AutoSizedArrowSize) {
  const struct {
    TRect r;
    int orientation, size;
  } cases[] = {{{0, 0, 12, 12}, 1, 3}, {{0, 0, 20, 10}, 1, 5}, {{0, 0, 21, 10}, 1, 7}, {{0, 0, 8, 19}, 0, 7},
               {{0, 0, 8, 20}, 0, 6}};
  for (const auto& c : cases) EXPECT_EQ(dxBarAutoSizedArrowSize(c.r, c.orientation), c.size) << c.r.Right;
}

// A 32-bit surface to draw on, white unless told otherwise.
class TSurface {
 public:
  // The height goes into the header negated, which makes the bitmap top-down: FBits[0] is the
  // top-left pixel and row y starts at y * FWidth. At 32 bits a pixel the rows need no padding, so
  // that index holds for any width.
  TSurface(int AWidth, int AHeight, COLORREF AFill = RGB(255, 255, 255)) : FWidth(AWidth), FHeight(AHeight) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), AWidth, -AHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    FDC = GdiCreateCompatibleDC(nullptr);
    FBitmap = GdiCreateDIBSection(FDC, &info, reinterpret_cast<void**>(&FBits));
    FPrevious = SelectObject(FDC, FBitmap);
    // A 32-bit DIB pixel keeps red in bits 16 to 23, while a COLORREF keeps it in the low byte, so
    // red and blue swap places. RGB(255, 0, 0) is 0x0000FF as a COLORREF and is stored as
    // 0xFF0000.
    const DWORD fill = (GetRValue(AFill) << 16) | (GetGValue(AFill) << 8) | GetBValue(AFill);
    for (int i = 0; i < AWidth * AHeight; ++i) FBits[i] = fill;
  }
  // The order matters: GDI does not delete a bitmap that is still selected into a device context,
  // so the previous one goes back in first, then the bitmap and last the DC are deleted.
  ~TSurface() {
    SelectObject(FDC, FPrevious);
    GdiDeleteObject(FBitmap);
    GdiDeleteDC(FDC);
  }
  HDC DC() const { return FDC; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Reads a pixel straight from the bitmap's memory. GDI may batch its calls, so GdiFlush has to
  // come first or the read could miss the latest drawing. The top byte is masked off because it is
  // no part of the colour, and x and y must lie inside the surface, as nothing checks them.
  COLORREF At(int x, int y) const {
    GdiFlush();
    const DWORD p = FBits[y * FWidth + x] & 0xFFFFFF;
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

 private:
  int FWidth, FHeight;
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FPrevious;
  DWORD* FBits = nullptr;
};

// A 12 x 12 rectangle gives an automatic size of 3. The filled rows shrink by a pixel at each end:
// y = 4 covers x 3 to 7, y = 5 covers 4 to 6, and y = 6 just x = 5. The white points lie right
// next to that outline, so an arrow off by one pixel fails.
TEST(dxBarDrawing, DownwardArrowIsCentredInItsRectangle) {
  TSurface surface(12, 12);
  dxBarDrawAutoSizedArrow(surface.DC(), TRect(0, 0, 12, 12), 1, clRed, true, true, false);
  // Size 3: the triangle (3,4) (7,4) (5,6).
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  const struct {
    int x, y;
    COLORREF color;
  } pixels[] = {{3, 4, red}, {7, 4, red}, {5, 5, red}, {5, 6, red}, {2, 4, white}, {8, 4, white}, {5, 7, white},
                {5, 3, white}, {3, 5, white}};
  for (const auto& p : pixels) EXPECT_EQ(surface.At(p.x, p.y), p.color) << p.x << "," << p.y;
}

// Here the size 3 is passed in rather than worked out from the rectangle, and orientation 0 turns
// the arrow to the right. Column 4 covers y 3 to 7, column 5 covers 4 to 6, and column 6 just y =
// 5, which is why (5,3) must stay white.
TEST(dxBarDrawing, RightwardArrowPointsRight) {
  TSurface surface(12, 12);
  dxBarDrawArrowInRect(surface.DC(), TRect(0, 0, 12, 12), 0, clRed, true, true, false, 3);
  // The triangle (4,3) (4,7) (6,5).
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  const struct {
    int x, y;
    COLORREF color;
  } pixels[] = {{4, 3, red}, {4, 7, red}, {5, 5, red}, {6, 5, red}, {5, 4, red},
                {7, 5, white}, {4, 2, white}, {4, 8, white}, {5, 3, white}, {3, 5, white}};
  for (const auto& p : pixels) EXPECT_EQ(surface.At(p.x, p.y), p.color) << p.x << "," << p.y;
}

// With clDefault the routine picks the colour itself. The expected values are read from the system
// when the test runs, so they follow the user's colour scheme, and the selected colour also
// depends on whether the button face is white.
TEST(dxBarDrawing, DefaultArrowColourFollowsTheState) {
  const COLORREF blue = RGB(0, 0, 255);
  const struct {
    bool enabled, selected;
    COLORREF color;
  } cases[] = {
      {false, false, GetSysColor(COLOR_BTNSHADOW)},
      {true, false, GetSysColor(COLOR_BTNTEXT)},
      {true, true, GetSysColor(dxIsButtonFaceWhite() ? COLOR_BTNFACE : COLOR_HIGHLIGHTTEXT)},
  };
  for (const auto& c : cases) {
    TSurface surface(12, 12, blue);
    dxBarDrawArrowGlyph(surface.DC(), TRect(0, 0, 12, 12), true, clDefault, true, c.enabled, c.selected, 3);
    // For size 3 in this rectangle (5,5) lies in the middle row of the arrow, well inside its
    // outline.
    EXPECT_EQ(surface.At(5, 5), c.color) << c.enabled << c.selected;
  }
}

TEST(dxBarDrawing, ADisabledArrowThatIsNotFlatGetsAnEmbossedEdge) {
  const COLORREF blue = RGB(0, 0, 255), highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  // Size 3 in a 12 x 12 rectangle: X = 3, Y = 4; the edge runs from (6,6) to
  // (8,4) and from (6,7) to (9,4), each without its last point.
  const TPoint edge[] = {{6, 6}, {7, 5}, {6, 7}, {7, 6}, {8, 5}};
  // The same five points are checked both ways: a flat arrow must leave them blue, and one that is
  // not flat must show them in the highlight colour. The tip at (5,6) has the shadow colour in
  // both cases, so the edge may not paint over the arrow.
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat);
    TSurface surface(12, 12, blue);
    dxBarDrawArrowGlyph(surface.DC(), TRect(0, 0, 12, 12), true, clDefault, flat, false, false, 3);
    for (const TPoint& p : edge) EXPECT_EQ(surface.At(p.X, p.Y), flat ? blue : highlight) << p.X << "," << p.Y;
    EXPECT_EQ(surface.At(5, 6), shadow) << "the arrow's tip";
    EXPECT_EQ(surface.At(8, 4), blue) << "the edge's last point";
  }
  // The same edge for the arrow pointing right. The first line gives (6,6) and (5,7), the second
  // (7,6), (6,7) and (5,8); the end points (4,8) and (4,9) are left out of the list because a GDI
  // line stops before its last point.
  TSurface right(12, 12, blue);
  dxBarDrawArrowGlyph(right.DC(), TRect(0, 0, 12, 12), false, clDefault, false, false, false, 3);
  // X = 4, Y = 3: from (6,6) to (4,8) and from (7,6) to (4,9).
  for (const TPoint& p : {TPoint(6, 6), TPoint(5, 7), TPoint(7, 6), TPoint(6, 7), TPoint(5, 8)})
    EXPECT_EQ(right.At(p.X, p.Y), highlight) << p.X << "," << p.Y;
}

// An arrow centred in a rectangle at an end of the int range stays there:
// the sum of two sides must not wrap round and bring it into view. Disabled
// and not flat, so the embossed edge is drawn too.
TEST(dxBarDrawing, ArrowsCentredNearTheEndsOfTheIntRangeStayOutOfView) {
  const COLORREF blue = RGB(0, 0, 255);
  // In 32-bit arithmetic INT_MIN + (INT_MIN + 12) wraps round to 12, and half of that is 6, the
  // middle of the surface. (INT_MAX - 2) + INT_MAX wraps to -4, which would put the centre at -2,
  // close enough for part of an arrow to show. The rows cover both ends of the range on both axes.
  const TRect bounds[] = {TRect(0, INT_MIN, 12, INT_MIN + 2), TRect(0, INT_MIN, 12, INT_MIN + 12),
                          TRect(0, INT_MAX - 2, 12, INT_MAX), TRect(INT_MIN, 0, INT_MIN + 2, 12),
                          TRect(INT_MAX - 12, 0, INT_MAX, 12)};
  for (bool downward : {true, false})
    for (const TRect& R : bounds) {
      TSurface surface(12, 12, blue);
      dxBarDrawArrowGlyph(surface.DC(), R, downward, clDefault, false, false, false, 3);
      // Every pixel is counted instead of a few being sampled, because a wrapped centre could
      // bring the arrow or its edge into view anywhere.
      int drawn = 0;
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) drawn += surface.At(x, y) != blue ? 1 : 0;
      EXPECT_EQ(drawn, 0) << downward << " " << R.Left << "," << R.Top << ".." << R.Right << "," << R.Bottom;
    }
}

TEST(dxBarDrawing, PolygonsAndFrames) {
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), green = RGB(0, 255, 0);
  {
    TSurface surface(8, 8);
    const POINT square[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
    // The 3 is the index of the last point, not the number of points. The pixel (3,4) lies below
    // the diagonal from (1,1) to (6,6), so it turns red only if the fourth point, (1,6), is part
    // of the polygon; with three points it would stay white.
    dxBarFillPolygon(surface.DC(), square, 3, clRed, clLime);
    EXPECT_EQ(surface.At(1, 1), green);
    EXPECT_EQ(surface.At(6, 6), green) << "the last point is outlined too";
    EXPECT_EQ(surface.At(3, 4), red);
    EXPECT_EQ(surface.At(7, 7), white);
  }
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  {
    TSurface surface(8, 8);
    // The colour is given as a system colour index. The right and bottom sides are exclusive, so
    // the outer ring runs from 1 to 6 and the inner one from 2 to 5, which leaves pixels 3 and 4
    // in the middle white.
    dxBarFrameRectDouble(surface.DC(), TRect(1, 1, 7, 7), COLOR_HIGHLIGHT);
    for (const TPoint& p : {TPoint(1, 1), TPoint(2, 2), TPoint(6, 6), TPoint(5, 5), TPoint(1, 4), TPoint(5, 3)})
      EXPECT_EQ(surface.At(p.X, p.Y), highlight) << p.X << "," << p.Y;
    EXPECT_EQ(surface.At(3, 3), white);
    EXPECT_EQ(surface.At(0, 0), white);
    EXPECT_EQ(surface.At(7, 7), white);
  }
  {
    TSurface surface(8, 8);
    // This frame is a single pixel wide, so (2,2), which the double frame paints, must stay white
    // here.
    dxBarFrameRectHighlight(surface.DC(), TRect(1, 1, 7, 7));
    EXPECT_EQ(surface.At(1, 1), highlight);
    EXPECT_EQ(surface.At(6, 3), highlight);
    EXPECT_EQ(surface.At(2, 2), white);
  }
}

TEST(dxBarDrawing, SavedClipRegionsComeBack) {
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0);
  // Fills the whole 8 x 8 surface whatever the test has set up, so the pixels that turn red show
  // exactly which clip region is in force.
  auto fillRed = [](HDC ADC) {
    HBRUSH brush = GdiCreateBrush(LOGBRUSH{BS_SOLID, RGB(255, 0, 0), 0});
    const RECT all{0, 0, 8, 8};
    FillRect(ADC, &all, brush);
    GdiDeleteObject(brush);
  };
  {
    TSurface surface(8, 8);
    IntersectClipRect(surface.DC(), 0, 0, 3, 3);
    HRGN saved = nullptr;
    bool hadClip = false;
    dxBarSaveDCClip(surface.DC(), saved, hadClip);
    EXPECT_TRUE(hadClip);
    // Dropping the clip region between saving and restoring makes the check meaningful: without
    // the restore the fill would reach (3,3) as well.
    SelectClipRgn(surface.DC(), nullptr);
    dxBarRestoreDCClip(surface.DC(), saved, hadClip);
    EXPECT_EQ(saved, nullptr);
    fillRed(surface.DC());
    EXPECT_EQ(surface.At(2, 2), red);
    EXPECT_EQ(surface.At(3, 3), white) << "the clip region is back";
  }
  {
    TSurface surface(8, 8);
    HRGN saved = nullptr;
    // Starts out true, the opposite of the expected answer, so the false checked below must have
    // been written by the call.
    bool hadClip = true;
    dxBarSaveDCClip(surface.DC(), saved, hadClip);
    EXPECT_FALSE(hadClip);
    // A clip set after the save has to be removed by the restore, as there was none before. If it
    // stayed, the fill would colour (0,0) alone and (7,7) would be white.
    IntersectClipRect(surface.DC(), 0, 0, 1, 1);
    dxBarRestoreDCClip(surface.DC(), saved, hadClip);
    fillRed(surface.DC());
    EXPECT_EQ(surface.At(7, 7), red) << "no clip region again";
  }
}

// Within the two-pixel ring a pixel is dotted when x + y is even. (3,3) has an even sum too, so
// its being white shows that the ring's inner limit is kept and not just that the dots skipped it.
TEST(dxBarDrawing, DoubleFocusRectDotsTwoPixelsOfTheBorder) {
  TSurface surface(8, 8);
  dxBarDoubleFocusRect(surface.DC(), TRect(0, 0, 8, 8));
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), white = RGB(255, 255, 255);
  EXPECT_EQ(surface.At(0, 0), text);
  EXPECT_EQ(surface.At(1, 0), white);
  EXPECT_EQ(surface.At(1, 1), text);
  EXPECT_EQ(surface.At(3, 3), white) << "inside the two-pixel border nothing is drawn";
  EXPECT_EQ(surface.At(7, 7), text);

  // A frame far larger than the surface dots only its ring, and only what shows.
  TSurface corner(8, 8);
  // The rectangle ends at (8, 8), so of its ring just columns 6 and 7 and rows 6 and 7 fall on the
  // surface. (5,5) has an even sum and would be dotted if the inside were drawn. The sides are
  // about 2^28 long, so walking the full ring or area pixel by pixel would be very slow.
  dxBarDoubleFocusRect(corner.DC(), TRect(-(1 << 28), -(1 << 28), 8, 8));
  EXPECT_EQ(corner.At(7, 7), text);
  EXPECT_EQ(corner.At(6, 6), text);
  EXPECT_EQ(corner.At(0, 6), text);
  EXPECT_EQ(corner.At(5, 5), white) << "inside the ring";
  EXPECT_EQ(corner.At(7, 6), white) << "x + y odd";
}

constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0),
                   kBlue = RGB(0, 0, 255);

// A 24-bit bitmap of one colour.
TBitmap* SolidBitmap(int AWidth, int AHeight, TColor AColor) {
  TBitmap* bitmap = Make<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(AWidth, AHeight);
  bitmap->Canvas()->Brush()->SetColor(AColor);
  bitmap->Canvas()->FillRect(TRect(0, 0, AWidth, AHeight));
  return bitmap;
}

// Renders nothing of the glyph: every rendering is a green square, so the
// surface shows whether the cached rendering or the glyph was drawn.
class TFakeGlyphCache : public IdxBarGlyphCache {
 public:
  // Matches the mode and the two source pointers but not the size. The drawing code therefore has
  // to compare the size of the rendering with the glyph rectangle itself, which is what the last
  // step of the "rendered once" test relies on.
  bool IsCached(TcxImageDrawMode AMode, TBitmap* AGlyph, TCustomImageList* AImages) const override {
    return FRendering && AMode == Mode && AGlyph == FGlyph && AImages == FImages;
  }
  // Stores the key that IsCached compares along with the new rendering, which replaces and frees
  // the one before. The glyph and image list are kept as bare pointers and just compared, never
  // read through.
  void Cache(const TRect& ARect, TBitmap* AGlyph, TCustomImageList* AImages, int, TcxImageDrawMode AMode, bool,
             TColor, bool) override {
    ++Renders;
    Mode = AMode;
    FGlyph = AGlyph;
    FImages = AImages;
    FRendering.reset(SolidBitmap(ARect.Width(), ARect.Height(), clLime));
    // Rendering sees the image-drawing hook; only drawing the rendering does not.
    HookSeenWhileRendering = cxDrawImageHook != nullptr;
  }
  TBitmap* CachedGlyph() override { return FRendering.get(); }
  int Renders = 0;
  TcxImageDrawMode Mode = idmNormal;
  bool HookSeenWhileRendering = false;

 private:
  TObjectPtr<TBitmap> FRendering;
  TBitmap* FGlyph = nullptr;
  TCustomImageList* FImages = nullptr;
};

// A control that keeps a rendering, unlike TTestItemControl. The cache is a member, so the pointer
// that GlyphCache hands out is valid as long as the control lives, and it is public so the tests
// can read its counters.
class TCachingControl : public TdxBarItemControlBase {
  DECLARE_CLASS(TCachingControl, TdxBarItemControlBase)
  explicit TCachingControl(TdxBarItemLink* ALink) : TdxBarItemControlBase(ALink) {}
  IdxBarGlyphCache* GlyphCache() override { return &Cache; }
  TFakeGlyphCache Cache;
};
IMPLEMENT_CLASS(TCachingControl, TdxBarItemControlBase, (ConstructWith<TCachingControl, TdxBarItemLink>))

int hookCalls = 0;
// Returns false to leave the drawing to the normal code: with this hook in place a glyph drawn
// directly still comes out red.
bool CountingHook(TCanvas*, TCustomImageList*, int, TcxImageDrawMode, const TRect&, TBitmap*) {
  ++hookCalls;
  return false;
}

class dxBarGlyphCacheTest : public ::testing::Test {
 protected:
  // Each object needs the one before it: the manager is created with the form as its owner, the
  // menu's links need the manager, and the control needs a link to a button.
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    manager = Make<TdxBarManager>(form.get());
    menu = std::make_unique<TMenuLinksOwner>(manager);
    control.reset(Make<TCachingControl>(menu->Links->Add(manager->AddButton())));
    red.reset(SolidBitmap(8, 8, clRed));
    args.Glyph = red.get();
    // The glyph is a single colour, so taking its bottom-left pixel as transparent would make all
    // of it vanish and Draw could not see red.
    args.UseLeftBottomPixelAsTransparent = false;
    // The same 8 x 8 size as the bitmap, so the glyph is not scaled. FullRect leaves a rim of two
    // pixels around it, where Draw checks that (0,0) stays white.
    args.GlyphRect = TRect(2, 2, 10, 10);
    args.FullRect = TRect(0, 0, 12, 12);
  }
  // Takes things down in the reverse order of SetUp, so that the control goes before its link and
  // the links before their manager. The manager is not freed here by name, as it was created with
  // the form as its owner.
  void TearDown() override {
    control.reset();
    menu.reset();
    form.reset();
  }
  // The colour the glyph rectangle shows after drawing (white before).
  COLORREF Draw(TdxBarItemControlBase* AControl = nullptr, bool ANoCache = false) {
    // A fresh white surface for each call, so no pixel is left over from an earlier one; what
    // lasts between calls is the cache in the control. Green means that the rendering was drawn,
    // red that the glyph itself was.
    TSurface surface(12, 12);
    if (ANoCache)
      dxBarDrawGlyphNoCache(surface.DC(), args);
    else
      dxBarDrawItemGlyph(AControl ? AControl : control.get(), surface.DC(), args);
    EXPECT_EQ(surface.At(0, 0), kWhite) << "the background around the glyph stays";
    return surface.At(5, 5);
  }
  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  std::unique_ptr<TMenuLinksOwner> menu;
  TObjectPtr<TCachingControl> control;
  TObjectPtr<TBitmap> red;
  TdxBarGlyphDrawArgs args;
};

TEST_F(dxBarGlyphCacheTest, AGlyphIsRenderedOnceUntilItsModeOrSourceChanges) {
  const TFakeGlyphCache& cache = control->Cache;
  EXPECT_EQ(Draw(), kGreen) << "the rendering is drawn";
  EXPECT_EQ(Draw(), kGreen);
  EXPECT_EQ(cache.Renders, 1) << "a hit renders nothing";
  // The glyph stays the same and the mode becomes idmDisabled, which is enough to make the stored
  // rendering useless.
  args.State.Enabled = false;
  EXPECT_EQ(Draw(), kGreen);
  EXPECT_EQ(cache.Renders, 2);
  EXPECT_EQ(cache.Mode, idmDisabled);
  // Same size and mode as before, so the pointer to the glyph is the one thing that differs. The
  // bitmap is held until the end of the test because args and the cache both keep its bare
  // pointer.
  TObjectPtr<TBitmap> blue(SolidBitmap(8, 8, clBlue));
  args.Glyph = blue.get();
  Draw();
  EXPECT_EQ(cache.Renders, 3) << "another glyph";
  Draw();
  EXPECT_EQ(cache.Renders, 3);
  // The rectangle shrinks to 6 x 6 while the mode and the glyph stay the same. The fake still
  // reports a hit for its 8 x 8 rendering, so the fourth rendering comes from the size check in
  // the drawing code.
  args.GlyphRect = TRect(3, 3, 9, 9);
  EXPECT_EQ(Draw(), kGreen);
  EXPECT_EQ(cache.Renders, 4) << "a rendering of another size is not stretched";
}

TEST_F(dxBarGlyphCacheTest, NothingIsCachedWithoutCachingOrInTheShadowedMode) {
  const TFakeGlyphCache& cache = control->Cache;
  manager->ImageOptions()->SetCacheGlyphs(false);
  EXPECT_EQ(Draw(), kRed);
  manager->ImageOptions()->SetCacheGlyphs(true);
  args.State = {true, false, true, true, false, false, true};  // flat, with shadow, selected
  ASSERT_EQ(dxBarGlyphDrawMode(args.State), idmShadowed);
  // The exact colour depends on how the shadowed mode paints, so the test asks just that it is not
  // the green of a cached rendering.
  EXPECT_NE(Draw(), kGreen);
  args.State = {};
  EXPECT_EQ(Draw(nullptr, true), kRed) << "without an item control";
  // Sits on the same link, so the manager and its options, with caching switched on, are the same
  // as for the caching control; the difference is the missing cache.
  TObjectPtr<TTestItemControl> plain(Make<TTestItemControl>(control->ItemLink()));
  EXPECT_EQ(Draw(plain.get()), kRed) << "a control that keeps no rendering";
  EXPECT_EQ(cache.Renders, 0);
}

TEST_F(dxBarGlyphCacheTest, TheImageHookIsOffOnlyWhileTheRenderingIsDrawn) {
  // The hook is a global shared by all drawing. TFinally puts the old one back however the test
  // ends.
  const TcxDrawImageHook saved = std::exchange(cxDrawImageHook, &CountingHook);
  TFinally restore{[saved] { cxDrawImageHook = saved; }};
  hookCalls = 0;
  EXPECT_EQ(Draw(), kGreen);
  EXPECT_EQ(hookCalls, 0);
  EXPECT_TRUE(control->Cache.HookSeenWhileRendering);
  EXPECT_EQ(cxDrawImageHook, &CountingHook) << "put back";
  // Caching is switched off so that the next Draw paints the glyph itself and the hook is reached,
  // which shows that the count of 0 above came from the cached path and not from a hook that is
  // never called.
  manager->ImageOptions()->SetCacheGlyphs(false);
  EXPECT_EQ(Draw(), kRed);
  EXPECT_EQ(hookCalls, 1) << "a glyph drawn directly goes through the hook";
}

// The bitmap is white with a red square from (2,2) to (3,3), and its bottom-left pixel makes white
// the transparent colour. Drawn at (1,1), the square lands on (3,3) to (4,4), while (1,1) gets a
// white pixel that must let the blue through.
TEST(dxBarDrawing, StateBitmapNormalOrDisabled) {
  TObjectPtr<TBitmap> bitmap(SolidBitmap(6, 6, clWhite));
  bitmap->Canvas()->Brush()->SetColor(clRed);
  bitmap->Canvas()->FillRect(TRect(2, 2, 4, 4));
  for (bool state : {true, false}) {
    TSurface surface(8, 8, kBlue);
    dxBarDrawStateBitmap(surface.DC(), TRect(1, 1, 7, 7), bitmap.get(), state);
    EXPECT_EQ(surface.At(1, 1), kBlue) << "the bottom-left pixel's colour is transparent";
    EXPECT_EQ(surface.At(0, 0), kBlue);
    if (state)
      EXPECT_EQ(surface.At(3, 3), kRed);
    else
      EXPECT_NE(surface.At(3, 3), kRed) << "disabled";
  }
}

TEST(dxBarDrawing, TiledBitmapFollowsTheSourceOrigin) {
  // Six pixels of their own colours: (x, y) is RGB(40 + 40x, 100 + 100y, 7).
  TObjectPtr<TBitmap> tile(SolidBitmap(3, 2, clWhite));
  auto colorAt = [](int x, int y) { return RGB(40 + 40 * x, 100 + 100 * y, 7); };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tile->Canvas()->SetPixel(x, y, static_cast<TColor>(colorAt(x, y)));
  // The % operator keeps the sign of its left side, so -1 % 3 is -1. Adding b and taking the
  // remainder again gives 2, the right column for a source position left of zero.
  auto mod = [](int a, int b) { return ((a % b) + b) % b; };
  // The left or top edge of the tile that holds a position: for a tile width of 3, position 8
  // gives 6 and position -1 gives -3.
  auto tileStart = [&](int a, int b) { return a - mod(a, b); };
  const struct {
    TRect dest, source;
  } cases[] = {
      {{2, 1, 10, 6}, {-1, 1, 20, 20}},  // a source larger than the destination
      {{0, 0, 10, 6}, {4, 3, 7, 5}},     // a smaller one leaves the rest
      {{1, 1, 9, 7}, {-7, -5, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.Left);
    TSurface surface(12, 8, kBlue);
    dxBarTileBitmap(surface.DC(), c.dest, c.source, tile.get());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) {
        // Maps a surface pixel to its source position. In the second case x = 3 and x = 4 map to 7
        // and 8, past the source's right side of 7, but their tile starts at 6 and so is painted
        // whole; x = 5 maps to 9, where a new tile would start, and stays blue.
        const int sx = x - c.dest.Left + c.source.Left, sy = y - c.dest.Top + c.source.Top;
        // Whole tiles: a tile the source touches is copied past its end.
        const bool inside =
            c.dest.Contains(TPoint(x, y)) && tileStart(sx, 3) < c.source.Right && tileStart(sy, 2) < c.source.Bottom;
        ASSERT_EQ(surface.At(x, y), inside ? colorAt(mod(sx, 3), mod(sy, 2)) : kBlue) << x << "," << y;
      }
  }
  TSurface surface(4, 4, kBlue);
  // Left and right are both 0, so the source has no width even though its height is 4, and nothing
  // may be painted.
  dxBarTileBitmap(surface.DC(), TRect(0, 0, 4, 4), TRect(0, 0, 0, 4), tile.get());
  EXPECT_EQ(surface.At(0, 0), kBlue) << "an empty source";
}

// A background as wide as the coordinates go: only the tiles in view are
// copied (else a 1-pixel picture would take hours), and source positions at
// the end of the int range still find their tiles.
TEST(dxBarDrawing, TilesOfHugeOrFarAwayBackgroundsLandWhereTheyShow) {
  TObjectPtr<TBitmap> dot(SolidBitmap(1, 1, clRed));
  TSurface whole(8, 8, kBlue);
  // One-pixel tiles over a square with sides of 2^28 make 2^56 copies if none are skipped.
  dxBarTileBitmap(whole.DC(), TRect(0, 0, 1 << 28, 1 << 28), TRect(0, 0, 1 << 28, 1 << 28), dot.get());
  EXPECT_EQ(whole.At(0, 0), kRed);
  EXPECT_EQ(whole.At(7, 7), kRed);

  TObjectPtr<TBitmap> tile(SolidBitmap(3, 2, clWhite));
  // Takes long long because the positions run past INT_MAX; the column and row passed in are
  // already reduced to the tile.
  auto colorAt = [](long long x, long long y) { return RGB(40 + 40 * x, 100 + 100 * y, 7); };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) tile->Canvas()->SetPixel(x, y, static_cast<TColor>(colorAt(x, y)));
  auto mod = [](long long a, long long b) { return ((a % b) + b) % b; };
  // With a width of 3, tiles start at INT_MAX - 7, INT_MAX - 4 and INT_MAX - 1. The last one
  // begins inside the source and is copied whole, so columns 0 to 6 are painted and column 7 stays
  // blue. By the same rule rows 0 to 3 are painted. Finding the end of that last tile in plain int
  // would overflow.
  const TRect source(INT_MAX - 5, INT_MAX - 3, INT_MAX, INT_MAX);
  TSurface surface(8, 8, kBlue);
  dxBarTileBitmap(surface.DC(), TRect(0, 0, 8, 8), source, tile.get());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const long long sx = x + 0LL + source.Left, sy = y + 0LL + source.Top;
      const bool inside = sx - mod(sx, 3) < source.Right && sy - mod(sy, 2) < source.Bottom;
      ASSERT_EQ(surface.At(x, y), inside ? colorAt(mod(sx, 3), mod(sy, 2)) : kBlue) << x << "," << y;
    }
}

// The rows give the order of choice. A bitmap with pixels wins over the brush, an empty bitmap
// falls back to the brush, and with neither a bitmap nor a brush the colour is used. The colour is
// red in each call, so it shows at once if it is taken too early.
TEST(dxBarDrawing, BackgroundAreaFromBitmapBrushOrColour) {
  TObjectPtr<TBitmap> empty(Make<TBitmap>()), green(SolidBitmap(2, 2, clLime));
  HBRUSH blue = GdiCreateBrush(LOGBRUSH{BS_SOLID, kBlue, 0});
  TFinally deleteBrush{[blue] { GdiDeleteObject(blue); }};
  const struct {
    TBitmap* bitmap;
    HBRUSH brush;
    COLORREF painted;
  } cases[] = {{green.get(), blue, kGreen}, {empty.get(), blue, kBlue}, {nullptr, nullptr, kRed}};
  for (const auto& c : cases) {
    TSurface surface(6, 6);
    dxBarPaintBackgroundArea(surface.DC(), TRect(1, 1, 5, 5), TRect(0, 0, 4, 4), c.bitmap, clRed, c.brush);
    EXPECT_EQ(surface.At(1, 1), c.painted);
    EXPECT_EQ(surface.At(4, 4), c.painted);
    EXPECT_EQ(surface.At(5, 5), kWhite);
  }
}

// FillRect takes logical coordinates, so the window origin has to be back at (0, 0) for this to
// cover the surface from its corner.
void FillAll(HDC ADC, int ASize, COLORREF AColor) {
  HBRUSH brush = GdiCreateBrush(LOGBRUSH{BS_SOLID, AColor, 0});
  const RECT all{0, 0, ASize, ASize};
  FillRect(ADC, &all, brush);
  GdiDeleteObject(brush);
}

TEST(dxBarDrawing, ClipToTheFrameBorderAndUnionOfClipRectangles) {
  {
    TSurface surface(10, 10);
    TCanvas canvas;
    canvas.SetHandle(surface.DC());
    TObjectPtr<TcxCanvas> cx(Make<TcxCanvas>(&canvas));
    dxBarClipToFrameBorder(cx.get(), TRect(1, 1, 9, 9), TRect(3, 3, 7, 7));
    FillAll(surface.DC(), 10, kRed);
    // The canvas merely borrows the DC, which the surface deletes in its own destructor, so the
    // handle is taken off before the canvas goes out of scope.
    canvas.SetHandle(nullptr);
    EXPECT_EQ(surface.At(1, 1), kRed);
    EXPECT_EQ(surface.At(8, 5), kRed);
    EXPECT_EQ(surface.At(5, 5), kWhite) << "the content";
    EXPECT_EQ(surface.At(0, 0), kWhite) << "outside the frame";
  }
  {
    TSurface surface(10, 10);
    IntersectClipRect(surface.DC(), 0, 0, 3, 3);
    // Logical coordinates: the window origin moves everything by (1, 1).
    SetWindowOrgEx(surface.DC(), 1, 1, nullptr);
    // With the origin at (1, 1) the rectangle (7,7)-(9,9) covers device pixels 6 and 7. Clip
    // regions are kept in device coordinates, so without the conversion (6,6) would stay white and
    // (8,8) would turn red.
    dxBarUnionClipRect(surface.DC(), TRect(7, 7, 9, 9));
    SetWindowOrgEx(surface.DC(), 0, 0, nullptr);
    FillAll(surface.DC(), 10, kRed);
    EXPECT_EQ(surface.At(2, 2), kRed);
    EXPECT_EQ(surface.At(6, 6), kRed);
    EXPECT_EQ(surface.At(5, 5), kWhite);
    EXPECT_EQ(surface.At(8, 8), kWhite);
  }
  TSurface unclipped(4, 4);
  // Without a clip region everything can be drawn already. Treating that as an empty region would
  // make the union a single pixel and shrink the drawable area.
  dxBarUnionClipRect(unclipped.DC(), TRect(0, 0, 1, 1));
  FillAll(unclipped.DC(), 4, kRed);
  EXPECT_EQ(unclipped.At(3, 3), kRed) << "no clip region: everything stays drawable";
}

TEST(dxBarDrawing, WindowOriginMovesToAChildControl) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  auto* panel = Make<TPanel>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(5, 7, 20, 20);
  TSurface surface(4, 4);
  TPoint offset, previous;
  TRect r(1, 1, 3, 3);
  // Neither control has a window handle at this point, so there is no position to measure; the
  // offset is zero and the rectangle stays as it was. The restore below is still called, as each
  // shift is paired with one.
  dxBarShiftWindowOrgTo(panel, form.get(), surface.DC(), offset, previous, r);
  EXPECT_EQ(offset, TPoint(0, 0)) << "no windows yet";
  EXPECT_EQ(r, TRect(1, 1, 3, 3));
  dxBarRestoreWindowOrg(surface.DC(), previous);
  // Creates the window handle, from which the offset can then be measured.
  panel->HandleNeeded();
  dxBarShiftWindowOrgTo(panel, form.get(), surface.DC(), offset, previous, r);
  EXPECT_EQ(offset, TPoint(5, 7));
  // The rectangle moves by the panel's position, from the child's coordinates into the parent's: 1
  // + 5 and 1 + 7 for the top left, 3 + 5 and 3 + 7 for the bottom right.
  EXPECT_EQ(r, TRect(6, 8, 8, 10));
  // What the parent paints at its own (6, 8) lands at the child's (1, 1).
  SetPixel(surface.DC(), 6, 8, kRed);
  EXPECT_EQ(surface.At(1, 1), kRed);
  dxBarRestoreWindowOrg(surface.DC(), previous);
  POINT origin{};
  GetWindowOrgEx(surface.DC(), &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
}

// The background is red, so a pixel of button face could come just from the grip's own background.
// Finding none of them shows that this colour was left out in the copy, and the count shows that
// something was drawn all the same.
TEST(dxBarDrawing, TransparentSizeGripReplacesOnlyItsOwnPixels) {
  TSurface surface(16, 16, kRed);
  dxBarDrawTransparentSizeGrip(surface.DC(), TRect(0, 0, 16, 16));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  int drawn = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_NE(surface.At(x, y), face) << x << "," << y;
      drawn += surface.At(x, y) != kRed;
    }
  EXPECT_GT(drawn, 0);
}

TEST(dxBarDrawing, ThemedSizeGripIsTheBottomRightPictureMirroredIntoEachCorner) {
  if (!dxAcquireThemeHandle(totScrollBar)) GTEST_SKIP() << "no visual styles";
  const TSize size = dxBarThemedSizeGripSize();
  const int extent = 40;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // The picture area of a corner: the grip's rectangle less 2 pixels on its inner sides.
  auto pictureOf = [&](int ACorner) {
    // Corners are numbered with the right side in the lowest bit and the bottom in the next: 0 is
    // top left, 1 top right, 2 bottom left and 3 bottom right.
    const bool right = ACorner % 2 == 1, bottom = ACorner >= 2;
    // The grip's rectangle is size.cx + 1 wide and size.cy high. For a size of 17 x 17 the
    // bottom-right picture starts at 40 - 17 - 1 + 2 = 24 and 40 - 17 + 2 = 25, and is 16 wide and
    // 15 high, so it ends exactly at 40 on both axes.
    const int left = right ? extent - size.cx - 1 + 2 : 0, top = bottom ? extent - size.cy + 2 : 0;
    return TRect(left, top, left + size.cx + 1 - 2, top + size.cy - 2);
  };
  TSurface reference(extent, extent);
  dxBarDrawThemedSizeGrip(reference.DC(), TRect(0, 0, extent, extent), 3);
  const TRect base = pictureOf(3);
  int drawn = 0;
  for (int y = base.Top; y < base.Bottom; ++y)
    for (int x = base.Left; x < base.Right; ++x) drawn += reference.At(x, y) != face;
  // An empty picture would equal its mirror image in each corner and the comparison below would
  // prove nothing, so the test stops here.
  ASSERT_GT(drawn, 0) << "the style draws a picture to mirror";
  for (int corner = 0; corner < 3; ++corner) {
    SCOPED_TRACE(corner);
    TSurface surface(extent, extent);
    dxBarDrawThemedSizeGrip(surface.DC(), TRect(0, 0, extent, extent), corner);
    const TRect picture = pictureOf(corner);
    const bool mirrorX = corner % 2 == 0, mirrorY = corner < 2;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        // Corner 3 is the unmirrored original. For a picture 16 wide, x = 0 in a left-hand corner
        // is compared with column 15 of the original, and x = 15 with column 0.
        const int rx = mirrorX ? base.Width() - 1 - x : x, ry = mirrorY ? base.Height() - 1 - y : y;
        ASSERT_EQ(surface.At(picture.Left + x, picture.Top + y), reference.At(base.Left + rx, base.Top + ry))
            << x << "," << y;
      }
    // The rest of the grip's rectangle is button face, the rest of R untouched.
    const TRect grip(picture.Left - (corner % 2 ? 2 : 0), picture.Top - (corner >= 2 ? 2 : 0),
                     picture.Right + (corner % 2 ? 0 : 2), picture.Bottom + (corner >= 2 ? 0 : 2));
    // This pixel is the grip's innermost corner, in the two-pixel margin that the picture leaves
    // out.
    EXPECT_EQ(surface.At(corner % 2 ? grip.Left : grip.Right - 1, corner >= 2 ? grip.Top : grip.Bottom - 1), face);
    EXPECT_EQ(surface.At(extent / 2, extent / 2), kWhite);
  }
}

TEST(dxBarDrawing, SmallCloseButtonSitsAtTheEndOfItsKind) {
  const TSize size = dxBarThemedSmallCloseButtonSize();
  ASSERT_GT(size.cx, 0);
  // Room for the button with 3 pixels above and below it and 20 to spare in width, so the left and
  // the right position are clearly apart.
  const TRect r(0, 0, size.cx + 20, size.cy + 6);
  // Kinds 1 and 3 put the button 3 pixels from the left side, kinds 0 and 2 put it 3 pixels from
  // the right side.
  const struct {
    int kind;
    int left;
  } cases[] = {{1, 3}, {3, 3}, {0, r.Right - 3 - size.cx}, {2, r.Right - 3 - size.cx}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TSurface surface(r.Right, r.Bottom);
    dxBarDrawThemedSmallCloseButton(surface.DC(), r, false, c.kind, false);
    const TRect button(c.left, 3, c.left + size.cx, 3 + size.cy);
    int drawn = 0;
    for (int y = 0; y < r.Bottom; ++y)
      for (int x = 0; x < r.Right; ++x) {
        // Outside the expected rectangle each pixel must still be white. Inside it some pixel has
        // to differ, as the exact picture depends on the visual style in use.
        if (!button.Contains(TPoint(x, y)))
          ASSERT_EQ(surface.At(x, y), kWhite) << x << "," << y;
        else
          drawn += surface.At(x, y) != kWhite;
      }
    EXPECT_GT(drawn, 0);
  }
}

TEST(dxBarDrawing, EditColoursFromTheStyleOrTheSystem) {
  // A null theme stands for no visual style, and the system colours are used. State 1 is a normal
  // edit and state 4 a disabled one, the same numbers that dxBarEditControlThemeState returns
  // below.
  EXPECT_EQ(dxBarThemedEditFillColor(nullptr, 4), clWindow);
  EXPECT_EQ(dxBarThemedEditTextColor(nullptr, 4), clGrayText);
  EXPECT_EQ(dxBarThemedEditTextColor(nullptr, 1), clWindowText);
  if (HANDLE theme = dxAcquireThemeHandle(totEdit)) {
    EXPECT_EQ(dxBarThemedEditFillColor(theme, 1), clWindow) << "a normal edit is the window colour";
  }
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  TdxBarManager* manager = Make<TdxBarManager>(form.get());
  TMenuLinksOwner menu(manager);
  TdxBarButton* button = manager->AddButton();
  TObjectPtr<TTestItemControl> control(Make<TTestItemControl>(menu.Links->Add(button)));
  EXPECT_EQ(dxBarEditControlThemeState(control.get()), 1);
  // The control already exists when its button is disabled, so the state has to be read from the
  // item at each call and not remembered from construction.
  button->SetEnabled(false);
  EXPECT_EQ(dxBarEditControlThemeState(control.get()), 4);
}

}  // namespace

