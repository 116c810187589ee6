// The Office 2003 look pixel by pixel on 32-bit DIB sections: the dock's
// gradient by side, the docked toolbar's rounded outline with and without a
// mark in each mark state, the two-tone separators, the mark's shadowed
// signs, item faces by state and the menu's icon band.
#include "bars/controls/dxBarOffice11Painter.h"
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarPainters.h"
#include "bars/controls/dxBarStandardPainter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/controls/dxBarXPPainter.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPainterChoice.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/foundation/dxOffice11TestSupport.h"
#include "tests/support/GdiFailures.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

COLORREF Office11Rgb(TColor AColor) { return static_cast<COLORREF>(ColorToRGB(AColor)); }

// Gradients drawn by the system may round a step differently.
bool Office11Near(COLORREF A, COLORREF B, int ATolerance = 6) {
  return std::abs(GetRValue(A) - GetRValue(B)) <= ATolerance && std::abs(GetGValue(A) - GetGValue(B)) <= ATolerance &&
         std::abs(GetBValue(A) - GetBValue(B)) <= ATolerance;
}

class TOffice11PainterTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    FSaved = dxBarPainterClassSlot(bmsOffice11);
    dxBarPainterClassSlot(bmsOffice11) = Painter();
    Manager->SetStyle(bmsOffice11);
  }
  void TearDown() override {
    TBarWindowTest::TearDown();
    dxBarPainterClassSlot(bmsOffice11) = FSaved;
  }
  const TdxBarOffice11Painter* Painter() const { return TdxBarOffice11Painter::Instance(); }
  // Draw parameters of a toolbar button drawn as if it sat in APaintType.
  template <class T>
  Owned<T> Office11Params(TdxBarItemControl* AControl, TPaintDib& ADib, TdxBarPaintType APaintType) const {
    Owned<T> params = MakeOwned<T>(AControl);
    params->Canvas = ADib.Canvas();
    params->PaintType = APaintType;
    params->Enabled = true;
    params->DefaultButtonSize = TSize(23, 22);
    Painter()->FillItemPaintValues(AControl, params->PaintValues);
    return params;
  }
  // The dock's own background at a point of the dock.
  COLORREF DockPixel(TdxDockControl* ADock, int X, int Y) const {
    TPaintDib dib(1, 1);
    Painter()->DockControlFillBackground(ADock, dib.DC(), TRect(0, 0, 1, 1), TRect(X, Y, X + 1, Y + 1), nullptr,
                                         clNone);
    return dib.At(0, 0);
  }

 private:
  TdxBarPainterClass FSaved = nullptr;
};

}  // namespace

TEST_F(TOffice11PainterTest, DockGradientRunsAcrossAndSideDocksKeepOneColour) {
  const COLORREF first = Office11Rgb(dxOffice11DockGradientFirst()), last = Office11Rgb(dxOffice11DockGradientLast());
  ASSERT_NE(first, last);
  struct Case {
    TdxBarDockingStyle Side;
    COLORREF Left, Right;
  } const cases[] = {{dsTop, first, last}, {dsBottom, first, last}, {dsLeft, first, first}, {dsRight, last, last}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Side));
    AddToolbar({L"开料"}, c.Side);
    TdxDockControl* dock = Dock(c.Side);
    dock->ResetBackgroundCache();
    const TRect R = dock->ClientRect();
    ASSERT_FALSE(R.IsEmpty());
    EXPECT_TRUE(Office11Near(c.Left, DockPixel(dock, 0, R.Height() / 2)));
    EXPECT_TRUE(Office11Near(c.Right, DockPixel(dock, R.Width() - 1, R.Height() / 2)));
  }
}

TEST_F(TOffice11PainterTest, DockedOutlineRoundsIntoTheDockWithAndWithoutMark) {
  TdxBar* bar = AddToolbar({L"材料库", L"五金件"});
  TdxBarControl* control = ControlOf(bar);
  ASSERT_EQ(Painter(), control->Painter());
  const COLORREF edge = Office11Rgb(dxOffice11BarEdgeColor()), corner = Office11Rgb(dxOffice11BarCornerColor());
  struct Case {
    const char* Name;
    bool Mark;
    TdxBarMarkState State;
  } const cases[] = {{"no mark", false, msNone},
                     {"mark", true, msNone},
                     {"hot mark", true, msSelected},
                     {"pressed mark", true, msPressed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bar->SetShowMark(c.Mark);
    control = ControlOf(bar);
    ASSERT_EQ(c.Mark, control->HasMark());
    control->ChangeMarkState(c.State);
    const int w = control->Width(), h = control->Height(), FM = control->MarkSize();
    TPaintDib dib(w, h);
    Painter()->BarDrawDockedBarBorder(control, dib.DC(), TRect(0, 0, w, h), control->GetToolbarBrush());
    TdxDockControl* dock = Dock(dsTop);
    // The corners and the start band are the dock.
    for (const TPoint p : {TPoint(0, 0), TPoint(1, h / 2), TPoint(w - 1, 0), TPoint(w - 1, h - 1), TPoint(2, h - 1)})
      EXPECT_EQ(DockPixel(dock, control->Left() + p.X, control->Top() + p.Y), dib.At(p.X, p.Y)) << p.X << "," << p.Y;
    // The top row is the dock, the next one the bar's gradient, also through
    // a moved origin (a window frame is drawn that way).
    EXPECT_EQ(DockPixel(dock, control->Left() + w / 2, control->Top()), dib.At(w / 2, 0));
    EXPECT_EQ(Office11Rgb(dxOffice11BarGradientFirst()), dib.At(w / 2, 1));
    {
      TPaintDib moved(w + 3, h + 2);
      SetViewportOrgEx(moved.DC(), 3, 2, nullptr);
      Painter()->BarDrawDockedBarBorder(control, moved.DC(), TRect(0, 0, w, h), control->GetToolbarBrush());
      EXPECT_EQ(Office11Rgb(dxOffice11BarGradientFirst()), moved.At(3 + w / 2, 2 + 1));
    }
    // The start end's inner corner, then the darker bottom line up to the mark or the far corner.
    EXPECT_EQ(corner, dib.At(3, h - 3));
    const int edgeEnd = c.Mark ? w - FM - 2 : w - 2;
    EXPECT_EQ(edge, dib.At(4, h - 1));
    EXPECT_EQ(edge, dib.At(edgeEnd - 1, h - 1));
    // Where the line ends, the corner blends into the dock (or into the mark).
    const TRect dockRect = Dock(dsTop)->ClientRect();
    const TColor dockAtEnd = dxGetGradientColorAt(dockRect, control->Left() + w, dxOffice11DockGradientFirst(),
                                                  dxOffice11DockGradientLast(), true);
    const TColor blend = c.Mark ? dxMixColors(dxOffice11MarkGradientLast(c.State), dxOffice11BarCornerColor(), 50)
                                : dxMixColors(dxOffice11BarCornerColor(), dockAtEnd, 50);
    EXPECT_EQ(Office11Rgb(blend), dib.At(edgeEnd, h - 1));
    EXPECT_EQ(corner, dib.At(edgeEnd, h - 2));
    if (c.Mark) {
      const int s = c.State;
      EXPECT_EQ(Office11Rgb(dxOffice11MarkCornerColors(s)), dib.At(w - FM - 1, 1));
      EXPECT_EQ(Office11Rgb(dxOffice11MarkCornerColors(s)), dib.At(w - 2, 2));
      // The mark's gradient reaches the outer column.
      EXPECT_TRUE(Office11Near(Office11Rgb(dxOffice11MarkGradientFirst(s)), dib.At(w - 1, 3), 40));
    }
  }
}

TEST_F(TOffice11PainterTest, DockedToolbarBodyIsTheBandedBarGradient) {
  TdxBar* bar = AddToolbar({L"柜体"});
  TdxBarControl* control = ControlOf(bar);
  const int w = control->Width(), h = control->Height();
  TPaintDib dib(w, h);
  Painter()->BarDrawDockedBackground(control, dib.DC(), TRect(0, 0, w, h), TRect(0, 0, w, h), nullptr, clNone);
  EXPECT_EQ(kMarker, dib.At(w / 2, 0));  // one pixel left to the outline
  EXPECT_EQ(Office11Rgb(dxOffice11BarGradientFirst()), dib.At(w / 2, 1));
  EXPECT_TRUE(Office11Near(Office11Rgb(dxOffice11BarGradientLast()), dib.At(w / 2, h - 2), 12));
  // A borderless toolbar shows the dock.
  bar->SetBorderStyle(bbsNone);
  control = ControlOf(bar);
  TPaintDib plain(control->Width(), control->Height());
  Painter()->BarDrawDockedBackground(control, plain.DC(), TRect(0, 0, 1, 1), TRect(0, 0, 1, 1), nullptr, clNone);
  EXPECT_EQ(DockPixel(Dock(dsTop), control->Left(), control->Top()), plain.At(0, 0));
}

TEST_F(TOffice11PainterTest, SeparatorIsADarkAndALightLineOffsetByOne) {
  TdxBar* bar = AddToolbar({L"板材"});
  TdxBarControl* control = ControlOf(bar);
  const COLORREF dark = BrushColor(dxOffice11SeparatorDarkBrush()), light = BrushColor(dxOffice11SeparatorLightBrush());
  const int side = Painter()->BarBeginGroupSideSize();
  {
    TPaintDib dib(20, 6);
    Painter()->BarDrawBeginGroup(control, dib.DC(), TRect(0, 0, 20, 6), control->GetToolbarBrush(), true);
    EXPECT_EQ(dark, dib.At(3, side));
    EXPECT_EQ(dark, dib.At(15, side));
    EXPECT_NE(dark, dib.At(16, side));
    EXPECT_EQ(light, dib.At(4, side + 1));
    EXPECT_EQ(light, dib.At(16, side + 1));
    EXPECT_NE(light, dib.At(3, side + 1));
  }
  {
    TPaintDib dib(6, 20);
    Painter()->BarDrawBeginGroup(control, dib.DC(), TRect(0, 0, 6, 20), control->GetToolbarBrush(), false);
    EXPECT_EQ(dark, dib.At(side, 3));
    EXPECT_EQ(dark, dib.At(side, 15));
    EXPECT_NE(dark, dib.At(side, 16));
    EXPECT_EQ(light, dib.At(side + 1, 4));
    EXPECT_EQ(light, dib.At(side + 1, 16));
  }
}

TEST_F(TOffice11PainterTest, MarkSignsHaveAShadowOnePixelRightAndDown) {
  TdxBar* bar = AddToolbar({L"门板"});
  TdxBarControl* control = ControlOf(bar);
  const COLORREF arrow = Office11Rgb(dxOffice11MarkArrowColor()), shadow = Office11Rgb(dxOffice11MarkArrowShadowColor());
  for (const bool truncated : {false, true}) {
    SCOPED_TRACE(truncated);
    control->SetTruncated(truncated);
    TPaintDib dib(14, 22);
    const TRect R(0, 0, 14, 22);
    Painter()->BarDrawMarkElements(control, dib.DC(), R);
    const int x = R.Right - 6, y = R.Bottom - 8;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(arrow, dib.At(x + i, y));
    EXPECT_EQ(shadow, dib.At(x + 5, y + 1));
    EXPECT_EQ(arrow, dib.At(x + 2, y + 4));  // the triangle's tip row
    const int cx = R.Right - 7, cy = R.Top + 3;
    EXPECT_EQ(truncated ? arrow : kMarker, dib.At(cx, cy));
    EXPECT_EQ(truncated ? arrow : kMarker, dib.At(cx + 4, cy + 1));
  }
}

// The window paints the mark's signs into the mark's item rectangle, inside
// the client area; the larger mark rectangle, which reaches into the rounded
// border, is what the pointer hits and what a state change invalidates.
TEST_F(TOffice11PainterTest, MarkOnTheScreenIsDrawnInItsItemRectangle) {
  TdxBar* bar = AddToolbar({L"门板"});
  bar->SetShowMark(true);
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->HasMark());
  ASSERT_FALSE(control->Truncated());
  const TRect item = Painter()->BarMarkItemRect(control), client = control->ClientRect();
  EXPECT_EQ(TRect(client.Right - control->MarkSize(), client.Top, client.Right, client.Bottom), item);
  EXPECT_EQ(TRect(item.Left, item.Top - 1, item.Right + 2, item.Bottom + 1), Painter()->BarMarkRect(control));
  EXPECT_EQ(Painter()->BarMarkRect(control), control->GetMarkRect());
  const TTestWindowPixels shown(control->WindowHandle());
  const COLORREF arrow = Office11Rgb(dxOffice11MarkArrowColor()), shadow = Office11Rgb(dxOffice11MarkArrowShadowColor());
  const int x = item.Right - 6, y = item.Bottom - 8;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(arrow, shown.At(x + i, y)) << i;
  // The shadow's right column, the client area's last one, shows too.
  EXPECT_EQ(item.Right - 1, x + 5);
  EXPECT_EQ(shadow, shown.At(x + 5, y + 1));
  EXPECT_EQ(arrow, shown.At(x + 2, y + 4));
}

TEST_F(TOffice11PainterTest, ItemFaceByState) {
  TdxBar* bar = AddToolbar({L"封边", L"打孔"});
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  const TRect bounds = control->ItemBounds();
  const int w = bounds.Width(), h = bounds.Height();
  const bool checkedSolid = dxOffice11PressedGradientFirst() == dxOffice11PressedGradientLast();
  struct Case {
    const char* Name;
    bool Selected, Downed, DrawDowned, DroppedDown;
    TColor Top, Bottom;
    bool Framed;
  } const cases[] = {
      {"hot", true, false, false, false, dxOffice11HotGradientFirst(), dxOffice11HotGradientLast(), true},
      {"hot and held", true, false, true, false, dxOffice11PressedGradientLast(), dxOffice11PressedGradientFirst(),
       true},
      {"checked", false, true, false, false,
       checkedSolid ? dxOffice11CheckedColor() : dxOffice11PressedGradientFirst(),
       checkedSolid ? dxOffice11CheckedColor() : dxOffice11PressedGradientLast(), true},
      // Dropped down with no menu hanging from it: no owner gradient, the hot one.
      {"open without a menu", true, false, false, true, dxOffice11HotGradientFirst(), dxOffice11HotGradientLast(),
       false},
  };
  const COLORREF frame = BrushColor(dxOffice11Palette.SelectedFrameBrush);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(w, h);
    Painter()->FrameGlyphArea(control, dib.DC(), ControlOf(bar)->GetToolbarBrush(), true, TRect(0, 0, w, h), ptHorz,
                              false, c.Selected, c.Downed, c.DrawDowned, c.DroppedDown, false);
    if (c.Framed) {
      EXPECT_EQ(frame, dib.At(0, 0));
      EXPECT_EQ(frame, dib.At(w - 1, h - 1));
    }
    EXPECT_TRUE(Office11Near(Office11Rgb(c.Top), dib.At(w / 2, 1), 12)) << std::hex << dib.At(w / 2, 1);
    EXPECT_TRUE(Office11Near(Office11Rgb(c.Bottom), dib.At(w / 2, h - 2), 12)) << std::hex << dib.At(w / 2, h - 2);
  }
}

// A held-down button is outlined with the selection frame, which on a black
// button face turns to the highlight text colour; anything else pressed keeps
// the palette's plain frame whatever the face.
TEST_F(TOffice11PainterTest, OnlyAHeldDownButtonTakesTheContrastFrameOfABlackFace) {
  TdxBar* bar = AddToolbar({L"封边"});
  auto* button = static_cast<TdxBarButton*>(ButtonControl(bar, 0)->Item());
  button->SetButtonStyle(bsChecked);
  PumpQueuedMessages();
  const TRect bounds = ButtonControl(bar, 0)->ItemBounds();
  const int w = bounds.Width(), h = bounds.Height();
  fndtest::TSysColorsOverride colors({{COLOR_BTNFACE, RGB(0, 0, 0)}, {COLOR_BTNTEXT, RGB(255, 255, 255)},
                                      {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}});
  ASSERT_TRUE(colors.Ok()) << "SetSysColors did not take the colours";
  dxReloadOffice11Colors();
  TFinally reload{[] { dxReloadOffice11Colors(); }};
  ASSERT_TRUE(dxIsButtonFaceBlack());
  const COLORREF plain = BrushColor(dxOffice11Palette.SelectedFrameBrush);
  ASSERT_NE(plain, RGB(255, 255, 255)) << "the two frames differ on this face";
  for (bool down : {true, false}) {
    SCOPED_TRACE(down ? "held down" : "pressed, not held down");
    button->SetDown(down);
    // The toolbar's update may make its controls anew: the control is asked
    // for once the change is through.
    PumpQueuedMessages();
    TdxBarButtonControl* control = ButtonControl(bar, 0);
    TPaintDib dib(w, h);
    Painter()->FrameGlyphArea(control, dib.DC(), ControlOf(bar)->GetToolbarBrush(), true, TRect(0, 0, w, h), ptHorz,
                              false, false, true, false, false, false);
    const COLORREF expected = down ? RGB(255, 255, 255) : plain;
    EXPECT_EQ(expected, dib.At(0, 0));
    EXPECT_EQ(expected, dib.At(w - 1, h - 1));
  }
}

TEST_F(TOffice11PainterTest, MenuBackgroundHasTheGradientIconBand) {
  TdxBar* bar = AddToolbar({L"报价"});
  TdxBarSubMenuFrame menu;
  menu.Control = ControlOf(bar);
  menu.IconAreaSize = 22;
  const int band = Painter()->SubMenuControlGetControlContentIndent(menu);
  // Every menu window carries a bitmap object: an empty one is no picture.
  Owned<TBitmap> empty = MakeOwned<TBitmap>();
  for (TBitmap* bitmap : {static_cast<TBitmap*>(nullptr), empty.get()}) {
    SCOPED_TRACE(bitmap ? "empty picture" : "no picture");
    menu.BackgroundBitmap = bitmap;
    TPaintDib dib(80, 10);
    Painter()->SubMenuControlDrawBackground(menu, dib.Canvas(), TRect(0, 0, 80, 10), dxBarSysBrush(COLOR_WINDOW),
                                            clNone);
    EXPECT_EQ(Office11Rgb(dxOffice11MenuBandGradientFirst()), dib.At(0, 5));
    EXPECT_TRUE(Office11Near(Office11Rgb(dxOffice11MenuBandGradientLast()), dib.At(band - 1, 5), 12));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), dib.At(band, 5));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), dib.At(79, 9));
    // Without a picture or an owner band the client border is not a single frame.
    EXPECT_FALSE(Painter()->SubMenuControlIsSingleMenuBorder(menu));
  }
}

TEST_F(TOffice11PainterTest, FloatingFrameIsTwoOuterRingsAndAnInnerOne) {
  TdxBar* bar = AddToolbar({L"五金"});
  bar->SetDockingStyle(dsNone);
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  ASSERT_FALSE(control->IsInternalPopup());
  const TRect client(4, 4, 26, 16);
  TPaintDib dib(30, 20);
  TRect R(0, 0, 30, 20);
  Painter()->BarDrawFloatingBarBorder(control, dib.DC(), R, client, dxBarSysBrush(COLOR_WINDOW));
  EXPECT_EQ(client, R);
  const COLORREF outer = Office11Rgb(dxOffice11FloatingBorderColor()),
                 inner = Office11Rgb(dxOffice11FloatingInnerBorderColor());
  const struct {
    int Ring;
    COLORREF Color;
  } rings[] = {{0, outer}, {1, outer}, {2, inner}, {3, GetSysColor(COLOR_WINDOW)}};
  for (const auto& ring : rings) {
    SCOPED_TRACE(ring.Ring);
    const int i = ring.Ring;
    for (const TPoint p : {TPoint(15, i), TPoint(i, 10), TPoint(29 - i, 10), TPoint(15, 19 - i), TPoint(i, i)})
      EXPECT_EQ(ring.Color, dib.At(p.X, p.Y)) << p.X << "," << p.Y;
  }
  EXPECT_EQ(kMarker, dib.At(15, 10));
}

TEST_F(TOffice11PainterTest, LeftDockedOutlineIsTheSameFigureTurned) {
  TdxBar* bar = AddToolbar({L"开料", L"封边"}, dsLeft);
  bar->SetShowMark(false);
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(control->IsDockedLeftOrRight());
  const int w = control->Width(), h = control->Height();
  TPaintDib dib(w, h);
  Painter()->BarDrawDockedBarBorder(control, dib.DC(), TRect(0, 0, w, h), control->GetToolbarBrush());
  TdxDockControl* dock = Dock(dsLeft);
  // The two top rows and the left column are the dock, and so are the corners.
  for (const TPoint p : {TPoint(w / 2, 0), TPoint(w / 2, 1), TPoint(0, h / 2), TPoint(1, 2), TPoint(w - 1, 2),
                         TPoint(1, h - 1), TPoint(w - 1, h - 1)})
    EXPECT_EQ(DockPixel(dock, control->Left() + p.X, control->Top() + p.Y), dib.At(p.X, p.Y)) << p.X << "," << p.Y;
  // The darker edge runs down the right column; the far corner has the corner colour.
  EXPECT_EQ(Office11Rgb(dxOffice11BarEdgeColor()), dib.At(w - 1, h / 2));
  EXPECT_EQ(Office11Rgb(dxOffice11BarCornerColor()), dib.At(w - 2, h - 2));
  EXPECT_EQ(Office11Rgb(dxOffice11BarCornerColor()), dib.At(w - 2, 3));
}

// The arrows of drop-down buttons and menu items take the palette's text
// colours by state, whatever colour the caller offers; they are reached
// through the base painter, as every control draws them.
TEST_F(TOffice11PainterTest, DropArrowsTakeThePaletteTextColoursByState) {
  const TdxBarPainter* painter = Painter();
  const COLORREF text = Office11Rgb(dxOffice11TextColor()), disabled = Office11Rgb(dxOffice11DisabledTextColor());
  const COLORREF hot = dxIsButtonFaceWhite() ? RGB(255, 255, 255) : text;
  struct Case {
    const char* Name;
    bool Large, Enabled, Selected;
    COLORREF Expected;
  } const cases[] = {
      {"idle", false, true, false, text},       {"hot", false, true, true, hot},
      {"disabled", false, false, false, disabled}, {"menu idle", true, true, false, text},
      {"menu disabled", true, false, true, disabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(16, 16);
    if (c.Large)
      painter->RenderLargeDropArrow(dib.DC(), TRect(0, 0, 16, 16), adRight, 4, clRed, false, c.Selected, c.Enabled);
    else
      painter->RenderDropArrow(dib.DC(), TRect(0, 0, 16, 16), adDown, clRed, false, c.Selected, c.Enabled);
    const std::set<COLORREF> colors = dib.ColorsIn(TRect(0, 0, 16, 16));
    EXPECT_EQ((std::set<COLORREF>{kMarker, c.Expected}), colors);
    // A 16-pixel-high down arrow is 4 steps: its base row is 7 pixels wide.
    if (!c.Large) {
      int widest = 0;
      for (int y = 0; y < 16; ++y) {
        int row = 0;
        for (int x = 0; x < 16; ++x) row += dib.At(x, y) == c.Expected;
        widest = std::max(widest, row);
      }
      EXPECT_EQ(7, widest);
    }
  }
}

// Backgrounds of a hosted editor's buttons, of a group header and the date
// navigator's buttons, pixel by pixel for each place and state.
TEST_F(TOffice11PainterTest, EditButtonSeparatorHeaderAndDateNavigatorBackgrounds) {
  TdxBar* bar = AddToolbar({L"五金"});
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  // Editor buttons: only the normal and the hot state are the bar's to draw.
  for (int state = 0; state <= 5; ++state)
    EXPECT_EQ(state == 0 || state == 3, Painter()->EditButtonIsCustomBackground(state)) << state;
  HBRUSH own = dxBarSysBrush(COLOR_HIGHLIGHT);
  {
    TPaintDib dib(10, 10);
    Owned<TdxBarEditLikeControlDrawParams> menu = Office11Params<TdxBarEditLikeControlDrawParams>(control, dib, ptMenu);
    Painter()->EditButtonDrawBackground(menu.get(), 0, TRect(0, 0, 5, 10), own);
    Owned<TdxBarEditLikeControlDrawParams> bar2 = Office11Params<TdxBarEditLikeControlDrawParams>(control, dib, ptHorz);
    bar2->PaintValues.NonRecent = true;  // a rarely used link is opaque
    Painter()->EditButtonDrawBackground(bar2.get(), 3, TRect(5, 0, 10, 10), own);
    EXPECT_EQ(BrushColor(dxOffice11OwnerBrush()), dib.At(2, 5));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), dib.At(7, 5));
  }
  // A group header in a menu lies on the band's last colour, and its
  // temporary brush goes away again.
  {
    TPaintDib dib(60, 16);
    Owned<TdxBarSeparatorControlDrawParams> header =
        Office11Params<TdxBarSeparatorControlDrawParams>(control, dib, ptMenu);
    header->ViewStructure = {};
    const long brushes = GdiAccounting::Live(gokBrush);
    Painter()->DrawSeparatorGlyphAndCaption(header.get(), TRect(0, 0, 60, 16));
    EXPECT_EQ(brushes, GdiAccounting::Live(gokBrush));
    EXPECT_EQ((std::set<COLORREF>{Office11Rgb(dxOffice11MenuBandGradientLast())}), dib.ColorsIn(TRect(0, 0, 60, 16)));
    EXPECT_EQ(nullptr, header->BackgroundBrush);
  }
  // Date navigator buttons stay flat (shadow ring, face ring) unless the
  // manager asks for native ones and a visual style can draw them.
  const bool themed = dxAcquireThemeHandle(totToolBar) != nullptr;
  for (const bool native : {false, true}) {
    SCOPED_TRACE(native ? "native" : "flat");
    Manager->NativeDateNavigatorButtons = native;
    TPaintDib dib(30, 20);
    Painter()->DateNavigatorDrawButton(control->Item(), dib.DC(), TRect(0, 0, 30, 20), L"7", false);
    const bool flat = !native || !themed;
    EXPECT_EQ(flat, GetSysColor(COLOR_BTNSHADOW) == dib.At(0, 0));
    EXPECT_EQ(flat, GetSysColor(COLOR_BTNFACE) == dib.At(1, 1));
    EXPECT_FALSE(dib.ColorsIn(TRect(0, 0, 30, 20)).count(kMarker));
  }
  Manager->NativeDateNavigatorButtons = false;
}

// In a menu an edit item's caption starts where the other captions start and
// its glyph ends with the band; a progress bar without icon starts past the
// band; on a toolbar none of them moves.
TEST_F(TOffice11PainterTest, EditAndProgressItemsInMenusLineUpWithTheBand) {
  TdxBar* bar = AddToolbar({L"报表"});
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  TPaintDib dib(4, 4);
  Owned<TdxBarEditLikeControlDrawParams> menu = Office11Params<TdxBarEditLikeControlDrawParams>(control, dib, ptMenu);
  Owned<TdxBarEditLikeControlDrawParams> horz = Office11Params<TdxBarEditLikeControlDrawParams>(control, dib, ptHorz);
  menu->PaintValues.IconAreaSize = 24;
  menu->PaintValues.ImageSize = TSize(16, 16);
  TdxBarSubMenuFrame frame;
  frame.IconAreaSize = 24;
  EXPECT_EQ(Painter()->SubMenuControlGetItemTextIndent(frame), Painter()->EditControlCaptionAbsoluteLeftIndent(menu.get()));
  EXPECT_GT(Painter()->EditControlCaptionAbsoluteLeftIndent(menu.get()), 24);
  EXPECT_EQ(Painter()->GetControlCaptionOffset(control), Painter()->EditControlCaptionAbsoluteLeftIndent(horz.get()));
  EXPECT_EQ(TRect(8, 0, 0, 0), Painter()->EditControlSubMenuGlyphIndents(menu.get()));

  Owned<TdxBarProgressControlDrawParams> progress =
      Office11Params<TdxBarProgressControlDrawParams>(control, dib, ptMenu);
  progress->PaintValues.IconAreaSize = 24;
  progress->ViewStructure = {};
  EXPECT_EQ(Painter()->SubMenuControlGetControlContentIndent(frame), Painter()->ProgressControlIndent(progress.get()));
  EXPECT_GE(Painter()->ProgressControlIndent(progress.get()), 24);
  progress->ViewStructure = {cpIcon};
  EXPECT_EQ(0, Painter()->ProgressControlIndent(progress.get()));
  progress->ViewStructure = {};
  progress->PaintType = ptHorz;
  EXPECT_EQ(0, Painter()->ProgressControlIndent(progress.get()));
}

// Switching the manager's style, or its look-and-feel, while bars are shown:
// the dock, the docked toolbar and an open menu are invalidated, draw with
// the new painter and print in the new look; going round the looks again
// leaves no GDI object behind.
TEST_F(TOffice11PainterTest, SwitchingTheLookRepaintsDocksToolbarsAndOpenMenus) {
  Form->Show();
  Manager->SetStyle(bmsStandard);
  Manager->LookAndFeel()->SetNativeStyle(false);
  TdxBar* bar = AddToolbar({L"开料", L"封边"});
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  AddEntry(popup, L"保存");
  TdxBarSubMenuControl* menu = ShowPopup(popup, 160, 160);
  ASSERT_NE(nullptr, menu);
  TdxDockControl* dock = Dock(dsTop);
  const COLORREF dockFirst = Office11Rgb(dxOffice11DockGradientFirst());
  const COLORREF barFirst = Office11Rgb(dxOffice11BarGradientFirst());
  const COLORREF bandFirst = Office11Rgb(dxOffice11MenuBandGradientFirst());
  struct Step {
    const char* Name;
    TdxBarManagerStyle Style;
    TcxLookAndFeelKind Kind;
    const TdxBarPainter* Painter;
    bool Office11;
  } const steps[] = {
      {"gradient style", bmsOffice11, lfStandard, Painter(), true},
      {"ultra-flat look-and-feel", bmsUseLookAndFeel, lfUltraFlat, TdxBarFlatPainter::Instance(), false},
      // the style stays: only the look-and-feel changes
      {"gradient look-and-feel", bmsUseLookAndFeel, lfOffice11, Painter(), true},
      {"standard style", bmsStandard, lfOffice11, TdxBarStandardPainter::Instance(), false},
      // without usable themes the model draws this style in the enhanced look
      {"visual style", bmsXP, lfOffice11,
       Manager->ThemeAvailable() ? static_cast<const TdxBarPainter*>(TdxBarXPPainter::Instance())
                                 : TdxBarEnhancedPainter::Instance(),
       false},
  };
  auto print = [](HWND AWnd) {
    const TRect r = dxBarGetWindowRect(AWnd);
    auto dib = std::make_unique<TPaintDib>(r.Width(), r.Height());
    SendMessageW(AWnd, WM_PRINT, reinterpret_cast<WPARAM>(dib->DC()), PRF_CLIENT | PRF_NONCLIENT);
    return dib;
  };
  auto colorsOf = [](const TPaintDib& ADib) { return ADib.ColorsIn(TRect(0, 0, ADib.Width(), ADib.Height())); };
  gdifail::TLiveCounts afterFirstRound{};
  for (int round = 0; round < 2; ++round) {
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(s.Name) + (round ? " (again)" : ""));
      TdxBarControl* toolbar = ControlOf(bar);
      const HWND windows[] = {dock->WindowHandle(), toolbar->WindowHandle(), menu->WindowHandle()};
      for (HWND w : windows) RedrawWindow(w, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOERASE);
      Manager->LookAndFeel()->SetKind(s.Kind);
      Manager->SetStyle(s.Style);
      ASSERT_EQ(s.Painter, dxBarManagerPainter(Manager));
      for (HWND w : windows) EXPECT_TRUE(GetUpdateRect(w, nullptr, FALSE)) << "not invalidated: " << w;
      PumpQueuedMessages();
      ASSERT_EQ(menu, WindowOf(popup)) << "the open menu closed";
      toolbar = ControlOf(bar);
      EXPECT_EQ(s.Painter, toolbar->Painter());
      EXPECT_EQ(s.Painter, menu->Painter());
      const auto dockPrint = print(dock->WindowHandle());
      const auto barPrint = print(toolbar->WindowHandle());
      const auto menuPrint = print(menu->WindowHandle());
      // The dock's gradient (its first colour may match another look's plain fill).
      const std::set<COLORREF> dockColors = colorsOf(*dockPrint);
      EXPECT_FALSE(dockColors.count(kMarker));
      if (s.Office11) {
        EXPECT_TRUE(dockColors.size() > 1 && dockColors.count(dockFirst) == 1);
      }
      if (s.Style == bmsStandard) {
        EXPECT_EQ(1u, dockColors.size());
      }
      EXPECT_EQ(s.Office11, colorsOf(*barPrint).count(barFirst) == 1);
      EXPECT_EQ(s.Office11, colorsOf(*menuPrint).count(bandFirst) == 1);
      EXPECT_FALSE(colorsOf(*menuPrint).count(kMarker));
    }
    if (round == 0) afterFirstRound = gdifail::LiveCounts();
  }
  EXPECT_EQ(afterFirstRound, gdifail::LiveCounts()) << gdifail::Describe(afterFirstRound) << " then "
                                                     << gdifail::Describe(gdifail::LiveCounts());
  menu->Hide();
  PumpQueuedMessages();
}

// Small elements by state, pixel by pixel: the floating caption's buttons,
// framed fills (spin buttons and the like), edit borders and the mark.
TEST_F(TOffice11PainterTest, CaptionButtonsFramedFillsEditBordersAndMarkByState) {
  TdxBar* bar = AddToolbar({L"门板"});
  TdxBarControl* control = ControlOf(bar);
  TdxBarButtonControl* button = ButtonControl(bar, 0);
  const COLORREF frame = BrushColor(dxOffice11Palette.SelectedFrameBrush);
  const COLORREF disabledText = Office11Rgb(dxOffice11DisabledTextColor());
  // Caption buttons: plain on the caption, framed and filled when hot or pressed.
  struct CaptionCase {
    TdxBarMarkState State;
    COLORREF Edge, Inside;
  } const captions[] = {
      {msNone, Office11Rgb(dxOffice11FloatingCaptionBackColor()), Office11Rgb(dxOffice11FloatingCaptionBackColor())},
      {msSelected, frame, Office11Rgb(dxOffice11HotGradientFirst())},
      {msPressed, frame, Office11Rgb(dxOffice11HotGradientLast())},
  };
  for (const CaptionCase& c : captions) {
    SCOPED_TRACE(static_cast<int>(c.State));
    TPaintDib dib(12, 12);
    Painter()->BarDrawCaptionElement(control, dib.DC(), TRect(0, 0, 12, 12), c.State);
    EXPECT_EQ(c.Edge, dib.At(0, 0));
    EXPECT_EQ(c.Edge, dib.At(11, 11));
    EXPECT_EQ(c.Inside, dib.At(6, 6));
  }
  // Framed fills: the rectangle ends up inside the frame.
  struct FillCase {
    const char* Name;
    bool Enabled, Selected, Pressed;
    COLORREF Edge, Inside;
  } const fills[] = {
      {"hot", true, true, false, frame, BrushColor(dxOffice11HotBrush())},
      {"pressed", true, true, true, frame, BrushColor(dxOffice11PressedHotBrush())},
      {"idle", true, false, false, BrushColor(Painter()->ParentBkBrush(button)), BrushColor(dxOffice11OwnerBrush())},
      {"disabled", false, false, false, disabledText, GetSysColor(COLOR_BTNFACE)},
  };
  for (const FillCase& c : fills) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(12, 12);
    TRect R(0, 0, 12, 12);
    Painter()->FrameAndFillRect(button, dib.DC(), R, c.Enabled, c.Selected, c.Pressed);
    EXPECT_EQ(TRect(1, 1, 11, 11), R);
    EXPECT_EQ(c.Edge, dib.At(0, 6));
    EXPECT_EQ(c.Inside, dib.At(6, 6));
  }
  // Edit borders: one pixel, by state and place.
  struct EditCase {
    const char* Name;
    TdxBarPaintType PaintType;
    bool Enabled, Selected;
    COLORREF Edge;
  } const edits[] = {
      {"selected", ptHorz, true, true, frame},
      {"disabled", ptHorz, false, false, disabledText},
      {"in a menu", ptMenu, true, false, BrushColor(dxOffice11OwnerBrush())},
  };
  for (const EditCase& c : edits) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(20, 12);
    Owned<TdxBarEditLikeControlDrawParams> params =
        Office11Params<TdxBarEditLikeControlDrawParams>(button, dib, c.PaintType);
    params->Enabled = c.Enabled;
    params->DrawSelected = c.Selected;
    TRect R(0, 0, 20, 12);
    Painter()->EditControlDrawBorder(params.get(), R);
    EXPECT_EQ(TRect(1, 1, 19, 11), R);
    EXPECT_EQ(c.Edge, dib.At(10, 0));
    EXPECT_EQ(kMarker, dib.At(10, 6));
  }
  // The mark's background by mark state: its gradient starts two pixels in,
  // after a strip of the bar's own background.
  for (const TdxBarMarkState state : {msNone, msSelected, msPressed}) {
    SCOPED_TRACE(static_cast<int>(state));
    control->ChangeMarkState(state);
    TPaintDib dib(14, 24);
    Painter()->PaintBarWindowFrame(control, dib.DC(), TRect(0, 2, 14, 22), control->GetToolbarBrush());
    EXPECT_EQ(Office11Rgb(dxOffice11MarkGradientFirst(state)), dib.At(7, 0));
    EXPECT_TRUE(Office11Near(Office11Rgb(dxOffice11MarkGradientLast(state)), dib.At(7, 23), 12));
    EXPECT_NE(Office11Rgb(dxOffice11MarkGradientFirst(state)), dib.At(0, 12));
  }
  control->ChangeMarkState(msNone);
}

namespace {

// Whether AWork creates at most AMost GDI objects: a failure planned after the
// first AMost creations is only reached by one more.
bool CreatesAtMost(long AMost, const std::function<void()>& AWork) {
  GdiAccounting::FailCreations(AMost, 1);
  AWork();
  const bool within = GdiAccounting::InjectedFailures() == 0;
  GdiAccounting::ResetFailures();
  return within;
}

}  // namespace

// The outline paints the body a pixel at a time through the whole bar's
// gradient: a brush for each of its hidden rows made hundreds of objects a paint.
TEST_F(TOffice11PainterTest, BodyPixelMakesOneBrushNotOnePerRow) {
  TdxBar* bar = AddToolbar({L"柜体"});
  TdxBarControl* control = ControlOf(bar);
  const int w = control->Width(), h = control->Height();
  TPaintDib whole(w, h);
  Painter()->BarDrawDockedBackground(control, whole.DC(), TRect(0, 0, w, h), TRect(0, 0, w, h), nullptr, clNone);
  for (const int y : {1, h / 2, h - 2}) {
    SCOPED_TRACE(y);
    TPaintDib dib(1, 1);
    const TRect pixel(w / 2, y, w / 2 + 1, y + 1);
    // The saved clip, the clip and the one row's brush.
    EXPECT_TRUE(CreatesAtMost(3, [&] {
      Painter()->BarDrawDockedBackground(control, dib.DC(), TRect(0, 0, 1, 1), pixel, nullptr, clNone);
    }));
    EXPECT_EQ(whole.At(w / 2, y), dib.At(0, 0));
  }
}

// One picture of a toolbar with a mark, and of an open two-entry menu, costs
// some hundreds of objects at most (the gradients still take a brush per row
// they show), not one per hidden row and per clip rectangle.
TEST_F(TOffice11PainterTest, OnePrintMakesABoundedNumberOfObjects) {
  TdxBar* bar = AddToolbar({L"材料库", L"五金件"});
  bar->SetShowMark(true);
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  AddEntry(popup, L"另存为");
  PumpQueuedMessages();
  auto print = [](TWinControl* AWindow) {
    TPaintDib dib(AWindow->Width(), AWindow->Height());
    SendMessageW(AWindow->WindowHandle(), WM_PRINT, reinterpret_cast<WPARAM>(dib.DC()), PRF_CLIENT | PRF_NONCLIENT);
  };
  EXPECT_TRUE(CreatesAtMost(310, [&] { print(ControlOf(bar)); })) << "toolbar";
  TdxBarSubMenuControl* menu = ShowPopup(popup, 100, 100);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(CreatesAtMost(375, [&] { print(menu); })) << "menu";
  menu->HideAll();
  PumpQueuedMessages();
}
