// The Office 2003 look pixel by pixel on 32-bit DIB sections: the dock's
// gradient by side, the docked toolbar's rounded outline with and without a
// mark in each mark state, the two-tone separators, the mark's shadowed
// signs, item faces by state and the menu's icon band.
#include "bars/controls/dxBarOffice11Painter.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarPainterChoice.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/dxOffice11.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/MessagePump.h"

#include <cstdlib>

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

TEST_F(TOffice11PainterTest, ItemFaceByState) {
  TdxBar* bar = AddToolbar({L"封边", L"打孔"});
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  const TRect bounds = control->ItemBounds();
  const int w = bounds.Width(), h = bounds.Height();
  const bool checkedSolid = dxOffice11PressedGradientFirst() == dxOffice11PressedGradientLast();
  struct Case {
    const char* Name;
    bool Selected, Downed, DrawDowned;
    TColor Top, Bottom;
    bool Framed;
  } const cases[] = {
      {"hot", true, false, false, dxOffice11HotGradientFirst(), dxOffice11HotGradientLast(), true},
      {"hot and held", true, false, true, dxOffice11PressedGradientLast(), dxOffice11PressedGradientFirst(), true},
      {"checked", false, true, false,
       checkedSolid ? dxOffice11CheckedColor() : dxOffice11PressedGradientFirst(),
       checkedSolid ? dxOffice11CheckedColor() : dxOffice11PressedGradientLast(), true},
  };
  const COLORREF frame = BrushColor(dxOffice11Palette.SelectedFrameBrush);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib dib(w, h);
    Painter()->FrameGlyphArea(control, dib.DC(), ControlOf(bar)->GetToolbarBrush(), true, TRect(0, 0, w, h), ptHorz,
                              false, c.Selected, c.Downed, c.DrawDowned, false, false);
    EXPECT_EQ(frame, dib.At(0, 0));
    EXPECT_EQ(frame, dib.At(w - 1, h - 1));
    EXPECT_TRUE(Office11Near(Office11Rgb(c.Top), dib.At(w / 2, 1), 12)) << std::hex << dib.At(w / 2, 1);
    EXPECT_TRUE(Office11Near(Office11Rgb(c.Bottom), dib.At(w / 2, h - 2), 12)) << std::hex << dib.At(w / 2, h - 2);
  }
}

TEST_F(TOffice11PainterTest, MenuBackgroundHasTheGradientIconBand) {
  TdxBar* bar = AddToolbar({L"报价"});
  TdxBarSubMenuFrame menu;
  menu.Control = ControlOf(bar);
  menu.IconAreaSize = 22;
  const int band = Painter()->SubMenuControlGetControlContentIndent(menu);
  TPaintDib dib(80, 10);
  Painter()->SubMenuControlDrawBackground(menu, dib.Canvas(), TRect(0, 0, 80, 10), dxBarSysBrush(COLOR_WINDOW),
                                          clNone);
  EXPECT_EQ(Office11Rgb(dxOffice11MenuBandGradientFirst()), dib.At(0, 5));
  EXPECT_TRUE(Office11Near(Office11Rgb(dxOffice11MenuBandGradientLast()), dib.At(band - 1, 5), 12));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), dib.At(band, 5));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), dib.At(79, 9));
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
