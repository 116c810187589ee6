// The frames of the toolbar system's windows pixel by pixel: docked marks
// and chevrons, the floating border, caption, close button and mark (on a
// real floating toolbar too), status-bar grips, and the frame, detach
// caption, separators, scroll buttons and expand mark of sub-menus.
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/controls/dxBarItemControls.h"
#include "foundation/dxFading.h"
#include "foundation/dxOffice11.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <set>

namespace {

// The fields are filled by position in lists such as {3, y, text}, so their order X, Y, Color is
// part of how the tests are written.
struct TPixel {
  int X, Y;
  COLORREF Color;
};

// Uses EXPECT, not ASSERT, so one wrong pixel does not hide the others, and the message gives the
// coordinates because the line number of a failure here is the same for every caller.
void ExpectPixels(const TPaintDib& ADib, std::initializer_list<TPixel> APixels) {
  for (const TPixel& p : APixels) EXPECT_EQ(p.Color, ADib.At(p.X, p.Y)) << p.X << "," << p.Y;
}

// Expected system colours are read from the running desktop, so the tests follow its colour scheme
// instead of fixed RGB values.
COLORREF Sys(int AIndex) { return GetSysColor(AIndex); }

// Base() draws the plain look and Flat() the flat one. Most tests call a painter directly on a
// bitmap and pass the rectangle themselves, so the expected coordinates do not depend on window
// sizes or fonts. A pixel expected to be kMarker is one the painter must leave untouched.
class TFramePainterTest : public TBarWindowTest {
 protected:
  const TdxBarPainter* Base() const { return TdxBarPainter::Instance(); }
  const TdxBarFlatPainter* Flat() const { return TdxBarFlatPainter::Instance(); }
  // The brush colours are looked up at each call, not stored in the fixture, so an expectation
  // uses the flat brushes as they are when the line runs.
  COLORREF Toolbar() const { return BrushColor(dxBarFlatBrushes().Toolbar); }
  COLORREF Border() const { return BrushColor(dxBarFlatBrushes().Border); }
  COLORREF Hot() const { return BrushColor(dxBarFlatBrushes().Sel); }
  // A menu whose background brush differs from every other colour drawn.
  static TdxBarSubMenuFrame Menu() {
    TdxBarSubMenuFrame menu;
    // Each brush gets its own system colour, so a pixel shows which of the menu's brushes painted
    // it: INFOBK stands for BkBrush, WINDOW for ToolbarBrush and BTNHIGHLIGHT for LightBrush.
    menu.BkBrush = dxBarSysBrush(COLOR_INFOBK);
    menu.ToolbarBrush = dxBarSysBrush(COLOR_WINDOW);
    menu.LightBrush = dxBarSysBrush(COLOR_BTNHIGHLIGHT);
    // The flat look's band beside the text is 19 + 3 = 22 pixels wide with this size, so columns 0
    // to 21 belong to the band and column 22 is the first of the text part.
    menu.TextSize = 19;
    return menu;
  }
};

}  // namespace

// Three dockings are compared because the mark moves: a strip 11 pixels wide at the right of a
// horizontal bar, a strip 11 pixels high at the bottom of a vertical one, and a square in the
// caption of a floating one.
TEST_F(TFramePainterTest, MarkRectangleSitsAtTheEndOfTheBarOrTheCaption) {
  TdxBar* top = AddToolbar({L"订单查询"});
  TdxBar* left = AddToolbar({L"材料库"}, dsLeft);
  TdxBar* floating = AddToolbar({L"五金件"}, dsNone);
  for (TdxBar* bar : {top, left}) {
    TdxBarControl* control = ControlOf(bar);
    const TRect client = control->ClientRect();
    const TRect expected = bar == top ? TRect(client.Right - 11, 0, client.Right, client.Bottom)
                                      : TRect(0, client.Bottom - 11, client.Right, client.Bottom);
    EXPECT_EQ(expected, Base()->BarMarkRect(control));
  }
  TdxBarControl* control = ControlOf(floating);
  // The caption and close button geometry below has meaning only for a floating bar with a close
  // button, so the test stops here if either is missing.
  ASSERT_EQ(dsNone, control->DockingStyle());
  ASSERT_TRUE(control->ShowsCloseButton());
  const TRect caption = control->GetCaptionRect();
  EXPECT_LT(caption.Bottom, 0);  // above the client area
  // The mark stands left of the close button with a one-pixel gap. It is as wide as the caption is
  // high: with a caption 14 high ending at 100 and a button 12 wide, shift is 13 and the mark runs
  // from 73 to 87.
  const int shift = Base()->BarCloseButtonSize().cx + 1;
  EXPECT_EQ(TRect(caption.Right - caption.Height() - shift, caption.Top, caption.Right - shift, caption.Bottom),
            Base()->BarMarkRect(control));
  // The close button takes the caption's last square, centred in it.
  const TRect close = control->GetCloseButtonRect();
  EXPECT_EQ(caption.Right, close.Right);
  EXPECT_EQ(Base()->BarCloseButtonSize(), TSize(close.Width(), close.Height()));
}

TEST_F(TFramePainterTest, DockedMarkElementAndChevronsOfTruncatedBars) {
  TdxBar* top = AddToolbar({L"订单查询"});
  TdxBar* left = AddToolbar({L"材料库"}, dsLeft);
  const COLORREF text = Sys(COLOR_BTNTEXT);
  {
    SCOPED_TRACE("docked at the top: a down arrow at the bottom, right-pointing chevrons");
    TdxBarControl* control = ControlOf(top);
    control->SetTruncated(true);
    // A compact bar height moves the two signs apart by a pixel each: the arrow one row down, the
    // chevrons one row up.
    const int c = Base()->BarHeightIsCompact(control, control->ClientRect()) ? 1 : 0;
    TPaintDib dib(11, 22);
    Base()->BarDrawMarkElements(control, dib.DC(), TRect(0, 0, 11, 22));
    // Without compact height the arrow fills rows 15 to 17, narrowing from x = 3..7 to the tip at
    // x = 5, and the chevrons start at row 4. With it they start at rows 16 and 3.
    const int y = 15 + c, y0 = 4 - c;
    ExpectPixels(dib, {{3, y, text}, {7, y, text}, {4, y + 1, text}, {5, y + 2, text},
                       {2, y, kMarker}, {8, y, kMarker}, {4, y + 2, kMarker}, {5, y + 3, kMarker},
                       // chevrons from x = 2 and x = 6, each two pixels wide
                       {2, y0, text}, {3, y0, text}, {4, y0 + 2, text}, {5, y0 + 2, text}, {2, y0 + 4, text},
                       {3, y0 + 4, text}, {6, y0, text}, {7, y0, text}, {4, y0, kMarker}, {1, y0 + 5, kMarker}});
    // The same bar without truncation must keep its arrow at the same row and lose both chevrons,
    // which shows that the chevrons depend on the truncated flag alone.
    control->SetTruncated(false);
    TPaintDib plain(11, 22);
    Base()->BarDrawMarkElements(control, plain.DC(), TRect(0, 0, 11, 22));
    ExpectPixels(plain, {{3, y, text}, {2, y0, kMarker}, {6, y0, kMarker}});
  }
  {
    SCOPED_TRACE("docked at the left: a left arrow at the top, downward chevrons");
    TdxBarControl* control = ControlOf(left);
    control->SetTruncated(true);
    // Width and height are swapped against the top-docked case, because the mark of a vertical bar
    // lies across the bar's width.
    TPaintDib dib(22, 11);
    Base()->BarDrawMarkElements(control, dib.DC(), TRect(0, 0, 22, 11));
    // With w = 22 the first chevron runs from (14, 2) over (16, 4) towards (19, 1). That last
    // point stays untouched because a GDI line leaves out its end point, so (18, 2) is the last
    // pixel drawn.
    ExpectPixels(dib, {{5, 3, text}, {5, 7, text}, {4, 4, text}, {3, 5, text}, {4, 3, kMarker}, {2, 5, kMarker},
                       // chevrons from p = 2 and p = 6 along (w - 8, p) (w - 6, p + 2) (w - 3, p - 1)
                       {14, 2, text}, {16, 4, text}, {18, 2, text}, {14, 3, text}, {16, 5, text}, {14, 6, text},
                       {16, 8, text}, {19, 1, kMarker}, {13, 2, kMarker}});
  }
}

TEST_F(TFramePainterTest, FlatDockedMarkByState) {
  Manager->SetStyle(bmsFlat);
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  const COLORREF highlight = Sys(COLOR_HIGHLIGHT);
  // For msNone the frame and the fill have the same colour, so no frame is visible. A selected
  // mark changes both, while a pressed one has a border line round the plain toolbar colour.
  struct Case {
    TdxBarMarkState State;
    COLORREF Frame, Fill;
  } const cases[] = {{msNone, Toolbar(), Toolbar()}, {msSelected, highlight, Hot()}, {msPressed, Border(), Toolbar()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.State));
    control->ChangeMarkState(c.State);
    TPaintDib dib(11, 22);
    Flat()->BarDrawMarks(control, dib.Canvas(), TRect(0, 0, 11, 22), dxBarFlatBrushes().Toolbar);
    // The right and bottom sides of a rectangle are exclusive, so the opposite corner of the 11 x
    // 22 mark is pixel (10, 21).
    ExpectPixels(dib, {{0, 0, c.Frame}, {10, 21, c.Frame}, {1, 1, c.Fill}, {9, 5, c.Fill}});
    // The arrow's exact place is checked in the test of the docked mark elements; here it is
    // enough that its colour appears inside the frame in each state.
    EXPECT_TRUE(dib.ColorsIn(TRect(1, 1, 10, 21)).count(Sys(COLOR_BTNTEXT)));
  }
  control->ChangeMarkState(msNone);
}

TEST_F(TFramePainterTest, FlatFloatingBorderRingsReachTheClientArea) {
  Manager->SetStyle(bmsFlat);
  TdxBarControl* control = ControlOf(AddToolbar({L"订单查询"}));
  const COLORREF brush = Sys(COLOR_INFOBK);
  // The border is two one-pixel rings, then the given brush up to the client area. Depth 4 leaves
  // two rings for the brush, depth 2 leaves none.
  for (int depth : {4, 2}) {
    SCOPED_TRACE(depth);
    TPaintDib dib(30, 30);
    TRect R(0, 0, 30, 30);
    // The client rectangle starts ten rows below the border, as if a caption stood above it. R
    // must still come back inset by depth on all four sides, so the extra space at the top must
    // not count as border.
    Flat()->BarDrawFloatingBarBorder(control, dib.DC(), R, TRect(depth, depth + 10, 30 - depth, 30 - depth),
                                     dxBarSysBrush(COLOR_INFOBK));
    EXPECT_EQ(TRect(depth, depth, 30 - depth, 30 - depth), R);
    ExpectPixels(dib, {{0, 15, Border()}, {29, 0, Border()}, {1, 15, Sys(COLOR_BTNHIGHLIGHT)},
                       {28, 28, Sys(COLOR_BTNHIGHLIGHT)}, {depth, 15, kMarker}, {15, depth, kMarker}});
    // With depth 4 the brush rings are pixels 2 and 3 on the near sides and 26 and 27 on the far
    // ones, so (26, 26) is the innermost brush pixel before the client area.
    if (depth == 4) ExpectPixels(dib, {{2, 15, brush}, {3, 3, brush}, {26, 26, brush}});
  }
}

TEST_F(TFramePainterTest, FlatCloseButtonCrossOnItsCaptionElement) {
  Manager->SetStyle(bmsFlat);
  TdxBarControl* control = ControlOf(AddToolbar({L"订单查询"}, dsNone));
  const COLORREF inactive = Sys(COLOR_INACTIVECAPTION), highlight = Sys(COLOR_HIGHLIGHT);
  // Selected and pressed share the highlight frame and differ in the fill. The cross changes from
  // the caption's text colour to the button's as soon as the button has a fill of its own.
  struct Case {
    TdxBarMarkState State;
    COLORREF Corner, Fill, Cross;
  } const cases[] = {{msNone, inactive, inactive, Sys(COLOR_CAPTIONTEXT)},
                     {msSelected, highlight, Hot(), Sys(COLOR_BTNTEXT)},
                     {msPressed, highlight, BrushColor(dxBarFlatBrushes().DownedSel), Sys(COLOR_BTNTEXT)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.State));
    control->SetCloseButtonState(c.State);
    TPaintDib dib(16, 14);
    Flat()->BarDrawCloseButton(control, dib.DC(), TRect(0, 0, 16, 14));
    // The cross spans (3, 4)-(13, 13): two diagonals two pixels wide.
    ExpectPixels(dib, {{0, 0, c.Corner}, {15, 13, c.Corner}, {5, 4, c.Fill}, {3, 5, c.Fill}, {3, 4, c.Cross},
                       {4, 4, c.Cross}, {11, 12, c.Cross}, {12, 12, c.Cross}, {3, 12, c.Cross}, {12, 4, c.Cross},
                       {7, 8, c.Cross}, {13, 12, c.Fill}});
  }
  control->SetCloseButtonState(msNone);
}

TEST_F(TFramePainterTest, FloatingToolbarOnScreenShowsItsFlatFrame) {
  Manager->SetStyle(bmsFlat);
  TdxBar* bar = AddToolbar({L"订单查询", L"退出系统"}, dsNone);
  bar->SetCaption(L"Tools");
  TdxBarControl* control = ControlOf(bar);
  HWND wnd = control->WindowHandle();
  // RDW_FRAME makes the non-client frame repaint and works only together with RDW_INVALIDATE.
  // RDW_UPDATENOW has the painting done before the call returns; without it the pixels below would
  // be read before the queued paint messages are handled.
  RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  RECT window;
  GetWindowRect(wnd, &window);
  // GetWindowRect answers in screen coordinates. Only the size is used, because a window DC has
  // its origin at the window's own top-left corner, frame included.
  const int w = window.right - window.left, h = window.bottom - window.top;
  const TRect caption = Flat()->CalcFloatingCaptionRect(TRect(0, 0, w, h));
  // The window versions of the two rectangles are needed here: client coordinates would put the
  // caption at negative rows, which do not match the window DC.
  const TRect close = control->GetCloseButtonWindowRect();
  const TRect mark = control->GetMarkWindowRect();
  // A strict gap is required, since the pixel at mark.Right is read below as a piece of bare
  // caption between the mark and the close button.
  ASSERT_LT(mark.Right, close.Left);
  HDC DC = GetWindowDC(wnd);
  EXPECT_EQ(Border(), GetPixel(DC, 0, h / 2));
  EXPECT_EQ(Border(), GetPixel(DC, w - 1, 0));
  EXPECT_EQ(Sys(COLOR_BTNHIGHLIGHT), GetPixel(DC, 1, h / 2));
  EXPECT_EQ(Sys(COLOR_INACTIVECAPTION), GetPixel(DC, caption.Left + 1, caption.Top + 1));
  EXPECT_EQ(Sys(COLOR_INACTIVECAPTION), GetPixel(DC, mark.Right, mark.Top + 1));
  // The caption below the caption line continues in the toolbar colour.
  EXPECT_EQ(Toolbar(), GetPixel(DC, caption.Left + 1, caption.Bottom));
  // The caption is split into three separate ranges. The title, the cross and the arrow share one
  // colour, so a single set could not tell which of them is missing.
  std::set<COLORREF> text, cross, arrow;
  for (int y = caption.Top; y < caption.Bottom; ++y) {
    for (int x = caption.Left + 4; x < mark.Left; ++x) text.insert(GetPixel(DC, x, y));
    for (int x = close.Left; x < close.Right; ++x) cross.insert(GetPixel(DC, x, y));
    for (int x = mark.Left; x < mark.Right; ++x) arrow.insert(GetPixel(DC, x, y));
  }
  // The DC is released before the last expectations; the sets already hold all the colours they
  // need.
  ReleaseDC(wnd, DC);
  for (const auto* colors : {&text, &cross, &arrow}) EXPECT_TRUE(colors->count(Sys(COLOR_CAPTIONTEXT)));
}

TEST_F(TFramePainterTest, StatusBarGripInTheBottomRightCorner) {
  TdxBarControl* control = ControlOf(AddToolbar({L"订单查询"}));
  const TSize grip = Base()->StatusBarGripSize(Manager);
  ASSERT_GE(grip.cx, 12);
  // The bitmap is much wider than the grip, so the columns left of it can show that the painter
  // keeps to its own column.
  TPaintDib dib(60, 20);
  Base()->BarDrawStatusBarGrip(control, dib.DC(), TRect(0, 0, 60, 20), dxBarSysBrush(COLOR_INFOBK));
  const COLORREF shadow = Sys(COLOR_BTNSHADOW), light = Sys(COLOR_BTNHIGHLIGHT), back = Sys(COLOR_INFOBK);
  // The column is the bar's background; the classic grip lies over it in the
  // bottom-right square, its lines in shadow and highlight, its face left out.
  ExpectPixels(dib, {{60 - grip.cx, 2, back}, {59 - grip.cx, 2, kMarker}, {60 - grip.cx, 20 - grip.cy, back}});
  const TRect square(60 - grip.cx, 20 - grip.cy, 60, 20);
  const std::set<COLORREF> colors = dib.ColorsIn(square);
  EXPECT_TRUE(colors.count(shadow));
  EXPECT_TRUE(colors.count(light));
  EXPECT_FALSE(colors.count(Sys(COLOR_BTNFACE)));
  // It is the bar module's transparent classic grip, pixel for pixel.
  TPaintDib classic(60, 20);
  // The reference picture gets the same background first, because the transparent grip leaves the
  // pixels between its lines as they are.
  dxFillSolidRect(classic.DC(), square, clInfoBk);
  dxBarDrawTransparentSizeGrip(classic.DC(), square);
  // ASSERT ends the test at the first differing pixel, so a shifted grip gives one message and not
  // one for each pixel of the square.
  for (int y = square.Top; y < square.Bottom; ++y)
    for (int x = square.Left; x < square.Right; ++x) ASSERT_EQ(classic.At(x, y), dib.At(x, y)) << x << "," << y;
}

TEST_F(TFramePainterTest, FlatDetachCaptionStripesKeepTheirWidth) {
  // The stripes are 33 pixels wide whatever the caption's width. The expected lefts agree with
  // Left + (width - 33) / 2 rounded towards zero: 10 + (20 - 33) / 2 = 4 for the narrow caption
  // and 2 + (36 - 33) / 2 = 3 for the wide one.
  struct Case {
    const char* Name;
    bool Selected;
    TRect Caption;
    int StripeLeft, FirstStripe;
    COLORREF Stripe, Fill;
  } const cases[] = {
      {"narrow", false, TRect(10, 0, 30, 7), 4, 1, Sys(COLOR_BTNSHADOW), Toolbar()},
      {"narrow and hot", true, TRect(10, 0, 30, 7), 4, 2, Sys(COLOR_BTNTEXT), Hot()},
      {"wide", false, TRect(2, 0, 38, 7), 3, 1, Sys(COLOR_BTNSHADOW), Toolbar()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBarSubMenuFrame menu = Menu();
    menu.DetachCaptionSelected = c.Selected;
    TPaintDib dib(40, 7);
    Flat()->SubMenuControlDrawDetachCaption(menu, dib.DC(), c.Caption);
    // Column right is the first one past a stripe. In the narrow cases x = 3 and x = 37 lie
    // outside the caption 10..30 and must be untouched; in the wide case x = 2 and x = 36 lie
    // inside 2..38 and show the fill. Selected counts as 1 in the lambda, which leaves out the
    // highlight frame on both sides.
    const int first = c.FirstStripe, right = c.StripeLeft + 33;
    // Beside the stripes: the caption's fill, or nothing outside the caption.
    auto beside = [&](int x) { return x >= c.Caption.Left + c.Selected && x < c.Caption.Right - c.Selected ? c.Fill : kMarker; };
    ExpectPixels(dib, {{c.StripeLeft, first, c.Stripe}, {right - 1, first, c.Stripe}, {20, first + 2, c.Stripe},
                       {20, first + 1, c.Fill}, {c.StripeLeft - 1, first, beside(c.StripeLeft - 1)},
                       {right, first, beside(right)}});
    // A hot caption has a frame in the highlight colour, which is also why its first stripe lies
    // in row 2 and not in row 1.
    if (c.Selected) ExpectPixels(dib, {{10, 0, Sys(COLOR_HIGHLIGHT)}, {29, 6, Sys(COLOR_HIGHLIGHT)}});
  }
}

TEST_F(TFramePainterTest, SubMenuBorders) {
  const COLORREF face = Sys(COLOR_BTNFACE), window = Sys(COLOR_WINDOW);
  TdxBarSubMenuFrame menu = Menu();
  {
    SCOPED_TRACE("plain look");
    TPaintDib dib(40, 30);
    Base()->SubMenuControlDrawBorder(menu, dib.DC(), TRect(0, 0, 40, 30));
    // Light comes from the top left: face colour on the left and top edges, dark shadow on the
    // right and bottom. Pixel (1, 1) stays untouched as long as the menu cannot be detached.
    ExpectPixels(dib, {{0, 0, face}, {20, 0, face}, {0, 20, face}, {39, 20, Sys(COLOR_3DDKSHADOW)},
                       {20, 29, Sys(COLOR_3DDKSHADOW)}, {1, 1, kMarker}});
  }
  // The later blocks depend on these fields, so they are set after the plain menu has been
  // checked. The caption takes rows 3 to 7, and the owner link opens columns 5 to 19 of the top
  // edge.
  menu.Detachable = true;
  menu.DetachCaptionHeight = 5;
  menu.DetachCaptionRect = TRect(3, 3, 37, 8);
  menu.OwnerLinkRect = TRect(5, 0, 20, 1);
  {
    SCOPED_TRACE("plain look, detachable");
    TPaintDib dib(40, 30);
    // The area is 5 + 3 = 8 rows high and begins at row 1, so (2, 8) is the last pixel of its left
    // frame line and (2, 9) already belongs to the untouched inside.
    Base()->SubMenuControlDrawBorder(menu, dib.DC(), TRect(0, 0, 40, 30));
    // The detach caption area frame is as high as the area (caption + 3) minus 1.
    ExpectPixels(dib, {{1, 1, Sys(COLOR_BTNHIGHLIGHT)}, {2, 2, face}, {2, 8, face}, {2, 9, kMarker},
                       {20, 5, Sys(COLOR_INACTIVECAPTION)}});
  }
  {
    SCOPED_TRACE("flat look, detachable, joined to its owner");
    TPaintDib dib(40, 30);
    Flat()->SubMenuControlDrawBorder(menu, dib.DC(), TRect(0, 0, 40, 30));
    // Between x = 5 and 20 the top line has the toolbar colour and not the border colour, which
    // joins the menu to its owner. The inner sides beside the caption use the menu's own
    // ToolbarBrush (window colour here) down to row 6, while the caption is filled with the flat
    // look's toolbar brush. Its first stripe is one row below the caption's top, in row 4.
    ExpectPixels(dib, {{25, 0, Border()}, {0, 15, Border()}, {10, 0, Toolbar()}, {1, 1, window}, {1, 6, window},
                       {38, 6, window}, {1, 7, kMarker}, {20, 3, Toolbar()}, {20, 4, Sys(COLOR_BTNSHADOW)},
                       {20, 5, Toolbar()}, {20, 6, Sys(COLOR_BTNSHADOW)}});
  }
  {
    SCOPED_TRACE("flat client border");
    TPaintDib dib(40, 30);
    Flat()->SubMenuControlDrawClientBorder(menu, dib.DC(), TRect(0, 0, 40, 30), dxBarSysBrush(COLOR_INFOBK));
    // The corners (0, 0) and (0, 29) belong to the top and bottom lines, so the left side has its
    // different colour only between them.
    ExpectPixels(dib, {{0, 0, window}, {0, 29, window}, {39, 15, window}, {0, 15, Sys(COLOR_INFOBK)},
                       {1, 1, kMarker}});
  }
}

TEST_F(TFramePainterTest, SubMenuGroupSeparators) {
  const COLORREF shadow = Sys(COLOR_BTNSHADOW), menuBack = Sys(COLOR_INFOBK), window = Sys(COLOR_WINDOW);
  // TextPart is the part right of the band. It has the menu's background for a recent item and the
  // colour of ToolbarBrush when the separator opens the rarely used group; the band itself keeps
  // the toolbar colour in both cases.
  struct Case {
    const char* Name;
    bool NonRecent, ChangeRecentGroup;
    COLORREF TextPart;
  } const cases[] = {{"recent", false, false, menuBack}, {"starts the rarely used group", true, true, window}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBarSubMenuItemFrame item;
    item.NonRecent = c.NonRecent;
    item.ChangeRecentGroup = c.ChangeRecentGroup;
    TPaintDib dib(100, 20);
    // The text starts after the band (text size 19 + 3); the line 8 further.
    Flat()->SubMenuControlDrawBeginGroup(Menu(), item, dib.Canvas(), TRect(0, 10, 100, 15));
    // The rectangle covers rows 10 to 14, so the line is in the middle row 12. It starts at 22 + 8
    // = 30 and reaches the right end; rows 11 and 9 show that it is one pixel high and that
    // nothing is drawn above the rectangle.
    ExpectPixels(dib, {{5, 12, Toolbar()}, {21, 12, Toolbar()}, {22, 12, c.TextPart}, {29, 12, c.TextPart},
                       {30, 12, shadow}, {99, 12, shadow}, {30, 11, c.TextPart}, {30, 9, kMarker}});
  }
  {
    SCOPED_TRACE("plain look: an etched line in the middle");
    TPaintDib dib(100, 20);
    Base()->SubMenuControlDrawBeginGroup(Menu(), TdxBarSubMenuItemFrame(), dib.Canvas(), TRect(0, 10, 100, 20));
    // The two lines lie on either side of the middle of rows 10 to 19: shadow in row 14 and
    // highlight in row 15.
    ExpectPixels(dib, {{50, 13, menuBack}, {50, 14, shadow}, {50, 15, Sys(COLOR_BTNHIGHLIGHT)}, {50, 16, menuBack}});
  }
  TdxBarSubMenuItemFrame starts;
  starts.NonRecent = starts.ChangeRecentGroup = true;
  const TRect item(0, 40, 100, 60);
  // The separator is placed above the item. The plain one is 10 rows high and leaves row 39 free
  // before the item at 40; the flat one is 5 rows high and touches the item.
  EXPECT_EQ(TRect(0, 29, 100, 39), Base()->SubMenuControlBeginGroupRect(Menu(), starts, item));
  EXPECT_EQ(TRect(0, 35, 100, 40), Flat()->SubMenuControlBeginGroupRect(Menu(), starts, item));
}

TEST_F(TFramePainterTest, ExpandMarkIsTwoStackedChevronsOnASunkenFrame) {
  TdxBarSubMenuFrame menu = Menu();
  menu.MarkSize = 14;  // arrow size (14 - 6) div 2 = 4
  const COLORREF text = Sys(COLOR_BTNTEXT);
  TPaintDib dib(20, 14);
  // Painting the mark also takes its rectangle out of the clip region. The region is saved first
  // so that this exclusion can be undone after the fill that tests it.
  dib.Canvas()->SaveClipRegion();
  Base()->PaintSubMenuToBitmap(menu, dib.Canvas(), TRect(0, 0, 20, 14), true);
  // Whatever is painted next leaves the mark alone.
  dxBarFillRect(dib.DC(), TRect(0, 0, 20, 14), dxBarSysBrush(COLOR_WINDOW));
  dib.Canvas()->RestoreClipRegion();
  const COLORREF light = Sys(COLOR_BTNHIGHLIGHT);
  // The second chevron repeats the first four rows lower. The tip column x = 9 is two rows below
  // the ends, and every column is two pixels deep, as in rows 5 and 6 at the tip of the upper one.
  ExpectPixels(dib, {{0, 0, light}, {19, 13, Sys(COLOR_BTNSHADOW)}, {2, 2, light},
                     // rows 3-4 and 7-8: V shapes from x = 7 to x = 11, two pixels deep
                     {7, 3, text}, {7, 4, text}, {9, 5, text}, {9, 6, text}, {11, 3, text}, {11, 4, text},
                     {7, 7, text}, {9, 9, text}, {9, 10, text}, {11, 8, text}, {7, 5, light}, {12, 3, light}});
}

// Glyphs centred in a rectangle at an end of the int range stay there: the
// sum of two sides must not wrap round and bring them into view.
TEST_F(TFramePainterTest, GlyphsCentredNearTheEndsOfTheIntRangeStayOutOfView) {
  TdxBarControl* control = ControlOf(AddToolbar({L"订单查询"}));
  TdxBarSubMenuFrame menu = Menu();
  menu.MarkSize = 14;
  // The four glyphs are drawn by methods with different parameters, so each call is wrapped in a
  // function of a bitmap and a rectangle and one loop can test them all.
  const struct {
    const char* Name;
    std::function<void(TPaintDib&, const TRect&)> Draw;
  } glyphs[] = {
      {"mark arrow", [&](TPaintDib& dib, const TRect& R) { Base()->BarDrawMark(control, dib.DC(), R); }},
      {"expand mark", [&](TPaintDib& dib, const TRect& R) { Base()->SubMenuControlDrawMarkContent(menu, dib.DC(), R, false); }},
      {"check mark", [&](TPaintDib& dib, const TRect& R) { Flat()->DrawCheckMarkOverGlyph(nullptr, dib.DC(), R, ptMenu, true); }},
      {"group separator",
       [&](TPaintDib& dib, const TRect& R) { Flat()->SubMenuControlDrawBeginGroup(menu, TdxBarSubMenuItemFrame(), dib.Canvas(), R); }},
  };
  // Rectangles of a few rows at either end: their sides' sum wraps to a
  // small number. Each glyph is first shown drawn in view by the same call.
  const TRect bounds[] = {TRect(0, INT_MIN, 40, INT_MIN + 4), TRect(0, INT_MIN, 40, INT_MIN + 30),
                          TRect(0, INT_MAX - 4, 40, INT_MAX), TRect(0, INT_MAX - 30, 40, INT_MAX)};
  for (const auto& glyph : glyphs) {
    SCOPED_TRACE(glyph.Name);
    // Without this first picture a glyph that never draws anything would pass the checks below.
    TPaintDib shown(40, 30);
    glyph.Draw(shown, TRect(0, 0, 40, 30));
    ASSERT_NE(std::set<COLORREF>{kMarker}, shown.ColorsIn(TRect(0, 0, 40, 30)));
    // INT_MIN + (INT_MIN + 4) wraps to 4, so a centre taken as half the sum would be row 2, inside
    // the 30-row bitmap. The taller rectangle would give 30 / 2 = 15, and those at INT_MAX give -3
    // and -16, close enough for a glyph to reach the top rows.
    for (const TRect& R : bounds) {
      TPaintDib dib(40, 30);
      glyph.Draw(dib, R);
      EXPECT_EQ(std::set<COLORREF>{kMarker}, dib.ColorsIn(TRect(0, 0, 40, 30))) << R.Top << ".." << R.Bottom;
    }
  }
}

TEST_F(TFramePainterTest, ScrollerArrowRecentEdgeAndNeighbourItem) {
  TdxBarSubMenuFrame menu = Menu();
  menu.ScrollAreaRect = TRect(0, 0, 40, 60);
  menu.ScrollButtonHeight = 10;
  menu.ArrowSize = 3;
  // The lower button is the last 10 rows of the scroll area; the flag true selects it here and in
  // PaintSubMenuScroller.
  EXPECT_EQ(TRect(0, 50, 40, 60), Base()->ScrollButtonRect(menu, true));
  TdxBarSubMenuItemFrame first;
  // The first item starts where the upper button ends, and both flags are set so that the group's
  // edge is drawn along its top row.
  first.AreaRect = TRect(0, 10, 40, 30);
  first.NonRecent = first.ChangeRecentGroup = true;
  TPaintDib dib(40, 60);
  dib.Canvas()->SaveClipRegion();
  Base()->PaintSubMenuScroller(menu, dib.Canvas(), false, first);
  // This fill stands for whatever the menu paints next. It must reach the button's background
  // beside the arrow, but not the arrow, the edge or the item, which the scroller has taken out of
  // the clip region.
  dxBarFillRect(dib.DC(), TRect(0, 0, 40, 60), dxBarSysBrush(COLOR_WINDOW));
  dib.Canvas()->RestoreClipRegion();
  const COLORREF text = Sys(COLOR_BTNTEXT), window = Sys(COLOR_WINDOW);
  // An upward arrow three pixels high centred in the button; the edge of the
  // rarely used group along the first item; the item itself repainted.
  ExpectPixels(dib, {{19, 4, text}, {18, 5, text}, {20, 5, text}, {17, 6, text}, {21, 6, text}, {19, 3, window},
                     {16, 6, window}, {19, 7, window}, {0, 10, Sys(COLOR_BTNSHADOW)}, {39, 10, Sys(COLOR_BTNSHADOW)},
                     {20, 11, Sys(COLOR_INFOBK)}, {20, 29, Sys(COLOR_INFOBK)}, {20, 30, window}});
}

TEST_F(TFramePainterTest, MenuMarkSizeKeepsTheChevronsEven) {
  // Fonts whose "0" is 13 and 15 pixels high: mark sizes 14 and 14 in the
  // plain look (an odd arrow size 5 shrinks the mark to 2 * 5 + 4).
  TPaintDib dib(10, 10);
  int found = 0;
  // The digit height a font gives depends on the fonts installed, so the sizes are searched for
  // instead of assumed. A negative height asks Windows for a character height without the internal
  // leading.
  for (int height = 8; height <= 30; ++height) {
    dib.Canvas()->Font()->SetHeight(-height);
    const int zero = dib.Canvas()->TextHeight(L"0");
    if (zero != 13 && zero != 15) continue;
    ++found;
    int arrow = 0, mark = 0;
    Base()->SubMenuControlCalcDrawingConsts(dib.Canvas(), 19, arrow, mark);
    // A mark of 16 would have arrow size 5, as the table below shows; because 5 is odd the mark
    // becomes 14, whose arrow size is 4.
    EXPECT_EQ(14, mark) << zero;
    // The division comes first and drops the remainder: 19 / 4 = 4, times 3 is 12, plus 1 is 13.
    // Multiplying first would give 15.
    EXPECT_EQ(19 / 4 * 3 + 1, arrow);
  }
  if (!found) GTEST_SKIP() << "no font size gives a 13 or 15 pixel high digit";
  // The plain sizes are (Mark - 6) / 2. The flat ones agree with (Mark - 4) / 2 taken down to an
  // even number: 14 gives 5 and so 4, while 16 gives 6.
  struct Case {
    int Mark, Plain, Flat;
  } const cases[] = {{12, 3, 4}, {14, 4, 4}, {16, 5, 6}, {20, 7, 8}, {24, 9, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.Plain, Base()->SubMenuControlMarkArrowSize(c.Mark)) << c.Mark;
    EXPECT_EQ(c.Flat, Flat()->SubMenuControlMarkArrowSize(c.Mark)) << c.Mark;
  }
}

TEST_F(TFramePainterTest, FlatMDIButtonsByState) {
  Manager->SetStyle(bmsFlat);
  TdxBarControl* control = ControlOf(AddToolbar({L"订单查询"}));
  const COLORREF highlight = Sys(COLOR_HIGHLIGHT), text = Sys(COLOR_BTNTEXT);
  const TdxBarFlatBrushes& b = dxBarFlatBrushes();
  // State 1 is the disabled button: it looks like state 0 but for its glyph, which may not have
  // the button text colour. States 2 to 4 share the highlight frame and are told apart by their
  // fill.
  struct Case {
    int State;
    COLORREF Corner, Fill;
    bool Enabled;
  } const cases[] = {{0, Toolbar(), Toolbar(), true},
                     {1, Toolbar(), Toolbar(), false},
                     {2, highlight, Hot(), true},
                     {3, highlight, BrushColor(b.Downed), true},
                     {4, highlight, BrushColor(b.DownedSel), true}};
  for (TdxBarMDIButton button : {mdibMinimize, mdibRestore, mdibClose})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << int(button) << " state " << c.State);
      TPaintDib dib(18, 16);
      Flat()->BarDrawMDIButton(control, button, c.State, dib.DC(), TRect(0, 0, 18, 16));
      ExpectPixels(dib, {{0, 0, c.Corner}, {17, 15, c.Corner}, {1, 1, c.Fill}, {16, 14, c.Fill}});
      // Only the platform's glyph is copied onto the fill, none of its face.
      const std::set<COLORREF> colors = dib.ColorsIn(TRect(1, 1, 17, 15));
      EXPECT_EQ(c.Enabled, colors.count(text) == 1);
      // The face colour is allowed when it happens to be the fill itself, which depends on the
      // desktop's colour scheme.
      EXPECT_FALSE(colors.count(Sys(COLOR_BTNFACE)) && Sys(COLOR_BTNFACE) != c.Fill);
    }
}

TEST_F(TFramePainterTest, FloatingCaptionTextStopsAtTheMark) {
  Manager->SetStyle(bmsFlat);  // a look whose mark lies at the caption's right end
  TdxBar* bar = AddToolbar({L"订单查询"}, dsNone);
  // The title is far wider than the caption of a one-button toolbar, so the text has to be cut off
  // for the test to pass.
  bar->SetCaption(L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  TdxBarControl* control = ControlOf(bar);
  const int w = control->Width(), h = control->Height();
  TPaintDib dib(w, h);
  const TRect caption = Base()->CalcFloatingCaptionRect(TRect(0, 0, w, h));
  Base()->BarDrawFloatingBarCaption(control, dib.DC(), caption, TRect(), dxBarSysBrush(COLOR_INFOBK));
  const TRect mark = control->GetMarkWindowRect();
  // There must be room between the caption's left end and the mark, or the colour checks below
  // would look at an area without text.
  ASSERT_GT(mark.Left, caption.Left + 4);
  const COLORREF back = ColorToRGB(Base()->FloatingCaptionBackColor(control));
  const COLORREF text = ColorToRGB(Base()->FloatingCaptionTextColor(control));
  // No kMarker left of the mark means that the caption's background has no gaps there.
  const std::set<COLORREF> before = dib.ColorsIn(TRect(caption.Left, caption.Top, mark.Left, caption.Bottom));
  EXPECT_TRUE(before.count(back) && before.count(text));
  EXPECT_FALSE(before.count(kMarker));
  // The plain look draws only the arrow on the mark; the text never reaches it.
  const std::set<COLORREF> onMark = dib.ColorsIn(TRect(mark.Left, caption.Top, mark.Right, caption.Bottom));
  // The exact set is compared: the caption's background colour is not in it, so the fill has to
  // stop at the mark's left side just as the text does.
  EXPECT_EQ((std::set<COLORREF>{kMarker, static_cast<COLORREF>(ColorToRGB(Base()->MarkGlyphColor(control, msNone)))}), onMark);
  ExpectPixels(dib, {{caption.Left, caption.Bottom, Sys(COLOR_INFOBK)}});
}

TEST_F(TFramePainterTest, PlainDockedBorderLeavesTheToolbarsBackground) {
  TdxBarControl* control = ControlOf(AddToolbar({L"订单查询"}));
  TPaintDib dib(40, 24);
  Base()->BarDrawDockedBarBorder(control, dib.DC(), TRect(0, 0, 40, 24), dxBarSysBrush(COLOR_INFOBK));
  // No line of its own: the ring the border reserves shows the toolbar's
  // background, so nothing from an earlier picture stays there; inside it
  // nothing is touched.
  TPaintDib background(40, 24);
  // The expected picture is drawn by the control itself with the same rectangle and brush, so the
  // test holds for whatever background the control has.
  control->DrawBackgroundRect(background.DC(), TRect(0, 0, 40, 24), false, clNone, dxBarSysBrush(COLOR_INFOBK));
  const int size = Base()->BarBorderSize();
  // If the background contained kMarker, a ring pixel that was never painted could pass as a
  // painted one.
  ASSERT_FALSE(background.ColorsIn(TRect(0, 0, 40, 24)).count(kMarker));
  int differing = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool ring = x < size || y < size || x >= 40 - size || y >= 24 - size;
      // A differing pixel adds 1. Counting them gives one failure with a number instead of up to
      // 40 * 24 = 960 messages.
      differing += dib.At(x, y) != (ring ? background.At(x, y) : kMarker);
    }
  EXPECT_EQ(0, differing);
}

TEST_F(TFramePainterTest, DropDownListBoxBorderIsShadowThenTheGivenColour) {
  TPaintDib dib(20, 12);
  Base()->DropDownListBoxDrawBorder(dib.DC(), clRed, TRect(0, 0, 20, 12));
  const COLORREF shadow = Sys(COLOR_BTNSHADOW), red = RGB(255, 0, 0);
  // Two one-pixel rings: the shadow at the outer edge, the given colour at distance 1 on all
  // sides, and from (2, 2) inwards the content is left alone.
  ExpectPixels(dib, {{0, 0, shadow}, {19, 11, shadow}, {10, 0, shadow}, {1, 1, red}, {18, 10, red}, {1, 6, red},
                     {18, 6, red}, {2, 2, kMarker}});
}

TEST_F(TFramePainterTest, LowerScrollButtonArrowPointsDown) {
  TdxBarSubMenuFrame menu = Menu();
  menu.ScrollAreaRect = TRect(0, 0, 40, 60);
  menu.ScrollButtonHeight = 10;
  menu.ArrowSize = 3;
  TdxBarSubMenuItemFrame last;
  // The last item ends at row 50, where the lower button begins, so the item and the button meet
  // without a gap.
  last.AreaRect = TRect(0, 30, 40, 50);
  TPaintDib dib(40, 60);
  dib.Canvas()->SaveClipRegion();
  Base()->PaintSubMenuScroller(menu, dib.Canvas(), true, last);
  dxBarFillRect(dib.DC(), TRect(0, 0, 40, 60), dxBarSysBrush(COLOR_WINDOW));
  dib.Canvas()->RestoreClipRegion();
  const COLORREF text = Sys(COLOR_BTNTEXT), window = Sys(COLOR_WINDOW);
  // In (0, 50, 40, 60) with size 3: (10 + 3) is odd, so the arrow sits a pixel higher.
  ExpectPixels(dib, {{17, 53, text}, {21, 53, text}, {18, 54, text}, {20, 54, text}, {19, 55, text},
                     {16, 53, window}, {22, 53, window}, {18, 55, window}, {19, 56, window}, {19, 52, window},
                     // the last item repainted, no recent-group edge at the bottom
                     {20, 31, Sys(COLOR_INFOBK)}, {20, 49, Sys(COLOR_INFOBK)}, {20, 30, Sys(COLOR_INFOBK)}});
}

namespace {

// A look that draws on the visual style's backgrounds.
class TNativeBackgroundPainter : public TdxBarPainter {
 public:
  // This answer is the one thing changed; the grip's size and its painting below still run the
  // base class's code, now with a native background reported.
  bool IsNativeBackground() const override { return true; }
};

}  // namespace

TEST_F(TFramePainterTest, NativeStatusBarGripComesFromTheVisualStyle) {
  if (!dxBarThemeAvailable()) GTEST_SKIP() << "no visual styles";
  const TNativeBackgroundPainter native;
  TdxBarControl* control = ControlOf(AddToolbar({L"就绪"}, dsBottom));
  const TSize grip = native.StatusBarGripSize(Manager);
  // A grip of zero size would make the rectangles below empty and the colour checks meaningless.
  ASSERT_GT(grip.cx, 0);
  ASSERT_GT(grip.cy, 0);
  TPaintDib dib(40, 40);
  native.PaintSizeGrip(control, dib.DC(), TRect(40 - grip.cx, 40 - grip.cy, 40, 40));
  EXPECT_EQ(std::set<COLORREF>{kMarker}, dib.ColorsIn(TRect(0, 0, 40 - grip.cx, 40)));
  // The theme's colours are not known in advance. More than one colour shows that something was
  // drawn, since an untouched corner holds kMarker alone.
  EXPECT_GT(dib.ColorsIn(TRect(40 - grip.cx, 40 - grip.cy, 40, 40)).size(), 1u);
}

namespace {

// A look whose mark fades between two green pictures.
class TFadingMarkPainter : public TdxBarPainter, public IdxBarFadingPainter {
 public:
  bool SupportsFading() const override { return true; }
  bool FadingImagesNeedOpaque() const override { return true; }
  void DrawMarkFadingImage(TdxBarControl*, HDC DC, bool AHot, const TRect& R) const override {
    // Both pictures have no red and no blue, so any blend of them has none either. The test
    // recognises a frame of the fade by this, whatever moment of the fade it catches.
    dxFillSolidRect(DC, R, AHot ? RGB(0, 255, 0) : RGB(0, 128, 0));
  }
  void DrawButtonFadingImage(TdxBarItemControlDrawParams*) const override {}
};

}  // namespace

// While the mark fades, its place shows the frame of the fade; after the
// fade the look draws the mark again.
TEST_F(TFramePainterTest, AFadingMarkShowsTheFadesFrame) {
  TdxFader* fader = dxGetFaderInstance();
  ASSERT_NE(fader, nullptr);
  // The system's menu animation is off under Wine: the test switches fading on.
  fader->SetState(fasEnabled);
  // The destructor also runs when an ASSERT or GTEST_SKIP leaves the test early, so running fades
  // are dropped and the fader's default state returns for the tests that follow.
  struct TRestore {
    TdxFader* Fader;
    ~TRestore() {
      Fader->Clear();
      Fader->SetState(fasDefault);
    }
  } restore{fader};
  if (!fader->IsReady()) GTEST_SKIP() << "no fader on this display";
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  TFadingMarkPainter painter;
  control->SetPainter(&painter);
  ASSERT_TRUE(control->CanFade());
  ASSERT_TRUE(control->HasMark());
  const TRect mark = painter.BarMarkItemRect(control);
  // Each call draws the mark into a new bitmap, so colours from an earlier moment of the fade
  // cannot remain in the result.
  auto markColours = [&] {
    TPaintDib dib(control->ClientWidth(), control->ClientHeight());
    painter.BarDrawMarks(control, dib.Canvas(), mark, control->GetToolbarBrush());
    return dib.ColorsIn(mark);
  };
  control->ChangeMarkState(msSelected);  // from msNone: the mark fades in
  std::set<COLORREF> fading = markColours();
  fading.erase(Sys(COLOR_BTNTEXT));  // the mark's signs go over the frame
  const bool green = std::all_of(fading.begin(), fading.end(), [](COLORREF c) { return GetRValue(c) == 0 && GetBValue(c) == 0; });
  EXPECT_TRUE(green) << "the fade's frame";
  // Clear ends the fade at once, so the test need not wait for it. From here the painter's own
  // drawing must appear, without the bright green of the hot picture.
  fader->Clear();
  EXPECT_FALSE(markColours().count(RGB(0, 255, 0))) << "the look's own mark after the fade";
  control->ChangeMarkState(msNone);
  // Going back to msNone can start a fade of its own, so the fader is cleared again. The control
  // then has to let go of the painter, which is a local object and ends with this test while the
  // control lives on.
  fader->Clear();
  control->SetPainter(nullptr);
}

// Painters that write text hand the DC back with the colours, background
// mode and font it came with, so whatever the caller draws next is not drawn
// in the caption's or the button's colours.
TEST_F(TFramePainterTest, TextPaintsGiveTheDCsColoursBack) {
  TdxBar* bar = AddToolbar({L"订单查询"}, dsNone);
  bar->SetCaption(L"板材");
  TdxBarControl* control = ControlOf(bar);
  const TRect caption = Base()->CalcFloatingCaptionRect(TRect(0, 0, control->Width(), control->Height()));
  struct Case {
    const char* Name;
    std::function<void(HDC)> Paint;
  } const cases[] = {
      {"floating caption",
       [&](HDC DC) { Base()->BarDrawFloatingBarCaption(control, DC, caption, TRect(), dxBarSysBrush(COLOR_INFOBK)); }},
      {"flat date navigator button",
       [&](HDC DC) { Flat()->DateNavigatorDrawButton(nullptr, DC, TRect(0, 0, 30, 20), L"7", true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The bitmap is at least 30 x 20, because the button is drawn in that area and the colours are
    // counted there in both cases.
    TPaintDib dib(std::max(control->Width(), 30), std::max(control->Height(), 20));
    // A new DC has black text, a white background and OPAQUE mode. Other values are set here, so a
    // painter that puts back the defaults instead of what it found is caught as well.
    SetTextColor(dib.DC(), RGB(10, 20, 30));
    SetBkColor(dib.DC(), RGB(40, 50, 60));
    SetBkMode(dib.DC(), TRANSPARENT);
    // The handle of the selected font is compared, so leaving another font selected fails even if
    // it looks the same.
    const HGDIOBJ font = GetCurrentObject(dib.DC(), OBJ_FONT);
    c.Paint(dib.DC());
    // Without this check a painter that draws nothing would pass, as it would also leave the DC
    // unchanged.
    EXPECT_GT(dib.ColorsIn(TRect(0, 0, 30, 20)).size(), 2u);  // text and its background were drawn
    EXPECT_EQ(RGB(10, 20, 30), GetTextColor(dib.DC()));
    EXPECT_EQ(RGB(40, 50, 60), GetBkColor(dib.DC()));
    EXPECT_EQ(TRANSPARENT, GetBkMode(dib.DC()));
    EXPECT_EQ(font, GetCurrentObject(dib.DC(), OBJ_FONT));
  }
}
