// The base and flat painters' metrics as tables, the content offsets of
// toolbar windows, arrow geometry (points, bounds and the pixels of the
// region) and bar backgrounds with the manager's picture, pixel by pixel on
// 32-bit DIB sections.
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/TestObjects.h"

#include <functional>
#include <string>

namespace {

// Both accessors return the painters as the base type, so a table can put one question to either.
// The flat painter then gives an answer of its own only where the call made through the base class
// reaches its override.
const TdxBarPainter* Base() { return TdxBarPainter::Instance(); }
// The flat painter seen as the base class, as bars hold it.
const TdxBarPainter* Flat() { return TdxBarFlatPainter::Instance(); }

}  // namespace

TEST(dxBarPainterMetrics, BaseAndFlatAnswers) {
  // Each row asks one question of both painters, with the base answer first and the flat one
  // second. Yes/no answers that belong together share a row as weights 1, 2 and 4: 3 means the
  // first two are true, 0 that none is.
  const struct {
    const char* Name;
    // The generic lambdas are instantiated with this pointer type, so even the flat answers come
    // from calls through the base class. The two "corrected" rows wrap a method that changes its
    // argument by reference and return the changed local.
    std::function<int(const TdxBarPainter*)> Ask;
    int Base, Flat;
  } cases[] = {
      {"BarBeginGroupSize", [](auto p) { return p->BarBeginGroupSize(); }, 6, 5},
      // One operation: the flat look's strips are (5 - 1) div 2, not (5 - 2) div 2.
      {"BarBeginGroupSideSize", [](auto p) { return p->BarBeginGroupSideSize(); }, 2, 2},
      {"BeforeFingersSize", [](auto p) { return p->BeforeFingersSize(); }, 0, 1},
      {"FingersSize", [](auto p) { return p->FingersSize(nullptr); }, 0, 6},
      {"EmptyFingersSize", [](auto p) { return p->EmptyFingersSize(); }, 0, 0},
      {"GripperSize", [](auto p) { return p->GripperSize(); }, 3, 3},
      {"BarBorderSize", [](auto p) { return p->BarBorderSize(); }, 1, 1},
      {"MarkSizeX", [](auto p) { return p->MarkSizeX(nullptr); }, 11, 11},
      {"StatusBarTopBorderSize", [](auto p) { return p->StatusBarTopBorderSize(); }, 2, 2},
      {"GetBorderSize", [](auto p) { return p->GetBorderSize(); }, 0, 1},
      {"LoweredBorderSize", [](auto p) { return p->LoweredBorderSize(nullptr); }, 0, 1},
      {"GetPopupWindowBorderWidth", [](auto p) { return p->GetPopupWindowBorderWidth(); }, 2, 2},
      {"GetToolbarsOffsetForAutoAlign", [](auto p) { return p->GetToolbarsOffsetForAutoAlign(); }, 0, 0},
      {"GetButtonWidth(16)", [](auto p) { return p->GetButtonWidth(16, 19); }, 23, 23},
      {"GetButtonHeight(16)", [](auto p) { return p->GetButtonHeight(16, 19); }, 22, 22},
      {"ComboBoxArrowWidth(6)", [](auto p) { return p->ComboBoxArrowWidth(nullptr, 6); }, 11, 11},
      {"corrected default height 20", [](auto p) { int v = 20; p->CorrectButtonControlDefaultHeight(v); return v; }, 20, 22},
      {"corrected default width 20", [](auto p) { int v = 20; p->CorrectButtonControlDefaultWidth(v); return v; }, 20, 29},
      {"SubMenuBeginGroupIndent", [](auto p) { return p->SubMenuBeginGroupIndent(); }, 0, 8},
      {"SubMenuControlBeginGroupSize", [](auto p) { return p->SubMenuControlBeginGroupSize(); }, 10, 5},
      {"SubMenuControlNormalItemHeight", [](auto p) { return p->SubMenuControlNormalItemHeight(); }, 19, 20},
      {"SubMenuControlArrowsOffset", [](auto p) { return p->SubMenuControlArrowsOffset(); }, 2, 1},
      {"SubMenuControlArrowWidth(19)", [](auto p) { return p->SubMenuControlArrowWidth(19); }, 13, 13},
      {"SubMenuControlBorderSize", [](auto p) { return p->SubMenuControlBorderSize(); }, 2, 2},
      {"SubMenuControlMarkArrowSize(14)", [](auto p) { return p->SubMenuControlMarkArrowSize(14); }, 4, 4},
      {"SubMenuControlMarkArrowSize(16)", [](auto p) { return p->SubMenuControlMarkArrowSize(16); }, 5, 6},
      {"SubMenuTextAreaOffset(19)", [](auto p) { return p->SubMenuTextAreaOffset(19); }, 20, 22},
      {"SubMenuGetSeparatorSize", [](auto p) { return p->SubMenuGetSeparatorSize(); }, 2, 2},
      {"DropDownListBoxBorderSize", [](auto p) { return p->DropDownListBoxBorderSize(); }, 2, 2},
      {"ContainerControlSubMenuOffset", [](auto p) { return p->ContainerControlSubMenuOffset(); }, 0, 9},
      {"EditControlCaptionRightIndent", [](auto p) { return p->EditControlCaptionRightIndent(); }, 4, 5},
      {"flat glyphs and text", [](auto p) { return p->IsFlatGlyphImage() + 2 * p->IsFlatItemText(); }, 0, 3},
      {"children shadows, popup on right",
       [](auto p) { return p->BarChildrenHaveShadows() + 2 * p->IsQuickControlPopupOnRight(); }, 0, 3},
      {"large icons, inverted selected text",
       [](auto p) { return p->AllowsLargeIcons() + 2 * p->IsItemTextSelectedInverted(); }, 3, 3},
      {"own background, double buffering, embossed disabled",
       [](auto p) { return p->HasOwnBarBackground() + 2 * p->NeedsDoubleBuffering() + 4 * p->DrawsEmbossedDisabled(); },
       0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Base, c.Ask(Base())) << c.Name << " (base)";
    EXPECT_EQ(c.Flat, c.Ask(Flat())) << c.Name << " (flat)";
  }
  // Both results fit X = size div 3 less 1 and Y = size mod 3: 10 gives 3 - 1 = 2 and 1, while 2
  // gives 0 - 1 = -1 and 2. Below three, X is therefore negative, and callers must cope with that.
  EXPECT_EQ(TPoint(2, 1), TdxBarPainter::SplitInThirds(10));
  EXPECT_EQ(TPoint(-1, 2), TdxBarPainter::SplitInThirds(2));
}

// A stored arrow width beyond what a window can show gives the widest arrow a
// window can take, doubled or not, not one wrapped round to a sliver.
TEST_F(TBarWindowTest, ButtonArrowWidthIsOddAndDoublesWithLargeIcons) {
  // In each row the flat width is one less than the base width. A stored 10 becomes 11 and 10;
  // with large icons it is doubled to 20 first and becomes 21 and 20. Doubling 2147483647 would
  // overflow an int, so the limit has to apply before the width is doubled.
  const struct {
    int Stored;
    bool LargeIcons;
    int Base, Flat;
  } cases[] = {{10, false, 11, 10}, {10, true, 21, 20}, {2147483647, false, 32767, 32766}, {2147483647, true, 32767, 32766}};
  for (const auto& c : cases) {
    Manager->SetButtonArrowWidth(c.Stored);
    Manager->SetLargeIcons(c.LargeIcons);
    EXPECT_EQ(c.Base, Base()->RealButtonArrowWidth(Manager)) << c.Stored << " " << c.LargeIcons;
    EXPECT_EQ(c.Flat, Flat()->RealButtonArrowWidth(Manager)) << c.Stored << " " << c.LargeIcons;
  }
  // The last row leaves large icons on. They are switched off here so that the large arrow width
  // is asked for by itself, and it has to stop at the same limits.
  Manager->SetLargeIcons(false);
  Manager->SetLargeButtonArrowWidth(2147483647);
  EXPECT_EQ(32767, Base()->RealLargeButtonArrowWidth(Manager));
  EXPECT_EQ(32766, Flat()->RealLargeButtonArrowWidth(Manager));
}

TEST_F(TBarWindowTest, ToolbarContentOffsetsByStyleBorderAndCloseability) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBar* status = AddToolbar({L"就绪"}, dsBottom);
  // No border, a whole row and docking at the bottom are set up together to make this bar count as
  // a status bar. The assertion stops the test if they do not, since the status rows below would
  // then measure an ordinary toolbar.
  status->SetBorderStyle(bbsNone);
  status->SetWholeRow(true);
  ASSERT_TRUE(status->IsStatusBarLike());
  // Frame and scroll bar sizes depend on the system's settings, so the expected offsets are built
  // from the live metrics and not from fixed numbers.
  const int bx = GetSystemMetrics(SM_CXFRAME), by = GetSystemMetrics(SM_CYFRAME);
  const int caption = Base()->BarCaptionAreaSize();
  const int grip = GetSystemMetrics(SM_CXHSCROLL);
  const struct {
    const char* Name;
    const TdxBarPainter* Painter;
    TdxBar* Bar;
    TdxBarDockingStyle Style;
    bool AllowClose, Grip;
    // The four values are the room taken at the left, top, right and bottom, not corners of a
    // rectangle. The flat painter's 8 is the usual 2 plus the 6 of its FingersSize, at the left
    // when docked at the top and at the top when docked at the left.
    TRect Expected;
  } cases[] = {
      {"floating", Base(), bar, dsNone, true, false, TRect(bx, by + caption, bx, by)},
      // A toolbar the user may not close still floats with its caption.
      {"floating, not closable", Base(), bar, dsNone, false, false, TRect(bx, by + caption, bx, by)},
      {"docked at the top", Base(), bar, dsTop, true, false, TRect(2, 2, 2, 2)},
      {"flat, docked at the top", Flat(), bar, dsTop, true, false, TRect(8, 2, 2, 2)},
      {"flat, docked at the left", Flat(), bar, dsLeft, true, false, TRect(2, 8, 2, 2)},
      {"status bar", Base(), status, dsBottom, true, false, TRect(0, 2, 0, 0)},
      {"status bar with a size grip", Base(), status, dsBottom, true, true, TRect(0, 2, grip, 0)},
  };
  for (const auto& c : cases) {
    // Set for each row, because the rows share the bar and the "not closable" one would otherwise
    // affect those after it. The docking style is only passed to the painter; the bar itself is
    // not docked anew.
    c.Bar->SetAllowClose(c.AllowClose);
    EXPECT_EQ(c.Expected, c.Painter->GetToolbarContentOffsets(c.Bar, c.Style, c.Grip)) << c.Name;
  }
  bar->SetAllowClose(true);
  // Docking forbidden everywhere: the flat gripper's room goes too.
  bar->SetNotDocking({dsNone, dsLeft, dsTop, dsRight, dsBottom});
  // The style passed is still dsTop, yet the left offset falls from 8 to 2: the bar's docking
  // permissions count as well as the style asked about.
  EXPECT_EQ(TRect(2, 2, 2, 2), Flat()->GetToolbarContentOffsets(bar, dsTop, false));
  bar->SetNotDocking({});
}

TEST(dxBarPainterArrows, PointsBoundTheArrowAndTheRegionHoldsItsPixels) {
  const TRect R(0, 0, 20, 20);
  const struct {
    TcxArrowDirection Direction;
    int Size;
    // Right and bottom are exclusive. An arrow of size n is n deep and 2n - 1 across its base:
    // size 3 pointing up spans 7 to 12 across, which is 5, and 9 to 12 down, which is 3.
    TRect Bounds;
  } cases[] = {
      {adUp, 3, TRect(7, 9, 12, 12)},   {adDown, 3, TRect(7, 8, 12, 11)},  // odd: one pixel up
      {adLeft, 3, TRect(8, 8, 11, 13)}, {adRight, 3, TRect(7, 8, 10, 13)},  // odd: one pixel left
      {adUp, 4, TRect(6, 8, 13, 12)},   {adDown, 4, TRect(6, 8, 13, 12)},
      {adLeft, 4, TRect(8, 7, 12, 14)}, {adRight, 4, TRect(8, 7, 12, 14)},
  };
  // This must differ from what a fresh DIB holds, since each pixel of this colour counts as part
  // of the arrow.
  constexpr COLORREF kArrow = RGB(200, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Direction) << " size " << c.Size);
    TcxArrowPoints points;
    TdxBarPainter::CalculateArrowPoints(R, c.Size, c.Direction, points);
    const TRect bounds = TdxBarPainter::GetArrowRectByPoints(points, c.Direction);
    EXPECT_EQ(c.Bounds, bounds);
    // Filled through its region, the arrow is a clean triangle: the base
    // line across the bounds, one pixel less on each side per line to the apex.
    TPaintDib dib(20, 20);
    // The fill below covers the whole of R, so the clip region alone shapes the triangle. Saving
    // comes first because RGN_AND narrows the canvas's clip, which would otherwise stay narrowed.
    // Filling through DC() works only if that is the device context the canvas clips.
    dib.Canvas()->SaveClipRegion();
    TdxBarPainter::SetArrowRegion(dib.Canvas(), c.Direction, points, RGN_AND);
    Base()->FillWithColor(dib.DC(), R, static_cast<TColor>(kArrow));
    dib.Canvas()->RestoreClipRegion();
    const bool vertical = c.Direction == adUp || c.Direction == adDown;
    // Depth runs from apex to base and "along" runs parallel to the base, so one loop can check
    // all four directions.
    const int depth = vertical ? bounds.Height() : bounds.Width();
    for (int i = 0; i < depth; ++i) {
      // Line i counted from the apex.
      std::string line, expected;
      const int along = vertical ? bounds.Width() : bounds.Height();
      for (int j = 0; j < along; ++j) {
        int x, y;
        if (vertical) {
          x = bounds.Left + j;
          // An arrow pointing up has its apex in the first row. One pointing down has it in the
          // last, which is Bottom - 1 because Bottom is exclusive.
          y = c.Direction == adUp ? bounds.Top + i : bounds.Bottom - 1 - i;
        } else {
          y = bounds.Top + j;
          x = c.Direction == adLeft ? bounds.Left + i : bounds.Right - 1 - i;
        }
        line += dib.At(x, y) == kArrow ? '#' : '.';
        expected += std::abs(j - (along - 1) / 2) <= i ? '#' : '.';
      }
      EXPECT_EQ(expected, line) << "line " << i;
    }
    int painted = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) painted += dib.At(x, y) == kArrow;
    // The lines hold 1, 3, 5... pixels, which add up to depth squared: 9 for size 3, 16 for size
    // 4. Counting over the whole DIB also catches pixels painted outside the bounds, which the
    // loop above never reads.
    EXPECT_EQ(depth * depth, painted);
  }
}

namespace {

// A 2 x 2 picture of four colours, for the tiling of bar backgrounds.
TBitmap* MakeQuadBitmap() {
  // The caller owns the bitmap and frees it with TObject::Free. Red and green lie above blue and
  // yellow; as all four differ, a shift of one pixel either way shows up in the tests.
  TBitmap* bitmap = Make<TBitmap>();
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetSize(2, 2);
  bitmap->Canvas()->SetPixel(0, 0, static_cast<TColor>(RGB(255, 0, 0)));
  bitmap->Canvas()->SetPixel(1, 0, static_cast<TColor>(RGB(0, 255, 0)));
  bitmap->Canvas()->SetPixel(0, 1, static_cast<TColor>(RGB(0, 0, 255)));
  bitmap->Canvas()->SetPixel(1, 1, static_cast<TColor>(RGB(255, 255, 0)));
  return bitmap;
}

}  // namespace

// The three drawings go through the order of precedence: the manager's picture over the brush
// passed in, the bar's own colour over the picture, and the brush when neither is set.
TEST_F(TBarWindowTest, FloatingBarBackgroundTilesTheManagersPictureUnlessTheBarHasAColour) {
  TdxBar* bar = AddToolbar({L"五金件"}, dsNone);
  TdxBarControl* control = ControlOf(bar);
  EXPECT_FALSE(Base()->IsGlyphImageTransparent(ButtonControl(bar, 0)));
  TBitmap* picture = MakeQuadBitmap();
  Manager->Backgrounds()->SetBar(picture);
  // The picture is freed before anything is drawn with it, so the test relies on the manager no
  // longer needing this object after SetBar.
  TObject::Free(picture);
  // A new picture rebuilds the bar's item controls: the button is taken anew.
  PumpQueuedMessages();
  control = ControlOf(bar);
  // With a picture behind the bar, glyphs let it show through.
  EXPECT_TRUE(Base()->IsGlyphImageTransparent(ButtonControl(bar, 0)));
  {
    // The source rectangle starts at (1, 1) of the picture: the fill continues it.
    TPaintDib dib(4, 4);
    // Pixel (x, y) shows picture point ((x + 1) mod 2, (y + 1) mod 2). So (0, 0) takes (1, 1),
    // yellow, and (1, 0) takes (0, 1), blue.
    Base()->BarDrawBackground(control, dib.DC(), TRect(0, 0, 4, 4), TRect(1, 1, 5, 5),
                              dxBarSysBrush(COLOR_INFOBK), clNone);
    const COLORREF yellow = RGB(255, 255, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0), red = RGB(255, 0, 0);
    EXPECT_EQ(yellow, dib.At(0, 0));
    EXPECT_EQ(blue, dib.At(1, 0));
    EXPECT_EQ(green, dib.At(0, 1));
    EXPECT_EQ(red, dib.At(1, 1));
    // Two pixels further both ways the pattern starts again, which shows that the picture is
    // repeated and not stretched.
    EXPECT_EQ(yellow, dib.At(2, 2));
  }
  {
    // The toolbar's own colour comes before the manager's picture.
    bar->SetColor(clAqua);
    TPaintDib dib(4, 4);
    Base()->BarDrawBackground(control, dib.DC(), TRect(0, 0, 4, 4), TRect(1, 1, 5, 5),
                              dxBarSysBrush(COLOR_INFOBK), clNone);
    // Aqua is not among the picture's colours, so a set holding it alone proves that no tile shows
    // in any of the 16 pixels.
    EXPECT_EQ(std::set<COLORREF>{RGB(0, 255, 255)}, dib.ColorsIn(TRect(0, 0, 4, 4)));
    // The colour has to go before the last drawing, or it would hide whether the brush is used
    // once the picture is removed.
    bar->SetColor(clDefault);
  }
  Manager->Backgrounds()->SetBar(nullptr);
  {
    TPaintDib dib(4, 4);
    Base()->BarDrawBackground(control, dib.DC(), TRect(0, 0, 4, 4), TRect(1, 1, 5, 5),
                              dxBarSysBrush(COLOR_INFOBK), clNone);
    // The brush's colour is read from the system, as it depends on the user's colour scheme.
    EXPECT_EQ(std::set<COLORREF>{GetSysColor(COLOR_INFOBK)}, dib.ColorsIn(TRect(0, 0, 4, 4)));
  }
}

// With a 2 x 2 picture, -1 and 5 both wrap to 1. The C++ remainder of -1 by 2 is -1, so a negative
// origin needs more than a plain % to land inside the picture.
TEST(dxBarPainterTiles, AnOriginBeyondThePictureWrapsAround) {
  TBitmap* picture = MakeQuadBitmap();
  TPaintDib dib(3, 3);
  // Origins (-1, 5) and (1, 1) name the same picture point.
  dxBarTileBitmap(dib.DC(), TRect(0, 0, 3, 3), TRect(-1, 5, 2, 8), picture);
  // The first row starts at picture point (1, 1), yellow, steps to (0, 1), blue, and wraps back to
  // yellow.
  EXPECT_EQ(RGB(255, 255, 0), dib.At(0, 0));
  EXPECT_EQ(RGB(0, 0, 255), dib.At(1, 0));
  EXPECT_EQ(RGB(255, 255, 0), dib.At(2, 0));
  TObject::Free(picture);
}
