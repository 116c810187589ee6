// The add commands of a design-time customization popup: what they offer,
// where the new item goes, and the program's link handlers that free the
// designed form while the commands are made or clicked.
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarControlEditors.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarRunTimeSelectionController.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/bars/customization/dxBarTestDesigner.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealMouse.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

class TEditorsDesignedForm : public TForm {
 public:
  TEditorsDesignedForm() : TForm(nullptr, 0) {}
  using TComponent::SetDesigning;
  using TComponent::SetInline;
};

// A designed form with a manager and a toolbar of Open and Save, shown.
class TControlEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDesigner = MakeOwned<TTestFormDesigner>();
    Form = Make<TEditorsDesignedForm>();
    FormAlive.Reset(Form);
    Form->SetBounds(40, 40, 560, 300);
    Manager = Make<TdxBarManager>(Form);
    Toolbar = Manager->AddToolBar();
    Toolbar->SetDockingStyle(dsTop);
    for (const wchar_t* caption : {L"Open", L"Save"}) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(caption);
      Toolbar->ItemLinks()->Add(button);
    }
    Toolbar->SetVisible(true);
    Form->SetDesigning(true);
    Form->Show();
    PumpQueuedMessages();
  }
  void TearDown() override {
    if (FormAlive) {
      Manager->OnItemLinkAdd = {};
      Manager->HideAll();
      PumpQueuedMessages();
      Form->SetDesigning(false);
      TObject::Free(Form);
    }
    PumpQueuedMessages();
    FDesigner.reset();
  }
  static TdxBarDesignController* Controller() {
    return dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
  }
  // The popup of the toolbar's second link, opened as a right click in the designer does.
  TdxBarSubMenuControl* OpenPopup() {
    TdxBarItemLink* save = Toolbar->ItemLinks()->Items(1);
    Controller()->SelectItem(static_cast<IdxBarSelectableItem*>(save), soExclusive);
    Controller()->ShowCustomizePopup(dynamic_cast<TCustomdxBarControl*>(Toolbar->Control()), save);
    PumpQueuedMessages();
    return FormAlive ? Controller()->CustomizationPopup() : nullptr;
  }
  static TdxBarItemLink* Entry(TdxBarItemLinks* ALinks, const String& ACaption) {
    for (int i = 0; ALinks && i < ALinks->Count(); ++i)
      if (ALinks->Items(i)->Item() && ALinks->Items(i)->Item()->Caption() == ACaption) return ALinks->Items(i);
    return nullptr;
  }
  // A click with the real mouse on a link of an open menu; ADone ends the wait
  // when the click frees what would tell that the input went through.
  static void Click(TdxBarSubMenuControl* AMenu, TdxBarItemLink* ALink, const std::function<bool()>& ADone = {}) {
    const TRect r = ALink->ItemRect();
    const TPoint p = AMenu->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(p), RealMouseButtonInput(MOUSEEVENTF_LEFTDOWN),
                               RealMouseButtonInput(MOUSEEVENTF_LEFTUP)},
                              ADone));
    PumpQueuedMessages();
  }
  // Opens "Add &Item" with a click and answers its open menu.
  static TdxBarSubMenuControl* OpenAddItem(TdxBarSubMenuControl* APopup, TdxBarSubItem*& ASub) {
    TdxBarItemLink* entry = Entry(APopup->ItemLinks(), L"Add &Item");
    if (!entry) return nullptr;
    ASub = static_cast<TdxBarSubItem*>(entry->Item());
    Click(APopup, entry);
    IdxBarControl* control = ASub->ItemLinks()->BarControl();
    auto* menu = control ? dynamic_cast<TdxBarSubMenuControl*>(control->BarControlObject()) : nullptr;
    return menu && menu->HandleAllocated() && IsWindowVisible(menu->Handle()) ? menu : nullptr;
  }

  TEditorsDesignedForm* Form = nullptr;
  TObjectWatch FormAlive;
  TdxBarManager* Manager = nullptr;
  TdxBar* Toolbar = nullptr;

 private:
  Owned<TTestFormDesigner> FDesigner;
};

}  // namespace

// A frame embedded in another form at design time may not be edited there:
// its add commands are disabled and "Add &Item" lists nothing.
TEST_F(TControlEditorsTest, AddCommandsAreOfferedOnlyWhereTheDesignerMayEdit) {
  for (bool embedded : {false, true}) {
    SCOPED_TRACE(embedded ? "an embedded frame" : "a form of its own");
    Form->SetInline(embedded);
    TdxBarSubMenuControl* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    for (const wchar_t* caption : {L"Add &SubItem", L"Add &Button", L"Add L&argeButton", L"Add &Item"}) {
      TdxBarItemLink* entry = Entry(popup->ItemLinks(), caption);
      ASSERT_NE(entry, nullptr) << testing::PrintToString(String(caption));
      EXPECT_EQ(entry->Item()->Enabled(), !embedded) << testing::PrintToString(String(caption));
    }
    auto* addItem = static_cast<TdxBarSubItem*>(Entry(popup->ItemLinks(), L"Add &Item")->Item());
    EXPECT_EQ(addItem->ItemLinks()->Count() == 0, embedded);
    Manager->HideAll();
    PumpQueuedMessages();
  }
  Form->SetInline(false);
}

// A new item belongs to the category "Default" wherever it stands among the
// categories; without one, to the first.
TEST_F(TControlEditorsTest, AnAddedItemBelongsToTheDefaultCategoryElseToTheFirst) {
  struct TCase {
    std::vector<String> Categories;
    int Expected;
  } cases[] = {{{L"File", L"Default"}, 1}, {{L"File", L"Edit"}, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Categories));
    Manager->Categories()->Clear();
    for (const String& name : c.Categories) Manager->Categories()->Add(name);
    TdxBarSubMenuControl* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    TdxBarSubItem* sub = nullptr;
    TdxBarSubMenuControl* menu = OpenAddItem(popup, sub);
    ASSERT_NE(menu, nullptr);
    TdxBarItemLink* large = Entry(sub->ItemLinks(), L"TdxBarLargeButton");
    ASSERT_NE(large, nullptr);
    Click(menu, large);
    ASSERT_EQ(Toolbar->ItemLinks()->Count(), 3);
    TdxBarItem* added = Toolbar->ItemLinks()->Items(2)->Item();
    EXPECT_NE(dynamic_cast<TdxBarLargeButton*>(added), nullptr);
    EXPECT_EQ(added->Category(), c.Expected);
    EXPECT_EQ(Controller()->LastSelectedItem(), static_cast<IdxBarSelectableItem*>(Toolbar->ItemLinks()->Items(2)));
    TObject::Free(added);
    Manager->HideAll();
    PumpQueuedMessages();
  }
}

namespace {

struct TEditorsFreer : TObject {
  TObject* Form = nullptr;
  int FreeAt = 0, Calls = 0;
  void Added(TdxBarManager*, TdxBarItemLink*) {
    if (++Calls == FreeAt) TObject::Free(std::exchange(Form, nullptr));
  }
};

}  // namespace

// The program's OnItemLinkAdd frees the designed form while the add commands
// are made (the first of them, "Add &Item", one of its class entries) or as a
// command adds its item: what follows reads nothing of the form.
TEST_F(TControlEditorsTest, AnOnItemLinkAddThatFreesTheFormEndsTheAddCommands) {
  enum TRoad { rBuild, rAddItemClick };
  const struct {
    const char* Name;
    TRoad Road;
    int FreeAt;
  } cases[] = {
      {"the first command", rBuild, 1},
      {"Add Item", rBuild, 4},
      {"Add Item's first class", rBuild, 5},
      {"Add Item's third class", rBuild, 7},
      {"Add Item > TdxBarLargeButton clicked", rAddItemClick, 1},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!std::exchange(first, false)) {
      TearDown();
      SetUp();
    }
    THeapGuard guard;
    TNamedCase name(std::string("add commands, ") + c.Name);
    TEditorsFreer freer;
    freer.Form = Form;
    freer.FreeAt = c.FreeAt;
    const TdxBarItemLinkEvent handler = TdxBarItemLinkEvent::Bind<&TEditorsFreer::Added>(&freer);
    if (c.Road == rBuild) {
      Manager->OnItemLinkAdd = handler;
      EXPECT_EQ(OpenPopup(), nullptr);
    } else {
      TdxBarSubMenuControl* popup = OpenPopup();
      ASSERT_NE(popup, nullptr);
      TdxBarSubItem* sub = nullptr;
      TdxBarSubMenuControl* menu = OpenAddItem(popup, sub);
      ASSERT_NE(menu, nullptr);
      TdxBarItemLink* large = Entry(sub->ItemLinks(), L"TdxBarLargeButton");
      ASSERT_NE(large, nullptr);
      Manager->OnItemLinkAdd = handler;
      Click(menu, large, [this] { return !FormAlive; });
    }
    PumpQueuedMessages();
    EXPECT_EQ(freer.Calls, c.FreeAt);
    EXPECT_FALSE(FormAlive);
  }
}
