// Handlers and nested loops that free what the bar windows hold: the item
// control being pressed, the form behind floating toolbars and open popup
// menus, an item whose click frees its form. Input goes the user's road (keys
// and the panel's right click through the system, presses as the bar windows
// receive them), and freed memory stays poisoned meanwhile, so a write to
// what went, or a call through it, fails the test.
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ActnList.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the access violations the test raises, also those a handler
// further up swallowed.
struct TLifetimeFaults {
  static inline LONG Count = 0;
  PVOID Handler;
  TLifetimeFaults() : Handler(AddVectoredExceptionHandler(1, &Counted)) { Count = 0; }
  ~TLifetimeFaults() { RemoveVectoredExceptionHandler(Handler); }
  TLifetimeFaults(const TLifetimeFaults&) = delete;
  TLifetimeFaults& operator=(const TLifetimeFaults&) = delete;
  static LONG WINAPI Counted(EXCEPTION_POINTERS* AInfo) {
    if (AInfo->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) InterlockedIncrement(&Count);
    return EXCEPTION_CONTINUE_SEARCH;
  }
};

class TBarLifetimeTest : public TBarWindowTest {
 protected:
  void ActivateForm() { ASSERT_TRUE(cxtest::Activate(Form->Handle())); }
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
