// The classic and enhanced three-dimensional looks pixel by pixel on 32-bit
// DIB sections: an open menu's rows, a floating toolbar's frame and close
// button, the docked grips, the check mark, the enhanced mark frame; which
// painter each window draws with, and a style switch while everything is
// shown.
#include "bars/controls/dxBarApplicationMenuControl.h"
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarStandardPainter.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPainterChoice.h"
#include "bars/model/dxBarPopupMenus.h"
#include "foundation/cxLookAndFeels.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

namespace {

COLORREF StdSys(int AIndex) { return GetSysColor(AIndex); }

struct TStandardLook {
  const char* Name;
  TdxBarManagerStyle Style;
  const TdxBarPainter* Painter;
};
const TStandardLook* StandardLooks() {
  static const TStandardLook looks[] = {{"standard", bmsStandard, TdxBarStandardPainter::Instance()},
                                        {"enhanced", bmsEnhanced, TdxBarEnhancedPainter::Instance()}};
  return looks;
}

class TStandardPainterTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    Form->Show();
  }
  static TRect RowInPrint(TdxBarSubMenuControl* AMenu, int AIndex) {
    const TRect nc = AMenu->GetNonClientExtents(true);
    const TRect r = AMenu->ItemLinks()->VisibleItems(AIndex)->ItemRect();
    return TRect(r.Left + nc.Left, r.Top + nc.Top, r.Right + nc.Left, r.Bottom + nc.Top);
  }
  static void PrintWindowInto(HWND AWnd, TPaintDib& ADib, UINT AParts) {
    SendMessageW(AWnd, WM_PRINT, reinterpret_cast<WPARAM>(ADib.DC()), AParts);
  }
};

}  // namespace

// Every row of an open menu lies on the button face (no row left black), a
// checked entry without an image shows the classic tick and a disabled one
// its caption embossed.
TEST_F(TStandardPainterTest, MenuRowsOnTheButtonFace) {
  for (int look = 0; look < 2; ++look) {
    const TStandardLook& l = StandardLooks()[look];
    SCOPED_TRACE(l.Name);
    Manager->SetStyle(l.Style);
    auto* popup = Make<TdxBarPopupMenu>(Form);
    AddEntry(popup, L"打开");
    TdxBarButton* checked = AddEntry(popup, L"显示网格");
    checked->SetButtonStyle(bsChecked);
    checked->SetDown(true);
    AddEntry(popup, L"删除")->SetEnabled(false);
    TdxBarSubMenuControl* menu = ShowPopup(popup, 120, 120);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(l.Painter, menu->Painter());
    const TRect window = dxBarGetWindowRect(menu->WindowHandle());
    TPaintDib dib(window.Width(), window.Height());
    PrintWindowInto(menu->WindowHandle(), dib, PRF_CLIENT | PRF_NONCLIENT);
    EXPECT_FALSE(dib.ColorsIn(TRect(0, 0, window.Width(), window.Height())).count(kMarker));
    const int band = menu->IconAreaSize();
    const COLORREF face = StdSys(COLOR_BTNFACE);
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(row);
      const TRect r = RowInPrint(menu, row);
      const int mid = (r.Top + r.Bottom) / 2;
      // the icon column (the checked entry's shows the checked pattern)
      if (row != 1) {
        EXPECT_EQ(face, dib.At(r.Left + 1, r.Top + 1));
      }
      EXPECT_EQ(face, dib.At(r.Left + band + 2, r.Top + 1));   // the column after the icon
      EXPECT_EQ(face, dib.At(r.Right - 3, mid));               // the text part
    }
    const TRect plain = RowInPrint(menu, 0), tick = RowInPrint(menu, 1), off = RowInPrint(menu, 2);
    const auto textOf = [band](const TRect& R) { return TRect(R.Left + band + 4, R.Top + 2, R.Left + band + 60, R.Bottom - 2); };
    EXPECT_TRUE(dib.ColorsIn(textOf(plain)).count(StdSys(COLOR_BTNTEXT)));
    const std::set<COLORREF> tickColors = dib.ColorsIn(TRect(tick.Left, tick.Top, tick.Left + band, tick.Bottom));
    EXPECT_TRUE(tickColors.count(RGB(192, 192, 192)));
    EXPECT_TRUE(tickColors.count(RGB(0, 0, 0)));
    const std::set<COLORREF> embossed = dib.ColorsIn(textOf(off));
    EXPECT_TRUE(embossed.count(StdSys(COLOR_BTNSHADOW)));
    EXPECT_TRUE(embossed.count(StdSys(COLOR_BTNHIGHLIGHT)));
    menu->Hide();
    PumpQueuedMessages();
  }
}

// The application menu's item column lies on the button face too.
TEST_F(TStandardPainterTest, ApplicationMenuItemColumnOnTheButtonFace) {
  for (int look = 0; look < 2; ++look) {
    const TStandardLook& l = StandardLooks()[look];
    SCOPED_TRACE(l.Name);
    Manager->SetStyle(l.Style);
    auto* menu = Make<TdxBarApplicationMenu>(Form);
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(L"新建");
    menu->ItemLinks()->Add(button);
    menu->PopupEx(100, 100, 0, 0, false, nullptr, false);
    PumpQueuedMessages();
    IdxBarControl* opened = menu->SubMenuControl();
    auto* window = opened ? dynamic_cast<TdxBarApplicationMenuControl*>(opened->BarControlObject()) : nullptr;
    ASSERT_NE(nullptr, window);
    const TRect bounds = dxBarGetWindowRect(window->WindowHandle());
    TPaintDib dib(bounds.Width(), bounds.Height());
    PrintWindowInto(window->WindowHandle(), dib, PRF_CLIENT | PRF_NONCLIENT);
    const TRect r = RowInPrint(window, 0);
    const std::set<COLORREF> row = dib.ColorsIn(r);
    EXPECT_FALSE(row.count(kMarker));
    EXPECT_TRUE(row.count(StdSys(COLOR_BTNTEXT)));
    EXPECT_EQ(StdSys(COLOR_BTNFACE), dib.At(r.Right - 3, (r.Top + r.Bottom) / 2));
    EXPECT_EQ(StdSys(COLOR_BTNFACE), dib.At(r.Left + 1, r.Top + 1));
    window->HideAll();
    PumpQueuedMessages();
  }
}

// A floating toolbar has the raised two-pixel edge with two face-coloured
// rings inside it and the system close button in its caption.
TEST_F(TStandardPainterTest, FloatingToolbarFrameAndCloseButton) {
  for (int look = 0; look < 2; ++look) {
    const TStandardLook& l = StandardLooks()[look];
    SCOPED_TRACE(l.Name);
    Manager->SetStyle(l.Style);
    TdxBar* bar = AddToolbar({L"订单查询", L"退出系统"}, dsNone);
    bar->SetCaption(L"Tools");
    PumpQueuedMessages();
    TdxBarControl* control = ControlOf(bar);
    ASSERT_EQ(dsNone, control->DockingStyle());
    EXPECT_EQ(l.Painter, control->Painter());
    const TRect window = dxBarGetWindowRect(control->WindowHandle());
    const int w = window.Width(), h = window.Height();
    TPaintDib dib(w, h);
    PrintWindowInto(control->WindowHandle(), dib, PRF_NONCLIENT);
    EXPECT_EQ(StdSys(COLOR_3DLIGHT), dib.At(0, h / 2));
    EXPECT_EQ(StdSys(COLOR_BTNHIGHLIGHT), dib.At(1, h / 2));
    EXPECT_EQ(StdSys(COLOR_BTNFACE), dib.At(2, h / 2));
    EXPECT_EQ(StdSys(COLOR_BTNFACE), dib.At(3, h / 2));
    EXPECT_EQ(StdSys(COLOR_3DDKSHADOW), dib.At(w - 1, h / 2));
    EXPECT_EQ(StdSys(COLOR_BTNSHADOW), dib.At(w - 2, h / 2));
    const TRect close = control->GetCloseButtonWindowRect();
    ASSERT_FALSE(close.IsEmpty());
    const std::set<COLORREF> button = dib.ColorsIn(close);
    EXPECT_TRUE(button.count(StdSys(COLOR_BTNTEXT)));  // the cross
    EXPECT_TRUE(button.count(StdSys(COLOR_BTNFACE)));
    // Both looks put the mark at the caption's left end; the enhanced one
    // shows it (quick customizing) and starts the caption text 3 pixels after it.
    const TRect caption = control->GetCaptionRect();
    EXPECT_EQ(TRect(caption.Left, caption.Top, caption.Left + 13, caption.Bottom), l.Painter->BarMarkItemRect(control));
    EXPECT_EQ(l.Style == bmsEnhanced, control->HasMark());
    if (control->HasMark()) {
      TRect text = l.Painter->CalcFloatingCaptionRect(TRect(0, 0, w, h));
      int textLeft = text.Left + 2;
      l.Painter->ShiftFloatingCaption(control, text, textLeft);
      EXPECT_EQ(control->GetMarkWindowRect().Right + 3, textLeft);
    }
    bar->SetVisible(false);
  }
}

// Docked toolbars: a raised edge, then the standard look's two fingers or the
// enhanced look's single, shorter one; the content starts after border and grip.
TEST_F(TStandardPainterTest, DockedGripFingers) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarControl* control = ControlOf(bar);
  const COLORREF hi = StdSys(COLOR_BTNHIGHLIGHT), sh = StdSys(COLOR_BTNSHADOW), face = StdSys(COLOR_BTNFACE);
  struct Pixel {
    int X, Y;
    COLORREF Standard, Enhanced;
  } const pixels[] = {
      {0, 5, hi, hi},           {39, 5, sh, sh},          {1, 5, kMarker, kMarker},
      // standard: fingers at x 4-6 and 7-9, full height; enhanced: x 3-5, a pixel shorter
      {4, 2, hi, kMarker},      {4, 3, hi, hi},           {4, 10, hi, face},      {5, 10, face, sh},
      {6, 10, sh, kMarker},     {4, 21, hi, kMarker},     {7, 10, hi, kMarker},   {9, 10, sh, kMarker},
      {10, 10, kMarker, kMarker}, {3, 10, kMarker, hi},   {3, 2, kMarker, kMarker}, {3, 19, kMarker, hi},
      {3, 20, kMarker, sh},
  };
  for (int look = 0; look < 2; ++look) {
    const TStandardLook& l = StandardLooks()[look];
    SCOPED_TRACE(l.Name);
    TPaintDib dib(40, 24);
    l.Painter->BarDrawDockedBarBorder(control, dib.DC(), TRect(0, 0, 40, 24), dxBarSysBrush(COLOR_BTNFACE));
    for (const Pixel& p : pixels)
      EXPECT_EQ(look == 0 ? p.Standard : p.Enhanced, dib.At(p.X, p.Y)) << p.X << "," << p.Y;
    EXPECT_EQ(look == 0 ? 11 : 8, l.Painter->GetToolbarContentOffsets(bar, dsTop, false).Left);
  }
}

// The classic tick: enabled in light grey, black and white strokes; disabled
// in shadow with a highlight offset, starting a row lower.
TEST_F(TStandardPainterTest, CheckMarkEnabledAndDisabled) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  TdxBarButtonControl* control = ButtonControl(bar, 0);
  const TdxBarPainter* painter = TdxBarStandardPainter::Instance();
  int topRow[2] = {-1, -1};
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    control->FillDrawParams(true);
    control->DrawParams()->Enabled = enabled;
    TPaintDib dib(24, 24);
    painter->PaintCheckGlyph(control, dib.DC(), 6, 8, 1);
    const std::set<COLORREF> colors = dib.ColorsIn(TRect(0, 0, 24, 24));
    const std::set<COLORREF> expected =
        enabled ? std::set<COLORREF>{kMarker, RGB(192, 192, 192), RGB(0, 0, 0), RGB(255, 255, 255)}
                : std::set<COLORREF>{kMarker, StdSys(COLOR_BTNSHADOW), StdSys(COLOR_BTNHIGHLIGHT)};
    EXPECT_EQ(expected, colors);
    for (int y = 0; y < 24 && topRow[enabled ? 0 : 1] < 0; ++y)
      if (dib.ColorsIn(TRect(0, y, 24, y + 1)).size() > 1) topRow[enabled ? 0 : 1] = y;
  }
  control->FillDrawParams(true);
  EXPECT_EQ(topRow[0] + 1, topRow[1]);
}

// Item cells: a frame in the bar's background or a one-pixel edge (raised when
// hot, sunken when pressed) with the background inside; a disabled part's
// shadow embossed with a highlight one pixel right and down; the drop-down
// list's raised two-pixel border.
TEST_F(TStandardPainterTest, ItemCellsFramesEmbossingAndListBorder) {
  const COLORREF bk = StdSys(COLOR_INFOBK), hi = StdSys(COLOR_BTNHIGHLIGHT), sh = StdSys(COLOR_BTNSHADOW);
  const TdxBarPainter* painter = TdxBarStandardPainter::Instance();
  TdxBarItemPaintValues values;
  values.BarBkBrush = dxBarSysBrush(COLOR_INFOBK);
  struct Case {
    bool Selected, Pressed;
    COLORREF Left, Top, Right, Bottom;
  } const cases[] = {{false, false, bk, bk, bk, bk}, {true, false, hi, hi, sh, sh}, {true, true, sh, sh, hi, hi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Selected * 10 + c.Pressed);
    TPaintDib dib(16, 14);
    TRect r(2, 2, 14, 12);
    painter->FrameAndFillRect(values, dib.DC(), r, true, c.Selected, c.Pressed);
    EXPECT_EQ(TRect(3, 3, 13, 11), r);
    EXPECT_EQ(c.Left, dib.At(2, 6));
    EXPECT_EQ(c.Top, dib.At(6, 2));
    EXPECT_EQ(c.Right, dib.At(13, 6));
    EXPECT_EQ(c.Bottom, dib.At(6, 11));
    EXPECT_EQ((std::set<COLORREF>{bk}), dib.ColorsIn(r));
    EXPECT_EQ(kMarker, dib.At(1, 6));
    EXPECT_EQ(kMarker, dib.At(14, 6));
  }
  TPaintDib shadow(12, 12);
  painter->DrawDisabledShadowRect(values, shadow.DC(), TRect(4, 4, 8, 8));
  EXPECT_EQ((std::set<COLORREF>{sh}), shadow.ColorsIn(TRect(4, 4, 8, 8)));
  EXPECT_EQ(hi, shadow.At(8, 8));
  EXPECT_EQ(hi, shadow.At(8, 5));
  EXPECT_EQ(hi, shadow.At(5, 8));
  EXPECT_EQ(kMarker, shadow.At(8, 4));
  EXPECT_EQ(kMarker, shadow.At(3, 3));
  EXPECT_EQ(kMarker, shadow.At(9, 9));
  TPaintDib list(10, 10);
  painter->DropDownListBoxDrawBorder(list.DC(), clRed, TRect(0, 0, 10, 10));
  EXPECT_EQ(StdSys(COLOR_3DLIGHT), list.At(0, 5));
  EXPECT_EQ(hi, list.At(1, 5));
  EXPECT_EQ(StdSys(COLOR_3DDKSHADOW), list.At(9, 5));
  EXPECT_EQ(sh, list.At(8, 5));
  EXPECT_EQ(kMarker, list.At(5, 5));
}

// The sunken group of rarely used items: a shadow line where the group starts,
// the menu's background around it (a pixel more on the left without a band),
// highlight corners at its top right and, without a band, its bottom left;
// a recent item after the group gets a highlight line along its separator.
TEST_F(TStandardPainterTest, RarelyUsedItemsSinkIntoTheMenu) {
  auto* popup = Make<TdxBarPopupMenu>(Form);
  for (const wchar_t* caption : {L"打开", L"保存", L"关闭"}) AddEntry(popup, caption);
  TdxBarSubMenuControl* menu = ShowPopup(popup, 120, 120);
  ASSERT_NE(menu, nullptr);
  auto controlAt = [menu](int AIndex) {
    return dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->VisibleItems(AIndex)->Control());
  };
  ASSERT_TRUE(controlAt(0) && controlAt(1) && controlAt(2));
  const int bottom = menu->ClientRect().Bottom;
  ASSERT_GT(bottom, 30);
  const COLORREF bk = StdSys(COLOR_INFOBK), hi = StdSys(COLOR_BTNHIGHLIGHT), sh = StdSys(COLOR_BTNSHADOW);
  struct Pixel {
    int X, Y;
    COLORREF NoBand, Band;
  };
  struct Case {
    const char* Name;
    int Index;
    bool NonRecent, Detachable;
    TRect R, Area;
    std::vector<Pixel> Pixels;
  };
  const TRect first(10, 10, 60, 20), last(10, bottom - 12, 60, bottom - 6), middle(10, 30, 60, 40);
  const Case cases[] = {
      {"first rarely used", 0, true, false, first, first,
       {{30, 10, sh, sh}, {9, 10, bk, kMarker}, {10, 10, sh, sh},       // the line, under the left strip
        {30, 9, bk, bk}, {9, 9, bk, kMarker}, {8, 9, kMarker, kMarker}, // the row above
        {61, 9, bk, bk}, {62, 9, kMarker, kMarker}, {61, 8, hi, hi},    // its right end and corner
        {9, 15, bk, kMarker}, {8, 15, kMarker, kMarker}, {60, 15, bk, bk}, {61, 15, bk, bk},
        {62, 15, kMarker, kMarker}, {30, 15, kMarker, kMarker}, {30, 20, kMarker, kMarker}}},
      {"first of a detachable menu", 0, true, true, first, first,
       {{30, 9, kMarker, kMarker}, {61, 8, kMarker, kMarker}, {61, 15, bk, bk}}},
      {"last rarely used", 2, true, false, last, last,
       {{30, bottom - 6, bk, bk}, {30, bottom - 1, bk, bk}, {9, bottom - 2, bk, kMarker},
        {61, bottom - 1, bk, bk}, {62, bottom - 1, kMarker, kMarker}, {8, bottom - 1, hi, kMarker},
        {30, bottom - 12, sh, sh}, {30, bottom - 13, kMarker, kMarker}}},
      {"recent after the group", 1, false, false, middle, TRect(10, 25, 60, 40),
       {{9, 25, hi, kMarker}, {10, 25, hi, hi}, {60, 25, hi, hi}, {61, 25, kMarker, kMarker},
        {30, 30, kMarker, kMarker}, {9, 35, kMarker, kMarker}, {61, 35, kMarker, kMarker}}},
  };
  for (const Case& c : cases) {
    for (int band : {0, 20}) {
      SCOPED_TRACE(std::string(c.Name) + (band ? " with a band" : " without a band"));
      TdxBarSubMenuFrame frame;
      frame.Control = menu;
      frame.Detachable = c.Detachable;
      frame.BandWidth = band;
      frame.BkBrush = dxBarSysBrush(COLOR_INFOBK);
      TdxBarSubMenuItemFrame item;
      item.Control = controlAt(c.Index);
      item.AreaRect = c.Area;
      item.NonRecent = c.NonRecent;
      item.ChangeRecentGroup = true;
      TPaintDib dib(70, bottom + 2);
      TdxBarStandardPainter::Instance()->SubMenuControlDrawItemFrame(frame, item, dib.DC(), c.R);
      for (const Pixel& p : c.Pixels) EXPECT_EQ(band ? p.Band : p.NoBand, dib.At(p.X, p.Y)) << p.X << "," << p.Y;
    }
  }
  menu->Hide();
  PumpQueuedMessages();
}

// The classic chevron: highlight strokes with a shadow beside them, pointing
// right on a horizontal toolbar and down at the right end of a vertical one.
TEST_F(TStandardPainterTest, ChevronStrokes) {
  const COLORREF hi = StdSys(COLOR_BTNHIGHLIGHT), sh = StdSys(COLOR_BTNSHADOW);
  TdxBarControl* top = ControlOf(AddToolbar({L"订单查询"}));
  TPaintDib horizontal(30, 12);
  TdxBarStandardPainter::Instance()->PaintChevron(top, horizontal.DC(), TPoint(10, 0));
  struct Pixel {
    int X, Y;
    COLORREF Color;
  };
  const Pixel across[] = {{9, 1, hi},  {10, 2, hi}, {11, 3, hi},      {10, 1, sh}, {11, 2, sh}, {12, 3, sh},
                          {12, 4, sh}, {11, 5, sh}, {10, 6, sh},      {13, 4, hi}, {12, 5, hi}, {11, 6, hi},
                          {10, 7, hi}, {9, 7, kMarker}, {9, 8, kMarker}, {13, 3, kMarker}};
  for (const Pixel& p : across) EXPECT_EQ(p.Color, horizontal.At(p.X, p.Y)) << p.X << "," << p.Y;

  TdxBarControl* left = ControlOf(AddToolbar({L"五金件"}, dsLeft));
  ASSERT_TRUE(left->IsDockedLeftOrRight());
  const int w = left->ClientRect().Width() - 8;
  TPaintDib vertical(w + 12, 20);
  TdxBarStandardPainter::Instance()->PaintChevron(left, vertical.DC(), TPoint(0, 10));
  const Pixel down[] = {{w, 10, sh},     {w + 1, 11, sh}, {w + 3, 13, sh}, {w + 4, 11, sh}, {w + 5, 10, sh},
                        {w + 1, 10, hi}, {w + 2, 11, hi}, {w + 3, 12, hi}, {w + 5, 11, hi}, {w + 6, 10, hi},
                        {w + 7, 9, kMarker}, {w + 4, 14, kMarker}};
  for (const Pixel& p : down) EXPECT_EQ(p.Color, vertical.At(p.X, p.Y)) << p.X << "," << p.Y;
}

// The enhanced mark frame follows the mark state; the standard one is only
// the background.
TEST_F(TStandardPainterTest, MarkFrameFollowsTheMarkState) {
  TdxBarControl* control = ControlOf(AddToolbar({L"订单查询"}));
  const HBRUSH brush = dxBarSysBrush(COLOR_INFOBK);
  const COLORREF bk = StdSys(COLOR_INFOBK);
  struct Case {
    TdxBarMarkState State;
    COLORREF TopLeft, BottomRight;
  } const cases[] = {{msNone, bk, bk},
                     {msSelected, StdSys(COLOR_BTNHIGHLIGHT), StdSys(COLOR_BTNSHADOW)},
                     {msPressed, StdSys(COLOR_BTNSHADOW), StdSys(COLOR_BTNHIGHLIGHT)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.State));
    control->ChangeMarkState(c.State);
    TPaintDib enhanced(20, 30), standard(20, 30);
    TdxBarEnhancedPainter::Instance()->PaintBarWindowFrame(control, enhanced.DC(), TRect(2, 2, 14, 26), brush);
    TdxBarStandardPainter::Instance()->PaintBarWindowFrame(control, standard.DC(), TRect(2, 2, 14, 26), brush);
    EXPECT_EQ(c.TopLeft, enhanced.At(2, 10));
    EXPECT_EQ(c.BottomRight, enhanced.At(13, 10));
    EXPECT_EQ((std::set<COLORREF>{bk}), enhanced.ColorsIn(TRect(3, 3, 13, 25)));
    EXPECT_EQ((std::set<COLORREF>{bk}), standard.ColorsIn(TRect(2, 2, 14, 26)));
  }
  control->ChangeMarkState(msNone);
}

// One place chooses the painter: the manager's own one, from its style and
// look-and-feel; toolbars and docks ask it, so what fills a slot (or the
// maker of managers' painters) reaches every window.
TEST_F(TStandardPainterTest, WindowsDrawWithTheManagersChoice) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  struct Case {
    TdxBarManagerStyle Style;
    TcxLookAndFeelKind Kind;
    const TdxBarPainter* Painter;
  } const cases[] = {
      {bmsStandard, lfFlat, TdxBarStandardPainter::Instance()},
      {bmsEnhanced, lfStandard, TdxBarEnhancedPainter::Instance()},
      {bmsUseLookAndFeel, lfStandard, TdxBarStandardPainter::Instance()},
      {bmsUseLookAndFeel, lfFlat, TdxBarEnhancedPainter::Instance()},
      {bmsUseLookAndFeel, lfUltraFlat, TdxBarFlatPainter::Instance()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Style) * 10 + static_cast<int>(c.Kind));
    Manager->LookAndFeel()->SetNativeStyle(false);
    Manager->LookAndFeel()->SetKind(c.Kind);
    Manager->SetStyle(c.Style);
    EXPECT_EQ(c.Painter, Manager->DefaultPainter());
    EXPECT_EQ(c.Painter, ControlOf(bar)->Painter());
    EXPECT_EQ(c.Painter, Dock(dsTop)->GetPainter());
  }
  // A painter made for the manager itself is what its windows draw with.
  static const TdxBarEnhancedPainter own;
  struct TOwnMaker {
    static TdxBarPainterObject Make(TdxBarPainterClass, TdxBarManager*, TcxCustomLookAndFeelPainterClass) {
      return {nullptr, &own};
    }
  };
  TScopedHook<TdxBarPainterMaker> maker(dxBarPainterMaker(), &TOwnMaker::Make);
  Manager->SetStyle(bmsStandard);
  EXPECT_EQ(&own, ControlOf(bar)->Painter());
  EXPECT_EQ(&own, Dock(dsTop)->GetPainter());
  dxBarPainterMaker() = nullptr;
  Manager->SetStyle(bmsEnhanced);
}

// Switching the style with a docked and a floating toolbar and a menu open
// repaints each of them in the new look and leaks no drawing object.
TEST_F(TStandardPainterTest, StyleSwitchRepaintsEverythingShown) {
  Manager->SetStyle(bmsStandard);
  TdxBar* docked = AddToolbar({L"订单查询"});
  TdxBar* floating = AddToolbar({L"五金件"}, dsNone);
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  TdxBarSubMenuControl* menu = ShowPopup(popup, 120, 120);
  ASSERT_NE(menu, nullptr);
  const HWND windows[] = {ControlOf(docked)->WindowHandle(), ControlOf(floating)->WindowHandle(),
                          menu->WindowHandle(), Dock(dsTop)->WindowHandle()};
  const long live = GdiAccounting::Live();
  Manager->LookAndFeel()->SetNativeStyle(false);
  struct Step {
    TdxBarManagerStyle Style;
    TcxLookAndFeelKind Kind;  // set after the style: a look-and-feel change alone
    const TdxBarPainter* Painter;
    COLORREF FloatingEdge;  // the second pixel of the floating frame
  } const steps[] = {
      {bmsEnhanced, lfFlat, TdxBarEnhancedPainter::Instance(), StdSys(COLOR_BTNHIGHLIGHT)},
      {bmsFlat, lfFlat, TdxBarFlatPainter::Instance(), StdSys(COLOR_BTNHIGHLIGHT)},
      {bmsUseLookAndFeel, lfUltraFlat, TdxBarFlatPainter::Instance(), StdSys(COLOR_BTNHIGHLIGHT)},
      {bmsUseLookAndFeel, lfStandard, TdxBarStandardPainter::Instance(), StdSys(COLOR_BTNHIGHLIGHT)},
      {bmsStandard, lfStandard, TdxBarStandardPainter::Instance(), StdSys(COLOR_BTNHIGHLIGHT)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.Style) * 10 + static_cast<int>(s.Kind));
    Manager->SetStyle(s.Style);
    Manager->LookAndFeel()->SetKind(s.Kind);
    PumpQueuedMessages();
    EXPECT_EQ(s.Painter, ControlOf(docked)->Painter());
    EXPECT_EQ(s.Painter, ControlOf(floating)->Painter());
    EXPECT_EQ(s.Painter, menu->Painter());
    const TRect window = dxBarGetWindowRect(windows[1]);
    TPaintDib dib(window.Width(), window.Height());
    PrintWindowInto(windows[1], dib, PRF_NONCLIENT);
    const bool flat = s.Painter == TdxBarFlatPainter::Instance();
    EXPECT_EQ(flat ? BrushColor(dxBarFlatBrushes().Border) : StdSys(COLOR_3DLIGHT), dib.At(0, window.Height() / 2));
    EXPECT_EQ(s.FloatingEdge, dib.At(1, window.Height() / 2));
    // What the screen shows: the docked toolbar's left edge and the
    // floating frame in the new look.
    HDC screen = GetWindowDC(windows[0]);
    EXPECT_EQ(flat ? StdSys(COLOR_BTNFACE) : StdSys(COLOR_BTNHIGHLIGHT), GetPixel(screen, 0, 5));
    ReleaseDC(windows[0], screen);
    screen = GetWindowDC(windows[1]);
    EXPECT_EQ(s.FloatingEdge, GetPixel(screen, 1, window.Height() / 2));
    ReleaseDC(windows[1], screen);
    // The open menu on the screen is what it prints now: its frame and its
    // row in the new look.
    const TRect menuWindow = dxBarGetWindowRect(windows[2]);
    TPaintDib menuPrint(menuWindow.Width(), menuWindow.Height());
    PrintWindowInto(windows[2], menuPrint, PRF_CLIENT | PRF_NONCLIENT);
    screen = GetWindowDC(windows[2]);
    int differing = 0;
    for (int y : {0, 1, menuWindow.Height() / 2})
      for (int x = 0; x < menuWindow.Width(); ++x)
        if (GetPixel(screen, x, y) != menuPrint.At(x, y)) ++differing;
    ReleaseDC(windows[2], screen);
    EXPECT_EQ(0, differing);
  }
  EXPECT_EQ(live, GdiAccounting::Live());
  menu->Hide();
  PumpQueuedMessages();
}
