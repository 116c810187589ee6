// The "Add &cxEditItem" command of a design-time customization popup: its
// entries, one per editor kind, and the program's link handlers that free the
// designed form while they are made.
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarRunTimeSelectionController.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSubItems.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/family/cxBarEditItem.h"
#include "tests/bars/customization/dxBarTestDesigner.h"
#include "platform/gui/Forms.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class TCxEditorDesignedForm : public TForm {
 public:
  TCxEditorDesignedForm() : TForm(nullptr, 0) {}
  using TComponent::SetDesigning;
};

// Counts the links added, notes the links each went into, and frees the form at one call.
struct TCxEditorLinkHandler : TObject {
  TObject* Form = nullptr;
  int FreeAt = 0, Calls = 0;
  std::vector<TdxBarItemLinks*> Into;
  void Added(TdxBarManager*, TdxBarItemLink* ALink) {
    ++Calls;
    Into.push_back(ALink->Owner());
    if (Calls == FreeAt) TObject::Free(std::exchange(Form, nullptr));
  }
};

struct TCxEditorScene {
  TCxEditorDesignedForm* Form = nullptr;
  TObjectWatch FormAlive;
  TdxBarManager* Manager = nullptr;
  TdxBar* Toolbar = nullptr;

  TCxEditorScene() {
    Form = Make<TCxEditorDesignedForm>();
    FormAlive.Reset(Form);
    Form->SetBounds(40, 40, 560, 300);
    Manager = Make<TdxBarManager>(Form);
    Toolbar = Manager->AddToolBar();
    Toolbar->SetDockingStyle(dsTop);
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(L"Open");
    Toolbar->ItemLinks()->Add(button);
    Toolbar->SetVisible(true);
    Form->SetDesigning(true);
    Form->Show();
    PumpQueuedMessages();
  }
  ~TCxEditorScene() {
    if (FormAlive) {
      Manager->OnItemLinkAdd = {};
      Manager->HideAll();
      PumpQueuedMessages();
      Form->SetDesigning(false);
      TObject::Free(Form);
    }
    PumpQueuedMessages();
  }
  // The popup of the toolbar's link, opened as a right click in the designer does.
  TdxBarSubMenuControl* OpenPopup() {
    auto* controller = dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
    TdxBarItemLink* link = Toolbar->ItemLinks()->Items(0);
    controller->SelectItem(static_cast<IdxBarSelectableItem*>(link), soExclusive);
    controller->ShowCustomizePopup(dynamic_cast<TCustomdxBarControl*>(Toolbar->Control()), link);
    PumpQueuedMessages();
    return FormAlive ? controller->CustomizationPopup() : nullptr;
  }
};

TdxBarSubItem* AddCxEditItemEntry(TdxBarSubMenuControl* APopup) {
  for (int i = 0; i < APopup->ItemLinks()->Count(); ++i)
    if (auto* sub = dynamic_cast<TdxBarSubItem*>(APopup->ItemLinks()->Items(i)->Item());
        sub && sub->Caption() == L"Add &cxEditItem")
      return sub;
  return nullptr;
}

}  // namespace

// "Add &cxEditItem" lists every registered editor kind; an OnItemLinkAdd that
// frees the designed form as one of these entries is made ends the filling.
TEST(cxBarEditItemControlEditor, AnOnItemLinkAddThatFreesTheFormWhileTheKindsAreListedEndsTheListing) {
  ASSERT_NE(dxBarDesignControllerSlot(), nullptr);
  auto designer = MakeOwned<TTestFormDesigner>();

  // Where the kinds' entries come among the links the popup adds.
  std::vector<int> kindCalls;
  {
    TCxEditorScene scene;
    TCxEditorLinkHandler counter;
    scene.Manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TCxEditorLinkHandler::Added>(&counter);
    TdxBarSubMenuControl* popup = scene.OpenPopup();
    ASSERT_NE(popup, nullptr);
    TdxBarSubItem* entry = AddCxEditItemEntry(popup);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ItemLinks()->Count(), cxEditPropertiesRegistry()->Count());
    for (size_t i = 0; i < counter.Into.size(); ++i)
      if (counter.Into[i] == entry->ItemLinks()) kindCalls.push_back(static_cast<int>(i) + 1);
  }
  ASSERT_GE(kindCalls.size(), 2u);

  for (int freeAt : {kindCalls.front(), kindCalls[1], kindCalls.back()}) {
    SCOPED_TRACE(freeAt);
    THeapGuard guard;
    TNamedCase name("Add cxEditItem, the form freed at link " + std::to_string(freeAt));
    TCxEditorScene scene;
    TCxEditorLinkHandler freer;
    freer.Form = scene.Form;
    freer.FreeAt = freeAt;
    scene.Manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TCxEditorLinkHandler::Added>(&freer);
    EXPECT_EQ(scene.OpenPopup(), nullptr);
    EXPECT_EQ(freer.Calls, freeAt);
    EXPECT_FALSE(scene.FormAlive);
  }
}
