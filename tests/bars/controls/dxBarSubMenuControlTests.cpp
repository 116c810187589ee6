#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarSubMenuControl.h"

#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/support/TimerMessagesHeld.h"
#include "platform/gui/Messaging.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

// ---------------------------------------------------------------------------
// Placement on the work area
// ---------------------------------------------------------------------------

namespace {

struct TSubMenuPlacementCase {
  const char* Name;
  TRect Bounds;
  int OwnerWidth, OwnerHeight;
  TRect Expected;
  bool FlippedX, FlippedY;
};

const TRect kSubMenuWorkArea(0, 0, 1000, 700);

}  // namespace

TEST(dxBarSubMenuPlacement, FlipsAgainstItsOwnerOrStaysInsideTheWorkArea) {
  const TSubMenuPlacementCase cases[] = {
      // Beside an owner item 150 wide near the right edge: more room on the owner's left.
      {"beside owner, flips left", TRect(900, 100, 1100, 300), 150, 0, TRect(550, 100, 750, 300), true, false},
      // Beside an owner near the left of the screen: less room on its left, pushed inside.
      {"beside owner, pushed in", TRect(450, 100, 1050, 300), 400, 0, TRect(400, 100, 1000, 300), false, false},
      // Below a toolbar button 20 high, taller than the room below, more room above.
      {"below owner, opens above", TRect(100, 500, 300, 900), 0, 20, TRect(100, 80, 300, 480), false, true},
      // Below a button near the top: more room below, cut to the screen bottom (it scrolls).
      {"below owner, cut", TRect(100, 200, 300, 900), 0, 20, TRect(100, 200, 300, 700), false, false},
      // At the cursor near the bottom-right corner: up and to the left of it.
      {"at point, corner", TRect(950, 650, 1150, 850), 0, 0, TRect(750, 450, 950, 650), true, true},
      // At a point with no room on the left either: pushed inside.
      {"at point, no room left", TRect(150, 100, 1050, 200), 0, 0, TRect(100, 100, 1000, 200), false, false},
      // Beside an owner, past the bottom: pushed up; taller than the screen: cut from the top.
      {"beside owner, pushed up", TRect(100, 600, 300, 800), 150, 0, TRect(100, 500, 300, 700), false, false},
      {"beside owner, taller than screen", TRect(100, 600, 300, 1500), 150, 0, TRect(100, 0, 300, 700), false, false},
      // Fits: unchanged.
      {"fits", TRect(10, 10, 110, 110), 0, 20, TRect(10, 10, 110, 110), false, false},
  };
  for (const TSubMenuPlacementCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxBarSubMenuPlacementInput input;
    input.Bounds = c.Bounds;
    input.WorkArea = kSubMenuWorkArea;
    input.OwnerWidth = c.OwnerWidth;
    input.OwnerHeight = c.OwnerHeight;
    const TdxBarSubMenuPlacement p = dxBarCalcSubMenuPlacement(input);
    EXPECT_EQ(p.Bounds, c.Expected);
    EXPECT_EQ(p.FlippedX, c.FlippedX);
    EXPECT_EQ(p.FlippedY, c.FlippedY);
  }
}

TEST(dxBarSubMenuPlacement, OpeningLeftwardsGoesBackRightWhenTheLeftHasLessRoom) {
  TdxBarSubMenuPlacementInput input;
  input.WorkArea = kSubMenuWorkArea;
  input.OwnerWidth = 100;
  input.XDirection = xdLeft;
  // A menu that would open left of an owner at x 50..150: past the left edge.
  input.Bounds = TRect(-150, 100, 50, 300);
  const TdxBarSubMenuPlacement p = dxBarCalcSubMenuPlacement(input);
  EXPECT_EQ(p.Bounds, TRect(150, 100, 350, 300));
  EXPECT_TRUE(p.FlippedX);
}

TEST(dxBarSubMenuValues, RandomAnimationScrollStateAndSizes) {
  const struct {
    int Draw;
    TdxBarMenuAnimations Expected;
  } draws[] = {{0, maUnfold}, {32, maUnfold}, {33, maSlide}, {65, maSlide}, {66, maFade}, {99, maFade}};
  for (const auto& d : draws) EXPECT_EQ(dxBarResolveMenuAnimation(maRandom, d.Draw), d.Expected) << d.Draw;
  EXPECT_EQ(dxBarResolveMenuAnimation(maNone, 10), maNone);
  EXPECT_EQ(dxBarResolveMenuAnimation(maSlide, 90), maSlide);

  // Top index, links laid out from it, visible links -> buttons and the links wholly in view.
  const struct {
    int Top, LaidOut, Visible;
    bool Upper, Lower;
    int First, Last;
  } scrolls[] = {
      {0, 5, 5, false, false, 0, 4},   // everything fits
      {0, 5, 9, false, true, 0, 3},    // the lower button covers the fifth row
      {2, 5, 9, true, true, 3, 5},     // both buttons: first and last rows covered
      {4, 5, 9, true, false, 5, 8},    // scrolled to the end
      {3, 0, 3, true, false, 4, 3},    // nothing laid out counts as one row
  };
  for (const auto& s : scrolls) {
    const TdxBarSubMenuScrollState state = dxBarCalcSubMenuScrollState(s.Top, s.LaidOut, s.Visible);
    EXPECT_EQ(state.UpperButtonVisible, s.Upper) << s.Top << "/" << s.LaidOut << "/" << s.Visible;
    EXPECT_EQ(state.LowerButtonVisible, s.Lower) << s.Top << "/" << s.LaidOut << "/" << s.Visible;
    EXPECT_EQ(state.FirstVisible, s.First) << s.Top << "/" << s.LaidOut << "/" << s.Visible;
    EXPECT_EQ(state.LastVisible, s.Last) << s.Top << "/" << s.LaidOut << "/" << s.Visible;
  }

  EXPECT_EQ(dxBarSubMenuDetachCaptionHeight(16), 9);  // 8, made odd
  EXPECT_EQ(dxBarSubMenuDetachCaptionHeight(15), 7);
  EXPECT_EQ(dxBarSubMenuLargeItemTextSize(19, false), 38);
  EXPECT_EQ(dxBarSubMenuLargeItemTextSize(19, true), 47);  // 47.5 truncated
  EXPECT_EQ(dxBarSubMenuLightColor(static_cast<TColor>(RGB(250, 100, 0))), static_cast<TColor>(RGB(255, 120, 20)));
}

// ---------------------------------------------------------------------------
// The window, with real keys and the menu's own timers
// ---------------------------------------------------------------------------

namespace {

class dxBarSubMenuWindow : public TBarWindowTest {
 protected:
  // A menu at a screen point with its own links of buttons.
  TdxBarInternalSubMenuControl* OpenMenu(int ACount, TPoint AAt = TPoint(200, 200)) {
    if (!Form->Visible()) Form->Show();
    auto* menu = Make<TdxBarInternalSubMenuControl>(Manager);
    for (int i = 0; i < ACount; ++i) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(L"Item " + std::to_wstring(i));
      menu->ItemLinks()->Add(button);
    }
    menu->SetMenuOrigin(AAt);
    menu->SetShowAnimation(false);
    menu->Show();
    PumpQueuedMessages();
    return menu;
  }
  // A key typed while the menu is open: the keyboard hook hands it to the menu.
  void Key(TCustomdxBarControl*, Word AKey, bool ACtrl = false) { TypeKey(AKey, ACtrl); }
};

}  // namespace

TEST_F(dxBarSubMenuWindow, OpensMeasuredAtItsPointAndEscapeFreesIt) {
  bool closed = false, popped = false;
  struct TListener : TObject {
    bool* Closed;
    bool* Popped;
    void CloseUp(TObject*) { *Closed = true; }
    void Popup(TObject*) { *Popped = true; }
  };
  TListener listener;
  listener.Closed = &closed;
  listener.Popped = &popped;
  auto* menu = Make<TdxBarInternalSubMenuControl>(Manager);
  Form->Show();
  for (int i = 0; i < 3; ++i) menu->ItemLinks()->Add(Manager->AddButton());
  menu->SetOnCloseUp(TNotifyEvent::Bind<&TListener::CloseUp>(&listener));
  menu->SetOnPopup(TNotifyEvent::Bind<&TListener::Popup>(&listener));
  menu->SetMenuOrigin(TPoint(120, 130));
  menu->Show();
  PumpQueuedMessages();
  ASSERT_TRUE(menu->HandleAllocated());
  EXPECT_TRUE(popped);
  EXPECT_TRUE(IsWindowVisible(menu->WindowHandle()));
  EXPECT_EQ(menu->Left(), 120);
  EXPECT_EQ(menu->Top(), 130);
  // Three rows stacked in one column inside the items rectangle.
  const TRect items = menu->ItemsRect();
  for (int i = 0; i < 3; ++i) {
    const TRect r = menu->ItemLinks()->Items(i)->ItemRect();
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_EQ(r.Left, items.Left);
    if (i > 0) {
      EXPECT_EQ(r.Top, menu->ItemLinks()->Items(i - 1)->ItemRect().Bottom);
    }
  }
  EXPECT_TRUE(menu->IsActive());
  const HWND wnd = menu->WindowHandle();
  Key(menu, VK_ESCAPE);
  PumpQueuedMessages();
  EXPECT_FALSE(dxBarIsLiveControl(menu));
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_TRUE(closed);
}

// A stored side band is kept as read, whatever its size; one beyond what a
// window can show still leaves the menu its entries, inside its window after
// the band, not a menu wrapped round to nothing or entries past its edge.
TEST_F(dxBarSubMenuWindow, ASideBandOfTheLargestStoredSizeLeavesTheEntriesInTheMenu) {
  TdxBar* bar = AddToolbar({L"保存"});
  TdxBarSubItem* sub = Manager->AddSubItem();
  sub->SetCaption(L"文件");
  bar->ItemLinks()->Add(sub);
  TdxBarButton* entry = Manager->AddButton();
  entry->SetCaption(L"打开");
  sub->ItemLinks()->Add(entry);
  for (const int size : {2147483647, 2147483647 - 100, 40000}) {
    SCOPED_TRACE(size);
    sub->SetBarSize(size);
    EXPECT_EQ(sub->BarSize(), size) << "stored as given";
    SetForegroundWindow(Form->Handle());
    sub->DropDown(false);
    PumpQueuedMessages();
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(sub->ItemLinks()->BarControl());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->HandleAllocated());
    const TRect client = menu->ClientRect();
    const TRect r = entry->LinkAt(0)->ItemRect();
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_GT(r.Left, menu->BandSize() - 1) << "after the band";
    EXPECT_LE(r.Right, client.Right) << "inside the window";
    EXPECT_EQ(menu->BandRect().Right, menu->ItemsRect().Left);
    EXPECT_GT(menu->BandRect().Width(), 0);
    Manager->HideAll();
    PumpQueuedMessages();
  }
}

TEST_F(dxBarSubMenuWindow, ArrowKeysMoveTheSelectionAndScrollItIntoView) {
  // A menu taller than the work area below the point is cut and scrolls.
  TRect workArea;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  auto* menu = OpenMenu(80, TPoint(200, workArea.Bottom - 200));
  ASSERT_TRUE(menu->HandleAllocated());
  EXPECT_LE(menu->BoundsRect().Bottom, workArea.Bottom);
  EXPECT_FALSE(menu->IsScrollButtonVisible(false));
  EXPECT_TRUE(menu->IsScrollButtonVisible(true));
  TcxObjectLinkScope alive(menu);
  Key(menu, VK_DOWN);
  EXPECT_EQ(menu->SelectedLink(), menu->ItemLinks()->Items(0));
  Key(menu, VK_END);
  EXPECT_EQ(menu->SelectedLink(), menu->ItemLinks()->Items(79));
  // The last link is wholly in view: the column scrolled until no lower button remains.
  EXPECT_GT(menu->TopIndex(), 0);
  EXPECT_TRUE(menu->IsScrollButtonVisible(false));
  EXPECT_FALSE(menu->IsScrollButtonVisible(true));
  Key(menu, VK_HOME);
  EXPECT_EQ(menu->TopIndex(), 0);
  menu->Hide();
  EXPECT_FALSE(alive.Alive());
}

// Scrolled, the first entry in view is the one under the upper button's
// row: it shows no separator, and its area (which a repaint of it fills)
// takes in none either, so that hot tracking it does not paint over the
// scroll button. Further down, an entry's area takes in its separator.
TEST_F(dxBarSubMenuWindow, TheFirstEntryInViewOfAScrolledMenuHasNoSeparatorInItsArea) {
  TRect workArea;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  auto* menu = OpenMenu(80, TPoint(200, workArea.Bottom - 200));
  for (int i = 0; i < menu->ItemLinks()->Count(); ++i) menu->ItemLinks()->Items(i)->SetBeginGroup(true);
  PumpQueuedMessages();
  TcxObjectLinkScope alive(menu);
  Key(menu, VK_DOWN);
  Key(menu, VK_END);
  ASSERT_TRUE(alive.Alive());
  ASSERT_TRUE(menu->IsScrollButtonVisible(false));
  const int top = menu->TopIndex();
  ASSERT_GT(top, 0);
  auto controlAt = [&](int AIndex) {
    return dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->VisibleItems(AIndex)->Control());
  };
  TdxBarItemControl* first = controlAt(top + 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(menu->GetItemAreaRect(first, true).Top, first->ItemLink()->ItemRect().Top);
  EXPECT_GE(menu->GetItemAreaRect(first, true).Top, menu->GetScrollButtonRect(false).Bottom);
  TdxBarItemControl* second = controlAt(top + 2);
  ASSERT_NE(second, nullptr);
  EXPECT_LT(menu->GetItemAreaRect(second, true).Top, second->ItemLink()->ItemRect().Top);
  menu->Hide();
}

// With nothing selected, Up takes the last entry it can select and Down the
// first, as the system's menus do.
TEST_F(dxBarSubMenuWindow, UpOrDownWithNothingSelectedTakesTheLastOrTheFirstEntry) {
  const struct {
    Word Key;
    int Selected;
  } cases[] = {{VK_UP, 3}, {VK_DOWN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    auto* menu = OpenMenu(4);
    TcxObjectLinkScope alive(menu);
    ASSERT_EQ(menu->SelectedLink(), nullptr);
    Key(menu, c.Key);
    ASSERT_TRUE(alive.Alive());
    EXPECT_EQ(menu->SelectedLink(), menu->ItemLinks()->Items(c.Selected));
    menu->Hide();
  }
}

namespace {

// Counts how often the menu lays its column out.
class TLayoutCountingMenu : public TdxBarInternalSubMenuControl {
 public:
  using TdxBarInternalSubMenuControl::TdxBarInternalSubMenuControl;
  void CalcLayout() override {
    ++Layouts;
    TdxBarInternalSubMenuControl::CalcLayout();
  }
  int Layouts = 0;
};

}  // namespace

// A menu of thousands of entries (every seventh begins a group): End, Home
// and Up from the first entry scroll the column straight to the entry, with
// a handful of layouts rather than one per entry passed, and to the same top
// that scrolling one entry at a time reaches.
TEST_F(dxBarSubMenuWindow, KeysToFarEntriesOfALongMenuScrollWithoutWalkingEveryEntry) {
  Form->Show();
  auto* menu = Make<TLayoutCountingMenu>(Manager);
  const int count = 3000;
  TdxBarButton* button = Manager->AddButton();
  button->SetCaption(L"板材");
  for (int i = 0; i < count; ++i) menu->ItemLinks()->Add(button)->SetBeginGroup(i % 7 == 3);
  menu->SetMenuOrigin(TPoint(200, 100));
  menu->SetShowAnimation(false);
  menu->Show();
  PumpQueuedMessages();
  ASSERT_TRUE(menu->HandleAllocated());
  TcxObjectLinkScope alive(menu);
  // The top a key gave is the first from which the entry shows: one less and
  // the entry is cut off (below the lower button, or under the upper one).
  auto expectTightTop = [&](int AIndex, bool ABelow) {
    const int top = menu->TopIndex();
    menu->SetTopIndex(top + (ABelow ? -1 : 1));
    menu->CalcLayout();
    const TdxBarSubMenuScrollState state = menu->ScrollState();
    EXPECT_TRUE(ABelow ? AIndex > state.LastVisible : AIndex < state.FirstVisible) << "top " << top;
    menu->SetTopIndex(top);
    menu->CalcLayout();
  };
  struct TKeyCase {
    const char* Name;
    Word Key;
    int Selected;
    bool Below;
  };
  const TKeyCase cases[] = {
      {"End", VK_END, count - 1, true},
      {"Home", VK_HOME, 0, false},
      {"Up from the first entry", VK_UP, count - 1, true},
      {"Down from the last entry", VK_DOWN, 0, false},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    menu->Layouts = 0;
    Key(menu, c.Key);
    ASSERT_TRUE(alive.Alive());
    EXPECT_EQ(menu->SelectedLink(), menu->ItemLinks()->Items(c.Selected));
    EXPECT_LT(menu->Layouts, 50);
    const TdxBarSubMenuScrollState state = menu->ScrollState();
    EXPECT_GE(c.Selected, state.FirstVisible);
    EXPECT_LE(c.Selected, state.LastVisible);
    if (c.Selected > 0) expectTightTop(c.Selected, c.Below);
  }
  EXPECT_EQ(menu->TopIndex(), 0);
  menu->Hide();
}

TEST_F(dxBarSubMenuWindow, ScrollTimerStepsTheColumnWhileTheCursorIsOnAButton) {
  TRect workArea;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  auto* menu = OpenMenu(80, TPoint(200, workArea.Bottom - 200));
  // The column steps only when the test fires the scroll timer, not when the clock does.
  const HWND menuWnd = menu->WindowHandle();
  const TTimerMessagesHeld scrollTimerHeld(
      [menuWnd](const MSG& AMsg) { return AMsg.hwnd == menuWnd && AMsg.wParam == dxBarSubMenuScrollTimerID; });
  ASSERT_TRUE(menu->IsScrollButtonVisible(true));
  const TRect lower = menu->GetScrollButtonRect(true);
  const TPoint onLower = menu->ClientToScreen(TPoint((lower.Left + lower.Right) / 2, (lower.Top + lower.Bottom) / 2));
  MouseMoveTo(onLower);
  ASSERT_NE(menu->ScrollTimerID(), 0u);
  // A dragged item cannot drop while the column scrolls under it.
  bool accept = true;
  menu->TrackDragPoint(menu->ScreenToClient(onLower), accept);
  EXPECT_FALSE(accept);
  menu->TimerFired(dxBarSubMenuScrollTimerID);
  menu->TimerFired(dxBarSubMenuScrollTimerID);
  EXPECT_EQ(menu->TopIndex(), 2);
  // Off the buttons the timer stops.
  const TRect items = menu->ItemsRect();
  SetCursorPos(menu->ClientToScreen(TPoint(items.Left + 5, items.Top + 30)).X,
               menu->ClientToScreen(TPoint(items.Left + 5, items.Top + 30)).Y);
  menu->TimerFired(dxBarSubMenuScrollTimerID);
  EXPECT_EQ(menu->ScrollTimerID(), 0u);
  EXPECT_EQ(menu->TopIndex(), 2);
  menu->Hide();
}

TEST_F(dxBarSubMenuWindow, RecentItemsFirstExpandOnCtrlDownOrAfterTheDelayForTheWholeMenuMode) {
  Manager->SetMenusShowRecentItemsFirst(true);
  Manager->SetShowFullMenusAfterDelay(true);
  if (!Manager->ShowsRecentItemsFirst()) GTEST_SKIP() << "recent items need a non-designing manager";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "Ctrl+Down" : "expand timer");
    TdxBarSubMenuControl::SetMenusExpanded(false);
    auto* menu = Make<TdxBarInternalSubMenuControl>(Manager);
    Form->Show();
    for (int i = 0; i < 4; ++i) menu->ItemLinks()->Add(Manager->AddButton());
    menu->ItemLinks()->Items(2)->SetMostRecentlyUsed(false);
    menu->SetMenuOrigin(TPoint(150, 150));
    menu->SetShowAnimation(false);
    menu->Show();
    // The menu expands only when the test fires the delay's timer, not when the clock does.
    const HWND menuWnd = menu->WindowHandle();
    const TTimerMessagesHeld expandTimerHeld(
        [menuWnd](const MSG& AMsg) { return AMsg.hwnd == menuWnd && AMsg.wParam == dxBarSubMenuExpandTimerID; });
    PumpQueuedMessages();
    ASSERT_EQ(menu->ItemLinks()->VisibleItemCount(), 3);
    ASSERT_TRUE(menu->HasMark());
    EXPECT_EQ(menu->ExpandMenuTimer(), dxBarSubMenuExpandTimerID);
    if (round == 0) {
      Key(menu, VK_DOWN, true);
    } else {
      menu->TimerFired(dxBarSubMenuExpandTimerID);
    }
    PumpQueuedMessages();
    EXPECT_TRUE(dxBarIsLiveControl(menu));
    EXPECT_TRUE(TdxBarSubMenuControl::MenusExpanded());
    EXPECT_EQ(menu->ItemLinks()->VisibleItemCount(), 4);
    EXPECT_FALSE(menu->HasMark());
    // The rarely used link shows on the light brush.
    auto* rare = dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->Items(2)->Control());
    ASSERT_NE(rare, nullptr);
    EXPECT_TRUE(rare->NonRecent);
    EXPECT_TRUE(rare->ChangeRecentGroup);
    // The recent group starts again after it; at the top border (no detach
    // caption) the first row counts as following a rarely used one.
    for (int i : {0, 1, 3}) {
      auto* control = dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->Items(i)->Control());
      ASSERT_NE(control, nullptr);
      EXPECT_FALSE(control->NonRecent) << i;
      EXPECT_EQ(control->ChangeRecentGroup, i != 1) << i;
    }
    menu->Hide();
  }
}

TEST_F(dxBarSubMenuWindow, AThousandOpenAndCloseCyclesLeaveNothingBehind) {
  // The shared test main counts windows and GDI objects around every test.
  Form->Show();
  for (int i = 0; i < 1000; ++i) {
    auto* menu = Make<TdxBarInternalSubMenuControl>(Manager);
    menu->ItemLinks()->Add(Manager->AddButton());
    menu->SetMenuOrigin(TPoint(100 + i % 50, 100));
    menu->SetShowAnimation(false);
    menu->Show();
    ASSERT_TRUE(menu->HandleAllocated());
    // (The keys' road is the other tests'; a thousand rounds of real input would only be slow.)
    if (i % 2 == 0)
      SendMessageW(menu->WindowHandle(), WM_KEYDOWN, VK_ESCAPE, 1);
    else
      menu->Hide();
    ASSERT_FALSE(dxBarIsLiveControl(menu));
  }
  PumpQueuedMessages();
}

// ---------------------------------------------------------------------------
// Tearing the menu off
// ---------------------------------------------------------------------------

namespace {

// The owner of a detachable menu's links: a sub item as the menu sees it.
class TdxBarFakeDetachableMenuOwner : public TComponent, public IdxBarLinksOwner, public IdxBarSubMenuOwner {
  DECLARE_CLASS(TdxBarFakeDetachableMenuOwner, TComponent)
  explicit TdxBarFakeDetachableMenuOwner(TComponent* AOwner) : TComponent(AOwner) {}
  TdxBarItemLinks* GetItemLinks() override { return Links; }
  IdxBarControl* CreateBarControl() override { return nullptr; }
  bool CanContainItem(TdxBarItem*, String&) override { return true; }
  TComponent* GetInstance() override { return this; }
  int GetBarSize() override { return 0; }
  void DrawBar(TcxCanvas*, const TRect&) override {}
  bool IsMenuDetachable() override { return true; }
  TdxBar* GetMenuDetachingBar() override { return DetachingBar; }
  void FireMenuDetaching() override { ++Detachings; }
  TdxBarItemLinks* Links = nullptr;
  TdxBar* DetachingBar = nullptr;
  int Detachings = 0;
};

}  // namespace

IMPLEMENT_CLASS(TdxBarFakeDetachableMenuOwner, TComponent, nullptr)

TEST_F(dxBarSubMenuWindow, DraggingTheDetachCaptionTearsTheMenuOffUntilEscapeOrReturn) {
  enum TEnd { DropAway, EscapeAway, BackIntoZone };
  for (TEnd end : {DropAway, EscapeAway, BackIntoZone}) {
    SCOPED_TRACE(end == DropAway ? "drop" : end == EscapeAway ? "escape" : "back");
    TdxBar* toolbar = AddToolbar({L"Menu"});
    TdxBar* detaching = AddToolbar({L"A", L"B"});
    detaching->SetVisible(false);
    auto owner = MakeOwned<TdxBarFakeDetachableMenuOwner>(nullptr);
    owner->DetachingBar = detaching;
    auto links = MakeOwned<TdxBarSubMenuControlItemLinks>(Manager, owner.get());
    owner->Links = links.get();
    links->Add(Manager->AddButton());
    auto* menu = Make<TdxBarSubMenuControl>(Manager);
    TcxObjectLinkScope alive(menu);
    menu->SetItemLinks(links.get());
    links->SetBarControl(menu);
    menu->SetMenuParentItemControl(ButtonControl(toolbar, 0));
    menu->SetSubItem(ButtonControl(toolbar, 0));
    menu->SetMenuOrigin(TPoint(150, 150));
    menu->SetShowAnimation(false);
    menu->Show();
    PumpQueuedMessages();
    ASSERT_TRUE(menu->IsDetachable());
    const TRect caption = menu->DetachCaptionRect();
    ASSERT_FALSE(caption.IsEmpty());
    const TRect window = dxBarGetWindowRect(menu->WindowHandle());
    const TPoint inside(window.Left + caption.Left + 2, window.Top + caption.Top + 1);
    SetCursorPos(inside.X, inside.Y);
    // Queued for the detach loop: a helper window moves the pointer when the
    // loop dispatches its markers (WM_APP away, WM_APP + 1 back), each
    // followed by a move; then the end.
    const TPoint away(window.Left + 300, window.Top + 200);
    HWND mover = AllocateHWnd([away, inside](TMessage& Message) {
      if (Message.Msg == WM_APP) SetCursorPos(away.X, away.Y);
      if (Message.Msg == WM_APP + 1) SetCursorPos(inside.X, inside.Y);
    });
    const HWND parentWnd = ControlOf(toolbar)->WindowHandle();
    PostMessageW(mover, WM_APP, 0, 0);
    PostMessageW(parentWnd, WM_MOUSEMOVE, 0, 0);
    if (end == DropAway) PostMessageW(parentWnd, WM_LBUTTONUP, 0, 0);
    if (end == EscapeAway) PostMessageW(parentWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    if (end == BackIntoZone) {
      PostMessageW(mover, WM_APP + 1, 0, 0);
      PostMessageW(parentWnd, WM_MOUSEMOVE, 0, 0);
    }
    menu->DoDetach();
    DeallocateHWnd(mover);
    PumpQueuedMessages();
    EXPECT_EQ(owner->Detachings, 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(detaching->DockingStyle(), dsNone);
    EXPECT_EQ(detaching->Visible(), end == DropAway);
    if (end == DropAway) {
      EXPECT_EQ(detaching->FloatLeft(), away.X - 100);
    }
    if (alive.Alive()) menu->Hide();
    links->SetBarControl(nullptr);
  }
}

// A timer of the application frees the form while the torn-off menu's
// toolbar follows the pointer: the detach loop ends with the capture's
// window, and neither the toolbar, the manager nor the sub item it held is
// touched afterwards.
TEST_F(dxBarSubMenuWindow, AFormFreedWhileTheMenuIsTornOffEndsTheDetachLoop) {
  TdxBar* toolbar = AddToolbar({L"Menu"});
  TdxBar* detaching = AddToolbar({L"A", L"B"});
  detaching->SetVisible(false);
  auto owner = MakeOwned<TdxBarFakeDetachableMenuOwner>(nullptr);
  owner->DetachingBar = detaching;
  auto* links = Make<TdxBarSubMenuControlItemLinks>(Manager, owner.get());
  owner->Links = links;
  links->Add(Manager->AddButton());
  auto* menu = Make<TdxBarSubMenuControl>(Manager);
  menu->SetItemLinks(links);
  links->SetBarControl(menu);
  menu->SetMenuParentItemControl(ButtonControl(toolbar, 0));
  menu->SetSubItem(ButtonControl(toolbar, 0));
  menu->SetMenuOrigin(TPoint(150, 150));
  menu->SetShowAnimation(false);
  menu->Show();
  PumpQueuedMessages();
  const TRect caption = menu->DetachCaptionRect();
  ASSERT_FALSE(caption.IsEmpty());
  const TRect window = dxBarGetWindowRect(menu->WindowHandle());
  const TPoint inside(window.Left + caption.Left + 2, window.Top + caption.Top + 1);
  const TPoint away(window.Left + 300, window.Top + 200);
  SetCursorPos(inside.X, inside.Y);
  // Dispatched by the loop: the pointer goes away (the toolbar floats and
  // follows it), then the form is freed.
  HWND helper = AllocateHWnd([&](TMessage& Message) {
    if (Message.Msg == WM_APP) SetCursorPos(away.X, away.Y);
    if (Message.Msg == WM_APP + 1) {
      Manager = nullptr;
      TObject::Free(std::exchange(Form, nullptr));
    }
  });
  const HWND parentWnd = ControlOf(toolbar)->WindowHandle();
  PostMessageW(helper, WM_APP, 0, 0);
  PostMessageW(parentWnd, WM_MOUSEMOVE, 0, 0);
  PostMessageW(helper, WM_APP + 1, 0, 0);
  {
    TFreedMemoryKept kept;
    menu->DoDetach();
    PumpQueuedMessages();
  }
  DeallocateHWnd(helper);
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  TObject::Free(links);
}

// ---------------------------------------------------------------------------
// Container items, and a window kept for a drag
// ---------------------------------------------------------------------------

TEST_F(dxBarSubMenuWindow, ListItemsShowTheirLinesInPlaceWhileTheMenuIsOpen) {
  Form->Show();
  auto* popup = Make<TdxBarPopupMenu>(Form);
  TdxBarButton* first = Manager->AddButton();
  first->SetCaption(L"新建");
  popup->ItemLinks()->Add(first);
  auto* list = static_cast<TdxBarListItem*>(Manager->AddItem(TdxBarListItem::StaticClass()));
  list->SetCaption(L"最近");
  list->Items()->Add(L"柜体.dwg");
  list->Items()->Add(L"门板.dwg");
  popup->ItemLinks()->Add(list);
  TdxBarItemLinks* links = popup->ItemLinks();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    popup->PopupEx(150, 150, 0, 0, false, nullptr, false);
    PumpQueuedMessages();
    IdxBarControl* window = popup->SubMenuControl();
    ASSERT_NE(window, nullptr);
    // The list's lines stand where the list item is; its own entry is gone.
    ASSERT_EQ(links->VisibleItemCount(), 3);
    EXPECT_EQ(links->VisibleItems(0)->Item(), first);
    EXPECT_EQ(links->VisibleItems(1)->Item()->Caption(), L"&1 柜体.dwg");
    EXPECT_EQ(links->VisibleItems(2)->Item()->Caption(), L"&2 门板.dwg");
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(links->VisibleItems(i)->Control(), nullptr) << i;
      EXPECT_FALSE(links->VisibleItems(i)->ItemRect().IsEmpty()) << i;
    }
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(window->BarControlObject());
    ASSERT_NE(menu, nullptr);
    menu->Hide();
    PumpQueuedMessages();
    // Closed, the stored links are as they were: the next opening expands again.
    ASSERT_EQ(links->Count(), 2);
    EXPECT_EQ(links->Items(1)->Item(), list);
  }
}

namespace {

HWND g_dxBarSubMenuKeptWindow = nullptr;
int g_dxBarSubMenuKeeperCalls = 0;

bool dxBarSubMenuTestKeeper(TdxBarSubMenuControl*, HWND AWnd) {
  ++g_dxBarSubMenuKeeperCalls;
  g_dxBarSubMenuKeptWindow = AWnd;
  return true;
}

}  // namespace

TEST_F(dxBarSubMenuWindow, ClosingWhileALinkIsDraggedLeavesTheWindowToTheDrag) {
  dxBarSubMenuDragWindowKeeper() = &dxBarSubMenuTestKeeper;
  TFinally restore{[this] {
    dxBarSubMenuDragWindowKeeper() = nullptr;
    Manager->SetDraggingItemLink(nullptr);
  }};
  g_dxBarSubMenuKeeperCalls = 0;
  g_dxBarSubMenuKeptWindow = nullptr;
  for (bool dragged : {false, true}) {
    SCOPED_TRACE(dragged ? "dragged" : "not dragged");
    auto* menu = OpenMenu(3);
    TcxObjectLinkScope alive(menu);
    const HWND wnd = menu->WindowHandle();
    Manager->SetDraggingItemLink(dragged ? menu->ItemLinks()->Items(1) : nullptr);
    menu->Hide();
    Manager->SetDraggingItemLink(nullptr);
    PumpQueuedMessages();
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(g_dxBarSubMenuKeeperCalls, dragged ? 1 : 0);
    // Kept: hidden, no longer the menu's (its messages go to the default
    // handling), and the drag's to destroy.
    EXPECT_EQ(IsWindow(wnd) != FALSE, dragged);
    if (!dragged) continue;
    EXPECT_EQ(g_dxBarSubMenuKeptWindow, wnd);
    EXPECT_FALSE(IsWindowVisible(wnd));
    EXPECT_EQ(FindControl(wnd), nullptr);
    SendMessageW(wnd, WM_PAINT, 0, 0);
    DestroyWindow(wnd);
  }
}

// A long menu scrolled to its end loses most of its entries from code while
// it is open (the entries shown among them): the column comes back to its
// top, nothing freed is touched, and the keys go on over what is left.
TEST_F(dxBarSubMenuWindow, EntriesFreedFromCodeWhileALongMenuIsScrolledLeaveTheRestInView) {
  TRect workArea;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  auto* menu = OpenMenu(80, TPoint(200, workArea.Bottom - 200));
  TcxObjectLinkScope alive(menu);
  Key(menu, VK_DOWN);
  Key(menu, VK_END);
  ASSERT_GT(menu->TopIndex(), 0);
  cxtest::TAccessViolationCount faults;
  {
    TFreedMemoryKept kept;
    while (menu->ItemLinks()->Count() > 5) TObject::Free(menu->ItemLinks()->Items(5)->Item());
    PumpQueuedMessages();
    ASSERT_TRUE(alive.Alive());
    EXPECT_EQ(menu->TopIndex(), 0);
    EXPECT_FALSE(menu->IsScrollButtonVisible(false));
    EXPECT_FALSE(menu->IsScrollButtonVisible(true));
    Key(menu, VK_END);
    EXPECT_EQ(menu->SelectedLink(), menu->ItemLinks()->Items(4));
    EXPECT_EQ(menu->TopIndex(), 0);
    Key(menu, VK_HOME);
    EXPECT_EQ(menu->SelectedLink(), menu->ItemLinks()->Items(0));
  }
  EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
  menu->Hide();
}

// A sub item's menu opened from its toolbar, and a menu opened from an entry
// of it: an entry the program frees while they are open (from a timer, a
// handler) leaves its menu as a link freed from code does, taking its row
// along; the menus stay open, and the keys go on over what is left.
TEST_F(dxBarSubMenuWindow, AnEntryFreedFromCodeWhileItsMenuIsOpenLeavesOnlyItsRow) {
  enum TFreed { fLink, fItem };
  for (bool inInnerMenu : {false, true})
    for (TFreed freed : {fLink, fItem}) {
      SCOPED_TRACE(inInnerMenu ? "in the inner menu" : "in the outer menu");
      SCOPED_TRACE(freed == fLink ? "the link" : "the item");
      TdxBar* bar = AddToolbar({L"订单查询"});
      auto* file = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
      file->SetCaption(L"文件");
      auto* recent = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
      recent->SetCaption(L"最近");
      for (const wchar_t* caption : {L"柜体.dwg", L"门板.dwg", L"抽屉.dwg"})
        recent->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(caption);
      file->ItemLinks()->Add(recent);
      for (const wchar_t* caption : {L"打开", L"保存"})
        file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(caption);
      bar->ItemLinks()->Add(file);
      PumpQueuedMessages();
      SettleActivation();
      Click(ScreenCenter(bar, 1));
      auto* outer = dynamic_cast<TdxBarSubMenuControl*>(file->ItemLinks()->BarControl());
      ASSERT_NE(outer, nullptr);
      TdxBarItemLinks* links = file->ItemLinks();
      if (inInnerMenu) {
        Key(outer, VK_DOWN);
        Key(outer, VK_RIGHT);
        links = recent->ItemLinks();
      }
      auto* menu = dynamic_cast<TdxBarSubMenuControl*>(links->BarControl());
      ASSERT_NE(menu, nullptr);
      TcxObjectLinkScope outerAlive(outer), menuAlive(menu);
      const int count = links->Count();
      const String kept = links->Items(0)->Caption();
      cxtest::TAccessViolationCount faults;
      {
        TFreedMemoryKept freedKept;
        TdxBarItemLink* link = links->Items(1);
        if (freed == fLink)
          TObject::Free(link);
        else
          TObject::Free(link->Item());
        PumpQueuedMessages();
        ASSERT_TRUE(outerAlive.Alive()) << "the menu chain stays open";
        ASSERT_TRUE(menuAlive.Alive());
        EXPECT_TRUE(IsWindowVisible(menu->WindowHandle()));
        EXPECT_TRUE(IsWindowVisible(outer->WindowHandle()));
        EXPECT_EQ(links->Count(), count - 1);
        EXPECT_EQ(links->Items(0)->Caption(), kept);
        Key(menu, VK_END);
        EXPECT_EQ(menu->SelectedLink(), links->Items(count - 2));
      }
      EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
      Manager->HideAll();
      PumpQueuedMessages();
      TObject::Free(bar);
      PumpQueuedMessages();
    }
}

// The same with the item shown on a toolbar too: the toolbar that loses its
// button is laid out again, and the menu chain hanging from the sub item's
// button on a toolbar stays open, whether that toolbar is the one laid out
// again or another. Freeing the sub item whose menu is open closes that menu
// (and nothing below it is read once freed); the menu it sits in stays.
TEST_F(dxBarSubMenuWindow, AnEntryShownOnAToolbarTooFreedWhileItsMenuIsOpenLeavesOnlyItsRow) {
  enum TCase { cOtherToolbar, cSameToolbar, cTheOpenSubItem };
  for (TCase c : {cOtherToolbar, cSameToolbar, cTheOpenSubItem}) {
    SCOPED_TRACE(c == cOtherToolbar  ? "on another toolbar"
                 : c == cSameToolbar ? "on the sub item's toolbar"
                                     : "the open sub item itself");
    TdxBar* bar = AddToolbar({L"订单查询"});
    TdxBar* other = AddToolbar({L"工艺设置"});
    auto* file = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
    file->SetCaption(L"文件");
    auto* recent = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
    recent->SetCaption(L"最近");
    for (const wchar_t* caption : {L"柜体.dwg", L"门板.dwg"})
      recent->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(caption);
    file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"打开");
    file->ItemLinks()->Add(recent);
    file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"保存");
    bar->ItemLinks()->Add(file);
    TdxBarItem* freed = c == cTheOpenSubItem ? recent : file->ItemLinks()->Items(2)->Item();
    TdxBar* shownOn = c == cSameToolbar ? bar : other;
    shownOn->ItemLinks()->Add(freed);
    PumpQueuedMessages();
    SettleActivation();
    Click(ScreenCenter(bar, 1));
    auto* outer = dynamic_cast<TdxBarSubMenuControl*>(file->ItemLinks()->BarControl());
    ASSERT_NE(outer, nullptr);
    TdxBarSubMenuControl* inner = nullptr;
    if (c == cTheOpenSubItem) {
      Key(outer, VK_DOWN);
      Key(outer, VK_DOWN);
      Key(outer, VK_RIGHT);
      inner = dynamic_cast<TdxBarSubMenuControl*>(recent->ItemLinks()->BarControl());
      ASSERT_NE(inner, nullptr);
    }
    TcxObjectLinkScope outerAlive(outer), innerAlive(inner);
    TdxBarItemLinks* links = file->ItemLinks();
    const int count = links->Count(), shownCount = shownOn->ItemLinks()->Count();
    cxtest::TAccessViolationCount faults;
    {
      TFreedMemoryKept freedKept;
      TObject::Free(freed);
      PumpQueuedMessages();
      ASSERT_TRUE(outerAlive.Alive()) << "the menu chain stays open";
      EXPECT_TRUE(IsWindowVisible(outer->WindowHandle()));
      if (inner) {
        EXPECT_FALSE(innerAlive.Alive() && IsWindowVisible(inner->WindowHandle()));
      }
      ASSERT_EQ(links->Count(), count - 1);
      EXPECT_EQ(links->Items(0)->Caption(), L"打开");
      EXPECT_EQ(links->Items(1)->Caption(), c == cTheOpenSubItem ? L"保存" : L"最近");
      EXPECT_EQ(shownOn->ItemLinks()->Count(), shownCount - 1);
      EXPECT_EQ(bar->ItemLinks()->Items(1)->Item(), file);
      Key(outer, VK_END);
      EXPECT_EQ(outer->SelectedLink(), links->Items(count - 2));
    }
    EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
    Manager->HideAll();
    PumpQueuedMessages();
    TObject::Free(other);
    TObject::Free(bar);
    PumpQueuedMessages();
  }
}
