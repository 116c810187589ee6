// An open menu of the flat look pixel by pixel: the window prints itself
// (frame and client area) onto a 32-bit DIB section, and each element of a
// row is read back where the row lies: the toolbar-coloured glyph column and
// the window-coloured text part, a group separator, a sub-menu arrow, a
// checked and a disabled entry, and the strip where the menu joins the
// button it dropped down from.
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarFlatPainter.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/support/MessagePump.h"

#include <initializer_list>
#include <set>

#include <gtest/gtest.h>

namespace {

class dxBarSubMenuFlatPaint : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    Manager->SetStyle(bmsFlat);
    Form->Show();
  }
  // The whole window, frame included, as the window prints it.
  static void Print(TdxBarSubMenuControl* AMenu, TPaintDib& ADib) {
    SendMessageW(AMenu->WindowHandle(), WM_PRINT, reinterpret_cast<WPARAM>(ADib.DC()), PRF_CLIENT | PRF_NONCLIENT);
  }
  // A link's row in the printed image.
  static TRect RowInPrint(TdxBarSubMenuControl* AMenu, int AIndex) {
    const TRect nc = AMenu->GetNonClientExtents(true);
    const TRect r = AMenu->ItemLinks()->VisibleItems(AIndex)->ItemRect();
    return TRect(r.Left + nc.Left, r.Top + nc.Top, r.Right + nc.Left, r.Bottom + nc.Top);
  }
  static bool Contains(const std::set<COLORREF>& AColors, COLORREF AColor) { return AColors.count(AColor) != 0; }
  // A drop-down button alone on a new toolbar, its menu of the given entries
  // open below it; the menu window, or nil when it did not open.
  TdxBarSubMenuControl* DropDownMenuOfNewButton(std::initializer_list<const wchar_t*> AEntries, TdxBar*& ABar,
                                               TdxBarButtonControl*& AControl) {
    ABar = AddToolbar({L"打开"});
    auto* button = dynamic_cast<TdxBarButton*>(ABar->ItemLinks()->Items(0)->Item());
    auto* popup = Make<TdxBarPopupMenu>(Form);
    for (const wchar_t* entry : AEntries) AddEntry(popup, entry);
    button->SetButtonStyle(bsDropDown);
    button->SetDropDownMenu(popup);
    PumpQueuedMessages();
    AControl = ButtonControl(ABar, 0);
    if (!AControl) return nullptr;
    AControl->DropDown(true);
    PumpQueuedMessages();
    return WindowOf(popup);
  }
};

}  // namespace

TEST_F(dxBarSubMenuFlatPaint, EachElementOfAMenuRow) {
  auto* popup = Make<TdxBarPopupMenu>(Form);
  AddEntry(popup, L"打开");
  auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  sub->SetCaption(L"最近打开");
  sub->ItemLinks()->Add(Manager->AddButton());
  popup->ItemLinks()->Add(sub);
  TdxBarButton* checked = AddEntry(popup, L"显示网格");
  checked->SetButtonStyle(bsChecked);
  checked->SetDown(true);
  popup->ItemLinks()->Items(2)->SetBeginGroup(true);
  TdxBarButton* disabled = AddEntry(popup, L"删除");
  disabled->SetEnabled(false);
  popup->PopupEx(120, 120, 0, 0, false, nullptr, false);
  PumpQueuedMessages();
  TdxBarSubMenuControl* menu = WindowOf(popup);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->ItemLinks()->VisibleItemCount(), 4);
  const TRect window = dxBarGetWindowRect(menu->WindowHandle());
  TPaintDib dib(window.Width(), window.Height());
  Print(menu, dib);

  const COLORREF toolbar = BrushColor(dxBarFlatBrushes().Toolbar);
  const COLORREF border = BrushColor(dxBarFlatBrushes().Border);
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  const int band = menu->IconAreaSize();
  const TRect plain = RowInPrint(menu, 0), arrowRow = RowInPrint(menu, 1), checkedRow = RowInPrint(menu, 2),
              disabledRow = RowInPrint(menu, 3);
  const int mid = (plain.Top + plain.Bottom) / 2;

  // The frame in the flat border colour; nothing left unpainted.
  EXPECT_EQ(dib.At(0, window.Height() / 2), border);
  EXPECT_FALSE(Contains(dib.ColorsIn(TRect(0, 0, window.Width(), window.Height())), kMarker));
  // A plain row: the glyph column in the toolbar colour, the text part on the
  // window colour with the caption in the button text colour.
  EXPECT_EQ(dib.At(plain.Left + band / 2, mid), toolbar);
  EXPECT_EQ(dib.At(plain.Right - 3, mid), GetSysColor(COLOR_WINDOW));
  const TRect plainText(plain.Left + band + 4, plain.Top + 2, plain.Left + band + 60, plain.Bottom - 2);
  EXPECT_TRUE(Contains(dib.ColorsIn(plainText), text));
  // The sub item's arrow at the right end of its row; a plain row has none.
  const auto arrowArea = [](const TRect& ARow) { return TRect(ARow.Right - 14, ARow.Top + 2, ARow.Right - 2, ARow.Bottom - 2); };
  EXPECT_TRUE(Contains(dib.ColorsIn(arrowArea(arrowRow)), text));
  EXPECT_FALSE(Contains(dib.ColorsIn(arrowArea(plain)), text));
  // The group separator above the checked entry: the band stays toolbar
  // coloured, a single shadow line crosses the text part.
  const int groupSize = TdxBarFlatPainter::Instance()->SubMenuControlBeginGroupSize();
  const int lineY = (checkedRow.Top - groupSize + checkedRow.Top) / 2;
  EXPECT_EQ(dib.At(checkedRow.Left + 2, lineY), toolbar);
  EXPECT_EQ(dib.At(checkedRow.Right - 4, lineY), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(dib.At(checkedRow.Right - 4, lineY - 1), GetSysColor(COLOR_WINDOW));
  // The checked entry's glyph area is framed as selected; a plain one is not.
  const auto glyphArea = [band](const TRect& ARow) { return TRect(ARow.Left, ARow.Top, ARow.Left + band, ARow.Bottom); };
  const COLORREF frame = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_TRUE(Contains(dib.ColorsIn(glyphArea(checkedRow)), frame));
  EXPECT_FALSE(Contains(dib.ColorsIn(glyphArea(plain)), frame));
  // The disabled caption is grey, once (no embossed copy in the button text colour).
  const TRect disabledText(disabledRow.Left + band + 4, disabledRow.Top + 2, disabledRow.Left + band + 60,
                           disabledRow.Bottom - 2);
  EXPECT_TRUE(Contains(dib.ColorsIn(disabledText), GetSysColor(COLOR_GRAYTEXT)));
  EXPECT_FALSE(Contains(dib.ColorsIn(disabledText), text));
  menu->Hide();
  PumpQueuedMessages();
}

// Dropped down from a toolbar button the menu's frame stays open where it
// touches the button: that strip has the owner's (toolbar) colour, the rest
// of the edge the border colour.
TEST_F(dxBarSubMenuFlatPaint, TheStripJoiningTheOwnerButton) {
  TdxBar* bar = nullptr;
  TdxBarButtonControl* control = nullptr;
  TdxBarSubMenuControl* menu = DropDownMenuOfNewButton({L"柜体.dwg", L"门板图纸及其五金件清单.dwg"}, bar, control);
  ASSERT_NE(menu, nullptr);
  const TRect link = menu->MenuFrame().OwnerLinkRect;
  ASSERT_FALSE(link.IsEmpty());
  const TRect window = dxBarGetWindowRect(menu->WindowHandle());
  TPaintDib dib(window.Width(), window.Height());
  Print(menu, dib);
  const COLORREF toolbar = BrushColor(dxBarFlatBrushes().Toolbar);
  const COLORREF border = BrushColor(dxBarFlatBrushes().Border);
  // The link lies along the top edge, as wide as the button (less its frame).
  EXPECT_EQ(link.Top, 0);
  EXPECT_EQ(dib.At((link.Left + link.Right) / 2, 0), toolbar);
  EXPECT_EQ(dib.At(window.Width() - 1, 0), border);
  EXPECT_EQ(dib.At(link.Right + 1, 0), border);
  control->CloseUp(true);
  PumpQueuedMessages();
}

// The button's side of the same join: its owner frame leaves open the edge
// where its open menu touches it, so that button and menu read as one outline.
TEST_F(dxBarSubMenuFlatPaint, TheDroppedDownButtonFrameOpensTowardItsMenu) {
  TdxBar* bar = nullptr;
  TdxBarButtonControl* control = nullptr;
  TdxBarSubMenuControl* menu = DropDownMenuOfNewButton({L"柜体.dwg"}, bar, control);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu, control->OpenSubMenuControl());
  TdxBarControl* toolbar = ControlOf(bar);
  const TRect item = toolbar->GetItemRect(control);
  const TRect client = toolbar->ClientRect();
  const auto* flat = TdxBarFlatPainter::Instance();
  const COLORREF toolbarColor = BrushColor(dxBarFlatBrushes().Toolbar);
  const COLORREF border = BrushColor(dxBarFlatBrushes().Border);
  // Painted as the toolbar paints its client area: DIB pixels are client pixels.
  TPaintDib dib(client.Width(), client.Height());
  flat->FrameGlyphArea(control, dib.DC(), dxBarFlatBrushes().Toolbar, true, item, ptHorz, false, false, false, false,
                       true, false);
  const int middle = (item.Left + item.Right) / 2;
  EXPECT_EQ(toolbarColor, dib.At(middle, item.Bottom - 1));  // open toward the menu below
  EXPECT_EQ(border, dib.At(item.Left, item.Bottom - 1));     // the corners stay framed
  EXPECT_EQ(border, dib.At(item.Right - 1, item.Bottom - 1));
  EXPECT_EQ(border, dib.At(middle, item.Top));
  EXPECT_EQ(border, dib.At(item.Left, (item.Top + item.Bottom) / 2));
  // Once the menu has closed, the same call frames all four sides.
  control->CloseUp(true);
  PumpQueuedMessages();
  TPaintDib closed(client.Width(), client.Height());
  flat->BarDrawBarControlOwnerBorder(toolbar, closed.DC(), item, control, control->OpenSubMenuControl());
  EXPECT_EQ(border, closed.At(middle, item.Bottom - 1));
}

namespace {

// The flat look, asking for buffered painting.
class TdxBarBufferedFlatPainter : public TdxBarFlatPainter {
 public:
  bool NeedsDoubleBuffering() const override { return true; }
};

class TdxBarBufferedFlatMenu : public TdxBarInternalSubMenuControl {
  DECLARE_CLASS(TdxBarBufferedFlatMenu, TdxBarInternalSubMenuControl)
  using TdxBarInternalSubMenuControl::TdxBarInternalSubMenuControl;
  const TdxBarPainter* GetPainter() override {
    static const TdxBarBufferedFlatPainter painter;
    return &painter;
  }
};

}  // namespace

IMPLEMENT_CLASS(TdxBarBufferedFlatMenu, TdxBarInternalSubMenuControl,
                (ConstructWith<TdxBarBufferedFlatMenu, TComponent>))

// A row that changes (here: becomes hot) is on the screen before any paint
// message: drawn straight onto the window, or through a buffer when the look
// asks for one; the rows around it stay as they were.
TEST_F(dxBarSubMenuFlatPaint, AChangedRowIsOnScreenAtOnceDirectOrBuffered) {
  for (bool buffered : {false, true}) {
    SCOPED_TRACE(buffered ? "buffered" : "direct");
    TdxBarInternalSubMenuControl* menu =
        buffered ? Make<TdxBarBufferedFlatMenu>(Manager) : Make<TdxBarInternalSubMenuControl>(Manager);
    for (const wchar_t* caption : {L"新建", L"打开", L"保存"}) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(caption);
      menu->ItemLinks()->Add(button);
    }
    menu->SetMenuOrigin(TPoint(140, 140));
    menu->SetShowAnimation(false);
    menu->Show();
    PumpQueuedMessages();
    const HWND wnd = menu->WindowHandle();
    UpdateWindow(wnd);
    const TRect row = menu->ItemLinks()->VisibleItems(1)->ItemRect();
    const TRect below = menu->ItemLinks()->VisibleItems(2)->ItemRect();
    const TPoint inRow(row.Right - 4, (row.Top + row.Bottom) / 2);
    const TPoint inBelow(below.Right - 4, (below.Top + below.Bottom) / 2);
    HDC DC = GetDC(wnd);
    ASSERT_EQ(GetPixel(DC, inRow.X, inRow.Y), GetSysColor(COLOR_WINDOW));
    // A marker where the next row lies: a full repaint would cover it.
    SetPixel(DC, inBelow.X, inBelow.Y, kMarker);
    ValidateRect(wnd, nullptr);
    menu->SelectItemControlNavigated(dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->VisibleItems(1)->Control()));
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(wnd, &pending, FALSE));
    EXPECT_EQ(GetPixel(DC, inRow.X, inRow.Y), BrushColor(dxBarFlatBrushes().Sel));
    EXPECT_EQ(GetPixel(DC, inBelow.X, inBelow.Y), kMarker);
    ReleaseDC(wnd, DC);
    menu->Hide();
    PumpQueuedMessages();
  }
}

namespace {

class dxBarOpenMenuLook : public TBarWindowTest {
 protected:
  // A popup menu whose first entry opens a menu of its own; two entries of
  // different widths beside it.
  TdxBarPopupMenu* MenuWithSubMenu() {
    auto* menu = Make<TdxBarPopupMenu>(Form);
    menu->SetBarManager(Manager);
    TdxBarSubItem* inner = Manager->AddSubItem();
    inner->SetCaption(L"导出");
    menu->ItemLinks()->Add(inner);
    for (const wchar_t* caption : {L"导出为表格", L"材料库材料库材料库"}) {
      inner->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(caption);
      AddEntry(menu, caption);
    }
    SettleActivation();
    return menu;
  }
  // The menu shown at AAt, and the menu of its first entry opened by the keyboard.
  std::pair<TdxBarSubMenuControl*, TdxBarSubMenuControl*> OpenWithSubMenu(TdxBarPopupMenu* AMenu, TPoint AAt) {
    TdxBarSubMenuControl* one = ShowPopup(AMenu, AAt.X, AAt.Y);
    TypeKey(VK_DOWN);
    TypeKey(VK_RIGHT);
    auto* second = one ? dynamic_cast<TdxBarSubItemControl*>(one->ItemLinks()->Items(0)->Control()) : nullptr;
    return {one, second ? second->SubMenu() : nullptr};
  }
  // Where an open menu's window and rows lie: what a look decides of it.
  static std::vector<TRect> Geometry(TdxBarSubMenuControl* AMenu) {
    RECT w{}, c{};
    GetWindowRect(AMenu->WindowHandle(), &w);
    GetClientRect(AMenu->WindowHandle(), &c);
    std::vector<TRect> result{TRect(0, 0, w.right - w.left, w.bottom - w.top), TRect(0, 0, c.right, c.bottom)};
    for (int i = 0; i < AMenu->ItemLinks()->Count(); ++i) result.push_back(AMenu->ItemLinks()->Items(i)->ItemRect());
    return result;
  }
};

}  // namespace

// The manager's look changed while a popup menu and the menu open from it
// show (they stay open, unlike a toolbar's, whose controls are made anew):
// both are measured and framed in the new look, as if opened in it.
TEST_F(dxBarOpenMenuLook, OpenPopupMenusTakeTheSizesOfANewLook) {
  TdxBarPopupMenu* menu = MenuWithSubMenu();
  auto open = [&] { return OpenWithSubMenu(menu, TPoint(200, 200)); };
  const std::pair<TdxBarManagerStyle, TdxBarManagerStyle> changes[] = {
      {bmsStandard, bmsOffice11}, {bmsOffice11, bmsStandard}, {bmsFlat, bmsXP}};
  for (const auto& [from, to] : changes) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(from) << " -> " << static_cast<int>(to));
    Manager->SetStyle(to);
    auto fresh = open();
    ASSERT_TRUE(fresh.first && fresh.second);
    const std::vector<TRect> expected[] = {Geometry(fresh.first), Geometry(fresh.second)};
    fresh.first->HideAll();
    PumpQueuedMessages();

    Manager->SetStyle(from);
    auto menus = open();
    ASSERT_TRUE(menus.first && menus.second);
    TAliveScope open{menus.first, menus.second};
    Manager->SetStyle(to);
    PumpQueuedMessages();
    ASSERT_TRUE(open) << "still open";
    EXPECT_EQ(Geometry(menus.first), expected[0]) << "the menu";
    EXPECT_EQ(Geometry(menus.second), expected[1]) << "the menu open from it";
    menus.first->HideAll();
    PumpQueuedMessages();
  }
}

// The menu open from an open menu's item stays beside that item when a new
// look changes the open menu's width or row heights: it lies where opening
// it in the new look puts it, beside the item on either side of its menu,
// not over the menu's rows or apart from them.
TEST_F(dxBarOpenMenuLook, AMenuOpenFromAnOpenMenuStaysBesideItsItem) {
  TdxBarPopupMenu* menu = MenuWithSubMenu();
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  auto windowRect = [](TdxBarSubMenuControl* AMenu) {
    RECT r{};
    GetWindowRect(AMenu->WindowHandle(), &r);
    return TRect(r.left, r.top, r.right, r.bottom);
  };
  // In the open, and in the screen's corner, where the menu opens to the left.
  for (const TPoint at : {TPoint(200, 200), TPoint(work.right - 5, work.bottom - 5)}) {
    auto open = [&] { return OpenWithSubMenu(menu, at); };
    const std::pair<TdxBarManagerStyle, TdxBarManagerStyle> changes[] = {{bmsStandard, bmsOffice11},
                                                                         {bmsOffice11, bmsStandard}};
    for (const auto& [from, to] : changes) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(from) << " -> " << static_cast<int>(to) << " at "
                                      << at.X << "," << at.Y);
      Manager->SetStyle(to);
      auto fresh = open();
      ASSERT_TRUE(fresh.first && fresh.second);
      const TRect expected = windowRect(fresh.second);
      fresh.first->HideAll();
      PumpQueuedMessages();

      Manager->SetStyle(from);
      auto menus = open();
      ASSERT_TRUE(menus.first && menus.second);
      Manager->SetStyle(to);
      PumpQueuedMessages();
      EXPECT_EQ(windowRect(menus.second), expected);
      menus.first->HideAll();
      PumpQueuedMessages();
    }
  }
}
