// Handlers and nested loops that free what the bar windows hold: the item
// control being pressed, the form behind floating toolbars and open popup
// menus, an item whose click frees its form. Input goes the user's road (keys
// and the panel's right click through the system, presses as the bar windows
// receive them), and freed memory stays poisoned meanwhile, so a write to
// what went, or a call through it, fails the test.
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Menus.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/GuardedHeap.h"
#include "foundation/cxStyles.h"
#include "bars/model/dxBarEditItems.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using TLifetimeFaults = cxtest::TAccessViolationCount;

class TBarLifetimeTest : public TBarWindowTest {
 protected:
  void ActivateForm() { ASSERT_TRUE(cxtest::Activate(Form->Handle())); }
  // Keys through the bars' hook, then the marker; with the form freed on the
  // way no window of the thread takes the marker, so the wait ends there.
  void PressKeysTillFormGoes(const std::vector<std::pair<WORD, bool>>& AKeys) {
    TKeyInputMarker marker;
    std::vector<INPUT> inputs = KeysThenMarker(AKeys, false);
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    ASSERT_TRUE(PumpMessagesUntil([&] { return marker.Seen() >= 2 || !Form; }));
  }
};

}  // namespace

// The action of a button renames it each time the bar asks it for an update,
// as the bar does when a click makes it active: the bar rebuilds its item
// controls under the press, and the press goes on with the button's new
// control: the button is clicked once and the bar lets go of the mouse.
TEST_F(TBarLifetimeTest, AnActionRenamingItsButtonAsTheClickActivatesTheBarStillClicksItOnce) {
  TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
  struct TRenamer : TObject {
    int Updates = 0;
    int Executes = 0;
    void Update(TObject* ASender) {
      ++Updates;
      static_cast<TAction*>(ASender)->SetCaption(Updates % 2 ? L"材料库存" : L"材料库");
    }
    void Execute(TObject*) { ++Executes; }
  } renamer;
  auto* action = Make<TAction>(Form);
  action->SetCaption(L"材料库");
  action->OnUpdate = TNotifyEvent::Bind<&TRenamer::Update>(&renamer);
  action->OnExecute = TNotifyEvent::Bind<&TRenamer::Execute>(&renamer);
  TdxBarItem* item = bar->ItemLinks()->Items(1)->Item();
  item->SetAction(action);
  item->OnClick = nullptr;
  PumpQueuedMessages();
  const TPoint at = ScreenCenter(bar, 1);
  TLifetimeFaults faults;
  const int updatesBefore = renamer.Updates;
  {
    TFreedMemoryKept kept;
    Click(at);
    PumpQueuedMessages();
  }
  EXPECT_GT(renamer.Updates, updatesBefore) << "the click did not make the bar ask its actions";
  EXPECT_EQ(TLifetimeFaults::Count, 0);
  EXPECT_EQ(renamer.Executes, 1);
  EXPECT_EQ(GetCapture(), nullptr) << "the bar still holds the mouse";
  EXPECT_EQ(dxBarActiveBarControl(), nullptr) << "the bar stays in menu mode after the click";
  item->SetAction(nullptr);
}

// A button's action asked again as the click runs it: its update handler, or
// its list's update or execute handler, frees the form with the action. The
// click ends there: nothing asks or runs the freed action again.
TEST_F(TBarLifetimeTest, AnActionHandlerThatFreesTheFormAsTheClickRunsItEndsTheClick) {
  struct TFormFreer : TObject {
    TBarWindowForm** Form = nullptr;
    bool Armed = false;   // from the click on, not while the press activates the bar
    int Frees = 0;
    int Executes = 0;
    void Arm(TdxBarManager*, TdxBarItem*) { Armed = true; }
    void FreeForm() {
      if (!Armed || !*Form) return;
      ++Frees;
      TObject::Free(std::exchange(*Form, nullptr));
    }
    void Update(TObject*) { FreeForm(); }
    void ListHandler(TBasicAction*, bool&) { FreeForm(); }
    void Execute(TObject*) { ++Executes; }
  };
  const char* cases[] = {"the action's OnUpdate", "the list's OnUpdate", "the list's OnExecute"};
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(cases[which]);
    if (which > 0) {   // a form of its own for each case
      TObject::Free(std::exchange(Form, nullptr));
      SetUp();
    }
    TdxBar* bar = AddToolbar({L"订单查询", L"退出系统"});
    TFormFreer freer;
    freer.Form = &Form;
    auto* list = Make<TActionList>(Form);
    auto* action = Make<TAction>(Form);
    action->SetActionList(list);
    action->SetCaption(L"退出系统");
    action->OnExecute = TNotifyEvent::Bind<&TFormFreer::Execute>(&freer);
    if (which == 0) action->OnUpdate = TNotifyEvent::Bind<&TFormFreer::Update>(&freer);
    if (which == 1) list->OnUpdate = TActionEvent::Bind<&TFormFreer::ListHandler>(&freer);
    if (which == 2) list->OnExecute = TActionEvent::Bind<&TFormFreer::ListHandler>(&freer);
    TdxBarItem* item = bar->ItemLinks()->Items(1)->Item();
    item->SetAction(action);
    item->OnClick = nullptr;
    Manager->OnClickItem = TdxBarClickItemEvent::Bind<&TFormFreer::Arm>(&freer);
    PumpQueuedMessages();
    const TPoint at = ScreenCenter(bar, 1);
    TLifetimeFaults faults;
    {
      TFreedMemoryKept kept;
      Click(at);
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Frees, 1);
    EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(freer.Executes, 0);
    EXPECT_EQ(TLifetimeFaults::Count, 0);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// The bars ask every action of a toolbar for its state as the user's input
// reaches them: a press that makes the bar active, Alt, a shortcut. An update
// handler frees the toolbar, the manager or the form there; the input ends
// with nothing freed touched, whichever button's action it is.
TEST_F(TBarLifetimeTest, AnActionUpdateThatFreesWhatTheInputReachesEndsTheInput) {
  enum class TInput { PressOnTheBar, Alt, ShortCut };
  enum class TWhat { Toolbar, Manager, Form };
  struct TCase {
    const char* Name;
    TInput Input;
    TWhat What;
  };
  const TCase cases[] = {
      {"a press frees the toolbar", TInput::PressOnTheBar, TWhat::Toolbar},
      {"a press frees the manager", TInput::PressOnTheBar, TWhat::Manager},
      {"a press frees the form", TInput::PressOnTheBar, TWhat::Form},
      {"Alt frees the form", TInput::Alt, TWhat::Form},
      {"a shortcut frees the toolbar", TInput::ShortCut, TWhat::Toolbar},
      {"a shortcut frees the manager", TInput::ShortCut, TWhat::Manager},
      {"a shortcut frees the form", TInput::ShortCut, TWhat::Form},
  };
  struct TFreer : TObject {
    std::function<void()> Free;
    bool Armed = false;   // from the user's input on, not while the test builds the bar
    int Frees = 0;
    void Update(TObject*) {
      if (!Armed || Frees > 0) return;
      ++Frees;
      Free();
    }
  };
  bool first = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!first) {   // a form of its own for each case
      TObject::Free(std::exchange(Form, nullptr));
      SetUp();
    }
    first = false;
    TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
    TFreer freer;
    freer.Free = [this, &bar, what = c.What] {
      switch (what) {
        case TWhat::Toolbar: TObject::Free(std::exchange(bar, nullptr)); break;
        case TWhat::Manager: TObject::Free(std::exchange(Manager, nullptr)); break;
        case TWhat::Form:
          TObject::Free(std::exchange(Form, nullptr));
          Manager = nullptr;
          break;
      }
    };
    auto* action = Make<TAction>(Form);
    action->SetCaption(L"材料库");
    action->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
    action->OnUpdate = TNotifyEvent::Bind<&TFreer::Update>(&freer);
    TdxBarItem* item = bar->ItemLinks()->Items(1)->Item();
    item->SetAction(action);
    item->OnClick = nullptr;
    PumpQueuedMessages();
    const TPoint at = ScreenCenter(bar, 0);
    if (c.Input != TInput::PressOnTheBar) ActivateForm();
    TLifetimeFaults faults;
    {
      TFreedMemoryKept kept;
      freer.Armed = true;
      switch (c.Input) {
        case TInput::PressOnTheBar: Click(at); break;
        case TInput::Alt: PressKeysTillFormGoes({{VK_MENU, false}, {VK_MENU, true}}); break;
        case TInput::ShortCut: PressKeysTillFormGoes({{VK_CONTROL, false}, {'K', false}, {'K', true}, {VK_CONTROL, true}}); break;
      }
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Frees, 1) << "the input did not ask the action";
    EXPECT_EQ(TLifetimeFaults::Count, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    if (!Form) SetUp();   // the fixture's form for the next case and the tear-down
  }
}

// A form freed while toolbars of its manager float (and one is docked): each
// toolbar window goes while the links it shows still exist, whichever window
// the system destroys first.
TEST_F(TBarLifetimeTest, AFormFreedWithFloatingToolbarsTakesTheirWindowsBeforeTheirLinks) {
  std::vector<TdxBar*> bars = {AddToolbar({L"订单查询", L"材料库"}), AddToolbar({L"五金件", L"退出系统"}, dsNone),
                               AddToolbar({L"板材"}, dsNone)};
  struct TOrder : TObject {
    std::vector<std::pair<TObject*, std::unique_ptr<TObjectWatch>>> Links;
    int Outliving = 0;
    int Seen = 0;
    void WindowDestroying(TObject* ASender) {
      ++Seen;
      for (auto& [window, links] : Links)
        if (window == ASender && !links->Alive()) ++Outliving;
    }
  } order;
  for (TdxBar* bar : bars) {
    TdxBarControl* window = ControlOf(bar);
    ASSERT_NE(window, nullptr);
    order.Links.emplace_back(window, std::make_unique<TObjectWatch>(bar->ItemLinks()));
    window->SetOnDestroy(TNotifyEvent::Bind<&TOrder::WindowDestroying>(&order));
  }
  TLifetimeFaults faults;
  {
    TFreedMemoryKept kept;
    TObject::Free(Form);
    Form = nullptr;
    PumpQueuedMessages();
  }
  EXPECT_EQ(TLifetimeFaults::Count, 0);
  EXPECT_EQ(order.Seen, 3);
  EXPECT_EQ(order.Outliving, 0) << "a toolbar window outlived the links it shows";
}

namespace {

// Frees the fixture's form from a handler, once.
struct TFormFreer : TObject {
  TBarWindowForm** Form = nullptr;
  int Calls = 0;
  void Free(TObject*) {
    ++Calls;
    TObject::Free(std::exchange(*Form, nullptr));
  }
  TNotifyEvent Event() { return TNotifyEvent::Bind<&TFormFreer::Free>(this); }
};

// Keys to the focused window while a menu's loop runs: sent from the menu's
// own OnPopup, as the user would press them once it shows.
struct TKeysOnPopup : TObject {
  std::vector<std::pair<WORD, bool>> Keys;
  void Popup(TObject*) { cxtest::SendInputs(KeysThenMarker(Keys, false)); }
};

}  // namespace

// A handler of a popup menu frees the form while the menu shows or closes:
// the menu window, the menu and its links go with it, in the order windows
// first, and nothing freed is read on the way out of the menu.
TEST_F(TBarLifetimeTest, APopupMenuHandlerThatFreesTheFormClosesTheMenuCleanly) {
  const struct {
    const char* what;
    bool onPopup;
  } cases[] = {{"OnPopup", true}, {"OnCloseUp, closed by Escape", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Form) TBarWindowTest::SetUp();
    AddToolbar({L"订单查询"});
    ActivateForm();
    auto* menu = Make<TdxBarPopupMenu>(Form);
    AddEntry(menu, L"打开");
    AddEntry(menu, L"保存");
    TFormFreer freer;
    freer.Form = &Form;
    (c.onPopup ? menu->OnPopup : menu->OnCloseUp) = freer.Event();
    TLifetimeFaults faults;
    {
      TFreedMemoryKept kept;
      const TPoint at = Form->ClientToScreen(TPoint(100, 100));
      menu->PopupEx(at.X, at.Y, 0, 0, false, nullptr, false);
      PumpQueuedMessages();
      if (!c.onPopup) {
        cxtest::SendInputs(KeysThenMarker({{VK_ESCAPE, false}, {VK_ESCAPE, true}}, false));
        ASSERT_TRUE(PumpUntil([&] { return freer.Calls > 0; }));
      }
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(TLifetimeFaults::Count, 0);
    EXPECT_EQ(dxBarActiveBarControl(), nullptr);
  }
}

// A right click on a plain panel opens the menu its link attaches; the
// entry chosen from the keyboard frees the form in its OnClick: the menu's
// loop, the link's window procedure and the panel's context-popup handling
// end without touching the panel, the link or the menu again.
TEST_F(TBarLifetimeTest, AMenuEntryThatFreesTheFormFromAPanelsContextMenuEndsCleanly) {
  auto* panel = Make<TPanel>(Form);
  panel->SetParent(Form);
  panel->SetBounds(20, 80, 300, 150);
  auto* menu = Make<TdxBarPopupMenu>(Form);
  TdxBarButton* entry = AddEntry(menu, L"删除订单");
  AddEntry(menu, L"保存");
  TdxBarPopupMenuLink* link = Manager->PopupMenuLinks()->Add();
  link->SetPopupMenu(menu);
  link->SetControl(panel);
  ASSERT_EQ(link->Control(), panel);
  Form->Show();
  ActivateForm();
  TFormFreer freer;
  freer.Form = &Form;
  entry->OnClick = freer.Event();
  TKeysOnPopup keys;
  keys.Keys = {{VK_DOWN, false}, {VK_DOWN, true}, {VK_RETURN, false}, {VK_RETURN, true}};
  menu->OnPopup = TNotifyEvent::Bind<&TKeysOnPopup::Popup>(&keys);
  TLifetimeFaults faults;
  {
    TFreedMemoryKept kept;
    const TPoint at = panel->ClientToScreen(TPoint(150, 60));
    cxtest::ClickAt(at, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(PumpUntil([&] { return freer.Calls > 0; }));
    PumpQueuedMessages();
  }
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(TLifetimeFaults::Count, 0);
  EXPECT_EQ(dxBarActiveBarControl(), nullptr);
}

// A plain panel with a menu attached by a link, asked for its context menu
// by a right click or the context-menu key: the panel's own OnContextPopup
// (which the link chains), or the link's OnAction, frees the form, the
// manager or the link. Nothing pops up, and the link's window procedure, its
// chain and the bars' key handling end without touching what went.
TEST_F(TBarLifetimeTest, AContextHandlerOfALinkedPanelThatFreesTheFormManagerOrLinkPopsNothingUp) {
  enum class TWhat { Form, Manager, Link };
  struct TCase {
    const char* Name;
    bool ByKey;
    bool LinksAction;   // else the panel's own handler
    TWhat What;
  };
  const TCase cases[] = {
      {"right click, the panel's handler frees the form", false, false, TWhat::Form},
      {"right click, the panel's handler frees the manager", false, false, TWhat::Manager},
      {"right click, the panel's handler frees the link", false, false, TWhat::Link},
      {"context key, the panel's handler frees the form", true, false, TWhat::Form},
      {"context key, the link's action frees the form", true, true, TWhat::Form},
      {"context key, the link's action frees the manager", true, true, TWhat::Manager},
  };
  struct THandlers : TObject {
    std::function<void()> Free;
    int Calls = 0;
    void Run() {
      if (Calls++ == 0) Free();
    }
    void Context(TObject*, TPoint, bool&) { Run(); }
    void Action(TObject*, int&, int&, bool, bool&) { Run(); }
  };
  bool first = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!first) {   // a form of its own for each case
      TObject::Free(std::exchange(Form, nullptr));
      SetUp();
    }
    first = false;
    auto* panel = Make<TPanel>(Form);
    panel->SetParent(Form);
    panel->SetBounds(20, 80, 300, 150);
    auto* menu = Make<TdxBarPopupMenu>(Form);
    AddEntry(menu, L"删除订单");
    TdxBarPopupMenuLink* link = Manager->PopupMenuLinks()->Add();
    link->SetPopupMenu(menu);
    link->SetControl(panel);
    THandlers handlers;
    handlers.Free = [this, &link, what = c.What] {
      switch (what) {
        case TWhat::Form:
          TObject::Free(std::exchange(Form, nullptr));
          Manager = nullptr;
          break;
        case TWhat::Manager: TObject::Free(std::exchange(Manager, nullptr)); break;
        case TWhat::Link: TObject::Free(std::exchange(link, nullptr)); break;
      }
    };
    if (c.LinksAction)
      link->OnAction = TdxBarPopupMenuLinkActionEvent::Bind<&THandlers::Action>(&handlers);
    else
      panel->OnContextPopup = TContextPopupEvent::Bind<&THandlers::Context>(&handlers);
    Form->Show();
    ActivateForm();
    if (c.ByKey) {
      panel->SetFocus();
      ASSERT_TRUE(PumpMessagesUntil([&] { return GetFocus() == panel->Handle(); }));
    }
    TLifetimeFaults faults;
    {
      TFreedMemoryKept kept;
      if (c.ByKey) {
        PressKeysTillFormGoes({{VK_APPS, false}, {VK_APPS, true}});
      } else {
        cxtest::ClickAt(panel->ClientToScreen(TPoint(150, 60)), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
        ASSERT_TRUE(PumpUntil([&] { return handlers.Calls > 0; }));
      }
      PumpQueuedMessages();
    }
    EXPECT_EQ(handlers.Calls, 1);
    EXPECT_EQ(TLifetimeFaults::Count, 0);
    EXPECT_EQ(dxBarActiveBarControl(), nullptr) << "a menu popped up";
    if (!Form) SetUp();   // the fixture's form for the next case and the tear-down
  }
}

// An item's OnClick asks which link the click came through. Before it runs,
// the menu it was chosen in closes (the sub item's OnCloseUp clears the
// menu) or the manager's OnClickItem frees the clicked link: the item hears
// of no link rather than of the freed one.
TEST_F(TBarLifetimeTest, AClickLinkFreedBeforeTheItemsOnClickIsNoneThere) {
  struct THandlers : TObject {
    TdxBarSubItem* Sub = nullptr;
    int Clicks = 0;
    bool SawLink = true;
    void CloseUp(TObject*) { Sub->ItemLinks()->Clear(); }
    void ClickItem(TdxBarManager*, TdxBarItem* AItem) {
      if (TdxBarItemLink* link = AItem->ClickItemLink()) TObject::Free(link);
    }
    void Click(TObject* Sender) {
      ++Clicks;
      TdxBarItemLink* link = static_cast<TdxBarItem*>(Sender)->ClickItemLink();
      SawLink = link != nullptr;
      if (link) (void)link->Caption();   // a freed link read here faults
    }
  };
  for (bool inMenu : {true, false}) {
    SCOPED_TRACE(inMenu ? "the menu's close-up clears it" : "the manager's OnClickItem frees the link");
    if (!inMenu) {   // a form of its own
      TObject::Free(std::exchange(Form, nullptr));
      SetUp();
    }
    THandlers handlers;
    TdxBar* bar = AddToolbar({L"订单查询"});
    TdxBarItem* clicked = bar->ItemLinks()->Items(0)->Item();
    if (inMenu) {
      auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
      sub->SetCaption(L"文件");
      bar->ItemLinks()->Clear();
      bar->ItemLinks()->Add(sub);
      sub->ItemLinks()->Add(clicked);
      handlers.Sub = sub;
      sub->OnCloseUp = TNotifyEvent::Bind<&THandlers::CloseUp>(&handlers);
    } else {
      Manager->OnClickItem = TdxBarClickItemEvent::Bind<&THandlers::ClickItem>(&handlers);
    }
    clicked->OnClick = TNotifyEvent::Bind<&THandlers::Click>(&handlers);
    Form->Show();
    PumpQueuedMessages();
    TLifetimeFaults faults;
    {
      TFreedMemoryKept kept;
      Click(ScreenCenter(bar, 0));
      if (inMenu) {
        TdxBarItemLinks* entries = handlers.Sub->ItemLinks();
        ASSERT_TRUE(PumpUntil([&] { return entries->BarControl() && entries->BarControl()->IsWindowVisible(); }));
        auto* menu = dynamic_cast<TWinControl*>(entries->BarControl()->BarControlObject());
        ASSERT_NE(menu, nullptr);
        const TRect r = entries->Items(0)->ItemRect();
        Click(menu->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
      }
      PumpQueuedMessages();
    }
    EXPECT_EQ(handlers.Clicks, 1);
    EXPECT_FALSE(handlers.SawLink);
    EXPECT_EQ(TLifetimeFaults::Count, 0);
  }
}

// The manager's OnClickItem, heard before the item's own click, frees the
// form: the item does not go on to its own click and the bar lets go.
TEST_F(TBarLifetimeTest, AnOnClickItemThatFreesTheFormEndsTheClick) {
  TdxBar* bar = AddToolbar({L"订单查询", L"退出系统"});
  struct TClickFreer : TObject {
    TBarWindowForm** Form = nullptr;
    int Calls = 0;
    void Clicked(TdxBarManager*, TdxBarItem*) {
      ++Calls;
      TObject::Free(std::exchange(*Form, nullptr));
    }
  } freer;
  freer.Form = &Form;
  Manager->OnClickItem = TdxBarClickItemEvent::Bind<&TClickFreer::Clicked>(&freer);
  const TPoint at = ScreenCenter(bar, 1);
  TLifetimeFaults faults;
  {
    TFreedMemoryKept kept;
    Click(at);
    PumpQueuedMessages();
  }
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(TLifetimeFaults::Count, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

// A list or container item's OnGetData, run as its links are put in place
// (its own menu opened from a toolbar, or its lines standing in a sub item's
// menu), frees the item or the whole form: the placing stops there, a menu
// shows what is left, and nothing freed is read or written.
TEST_F(TBarLifetimeTest, AnOnGetDataThatFreesItsItemOrTheFormEndsThePlacing) {
  struct TGetDataFreer : TObject {
    TBarWindowForm** Form = nullptr;
    bool FreesForm = false;
    int Calls = 0;
    void GetData(TObject* ASender) {
      ++Calls;
      if (FreesForm)
        TObject::Free(std::exchange(*Form, nullptr));
      else
        TObject::Free(ASender);
    }
  };
  const struct {
    const char* name;
    bool list;
    bool inSubMenu;
    bool freesForm;
  } cases[] = {
      {"a list on a toolbar, the list", true, false, false},
      {"a list on a toolbar, the form", true, false, true},
      {"a list in a menu, the list", true, true, false},
      {"a list in a menu, the form", true, true, true},
      {"a container on a toolbar, the container", false, false, false},
      {"a container on a toolbar, the form", false, false, true},
      {"a container in a menu, the container", false, true, false},
      {"a container in a menu, the form", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Form) TBarWindowTest::SetUp();
    TdxBar* bar = AddToolbar({L"订单查询"});
    TCustomdxBarContainerItem* container = nullptr;
    if (c.list) {
      auto* list = static_cast<TdxBarListItem*>(Manager->AddItem(TdxBarListItem::StaticClass()));
      for (const wchar_t* line : {L"柜体.dwg", L"-", L"门板.dwg"}) list->Items()->Add(line);
      container = list;
    } else {
      container = static_cast<TCustomdxBarContainerItem*>(Manager->AddItem(TdxBarContainerItem::StaticClass()));
      container->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"保存");
    }
    container->SetCaption(L"最近");
    TdxBarSubItem* file = nullptr;
    if (c.inSubMenu) {
      file = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
      file->SetCaption(L"文件");
      file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"打开");
      file->ItemLinks()->Add(container);
      bar->ItemLinks()->Add(file);
    } else {
      bar->ItemLinks()->Add(container);
    }
    PumpQueuedMessages();
    TGetDataFreer freer;
    freer.Form = &Form;
    freer.FreesForm = c.freesForm;
    container->OnGetData = TNotifyEvent::Bind<&TGetDataFreer::GetData>(&freer);
    TObjectWatch containerAlive(container);
    const TPoint at = ScreenCenter(bar, 1);
    TLifetimeFaults faults;
    {
      TFreedMemoryKept kept;
      Click(at);
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(TLifetimeFaults::Count, 0);
    EXPECT_FALSE(containerAlive.Alive());
    EXPECT_EQ(Form == nullptr, c.freesForm);
    if (c.freesForm) continue;
    EXPECT_EQ(GetCapture(), nullptr);
    if (c.inSubMenu) {
      // The sub item's menu stays open with the entry it has left.
      ASSERT_EQ(file->ItemLinks()->Count(), 1);
      auto* menu = dynamic_cast<TdxBarSubMenuControl*>(file->ItemLinks()->BarControl());
      ASSERT_NE(menu, nullptr);
      EXPECT_TRUE(IsWindowVisible(menu->WindowHandle()));
      EXPECT_EQ(file->ItemLinks()->Items(0)->Caption(), L"打开");
      Manager->HideAll();
    } else {
      // Nothing opened: the toolbar keeps its other link.
      EXPECT_EQ(bar->ItemLinks()->Count(), 1);
      Manager->HideAll();
    }
    PumpQueuedMessages();
    TObject::Free(bar);
    PumpQueuedMessages();
  }
}

// Two lists stand in a sub item's menu; the upper one's OnGetData, run after
// the lower one's lines were put in place, frees the lower list: its lines
// leave the menu with it, and closing the menu takes back only what is left.
TEST_F(TBarLifetimeTest, AnOnGetDataThatFreesAListAlreadyInPlaceTakesItsLinesAway) {
  TdxBar* bar = AddToolbar({L"订单查询"});
  auto* file = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  file->SetCaption(L"文件");
  file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"打开");
  TdxBarListItem* lists[2] = {};
  for (TdxBarListItem*& list : lists) {
    list = static_cast<TdxBarListItem*>(Manager->AddItem(TdxBarListItem::StaticClass()));
    file->ItemLinks()->Add(list);
  }
  lists[0]->Items()->Add(L"柜体.dwg");
  lists[1]->Items()->Add(L"门板.dwg");
  lists[1]->Items()->Add(L"抽屉.dwg");
  bar->ItemLinks()->Add(file);
  PumpQueuedMessages();
  struct TOtherFreer : TObject {
    TdxBarListItem* Other = nullptr;
    void GetData(TObject*) { TObject::Free(std::exchange(Other, nullptr)); }
  } freer;
  freer.Other = lists[1];
  lists[0]->OnGetData = TNotifyEvent::Bind<&TOtherFreer::GetData>(&freer);
  TLifetimeFaults faults;
  {
    TFreedMemoryKept kept;
    Click(ScreenCenter(bar, 1));
    PumpQueuedMessages();
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(file->ItemLinks()->BarControl());
    ASSERT_NE(menu, nullptr);
    std::vector<String> shown;
    for (int i = 0; i < file->ItemLinks()->Count(); ++i) shown.push_back(file->ItemLinks()->Items(i)->Caption());
    EXPECT_EQ(shown, (std::vector<String>{L"打开", L"&1 柜体.dwg"}));
    Manager->HideAll();
    PumpQueuedMessages();
  }
  EXPECT_EQ(freer.Other, nullptr);
  EXPECT_EQ(TLifetimeFaults::Count, 0);
  std::vector<String> kept;
  for (int i = 0; i < file->ItemLinks()->Count(); ++i) kept.push_back(file->ItemLinks()->Items(i)->Caption());
  EXPECT_EQ(kept, (std::vector<String>{L"打开", L""}));
  EXPECT_EQ(file->ItemLinks()->Items(1)->Item(), lists[0]);
}

// A handler that runs while something of the bars is being freed (a
// toolbar's or an item's OnDestroy, the manager's OnItemLinkDelete, or its
// OnBarVisibleChange for a toolbar hidden as its dock goes) frees the
// form, the manager, the link's item or its toolbar: freed again while it goes
// itself, the object is freed once; freed while only a part of it goes, it
// goes once that part has gone.
// Nothing freed is read or written, and nothing is freed twice.
TEST_F(TBarLifetimeTest, AHandlerRunDuringAFreeThatFreesWhatHoldsThePartGoingFreesItOnce) {
  enum TGoing { gForm, gToolbar, gItem, gLink, gManager, gDock };
  enum THandler { hToolbarDestroy, hItemDestroy, hLinkDelete, hVisibleChange };
  enum TFreed { fForm, fManager, fToolbar, fItem };
  const struct {
    const char* name;
    TGoing going;
    THandler handler;
    TFreed freed = fForm;
  } cases[] = {
      {"the form going, a toolbar's OnDestroy", gForm, hToolbarDestroy},
      {"the form going, an item's OnDestroy", gForm, hItemDestroy},
      {"a toolbar going, its OnDestroy", gToolbar, hToolbarDestroy},
      {"a toolbar going, OnItemLinkDelete for its link", gToolbar, hLinkDelete},
      {"an item going, its OnDestroy", gItem, hItemDestroy},
      {"an item going, OnItemLinkDelete for its link", gItem, hLinkDelete},
      {"a link going, OnItemLinkDelete", gLink, hLinkDelete},
      {"the manager going, a toolbar's OnDestroy", gManager, hToolbarDestroy},
      {"a dock of the form going, OnBarVisibleChange for its toolbar", gDock, hVisibleChange},
      {"a toolbar going, its OnDestroy freeing the manager", gToolbar, hToolbarDestroy, fManager},
      {"a link going, OnItemLinkDelete freeing its item", gLink, hLinkDelete, fItem},
      {"a link going, OnItemLinkDelete freeing its toolbar", gLink, hLinkDelete, fToolbar},
  };
  struct TPartFreer : TObject {
    TObject* Target = nullptr;
    int Calls = 0;
    void Free() {
      if (++Calls == 1) TObject::Free(Target);
    }
    void Destroyed(TObject*) { Free(); }
    void LinkDeleted(TdxBarManager*, TdxBarItemLink*) { Free(); }
    void VisibleChanged(TdxBarManager*, TdxBar*) { Free(); }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Form) TBarWindowTest::SetUp();
    TdxBar* bar = AddToolbar({L"订单查询", L"材料库"});
    AddToolbar({L"五金件"}, dsNone);
    TdxBarItemLink* link = bar->ItemLinks()->Items(1);
    TdxBarItem* item = link->Item();
    TdxBarDockControl* dock = nullptr;
    if (c.going == gDock) {
      dock = Make<TdxBarDockControl>(Form);
      dock->SetParent(Form);
      dock->SetAlign(dalBottom);
      dock->SetBarManager(Manager);
      bar->SetDockControl(dock);
    }
    PumpQueuedMessages();
    TPartFreer freer;
    freer.Target = c.freed == fForm      ? static_cast<TObject*>(Form)
                   : c.freed == fManager ? static_cast<TObject*>(Manager)
                   : c.freed == fToolbar ? static_cast<TObject*>(bar)
                                         : static_cast<TObject*>(item);
    if (c.handler == hToolbarDestroy) bar->OnDestroy = TNotifyEvent::Bind<&TPartFreer::Destroyed>(&freer);
    if (c.handler == hItemDestroy) item->OnDestroy = TNotifyEvent::Bind<&TPartFreer::Destroyed>(&freer);
    if (c.handler == hLinkDelete)
      Manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TPartFreer::LinkDeleted>(&freer);
    if (c.handler == hVisibleChange) Manager->OnBarVisibleChange = TdxBarEvent::Bind<&TPartFreer::VisibleChanged>(&freer);
    TObject* going = c.going == gForm      ? static_cast<TObject*>(Form)
                     : c.going == gToolbar ? static_cast<TObject*>(bar)
                     : c.going == gItem    ? static_cast<TObject*>(item)
                     : c.going == gLink    ? static_cast<TObject*>(link)
                     : c.going == gDock    ? static_cast<TObject*>(dock)
                                           : static_cast<TObject*>(Manager);
    TObjectWatch targetAlive(freer.Target);
    TLifetimeFaults faults;
    {
      TFreedMemoryKept kept;
      TObject::Free(going);
      PumpQueuedMessages();
      if (c.freed != fForm) TObject::Free(Form);
    }
    // A toolbar's links go one by one: each is reported while the form waits.
    EXPECT_GE(freer.Calls, 1);
    EXPECT_FALSE(targetAlive.Alive());
    EXPECT_EQ(TLifetimeFaults::Count, 0);
    Form = nullptr;
  }
}

// A menu's side band is drawn by its OnPaintBar, inside the menu window's
// paint. A handler there that frees the menu, its form or manager, or (for
// a menu opened from another one) the sub item or an entry of the menu it
// opened from, closes the menu: its window goes once the paint ends, and
// must not ask the links, owner or parent menu that went meanwhile.
TEST_F(TBarLifetimeTest, AnOnPaintBarThatFreesTheMenuOrWhatHoldsItClosesTheMenuCleanly) {
  enum TWhat { Sender, TheForm, TheManager, OuterSubItem, OuterEntry };
  const struct {
    const char* what;
    bool nested;   // the band of a menu opened from the toolbar's sub item's menu
    TWhat frees;
  } cases[] = {
      {"popup menu, frees itself", false, Sender},
      {"popup menu, frees the form", false, TheForm},
      {"popup menu, frees the manager", false, TheManager},
      {"inner sub item, frees itself", true, Sender},
      {"inner sub item, frees the form", true, TheForm},
      {"inner sub item, frees the sub item it was opened from", true, OuterSubItem},
      {"inner sub item, frees an entry of the menu it was opened from", true, OuterEntry},
  };
  struct TFreer : TObject {
    std::vector<TObject*> Targets;   // the first that is still there goes
    TObject* Target = nullptr;
    TObjectWatch TargetAlive;
    int Calls = 0;
    void Paint(TObject*, TcxCanvas*, const TRect&) {
      ++Calls;
      if (TargetAlive.Alive()) TObject::Free(Target);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Form) SetUp();
    TFreer freer;
    ActivateForm();
    if (!c.nested) {
      auto* menu = Make<TdxBarPopupMenu>(Form);
      AddEntry(menu, L"打开");
      menu->SetBarSize(20);
      menu->OnPaintBar = TdxBarPaintSubMenuBarEvent::Bind<&TFreer::Paint>(&freer);
      freer.Target = c.frees == Sender ? static_cast<TObject*>(menu) : c.frees == TheForm ? static_cast<TObject*>(Form) : Manager;
      freer.TargetAlive.Reset(freer.Target);
      TLifetimeFaults faults;
      {
        TFreedMemoryKept kept;
        const TPoint at = Form->ClientToScreen(TPoint(100, 100));
        menu->PopupEx(at.X, at.Y, 0, 0, false, nullptr, false);
        PumpQueuedMessages();
      }
      EXPECT_GE(freer.Calls, 1);
      EXPECT_FALSE(freer.TargetAlive.Alive());
      EXPECT_EQ(TLifetimeFaults::Count, 0);
    } else {
      TdxBar* bar = AddToolbar({});
      auto* outer = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
      outer->SetCaption(L"文件");
      bar->ItemLinks()->Add(outer);
      auto* inner = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
      inner->SetCaption(L"最近");
      inner->SetBarSize(20);
      outer->ItemLinks()->Add(inner);
      TdxBarButton* deep = Manager->AddButton();
      deep->SetCaption(L"订单");
      inner->ItemLinks()->Add(deep);
      TdxBarButton* entry = Manager->AddButton();
      entry->SetCaption(L"退出系统");
      outer->ItemLinks()->Add(entry);
      PumpQueuedMessages();
      inner->OnPaintBar = TdxBarPaintSubMenuBarEvent::Bind<&TFreer::Paint>(&freer);
      switch (c.frees) {
        case Sender: freer.Target = inner; break;
        case TheForm: freer.Target = Form; break;
        case TheManager: freer.Target = Manager; break;
        case OuterSubItem: freer.Target = outer; break;
        case OuterEntry: freer.Target = entry; break;
      }
      freer.TargetAlive.Reset(freer.Target);
      TObjectWatch formAlive(Form);
      TLifetimeFaults faults;
      {
        TFreedMemoryKept kept;
        // The sub item's menu opens with its first entry selected; Right opens the inner one.
        Click(ScreenCenter(bar, 0));
        PumpQueuedMessages();
        cxtest::SendInputs(KeysThenMarker({{VK_DOWN, false}, {VK_DOWN, true}, {VK_RIGHT, false}, {VK_RIGHT, true}}, false));
        ASSERT_TRUE(PumpUntil([&] { return freer.Calls > 0; }));
        PumpQueuedMessages();
        if (formAlive.Alive()) cxtest::SendInputs(KeysThenMarker({{VK_ESCAPE, false}, {VK_ESCAPE, true}, {VK_ESCAPE, false}, {VK_ESCAPE, true}}, false));
        PumpQueuedMessages();
      }
      EXPECT_GE(freer.Calls, 1);
      EXPECT_FALSE(freer.TargetAlive.Alive());
      EXPECT_EQ(TLifetimeFaults::Count, 0);
    }
    if (c.frees == TheForm) Form = nullptr;
    EXPECT_EQ(dxBarActiveBarControl(), nullptr);
    if (Form) {
      TObject::Free(std::exchange(Form, nullptr));
      Manager = nullptr;
    }
  }
}

// An item's OnDestroy frees what the item points at: a button's drop-down menu
// (closed or open), its action, its style; a combo's toolbar while its list is
// down. The item is told, and the links it drops next read nothing that went.
TEST_F(TBarLifetimeTest, AnOnDestroyThatFreesWhatTheItemPointsAtEndsTheItemsFree) {
  const char* names[] = {"drop-down menu", "drop-down menu, open", "action", "style", "combo list down, toolbar"};
  for (int c = 0; c < 5; ++c) {
    SCOPED_TRACE(names[c]);
    THeapGuard guard;
    if (Form) TBarWindowTest::TearDown();
    Form = nullptr;
    TBarWindowTest::SetUp();
    TdxBar* bar = AddToolbar({L"订单查询"});
    TdxBarItem* item = nullptr;
    TComponent* victim = nullptr;
    if (c <= 3) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(L"导出");
      auto* menu = Make<TdxBarPopupMenu>(Form);
      menu->SetBarManager(Manager);
      AddEntry(menu, L"表格");
      button->SetButtonStyle(bsDropDown);
      button->SetDropDownMenu(menu);
      item = button;
      victim = menu;
      if (c == 2) {
        auto* action = Make<TAction>(Form);
        action->SetCaption(L"导出");
        button->SetAction(action);
        victim = action;
      }
      if (c == 3) {
        auto* style = Make<TcxStyle>(Form);
        style->Font()->SetSize(14);
        style->SetAssignedValues(TcxStyleValues{svFont});
        button->SetStyle(style);
        victim = style;
      }
    } else {
      auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
      for (const wchar_t* line : {L"颗粒板", L"多层板"}) combo->Items()->Add(line);
      item = combo;
      victim = bar;
    }
    bar->ItemLinks()->Add(item);
    PumpQueuedMessages();
    if (c == 1) {
      const TRect r = bar->ItemLinks()->Items(1)->ItemRect();
      TPoint p = ControlOf(bar)->ClientToScreen(TPoint(r.Right - 4, (r.Top + r.Bottom) / 2));
      Click(p);
      PumpQueuedMessages();
    }
    if (c == 4) {
      ActivateForm();
      Click(ScreenCenter(bar, 1));
      TypeKeys({{VK_F4, false}, {VK_F4, true}});
      PumpQueuedMessages();
    }
    struct TV : TObject {
      TComponent* V = nullptr;
      void Go(TObject*) { TObject::Free(std::exchange(V, nullptr)); }
    } v;
    v.V = victim;
    item->OnDestroy = TNotifyEvent::Bind<&TV::Go>(&v);
    TLifetimeFaults faults;
    TObject::Free(item);
    PumpQueuedMessages();
    if (Form) {
      Form->Repaint();
      PumpQueuedMessages();
    }
    EXPECT_EQ(v.V, nullptr);
    EXPECT_EQ(TLifetimeFaults::Count, 0);
  }
}

// A button's OnClick, run by its accelerator (Alt+letter) or its shortcut as
// the user types them, frees the button, its toolbar or the whole form: the
// key ends there, nothing freed is touched, and the next key works.
TEST_F(TBarLifetimeTest, AKeyWhoseClickFreesTheItemTheToolbarOrTheFormEndsTheKey) {
  enum class TWhat { Item, Toolbar, Form };
  struct TCase {
    const char* Name;
    std::vector<std::pair<WORD, bool>> Keys;
    TWhat What;
  };
  using TKeys = std::vector<std::pair<WORD, bool>>;
  const TKeys kAltK = {{VK_MENU, false}, {'K', false}, {'K', true}, {VK_MENU, true}};
  const TKeys kCtrlK = {{VK_CONTROL, false}, {'K', false}, {'K', true}, {VK_CONTROL, true}};
  // Alt alone selects the toolbar's first button; Enter clicks it.
  const TKeys kAltThenEnter = {{VK_MENU, false}, {VK_MENU, true}, {VK_RETURN, false}, {VK_RETURN, true}};
  const TCase cases[] = {
      {"Alt+letter frees the item", kAltK, TWhat::Item},
      {"Alt+letter frees the toolbar", kAltK, TWhat::Toolbar},
      {"Alt+letter frees the form", kAltK, TWhat::Form},
      {"a shortcut frees the item", kCtrlK, TWhat::Item},
      {"a shortcut frees the toolbar", kCtrlK, TWhat::Toolbar},
      {"a shortcut frees the form", kCtrlK, TWhat::Form},
      {"Enter in menu mode frees the item", kAltThenEnter, TWhat::Item},
      {"Enter in menu mode frees the toolbar", kAltThenEnter, TWhat::Toolbar},
      {"Enter in menu mode frees the form", kAltThenEnter, TWhat::Form},
  };
  struct TFreer : TObject {
    std::function<void()> Free;
    int Clicks = 0;
    void Click(TObject*) {
      if (Clicks++ == 0) Free();
    }
  };
  bool first = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!first) {
      TObject::Free(std::exchange(Form, nullptr));
      SetUp();
    }
    first = false;
    TdxBar* bar = AddToolbar({L"材料库", L"订单查询"});
    TdxBarItem* item = bar->ItemLinks()->Items(0)->Item();
    item->SetCaption(L"材料库(&K)");
    item->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
    TFreer freer;
    freer.Free = [this, &bar, &item, what = c.What] {
      switch (what) {
        case TWhat::Item: TObject::Free(std::exchange(item, nullptr)); break;
        case TWhat::Toolbar: TObject::Free(std::exchange(bar, nullptr)); break;
        case TWhat::Form:
          TObject::Free(std::exchange(Form, nullptr));
          Manager = nullptr;
          break;
      }
    };
    item->OnClick = TNotifyEvent::Bind<&TFreer::Click>(&freer);
    PumpQueuedMessages();
    ActivateForm();
    TLifetimeFaults faults;
    {
      TFreedMemoryKept kept;
      PressKeysTillFormGoes(c.Keys);
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Clicks, 1);
    EXPECT_EQ(TLifetimeFaults::Count, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    if (!Form) SetUp();
  }
}
