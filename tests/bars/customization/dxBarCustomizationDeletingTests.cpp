// The design-time customization form deletes what its lists show: the
// all-commands list's Del, the commands list's Del and Clear, and it adds
// components to a group through a dialog of its own. Freeing an item runs its
// OnDestroy, and the dialog runs a modal loop: either may free the designed
// form, and its manager and the customization form with it, or the group the
// dialog is for. The form then stops at once and touches nothing that went
// (the guarded heap makes any such touch fault). The input is the user's.
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"

#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarAddGroupItemsEd.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// What goes while the form deletes, or while the group dialog is up.
enum TCustDeletingFree { cdfForm, cdfGroup, cdfListedItem };

// Frees what it is told to on its first call, from whichever handler it is bound to.
struct TCustDeletingHandler : TObject {
  std::function<void()> Frees;
  int Calls = 0;
  void Notify(TObject*) {
    if (++Calls == 1 && Frees) Frees();
  }
  void LinkEvent(TdxBarManager*, TdxBarItemLink*) { Notify(nullptr); }
};

// A design-mode form with the commands Open, Save and Print in one category
// and one group, its customization form open.
class TCustomizationDeletingTest : public ::testing::Test {
 public:
  void Free(TCustDeletingFree AWhat) {
    switch (AWhat) {
      case cdfForm:
        TObject::Free(std::exchange(Host, nullptr));
        Manager = nullptr;
        break;
      case cdfGroup:
        TObject::Free(Group);
        break;
      case cdfListedItem:
        TObject::Free(Buttons[1]);
        break;
    }
  }

 protected:
  void SetUp() override {
    OpenHeapGuard();
    SetCursorPos(0, 0);
    TListSyncDesigner::Current = &Designer;
    // A fresh case: the host's designer forgets what the last one freed.
    Designer.Selection.clear();
    Handler.Calls = 0;
    Handler.Frees = [this] { Free(cdfForm); };
    Host = Make<TListSyncDesignedForm>(nullptr);
    Host->SetBounds(40, 40, 560, 300);
    Manager = Make<TdxBarManager>(Host);
    Manager->Categories()->Add(L"File");
    for (const wchar_t* caption : {L"Open", L"Save", L"Print"}) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(caption);
      button->SetName(String(L"btn") + caption);
      Buttons.push_back(button);
    }
    Group = Manager->CreateGroup();
    Group->SetName(L"dxBarGroup1");
    Toolbar = Manager->AddToolBar();
    Toolbar->SetDockingStyle(dsTop);
    for (int i = 0; i < 2; ++i) Toolbar->ItemLinks()->Add(Buttons[i]);
    Toolbar->SetVisible(true);
    Host->Show();
    PumpQueuedMessages();
    dxBarShowCustomizationForm(Manager, true);
    Custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
    ASSERT_NE(Custom, nullptr);
    Custom->SetBounds(640, 360, Custom->Width(), Custom->Height());
    PumpQueuedMessages();
  }
  void TearDown() override {
    if (Host && dxBarGetCustomizationForm()) dxBarShowCustomizationForm(Manager, false);
    TObject::Free(Host);
    PumpQueuedMessages();
    TListSyncDesigner::Current = nullptr;
    EXPECT_EQ(CloseHeapGuard(), 0) << "block(s) written to after they were freed";
  }
  void ShowPage(TTabSheet* APage) {
    Custom->PageControl->SetActivePage(APage);
    PumpQueuedMessages();
  }
  // The first two rows selected as a user selects them: a click, a Ctrl+click.
  static void SelectFirstTwo(TListBox* AList) {
    ClickListRow(AList, 0);
    ClickListRow(AList, 1, true);
    ASSERT_TRUE(AList->GetSelected(0) && AList->GetSelected(1));
  }

  TListSyncDesigner Designer;
  TScopedHook<TdxBarDesignerLookup> Lookup{dxBarDesignerLookup(), &TListSyncDesigner::Lookup};
  TForm* Host = nullptr;
  TdxBarManager* Manager = nullptr;
  std::vector<TdxBarButton*> Buttons;
  TdxBarGroup* Group = nullptr;
  TdxBar* Toolbar = nullptr;
  TdxBarCustomizationForm* Custom = nullptr;
  // Frees the designed form.
  TCustDeletingHandler Handler;
};

int CustDeletingAnswerOk(HWND, const String&, const String&, UINT) { return IDOK; }

// Del typed into the list as a user types it; the keys go through even when
// the list and its form are gone before the key is up.
void CustDeletingDelInto(TListBox* AList) {
  FocusFormControl(AList);
  ASSERT_TRUE(TInputScript({[] { return KeyInputs({{WORD(VK_DELETE), false}, {WORD(VK_DELETE), true}}); }})
                  .Run(&ApplicationLoopStep));
}

// How a user deletes several items at once.
struct TCustDeleteCase {
  const char* Name;
  std::function<void(TdxBarCustomizationForm*)> Delete;
};

}  // namespace

// Two items deleted at once; the first one's OnDestroy frees the designed
// form. The deletion ends there: the second item went with the form, and so
// did the lists.
TEST_F(TCustomizationDeletingTest, AnItemWhoseOnDestroyFreesTheFormEndsTheDeletion) {
  const TCustDeleteCase cases[] = {
      {"the all-commands list's Del",
       [](TdxBarCustomizationForm* ACustom) {
         ACustom->PageControl->SetActivePage(ACustom->tsCommands);
         PumpQueuedMessages();
         SelectFirstTwo(ACustom->LAllCommands);
         CustDeletingDelInto(ACustom->LAllCommands);
       }},
      {"the commands list's Del",
       [](TdxBarCustomizationForm* ACustom) {
         ACustom->PageControl->SetActivePage(ACustom->tsItems);
         PumpQueuedMessages();
         ClickListRow(ACustom->lbCategories, 0);
         SelectFirstTwo(ACustom->lbItems);
         CustDeletingDelInto(ACustom->lbItems);
       }},
      {"the commands menu's Clear",
       [](TdxBarCustomizationForm* ACustom) {
         ACustom->PageControl->SetActivePage(ACustom->tsItems);
         PumpQueuedMessages();
         ClickListRow(ACustom->lbCategories, 0);
         // The question is answered OK by the platform's message box routine.
         const TMessageBoxFunction saved = SetMessageBoxFunction(&CustDeletingAnswerOk);
         PickFromModifyMenu(ACustom, ACustom->CommandsPopupMenu, ACustom->CommandsClear);
         SetMessageBoxFunction(saved);
       }},
  };
  bool first = true;
  for (const TCustDeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!std::exchange(first, false)) {
      TearDown();
      Buttons.clear();
      SetUp();
    }
    for (TdxBarButton* button : Buttons)
      button->OnDestroy = TNotifyEvent::Bind<&TCustDeletingHandler::Notify>(&Handler);
    c.Delete(Custom);
    EXPECT_GE(Handler.Calls, 1);
    EXPECT_EQ(Host, nullptr);
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  }
}

// The add-group-items dialog is up when the designed form, the group it
// adds to, or one of the items it lists goes (a timer of the program, say);
// then the user picks the first two items and presses OK.
TEST_F(TCustomizationDeletingTest, WhatTheGroupItemsDialogIsAboutFreedWhileItIsUp) {
  bool first = true;
  for (TCustDeletingFree what : {cdfForm, cdfGroup, cdfListedItem}) {
    SCOPED_TRACE(what == cdfForm ? "the form" : what == cdfGroup ? "the group" : "a listed item");
    if (!std::exchange(first, false)) {
      TearDown();
      Buttons.clear();
      SetUp();
    }
    ShowPage(Custom->tsGroups);
    ClickListRow(Custom->lbGroups, 0);
    ASSERT_TRUE(Custom->aAddGroupItem->Enabled());
    bool shown = false;
    TModalScript<TfrmAddGroupItems> script({[&](TfrmAddGroupItems* d) -> std::vector<INPUT> {
      shown = true;
      Free(what);
      // Whatever is left of the dialog paints once before the user goes on.
      if (d->HandleAllocated()) UpdateWindow(d->Handle());
      // A dialog that ended (its result given) takes no more input.
      if (d->ModalResult() != mrNone || !IsWindowVisible(d->Handle())) return {};
      return JoinInputs({ClickRowInputs(d->lbGroupItems, 1), ClickRowInputs(d->lbGroupItems, 2, true),
                         ClickControlInputs(d->btnOk)});
    }});
    TypeKeyInto(Custom->lbGroupItems, VK_INSERT);
    PumpQueuedMessages();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ShownDialog<TfrmAddGroupItems>(), nullptr);
    if (what == cdfForm) {
      EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
      continue;
    }
    ASSERT_EQ(dxBarGetCustomizationForm(), Custom);
    if (what == cdfGroup) {
      EXPECT_EQ(Manager->GroupCount(), 0);
      continue;
    }
    // The item that went left the list: the two rows picked are Open and Print.
    ASSERT_EQ(Group->Count(), 2);
    EXPECT_EQ(Group->Items(0), Buttons[0]);
    EXPECT_EQ(Group->Items(1), Buttons[2]);
  }
}

// Two roads of the design controller that run link handlers: Del typed into
// the designed form with both toolbar links selected (their items go with
// their links: the selection holds the items), where the first link that goes
// runs OnItemLinkDelete; and the "Add &Button" entry of a link's
// customization popup, whose new link runs OnItemLinkAdd. The handler frees
// the designed form; the deletion, or the adding, ends there.
TEST_F(TCustomizationDeletingTest, ALinkHandlerThatFreesTheFormEndsTheDesignControllersWork) {
  auto* controller = dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
  ASSERT_NE(controller, nullptr);
  bool first = true;
  for (bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "the Del key" : "Add Button");
    if (!std::exchange(first, false)) {
      TearDown();
      Buttons.clear();
      SetUp();
    }
    TdxBarItemLink* open = Toolbar->ItemLinks()->Items(0);
    TdxBarItemLink* save = Toolbar->ItemLinks()->Items(1);
    const TdxBarItemLinkEvent handler = TdxBarItemLinkEvent::Bind<&TCustDeletingHandler::LinkEvent>(&Handler);
    if (byKey) {
      // The host's designer selects both links, as a click and a Shift+click on them do.
      controller->SelectItem(static_cast<IdxBarSelectableItem*>(open), soExclusive);
      controller->SelectItem(static_cast<IdxBarSelectableItem*>(save), soAdd);
      FocusFormControl(Host);
      Manager->OnItemLinkDelete = handler;
      ASSERT_TRUE(TInputScript({[] { return KeyInputs({{WORD(VK_DELETE), false}, {WORD(VK_DELETE), true}}); }})
                      .Run(&ApplicationLoopStep));
    } else {
      controller->SelectItem(static_cast<IdxBarSelectableItem*>(save), soExclusive);
      auto* bar = dynamic_cast<TCustomdxBarControl*>(Toolbar->Control());
      ASSERT_NE(bar, nullptr);
      controller->ShowCustomizePopup(bar, save);
      TdxBarSubMenuControl* popup = controller->CustomizationPopup();
      ASSERT_NE(popup, nullptr);
      TdxBarItemLink* target = nullptr;
      for (int i = 0; i < popup->ItemLinks()->Count() && !target; ++i)
        if (popup->ItemLinks()->Items(i)->Item()->Caption() == L"Add &Button") target = popup->ItemLinks()->Items(i);
      ASSERT_NE(target, nullptr);
      // Bound once the popup is filled: its own entries are links too.
      Manager->OnItemLinkAdd = handler;
      const TRect r = target->ItemRect();
      const TPoint at = popup->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
      ASSERT_TRUE(TInputScript({[at] { return ClickInputs(POINT{at.X, at.Y}); }}).Run(&ApplicationLoopStep));
    }
    PumpQueuedMessages();
    EXPECT_GE(Handler.Calls, 1);
    EXPECT_EQ(Host, nullptr);
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  }
}

namespace {

// The run-time form customizing, its every object on pages of its own.
class TCustomizationHelpFreeingTest : public TCustomizationFormTest {
 protected:
  void SetUp() override {
    OpenHeapGuard();
    TCustomizationFormTest::SetUp();
    Manager->SetShowHelpButton(true);
    Manager->Customizing(true);
    ASSERT_NE(OpenForm(), nullptr);
    OpenForm()->SetBounds(640, 360, OpenForm()->Width(), OpenForm()->Height());
    PumpQueuedMessages();
  }
  void TearDown() override {
    TCustomizationFormTest::TearDown();
    EXPECT_EQ(CloseHeapGuard(), 0) << "block(s) written to after they were freed";
  }
  TCustDeletingHandler Handler;
};

}  // namespace

// The Help button's OnHelpButtonClick frees the customized form: the help
// ends there, without the help topic of the manager that went.
TEST_F(TCustomizationHelpFreeingTest, AnOnHelpButtonClickThatFreesTheFormEndsTheHelp) {
  Handler.Frees = [this] {
    TObject::Free(std::exchange(Form, nullptr));
    Manager = nullptr;
  };
  Manager->OnHelpButtonClick = TNotifyEvent::Bind<&TCustDeletingHandler::Notify>(&Handler);
  TdxBarCustomizationForm* custom = OpenForm();
  ASSERT_TRUE(custom->BHelp->Visible());
  ClickControl(custom->BHelp);
  EXPECT_EQ(Handler.Calls, 1);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
}

// A category deleted from the categories list (Del, the question answered
// OK) frees its items: the first one's OnDestroy frees the designed form, or
// another item of the category. The deletion passes over what went, and
// ends with the form.
TEST_F(TCustomizationDeletingTest, ACategoryDeletedWhoseItemsOnDestroyFrees) {
  bool first = true;
  for (TCustDeletingFree what : {cdfForm, cdfListedItem}) {
    SCOPED_TRACE(what == cdfForm ? "the form" : "another item of the category");
    if (!std::exchange(first, false)) {
      TearDown();
      Buttons.clear();
      SetUp();
    }
    Manager->Categories()->Add(L"Edit");
    const int categories = Manager->Categories()->Count();
    Handler.Frees = [this, what] { Free(what); };
    Buttons[0]->OnDestroy = TNotifyEvent::Bind<&TCustDeletingHandler::Notify>(&Handler);
    ShowPage(Custom->tsItems);
    ClickListRow(Custom->lbCategories, 0);
    const TMessageBoxFunction saved = SetMessageBoxFunction(&CustDeletingAnswerOk);
    CustDeletingDelInto(Custom->lbCategories);
    SetMessageBoxFunction(saved);
    PumpQueuedMessages();
    EXPECT_EQ(Handler.Calls, 1);
    if (what == cdfForm) {
      EXPECT_EQ(Host, nullptr);
      EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
      continue;
    }
    ASSERT_EQ(dxBarGetCustomizationForm(), Custom);
    EXPECT_EQ(Manager->ItemCount(), 0);
    EXPECT_EQ(Manager->Categories()->Count(), categories - 1);
  }
}
