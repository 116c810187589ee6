// A popup menu closed while the menu of one of its sub items is still open:
// the sub-menu closes first, and the sub item's OnCloseUp frees the popup
// menu, the manager or the form. The closing of the popup menu's own window
// ends there, whatever closed it.
#include "tests/bars/controls/dxBarControlsTestSupport.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/AccessViolations.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using TClosingFaults = cxtest::TAccessViolationCount;

struct TCloseUpFreer : TObject {
  std::function<void()> Action;
  int Calls = 0;
  void Notify(TObject*) {
    if (Calls++ == 0 && Action) Action();
  }
};

TPoint Centre(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

}  // namespace

TEST_F(TBarWindowTest, ASubItemsCloseUpThatFreesItsPopupMenuEndsTheMenusClosing) {
  enum TClose { FromCode, ClickAway, ClickOnAnotherEntry };
  enum TFreed { PopupMenu, TheManager, TheForm };
  const char* closeNames[] = {"hidden from code", "a click away", "a click on another entry"};
  const char* freedNames[] = {"the popup menu", "the manager", "the form"};
  for (TClose close : {FromCode, ClickAway, ClickOnAnotherEntry})
    for (TFreed freed : {PopupMenu, TheManager, TheForm}) {
      SCOPED_TRACE(closeNames[close]);
      SCOPED_TRACE(freedNames[freed]);
      THeapGuard guard;
      if (Form) TearDown();
      Form = nullptr;
      SetUp();
      auto* menu = Make<TdxBarPopupMenu>(Form);
      menu->SetBarManager(Manager);
      AddEntry(menu, L"新建(&N)");
      TdxBarSubItem* sub = Manager->AddSubItem();
      sub->SetCaption(L"导出(&E)");
      menu->ItemLinks()->Add(sub);
      TdxBarButton* inner = Manager->AddButton();
      inner->SetCaption(L"图纸(&D)");
      sub->ItemLinks()->Add(inner);
      Form->Show();
      ASSERT_TRUE(cxtest::Activate(Form->Handle()));
      TCloseUpFreer freer;
      freer.Action = [&] {
        switch (freed) {
          case PopupMenu: TObject::Free(std::exchange(menu, nullptr)); break;
          case TheManager:   // its popup menus go with it
            TObject::Free(std::exchange(Manager, nullptr));
            menu = nullptr;
            break;
          case TheForm:
            TObject::Free(std::exchange(Form, nullptr));
            Manager = nullptr;
            menu = nullptr;
            break;
        }
      };
      sub->OnCloseUp = TNotifyEvent::Bind<&TCloseUpFreer::Notify>(&freer);
      TdxBarSubMenuControl* window = ShowPopup(menu, 200, 150);
      ASSERT_NE(window, nullptr);
      TypeKey(VK_DOWN);
      TypeKey(VK_DOWN);
      TypeKey(VK_RIGHT);
      ASSERT_NE(sub->ItemLinks()->BarControl(), nullptr) << "the sub item's menu is open";
      const TPoint entry = window->ClientToScreen(Centre(menu->ItemLinks()->Items(0)->ItemRect()));
      const TPoint away = Form->ClientToScreen(TPoint(5, Form->ClientHeight() - 5));
      TClosingFaults faults;
      {
        TFreedMemoryKept kept;
        switch (close) {
          case FromCode: window->Hide(); break;
          case ClickAway: Click(away); break;
          case ClickOnAnotherEntry: Click(entry); break;
        }
        PumpQueuedMessages();
      }
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_EQ(TClosingFaults::Count, 0);
      EXPECT_EQ(menu, nullptr);
      EXPECT_EQ(dxBarActiveBarControl(), nullptr);
    }
}

// Left in a sub-menu goes back to the menu that opened it at once, as Right
// opened it, and leaves the sub item selected there. Its OnCloseUp may free
// the popup menu or the manager meanwhile: the key ends there.
TEST_F(TBarWindowTest, LeftInASubMenuClosesItAtOnceAlsoWhenItsCloseUpFreesThePopupMenu) {
  enum TFreed { Nothing, PopupMenu, TheManager };
  const char* freedNames[] = {"nothing", "the popup menu", "the manager"};
  for (TFreed freed : {Nothing, PopupMenu, TheManager}) {
    SCOPED_TRACE(freedNames[freed]);
    THeapGuard guard;
    if (Form) TearDown();
    Form = nullptr;
    SetUp();
    auto* menu = Make<TdxBarPopupMenu>(Form);
    menu->SetBarManager(Manager);
    AddEntry(menu, L"新建(&N)");
    TdxBarSubItem* sub = Manager->AddSubItem();
    sub->SetCaption(L"导出(&E)");
    menu->ItemLinks()->Add(sub);
    sub->ItemLinks()->Add(Manager->AddButton());
    Form->Show();
    ASSERT_TRUE(cxtest::Activate(Form->Handle()));
    TCloseUpFreer freer;
    freer.Action = [&] {
      if (freed == PopupMenu) TObject::Free(std::exchange(menu, nullptr));
      if (freed == TheManager) {
        TObject::Free(std::exchange(Manager, nullptr));
        menu = nullptr;
      }
    };
    sub->OnCloseUp = TNotifyEvent::Bind<&TCloseUpFreer::Notify>(&freer);
    TdxBarSubMenuControl* window = ShowPopup(menu, 200, 150);
    ASSERT_NE(window, nullptr);
    TypeKey(VK_DOWN);
    TypeKey(VK_DOWN);
    TypeKey(VK_RIGHT);
    ASSERT_NE(sub->ItemLinks()->BarControl(), nullptr) << "the sub item's menu is open";
    auto* opener = dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->Items(1)->Control());
    TClosingFaults faults;
    {
      TFreedMemoryKept kept;
      TypeKey(VK_LEFT);
    }
    EXPECT_EQ(freer.Calls, 1) << "closed at once, not at a timer's tick";
    EXPECT_EQ(TClosingFaults::Count, 0);
    if (freed == Nothing) {
      EXPECT_EQ(sub->ItemLinks()->BarControl(), nullptr);
      EXPECT_EQ(window->ChildBar(), nullptr);
      EXPECT_EQ(window->SelectedControl(), opener);
      window->Hide();
    } else {
      EXPECT_EQ(menu, nullptr);
    }
    PumpQueuedMessages();
  }
}

// The accelerator of a rarely used entry that the menu hides expands the menu
// first; showing again runs the popup menu's OnPopup, which may free that
// entry's item or its link. The accelerator then has nothing to activate.
TEST_F(TBarWindowTest, AnAcceleratorThatExpandsTheMenuEndsWhenOnPopupFreesItsEntry) {
  enum TFreed { TheItem, TheLink };
  for (TFreed freed : {TheItem, TheLink}) {
    SCOPED_TRACE(freed == TheItem ? "the entry's item" : "the entry's link");
    THeapGuard guard;
    if (Form) TearDown();
    Form = nullptr;
    SetUp();
    Manager->SetMenusShowRecentItemsFirst(true);
    Manager->SetShowFullMenusAfterDelay(false);
    TdxBarSubMenuControl::SetMenusExpanded(false);
    auto* menu = Make<TdxBarPopupMenu>(Form);
    menu->SetBarManager(Manager);
    menu->SetUseRecentItems(true);
    AddEntry(menu, L"新建(&N)");
    AddEntry(menu, L"打开(&O)");
    TdxBarButton* rare = AddEntry(menu, L"导入(&I)");
    AddEntry(menu, L"保存(&S)");
    TdxBarItemLink* rareLink = menu->ItemLinks()->Items(2);
    rareLink->SetMostRecentlyUsed(false);
    Form->Show();
    ASSERT_TRUE(cxtest::Activate(Form->Handle()));
    TCloseUpFreer freer;
    freer.Action = [&] {
      if (freed == TheItem)
        TObject::Free(rare);
      else
        TObject::Free(rareLink);
    };
    TdxBarSubMenuControl* window = ShowPopup(menu, 200, 150);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->HasMark()) << "the rarely used entry is hidden";
    // Only the showing that the accelerator's expansion makes frees.
    menu->OnPopup = TNotifyEvent::Bind<&TCloseUpFreer::Notify>(&freer);
    TClosingFaults faults;
    {
      TFreedMemoryKept kept;
      TypeKey('I');
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(TClosingFaults::Count, 0);
    ASSERT_EQ(WindowOf(menu), window) << "the menu stays open, expanded";
    EXPECT_FALSE(window->HasMark());
    window->Hide();
    PumpQueuedMessages();
    TdxBarSubMenuControl::SetMenusExpanded(false);
  }
}

// A sub item's OnCloseUp that raises while its popup menu closes: the
// exception reaches the caller, and the menu, left open, still closes the
// next time it is asked to.
TEST_F(TBarWindowTest, ASubItemsCloseUpThatRaisesLeavesItsPopupMenuAbleToClose) {
  auto* menu = Make<TdxBarPopupMenu>(Form);
  menu->SetBarManager(Manager);
  AddEntry(menu, L"新建(&N)");
  TdxBarSubItem* sub = Manager->AddSubItem();
  sub->SetCaption(L"导出(&E)");
  menu->ItemLinks()->Add(sub);
  sub->ItemLinks()->Add(Manager->AddButton());
  Form->Show();
  ASSERT_TRUE(cxtest::Activate(Form->Handle()));
  TCloseUpFreer raiser;
  raiser.Action = [] { throw Exception(L"close-up failed"); };
  sub->OnCloseUp = TNotifyEvent::Bind<&TCloseUpFreer::Notify>(&raiser);
  TdxBarSubMenuControl* window = ShowPopup(menu, 200, 150);
  ASSERT_NE(window, nullptr);
  TypeKey(VK_DOWN);
  TypeKey(VK_DOWN);
  TypeKey(VK_RIGHT);
  ASSERT_NE(sub->ItemLinks()->BarControl(), nullptr) << "the sub item's menu is open";
  EXPECT_THROW(window->Hide(), Exception);
  EXPECT_EQ(raiser.Calls, 1);
  if (IdxBarControl* left = menu->SubMenuControl()) {
    ASSERT_EQ(left->BarControlObject(), static_cast<TObject*>(window));
    window->Hide();
  }
  PumpQueuedMessages();
  EXPECT_EQ(menu->SubMenuControl(), nullptr);
  EXPECT_FALSE(menu->IsPopupVisible());
  EXPECT_EQ(dxBarActiveBarControl(), nullptr);
}

// The same for a menu of the bar's own making (the customizing popup's kind),
// which frees itself as it closes: cut short by a raising handler, it closes
// and goes when asked again.
TEST_F(TBarWindowTest, ASubItemsCloseUpThatRaisesLeavesAnInternalMenuAbleToClose) {
  Form->Show();
  ASSERT_TRUE(cxtest::Activate(Form->Handle()));
  auto* menu = Make<TdxBarInternalSubMenuControl>(Manager);
  TdxBarButton* first = Manager->AddButton();
  first->SetCaption(L"新建(&N)");
  menu->ItemLinks()->Add(first);
  TdxBarSubItem* sub = Manager->AddSubItem();
  sub->SetCaption(L"导出(&E)");
  menu->ItemLinks()->Add(sub);
  sub->ItemLinks()->Add(Manager->AddButton());
  TCloseUpFreer raiser;
  raiser.Action = [] { throw Exception(L"close-up failed"); };
  sub->OnCloseUp = TNotifyEvent::Bind<&TCloseUpFreer::Notify>(&raiser);
  menu->SetMenuOrigin(TPoint(200, 150));
  menu->SetShowAnimation(false);
  menu->Show();
  PumpQueuedMessages();
  TcxObjectLinkScope alive(menu);
  TypeKey(VK_DOWN);
  TypeKey(VK_DOWN);
  TypeKey(VK_RIGHT);
  ASSERT_NE(sub->ItemLinks()->BarControl(), nullptr) << "the sub item's menu is open";
  EXPECT_THROW(menu->Hide(), Exception);
  EXPECT_EQ(raiser.Calls, 1);
  if (alive.Alive()) {
    EXPECT_TRUE(menu->HandleAllocated()) << "left open by the raise";
    menu->Hide();
  }
  PumpQueuedMessages();
  EXPECT_FALSE(alive.Alive()) << "the menu closed and went";
  EXPECT_EQ(dxBarActiveBarControl(), nullptr);
}
