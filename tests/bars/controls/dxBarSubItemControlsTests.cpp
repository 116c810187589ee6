// The controls of sub items and container items on a shown toolbar: what a
// press opens and fires, which sub items may open, the container's generated
// menu and caption, and the system-menu entry of a maximized MDI child.
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarSubItemControls.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxControlsTimer.h"
#include "platform/core/StringLists.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/bars/controls/dxBarPaintDib.h"

#include "tests/support/AccessViolations.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/SysCommandWindow.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Thread timers start for real but with an interval that never runs out:
// a test delivers each tick itself as the WM_TIMER the system would post.
class TSubItemTimerDriver {
 public:
  TSubItemTimerDriver() : previous_(cxSetSetTimerProc(&Start)) { Procs().clear(); }
  ~TSubItemTimerDriver() { cxSetSetTimerProc(previous_); }
  TSubItemTimerDriver(const TSubItemTimerDriver&) = delete;
  TSubItemTimerDriver& operator=(const TSubItemTimerDriver&) = delete;
  // Posts the tick of a running thread timer and lets the loop deliver it.
  static void Tick(UINT_PTR AID) {
    ASSERT_NE(AID, 0u);
    ASSERT_TRUE(Procs().count(AID));
    PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, AID, reinterpret_cast<LPARAM>(Procs()[AID]));
    PumpQueuedMessages();
  }

 private:
  static std::map<UINT_PTR, TIMERPROC>& Procs() {
    static std::map<UINT_PTR, TIMERPROC> procs;
    return procs;
  }
  static UINT_PTR WINAPI Start(HWND AWnd, UINT_PTR AEventID, UINT, TIMERPROC AProc) {
    const UINT_PTR id = SetTimer(AWnd, AEventID, USER_TIMER_MAXIMUM, AProc);
    if (!AWnd && id) Procs()[id] = AProc;
    return id;
  }
  TcxSetTimerProc previous_;
};

struct TSubItemControlLog : TObject {
  std::vector<String> Log;
  void Popup(TObject*) { Log.push_back(L"popup"); }
  void Click(TObject*) { Log.push_back(L"click"); }
  void CloseUp(TObject*) { Log.push_back(L"closeup"); }
  void ManagerClick(TdxBarManager*, TdxBarItem* AItem) { Log.push_back(L"manager " + AItem->Caption()); }
};

// A popup handler that rebuilds the bar's controls, freeing the one that opens.
struct TSubItemBarRebuild : TObject {
  TCustomdxBarControl* Bar = nullptr;
  int Calls = 0;
  void Popup(TObject*) {
    ++Calls;
    Bar->RebuildItemControls();
  }
};

class dxBarSubItemControlsTest : public TBarWindowTest {
 protected:
  template <class T>
  T* AddToBar(TdxBar* ABar, const String& ACaption) {
    auto* item = static_cast<T*>(Manager->AddItem(T::StaticClass()));
    item->SetCaption(ACaption);
    ABar->ItemLinks()->Add(item);
    PumpQueuedMessages();
    return item;
  }

  TSubItemControlLog log;
};

TEST_F(dxBarSubItemControlsTest, OpeningFiresPopupThenTheClickPath) {
  TdxBar* bar = AddToolbar({L"New"});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Open");
  file->OnPopup = TNotifyEvent::Bind<&TSubItemControlLog::Popup>(&log);
  file->OnClick = TNotifyEvent::Bind<&TSubItemControlLog::Click>(&log);
  file->OnCloseUp = TNotifyEvent::Bind<&TSubItemControlLog::CloseUp>(&log);
  Manager->OnClickItem = TdxBarClickItemEvent::Bind<&TSubItemControlLog::ManagerClick>(&log);
  auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(control, nullptr);

  // The model's drop-down opens it from its first link on a shown toolbar.
  file->DropDown(false);
  EXPECT_EQ(log.Log, (std::vector<String>{L"popup", L"manager File", L"click"}));
  EXPECT_NE(control->SubMenu(), nullptr);
  EXPECT_EQ(control->SubMenu()->SubItem(), control);
  // A click on the sub item's control is no item click.
  EXPECT_FALSE(control->ClickExecutesItem());
  EXPECT_FALSE(control->ClickClosesMenus());
  control->BecomeInactive(true);
  EXPECT_EQ(log.Log, (std::vector<String>{L"popup", L"manager File", L"click", L"closeup"}));
  EXPECT_EQ(control->SubMenu(), nullptr);
  EXPECT_EQ(Form->Clicks.size(), 0u);

  // A menu that closes by itself (Esc, a click elsewhere) closes the control up once.
  log.Log.clear();
  file->DropDown(false);
  ASSERT_NE(control->SubMenu(), nullptr);
  control->SubMenu()->Hide();
  EXPECT_EQ(log.Log, (std::vector<String>{L"popup", L"manager File", L"click", L"closeup"}));
  EXPECT_FALSE(control->IsActive());
}

// A press on an open sub item closes it only in the Standard style; a press
// by key selects the menu's first item, one by mouse selects nothing.
TEST_F(dxBarSubItemControlsTest, PressesOnASubItemByStyleAndInput) {
  TdxBar* bar = AddToolbar({});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Open");
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Save");
  struct TCase {
    TdxBarManagerStyle Style;
    bool ByMouse;
    bool OpenAfterSecondPress;
  } cases[] = {{bmsStandard, true, false}, {bmsFlat, true, true}, {bmsFlat, false, true}};
  for (const TCase& c : cases) {
    Manager->SetStyle(c.Style);
    PumpQueuedMessages();
    // A new style may make the bar's controls anew.
    auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(0)->Control());
    ASSERT_NE(control, nullptr);
    ControlOf(bar)->SetIsDowned(true);
    control->Press(c.ByMouse);
    ASSERT_TRUE(control->IsDroppedDown()) << c.Style;
    TdxBarSubMenuControl* menu = control->SubMenu();
    TdxBarItemControl* first = dynamic_cast<TdxBarItemControl*>(file->ItemLinks()->Items(0)->Control());
    EXPECT_EQ(menu->SelectedControl(), c.ByMouse ? nullptr : first) << c.Style << c.ByMouse;
    control->Press(true);
    EXPECT_EQ(control->IsDroppedDown(), c.OpenAfterSecondPress) << c.Style;
    control->BecomeInactive(true);
    ControlOf(bar)->SetIsDowned(false);
  }
}

TEST_F(dxBarSubItemControlsTest, WhichSubItemsMayOpen) {
  TdxBar* bar = AddToolbar({});
  auto* sub = AddToBar<TdxBarSubItem>(bar, L"File");
  auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(0)->Control());
  ASSERT_NE(control, nullptr);
  struct TCase {
    bool Enabled, Internal, Expected;
  } cases[] = {{true, false, true}, {true, true, true}, {false, false, false}, {false, true, false}};
  for (const TCase& c : cases) {
    sub->SetEnabled(c.Enabled);
    sub->ChangeIsInternal(c.Internal);
    EXPECT_EQ(control->CanDropDownNow(), c.Expected) << c.Enabled << c.Internal;
  }
}

// A sub item without caption still shows its icon part, image or not.
TEST_F(dxBarSubItemControlsTest, SubItemWithoutCaptionShowsItsIconPart) {
  TdxBar* bar = AddToolbar({});
  auto* sub = AddToBar<TdxBarSubItem>(bar, L"File");
  auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(0)->Control());
  ASSERT_NE(control, nullptr);
  control->FillDrawParams(true);
  EXPECT_TRUE(control->DrawParams()->ViewStructure.Contains(cpText));
  EXPECT_FALSE(control->DrawParams()->ViewStructure.Contains(cpIcon));
  sub->SetShowCaption(false);
  PumpQueuedMessages();
  // The bar may have made the control anew.
  control = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(0)->Control());
  ASSERT_NE(control, nullptr);
  control->FillDrawParams(true);
  EXPECT_TRUE(control->DrawParams()->ViewStructure.Contains(cpIcon));
  EXPECT_TRUE(control->IsAcceleratorChar(VK_RETURN));
}

TEST_F(dxBarSubItemControlsTest, ContainerOnAToolbarOpensItsGeneratedLinks) {
  TdxBar* bar = AddToolbar({});
  auto* list = AddToBar<TdxBarListItem>(bar, L"Recent");
  list->Items()->Add(L"one");
  list->Items()->Add(L"two");
  PumpQueuedMessages();
  auto* control = dynamic_cast<TdxBarContainerItemControl*>(bar->ItemLinks()->Items(0)->Control());
  ASSERT_NE(control, nullptr);
  control->EnsureSubMenuControl();
  auto* menu = dynamic_cast<TContainerItemSubMenuControl*>(control->SubMenu());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->ContainerItem(), list);
  ASSERT_EQ(list->ItemLinks()->Count(), 2);
  EXPECT_EQ(list->ItemLinks()->Items(1)->Item()->Caption(), L"&2 two");
  EXPECT_FALSE(menu->IsCustomizing());
  // Closing takes the generated links out again.
  menu->OnCloseUp()(menu);
  EXPECT_EQ(list->ItemLinks()->Count(), 0);
  list->ItemLinks()->DestroyBarControl();
}

TEST_F(dxBarSubItemControlsTest, PressWithTheMouseOpensTheSubItem) {
  TdxBar* bar = AddToolbar({L"New"});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Open");
  file->OnPopup = TNotifyEvent::Bind<&TSubItemControlLog::Popup>(&log);
  file->OnClick = TNotifyEvent::Bind<&TSubItemControlLog::Click>(&log);
  MouseMoveTo(ScreenCenter(bar, 1));
  MouseDown(ScreenCenter(bar, 1));
  EXPECT_EQ(log.Log, (std::vector<String>{L"popup", L"click"}));
  auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->IsDroppedDown());
  MouseUp(ScreenCenter(bar, 1));
  EXPECT_EQ(Form->Clicks.size(), 0u);
  // A click on the sub item of the open menu closes it, without opening it again.
  file->OnCloseUp = TNotifyEvent::Bind<&TSubItemControlLog::CloseUp>(&log);
  log.Log.clear();
  Click(ScreenCenter(bar, 1));
  EXPECT_FALSE(control->IsDroppedDown());
  EXPECT_EQ(log.Log, (std::vector<String>{L"closeup"}));
  file->OnCloseUp = nullptr;
}

// A sub-menu opened by a real click answers its item options and its recent
// items from the toolbar it was opened from, for as long as it is open.
TEST_F(dxBarSubItemControlsTest, OpenSubMenuTakesTheOptionsOfTheBarThatOpenedIt) {
  TdxBar* bar = AddToolbar({L"New"});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Open");
  bar->ItemLinks()->ItemOptions()->SetShowShortCuts(false);
  bar->SetUseRecentItems(false);
  TdxBarItemLinks* links = file->ItemLinks();
  EXPECT_EQ(links->ParentItemLinks(), nullptr);
  EXPECT_TRUE(links->ItemOptionValue(ioShowShortCuts).AsBoolean());
  EXPECT_TRUE(links->RecentItemsActive());
  MouseMoveTo(ScreenCenter(bar, 1));
  MouseDown(ScreenCenter(bar, 1));
  ASSERT_NE(links->BarControl(), nullptr);
  EXPECT_EQ(links->ParentItemLinks(), bar->ItemLinks());
  EXPECT_FALSE(links->ItemOptionValue(ioShowShortCuts).AsBoolean());
  EXPECT_FALSE(links->RecentItemsActive());
  MouseUp(ScreenCenter(bar, 1));
}

// In a sub-menu opened by a real click, resting on a drop-down button opens
// its menu at the open timer's tick, and leaving it closes the menu at the
// close timer's tick.
TEST_F(dxBarSubItemControlsTest, DropDownButtonInASubMenuOpensOnTheTimerTickAndClosesOnTheNext) {
  TSubItemTimerDriver timers;
  TdxBar* bar = AddToolbar({L"New"});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  auto* exportButton = Manager->AddButton();
  exportButton->SetCaption(L"Export");
  exportButton->SetButtonStyle(bsDropDown);
  auto* formats = Make<TdxBarPopupMenu>(Form);
  formats->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"PDF");
  exportButton->SetDropDownMenu(formats);
  file->ItemLinks()->Add(exportButton);
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Close");

  Click(ScreenCenter(bar, 1));
  auto* fileControl = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(fileControl, nullptr);
  TdxBarSubMenuControl* menu = fileControl->SubMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(IsWindowVisible(menu->WindowHandle()));
  auto* exportControl = dynamic_cast<TdxBarButtonControl*>(file->ItemLinks()->Items(0)->Control());
  ASSERT_NE(exportControl, nullptr);
  auto centerOf = [&](int AIndex) {
    const TRect r = file->ItemLinks()->Items(AIndex)->ItemRect();
    return menu->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  };

  MouseMoveTo(centerOf(0));
  ASSERT_TRUE(dxBarDropDownOpenPending(exportControl));
  EXPECT_FALSE(formats->IsPopupVisible());
  TSubItemTimerDriver::Tick(dxBarDropDownOpenTimer());
  EXPECT_TRUE(exportControl->IsDroppedDown());
  ASSERT_TRUE(formats->IsPopupVisible());
  auto* dropDown = dynamic_cast<TdxBarSubMenuControl*>(formats->SubMenuControl()->BarControlObject());
  ASSERT_NE(dropDown, nullptr);
  EXPECT_TRUE(IsWindowVisible(dropDown->WindowHandle()));
  EXPECT_EQ(dropDown->DropDownButton(), exportControl);
  EXPECT_EQ(dropDown->ParentItemControl(), exportControl);
  // Beside the entry, as a sub-menu opens; the owning menu stays open.
  const TRect item = file->ItemLinks()->Items(0)->ItemRect();
  EXPECT_EQ(dropDown->Left(), menu->ClientToScreen(TPoint(item.Right, 0)).X);
  EXPECT_EQ(menu->ChildBar(), dropDown);
  EXPECT_TRUE(IsWindowVisible(menu->WindowHandle()));
  // By mouse: nothing selected in the opened menu.
  EXPECT_EQ(dropDown->SelectedControl(), nullptr);

  // Away to the next entry: the drop-down closes at the close timer's tick.
  MouseMoveTo(centerOf(1));
  ASSERT_TRUE(dxBarDropDownClosePending(exportControl));
  EXPECT_TRUE(formats->IsPopupVisible());
  TSubItemTimerDriver::Tick(dxBarDropDownCloseTimer());
  EXPECT_FALSE(formats->IsPopupVisible());
  EXPECT_FALSE(exportControl->IsDroppedDown());
  EXPECT_TRUE(IsWindowVisible(menu->WindowHandle()));

  // Right arrow on the selected drop-down button opens its menu at once, on
  // its first entry.
  menu->SelectItemControlNavigated(exportControl);
  TypeKey(VK_RIGHT);
  ASSERT_TRUE(formats->IsPopupVisible());
  dropDown = dynamic_cast<TdxBarSubMenuControl*>(formats->SubMenuControl()->BarControlObject());
  ASSERT_NE(dropDown, nullptr);
  EXPECT_EQ(dropDown->SelectedControl(), formats->ItemLinks()->Items(0)->Control());
  fileControl->BecomeInactive(true);
  PumpQueuedMessages();
  EXPECT_FALSE(formats->IsPopupVisible());
}

// A line chosen by a real click, from the list's own menu on a toolbar and
// from the lines standing in a sub item's menu: the list's index moves to the
// line (separator lines counted) and its click events fire once.
TEST_F(dxBarSubItemControlsTest, ChoosingAListLineByMouseSetsTheIndexAndFiresTheListsClick) {
  for (const bool inSubMenu : {true, false}) {
    SCOPED_TRACE(inSubMenu ? "in a sub-menu" : "on a toolbar");
    log.Log.clear();
    TdxBar* bar = AddToolbar({L"New"});
    auto* list = static_cast<TdxBarListItem*>(Manager->AddItem(TdxBarListItem::StaticClass()));
    list->SetCaption(L"Recent");
    for (const wchar_t* line : {L"one", L"-", L"two"}) list->Items()->Add(line);
    list->OnClick = TNotifyEvent::Bind<&TSubItemControlLog::Click>(&log);
    Manager->OnClickItem = TdxBarClickItemEvent::Bind<&TSubItemControlLog::ManagerClick>(&log);
    TdxBarItemLinks* opened = list->ItemLinks();
    if (inSubMenu) {
      auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
      file->ItemLinks()->Add(list);
      opened = file->ItemLinks();
    } else {
      bar->ItemLinks()->Add(list);
      PumpQueuedMessages();
    }
    Click(ScreenCenter(bar, 1));
    auto* opener = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
    ASSERT_NE(opener, nullptr);
    TdxBarSubMenuControl* menu = opener->SubMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(IsWindowVisible(menu->WindowHandle()));
    // Opening the list's own menu is no choice yet.
    EXPECT_EQ(log.Log, inSubMenu ? std::vector<String>{L"manager File"} : std::vector<String>{});
    log.Log.clear();
    // The line "two" is the second generated link shown.
    TdxBarItemLink* line = nullptr;
    for (int i = 0; i < opened->Count(); ++i)
      if (opened->Items(i)->Item() && opened->Items(i)->Item()->Caption() == L"&2 two") line = opened->Items(i);
    ASSERT_NE(line, nullptr);
    const TRect r = line->ItemRect();
    Click(menu->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(list->DataIndex(), 1);
    // The generated button's own click reaches the manager first.
    EXPECT_EQ(log.Log, (std::vector<String>{L"manager &2 two", L"manager Recent", L"click"}));
    // The menus closed and the generated links went with them.
    EXPECT_FALSE(IsWindowVisible(menu->WindowHandle()));
    EXPECT_EQ(opened->Count(), inSubMenu ? 1 : 0);
    if (inSubMenu) {
      EXPECT_EQ(opened->Items(0)->Item(), list);
    }
    EXPECT_EQ(Form->Clicks.size(), 0u);
    TObject::Free(bar);
    PumpQueuedMessages();
  }
}

// While the user customizes, a menu shows a list item as its one entry, its
// caption in parentheses, instead of its lines.
TEST_F(dxBarSubItemControlsTest, WhileCustomizingAMenuShowsAListAsOneEntry) {
  TdxBar* bar = AddToolbar({L"New"});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  auto* list = static_cast<TdxBarListItem*>(Manager->AddItem(TdxBarListItem::StaticClass()));
  list->SetCaption(L"Recent");
  for (const wchar_t* line : {L"one", L"two"}) list->Items()->Add(line);
  file->ItemLinks()->Add(list);
  Manager->Customizing(true);
  PumpQueuedMessages();
  file->DropDown(false);
  auto* opener = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(opener, nullptr);
  ASSERT_NE(opener->SubMenu(), nullptr);
  ASSERT_EQ(file->ItemLinks()->Count(), 1);
  auto* entry = dynamic_cast<TdxBarContainerItemControl*>(file->ItemLinks()->Items(0)->Control());
  ASSERT_NE(entry, nullptr);
  entry->FillDrawParams(true);
  EXPECT_EQ(entry->DrawParams()->Caption, L"(Recent)");
  opener->BecomeInactive(true);
  Manager->Customizing(false);
  PumpQueuedMessages();
}

// The item's popup handler may rebuild the bar and so free the control being
// pressed: the opening ends there, no menu opens for the freed control.
TEST_F(dxBarSubItemControlsTest, PopupHandlerThatRebuildsTheBarEndsTheOpening) {
  TdxBar* bar = AddToolbar({});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Open");
  TSubItemBarRebuild rebuild;
  rebuild.Bar = ControlOf(bar);
  file->OnPopup = TNotifyEvent::Bind<&TSubItemBarRebuild::Popup>(&rebuild);
  for (const bool byMouse : {false, true}) {
    auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(0)->Control());
    ASSERT_NE(control, nullptr);
    ControlOf(bar)->SetIsDowned(true);
    control->Press(byMouse);
    EXPECT_EQ(rebuild.Calls, byMouse ? 2 : 1);
    EXPECT_EQ(file->ItemLinks()->BarControl(), nullptr) << byMouse;
    ControlOf(bar)->SetIsDowned(false);
  }
}

// The system-menu entry is a sub item that does not open sub items of its
// own links; reached by the keyboard it still opens as every sub item does,
// with the first command selected.
TEST_F(dxBarSubItemControlsTest, SystemMenuEntryReachedByKeyOpensWithItsFirstCommandSelected) {
  TSysCommandWindow child;
  ASSERT_NE(child.Wnd(), nullptr);
  Form->Show();
  TdxBar* bar = AddToolbar({L"New"});
  bar->ItemLinks()->Add(dxBarCreateSystemMenuSubItem(Form, child.Wnd()));
  PumpQueuedMessages();
  auto* entry = dynamic_cast<TSystemMenuSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(entry, nullptr);
  TdxBarControl* toolbar = ControlOf(bar);
  toolbar->BarGetFocus(ButtonControl(bar, 0));
  ASSERT_TRUE(toolbar->IsActive());
  // As when a menu of the bar was open: a selected sub item opens.
  toolbar->SetIsDowned(true);
  TypeKey(VK_END);
  EXPECT_EQ(toolbar->SelectedControl(), entry);
  ASSERT_TRUE(entry->IsDroppedDown());
  TdxBarSubMenuControl* menu = entry->SubMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->ItemLinks()->FirstSelectableLink(), nullptr);
  EXPECT_EQ(menu->SelectedControl(), menu->ItemLinks()->FirstSelectableLink()->Control());
  toolbar->HideAll();
  PumpQueuedMessages();
}

TEST_F(dxBarSubItemControlsTest, SystemMenuEntryIsTheChildsSmallIconAndRunsItsDefaultCommand) {
  TSysCommandWindow child;
  ASSERT_NE(child.Wnd(), nullptr);
  SetMenuDefaultItem(GetSystemMenu(child.Wnd(), FALSE), SC_CLOSE, FALSE);
  TdxBar* bar = AddToolbar({L"New"});
  TdxBarItem* entry = dxBarCreateSystemMenuSubItem(Form, child.Wnd());
  bar->ItemLinks()->Add(entry);
  PumpQueuedMessages();
  auto* control = dynamic_cast<TSystemMenuSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(control, nullptr);
  const TRect r = bar->ItemLinks()->Items(1)->ItemRect();
  EXPECT_EQ(r.Width(), GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(r.Height(), GetSystemMetrics(SM_CYSMICON));
  EXPECT_FALSE(control->OpensSubItems());
  EXPECT_FALSE(control->AllowsCustomizing());
  // It does not open under an item being dragged.
  EXPECT_TRUE(control->CanDropDownNow());
  Manager->SetDraggingItem(bar->ItemLinks()->Items(0)->Item());
  EXPECT_FALSE(control->CanDropDownNow());
  Manager->SetDraggingItem(nullptr);
  // The child's small icon: solid red.
  HDC screen = GetDC(nullptr);
  HBITMAP color = GdiCreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  HBITMAP mask = GdiCreateBitmap(16, 16, 1, 1, std::vector<BYTE>(32, 0).data());
  {
    HDC dc = GdiCreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, color);
    HBRUSH red = GdiCreateBrush(LOGBRUSH{BS_SOLID, RGB(255, 0, 0), 0});
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, red);
    SelectObject(dc, old);
    GdiDeleteObject(red);
    GdiDeleteDC(dc);
  }
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = GdiCreateIconIndirect(&info);
  SendMessageW(child.Wnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  // Painting takes a copy of the icon each time and frees it (the test's
  // count of live objects holds it to that).
  for (int i = 0; i < 3; ++i) {
    TPaintDib dib(r.Width(), r.Height());
    control->Paint(dib.Canvas(), TRect(0, 0, r.Width(), r.Height()), ptHorz);
    EXPECT_EQ(dib.At(r.Width() / 2, r.Height() / 2), RGB(255, 0, 0));
  }
  SendMessageW(child.Wnd(), WM_SETICON, ICON_SMALL, 0);
  GdiDestroyIcon(icon);
  GdiDeleteObject(color);
  GdiDeleteObject(mask);
  control->DefaultDoubleClickAction();
  EXPECT_EQ(TSysCommandWindow::Commands(), std::vector<WPARAM>{SC_CLOSE});
}

}  // namespace

// While the user customizes, a menu that goes by itself (not closed by the
// sub item that opened it) hands the selection back to that sub item, shown
// closed, instead of leaving nothing selected.
TEST_F(dxBarSubItemControlsTest, WhileCustomizingAMenuThatGoesHandsTheSelectionBackToItsSubItem) {
  TdxBar* bar = AddToolbar({L"New"});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Open");
  Manager->Customizing(true);
  PumpQueuedMessages();
  auto* opener = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(opener, nullptr);
  // The user clicks File, which opens, and then the entry in its menu.
  Click(ScreenCenter(bar, 1));
  TdxBarSubMenuControl* menu = opener->SubMenu();
  ASSERT_NE(menu, nullptr);
  const TRect r = file->ItemLinks()->Items(0)->ItemRect();
  Click(menu->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  ASSERT_EQ(Manager->SelectedItem(), file->ItemLinks()->Items(0)->Control());
  menu->Hide();
  PumpQueuedMessages();
  EXPECT_EQ(opener->SubMenu(), nullptr);
  EXPECT_EQ(Manager->SelectedItem(), opener);
  EXPECT_FALSE(opener->IsActive());
  EXPECT_FALSE(opener->IsDroppedDown());
  Manager->Customizing(false);
  PumpQueuedMessages();
}

// In a sub-menu, the drop-down of one button waits to close (the pointer
// went on to the next drop-down button) when a click on the next one's arrow
// opens it at once: the waiting one closes first, and its menu's OnCloseUp
// frees the form. The opening ends there.
TEST_F(dxBarSubItemControlsTest, AnOpeningThatClosesAWaitingDropDownWhoseCloseUpFreesTheFormEndsThere) {
  TSubItemTimerDriver timers;
  THeapGuard guard;
  TdxBar* bar = AddToolbar({L"New"});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  TdxBarPopupMenu* menus[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto* button = Manager->AddButton();
    button->SetCaption(i == 0 ? L"Export" : L"Import");
    button->SetButtonStyle(bsDropDown);
    menus[i] = Make<TdxBarPopupMenu>(Form);
    menus[i]->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"PDF");
    button->SetDropDownMenu(menus[i]);
    file->ItemLinks()->Add(button);
  }
  Click(ScreenCenter(bar, 1));
  auto* fileControl = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(fileControl, nullptr);
  TdxBarSubMenuControl* menu = fileControl->SubMenu();
  ASSERT_NE(menu, nullptr);
  auto centerOf = [&](int AIndex) {
    const TRect r = file->ItemLinks()->Items(AIndex)->ItemRect();
    return menu->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  };
  auto* first = dynamic_cast<TdxBarButtonControl*>(file->ItemLinks()->Items(0)->Control());
  auto* second = dynamic_cast<TdxBarButtonControl*>(file->ItemLinks()->Items(1)->Control());
  ASSERT_TRUE(first && second);
  MouseMoveTo(centerOf(0));
  TSubItemTimerDriver::Tick(dxBarDropDownOpenTimer());
  ASSERT_TRUE(menus[0]->IsPopupVisible());
  MouseMoveTo(centerOf(1));
  ASSERT_TRUE(dxBarDropDownClosePending(first));
  ASSERT_EQ(menu->SelectedControl(), second);
  struct TFormFreer : TObject {
    TBarWindowForm** Form;
    int Calls = 0;
    void CloseUp(TObject*) {
      if (Calls++ == 0) TObject::Free(std::exchange(*Form, nullptr));
    }
  } freer;
  freer.Form = &Form;
  menus[0]->OnCloseUp = TNotifyEvent::Bind<&TFormFreer::CloseUp>(&freer);
  cxtest::TAccessViolationCount faults;
  {
    TFreedMemoryKept kept;
    const TRect r = file->ItemLinks()->Items(1)->ItemRect();
    Click(menu->ClientToScreen(TPoint(r.Right - 4, (r.Top + r.Bottom) / 2)));
    PumpQueuedMessages();
  }
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
  EXPECT_EQ(Form, nullptr);
  Manager = nullptr;
}

// The program changes an open menu's links: the link of the sub item whose
// own menu is open from it goes (its menu with it, the outer menu stays and
// its keys go on), and links added to it make it taller than the screen: it stays inside
// the work area and scrolls.
TEST_F(dxBarSubItemControlsTest, LinksFreedAndAddedFromCodeWhileTheMenuIsOpen) {
  TdxBar* bar = AddToolbar({L"New"});
  auto* file = AddToBar<TdxBarSubItem>(bar, L"File");
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Open");
  auto* recent = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  recent->SetCaption(L"Recent");
  recent->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"a.txt");
  file->ItemLinks()->Add(recent);
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Close");
  auto* control = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks()->Items(1)->Control());
  ASSERT_NE(control, nullptr);
  Click(ScreenCenter(bar, 1));
  TdxBarSubMenuControl* menu = control->SubMenu();
  ASSERT_TRUE(menu && control->IsDroppedDown());
  TypeKey(VK_DOWN);
  TypeKey(VK_DOWN);
  TypeKey(VK_RIGHT);
  PumpQueuedMessages();
  auto* recentControl = dynamic_cast<TdxBarSubItemControl*>(file->ItemLinks()->Items(1)->Control());
  ASSERT_TRUE(recentControl && recentControl->IsDroppedDown());
  TcxObjectLinkScope menuAlive(menu);
  cxtest::TAccessViolationCount faults;
  {
    TFreedMemoryKept kept;
    TObject::Free(file->ItemLinks()->Items(1));
    PumpQueuedMessages();
    ASSERT_TRUE(menuAlive.Alive());
    EXPECT_EQ(file->ItemLinks()->Count(), 2);
    EXPECT_EQ(menu->ChildBar(), nullptr);
    EXPECT_FALSE(recent->ItemLinks()->BarControl());
    TypeKey(VK_DOWN);
    EXPECT_NE(menu->SelectedLink(), nullptr);
    for (int i = 0; i < 120; ++i) file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Row");
    PumpQueuedMessages();
    ASSERT_TRUE(menuAlive.Alive());
    TRect workArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    EXPECT_LE(dxBarGetWindowRect(menu->WindowHandle()).Bottom, workArea.Bottom);
    EXPECT_TRUE(menu->IsScrollButtonVisible(true));
    TypeKey(VK_END);
    EXPECT_EQ(menu->SelectedLink(), file->ItemLinks()->Items(121));
    EXPECT_FALSE(menu->IsScrollButtonVisible(true));
    TypeKey(VK_ESCAPE);
  }
  EXPECT_EQ(cxtest::TAccessViolationCount::Count, 0);
  Manager->HideAll();
}

// A line added to a list item from code ends the manager's update at once:
// a toolbar the line resizes still moves what stands next to it.
using dxBarListLineUpdateTest = dxBarSubItemControlsTest;

TEST_F(dxBarListLineUpdateTest, AToolbarALineResizesStillMovesItsNeighbours) {
  // A toolbar docked later goes in front of the row.
  TdxBar* neighbour = AddToolbar({L"材料库"});
  TdxBar* listBar = AddToolbar({L"订单查询"});
  auto* list = AddToBar<TdxBarListItem>(listBar, L"最近");
  PumpQueuedMessages();
  ASSERT_EQ(ControlOf(neighbour)->Top(), ControlOf(listBar)->Top());
  ASSERT_GT(ControlOf(neighbour)->Left(), ControlOf(listBar)->Left());
  const int width = ControlOf(listBar)->Width(), neighbourLeft = ControlOf(neighbour)->Left();
  // The first line shows the list's control: the toolbar grows.
  list->Items()->Add(L"一");
  EXPECT_GT(ControlOf(listBar)->Width(), width);
  EXPECT_EQ(ControlOf(neighbour)->Left() - neighbourLeft, ControlOf(listBar)->Width() - width);
}

TEST_F(dxBarListLineUpdateTest, AFloatingToolbarTakesTheSizeALineGivesIt) {
  TdxBar* listBar = AddToolbar({L"订单查询"}, dsNone);
  auto* list = AddToBar<TdxBarListItem>(listBar, L"最近");
  PumpQueuedMessages();
  const HWND window = GetAncestor(ControlOf(listBar)->WindowHandle(), GA_ROOT);
  RECT before;
  GetWindowRect(window, &before);
  list->Items()->Add(L"一");
  RECT after;
  GetWindowRect(window, &after);
  // Its width stays: the list's control goes on a row of its own.
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
}

// A line changes the list's toolbar alone: the other toolbars keep the item
// controls they had (a rebuild of every toolbar for each line made adding
// many lines one by one cost far more than the lines themselves) and stay
// where they were.
TEST_F(dxBarListLineUpdateTest, ALineLeavesTheOtherToolbarsAlone) {
  TdxBar* sameRow = AddToolbar({L"材料库"});
  TdxBar* listBar = AddToolbar({L"订单查询"});
  auto* list = AddToBar<TdxBarListItem>(listBar, L"最近");
  TdxBar* otherRow = AddToolbar({L"工艺设置"});
  otherRow->SetRow(1);
  PumpQueuedMessages();
  ASSERT_EQ(ControlOf(sameRow)->Top(), ControlOf(listBar)->Top());
  ASSERT_GT(ControlOf(otherRow)->Top(), ControlOf(listBar)->Top());
  TdxBarItemControlBase* sameRowControl = sameRow->ItemLinks()->Items(0)->Control();
  TdxBarItemControlBase* otherRowControl = otherRow->ItemLinks()->Items(0)->Control();
  ASSERT_TRUE(sameRowControl && otherRowControl);
  TObjectWatch sameRowAlive(sameRowControl), otherRowAlive(otherRowControl);
  const TRect otherBounds = ControlOf(otherRow)->BoundsRect();
  for (int i = 0; i < 5; ++i) list->Items()->Add(L"行" + String(1, static_cast<wchar_t>(L'0' + i)));
  PumpQueuedMessages();
  EXPECT_TRUE(sameRowAlive.Alive());
  EXPECT_TRUE(otherRowAlive.Alive());
  EXPECT_EQ(sameRow->ItemLinks()->Items(0)->Control(), sameRowControl);
  EXPECT_EQ(otherRow->ItemLinks()->Items(0)->Control(), otherRowControl);
  EXPECT_EQ(ControlOf(otherRow)->BoundsRect(), otherBounds);
  // The list's own toolbar did grow, and pushed its neighbour on.
  EXPECT_EQ(ControlOf(sameRow)->Left(), ControlOf(listBar)->BoundsRect().Right);
}

// A line added while the dock is hidden still moves the neighbours of the
// toolbar it resizes once the dock shows again.
TEST_F(dxBarListLineUpdateTest, ALineAddedWhileTheDockIsHiddenShowsWhenItIsShownAgain) {
  TdxBar* neighbour = AddToolbar({L"材料库"});
  TdxBar* listBar = AddToolbar({L"订单查询"});
  auto* list = AddToBar<TdxBarListItem>(listBar, L"最近");
  PumpQueuedMessages();
  ASSERT_EQ(ControlOf(neighbour)->Top(), ControlOf(listBar)->Top());
  const int width = ControlOf(listBar)->Width();
  TdxDockControl* top = Dock(dsTop);
  top->SetVisible(false);
  PumpQueuedMessages();
  list->Items()->Add(L"一");
  top->SetVisible(true);
  PumpQueuedMessages();
  EXPECT_GT(ControlOf(listBar)->Width(), width);
  EXPECT_EQ(ControlOf(neighbour)->Left(), ControlOf(listBar)->BoundsRect().Right);
}
