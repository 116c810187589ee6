// The combo's drop-down list: a press on the combo, a drag into the list and
// a release over an entry choose it; a release that never entered the list
// chooses nothing; moves select the entry under the mouse; the border is the
// look's, outside the client area.
#include "bars/controls/dxBarDropDownListBox.h"
#include "bars/controls/dxBarPainter.h"
#include "foundation/dxOffice11.h"
#include "bars/controls/dxBarPainters.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include <string>
#include <vector>

namespace {

class TTestCombo : public TdxBarItem, public IdxBarDropDownListCombo {
  DECLARE_CLASS(TTestCombo, TdxBarItem)
  using TdxBarItem::TdxBarItem;
  void ChooseListEntry(int AIndex) override { Chosen.push_back(AIndex); }
  void PreviewListEntry(int AIndex) override { Previewed.push_back(AIndex); }
  std::vector<int> Chosen, Previewed;
};

BEGIN_CLASS(TTestCombo, TdxBarItem, (ConstructWith<TTestCombo, TComponent>))
END_CLASS

// A look with a wider list border of its own, drawn as one fill of the list's colour.
class TWideBorderPainter : public TdxBarPainter {
 public:
  int DropDownListBoxBorderSize() const override { return 3; }
  void DropDownListBoxDrawBorder(HDC DC, TColor AColor, const TRect& R) const override {
    Colors.push_back(AColor);
    Rects.push_back(R);
    dxFillSolidRect(DC, R, static_cast<TColor>(RGB(0, 128, 0)));
  }
  mutable std::vector<TColor> Colors;
  mutable std::vector<TRect> Rects;
};

class TDropDownListTest : public TBarWindowTest {
 protected:
  void SetUp() override {
    TBarWindowTest::SetUp();
    Form->Show();
    Combo = static_cast<TTestCombo*>(Manager->AddItem(TTestCombo::StaticClass()));
    List = Make<TdxBarDropDownListBox>(Combo);
    List->SetParent(Form);
    for (const wchar_t* entry : {L"板材", L"五金件", L"封边条", L"油漆"}) List->Items()->Add(entry);
    List->HandleNeeded();
    const TPoint at = Form->ClientToScreen(TPoint(40, 60));
    List->SetBounds(at.X, at.Y, 120, 140);
    List->SetVisible(true);
    PumpQueuedMessages();
  }
  // The centre of an entry on the screen.
  TPoint EntryCenter(int AIndex) {
    const TRect r = List->ItemRect(AIndex);
    return List->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  // The combo as the second link of a docked toolbar; its class shows as a
  // button there, registered until the test ends.
  TdxBar* PlaceComboOnAToolbar() {
    dxBarAddItemClassToRegistry(TTestCombo::StaticClass(), TdxBarButtonControl::StaticClass(), false);
    ComboRegistered = true;
    TdxBar* bar = AddToolbar({L"订单查询"});
    bar->ItemLinks()->Add(Combo);
    PumpQueuedMessages();
    return bar;
  }
  void TearDown() override {
    if (ComboRegistered) dxBarRemoveItemClassFromRegistry(TTestCombo::StaticClass());
    TBarWindowTest::TearDown();
  }
  // What the combo does when it drops the list down with the button held.
  void DropDownWithButtonHeld() {
    List->WaitForCapture = true;
    SetCapture(List->WindowHandle());
  }
  TTestCombo* Combo = nullptr;
  bool ComboRegistered = false;
  TdxBarDropDownListBox* List = nullptr;
};

}  // namespace

TEST_F(TDropDownListTest, PressDragAndReleaseOverAnEntryChooseItInOneGesture) {
  DropDownWithButtonHeld();
  // Still over the combo: the list waits.
  MouseMoveTo(Form->ClientToScreen(TPoint(20, 20)));
  EXPECT_TRUE(List->WaitForCapture);
  MouseMoveTo(EntryCenter(2));
  EXPECT_FALSE(List->WaitForCapture);
  EXPECT_EQ(2, List->ItemIndex());
  // The list's own tracking moved the selection: the combo shows it, uncommitted.
  ASSERT_FALSE(Combo->Previewed.empty());
  EXPECT_EQ(2, Combo->Previewed.back());
  EXPECT_TRUE(Combo->Chosen.empty());
  MouseUp(EntryCenter(2));
  EXPECT_EQ(std::vector<int>{2}, Combo->Chosen);
}

TEST_F(TDropDownListTest, ReleaseThatNeverEnteredTheListChoosesNothing) {
  DropDownWithButtonHeld();
  const TPoint outside = Form->ClientToScreen(TPoint(20, 20));
  MouseMoveTo(outside);
  MouseUp(outside);
  EXPECT_TRUE(Combo->Chosen.empty());
  EXPECT_NE(List->WindowHandle(), GetCapture());
  EXPECT_FALSE(List->WaitForCapture);
  EXPECT_TRUE(IsWindowVisible(List->WindowHandle()));
}

TEST_F(TDropDownListTest, MovesSelectTheEntryUnderTheMouseAndBelowTheLastKeepIt) {
  MouseMoveTo(EntryCenter(1));
  EXPECT_EQ(1, List->ItemIndex());
  MouseMoveTo(EntryCenter(3));
  EXPECT_EQ(3, List->ItemIndex());
  const TRect last = List->ItemRect(3);
  MouseMoveTo(List->ClientToScreen(TPoint(last.Left + 5, last.Bottom + 10)));
  EXPECT_EQ(3, List->ItemIndex());
  // A key typed with nothing selected starts at the top entry.
  List->SetItemIndex(-1);
  Char key = L'x';
  SendMessageW(List->WindowHandle(), WM_CHAR, key, 0);
  EXPECT_EQ(List->TopIndex(), List->ItemIndex());
}

TEST_F(TDropDownListTest, IsATopLevelToolWindowWithTheLooksBorderOutsideItsClientArea) {
  const HWND wnd = List->WindowHandle();
  EXPECT_EQ(GetDesktopWindow(), GetAncestor(wnd, GA_PARENT));
  TCreateParams params;
  List->CreateParams(params);
  EXPECT_EQ(static_cast<DWORD>(WS_EX_TOOLWINDOW | WS_EX_TOPMOST), params.ExStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
  EXPECT_TRUE(params.WindowClass.style & CS_SAVEBITS);
  EXPECT_TRUE(GetClassLongW(wnd, GCL_STYLE) & CS_SAVEBITS);
  const int border = List->BorderSize();
  EXPECT_EQ(2, border);
  RECT window, client;
  GetWindowRect(wnd, &window);
  GetClientRect(wnd, &client);
  EXPECT_EQ(window.right - window.left - 2 * border, client.right);
  EXPECT_EQ(window.bottom - window.top - 2 * border, client.bottom);
  RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetWindowDC(wnd);
  const int w = window.right - window.left, h = window.bottom - window.top;
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), GetPixel(dc, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), GetPixel(dc, w - 1, h / 2));
  EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(List->Color())), GetPixel(dc, 1, h / 2));
  EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(List->Color())), GetPixel(dc, w / 2, h - 2));
  ReleaseDC(wnd, dc);
}

TEST_F(TDropDownListTest, TheBarOfTheCombosCurrentLinkGivesTheBorder) {
  TdxBar* bar = PlaceComboOnAToolbar();
  TWideBorderPainter painter;
  ControlOf(bar)->SetPainter(&painter);
  auto* comboControl = dynamic_cast<TdxBarItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(comboControl, nullptr);
  comboControl->BecomeActive(true, false);  // the combo drops down from this link
  ASSERT_EQ(bar->ItemLinks()->Items(1), Combo->CurItemLink());
  const HWND wnd = List->WindowHandle();
  SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  RECT window, client;
  GetWindowRect(wnd, &window);
  GetClientRect(wnd, &client);
  const int w = window.right - window.left, h = window.bottom - window.top;
  EXPECT_EQ(w - 6, client.right);
  EXPECT_EQ(h - 6, client.bottom);
  painter.Rects.clear();
  RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_FALSE(painter.Rects.empty());
  EXPECT_EQ(TRect(0, 0, w, h), painter.Rects.back());
  EXPECT_EQ(List->Color(), painter.Colors.back());
  // The look's fill stops at the client area.
  HDC dc = GetWindowDC(wnd);
  EXPECT_EQ(RGB(0, 128, 0), GetPixel(dc, 1, h / 2));
  EXPECT_NE(RGB(0, 128, 0), GetPixel(dc, w / 2, h / 2));
  ReleaseDC(wnd, dc);
  comboControl->BecomeInactive(true);
  ControlOf(bar)->SetPainter(nullptr);
}

TEST_F(TDropDownListTest, ChoosingAnEntryCountsAUseOfTheCombosCurrentLink) {
  TdxBar* bar = PlaceComboOnAToolbar();
  TdxBarItemLink* link = bar->ItemLinks()->Items(1);
  auto* comboControl = dynamic_cast<TdxBarItemControl*>(link->Control());
  ASSERT_NE(comboControl, nullptr);
  comboControl->BecomeActive(true, false);
  ASSERT_EQ(link, Combo->CurItemLink());
  const int uses = link->UseCount();
  DropDownWithButtonHeld();
  MouseMoveTo(EntryCenter(1));
  MouseUp(EntryCenter(1));
  EXPECT_EQ(std::vector<int>{1}, Combo->Chosen);
  EXPECT_EQ(uses + 1, link->UseCount());
  if (auto* control = dynamic_cast<TdxBarItemControl*>(link->Control())) control->BecomeInactive(true);
}

// A list longer than its window shows its scroll bar between the client area
// and the look's border: the frame painted again paints the scroll bar too,
// so nothing of what lay under the list shows through there.
TEST_F(TDropDownListTest, ALongListsScrollBarIsPaintedInsideTheBorder) {
  for (int i = 0; i < 40; ++i) List->Items()->Add(String(L"板材") + std::to_wstring(i));
  PumpQueuedMessages();
  const HWND wnd = List->WindowHandle();
  ASSERT_TRUE(GetWindowLongW(wnd, GWL_STYLE) & WS_VSCROLL);
  RECT window, client;
  GetWindowRect(wnd, &window);
  GetClientRect(wnd, &client);
  const int w = window.right - window.left, h = window.bottom - window.top, border = List->BorderSize();
  ASSERT_GT(w - 2 * border - client.right, 0) << "the scroll bar takes its width from the client area";
  // What lay under the window, in a colour no scroll bar has.
  const COLORREF kUnder = RGB(255, 0, 255);
  HDC dc = GetWindowDC(wnd);
  HBRUSH under = CreateSolidBrush(kUnder);
  const RECT all{0, 0, w, h};
  FillRect(dc, &all, under);
  DeleteObject(under);
  ReleaseDC(wnd, dc);
  RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  dc = GetWindowDC(wnd);
  int left = 0;
  for (int y = border; y < h - border; ++y)
    for (int x = border + client.right; x < w - border; ++x) left += GetPixel(dc, x, y) == kUnder;
  EXPECT_EQ(0, left) << "pixels of the scroll bar left unpainted";
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), GetPixel(dc, w - 1, h / 2));
  EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(List->Color())), GetPixel(dc, w - 2, h / 2));
  ReleaseDC(wnd, dc);
}

// Whatever lay under the list before it showed never shows through its
// border: each look paints the whole ring the list reserves, in every look
// a manager can take.
TEST_F(TDropDownListTest, EveryLookPaintsTheWholeBorderTheListReserves) {
  TdxBar* bar = PlaceComboOnAToolbar();
  auto* comboControl = dynamic_cast<TdxBarItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(comboControl, nullptr);
  comboControl->BecomeActive(true, false);
  ASSERT_EQ(bar->ItemLinks()->Items(1), Combo->CurItemLink());
  const HWND wnd = List->WindowHandle();
  const COLORREF stale = RGB(255, 0, 255);
  for (TdxBarManagerStyle style : {bmsStandard, bmsEnhanced, bmsFlat, bmsXP, bmsOffice11}) {
    Manager->SetStyle(style);
    PumpQueuedMessages();
    ASSERT_EQ(ControlOf(bar)->Painter(), dxBarManagerPainter(Manager)) << int(style);
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    const int border = List->BorderSize();
    RECT window;
    GetWindowRect(wnd, &window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    HDC dc = GetWindowDC(wnd);
    dxFillSolidRect(dc, TRect(0, 0, w, h), static_cast<TColor>(stale));
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    int unpainted = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inBorder = x < border || y < border || x >= w - border || y >= h - border;
        if (inBorder && GetPixel(dc, x, y) == stale) ++unpainted;
      }
    ReleaseDC(wnd, dc);
    EXPECT_EQ(0, unpainted) << "style " << int(style) << ", border " << border;
  }
  comboControl->BecomeInactive(true);
}
