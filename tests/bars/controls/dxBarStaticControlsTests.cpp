// Labels and separators in real bar windows: what they measure, what they
// draw (the window prints itself onto a DIB section) and that the user can
// neither click nor select them outside customizing.
#include "bars/controls/dxBarApplicationMenuControl.h"
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarStaticControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarPopupMenus.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class dxBarStaticControlsTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    Form->Show();
  }
  template <class T>
  T* AddItem(const wchar_t* ACaption) {
    auto* item = static_cast<T*>(Manager->AddItem(T::StaticClass()));
    item->SetCaption(ACaption);
    return item;
  }
  static TdxBarItemControl* ControlAt(TdxBarItemLinks* ALinks, int AVisibleIndex) {
    return dynamic_cast<TdxBarItemControl*>(ALinks->VisibleItems(AVisibleIndex)->Control());
  }
  // The window with its frame, as it prints itself.
  static void Print(TCustomdxBarControl* ABar, TPaintDib& ADib) {
    SendMessageW(ABar->WindowHandle(), WM_PRINT, reinterpret_cast<WPARAM>(ADib.DC()), PRF_CLIENT | PRF_NONCLIENT);
  }
  // A client rectangle of the bar in its printed image.
  static TRect InPrint(TCustomdxBarControl* ABar, const TRect& R) {
    const HWND wnd = ABar->WindowHandle();
    RECT window{};
    GetWindowRect(wnd, &window);
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    const int dx = origin.x - window.left, dy = origin.y - window.top;
    return TRect(R.Left + dx, R.Top + dy, R.Right + dx, R.Bottom + dy);
  }
  static int CountOf(const TPaintDib& ADib, const TRect& R, COLORREF AColor) {
    int count = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) count += ADib.At(x, y) == AColor;
    return count;
  }
  static TdxBarSubMenuControl* WindowOf(TdxBarCustomPopupMenu* AMenu) {
    IdxBarControl* window = AMenu->SubMenuControl();
    return window ? dynamic_cast<TdxBarSubMenuControl*>(window->BarControlObject()) : nullptr;
  }
};

}  // namespace

TEST_F(dxBarStaticControlsTest, MenuSeparatorsMeasureAndDrawAsGroupHeadersInBold) {
  auto* popup = Make<TdxBarPopupMenu>(Form);
  TdxBarItemLinks* links = popup->ItemLinks();
  links->Add(AddItem<TdxBarSeparator>(L"板材"));
  links->Add(AddItem<TdxBarButton>(L"开料"));
  links->Add(AddItem<TdxBarSeparator>(L"板材"));
  links->Add(AddItem<TdxBarButton>(L"封边"));
  AddItem<TdxBarSeparator>(L"五金")->SetShowCaption(false);
  links->Add(Manager->Items(Manager->ItemCount() - 1));
  TdxBarLabel* label = AddItem<TdxBarLabel>(L"板材");
  label->OnClick = TNotifyEvent::Bind<&TBarWindowForm::ButtonClick>(Form);
  links->Add(label);
  // An italic menu font: a header's bold type must not replace it for good.
  popup->Font()->SetStyle({fsItalic});
  popup->PopupEx(120, 120, 0, 0, false, nullptr, false);
  PumpQueuedMessages();
  TdxBarSubMenuControl* menu = WindowOf(popup);
  ASSERT_NE(nullptr, menu);
  ASSERT_EQ(6, links->VisibleItemCount());
  for (int i : {0, 2, 4}) EXPECT_TRUE(dynamic_cast<TdxBarSeparatorControl*>(ControlAt(links, i))) << i;
  EXPECT_TRUE(dynamic_cast<TdxBarCustomStaticControl*>(ControlAt(links, 5)));

  // A header counts its line strip once when it is the menu's first row,
  // twice elsewhere; a separator without its caption is a group gap.
  const TdxBarPainter* painter = menu->GetPainter();
  const int strip = painter->SubMenuGetSeparatorSize();
  int text = menu->ItemTextSize(ControlAt(links, 2));
  painter->CorrectButtonControlDefaultHeight(text);
  const TRect top = links->VisibleItems(0)->ItemRect(), inner = links->VisibleItems(2)->ItemRect();
  EXPECT_EQ(strip + text, top.Height());
  EXPECT_EQ(2 * strip + text, inner.Height());
  EXPECT_EQ(menu->BeginGroupSize(), links->VisibleItems(4)->ItemRect().Height());
  // Measuring in bold leaves the menu's own font as it was.
  EXPECT_EQ(TFontStyles{fsItalic}, menu->cxCanvas()->Font()->Style());

  const TRect window = dxBarGetWindowRect(menu->WindowHandle());
  TPaintDib dib(window.Width(), window.Height());
  Print(menu, dib);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), ink = GetSysColor(COLOR_BTNTEXT);
  const TRect topRow = InPrint(menu, top), innerRow = InPrint(menu, inner);
  const int x = (innerRow.Left + innerRow.Right) / 2;
  // The first header has no line above it; the others have one above and below.
  EXPECT_NE(shadow, dib.At(x, topRow.Top));
  EXPECT_EQ(shadow, dib.At(x, topRow.Bottom - strip));
  EXPECT_EQ(shadow, dib.At(x, innerRow.Top));
  EXPECT_EQ(shadow, dib.At(x, innerRow.Bottom - strip));
  // The same caption inks more as a header (bold) than as a label.
  const int header = CountOf(dib, innerRow, ink);
  const int plain = CountOf(dib, InPrint(menu, links->VisibleItems(5)->ItemRect()), ink);
  EXPECT_GT(plain, 0);
  EXPECT_GT(header, plain);

  // The keyboard steps over headers and labels; a click on the label runs nothing.
  for (int expected : {1, 3, 1}) {
    TypeKey(VK_DOWN);
    EXPECT_EQ(static_cast<TdxBarItemControl*>(ControlAt(links, expected)), menu->SelectedControl());
  }
  const TRect labelRect = links->VisibleItems(5)->ItemRect();
  Click(menu->ClientToScreen(TPoint((labelRect.Left + labelRect.Right) / 2, (labelRect.Top + labelRect.Bottom) / 2)));
  PumpQueuedMessages();
  EXPECT_TRUE(Form->Clicks.empty());
  if (popup->SubMenuControl()) menu->HideAll();
  PumpQueuedMessages();
}

TEST_F(dxBarStaticControlsTest, ToolbarLabelIsSelectableOnlyWhileCustomizing) {
  TdxBar* bar = AddToolbar({L"保存"});
  TdxBarLabel* label = AddItem<TdxBarLabel>(L"柜体");
  bar->ItemLinks()->Add(label);
  PumpQueuedMessages();
  TdxBarControl* toolbar = ControlOf(bar);
  auto* control = dynamic_cast<TdxBarCustomStaticControl*>(ControlAt(bar->ItemLinks(), 1));
  ASSERT_NE(nullptr, control);
  EXPECT_EQ(TdxBarItemControlViewStructure{cpText}, control->DrawParams()->ViewStructure);

  // Pressing it would drag the toolbar, as its empty parts do.
  EXPECT_FALSE(control->AcceptsMouse());
  EXPECT_FALSE(control->IsSelectable());

  // It shows its caption on the toolbar.
  const TRect window = dxBarGetWindowRect(toolbar->WindowHandle());
  TPaintDib dib(window.Width(), window.Height());
  Print(toolbar, dib);
  EXPECT_GT(CountOf(dib, InPrint(toolbar, bar->ItemLinks()->Items(1)->ItemRect()), GetSysColor(COLOR_BTNTEXT)), 0);

  Manager->Customizing(true);
  control = dynamic_cast<TdxBarCustomStaticControl*>(ControlAt(bar->ItemLinks(), 1));
  ASSERT_NE(nullptr, control);
  EXPECT_TRUE(control->IsSelectable());
  Manager->Customizing(false);
  PumpQueuedMessages();
}

TEST_F(dxBarStaticControlsTest, LabelShowsItsGlyphAndCaptionAsTheItemSays) {
  TdxBar* bar = AddToolbar({L"保存"});
  TdxBarLabel* label = AddItem<TdxBarLabel>(L"柜体");
  bar->ItemLinks()->Add(label);
  const struct {
    bool ShowCaption, Glyph;
    TdxBarItemControlViewStructure Structure;
  } cases[] = {
      {true, false, {cpText}},
      {true, true, {cpIcon, cpText}},
      {false, true, {cpIcon}},
      {false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ShowCaption << c.Glyph);
    label->SetShowCaption(c.ShowCaption);
    if (c.Glyph) {
      // The bottom-left pixel's colour is the transparent one.
      label->Glyph()->SetSize(16, 16);
      label->Glyph()->Canvas()->Brush()->SetColor(clWhite);
      label->Glyph()->Canvas()->FillRect(TRect(0, 0, 16, 16));
      label->Glyph()->Canvas()->Brush()->SetColor(clRed);
      label->Glyph()->Canvas()->FillRect(TRect(4, 4, 12, 12));
    } else {
      label->Glyph()->Assign(nullptr);
    }
    PumpQueuedMessages();
    TdxBarItemControl* control = ControlAt(bar->ItemLinks(), 1);
    ASSERT_NE(nullptr, control);
    control->FillDrawParams(false);
    EXPECT_EQ(c.Structure, control->DrawParams()->ViewStructure);
    // The client area alone, in client coordinates: the item's rectangle
    // then needs no frame offset.
    TdxBarControl* toolbar = ControlOf(bar);
    const TRect client = toolbar->ClientRect();
    TPaintDib dib(client.Width(), client.Height());
    SendMessageW(toolbar->WindowHandle(), WM_PRINT, reinterpret_cast<WPARAM>(dib.DC()), PRF_CLIENT);
    const TRect shown = bar->ItemLinks()->Items(1)->ItemRect();
    EXPECT_EQ(c.Glyph, CountOf(dib, shown, RGB(255, 0, 0)) > 0);
    EXPECT_EQ(c.ShowCaption, CountOf(dib, shown, GetSysColor(COLOR_BTNTEXT)) > 0);
  }
}

TEST_F(dxBarStaticControlsTest, ApplicationMenuPaneDrawsItsHeaderLabel) {
  auto* menu = Make<TdxBarApplicationMenu>(Form);
  menu->ItemLinks()->Add(AddItem<TdxBarButton>(L"新建"));
  menu->ExtraPaneItems()->Add()->SetText(L"C:\\图纸\\柜体.dwg");
  menu->PopupEx(100, 100, 0, 0, false, nullptr, false);
  PumpQueuedMessages();
  IdxBarControl* opened = menu->SubMenuControl();
  auto* window = opened ? dynamic_cast<TdxBarApplicationMenuControl*>(opened->BarControlObject()) : nullptr;
  ASSERT_NE(nullptr, window);
  TdxBarExtraPaneControl* pane = window->ExtraPaneControl();
  ASSERT_NE(nullptr, pane);
  TdxBarItemLinks* links = pane->ItemLinks();
  ASSERT_GE(links->VisibleItemCount(), 2);
  auto* header = dynamic_cast<TdxBarCustomStaticControl*>(ControlAt(links, 0));
  ASSERT_NE(nullptr, header);
  EXPECT_FALSE(header->IsSelectable());

  const TRect bounds = dxBarGetWindowRect(pane->WindowHandle());
  TPaintDib dib(bounds.Width(), bounds.Height());
  Print(pane, dib);
  const TRect row = InPrint(pane, links->VisibleItems(0)->ItemRect());
  EXPECT_GT(CountOf(dib, row, GetSysColor(COLOR_BTNTEXT)), 0);
  EXPECT_FALSE(dib.ColorsIn(row).count(kMarker));
  window->HideAll();
  PumpQueuedMessages();
}

TEST_F(dxBarStaticControlsTest, ApplicationMenuContentAreaAndExtraPaneBackgrounds) {
  const TdxBarPainter* painter = TdxBarPainter::Instance();
  {
    // The content rectangle around the items area takes the pressed brush;
    // the items area is left to the items.
    TPaintDib dib(40, 30), downed(40, 30);
    TdxBarSubMenuFrame frame;
    painter->ApplicationMenuDrawContentArea(frame, dib.Canvas(), TRect(0, 0, 40, 30), TRect(10, 5, 30, 25));
    dxBarFillRect(downed.DC(), TRect(0, 0, 40, 30), painter->BarToolbarDownedBrush());
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool items = x >= 10 && x < 30 && y >= 5 && y < 25;
        ASSERT_EQ(items ? kMarker : downed.At(x, y), dib.At(x, y)) << x << "," << y;
      }
  }

  // The pane's background: its bar's picture tiled, else the colour, else the brush.
  TdxBar* bar = AddToolbar({L"保存"});
  TdxBarControl* toolbar = ControlOf(bar);
  const COLORREF picture = RGB(200, 10, 10);
  const struct {
    const char* Name;
    bool Picture;
    TColor Color;
    COLORREF Expected;
  } cases[] = {
      {"picture", true, clBlue, picture},
      {"colour", false, clBlue, RGB(0, 0, 255)},
      {"brush", false, clNone, GetSysColor(COLOR_INFOBK)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap* bitmap = bar->BackgroundBitmap();
    if (c.Picture) {
      bitmap->SetSize(4, 4);
      bitmap->Canvas()->Brush()->SetColor(static_cast<TColor>(picture));
      bitmap->Canvas()->FillRect(TRect(0, 0, 4, 4));
    } else {
      bitmap->Assign(nullptr);
    }
    TPaintDib dib(10, 10);
    painter->ExtraMenuControlDrawBackground(toolbar, dib.Canvas(), TRect(0, 0, 10, 10), dxBarSysBrush(COLOR_INFOBK),
                                            c.Color);
    EXPECT_EQ(std::set<COLORREF>{c.Expected}, dib.ColorsIn(TRect(0, 0, 10, 10)));
  }

  // A group line in the pane is the toolbar's.
  TPaintDib pane(40, 8), own(40, 8);
  painter->ExtraMenuControlDrawBeginGroup(toolbar, pane.Canvas(), TRect(0, 0, 40, 8), dxBarSysBrush(COLOR_BTNFACE), true);
  painter->BarDrawBeginGroup(toolbar, own.DC(), TRect(0, 0, 40, 8), dxBarSysBrush(COLOR_BTNFACE), true);
  EXPECT_TRUE(pane.ColorsIn(TRect(0, 0, 40, 8)).count(GetSysColor(COLOR_BTNSHADOW)));
  for (int y = 0; y < 8; ++y) EXPECT_EQ(own.At(20, y), pane.At(20, y)) << y;
}
