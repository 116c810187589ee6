// Popup menus without the bar windows: creation, fonts, what may be linked
// into them, drop-down menus of buttons, the popup's own message loop (with
// a stand-in menu window), and the links that attach menus to controls.
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/FreedMemory.h"

#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include "foundation/cxClasses.h"
#include "foundation/dxCore.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// What the stand-in menu windows were asked, and how they behave.
struct TPopupTestWindows : IdxBarPopupMenuWindows {
  int Shows = 0;
  TPoint Point;
  bool OpensOnShow = true;
  TWinControl* OwnerControl = nullptr;
  bool HadOwnerBounds = false;
  TRect OwnerBounds;
  TSize OwnerSize;
  bool Animate = true;
  HWND ParentWnd = nullptr;
  TdxBarItemControlBase* ParentItemControl = nullptr;
  TNotifyEvent OnCloseUp, OnPopup;
  TdxBarItemLinks* Links = nullptr;
  TdxBarDropDownPlacement Placement;
  TdxBarItemControlBase* Attached = nullptr;
  bool AttachedByMouse = false;
  TdxBarDropDownPlacement DropDownPlacement(TdxBarItemControlBase*) override { return Placement; }
  void AttachDropDownButton(IdxBarControl*, TdxBarItemControlBase* AControl, bool AByMouse) override {
    Attached = AControl;
    AttachedByMouse = AByMouse;
  }
  // Closes the open menu the way its window does: the links forget the
  // window, it goes, and the owner hears of it.
  void Close() {
    if (!Links) return;
    TdxBarItemLinks* links = Links;
    Links = nullptr;
    links->DestroyBarControl();
    if (OnCloseUp) OnCloseUp(nullptr);
  }
};
TPopupTestWindows* gPopupTestWindows = nullptr;

// The menu window stand-in the maker makes.
class TPopupTestWindow : public TComponent, public IdxBarControl, public IdxBarSubMenuControl {
  DECLARE_CLASS(TPopupTestWindow, TComponent)
  explicit TPopupTestWindow(TComponent* AOwner) : TComponent(AOwner) {}
  TObject* BarControlObject() override { return this; }
  bool IsDestroying() override { return ComponentState().Contains(csDestroying); }
  void SetItemLinks(TdxBarItemLinks* ALinks) override { gPopupTestWindows->Links = ALinks; }
  bool IsVertical() override { return false; }
  bool IsWindowVisible() override { return true; }
  TRect ClientRect() override { return TRect(0, 0, 100, 100); }
  void ScheduleRepaint() override {}
  void RepaintBar() override {}
  void RebuildItemControls() override {}
  void LinkDestroying(TdxBarItemLink*) override {}
  IdxBarControl* SubMenuBarControl() override { return this; }
  void SetMenuOrigin(const TPoint& P) override { gPopupTestWindows->Point = P; }
  void SetMenuOwnerSize(int W, int H) override { gPopupTestWindows->OwnerSize = TSize(W, H); }
  void SetMenuOwnerBounds(const TRect& R) override {
    gPopupTestWindows->HadOwnerBounds = true;
    gPopupTestWindows->OwnerBounds = R;
  }
  void SetMenuOwnerControl(TWinControl* C) override { gPopupTestWindows->OwnerControl = C; }
  void SetMenuParentWindow(HWND W) override { gPopupTestWindows->ParentWnd = W; }
  void SetMenuParentItemControl(TdxBarItemControlBase* C) override { gPopupTestWindows->ParentItemControl = C; }
  void SetMenuShowAnimation(bool A) override { gPopupTestWindows->Animate = A; }
  void SetMenuCloseUpHandler(const TNotifyEvent& H) override { gPopupTestWindows->OnCloseUp = H; }
  void SetMenuPopupHandler(const TNotifyEvent& H) override { gPopupTestWindows->OnPopup = H; }
  void ShowMenu() override {
    ++gPopupTestWindows->Shows;
    if (gPopupTestWindows->OpensOnShow && gPopupTestWindows->OnPopup) gPopupTestWindows->OnPopup(nullptr);
  }
  void HideMenu() override { gPopupTestWindows->Close(); }
  bool IsMenuClosedByEscape() override { return false; }
};
BEGIN_CLASS(TPopupTestWindow, TComponent, (ConstructWith<TPopupTestWindow, TComponent>))
END_CLASS

IdxBarSubMenuControl* MakePopupTestWindow(TComponent* AOwner, TClass) { return Make<TPopupTestWindow>(AOwner); }

// Messages of a hidden window: a marker closes the menu; WM_COMMAND is counted.
constexpr UINT kCloseMarker = WM_APP + 41;
constexpr UINT kLaterMarker = WM_APP + 42;
constexpr UINT kFreeMarker = WM_APP + 43;

struct TPopupLoopWindow : TObject {
  TPopupTestWindows* Windows = nullptr;
  TdxBarCustomPopupMenu* ToFree = nullptr;
  int Commands = 0;
  int Later = 0;
  HWND Wnd = nullptr;
  void WndProc(TMessage& M) {
    if (M.Msg == WM_COMMAND) ++Commands;
    else if (M.Msg == kCloseMarker) Windows->Close();
    else if (M.Msg == kLaterMarker) ++Later;
    else if (M.Msg == kFreeMarker) {
      TObject::Free(ToFree);
      Windows->Links = nullptr;
    }
    else M.Result = DefWindowProcW(Wnd, M.Msg, M.WParam, M.LParam);
  }
};

class dxBarPopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    form->SetName(L"Form1");
    manager = Make<TdxBarManager>(form.get());
    manager->SetName(L"BarManager");
    gPopupTestWindows = &windows;
    dxBarPopupMenuWindows() = &windows;
    dxBarSubMenuControlFactory() = &MakePopupTestWindow;
    loop.Windows = &windows;
    loop.Wnd = AllocateHWnd(TWndMethod::Bind<&TPopupLoopWindow::WndProc>(&loop));
  }
  void TearDown() override {
    DeallocateHWnd(loop.Wnd);
    dxBarPopupMenuWindows() = nullptr;
    dxBarSubMenuControlFactory() = nullptr;
    gPopupTestWindows = nullptr;
    PumpPending();
  }
  TdxBarPopupMenu* NewMenu(const String& AName) {
    auto* menu = Make<TdxBarPopupMenu>(form.get());
    menu->SetName(AName);
    return menu;
  }
  TdxBarButton* NewButton(const String& AName) {
    TdxBarButton* button = manager->AddButton();
    button->SetName(AName);
    return button;
  }
  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  TPopupTestWindows windows;
  TPopupLoopWindow loop;
};

TEST(dxBarPopupMenuCreation, RaisesWithoutAnyManager) {
  ASSERT_EQ(dxBarManagerList()->Count(), 0);
  auto form = MakeOwned<TBarTestForm>(nullptr);
  EXPECT_EQ(RaisedMessage([&] { Make<TdxBarPopupMenu>(form.get()); }), L"There are no TdxBarManagers available");
}

TEST_F(dxBarPopupMenuTest, TakesTheOwnersManagerOrTheFirstOneAndLeavesItsList) {
  TdxBarPopupMenu* menu = NewMenu(L"Menu1");
  EXPECT_EQ(menu->BarManager(), manager);
  EXPECT_FALSE(menu->UseRecentItems());
  EXPECT_EQ(menu->ItemLinks()->LinksOwner(), static_cast<IdxBarLinksOwner*>(menu));
  ASSERT_EQ(manager->PopupMenuCount(), 1);
  EXPECT_EQ(manager->PopupMenuAt(0), menu);

  // An owner without manager: the first live manager.
  auto other = MakeOwned<TBarTestForm>(nullptr);
  auto orphan = MakeOwned<TdxBarPopupMenu>(other.get());
  EXPECT_EQ(orphan->BarManager(), dxBarManagerList()->ManagerAt(0));

  TObject::Free(menu);
  EXPECT_EQ(manager->PopupMenuCount(), 1);  // the orphan
  orphan.reset();
  EXPECT_EQ(manager->PopupMenuCount(), 0);
}

TEST_F(dxBarPopupMenuTest, FontFollowsTheManagerUntilSetAndBarSizeIsNeverNegative) {
  const int managerSize = manager->Font()->Size();
  TdxBarPopupMenu* menu = NewMenu(L"Menu1");
  EXPECT_EQ(menu->Font()->Size(), managerSize);
  EXPECT_FALSE(menu->UseOwnFont());

  menu->Font()->SetSize(managerSize + 6);
  EXPECT_TRUE(menu->UseOwnFont());
  // The edit font is derived from the menu's own font from now on.
  menu->Font()->SetName(L"Courier New");
  EXPECT_EQ(menu->EditFont()->Name(), L"Courier New");

  menu->SetUseOwnFont(false);
  EXPECT_EQ(menu->Font()->Size(), managerSize);
  EXPECT_FALSE(menu->UseOwnFont());

  menu->SetBarSize(-5);
  EXPECT_EQ(menu->BarSize(), 0);
  menu->SetBarSize(12);
  EXPECT_EQ(menu->BarSize(), 12);
}

TEST_F(dxBarPopupMenuTest, RefusesItemsThatWouldMakeTheMenusRecursive) {
  TdxBarPopupMenu* menu = NewMenu(L"Menu1");
  TdxBarButton* plain = NewButton(L"Plain");
  TdxBarButton* opener = NewButton(L"Opener");
  opener->SetDropDownMenu(menu);
  TdxBarItem* separator = manager->AddItem(TdxBarSeparator::StaticClass());
  separator->SetName(L"Separator");

  struct {
    TdxBarItem* Item;
    bool Accepted;
    const wchar_t* Text;
  } const cases[] = {
      {plain, true, L""},
      {separator, true, L""},
      {opener, false, L"You cannot create recursive menus"},
  };
  for (const auto& c : cases) {
    String text;
    EXPECT_EQ(menu->CanContainItem(c.Item, text), c.Accepted) << c.Item->Name();
    EXPECT_EQ(text, c.Text) << c.Item->Name();
  }
  EXPECT_EQ(RaisedMessage([&] { menu->ItemLinks()->Add()->SetItem(opener); }),
            L"You cannot create recursive menus");
}

TEST_F(dxBarPopupMenuTest, ButtonDropDownMenuRefusesRecursionAndForgetsAFreedMenu) {
  TdxBarPopupMenu* outer = NewMenu(L"Outer");
  TdxBarPopupMenu* inner = NewMenu(L"Inner");
  TdxBarButton* a = NewButton(L"A");
  TdxBarButton* b = NewButton(L"B");
  outer->ItemLinks()->Add(b);
  b->SetDropDownMenu(inner);
  inner->ItemLinks()->Add(NewButton(L"Leaf"));

  // The menu that contains the button itself, and one that reaches it
  // through another button's drop-down menu.
  EXPECT_EQ(RaisedMessage([&] { b->SetDropDownMenu(outer); }), L"You cannot create recursive menus");
  EXPECT_EQ(b->DropDownMenu(), inner);
  inner->ItemLinks()->Add(a);
  EXPECT_EQ(RaisedMessage([&] { a->SetDropDownMenu(outer); }), L"You cannot create recursive menus");
  EXPECT_EQ(a->DropDownMenu(), nullptr);

  EXPECT_EQ(b->ItemLinks(), inner->ItemLinks());
  String text;
  EXPECT_FALSE(a->CanContainItem(b, text));  // no menu: nothing may be contained
  TObject::Free(inner);
  EXPECT_EQ(b->DropDownMenu(), nullptr);
  EXPECT_EQ(b->ItemLinks(), nullptr);
}

TEST_F(dxBarPopupMenuTest, UnmatchedButtonShortCutReachesItsDropDownMenu) {
  TdxBarPopupMenu* menu = NewMenu(L"Menu1");
  TdxBarButton* opener = NewButton(L"Opener");
  TdxBarButton* leaf = NewButton(L"Leaf");
  leaf->SetShortCut(VK_F7);
  TChangeCounter clicks;
  leaf->OnClick = clicks.Event();
  menu->ItemLinks()->Add(leaf);
  opener->SetDropDownMenu(menu);
  EXPECT_TRUE(opener->ExecuteShortCut(VK_F7));
  EXPECT_EQ(clicks.Count, 1);

  // The menu as a base control's popup menu source: the key of a message.
  TWMKey key{};
  key.Msg = WM_KEYDOWN;
  key.CharCode = VK_F7;
  EXPECT_TRUE(static_cast<IcxMenuPopupSource*>(menu)->IsMenuShortCut(key));
  EXPECT_EQ(clicks.Count, 2);
  key.CharCode = VK_F8;
  EXPECT_FALSE(static_cast<IcxMenuPopupSource*>(menu)->IsMenuShortCut(key));
}

TEST_F(dxBarPopupMenuTest, SecondPopupWhileOpenDoesNothing) {
  TdxBarPopupMenu* menu = NewMenu(L"Menu1");
  TChangeCounter popups, closeUps;
  menu->OnPopup = popups.Event();
  menu->OnCloseUp = closeUps.Event();
  menu->PopupEx(10, 20, 0, 0, false, nullptr, false);
  EXPECT_TRUE(menu->IsPopupVisible());
  EXPECT_NE(menu->SubMenuControl(), nullptr);
  menu->PopupEx(30, 40, 0, 0, false, nullptr, false);
  EXPECT_EQ(windows.Shows, 1);
  EXPECT_EQ(windows.Point, TPoint(10, 20));
  windows.Close();
  EXPECT_FALSE(menu->IsPopupVisible());
  EXPECT_EQ(popups.Count, 1);
  EXPECT_EQ(closeUps.Count, 1);
}

TEST_F(dxBarPopupMenuTest, PopupExHandsItsValuesToTheWindowAndRestoresTheDefaults) {
  TdxBarPopupMenu* menu = NewMenu(L"Menu1");
  TPanel* owner = Make<TPanel>(form.get());
  const TRect bounds(1, 2, 3, 4);
  menu->PopupEx(5, 6, 70, 80, false, &bounds, false, owner);
  EXPECT_EQ(windows.Point, TPoint(5, 6));
  EXPECT_TRUE(windows.HadOwnerBounds);
  EXPECT_EQ(windows.OwnerBounds, bounds);
  EXPECT_EQ(windows.OwnerSize, TSize(70, 80));
  EXPECT_FALSE(windows.Animate);
  EXPECT_EQ(windows.OwnerControl, owner);
  EXPECT_EQ(windows.ParentWnd, form->Handle());  // the menu's owner is a windowed control
  // Returned at once, menu still open; afterwards the defaults are back.
  EXPECT_TRUE(menu->IsPopupVisible());
  EXPECT_EQ(menu->OwnerBounds(), nullptr);
  EXPECT_EQ(menu->OwnerControl(), nullptr);
  EXPECT_EQ(menu->OwnerWidth(), 0);
  EXPECT_EQ(menu->OwnerHeight(), 0);
  EXPECT_TRUE(menu->ShowAnimation());
  EXPECT_TRUE(menu->UseOwnMessageLoop());
  windows.Close();
}

TEST_F(dxBarPopupMenuTest, ButtonOpensItsDropDownMenuForItsItemControl) {
  TdxBarPopupMenu* menu = NewMenu(L"Menu1");
  TdxBarButton* opener = NewButton(L"Opener");
  TMenuLinksOwner bar(manager);
  TdxBarItemLink* link = bar.Links->Add(opener);
  auto owned = MakeOwned<TTestItemControl>(link);
  TdxBarItemControlBase* control = owned.get();
  windows.Placement.ItemWidth = 90;
  windows.Placement.ItemHeight = 22;
  windows.Placement.OwnerBounds = TRect(10, 10, 100, 32);

  opener->ShowDropDownMenu(control, 3, 4, true);  // nothing without a menu
  EXPECT_EQ(windows.Shows, 0);
  opener->SetDropDownMenu(menu);

  // Below a toolbar button: the owner height is the item's; beside a menu
  // item or on a vertical bar: the owner width.
  struct {
    bool Sideways;
    bool ByMouse;
    TSize OwnerSize;
  } const cases[] = {{false, true, TSize(0, 22)}, {true, false, TSize(90, 0)}};
  for (const auto& c : cases) {
    windows.Placement.OpensSideways = c.Sideways;
    opener->ShowDropDownMenu(control, 3, 4, c.ByMouse);
    EXPECT_EQ(windows.OwnerSize, c.OwnerSize);
    EXPECT_EQ(windows.OwnerBounds, TRect(10, 10, 100, 32));
    EXPECT_EQ(windows.ParentItemControl, control);
    EXPECT_EQ(windows.Attached, control);
    EXPECT_EQ(windows.AttachedByMouse, c.ByMouse);
    // No loop of its own: open at once, the owner item control reset.
    EXPECT_TRUE(menu->IsPopupVisible());
    EXPECT_EQ(menu->OwnerItemControl(), nullptr);
    windows.Close();
  }
  EXPECT_EQ(windows.Shows, 2);
}

// The menu's own loop: a WM_COMMAND while it is open is lost; the message
// fetched after the close is posted back and handled after Popup returns.
TEST_F(dxBarPopupMenuTest, OwnLoopDropsCommandsAndHandsBackTheMessageAfterTheClose) {
  TdxBarPopupMenu* menu = NewMenu(L"Menu1");
  PumpPending();
  PostMessageW(loop.Wnd, WM_COMMAND, 1, 0);
  PostMessageW(loop.Wnd, kCloseMarker, 0, 0);
  PostMessageW(loop.Wnd, kLaterMarker, 0, 0);
  menu->Popup(50, 60);
  EXPECT_FALSE(menu->IsPopupVisible());
  EXPECT_EQ(loop.Commands, 0);
  EXPECT_EQ(loop.Later, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, loop.Wnd, kLaterMarker, kLaterMarker, PM_NOREMOVE));
  PumpPending();
  EXPECT_EQ(loop.Later, 1);
  // The next Popup opens again: the window of the last one is gone.
  PostMessageW(loop.Wnd, kCloseMarker, 0, 0);
  menu->Popup(50, 60);
  EXPECT_EQ(windows.Shows, 2);
}

TEST_F(dxBarPopupMenuTest, OwnLoopRepostsQuitAndSurvivesTheMenuBeingFreed) {
  TdxBarPopupMenu* menu = NewMenu(L"Menu1");
  PumpPending();
  PostQuitMessage(7);
  menu->Popup(0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_TRUE(menu->IsPopupVisible());
  windows.Close();

  // An item's handler inside the loop frees the menu: Popup returns.
  loop.ToFree = menu;
  PostMessageW(loop.Wnd, kFreeMarker, 0, 0);
  PostMessageW(loop.Wnd, kLaterMarker, 0, 0);
  TcxObjectLinkScope alive(menu);
  menu->Popup(0, 0);
  EXPECT_FALSE(alive.Alive());
  PumpPending();
  EXPECT_EQ(loop.Later, 1);
}

// A menu that closed while it opened (its OnPopup closed it, or the window
// never took the popup) leaves nothing for the loop to wait for: Popup
// returns at once and the queue keeps what it held, in order.
TEST_F(dxBarPopupMenuTest, OwnLoopNeitherWaitsNorReordersWhenTheMenuClosedAsItOpened) {
  struct TCloser : TObject {
    TPopupTestWindows* Windows = nullptr;
    void Close(TObject*) { Windows->Close(); }
  } closer;
  closer.Windows = &windows;
  constexpr UINT kOtherMarker = WM_APP + 44;
  for (bool opens : {true, false}) {
    SCOPED_TRACE(opens ? "closed by OnPopup" : "never shown as open");
    TdxBarPopupMenu* menu = NewMenu(opens ? L"Menu1" : L"Menu2");
    if (opens) menu->OnPopup = TNotifyEvent::Bind<&TCloser::Close>(&closer);
    windows.OpensOnShow = opens;
    PumpPending();
    PostMessageW(loop.Wnd, kLaterMarker, 0, 0);
    PostMessageW(loop.Wnd, kOtherMarker, 0, 0);
    menu->Popup(50, 60);
    windows.Close();
    EXPECT_FALSE(menu->IsPopupVisible());
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, loop.Wnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kLaterMarker);
    ASSERT_TRUE(PeekMessageW(&msg, loop.Wnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, kOtherMarker);
  }
}

TEST(dxBarPopupMenuLoading, StoredMenuLinksItsItemsAndReachesButtonsAndControls) {
  TObjectPtr<TBarTestForm> form(ReadBarForm(
      "object Form1: TBarTestForm\n"
      "  object BarManager: TdxBarManager\n"
      "    PopupMenuLinks = <\n"
      "      item\n"
      "        Control = Panel1\n"
      "        PopupMenu = PopupMenu1\n"
      "        ProcessChildren = False\n"
      "      end>\n"
      "    object btnOpen: TdxBarButton\n"
      "      ButtonStyle = bsDropDown\n"
      "      DropDownMenu = PopupMenu1\n"
      "    end\n"
      "    object btnCut: TdxBarButton\n"
      "    end\n"
      "    object btnCopy: TdxBarButton\n"
      "    end\n"
      "  end\n"
      "  object Panel1: TPanel\n"
      "  end\n"
      "  object PopupMenu1: TdxBarPopupMenu\n"
      "    BarManager = BarManager\n"
      "    BarSize = 20\n"
      "    ItemLinks = <\n"
      "      item\n"
      "        Visible = True\n"
      "        ItemName = 'btnCut'\n"
      "      end\n"
      "      item\n"
      "        Visible = True\n"
      "        ItemName = 'btnCopy'\n"
      "      end>\n"
      "    UseRecentItems = True\n"
      "  end\n"
      "end\n"));
  TdxBarManager* manager = ManagerOf(form.get());
  auto* menu = dynamic_cast<TdxBarPopupMenu*>(form->FindComponent(L"PopupMenu1"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->BarManager(), manager);
  EXPECT_EQ(menu->BarSize(), 20);
  EXPECT_TRUE(menu->UseRecentItems());
  EXPECT_EQ(LinkNames(menu->ItemLinks()->Count(), [&](int i) { return menu->ItemLinks()->Items(i); }),
            (std::vector<String>{L"btnCut", L"btnCopy"}));
  EXPECT_EQ(dynamic_cast<TdxBarButton*>(manager->GetItemByName(L"btnOpen"))->DropDownMenu(), menu);
  ASSERT_EQ(manager->PopupMenuLinks()->Count(), 1);
  TdxBarPopupMenuLink* link = manager->PopupMenuLinks()->Items(0);
  EXPECT_EQ(link->Control(), form->FindComponent(L"Panel1"));
  EXPECT_EQ(link->PopupMenu(), menu);
  EXPECT_FALSE(link->ProcessChildren());
}

// ---------------------------------------------------------------------------
// Popup menu links
// ---------------------------------------------------------------------------

struct TLinkActionLog : TObject {
  int Calls = 0;
  TPoint Point;
  bool ByMouse = true;
  bool Allow = true;
  void Action(TObject*, int& X, int& Y, bool AClickedByMouse, bool& AAllowPopup) {
    ++Calls;
    Point = TPoint(X, Y);
    ByMouse = AClickedByMouse;
    if (!Allow) AAllowPopup = false;
  }
};

class dxBarPopupMenuLinkTest : public dxBarPopupMenuTest {
 protected:
  void SetUp() override {
    dxBarPopupMenuTest::SetUp();
    windows.OpensOnShow = false;  // no loop to close: the menu never opens
    form->SetBounds(100, 100, 300, 200);
    panel = Make<TPanel>(form.get());
    panel->SetName(L"Panel1");
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 200, 100);
    label = Make<TLabel>(form.get());
    label->SetName(L"Label1");
    label->SetParent(panel);
    label->SetBounds(5, 5, 50, 20);
    form->HandleNeeded();
    menu = NewMenu(L"Menu1");
    link = manager->PopupMenuLinks()->Add();
    link->SetPopupMenu(menu);
    link->SetControl(panel);
    link->OnAction = TdxBarPopupMenuLinkActionEvent::Bind<&TLinkActionLog::Action>(&log);
  }
  // The context-menu message over a client point of the panel ((-1, -1): the key).
  LRESULT ContextMenuAt(TPoint AClient) {
    TPoint screen(-1, -1);
    if (AClient.X != -1) screen = panel->ClientToScreen(AClient);
    PostMessageW(nullptr, WM_NULL, 0, 0);  // ends the menu's loop at once
    return SendMessageW(panel->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->Handle()),
                        MAKELPARAM(screen.X, screen.Y));
  }
  TPanel* panel = nullptr;
  TLabel* label = nullptr;
  TdxBarPopupMenu* menu = nullptr;
  TdxBarPopupMenuLink* link = nullptr;
  TLinkActionLog log;
};

TEST_F(dxBarPopupMenuLinkTest, RightClickOpensTheMenuAndChildrenFollowProcessChildren) {
  EXPECT_EQ(ContextMenuAt(TPoint(150, 60)), 1);
  EXPECT_EQ(windows.Shows, 1);
  EXPECT_EQ(windows.Point, panel->ClientToScreen(TPoint(150, 60)));
  EXPECT_TRUE(log.ByMouse);

  windows.Close();
  link->SetProcessChildren(false);
  EXPECT_EQ(ContextMenuAt(TPoint(10, 10)), 0);  // over the label
  EXPECT_EQ(windows.Shows, 1);
  link->SetProcessChildren(true);
  ContextMenuAt(TPoint(10, 10));
  EXPECT_EQ(windows.Shows, 2);
  // The control's own handler is back after each message.
  EXPECT_FALSE(panel->OnContextPopup);
}

// A link on a control without a window (a label): the right click over it
// opens its own menu at the point, before the panel's link is asked; over the
// panel elsewhere the panel's link answers.
TEST_F(dxBarPopupMenuLinkTest, ALinkOnALabelOpensItsMenuBeforeThePanelsLink) {
  TLinkActionLog labelLog;
  TdxBarPopupMenuLink* labelLink = manager->PopupMenuLinks()->Add();
  labelLink->SetPopupMenu(menu);
  labelLink->SetControl(label);
  ASSERT_EQ(labelLink->Control(), label);
  labelLink->OnAction = TdxBarPopupMenuLinkActionEvent::Bind<&TLinkActionLog::Action>(&labelLog);
  EXPECT_EQ(ContextMenuAt(TPoint(10, 10)), 1);
  EXPECT_EQ(labelLog.Calls, 1);
  EXPECT_EQ(labelLog.Point, TPoint(5, 5));  // the label's own client point
  EXPECT_EQ(log.Calls, 0);
  EXPECT_EQ(windows.Shows, 1);
  EXPECT_EQ(windows.Point, panel->ClientToScreen(TPoint(10, 10)));
  windows.Close();

  ContextMenuAt(TPoint(150, 60));
  EXPECT_EQ(labelLog.Calls, 1);
  EXPECT_EQ(log.Calls, 1);
  EXPECT_EQ(windows.Shows, 2);
  windows.Close();

  // The label's handler frees the form, the panel with it: the gesture ends there.
  struct TFormFreer : TObject {
    TObjectPtr<TBarTestForm>* Form = nullptr;
    void Action(TObject*, int&, int&, bool, bool&) { Form->reset(); }
  } freer;
  freer.Form = &form;
  labelLink->OnAction = TdxBarPopupMenuLinkActionEvent::Bind<&TFormFreer::Action>(&freer);
  const HWND wnd = panel->Handle();
  const TPoint screen = panel->ClientToScreen(TPoint(10, 10));
  TFreedMemoryKept kept;
  EXPECT_EQ(SendMessageW(wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), MAKELPARAM(screen.X, screen.Y)), 1);
  EXPECT_EQ(form.get(), nullptr);
  EXPECT_EQ(windows.Shows, 2);
}

TEST_F(dxBarPopupMenuLinkTest, ContextKeyAndActionThatRefuses) {
  ContextMenuAt(TPoint(-1, -1));
  EXPECT_EQ(log.Calls, 1);
  EXPECT_FALSE(log.ByMouse);
  EXPECT_EQ(log.Point, TPoint(-1, -1));
  EXPECT_EQ(windows.Shows, 1);
  windows.Close();

  log.Allow = false;
  EXPECT_EQ(ContextMenuAt(TPoint(150, 60)), 0);  // left to the platform
  EXPECT_EQ(windows.Shows, 1);
}

TEST_F(dxBarPopupMenuLinkTest, ControlOutsideTheFormDetachesAndDestroyRestoresTheWindowProcedure) {
  auto otherForm = MakeOwned<TBarTestForm>(nullptr);
  TPanel* foreign = Make<TPanel>(otherForm.get());
  foreign->SetParent(otherForm.get());
  const TWndMethod foreignProc = foreign->WindowProc;
  link->SetControl(foreign);
  EXPECT_EQ(link->Control(), nullptr);
  EXPECT_TRUE(foreign->WindowProc == foreignProc);

  link->SetControl(nullptr);
  const TWndMethod original = panel->WindowProc;
  link->SetControl(panel);
  EXPECT_FALSE(panel->WindowProc == original);
  TObject::Free(link);
  EXPECT_TRUE(panel->WindowProc == original);
  EXPECT_EQ(ContextMenuAt(TPoint(150, 60)), 0);
  EXPECT_EQ(windows.Shows, 0);
}

// Two links on one control chain their window procedures; whichever goes
// first, the other keeps working and the control ends with its own.
TEST_F(dxBarPopupMenuLinkTest, LinksOnOneControlLeaveInAnyOrder) {
  const TWndMethod original = [&] {
    link->SetControl(nullptr);
    return panel->WindowProc;
  }();
  for (bool firstGoesFirst : {true, false}) {
    TLinkActionLog firstLog, secondLog;
    TdxBarPopupMenuLink* first = manager->PopupMenuLinks()->Add();
    first->SetPopupMenu(menu);
    first->SetControl(panel);
    first->OnAction = TdxBarPopupMenuLinkActionEvent::Bind<&TLinkActionLog::Action>(&firstLog);
    firstLog.Allow = false;  // leaves the message to the link before it
    TdxBarPopupMenuLink* second = manager->PopupMenuLinks()->Add();
    second->SetPopupMenu(menu);
    second->SetControl(panel);
    second->OnAction = TdxBarPopupMenuLinkActionEvent::Bind<&TLinkActionLog::Action>(&secondLog);
    secondLog.Allow = false;
    ContextMenuAt(TPoint(150, 60));
    EXPECT_EQ(firstLog.Calls + secondLog.Calls, 2) << firstGoesFirst;
    TdxBarPopupMenuLink* stays = firstGoesFirst ? second : first;
    TLinkActionLog& staysLog = firstGoesFirst ? secondLog : firstLog;
    TObject::Free(firstGoesFirst ? first : second);
    ContextMenuAt(TPoint(150, 60));
    EXPECT_EQ(staysLog.Calls, 2) << firstGoesFirst;
    TObject::Free(stays);
    EXPECT_TRUE(panel->WindowProc == original) << firstGoesFirst;
    EXPECT_EQ(ContextMenuAt(TPoint(150, 60)), 0) << firstGoesFirst;
    EXPECT_EQ(staysLog.Calls, 2) << firstGoesFirst;
  }
}

TEST_F(dxBarPopupMenuLinkTest, FreedControlOrMenuLeavesTheLinkAndShortCutsFollowTheFocus) {
  TdxBarButton* leaf = NewButton(L"Leaf");
  leaf->SetShortCut(VK_F9);
  TChangeCounter clicks;
  leaf->OnClick = clicks.Event();
  menu->ItemLinks()->Add(leaf);
  auto* edit = Make<TEdit>(form.get());
  edit->SetParent(panel);
  // A child of the panel: the panel's link serves it; a refusing action stops it.
  EXPECT_TRUE(manager->PopupMenuLinks()->RunShortCut(edit, VK_F9));
  EXPECT_EQ(clicks.Count, 1);
  log.Allow = false;
  EXPECT_FALSE(manager->PopupMenuLinks()->RunShortCut(edit, VK_F9));
  EXPECT_EQ(clicks.Count, 1);
  link->SetProcessChildren(false);
  log.Allow = true;
  EXPECT_FALSE(manager->PopupMenuLinks()->RunShortCut(edit, VK_F9));

  TObject::Free(menu);
  EXPECT_EQ(link->PopupMenu(), nullptr);
  TObject::Free(panel);
  EXPECT_EQ(link->Control(), nullptr);
}

}  // namespace

namespace {

// The manager's search for a window's menu: the links of the control itself,
// then those serving its children, then the links of the manager of the form
// the control's form sits in.
TEST_F(dxBarPopupMenuLinkTest, LinksAnswerForAWindowThenTheParentManagersDo) {
  auto* edit = Make<TEdit>(form.get());
  edit->SetParent(panel);
  edit->SetBounds(60, 10, 80, 20);
  form->HandleNeeded();
  const TPoint point = edit->ClientToScreen(TPoint(4, 4));
  // The menu's own loop ends at the first message it fetches.
  auto serve = [&](TdxBarManager* AManager, TWinControl* AControl) {
    PostMessageW(nullptr, WM_NULL, 0, 0);
    return AManager->PopupMenuLinks()->DoAction(AControl, AControl->Handle(), point);
  };
  EXPECT_TRUE(serve(manager, edit));
  EXPECT_EQ(windows.Shows, 1);
  EXPECT_EQ(windows.Point, point);
  windows.Close();
  link->SetProcessChildren(false);
  EXPECT_FALSE(serve(manager, edit));
  EXPECT_TRUE(serve(manager, panel));
  EXPECT_EQ(windows.Shows, 2);
  windows.Close();
  link->SetProcessChildren(true);

  // A form placed inside this one, with a manager of its own and no links:
  // a link of the outer form that serves its children answers for it.
  TBarTestForm* inner = Make<TBarTestForm>(form.get());
  inner->SetParent(form.get());
  inner->SetBounds(0, 120, 150, 50);
  auto* innerManager = Make<TdxBarManager>(inner);
  auto* innerEdit = Make<TEdit>(inner);
  innerEdit->SetParent(inner);
  inner->HandleNeeded();
  ASSERT_EQ(innerManager->ParentBarManager(), manager);
  EXPECT_FALSE(serve(innerManager, innerEdit));
  TdxBarPopupMenuLink* formLink = manager->PopupMenuLinks()->Add();
  formLink->SetPopupMenu(menu);
  formLink->SetControl(form.get());
  EXPECT_TRUE(serve(innerManager, innerEdit));
  EXPECT_EQ(windows.Shows, 3);
  windows.Close();
  formLink->SetProcessChildren(false);
  EXPECT_FALSE(serve(innerManager, innerEdit));
  EXPECT_EQ(windows.Shows, 3);
}

}  // namespace

