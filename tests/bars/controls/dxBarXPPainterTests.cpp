// The visual-style look: the theme states of toolbar buttons, the row lines
// of docks (pixel by pixel on DIB sections), the sizes taken from the theme
// and the geometry of what the theme draws.
#include "bars/controls/dxBarXPPainter.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarStandardPainter.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarPainterChoice.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/dxCommon.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <functional>
#include <vssym32.h>

namespace {

class TXPPainterTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    FSaved = dxBarPainterClassSlot(bmsXP);
    dxBarPainterClassSlot(bmsXP) = Painter();
    Manager->SetStyle(bmsXP);
  }
  void TearDown() override {
    TBarWindowTest::TearDown();
    dxBarPainterClassSlot(bmsXP) = FSaved;
  }
  const TdxBarXPPainter* Painter() const { return TdxBarXPPainter::Instance(); }

 private:
  TdxBarPainterClass FSaved = nullptr;
};

}  // namespace

TEST(TdxBarXPPainter, ButtonThemeStateByItemState) {
  struct Case {
    const char* Name;
    bool Enabled, DrawDowned, Downed, DroppedDown, Selected, Split;
    int State;
  } const cases[] = {
      {"idle", true, false, false, false, false, false, TS_NORMAL},
      {"hot", true, false, false, false, true, false, TS_HOT},
      {"held", true, true, false, false, true, false, TS_PRESSED},
      {"checked", true, false, true, false, false, false, TS_CHECKED},
      {"checked split", true, false, true, false, false, true, TS_CHECKED},
      {"open", true, false, false, true, false, false, TS_CHECKED},
      {"open split stays hot", true, false, false, true, true, true, TS_HOT},
      {"disabled wins", false, true, true, true, true, false, TS_DISABLED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.State, TdxBarXPPainter::ButtonThemeState(c.Enabled, c.DrawDowned, c.Downed, c.DroppedDown, c.Selected,
                                                         c.Split))
        << c.Name;
}

TEST(TdxBarXPPainter, ComboArrowIsTheScrollBarHeightOnWindows61) {
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), dxBarMeasureXPMetrics(true).ComboArrowWidth);
  const TdxBarXPMetrics other = dxBarMeasureXPMetrics(false);
  EXPECT_GT(other.ComboArrowWidth, 0);
  EXPECT_GT(other.GripperSize, 0);
  EXPECT_GT(other.SeparatorSize, 0);
}

TEST_F(TXPPainterTest, DockRowsGetHighlightAndShadowLinesExceptAtTheDockEdges) {
  TdxBar* first = AddToolbar({L"开料"});
  TdxBar* second = AddToolbar({L"封边"});
  second->SetRow(1);
  PumpQueuedMessages();
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  struct Case {
    TdxBarDockingStyle Side;
    bool FirstLead, LastTrail;
  } const cases[] = {{dsTop, false, false}, {dsBottom, true, false}, {dsLeft, false, true}, {dsRight, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Side));
    first->SetDockingStyle(c.Side);
    second->SetDockingStyle(c.Side);
    second->SetRow(1);
    PumpQueuedMessages();
    TdxDockControl* dock = Dock(c.Side);
    ASSERT_EQ(2, dock->RowCount());
    const TRect whole = dock->ClientRect();
    TPaintDib dib(whole.Width(), whole.Height());
    Painter()->DrawDockRowLines(dock, dib.DC());
    const bool vertical = c.Side == dsLeft || c.Side == dsRight;
    for (int row = 0; row < 2; ++row) {
      const TRect R = dock->GetRowRect(row);
      const TPoint lead = vertical ? TPoint(R.Left, (R.Top + R.Bottom) / 2) : TPoint((R.Left + R.Right) / 2, R.Top);
      const TPoint trail =
          vertical ? TPoint(R.Right - 1, (R.Top + R.Bottom) / 2) : TPoint((R.Left + R.Right) / 2, R.Bottom - 1);
      EXPECT_EQ(row == 0 && !c.FirstLead ? kMarker : light, dib.At(lead.X, lead.Y)) << "row " << row;
      EXPECT_EQ(row == 1 && !c.LastTrail ? kMarker : shadow, dib.At(trail.X, trail.Y)) << "row " << row;
    }
  }
  // Rows of borderless toolbars get no lines.
  first->SetBorderStyle(bbsNone);
  second->SetBorderStyle(bbsNone);
  PumpQueuedMessages();
  TdxDockControl* dock = Dock(dsRight);
  TPaintDib dib(dock->ClientRect().Width(), dock->ClientRect().Height());
  Painter()->DrawDockRowLines(dock, dib.DC());
  EXPECT_EQ(std::set<COLORREF>{kMarker}, dib.ColorsIn(TRect(0, 0, dib.Width(), dib.Height())));
}

TEST_F(TXPPainterTest, ThemedPartsCoverTheirRectangles) {
  if (!dxAcquireThemeHandle(totToolBar)) GTEST_SKIP() << "no visual styles";
  TdxBar* bar = AddToolbar({L"材料库"});
  TdxBarControl* control = ControlOf(bar);
  ASSERT_EQ(Painter(), control->Painter());
  TdxBarButtonControl* button = ButtonControl(bar, 0);
  const TRect bounds = button->ItemBounds();
  const int w = bounds.Width(), h = bounds.Height();
  TPaintDib idle(w, h), hot(w, h);
  Painter()->FrameGlyphArea(button, idle.DC(), control->GetToolbarBrush(), true, TRect(0, 0, w, h), ptHorz, false,
                            false, false, false, false, false);
  Painter()->FrameGlyphArea(button, hot.DC(), control->GetToolbarBrush(), true, TRect(0, 0, w, h), ptHorz, false,
                            true, false, false, false, false);
  EXPECT_FALSE(idle.ColorsIn(TRect(0, 0, w, h)).count(kMarker));
  bool differs = false;
  for (int y = 0; y < h && !differs; ++y)
    for (int x = 0; x < w && !differs; ++x) differs = idle.At(x, y) != hot.At(x, y);
  EXPECT_TRUE(differs) << "a hot button looks like an idle one";
  // The gripper sits after the 2-pixel inset, GripperSize wide.
  const int cw = control->Width(), ch = control->Height();
  TPaintDib grip(cw, ch);
  Painter()->BarDrawDockedBarBorder(control, grip.DC(), TRect(0, 0, cw, ch), control->GetToolbarBrush());
  const std::set<COLORREF> inside = grip.ColorsIn(TRect(2, 2, 2 + Painter()->GripperSize(), ch - 2));
  EXPECT_TRUE(inside.size() > 1 || !inside.count(kMarker));
  EXPECT_EQ(std::set<COLORREF>{kMarker}, grip.ColorsIn(TRect(2 + Painter()->GripperSize(), 0, cw, ch)));
}

// A down glyph moves by one pixel, and so does one held down: a glyph both
// down and held does not move twice.
TEST_F(TXPPainterTest, AGlyphMovesOnePixelWhetherDownHeldOrBoth) {
  TdxBar* bar = AddToolbar({L"封边"});
  TdxBarButtonControl* button = ButtonControl(bar, 0);
  const TRect area(0, 0, 24, 22);
  const TRect rest = Painter()->GetSmallImageBounds(button, area, ptHorz, TSize(16, 16), true, false, false);
  struct Case {
    bool Down, DrawDowned;
    int Shift;
  } const cases[] = {{true, false, 1}, {false, true, 1}, {true, true, 1}};
  for (const Case& c : cases) {
    const TRect moved = Painter()->GetSmallImageBounds(button, area, ptHorz, TSize(16, 16), true, c.Down, c.DrawDowned);
    EXPECT_EQ(TRect(rest.Left + c.Shift, rest.Top + c.Shift, rest.Right + c.Shift, rest.Bottom + c.Shift), moved)
        << c.Down << c.DrawDowned;
  }
}

// The square where a window's two scroll bars meet, which the system panel
// of a drop-down window paints: only with both bars, on the side of the
// vertical one.
TEST(TdxBarXPPainter, ScrollBarCornerOnlyWithBothScrollBars) {
  struct Case {
    DWORD Style, ExStyle;
    bool Corner;
  } const cases[] = {{WS_HSCROLL | WS_VSCROLL, 0, true},
                     {WS_HSCROLL | WS_VSCROLL, WS_EX_LEFTSCROLLBAR, true},
                     {WS_VSCROLL, 0, false},
                     {WS_HSCROLL, 0, false}};
  for (const Case& c : cases) {
    HWND wnd = CreateWindowExW(c.ExStyle, L"STATIC", L"", WS_POPUP | WS_BORDER | c.Style, 10, 10, 200, 150, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, wnd);
    RECT window;
    GetWindowRect(wnd, &window);
    const TRect corner = dxBarXPScrollBarCorner(wnd, TRect(window.left, window.top, window.right, window.bottom));
    if (!c.Corner) {
      EXPECT_TRUE(corner.IsEmpty());
    } else {
      // Right below the vertical bar and beside the horizontal one, as the system lays them out.
      SCROLLBARINFO vert{}, horz{};
      vert.cbSize = horz.cbSize = sizeof(SCROLLBARINFO);
      ASSERT_TRUE(GetScrollBarInfo(wnd, OBJID_VSCROLL, &vert));
      ASSERT_TRUE(GetScrollBarInfo(wnd, OBJID_HSCROLL, &horz));
      EXPECT_EQ(TRect(vert.rcScrollBar.left, horz.rcScrollBar.top, vert.rcScrollBar.right, horz.rcScrollBar.bottom),
                TRect(corner.Left + window.left, corner.Top + window.top, corner.Right + window.left,
                      corner.Bottom + window.top));
    }
    DestroyWindow(wnd);
  }
}

namespace {

// A themed part over a plain fill: what the painter must match pixel by pixel.
void XPThemedReference(TPaintDib& ADib, HBRUSH AFill, TdxThemedObjectType AType, int APart, int AState,
                       const TRect& R) {
  if (AFill) dxBarFillRect(ADib.DC(), R, AFill);
  dxUxDrawThemeBackground(dxAcquireThemeHandle(AType), ADib.DC(), APart, AState, R);
}

bool XPSamePixels(const TPaintDib& A, const TPaintDib& B) {
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x)
      if (A.At(x, y) != B.At(x, y)) return false;
  return true;
}

}  // namespace

// Each element in each state is the theme's part and state for it, pixel by
// pixel: toolbar buttons, the mark, the MDI buttons, the close button and the
// date navigator's buttons.
TEST_F(TXPPainterTest, ElementsByStateAreTheThemedPartsPixelByPixel) {
  if (!dxAcquireThemeHandle(totToolBar) || !dxAcquireThemeHandle(totWindow)) GTEST_SKIP() << "no visual styles";
  TdxBar* bar = AddToolbar({L"封边", L"打孔"});
  TdxBarControl* control = ControlOf(bar);
  TdxBarButtonControl* button = ButtonControl(bar, 0);
  HBRUSH fill = dxBarSysBrush(COLOR_WINDOW);
  const TRect R(0, 0, 24, 22);
  // An item's face: the bar's background behind the themed button.
  struct FaceCase {
    const char* Name;
    bool Enabled, Selected, Downed, DrawDowned, Split;
    int Part, State;
  } const faces[] = {
      {"idle", true, false, false, false, false, TP_BUTTON, TS_NORMAL},
      {"hot", true, true, false, false, false, TP_BUTTON, TS_HOT},
      {"held", true, true, false, true, false, TP_BUTTON, TS_PRESSED},
      {"checked", true, false, true, false, false, TP_BUTTON, TS_CHECKED},
      {"hot split", true, true, false, false, true, TP_SPLITBUTTON, TS_HOT},
      {"disabled", false, true, true, false, false, TP_BUTTON, TS_DISABLED},
  };
  for (const FaceCase& c : faces) {
    SCOPED_TRACE(c.Name);
    bar->ItemLinks()->Items(0)->Item()->SetEnabled(c.Enabled);
    button = ButtonControl(bar, 0);
    TPaintDib drawn(R.Width(), R.Height()), expected(R.Width(), R.Height());
    Painter()->FrameGlyphArea(button, drawn.DC(), fill, true, R, ptHorz, false, c.Selected, c.Downed, c.DrawDowned,
                              false, c.Split);
    control->DrawBackgroundRect(expected.DC(), R, true, clNone, fill);
    XPThemedReference(expected, nullptr, totToolBar, c.Part, c.State, R);
    EXPECT_TRUE(XPSamePixels(drawn, expected));
  }
  bar->ItemLinks()->Items(0)->Item()->SetEnabled(true);
  // MDI buttons by button and state (0 normal, 1 disabled, 2 hot, 3 held away, 4 held).
  struct MDICase {
    TdxBarMDIButton Button;
    int State, Part, ThemeState;
  } const mdi[] = {
      {mdibMinimize, 0, WP_MDIMINBUTTON, 1},   {mdibRestore, 1, WP_MDIRESTOREBUTTON, 4},
      {mdibClose, 2, WP_MDICLOSEBUTTON, 2},    {mdibClose, 3, WP_MDICLOSEBUTTON, 1},
      {mdibMinimize, 4, WP_MDIMINBUTTON, 3},
  };
  control = ControlOf(bar);
  for (const MDICase& c : mdi) {
    SCOPED_TRACE(std::to_string(c.Button) + "/" + std::to_string(c.State));
    TPaintDib drawn(16, 14), expected(16, 14);
    Painter()->BarDrawMDIButton(control, c.Button, c.State, drawn.DC(), TRect(0, 0, 16, 14));
    XPThemedReference(expected, control->GetToolbarBrush(), totWindow, c.Part, c.ThemeState, TRect(0, 0, 16, 14));
    EXPECT_TRUE(XPSamePixels(drawn, expected));
  }
  // The close button of a floating toolbar's caption by its state.
  for (const TdxBarMarkState state : {msNone, msSelected, msPressed}) {
    SCOPED_TRACE(static_cast<int>(state));
    control->SetCloseButtonState(state);
    TPaintDib drawn(15, 15), expected(15, 15);
    Painter()->BarDrawCloseButton(control, drawn.DC(), TRect(0, 0, 15, 15));
    XPThemedReference(expected, nullptr, totWindow, WP_SMALLCLOSEBUTTON, 1 + static_cast<int>(state),
                      TRect(0, 0, 15, 15));
    EXPECT_TRUE(XPSamePixels(drawn, expected));
  }
  control->SetCloseButtonState(msNone);
  // The mark by its state, over the bar's own background.
  for (const TdxBarMarkState state : {msNone, msSelected, msPressed}) {
    SCOPED_TRACE(static_cast<int>(state));
    control->ChangeMarkState(state);
    TPaintDib drawn(14, 22), expected(14, 22);
    Painter()->PaintBarWindowFrame(control, drawn.DC(), TRect(0, 0, 14, 22), control->GetToolbarBrush());
    control->DrawBackgroundRect(expected.DC(), TRect(0, 0, 14, 22), true, clNone, control->GetToolbarBrush());
    XPThemedReference(expected, nullptr, totToolBar, TP_BUTTON, 1 + static_cast<int>(state), TRect(0, 0, 14, 22));
    EXPECT_TRUE(XPSamePixels(drawn, expected));
  }
  control->ChangeMarkState(msNone);
  // Group lines: a horizontal line is the vertical separator part, and the other way round.
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    const TRect G = horizontal ? TRect(0, 0, 24, 6) : TRect(0, 0, 6, 24);
    TPaintDib drawn(G.Width(), G.Height()), expected(G.Width(), G.Height());
    Painter()->BarDrawBeginGroup(control, drawn.DC(), G, control->GetToolbarBrush(), horizontal);
    control->DrawBackgroundRect(expected.DC(), G, true, clNone, control->GetToolbarBrush());
    XPThemedReference(expected, nullptr, totToolBar, horizontal ? TP_SEPARATORVERT : TP_SEPARATOR, TS_NORMAL, G);
    EXPECT_TRUE(XPSamePixels(drawn, expected));
  }
  // The date navigator's buttons: hot when released, pressed when held.
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "pressed" : "released");
    TPaintDib drawn(30, 20), expected(30, 20);
    Painter()->DateNavigatorDrawButton(nullptr, drawn.DC(), TRect(0, 0, 30, 20), L"", pressed);
    XPThemedReference(expected, dxBarSysBrush(COLOR_WINDOW), totToolBar, TP_BUTTON, pressed ? TS_PRESSED : TS_HOT,
                      TRect(0, 0, 30, 20));
    EXPECT_TRUE(XPSamePixels(drawn, expected));
  }
}

// On toolbars the themed drop-down part shows its own arrow, so the painter
// adds none; in menus it draws the arrow sign.
TEST_F(TXPPainterTest, SplitArrowSignOnlyInMenus) {
  if (!dxAcquireThemeHandle(totToolBar)) GTEST_SKIP() << "no visual styles";
  TdxBar* bar = AddToolbar({L"打孔"});
  TdxBarButtonControl* button = ButtonControl(bar, 0);
  for (const TdxBarPaintType type : {ptHorz, ptMenu}) {
    SCOPED_TRACE(type == ptMenu ? "menu" : "toolbar");
    TPaintDib dib(16, 20);
    Owned<TdxBarButtonLikeControlDrawParams> params = MakeOwned<TdxBarButtonLikeControlDrawParams>(
        static_cast<TdxBarItemControl*>(button));
    params->Canvas = dib.Canvas();
    params->PaintType = type;
    params->Enabled = params->DropDownEnabled = true;
    params->ArrowSize = TSize(11, 7);
    Painter()->FillItemPaintValues(button, params->PaintValues);
    const TdxBarPainter* base = Painter();
    base->DrawButtonControlArrow(params.get(), TRect(0, 0, 16, 20));
    EXPECT_EQ(type == ptMenu, dib.ColorsIn(TRect(0, 0, 16, 20)).size() > 1);
  }
}

namespace {

// A visual style that the test makes up: every class opens, and the rebar's
// gripper is as wide as the test says.
int gXPTestGripperWidth = 0;
UINT_PTR gXPTestNextTheme = 0x5000;
HTHEME WINAPI XPTestOpenTheme(HWND, LPCWSTR) { return reinterpret_cast<HTHEME>(gXPTestNextTheme++); }
HRESULT WINAPI XPTestCloseTheme(HTHEME) { return S_OK; }
BOOL WINAPI XPTestThemeActive() { return TRUE; }
HRESULT WINAPI XPTestPartSize(HTHEME, HDC, int APart, int, RECT*, THEMESIZE, SIZE* ASize) {
  if (APart != RP_GRIPPER) return E_FAIL;
  *ASize = SIZE{gXPTestGripperWidth, 20};
  return S_OK;
}

void XPTestThemeChanged() {
  SendMessageW(dxThemeChangedEventReceiver()->WindowHandle(), WM_THEMECHANGED, 0, 0);
}

}  // namespace

TEST(TdxBarXPPainter, AChangeOfTheVisualStyleIsMeasuredAgain) {
  if (!dxUxLibraryLoaded() || !dxThemeChangedEventReceiver()) GTEST_SKIP() << "no visual-style library";
  XPTestThemeChanged();  // the real library's handles go back to it
  {
    const TdxUxThemeProcs saved = dxUxThemeProcs;
    // Only what the made-up style answers; every other call finds no entry point.
    dxUxThemeProcs = TdxUxThemeProcs{};
    dxUxThemeProcs.OpenThemeData = &XPTestOpenTheme;
    dxUxThemeProcs.CloseThemeData = &XPTestCloseTheme;
    dxUxThemeProcs.IsThemeActive = &XPTestThemeActive;
    dxUxThemeProcs.GetThemePartSize = &XPTestPartSize;
    for (const int width : {7, 11}) {
      gXPTestGripperWidth = width;
      XPTestThemeChanged();
      EXPECT_EQ(width, TdxBarXPPainter::Instance()->GripperSize());
    }
    XPTestThemeChanged();
    dxUxThemeProcs = saved;
  }
  XPTestThemeChanged();
}

// ---------------------------------------------------------------------------
// Edits, combo and spin buttons, progress bars, status bars and the system
// panel: the themed parts pixel by pixel, and without them the Standard look.
// ---------------------------------------------------------------------------

namespace {

// Draw parameters of a toolbar button's control drawn as a control of another kind.
template <class T>
Owned<T> XPParams(const TdxBarPainter* APainter, TdxBarItemControl* AControl, TPaintDib& ADib,
                  TdxBarPaintType APaintType = ptHorz) {
  Owned<T> params = MakeOwned<T>(AControl);
  params->Canvas = ADib.Canvas();
  params->PaintType = APaintType;
  params->Enabled = true;
  params->DefaultButtonSize = TSize(23, 22);
  APainter->FillItemPaintValues(AControl, params->PaintValues);
  return params;
}

// A visual style in which no class opens, while styles stay active: every
// themed part is missing (a fake: the real library is kept, only its open
// call finds nothing).
HTHEME WINAPI XPNoClassOpens(HWND, LPCWSTR) { return nullptr; }

class TXPNoThemedPartsScope {
 public:
  TXPNoThemedPartsScope() : FSaved(dxUxThemeProcs) {
    dxUxThemeProcs.OpenThemeData = &XPNoClassOpens;
    XPTestThemeChanged();
  }
  ~TXPNoThemedPartsScope() {
    dxUxThemeProcs = FSaved;
    XPTestThemeChanged();
  }
  TXPNoThemedPartsScope(const TXPNoThemedPartsScope&) = delete;
  TXPNoThemedPartsScope& operator=(const TXPNoThemedPartsScope&) = delete;

 private:
  TdxUxThemeProcs FSaved;
};

// A drop-down window whose non-client area holds a system panel along its
// bottom edge, as the painter sizes it.
const TdxBarPainter* gXPPanelPainter = nullptr;

LRESULT CALLBACK XPPanelWindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  if (AMsg == WM_NCCALCSIZE && gXPPanelPainter) {
    RECT* r = reinterpret_cast<RECT*>(ALParam);
    TRect client(r->left, r->top, r->right, r->bottom);
    TdxCorner corner = coBottomRight;
    gXPPanelPainter->SysPanelCalcSize(AWnd, client, corner, nullptr, true);
    *r = RECT{client.Left, client.Top, client.Right, client.Bottom};
    return 0;
  }
  if (AMsg == WM_NCPAINT || AMsg == WM_NCACTIVATE) return AMsg == WM_NCACTIVATE ? TRUE : 0;
  return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

class TXPPanelWindow {
 public:
  explicit TXPPanelWindow(const TdxBarPainter* APainter) {
    gXPPanelPainter = APainter;
    static const ATOM atom = [] {
      WNDCLASSW c{};
      c.lpfnWndProc = &XPPanelWindowProc;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"XPPanelTestWindow";
      c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      return RegisterClassW(&c);
    }();
    FWnd = CreateWindowExW(WS_EX_TOOLWINDOW, reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(atom)), L"",
                           WS_POPUP | WS_VISIBLE, 300, 200, 140, 90, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
    PumpQueuedMessages();
  }
  ~TXPPanelWindow() {
    DestroyWindow(FWnd);
    gXPPanelPainter = nullptr;
  }
  TXPPanelWindow(const TXPPanelWindow&) = delete;
  TXPPanelWindow& operator=(const TXPPanelWindow&) = delete;
  HWND Handle() const { return FWnd; }
  TSize Size() const {
    RECT r;
    GetWindowRect(FWnd, &r);
    return TSize(r.right - r.left, r.bottom - r.top);
  }
  // What the window shows, frame included.
  void CopyInto(TPaintDib& ADib) const {
    HDC DC = GetWindowDC(FWnd);
    BitBlt(ADib.DC(), 0, 0, ADib.Width(), ADib.Height(), DC, 0, 0, SRCCOPY);
    ReleaseDC(FWnd, DC);
  }
  TRect ToWindow(const TRect& AScreen) const {
    RECT r;
    GetWindowRect(FWnd, &r);
    return TRect(AScreen.Left - r.left, AScreen.Top - r.top, AScreen.Right - r.left, AScreen.Bottom - r.top);
  }

 private:
  HWND FWnd = nullptr;
};

bool XPSameIn(const TPaintDib& A, const TPaintDib& B, const TRect& R) {
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (A.At(x, y) != B.At(x, y)) return false;
  return true;
}

}  // namespace

// An edit's border ring is the themed edit part where the field is to stand
// out (selected, disabled, in a menu), else the bar's background; the field
// is what the part leaves inside. A combo's button and a spin edit's buttons
// are the themed parts by state, and a progress bar its themed bar with the
// chunk part over the done band.
TEST_F(TXPPainterTest, EditComboSpinAndProgressAreTheThemedParts) {
  const TdxTheme edit = dxAcquireThemeHandle(totEdit), combo = dxAcquireThemeHandle(totComboBox),
                 spin = dxAcquireThemeHandle(totSpin), progress = dxAcquireThemeHandle(totProgress);
  if (!edit || !combo || !spin || !progress) GTEST_SKIP() << "no visual styles";
  TdxBar* bar = AddToolbar({L"板材", L"五金"});
  TdxBarControl* control = ControlOf(bar);
  TdxBarButtonControl* button = ButtonControl(bar, 0);
  TdxBarItem* item = bar->ItemLinks()->Items(0)->Item();
  const TRect outer(0, 0, 60, 22);
  struct EditCase {
    const char* Name;
    bool Enabled, Selected;
    TdxBarPaintType PaintType;
    int State;  // 0: the bar's background
  } const edits[] = {{"idle", true, false, ptHorz, 0},
                     {"selected", true, true, ptHorz, ETS_NORMAL},
                     {"disabled", false, false, ptHorz, ETS_DISABLED},
                     {"in a menu", true, false, ptMenu, ETS_NORMAL}};
  for (const EditCase& c : edits) {
    SCOPED_TRACE(c.Name);
    item->SetEnabled(c.Enabled);
    button = ButtonControl(bar, 0);
    TPaintDib drawn(outer.Width(), outer.Height()), expected(outer.Width(), outer.Height());
    auto params = XPParams<TdxBarEditLikeControlDrawParams>(Painter(), button, drawn, c.PaintType);
    params->Enabled = c.Enabled;
    params->DrawSelected = c.Selected;
    TRect R = outer;
    Painter()->EditControlDrawBorder(params.get(), R);
    TRect content;
    ASSERT_TRUE(SUCCEEDED(dxUxGetThemeBackgroundContentRect(edit, expected.DC(), EP_EDITTEXT,
                                                             c.Enabled ? ETS_NORMAL : ETS_DISABLED, outer, content)));
    EXPECT_EQ(content, R);
    if (c.State)
      XPThemedReference(expected, nullptr, totEdit, EP_EDITTEXT, c.State, outer);
    else
      control->DrawBackgroundRect(expected.DC(), outer, true, clNone, Painter()->ParentBkBrush(button));
    for (int y = 0; y < outer.Height(); ++y)
      for (int x = 0; x < outer.Width(); ++x) {
        const bool inside = content.Contains(TPoint(x, y));
        ASSERT_EQ(inside ? kMarker : expected.At(x, y), drawn.At(x, y)) << x << "," << y;
      }
  }
  item->SetEnabled(true);
  button = ButtonControl(bar, 0);
  // The combo's button by state, over the field's colour where the part lets it through.
  struct ComboCase {
    const char* Name;
    bool Enabled, Selected, DroppedDown;
    int State;
  } const combos[] = {{"idle", true, false, false, CBXS_NORMAL},
                      {"hot", true, true, false, CBXS_HOT},
                      {"dropped down", true, true, true, CBXS_PRESSED},
                      {"disabled", false, true, true, CBXS_DISABLED}};
  const TRect B(0, 0, 17, 20);
  for (const ComboCase& c : combos) {
    SCOPED_TRACE(c.Name);
    TPaintDib drawn(B.Width(), B.Height()), expected(B.Width(), B.Height());
    auto params = XPParams<TdxBarEditLikeControlDrawParams>(Painter(), button, drawn);
    params->Enabled = c.Enabled;
    params->DrawSelected = c.Selected;
    params->DroppedDown = c.DroppedDown;
    Painter()->ComboControlDrawArrowButton(params.get(), B, true);
    if (dxUxIsThemeBackgroundPartiallyTransparent(combo, CP_DROPDOWNBUTTON, c.State))
      dxFillSolidRect(expected.DC(), B, c.Enabled ? Painter()->EditGetEnabledBkColor()
                                                  : Painter()->EditGetDisabledBkColor({}));
    XPThemedReference(expected, nullptr, totComboBox, CP_DROPDOWNBUTTON, c.State, B);
    EXPECT_TRUE(XPSamePixels(drawn, expected));
  }
  // Spin buttons: part 3 the upper, 4 the lower, each in its own state.
  struct SpinCase {
    const char* Name;
    int Button, Active, Hot;
    bool Enabled;
    int Part, State;
  } const spins[] = {{"upper idle", 3, -1, -1, true, SPNP_UP, UPS_NORMAL},
                     {"lower hot", 4, -1, 4, true, SPNP_DOWN, DNS_HOT},
                     {"upper held", 3, 3, 3, true, SPNP_UP, UPS_PRESSED},
                     {"lower disabled", 4, 4, 4, false, SPNP_DOWN, DNS_DISABLED}};
  const TRect S(0, 0, 17, 10);
  for (const SpinCase& c : spins) {
    SCOPED_TRACE(c.Name);
    TPaintDib drawn(S.Width(), S.Height()), expected(S.Width(), S.Height());
    auto params = XPParams<TdxBarSpinEditDrawParams>(Painter(), button, drawn);
    params->Enabled = c.Enabled;
    params->ActiveButtonIndex = c.Active;
    params->HotPartIndex = c.Hot;
    Painter()->SpinEditControlDrawButton(params.get(), S, c.Button);
    control->DrawBackgroundRect(expected.DC(), S, true, clNone, Painter()->ParentBkBrush(button));
    XPThemedReference(expected, nullptr, totSpin, c.Part, c.State, S);
    EXPECT_TRUE(XPSamePixels(drawn, expected));
  }
  // A progress bar half done, across and upright.
  for (const TdxBarPaintType type : {ptHorz, ptVert}) {
    SCOPED_TRACE(type == ptVert ? "upright" : "across");
    const TRect P = type == ptVert ? TRect(0, 0, 14, 60) : TRect(0, 0, 60, 14);
    const int barPart = type == ptVert ? PP_BARVERT : PP_BAR, chunkPart = type == ptVert ? PP_CHUNKVERT : PP_CHUNK;
    TPaintDib drawn(P.Width(), P.Height()), expected(P.Width(), P.Height());
    auto params = XPParams<TdxBarProgressControlDrawParams>(Painter(), button, drawn, type);
    params->Position = 50;
    Painter()->ProgressControlDrawBar(params.get(), P, Painter()->ProgressControlBarBrushColor());
    if (dxUxIsThemeBackgroundPartiallyTransparent(progress, barPart, 0))
      control->DrawBackgroundRect(expected.DC(), P, true, clNone, Painter()->ParentBkBrush(button));
    XPThemedReference(expected, nullptr, totProgress, barPart, 0, P);
    TRect content;
    ASSERT_TRUE(SUCCEEDED(dxUxGetThemeBackgroundContentRect(progress, expected.DC(), barPart, 0, P, content)));
    TRect band = content;
    if (type == ptVert)
      band.Bottom = band.Top + content.Height() / 2;
    else
      band.Right = band.Left + content.Width() / 2;
    XPThemedReference(expected, nullptr, totProgress, chunkPart, 0, band);
    EXPECT_TRUE(XPSamePixels(drawn, expected));
  }
}

// A status bar's background is the themed status part over the whole
// window, of which each destination shows its own place.
TEST_F(TXPPainterTest, StatusBarBackgroundIsOneThemedPartOverTheWholeWindow) {
  if (!dxAcquireThemeHandle(totStatus)) GTEST_SKIP() << "no visual styles";
  TdxBar* bar = AddToolbar({L"就绪"}, dsBottom);
  bar->SetBorderStyle(bbsNone);
  bar->SetWholeRow(true);
  PumpQueuedMessages();
  TdxBarControl* control = ControlOf(bar);
  ASSERT_TRUE(bar->IsStatusBarLike());
  const TRect whole(0, 0, control->Width(), control->Height());
  TPaintDib expected(whole.Width(), whole.Height());
  XPThemedReference(expected, nullptr, totStatus, 0, 0, whole);
  control->ResetBackgroundCache();
  const TRect source(whole.Width() / 2, 1, whole.Width() / 2 + 20, whole.Height() - 1);
  TPaintDib drawn(20, whole.Height());
  Painter()->StatusBarFillBackground(control, drawn.DC(), TRect(0, 1, 20, whole.Height() - 1), source, whole,
                                     nullptr, clNone);
  for (int y = 1; y < whole.Height() - 1; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(expected.At(source.Left + x, y), drawn.At(x, y)) << x << "," << y;
  EXPECT_EQ(kMarker, drawn.At(5, 0));
}

// The system panel of a drop-down window: a shadow-coloured frame and line,
// the themed size grip and small close button at the two ends, where their
// rectangles say, and button face between them.
TEST_F(TXPPainterTest, SystemPanelHasTheThemedGripAndCloseButton) {
  if (!dxAcquireThemeHandle(totWindow) || !dxAcquireThemeHandle(totScrollBar)) GTEST_SKIP() << "no visual styles";
  TXPPanelWindow window(Painter());
  const TSize size = window.Size();
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "close held" : "close idle");
    TRect close, grip;
    Painter()->SysPanelDraw(window.Handle(), true, pressed, pressed, close, grip, coBottomRight);
    TPaintDib shown(size.cx, size.cy);
    window.CopyInto(shown);
    close = window.ToWindow(close);
    grip = window.ToWindow(grip);
    const TRect panel(1, size.cy - 1 - Painter()->SysPanelSize(), size.cx - 1, size.cy - 1);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(shadow, shown.At(0, size.cy / 2));
    EXPECT_EQ(shadow, shown.At(size.cx / 2, panel.Top));
    EXPECT_EQ(face, shown.At(size.cx / 2, panel.Top + panel.Height() / 2));
    // The grip at the right end, the close button at the left.
    EXPECT_EQ(panel.Right, grip.Right);
    EXPECT_EQ(panel.Left + (panel.Height() - dxBarThemedSmallCloseButtonSize().cy) / 2, close.Left);
    TPaintDib expected(size.cx, size.cy);
    dxBarDrawThemedSizeGrip(expected.DC(), panel, coBottomRight);
    dxBarDrawThemedSmallCloseButton(expected.DC(), panel, pressed, coBottomRight, pressed);
    EXPECT_TRUE(XPSameIn(shown, expected, grip));
    EXPECT_TRUE(XPSameIn(shown, expected, close));
  }
}

// Without the themed parts (a style lacking their classes) each of these
// elements is drawn as the Standard look draws it, pixel by pixel, and the
// edit's field is what that border leaves; the panel's grip and close button
// stay visible where their rectangles say.
TEST_F(TXPPainterTest, WithoutThemedPartsTheStandardLookDraws) {
  if (!dxUxLibraryLoaded() || !dxThemeChangedEventReceiver()) GTEST_SKIP() << "no visual-style library";
  TdxBar* bar = AddToolbar({L"板材"});
  TdxBar* status = AddToolbar({L"就绪"}, dsBottom);
  status->SetBorderStyle(bbsNone);
  status->SetWholeRow(true);
  PumpQueuedMessages();
  const TdxBarPainter* standard = TdxBarStandardPainter::Instance();
  TXPNoThemedPartsScope noParts;
  ASSERT_EQ(nullptr, dxAcquireThemeHandle(totEdit));
  // The change of style has the bars made anew.
  PumpQueuedMessages();
  TdxBarButtonControl* button = ButtonControl(bar, 0);
  struct Case {
    const char* Name;
    TRect R;
    std::function<void(const TdxBarPainter*, TPaintDib&)> Draw;
  } const cases[] = {
      {"edit selected", TRect(0, 0, 60, 22),
       [&](const TdxBarPainter* P, TPaintDib& D) {
         auto params = XPParams<TdxBarEditLikeControlDrawParams>(P, button, D);
         params->DrawSelected = true;
         TRect R(0, 0, 60, 22);
         P->EditControlDrawBorder(params.get(), R);
         EXPECT_EQ(TRect(2, 2, 58, 20), R);
       }},
      {"edit in a menu", TRect(0, 0, 60, 22),
       [&](const TdxBarPainter* P, TPaintDib& D) {
         auto params = XPParams<TdxBarEditLikeControlDrawParams>(P, button, D, ptMenu);
         TRect R(0, 0, 60, 22);
         P->EditControlDrawBorder(params.get(), R);
       }},
      {"combo hot", TRect(0, 0, 17, 20),
       [&](const TdxBarPainter* P, TPaintDib& D) {
         auto params = XPParams<TdxBarEditLikeControlDrawParams>(P, button, D);
         params->DrawSelected = true;
         P->ComboControlDrawArrowButton(params.get(), TRect(0, 0, 17, 20), true);
       }},
      {"combo disabled", TRect(0, 0, 17, 20),
       [&](const TdxBarPainter* P, TPaintDib& D) {
         auto params = XPParams<TdxBarEditLikeControlDrawParams>(P, button, D);
         params->Enabled = false;
         P->ComboControlDrawArrowButton(params.get(), TRect(0, 0, 17, 20), true);
       }},
      {"spin held", TRect(0, 0, 17, 10),
       [&](const TdxBarPainter* P, TPaintDib& D) {
         auto params = XPParams<TdxBarSpinEditDrawParams>(P, button, D);
         params->ArrowSize = TdxBarPainter::GetSpinEditArrowSize(20);
         params->ActiveButtonIndex = 3;
         P->SpinEditControlDrawButton(params.get(), TRect(0, 0, 17, 10), 3);
       }},
      {"progress", TRect(0, 0, 60, 14),
       [&](const TdxBarPainter* P, TPaintDib& D) {
         auto params = XPParams<TdxBarProgressControlDrawParams>(P, button, D);
         params->Position = 40;
         P->ProgressControlDrawBar(params.get(), TRect(0, 0, 60, 14), clHighlight);
       }},
      {"status bar", TRect(0, 0, 30, 20),
       [&](const TdxBarPainter* P, TPaintDib& D) {
         TdxBarControl* control = ControlOf(status);
         control->ResetBackgroundCache();
         P->StatusBarFillBackground(control, D.DC(), TRect(0, 0, 30, 20), TRect(10, 0, 40, 20),
                                    TRect(0, 0, control->Width(), control->Height()), nullptr, clNone);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaintDib drawn(c.R.Width(), c.R.Height()), expected(c.R.Width(), c.R.Height());
    c.Draw(Painter(), drawn);
    c.Draw(standard, expected);
    EXPECT_TRUE(XPSamePixels(drawn, expected));
    EXPECT_NE(std::set<COLORREF>{kMarker}, drawn.ColorsIn(c.R)) << "nothing drawn";
  }
  // The system panel as the Standard look draws it, its parts where they show.
  TXPPanelWindow window(Painter());
  const TSize size = window.Size();
  TRect close, grip, standardClose, standardGrip;
  Painter()->SysPanelDraw(window.Handle(), true, false, false, close, grip, coBottomRight);
  TPaintDib shown(size.cx, size.cy), expected(size.cx, size.cy);
  window.CopyInto(shown);
  standard->SysPanelDraw(window.Handle(), true, false, false, standardClose, standardGrip, coBottomRight);
  window.CopyInto(expected);
  EXPECT_TRUE(XPSamePixels(shown, expected));
  EXPECT_EQ(standardClose, close);
  EXPECT_EQ(standardGrip, grip);
  EXPECT_FALSE(close.IsEmpty());
}
