// The design controller's internal popup items, its registries and the
// last selected object.
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarControlEditors.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarQuickCustomization.h"
#include "bars/customization/dxBarRunTimeSelectionController.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/customization/dxBarToolbarsPopup.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarSubItems.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarItemLinks.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/bars/controls/dxBarPaintDib.h"
#include "tests/bars/customization/dxBarTestDesigner.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealMouse.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

std::vector<String> DesignControllerCaptions(TdxBarItemLinks* ALinks) {
  std::vector<String> captions;
  for (int i = 0; i < ALinks->Count(); ++i) captions.push_back(ALinks->Items(i)->Item()->Caption());
  return captions;
}

struct TDesignControllerEmptier : TObject {
  void Empty(TdxBarManager*, TdxBarItemLinks* ALinks) { TdxBarDesignController::FreeItemsOfLinks(ALinks); }
};

class TDesignedCustomizedForm : public TCustomizedForm {
 public:
  TDesignedCustomizedForm() : TCustomizedForm(nullptr) {}
  using TComponent::SetDesigning;
};

// The designed form the controller's tests customize: a manager with a top
// toolbar of the given commands, shown (unless asked not to) and in design
// mode, and the host's form designer for it. The designer keeps any number of
// selected objects, a link counting as selected with its item; or it follows
// the run-time selection rules (at most a toolbar and one other object) and
// tells its listeners. Either may run AfterSelect once a selection call is
// done. FreeFormOnModified makes the designer's modified notice free the form,
// with the manager, the toolbar and the commands. What the test left goes
// with the fixture.
class TDesignControllerBars {
 public:
  enum TDesigner { dsMultiSelect, dsRunTimeRules };
  explicit TDesignControllerBars(std::initializer_list<const wchar_t*> ACommands = {L"Open", L"Save"},
                                 TDesigner ADesigner = dsMultiSelect, bool AShow = true) {
    if (ADesigner == dsRunTimeRules)
      RunTimeDesigner = MakeOwned<TRunTimeRulesDesigner>(this);
    else
      FLookup.emplace(dxBarDesignerLookup(), &MultiSelectLookup);
    FCurrent = this;
    Form->SetBounds(40, 40, 560, 300);
    Toolbar->SetDockingStyle(dsTop);
    for (const wchar_t* caption : ACommands) {
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(caption);
      Toolbar->ItemLinks()->Add(button);
      Commands.push_back(button);
    }
    Toolbar->SetVisible(true);
    if (AShow) {
      Form->Show();
      PumpQueuedMessages();
    }
    Form->SetDesigning(true);
  }
  ~TDesignControllerBars() {
    if (FModifiedHooked) cxSetDesignerModifiedProc(FPreviousModified);
    FFreedOnModified = nullptr;
    if (FormAlive) {
      Form->SetDesigning(false);
      TObject::Free(Form);
    }
    FCurrent = nullptr;
  }
  TDesignControllerBars(const TDesignControllerBars&) = delete;
  TDesignControllerBars& operator=(const TDesignControllerBars&) = delete;

  static TdxBarDesignController* Controller() {
    return dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
  }
  // The toolbar's control; null while the form is not shown.
  TCustomdxBarControl* Bar() const { return dynamic_cast<TCustomdxBarControl*>(Toolbar->Control()); }
  TdxBarItemLink* Link(int AIndex) const { return Toolbar->ItemLinks()->Items(AIndex); }
  // The link selected alone and its customization popup shown, as a right click on it does.
  TdxBarSubMenuControl* ShowLinkPopup(int AIndex) {
    Controller()->SelectItem(static_cast<IdxBarSelectableItem*>(Link(AIndex)), soExclusive);
    Controller()->ShowCustomizePopup(Bar(), Link(AIndex));
    return Controller()->CustomizationPopup();
  }
  void FreeFormOnModified() {
    FFreedOnModified = Form;
    FPreviousModified = cxSetDesignerModifiedProc(&FreeOnModified);
    FModifiedHooked = true;
  }

  TDesignedCustomizedForm* Form = Make<TDesignedCustomizedForm>();
  TObjectWatch FormAlive{Form};
  TdxBarManager* Manager = Make<TdxBarManager>(Form);
  TdxBar* Toolbar = Manager->AddToolBar();
  std::vector<TdxBarButton*> Commands;
  // The designer's selection (dsMultiSelect), and what runs after each selection call.
  std::vector<TPersistent*> Selection;
  std::function<void()> AfterSelect;
  Owned<TTestFormDesigner> RunTimeDesigner;  // dsRunTimeRules

 private:
  struct TMultiSelectDesigner : IdxBarDesigner {
    bool CanDeleteComponent(TComponent*) override { return true; }
    TdxBarSelectionStatus GetSelectionStatus(TPersistent* AObject) override {
      if (auto* link = dynamic_cast<TdxBarItemLink*>(AObject)) AObject = link->Item();
      const std::vector<TPersistent*>& selection = FCurrent->Selection;
      return std::find(selection.begin(), selection.end(), AObject) != selection.end() ? ssActiveSelected
                                                                                        : ssUnselected;
    }
    void SelectObject(TPersistent* AObject, TdxBarSelectionOperation AOperation) override {
      std::vector<TPersistent*>& selection = FCurrent->Selection;
      if (AOperation == soExclusive) selection.clear();
      const auto found = std::find(selection.begin(), selection.end(), AObject);
      if (AOperation == soExclude) {
        if (found != selection.end()) selection.erase(found);
      } else if (found == selection.end()) {
        selection.push_back(AObject);
      }
      FCurrent->RunAfterSelect();
    }
    String UniqueName(const String& ABaseName) override { return ABaseName + L"1"; }
    void ShowDefaultEventHandler(TComponent*) override {}
    void GetSelection(TdxObjectList* AList) override {
      for (TPersistent* object : FCurrent->Selection) AList->Add(object);
    }
  };
  class TRunTimeRulesDesigner : public TTestFormDesigner {
   public:
    explicit TRunTimeRulesDesigner(TDesignControllerBars* AOwner) : FOwner(AOwner) {}
    void SelectObject(TPersistent* AObject, TdxBarSelectionOperation AOperation) override {
      TTestFormDesigner::SelectObject(AObject, AOperation);
      FOwner->RunAfterSelect();
    }

   private:
    TDesignControllerBars* FOwner;
  };
  void RunAfterSelect() {
    if (AfterSelect) std::exchange(AfterSelect, nullptr)();
  }
  static IdxBarDesigner* MultiSelectLookup(TdxBarManager*) {
    static TMultiSelectDesigner designer;
    return FCurrent ? &designer : nullptr;
  }
  static void FreeOnModified(TCustomForm*) { TObject::Free(std::exchange(FFreedOnModified, nullptr)); }

  static inline TDesignControllerBars* FCurrent = nullptr;
  static inline TObject* FFreedOnModified = nullptr;
  std::optional<TScopedHook<TdxBarDesignerLookup>> FLookup;
  TcxDesignerModifiedProc FPreviousModified = nullptr;
  bool FModifiedHooked = false;
};

}  // namespace

TEST_F(TCustomizationFormTest, TheToolbarsPopupListsOnlyToolbarsTheUserMayShowOrHide) {
  auto controller = MakeOwned<TdxBarDesignController>();
  TdxBar* hidden = Manager->AddToolBar();
  hidden->SetCaption(L"Hidden");
  hidden->SetHidden(true);
  TdxBar* fixed = Manager->AddToolBar();
  fixed->SetCaption(L"Fixed");
  fixed->SetAllowClose(false);
  TdxBar* extra = Manager->AddToolBar();
  extra->SetCaption(L"Extra");
  auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  const int items = Manager->ItemCount();
  TdxBarItemLinks* links = sub->ItemLinks();

  controller->InitToolBarPopup(links);
  ASSERT_EQ(DesignControllerCaptions(links), (std::vector<String>{L"Standard", L"Extra", L"&Customize..."}));
  // Popup entries are never the manager's items.
  EXPECT_EQ(Manager->ItemCount(), items);
  EXPECT_EQ(controller->InternalItemCount(), 3);
  auto* standard = static_cast<TdxBarButton*>(links->Items(0)->Item());
  EXPECT_EQ(standard->ButtonStyle(), bsChecked);
  EXPECT_TRUE(standard->Down());
  EXPECT_TRUE(links->Items(2)->BeginGroup());
  EXPECT_TRUE(links->Items(2)->Item()->Enabled());

  // Clicking an entry toggles its toolbar.
  standard->Click();
  EXPECT_FALSE(Toolbar->Visible());

  // Filling again replaces the entries instead of adding to them; with the
  // customization form open the customize entry is disabled.
  Manager->Customizing(true);
  ASSERT_NE(dxBarGetCustomizationForm(), nullptr);
  controller->InitToolBarPopup(links);
  ASSERT_EQ(links->Count(), 3);
  EXPECT_FALSE(static_cast<TdxBarButton*>(links->Items(0)->Item())->Down());
  EXPECT_FALSE(links->Items(2)->Item()->Enabled());
  Manager->Customizing(false);
  PumpQueuedMessages();

  // A manager that may not be customized offers no customize entry.
  Manager->SetCanCustomize(false);
  controller->InitToolBarPopup(links);
  EXPECT_EQ(DesignControllerCaptions(links), (std::vector<String>{L"Standard", L"Extra"}));
  controller->ClearInternalItems();
  EXPECT_EQ(links->Count(), 0);
  EXPECT_EQ(Manager->ItemCount(), items);
}

TEST(TdxBarDesignControllerTest, DesignHelpersComeFromTheNearestRegisteredAncestorAndEditorsKeepTheirOrder) {
  auto controller = MakeOwned<TdxBarDesignController>();
  TClass item = TdxBarItem::StaticClass(), button = TdxBarButton::StaticClass(),
         sub = TdxBarSubItem::StaticClass();
  controller->RegisterBarControlDesignHelper(item, sub);
  EXPECT_EQ(controller->FindBarControlDesignHelper(button), sub);
  controller->RegisterBarControlDesignHelper(button, item);
  EXPECT_EQ(controller->FindBarControlDesignHelper(button), item);
  EXPECT_EQ(controller->FindBarControlDesignHelper(sub), sub);
  controller->UnregisterBarControlDesignHelper(button, item);
  EXPECT_EQ(controller->FindBarControlDesignHelper(button), sub);
  EXPECT_EQ(controller->FindBarControlDesignHelper(TObject::StaticClass()), nullptr);

  for (TClass editor : {item, button, item}) controller->RegisterBarControlEditor(editor);
  controller->UnregisterBarControlEditor(item);
  EXPECT_EQ(controller->RegisteredBarControlEditors(), (std::vector<TClass>{button, item}));
}

TEST_F(TCustomizationFormTest, TheLastSelectedToolbarIsForgottenWhenItIsFreed) {
  auto controller = MakeOwned<TdxBarDesignController>();
  TdxBar* second = Manager->AddToolBar();
  controller->SelectItem(Toolbar, soExclusive);
  EXPECT_TRUE(controller->IsItemLastSelected(Toolbar));
  controller->SelectItem(second, soAdd);
  EXPECT_EQ(controller->LastSelectedItem(), static_cast<IdxBarSelectableItem*>(second));
  EXPECT_FALSE(controller->IsItemLastSelected(nullptr));
  TObject::Free(second);
  EXPECT_EQ(controller->LastSelectedItem(), nullptr);
  // An item that goes away drops its selection.
  controller->SelectItem(Toolbar, soExclusive);
  controller->DropSelection(Toolbar);
  EXPECT_EQ(controller->LastSelectedItem(), nullptr);
}

TEST_F(TCustomizationFormTest, ARightClickOnTheDockShowsTheToolbarsPopupAndAnEmptyOneNeverShows) {
  auto* control = dynamic_cast<TWinControl*>(Manager->Bars()->DockControls(dsTop)->DockControlObject());
  ASSERT_NE(control, nullptr);
  auto openPopup = [this]() -> TdxBarToolbarsPopup* {
    for (int i = 0; i < Manager->OwnedObjects()->Count(); ++i)
      if (auto* popup = dynamic_cast<TdxBarToolbarsPopup*>(Manager->OwnedObjects()->Get(i))) return popup;
    return nullptr;
  };
  // The process's controller answers the dock: start-up made it, nobody had to ask for it first.
  ASSERT_NE(dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot()), nullptr);
  RECT r{};
  GetWindowRect(control->Handle(), &r);
  const TPoint p(r.right - 10, (r.top + r.bottom) / 2);
  ClickAt(p, true);
  TdxBarToolbarsPopup* popup = openPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->HandleAllocated() && IsWindowVisible(popup->Handle()));
  EXPECT_EQ(DesignControllerCaptions(popup->ItemLinks()), (std::vector<String>{L"Standard", L"&Customize..."}));
  Manager->HideAll();
  PumpQueuedMessages();

  // The application may take every entry away: then nothing is shown.
  TDesignControllerEmptier emptier;
  Manager->OnShowToolbarsPopup = TdxBarShowPopupEvent::Bind<&TDesignControllerEmptier::Empty>(&emptier);
  ClickAt(p, true);
  EXPECT_EQ(openPopup(), nullptr);
  Manager->OnShowToolbarsPopup = {};
}

TEST(TdxBarDesignControllerTest, StartUpRegistersTheAddCommandsAndTheHelpersOfToolbarsAndMenus) {
  auto* controller = dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
  ASSERT_NE(controller, nullptr);
  const std::vector<TClass> editors = controller->RegisteredBarControlEditors();
  ASSERT_GE(editors.size(), 4u);
  std::vector<String> captions;
  for (TClass editor : editors) {
    String caption;
    dxBarControlEditorInstance(editor)->GetEntryCaption(caption);
    captions.push_back(caption);
  }
  EXPECT_EQ(std::vector<String>(captions.begin(), captions.begin() + 4),
            (std::vector<String>{L"Add &SubItem", L"Add &Button", L"Add L&argeButton", L"Add &Item"}));

  const TdxBarCustomizationActions base{caChangeButtonPaintStyle, caChangePosition,    caChangeViewLevels,
                                        caChangeButtonGroup,      caChangeDistributed, caChangeRecentList};
  struct TCase {
    TClass BarControl;
    TdxBarCustomizationActions Forbidden;
    bool AddsSeparator;
  } cases[] = {
      {TdxBarControl::StaticClass(), base - TdxBarCustomizationActions{caChangeButtonPaintStyle}, false},
      // A kind of toolbar without a registration of its own takes its ancestor's helper.
      {TdxBarQuickControl::StaticClass(), base - TdxBarCustomizationActions{caChangeButtonPaintStyle}, false},
      {TdxBarSubMenuControl::StaticClass(), base - TdxBarCustomizationActions{caChangeRecentList}, true},
      {TObject::StaticClass(), base, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(String(c.BarControl->Name));
    TClass helperClass = controller->FindBarControlDesignHelper(c.BarControl);
    auto helper = dxBarMakeDesignHelper(helperClass ? helperClass : TCustomdxBarControlDesignHelper::StaticClass());
    ASSERT_NE(helper, nullptr);
    TdxBarCustomizationActions actions = base + TdxBarCustomizationActions{caReset, caChangeVisible};
    helper->FilterItemActions(actions);
    EXPECT_EQ(actions, (base + TdxBarCustomizationActions{caReset, caChangeVisible}) - c.Forbidden);
    std::vector<TClass> offered;
    helper->GetEditors(offered);
    EXPECT_EQ(offered.size(), editors.size() + (c.AddsSeparator ? 1 : 0));
    EXPECT_EQ(offered.back() == TdxAddSeparatorEditor::StaticClass(), c.AddsSeparator);
  }
}

namespace {

// The open popup's entry chosen with the mouse (SendInput), as the user does.
void DesignControllerClickEntry(TdxBarSubMenuControl* APopup, const String& ACaption) {
  ASSERT_TRUE(APopup && APopup->HandleAllocated() && IsWindowVisible(APopup->Handle())) << "the popup is open";
  for (int i = 0; i < APopup->ItemLinks()->Count(); ++i)
    if (TdxBarItemLink* link = APopup->ItemLinks()->Items(i); link->Item()->Caption() == ACaption) {
      const TRect r = link->ItemRect();
      ASSERT_TRUE(RealClickAt(APopup->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2))));
      return;
    }
  FAIL() << "no entry " << testing::PrintToString(ACaption);
}

class TCustomizePopupTest : public TCustomizationFormTest {
 protected:
  void SetUp() override {
    TCustomizationFormTest::SetUp();
    Manager->SetCanCustomize(true);
    Manager->Customizing(true);
    ASSERT_NE(OpenForm(), nullptr);
    // Out of the way of the toolbar the clicks aim at.
    OpenForm()->SetBounds(640, 360, OpenForm()->Width(), OpenForm()->Height());
    PumpQueuedMessages();
  }
  static TdxBarDesignController* Controller() {
    return dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
  }
  // Right-clicks the toolbar's link as a user opens its customization popup.
  TdxBarSubMenuControl* RightClickLink(int AIndex) {
    auto* bar = dynamic_cast<TCustomdxBarControl*>(Toolbar->Control());
    const TRect r = Toolbar->ItemLinks()->Items(AIndex)->ItemRect();
    const TPoint p = bar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    // The customized form is disabled while the customization form is open:
    // the bars' mouse hook hands the press over it to the toolbar.
    ClickAt(p, true);
    return Controller()->CustomizationPopup();
  }
  static TdxBarItem* Entry(TdxBarSubMenuControl* APopup, const String& ACaption) {
    for (int i = 0; i < APopup->ItemLinks()->Count(); ++i)
      if (APopup->ItemLinks()->Items(i)->Item()->Caption() == ACaption) return APopup->ItemLinks()->Items(i)->Item();
    return nullptr;
  }
  static void ClickEntry(TdxBarSubMenuControl* APopup, const String& ACaption) {
    DesignControllerClickEntry(APopup, ACaption);
  }
};

}  // namespace

TEST_F(TCustomizePopupTest, ARightClickOnALinkOffersTheRunTimeActionsOfAToolbar) {
  TdxBarSubMenuControl* popup = RightClickLink(1);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->HandleAllocated() && IsWindowVisible(popup->Handle()));
  EXPECT_EQ(Controller()->CustomizingItemLink(), Toolbar->ItemLinks()->Items(1));
  // At run time: no add commands, the link's delete entry reads "&Delete"
  // and the caption entry "&Name:"; a toolbar offers paint styles.
  EXPECT_EQ(DesignControllerCaptions(popup->ItemLinks()),
            (std::vector<String>{L"&Reset", L"&Delete", L"&Name:", L"Defa&ult style", L"&Text Only (Always)",
                                 L"Text &Only (in Menus)", L"Image &and Text", L"Begin a &Group"}));
  auto* caption = dynamic_cast<TdxBarEdit*>(Entry(popup, L"&Name:"));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Text(), L"Save");
  // The entries are the popup's own: the manager does not list them.
  EXPECT_EQ(Manager->ItemCount(), 2);

  TdxBarItem* beginGroup = Entry(popup, L"Begin a &Group");
  ASSERT_NE(beginGroup, nullptr);
  EXPECT_TRUE(beginGroup->Enabled());
  ClickEntry(popup, L"Begin a &Group");
  EXPECT_TRUE(Toolbar->ItemLinks()->Items(1)->BeginGroup());
  EXPECT_EQ(Controller()->CustomizationPopup(), nullptr) << "the entry closes the popup";
  popup = RightClickLink(1);
  ASSERT_NE(popup, nullptr);
  ClickEntry(popup, L"&Text Only (Always)");
  EXPECT_EQ(Toolbar->ItemLinks()->Items(1)->UserPaintStyle(), psCaption);
  Manager->HideAll();
  PumpQueuedMessages();

  // The first link cannot begin a group; deleting it takes only the link.
  popup = RightClickLink(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(Entry(popup, L"Begin a &Group")->Enabled());
  TdxBarItem* open = Toolbar->ItemLinks()->Items(0)->Item();
  ClickEntry(popup, L"&Delete");
  Manager->HideAll();
  PumpQueuedMessages();
  ASSERT_EQ(Toolbar->ItemLinks()->Count(), 1);
  EXPECT_EQ(Toolbar->ItemLinks()->Items(0)->Caption(), L"Save");
  EXPECT_EQ(Manager->ItemCount(), 2);
  EXPECT_EQ(Manager->Items(0), open);
}

// The application's OnShowCustomizingPopup may take every entry away, as
// OnShowToolbarsPopup may: an empty popup is never shown.
TEST_F(TCustomizePopupTest, APopupWhoseEntriesTheApplicationTakesAwayIsNotShown) {
  TDesignControllerEmptier emptier;
  Manager->OnShowCustomizingPopup = TdxBarShowPopupEvent::Bind<&TDesignControllerEmptier::Empty>(&emptier);
  EXPECT_EQ(RightClickLink(1), nullptr);
  for (int i = 0; i < Manager->OwnedObjects()->Count(); ++i)
    EXPECT_EQ(dynamic_cast<TdxBarCustomizingPopup*>(Manager->OwnedObjects()->Get(i)), nullptr);
  EXPECT_EQ(Controller()->CustomizingBarControl(), nullptr);
  Manager->OnShowCustomizingPopup = {};
  // Left alone, the next right click opens the popup.
  TdxBarSubMenuControl* popup = RightClickLink(1);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->HandleAllocated() && IsWindowVisible(popup->Handle()));
  Manager->HideAll();
  PumpQueuedMessages();
}

// At run time the link clicked last is framed solidly even while the form's
// toolbars list keeps its toolbar selected beside it: the frame asks about
// the link the user selected, not about its command.
TEST_F(TCustomizePopupTest, TheLinkSelectedLastIsFramedWhileItsToolbarIsSelectedToo) {
  TdxBarCustomizationForm* custom = OpenForm();
  custom->PageControl->SetActivePage(custom->tsToolbars);
  PumpQueuedMessages();
  const int row = custom->lbBarsList->Items()->IndexOfObject(Toolbar);
  ASSERT_GE(row, 0);
  ClickListRow(custom->lbBarsList, row);
  auto* bar = dynamic_cast<TCustomdxBarControl*>(Toolbar->Control());
  const TRect r = Toolbar->ItemLinks()->Items(1)->ItemRect();
  ClickAt(bar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  PumpQueuedMessages();
  ASSERT_EQ(custom->RunTimeSelectionController()->SelectionCount(), 2) << "the toolbar and the command";
  ASSERT_EQ(Controller()->DesignSelectedLink(Manager), Toolbar->ItemLinks()->Items(1));

  const TRect client = bar->ClientRect();
  TPaintDib painted(client.Right, client.Bottom);
  SendMessageW(bar->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(painted.DC()), PRF_CLIENT);
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  for (int x = r.Left; x < r.Right; ++x) {
    EXPECT_EQ(painted.At(x, r.Top), text) << "top edge at " << x;
    EXPECT_EQ(painted.At(x, r.Bottom - 1), text) << "bottom edge at " << x;
  }
  for (int y = r.Top; y < r.Bottom; ++y) {
    EXPECT_EQ(painted.At(r.Left, y), text) << "left edge at " << y;
    EXPECT_EQ(painted.At(r.Right - 1, y), text) << "right edge at " << y;
  }
}

// The paint-style entry shown down is the style the link is drawn in: the
// style the user gave the link, else its item's.
TEST_F(TCustomizePopupTest, ThePaintStyleEntryDownIsTheStyleTheLinkIsDrawnIn) {
  TdxBarItemLink* save = Toolbar->ItemLinks()->Items(1);
  static_cast<TdxBarButton*>(save->Item())->SetPaintStyle(psCaptionGlyph);
  const struct {
    const char* name;
    std::function<void()> arrange;
    const wchar_t* down;
  } cases[] = {
      {"the item's style", [] {}, L"Image &and Text"},
      {"the user's style", [save] { save->SetUserPaintStyle(psCaption); }, L"&Text Only (Always)"},
      {"the item's again after a reset", [save] { save->SetUserDefine({}); }, L"Image &and Text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    TdxBarSubMenuControl* popup = RightClickLink(1);
    ASSERT_NE(popup, nullptr);
    for (const wchar_t* caption :
         {L"Defa&ult style", L"&Text Only (Always)", L"Text &Only (in Menus)", L"Image &and Text"}) {
      auto* entry = dynamic_cast<TdxBarButton*>(Entry(popup, caption));
      ASSERT_NE(entry, nullptr) << String(caption);
      EXPECT_EQ(entry->Down(), String(caption) == c.down) << String(caption);
    }
    Manager->HideAll();
    PumpQueuedMessages();
  }
}

TEST_F(TCustomizePopupTest, AnAddedItemFollowsTheCustomizedLinkInTheDefaultCategory) {
  // A manager starts with the category "Default" first; the fixture adds "File".
  ASSERT_EQ(Manager->Categories()->IndexOf(L"Default"), 0);
  struct TCase {
    const char* Name;
    void (*Arrange)(TdxBarManagerCategories*);
    int Category;
  } cases[] = {
      {"Default second", [](TdxBarManagerCategories* ACategories) { ACategories->Move(0, 1); }, 1},
      {"no Default: the first", [](TdxBarManagerCategories* ACategories) { ACategories->Put(1, L"General"); }, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Arrange(Manager->Categories());
    ASSERT_NE(RightClickLink(0), nullptr);
    TdxBarItemLink* link = Controller()->AddItem(TdxBarButton::StaticClass());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Index(), 1);
    EXPECT_EQ(Toolbar->ItemLinks()->Items(1), link);
    TdxBarItem* item = link->Item();
    EXPECT_EQ(item->Category(), c.Category);
    EXPECT_EQ(item->Caption(), item->GetNewItemCaption());
    EXPECT_EQ(item->BarManager(), Manager);
    Manager->HideAll();
    PumpQueuedMessages();
  }
}

TEST_F(TCustomizePopupTest, TheDeleteKeyDeletesNothingUnlessTheFocusIsInTheCustomizedForm) {
  ASSERT_NE(RightClickLink(1), nullptr);
  Manager->HideAll();
  PumpQueuedMessages();
  TdxBarItemLink* save = Toolbar->ItemLinks()->Items(1);
  ASSERT_EQ(Controller()->DesignSelectedLink(Manager), save);
  // The focus is in the customization form, not in the customized form.
  SetFocus(OpenForm()->Handle());
  EXPECT_FALSE(Controller()->DeleteSelectedObjects(false));
  EXPECT_EQ(Toolbar->ItemLinks()->Count(), 2);
  // The popup's delete entry is no key: at run time it takes the selected link.
  Controller()->DeleteSelectedObjects(false, false);
  ASSERT_EQ(Toolbar->ItemLinks()->Count(), 1);
  EXPECT_EQ(Toolbar->ItemLinks()->Items(0)->Caption(), L"Open");
  EXPECT_EQ(Controller()->DesignSelectedLink(Manager), nullptr);
  EXPECT_EQ(Manager->ItemCount(), 2);
}

// The application's handler of a changed link frees the link the popup
// customizes: the entry's work stops there.
TEST_F(TCustomizePopupTest, AnEntryWhoseLinkTheChangeHandlerFreesStopsThere) {
  struct TFreeOnChange : TObject {
    void Changed(TdxBarManager*, TdxBarItemLink* ALink) {
      if (ALink == Target) TObject::Free(ALink);
    }
    TdxBarItemLink* Target = nullptr;
  } handler;
  handler.Target = Toolbar->ItemLinks()->Items(1);
  TdxBarSubMenuControl* popup = RightClickLink(1);
  ASSERT_NE(popup, nullptr);
  TdxBarItem* beginGroup = Entry(popup, L"Begin a &Group");
  ASSERT_NE(beginGroup, nullptr);
  Manager->OnItemLinkChange = TdxBarItemLinkEvent::Bind<&TFreeOnChange::Changed>(&handler);
  {
    TFreedMemoryKept kept;
    ClickEntry(popup, L"Begin a &Group");
  }
  Manager->OnItemLinkChange = nullptr;
  ASSERT_EQ(Toolbar->ItemLinks()->Count(), 1);
  EXPECT_EQ(Toolbar->ItemLinks()->Items(0)->Caption(), L"Open");
}

TEST_F(TCustomizePopupTest, EntriesOfAPopupWhoseLinkWentActOnNothing) {
  TdxBarSubMenuControl* popup = RightClickLink(1);
  ASSERT_NE(popup, nullptr);
  TdxBarItem* beginGroup = Entry(popup, L"Begin a &Group");
  ASSERT_NE(beginGroup, nullptr);
  TObject::Free(Toolbar->ItemLinks()->Items(1));
  EXPECT_EQ(Controller()->CustomizingItemLink(), nullptr);
  ClickEntry(popup, L"Begin a &Group");
  ASSERT_EQ(Toolbar->ItemLinks()->Count(), 1);
  EXPECT_FALSE(Toolbar->ItemLinks()->Items(0)->BeginGroup());
}

// The application's OnItemLinkAdd frees the form, or the new link, while a
// popup is being filled with its entries (the right click on a customized
// link or on the dock, the toolbar's mark): the filling stops at a form that
// went, and leaves out an entry whose link went; nothing freed is read.
TEST_F(TCustomizePopupTest, AnOnItemLinkAddThatFreesTheFormOrTheLinkWhileAPopupIsFilledEndsOrSkipsTheEntry) {
  struct TFreer : TObject {
    TCustomizedForm** Form_ = nullptr;
    TdxBarManager** Manager_ = nullptr;
    TdxBar** Toolbar_ = nullptr;
    int FreeAt = 0;
    bool Form = false;
    bool Bar = false;
    int Calls = 0;
    void Added(TdxBarManager*, TdxBarItemLink* ALink) {
      if (++Calls != FreeAt) return;
      if (Bar) {
        TObject::Free(std::exchange(*Toolbar_, nullptr));
        return;
      }
      if (!Form) {
        TObject::Free(ALink);
        return;
      }
      *Manager_ = nullptr;
      *Toolbar_ = nullptr;
      TObject::Free(std::exchange(*Form_, nullptr));
    }
  };
  enum TPopup { pCustomize, pToolbars, pQuick, pAddRemove };
  const struct {
    const char* name;
    TPopup popup;
    int freeAt;
    bool form;
    std::vector<String> entries;  // what shows when only the link goes
    bool bar = false;             // the toolbar goes instead
  } cases[] = {
      {"a link's popup, the form at its first entry", pCustomize, 1, true, {}},
      {"a link's popup, the form at its fifth entry", pCustomize, 5, true, {}},
      {"a link's popup, the second entry's link", pCustomize, 2, false,
       {L"&Reset", L"&Name:", L"Defa&ult style", L"&Text Only (Always)", L"Text &Only (in Menus)", L"Image &and Text",
        L"Begin a &Group"}},
      {"the toolbars popup, the form at its toolbar", pToolbars, 1, true, {}},
      {"the toolbars popup, the form at its customize entry", pToolbars, 2, true, {}},
      {"the toolbars popup, the customize entry's link", pToolbars, 2, false, {L"Standard"}},
      {"the mark's popup, the form at its add-or-remove entry", pQuick, 1, true, {}},
      {"the add-or-remove menu, the form at its first entry", pAddRemove, 2, true, {}},
      {"the add-or-remove menu, the form at its customize entry", pAddRemove, 4, true, {}},
      // Last: the toolbar the cases before use goes. The entry's caption was the toolbar's own text.
      {"the toolbars popup, the toolbar its entry names", pToolbars, 1, false, {L"Standard", L"&Customize..."}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Form) SetUp();
    if (c.popup != pCustomize) Manager->Customizing(false);
    PumpQueuedMessages();
    TFreer freer;
    freer.Form_ = &Form;
    freer.Manager_ = &Manager;
    freer.Toolbar_ = &Toolbar;
    freer.FreeAt = c.freeAt;
    freer.Form = c.form;
    freer.Bar = c.bar;
    Manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TFreer::Added>(&freer);
    TdxBarSubMenuControl* shown = nullptr;
    {
      TFreedMemoryKept kept;
      if (c.popup == pCustomize) {
        shown = RightClickLink(1);
      } else if (c.popup == pToolbars) {
        auto* dock = dynamic_cast<TWinControl*>(Manager->Bars()->DockControls(dsTop)->DockControlObject());
        RECT r{};
        GetWindowRect(dock->Handle(), &r);
        const TPoint p(r.right - 10, (r.top + r.bottom) / 2);
        ClickAt(p, true);
        if (Manager)
          for (int i = 0; i < Manager->OwnedObjects()->Count(); ++i)
            if (auto* popup = dynamic_cast<TdxBarToolbarsPopup*>(Manager->OwnedObjects()->Get(i))) shown = popup;
      } else {
        auto* control = dynamic_cast<TdxBarControl*>(Toolbar->Control());
        const TRect mark = control->GetMarkRect();
        const TPoint p = control->ClientToScreen(TPoint((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2));
        ClickAt(p);
        // "Add or Remove Buttons", the quick popup's last entry, opens its menu under the press.
        if (TdxBarControl* quick = c.popup == pAddRemove && Form ? control->QuickPopup() : nullptr) {
          TdxBarItemLinks* links = quick->ItemLinks();
          const TRect r = links->Items(links->Count() - 1)->ItemRect();
          const TPoint entry = quick->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
          ClickAt(entry);
        }
      }
      PumpQueuedMessages();
    }
    EXPECT_GE(freer.Calls, c.freeAt);
    EXPECT_EQ(Form == nullptr, c.form);
    if (c.form) continue;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(DesignControllerCaptions(shown->ItemLinks()), c.entries);
    Manager->OnItemLinkAdd = nullptr;
    Manager->HideAll();
    PumpQueuedMessages();
  }
}

// The application hears that the customization form closes as the manager
// goes, and frees the form in its handler: freed while the manager alone
// goes, the form goes once the manager has gone; freed again while it goes
// itself, it goes once.
TEST_F(TCustomizePopupTest, AnOnHideCustomizingFormThatFreesTheFormAsTheManagerGoesFreesItOnce) {
  struct TFormFreer : TObject {
    TCustomizedForm* Form = nullptr;
    int Calls = 0;
    void Hidden(TObject*) {
      if (++Calls == 1) TObject::Free(Form);
    }
  };
  for (const bool managerAlone : {true, false}) {
    SCOPED_TRACE(managerAlone ? "the manager going" : "the form going");
    if (!Form) SetUp();
    TFormFreer freer;
    freer.Form = Form;
    Manager->OnHideCustomizingForm = TNotifyEvent::Bind<&TFormFreer::Hidden>(&freer);
    TObjectWatch formAlive(Form);
    {
      TFreedMemoryKept kept;
      TObject::Free(managerAlone ? static_cast<TObject*>(Manager) : Form);
      PumpQueuedMessages();
    }
    Form = nullptr;
    Manager = nullptr;
    Toolbar = nullptr;
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(formAlive.Alive());
    EXPECT_EQ(OpenForm(), nullptr);
  }
}

TEST(TdxBarDesignControllerTest, InDesignModeAToolbarLinksPopupStartsWithTheAddCommandsAndAButtonIsAddedAfterTheLink) {
  TDesignControllerBars w({L"Open", L"Save"}, TDesignControllerBars::dsRunTimeRules);
  TdxBarDesignController* controller = w.Controller();
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(w.Bar(), nullptr);
  TdxBar* toolbar = w.Toolbar;
  TdxBarSubMenuControl* popup = w.ShowLinkPopup(1);
  ASSERT_NE(popup, nullptr);
  const std::vector<String> captions = DesignControllerCaptions(popup->ItemLinks());
  ASSERT_GE(captions.size(), 4u);
  EXPECT_EQ(std::vector<String>(captions.begin(), captions.begin() + 4),
            (std::vector<String>{L"Add &SubItem", L"Add &Button", L"Add L&argeButton", L"Add &Item"}));
  // A toolbar offers paint styles but no position, view levels, button group,
  // distributed or recent list; in design mode the link entry reads "Delete Link".
  EXPECT_EQ(std::vector<String>(captions.begin() + 4, captions.end()),
            (std::vector<String>{L"&Reset", L"&Delete", L"Delete Item", L"Delete Link", L"&Caption:", L"Defa&ult style",
                                 L"&Text Only (Always)", L"Text &Only (in Menus)", L"Image &and Text",
                                 L"Begin a &Group", L"&Visible"}));
  // "Add Item" lists the item classes the add lists offer, none of the quick-customization ones.
  auto* addItem = dynamic_cast<TdxBarSubItem*>(popup->ItemLinks()->Items(3)->Item());
  ASSERT_NE(addItem, nullptr);
  const std::vector<String> classes = DesignControllerCaptions(addItem->ItemLinks());
  EXPECT_NE(std::find(classes.begin(), classes.end(), L"TdxBarButton"), classes.end());
  EXPECT_EQ(std::find(classes.begin(), classes.end(), L"TdxBarQuickCustItem"), classes.end());

  // "Add Button" puts a new button right after the customized link and selects it.
  DesignControllerClickEntry(popup, L"Add &Button");
  ASSERT_EQ(toolbar->ItemLinks()->Count(), 3);
  TdxBarItem* added = toolbar->ItemLinks()->Items(2)->Item();
  EXPECT_NE(dynamic_cast<TdxBarButton*>(added), nullptr);
  EXPECT_EQ(added->Name(), L"dxBarButton1");
  EXPECT_EQ(added->Caption(), added->GetNewItemCaption());
  EXPECT_EQ(controller->LastSelectedItem(), static_cast<IdxBarSelectableItem*>(toolbar->ItemLinks()->Items(2)));
  w.Manager->HideAll();
  PumpQueuedMessages();
}

TEST(TdxBarDesignControllerTest, InDesignModeAMenuLinksPopupAddsSeparatorsAndOffersTheRecentListButNoPaintStyles) {
  TDesignControllerBars w({}, TDesignControllerBars::dsRunTimeRules);
  TdxBarDesignController* controller = w.Controller();
  ASSERT_NE(controller, nullptr);
  TdxBarManager* manager = w.Manager;
  TdxBarSubItem* file = manager->AddSubItem();
  file->SetCaption(L"File");
  w.Toolbar->ItemLinks()->Add(file);
  for (const wchar_t* caption : {L"Open", L"Save"}) {
    TdxBarButton* button = manager->AddButton();
    button->SetCaption(caption);
    file->ItemLinks()->Add(button);
  }
  PumpQueuedMessages();
  auto* fileControl = dynamic_cast<TdxBarSubItemControl*>(w.Link(0)->Control());
  ASSERT_NE(fileControl, nullptr);
  fileControl->DropDown(true);
  PumpQueuedMessages();
  TdxBarSubMenuControl* menu = fileControl->SubMenu();
  ASSERT_NE(menu, nullptr);
  TdxBarItemLink* save = file->ItemLinks()->Items(1);
  controller->SelectItem(static_cast<IdxBarSelectableItem*>(save), soExclusive);
  controller->ShowCustomizePopup(menu, save);
  TdxBarSubMenuControl* popup = controller->CustomizationPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(DesignControllerCaptions(popup->ItemLinks()),
            (std::vector<String>{L"Add &SubItem", L"Add &Button", L"Add L&argeButton", L"Add &Item",
                                 L"Add &Separator", L"&Reset", L"&Delete", L"Delete Item", L"Delete Link",
                                 L"&Caption:", L"Begin a &Group", L"&Visible", L"&Most recently used"}));
  manager->HideAll();
  PumpQueuedMessages();
}

// A design helper that forbids nothing and changes view levels on the fly.
class TDesignControllerTestOpenHelper : public TCustomdxBarControlDesignHelper {
  DECLARE_CLASS(TDesignControllerTestOpenHelper, TCustomdxBarControlDesignHelper)
  bool CanDynamicallyChangeViewLevels() override { return true; }
  TdxBarCustomizationActions GetForbiddenActions() override { return {}; }
};

BEGIN_CLASS(TDesignControllerTestOpenHelper, TCustomdxBarControlDesignHelper,
            (ConstructPlain<TDesignControllerTestOpenHelper>))
END_CLASS

namespace {

TdxBarItem* DesignControllerSubEntry(TdxBarItemLinks* ALinks, const String& ASubMenu, const String& ACaption) {
  for (int i = 0; i < ALinks->Count(); ++i)
    if (auto* sub = dynamic_cast<TdxBarSubItem*>(ALinks->Items(i)->Item()); sub && sub->Caption() == ASubMenu)
      for (int j = 0; j < sub->ItemLinks()->Count(); ++j)
        if (sub->ItemLinks()->Items(j)->Item()->Caption() == ACaption) return sub->ItemLinks()->Items(j)->Item();
  return nullptr;
}

// Opens the popup's sub-menu with a click on its entry and clicks the entry
// of the sub-menu, the mouse on the open windows (SendInput) as the user's.
void ClickDesignSubEntry(TdxBarSubMenuControl* APopup, const String& ASubMenu, const String& ACaption) {
  TdxBarSubItem* sub = nullptr;
  for (int i = 0; i < APopup->ItemLinks()->Count(); ++i)
    if (auto* item = dynamic_cast<TdxBarSubItem*>(APopup->ItemLinks()->Items(i)->Item()); item && item->Caption() == ASubMenu)
      sub = item;
  ASSERT_NE(sub, nullptr);
  auto opened = [sub]() -> TdxBarSubMenuControl* {
    IdxBarControl* control = sub->ItemLinks()->BarControl();
    auto* menu = control ? dynamic_cast<TdxBarSubMenuControl*>(control->BarControlObject()) : nullptr;
    return menu && menu->HandleAllocated() && IsWindowVisible(menu->Handle()) ? menu : nullptr;
  };
  // A sub-menu still open from the entry before is used as it is.
  if (!opened()) DesignControllerClickEntry(APopup, ASubMenu);
  DesignControllerClickEntry(opened(), ACaption);
}

}  // namespace

TEST(TdxBarDesignControllerTest, GroupUngroupAndViewLevelEntriesActOnTheSelectedLinks) {
  TdxBarDesignController* controller = TDesignControllerBars::Controller();
  ASSERT_NE(controller, nullptr);
  controller->RegisterBarControlDesignHelper(TdxBarControl::StaticClass(), TDesignControllerTestOpenHelper::StaticClass());
  TDesignControllerBars w({L"A", L"B", L"C", L"D"});
  TCustomdxBarControl* bar = w.Bar();
  ASSERT_NE(bar, nullptr);
  TdxBarItemLinks* links = w.Toolbar->ItemLinks();
  // The link the popup customizes is selected last, as the right click on it does.
  controller->SelectItem(static_cast<IdxBarSelectableItem*>(links->Items(1)), soExclusive);
  for (int i : {2, 0}) controller->SelectItem(static_cast<IdxBarSelectableItem*>(links->Items(i)), soAdd);
  controller->ShowCustomizePopup(bar, links->Items(0));
  TdxBarSubMenuControl* popup = controller->CustomizationPopup();
  ASSERT_NE(popup, nullptr);

  // Each entry of the group sub-menu closes the popup: it opens again for the next.
  auto reopen = [&] {
    if (!controller->CustomizationPopup()) controller->ShowCustomizePopup(bar, links->Items(0));
    PumpQueuedMessages();
    return controller->CustomizationPopup();
  };
  ClickDesignSubEntry(popup, L"ButtonG&roup", L"Group");
  std::vector<TdxBarButtonGroupPosition> positions;
  for (int i = 0; i < links->Count(); ++i) positions.push_back(links->Items(i)->ButtonGroup());
  EXPECT_EQ(positions, (std::vector<TdxBarButtonGroupPosition>{bgpStart, bgpMember, bgpMember, bgpNone}));
  ClickDesignSubEntry(reopen(), L"ButtonG&roup", L"Ungroup");
  for (int i = 0; i < links->Count(); ++i) EXPECT_EQ(links->Items(i)->ButtonGroup(), bgpNone);
  // A position set directly is taken by every selected link.
  ClickDesignSubEntry(reopen(), L"ButtonG&roup", L"bgpMember");
  positions.clear();
  for (int i = 0; i < links->Count(); ++i) positions.push_back(links->Items(i)->ButtonGroup());
  EXPECT_EQ(positions, (std::vector<TdxBarButtonGroupPosition>{bgpMember, bgpMember, bgpMember, bgpNone}));

  popup = reopen();
  ClickDesignSubEntry(popup, L"View&Levels", L"ivlSmallIcon ONLY");
  EXPECT_EQ(links->Items(0)->ViewLevels(), TdxBarItemViewLevels{ivlSmallIcon});
  // The selection follows the customized link.
  EXPECT_EQ(links->Items(1)->ViewLevels(), TdxBarItemViewLevels{ivlSmallIcon});
  // The view-level entries leave their sub-menu open.
  EXPECT_EQ(controller->CustomizationPopup(), popup);
  TdxBarItem* all = DesignControllerSubEntry(popup->ItemLinks(), L"View&Levels", L"All");
  ASSERT_NE(all, nullptr);
  EXPECT_FALSE(static_cast<TdxBarButton*>(all)->CloseSubMenuOnClick());
  ClickDesignSubEntry(popup, L"View&Levels", L"All");
  EXPECT_EQ(links->Items(0)->ViewLevels(), dxBarAllViewLevels);

  w.Manager->HideAll();
  PumpQueuedMessages();
  controller->UnregisterBarControlDesignHelper(TdxBarControl::StaticClass(), TDesignControllerTestOpenHelper::StaticClass());
}

namespace {

// Frees, when the host's designer is told of a change, the item of the
// view-levels entry it was given.
TdxBarItem* gDesignControllerEntryToFree = nullptr;
int gDesignControllerModifiedCalls = 0;

void DesignControllerFreeEntryOnModified(TCustomForm*) {
  ++gDesignControllerModifiedCalls;
  if (gDesignControllerEntryToFree) TObject::Free(std::exchange(gDesignControllerEntryToFree, nullptr));
}

}  // namespace

// A view-level entry clicked changes the link; the host's designer, told of
// the change, frees another entry of the sub-menu: the check marks are
// brought up to date on the entries still there, and the one that went is
// not read.
TEST(TdxBarDesignControllerTest, AViewLevelEntryFreedByTheDesignerIsLeftOutOfTheCheckMarks) {
  TdxBarDesignController* controller = TDesignControllerBars::Controller();
  ASSERT_NE(controller, nullptr);
  controller->RegisterBarControlDesignHelper(TdxBarControl::StaticClass(), TDesignControllerTestOpenHelper::StaticClass());
  struct TRestore {
    TdxBarDesignController* Controller;
    TcxDesignerModifiedProc Previous = nullptr;
    ~TRestore() {
      cxSetDesignerModifiedProc(Previous);
      gDesignControllerEntryToFree = nullptr;
      Controller->UnregisterBarControlDesignHelper(TdxBarControl::StaticClass(),
                                                   TDesignControllerTestOpenHelper::StaticClass());
    }
  } restore{controller};
  TDesignControllerBars w({L"A", L"B"});
  TdxBarSubMenuControl* popup = w.ShowLinkPopup(0);
  ASSERT_NE(popup, nullptr);
  gDesignControllerModifiedCalls = 0;
  gDesignControllerEntryToFree = DesignControllerSubEntry(popup->ItemLinks(), L"View&Levels", L"ivlLargeIconWithText");
  ASSERT_NE(gDesignControllerEntryToFree, nullptr);
  TdxBarItem* small = DesignControllerSubEntry(popup->ItemLinks(), L"View&Levels", L"ivlSmallIcon");
  ASSERT_NE(small, nullptr);
  TcxObjectLinkScope smallAlive(small);
  restore.Previous = cxSetDesignerModifiedProc(&DesignControllerFreeEntryOnModified);
  TdxBarItemLink* link = w.Link(0);
  {
    TFreedMemoryKept kept;
    ClickDesignSubEntry(popup, L"View&Levels", L"ivlSmallIcon");
  }
  EXPECT_GE(gDesignControllerModifiedCalls, 1);
  EXPECT_EQ(gDesignControllerEntryToFree, nullptr);
  EXPECT_FALSE(link->ViewLevels().Contains(ivlSmallIcon));
  ASSERT_TRUE(smallAlive.Alive());
  EXPECT_FALSE(static_cast<TdxBarButton*>(small)->Down());
  w.Manager->HideAll();
  PumpQueuedMessages();
}

namespace {

struct TDesignControllerShownBox {
  String Text;
  UINT Flags = 0;
  int Count = 0;
};
TDesignControllerShownBox gDesignControllerShownBox;

int DesignControllerRecordBox(HWND, const String& AText, const String&, UINT AFlags) {
  gDesignControllerShownBox.Text = AText;
  gDesignControllerShownBox.Flags = AFlags;
  ++gDesignControllerShownBox.Count;
  return IDOK;
}

}  // namespace

TEST_F(TCustomizePopupTest, ABlankNameIsRefusedAndANewOneBecomesTheLinksOwnCaption) {
  gDesignControllerShownBox = {};
  struct TBoxScope {
    TMessageBoxFunction Saved = SetMessageBoxFunction(&DesignControllerRecordBox);
    ~TBoxScope() { SetMessageBoxFunction(Saved); }
  } box;
  TdxBarSubMenuControl* popup = RightClickLink(1);
  ASSERT_NE(popup, nullptr);
  auto* name = dynamic_cast<TdxBarEdit*>(Entry(popup, L"&Name:"));
  ASSERT_NE(name, nullptr);
  TdxBarItemLink* save = Toolbar->ItemLinks()->Items(1);

  // A new text in the entry is its change.
  name->SetText(String());
  EXPECT_EQ(gDesignControllerShownBox.Count, 1);
  EXPECT_EQ(gDesignControllerShownBox.Text, L"A command name cannot be blank. Please enter a name.");
  EXPECT_EQ(gDesignControllerShownBox.Flags, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(popup->HandleAllocated() && IsWindowVisible(popup->Handle()));
  EXPECT_EQ(save->Caption(), L"Save");

  // At run time the name is the link's own: the item keeps its caption.
  name->SetText(L"Store");
  EXPECT_EQ(save->Caption(), L"Store");
  EXPECT_EQ(save->Item()->Caption(), L"Save");
  EXPECT_EQ(gDesignControllerShownBox.Count, 1);
}

namespace {

int gDesignControllerAnswer = IDNO;
int DesignControllerAnswerBox(HWND, const String& AText, const String&, UINT) {
  gDesignControllerShownBox.Text = AText;
  ++gDesignControllerShownBox.Count;
  return gDesignControllerAnswer;
}

}  // namespace

TEST(TdxBarDesignControllerTest, DeletingTheLinksOfAnItemWithSeveralLinksAsksFirst) {
  TdxBarDesignController* controller = TDesignControllerBars::Controller();
  ASSERT_NE(controller, nullptr);
  struct TCase {
    int Answer;
    int LinksLeft;
  } cases[] = {{IDNO, 2}, {IDYES, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    gDesignControllerShownBox = {};
    gDesignControllerAnswer = c.Answer;
    struct TBoxScope {
      TMessageBoxFunction Saved = SetMessageBoxFunction(&DesignControllerAnswerBox);
      ~TBoxScope() { SetMessageBoxFunction(Saved); }
    } box;
    TDesignControllerBars w({}, TDesignControllerBars::dsMultiSelect, false);
    TdxBarManager* manager = w.Manager;
    TdxBarButton* twice = manager->AddButton();
    w.Toolbar->ItemLinks()->Add(twice);
    w.Toolbar->ItemLinks()->Add(twice);
    controller->SelectItem(static_cast<IdxBarSelectableItem*>(w.Link(0)), soExclusive);
    EXPECT_TRUE(controller->DeleteSelectedObjects(false, false));
    EXPECT_EQ(gDesignControllerShownBox.Count, 1);
    EXPECT_EQ(gDesignControllerShownBox.Text,
              L"One of the selected objects is an item which has several links. Are you sure you want to delete these "
              L"links?");
    EXPECT_EQ(twice->LinkCount(), c.LinksLeft);
    EXPECT_EQ(manager->ItemCount(), 1) << "only the links go";
  }
}

// The form whose bars are customized is freed: its toolbars and items go
// while the customization form still lists them, and the manager closes that
// form as it goes itself.
TEST_F(TCustomizePopupTest, AFormFreedWhileItsBarsAreCustomizedClosesTheCustomizationForm) {
  {
    TFreedMemoryKept kept;
    TObject::Free(std::exchange(Form, nullptr));
    Manager = nullptr;
    Toolbar = nullptr;
    PumpQueuedMessages();
  }
  EXPECT_EQ(OpenForm(), nullptr);
}

// The application's OnItemLinkAdd frees a command while the popup of a
// customized link is filled (the item list is held in update mode then):
// the command still leaves the command list at once, which then paints no
// row of it; nothing freed is read.
TEST_F(TCustomizePopupTest, ACommandFreedWhileAPopupIsFilledLeavesTheCommandList) {
  struct TFreer : TObject {
    TdxBarItem* Target = nullptr;
    int Calls = 0;
    void Added(TdxBarManager*, TdxBarItemLink*) {
      if (++Calls == 1) TObject::Free(std::exchange(Target, nullptr));
    }
  } freer;
  THeapGuard guard;
  TdxBarButton* extra = Manager->AddButton();
  extra->SetCaption(L"Extra");
  extra->SetCategory(0);
  OpenForm()->PageControl->SetActivePage(OpenForm()->tsItems);
  PumpQueuedMessages();
  TListBox* list = OpenForm()->lbItems;
  ASSERT_GE(list->Items()->IndexOfObject(extra), 0);
  freer.Target = extra;
  Manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TFreer::Added>(&freer);
  {
    TFreedMemoryKept kept;
    ASSERT_NE(RightClickLink(1), nullptr);
    PumpQueuedMessages();
  }
  Manager->OnItemLinkAdd = nullptr;
  EXPECT_GE(freer.Calls, 1);
  for (int i = 0; i < list->Items()->Count(); ++i)
    EXPECT_NE(list->Items()->GetObject(i), static_cast<TObject*>(extra)) << "row " << i;
  RedrawWindow(list->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Manager->HideAll();
  PumpQueuedMessages();
}

// The host's designer runs its listeners as a selection changes; one that
// frees the selected command (and its links with it), or the designed form,
// leaves the controller with nothing freed to remember or redraw.
TEST(TdxBarDesignControllerTest, ADesignerListenerThatFreesTheSelectedObjectOrTheFormLeavesNothingSelected) {
  TdxBarDesignController* controller = TDesignControllerBars::Controller();
  ASSERT_NE(controller, nullptr);
  enum class TFrees { Item, Form };
  for (TFrees frees : {TFrees::Item, TFrees::Form}) {
    for (TdxBarSelectionOperation operation : {soExclusive, soAdd}) {
      SCOPED_TRACE(static_cast<int>(frees) * 10 + static_cast<int>(operation));
      TDesignControllerBars w({L"Open"}, TDesignControllerBars::dsRunTimeRules);
      struct TFreer : TObject {
        TObject* Target = nullptr;
        void Changed(TObject*) { TObject::Free(std::exchange(Target, nullptr)); }
      } freer;
      freer.Target = frees == TFrees::Item ? static_cast<TObject*>(w.Commands[0]) : w.Form;
      w.RunTimeDesigner->SetOnSelectionChanged(TNotifyEvent::Bind<&TFreer::Changed>(&freer));
      {
        THeapGuard guard;
        controller->SelectItem(static_cast<IdxBarSelectableItem*>(w.Link(0)), operation);
        PumpQueuedMessages();
      }
      w.RunTimeDesigner->SetOnSelectionChanged({});
      EXPECT_EQ(controller->LastSelectedItem(), nullptr);
    }
  }
}

// A host's designer that runs its listeners after every selection call, an
// exclusion too: a Shift+click on a selected link takes the link out and then
// its command; a listener that frees the command (and the link with it) as
// the link goes out ends there.
TEST(TdxBarDesignControllerTest, ALinkTakenOutOfTheSelectionWhoseDesignerFreesItEndsThere) {
  TdxBarDesignController* controller = TDesignControllerBars::Controller();
  ASSERT_NE(controller, nullptr);
  // Made inside the guard: a read of the freed link faults.
  THeapGuard guard;
  TDesignControllerBars w({L"Open"}, TDesignControllerBars::dsRunTimeRules, false);
  TdxBarItemLink* link = w.Link(0);
  controller->SelectItem(static_cast<IdxBarSelectableItem*>(link), soExclusive);
  w.AfterSelect = [button = w.Commands[0]] { TObject::Free(button); };
  controller->SelectItem(static_cast<IdxBarSelectableItem*>(link), soExclude);
  EXPECT_EQ(w.Toolbar->ItemLinks()->Count(), 0);
  EXPECT_EQ(controller->LastSelectedItem(), nullptr);
}

// A timer frees the toolbar while the popup of one of its links is open in
// design mode: the popup stays, and its add commands add nothing anywhere.
TEST(TdxBarDesignControllerTest, AnAddEntryOfAPopupWhoseToolbarWentAddsNothing) {
  TDesignControllerBars w({L"Open", L"Save"}, TDesignControllerBars::dsRunTimeRules);
  TdxBarDesignController* controller = w.Controller();
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(w.Bar(), nullptr);
  TdxBarManager* manager = w.Manager;
  ASSERT_NE(w.ShowLinkPopup(1), nullptr);
  const int items = manager->ItemCount();
  {
    THeapGuard guard;
    TObject::Free(w.Toolbar);
    PumpQueuedMessages();
    EXPECT_EQ(controller->CustomizingItemLinks(), nullptr);
    if (TdxBarSubMenuControl* popup = controller->CustomizationPopup())
      DesignControllerClickEntry(popup, L"Add &Button");
    PumpQueuedMessages();
  }
  EXPECT_EQ(manager->ItemCount(), items);
  manager->HideAll();
  PumpQueuedMessages();
}

// A view-level entry sets the customized link's levels and then shows the new
// state on the entries; the host's designer, told of the change, frees the
// designed form, and the entries (the manager's internal items) go with it:
// the entry's click ends without reading them.
TEST(TdxBarDesignControllerTest, AViewLevelEntryWhoseDesignerFreesTheFormEndsThere) {
  TdxBarDesignController* controller = TDesignControllerBars::Controller();
  ASSERT_NE(controller, nullptr);
  controller->RegisterBarControlDesignHelper(TdxBarControl::StaticClass(), TDesignControllerTestOpenHelper::StaticClass());
  // The window left behind takes the activation, so the click's end still reaches this thread.
  auto spare = MakeOwned<TForm>(nullptr, 0);
  spare->SetBounds(GetSystemMetrics(SM_CXSCREEN) - 130, GetSystemMetrics(SM_CYSCREEN) - 90, 120, 80);
  spare->Show();
  {
    TDesignControllerBars w({L"A", L"B"});
    ASSERT_NE(w.Bar(), nullptr);
    TdxBarSubMenuControl* popup = w.ShowLinkPopup(0);
    ASSERT_NE(popup, nullptr);
    w.FreeFormOnModified();
    {
      TFreedMemoryKept kept;
      ClickDesignSubEntry(popup, L"View&Levels", L"ivlSmallIcon ONLY");
      PumpQueuedMessages();
    }
    EXPECT_FALSE(w.FormAlive);
    EXPECT_EQ(controller->CustomizationPopup(), nullptr);
  }
  controller->UnregisterBarControlDesignHelper(TdxBarControl::StaticClass(), TDesignControllerTestOpenHelper::StaticClass());
}

// A change to a toolbar, a command or the categories of a designed form tells
// the host's designer, whose answer may free the designed form with the
// manager, the toolbar and the command: the change ends there.
TEST(TdxBarDesignControllerTest, AChangeWhoseDesignerFreesTheFormEndsThere) {
  enum TWay {
    wyCategory, wyRow, wyHide, wyFloatLeft, wyDockedLeft, wyCategoryMove, wyCategoryExchange, wyCategoryHidden,
    wyCategoryDeleted, wyEmptyCategoryDeleted, wyCommandFreed, wySelectedLinkDeleted, wySelectedCommandDeleted,
    wyLargeIcons, wyMenuOption
  };
  for (TWay way : {wyCategory, wyRow, wyHide, wyFloatLeft, wyDockedLeft, wyCategoryMove, wyCategoryExchange,
                   wyCategoryHidden, wyCategoryDeleted, wyEmptyCategoryDeleted, wyCommandFreed, wySelectedLinkDeleted,
                   wySelectedCommandDeleted, wyLargeIcons, wyMenuOption}) {
    SCOPED_TRACE(static_cast<int>(way));
    THeapGuard guard;
    TDesignControllerBars w({L"A", L"B"});
    TdxBarManager* manager = w.Manager;
    TdxBar* toolbar = w.Toolbar;
    manager->Categories()->Add(L"File");
    manager->Categories()->Add(L"Edit");
    TdxBarButton* first = w.Commands[0];
    w.Commands[1]->SetCategory(1);
    if (way == wySelectedLinkDeleted || way == wySelectedCommandDeleted)
      w.Controller()->SelectItem(static_cast<IdxBarSelectableItem*>(w.Link(1)), soExclusive);
    w.FreeFormOnModified();
    switch (way) {
      case wyCategory: first->SetCategory(1); break;
      case wyRow: toolbar->SetRow(1); break;
      case wyHide: toolbar->SetVisible(false); break;
      case wyFloatLeft: toolbar->SetFloatLeft(300); break;
      case wyDockedLeft: toolbar->SetDockedLeft(30); break;
      case wyCategoryMove: manager->Categories()->Move(1, 0); break;
      case wyCategoryExchange: manager->Categories()->Exchange(0, 1); break;
      case wyCategoryHidden: manager->SetCategoryVisibleFlag(1, false); break;
      // Its command goes with it: the designer hears first as the command's link leaves the toolbar.
      case wyCategoryDeleted: manager->Categories()->Delete(1); break;
      case wyEmptyCategoryDeleted: manager->Categories()->Delete(2); break;
      case wyCommandFreed: TObject::Free(first); break;
      // The popup's "Delete Link" and "Delete Item".
      case wySelectedLinkDeleted: w.Controller()->DeleteSelectedObjects(false, false); break;
      case wySelectedCommandDeleted: w.Controller()->DeleteSelectedObjects(true, false); break;
      case wyLargeIcons: manager->ImageOptions()->SetLargeIcons(true); break;
      case wyMenuOption: manager->SetShowHint(false); break;
    }
    PumpQueuedMessages();
    EXPECT_FALSE(w.FormAlive);
  }
}

// The toolbar a customization popup was opened for goes while the popup is
// open (a designer's delete, code of the program): the controller forgets it
// and the link at once, so that a bar made since at the same address is not
// taken for the one customized.
TEST(TdxBarDesignControllerTest, ACustomizedBarFreedWhileItsPopupIsOpenIsForgotten) {
  TDesignControllerBars w;
  TCustomdxBarControl* bar = w.Bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(w.ShowLinkPopup(0), nullptr);
  ASSERT_EQ(w.Controller()->CustomizingBarControl(), bar);
  TObjectWatch barAlive(bar);
  TObject::Free(w.Toolbar);
  PumpQueuedMessages();
  ASSERT_FALSE(barAlive.Alive());
  EXPECT_EQ(w.Controller()->CustomizingBarControl(), nullptr);
  EXPECT_EQ(w.Controller()->CustomizingItemLink(), nullptr);
}

TEST(TdxBarDesignControllerTest, TheManagerOfAPopupIsForgottenWithItsForm) {
  TDesignControllerBars w;
  ASSERT_NE(w.ShowLinkPopup(0), nullptr);
  ASSERT_EQ(w.Controller()->CustomizingBarManager(), w.Manager);
  w.Form->SetDesigning(false);
  TObject::Free(w.Form);
  PumpQueuedMessages();
  EXPECT_EQ(w.Controller()->CustomizingBarManager(), nullptr);
}

// A toolbar freed while its popup entry waits is not toggled through the
// entry, even when a new toolbar has taken its address.
TEST_F(TCustomizationFormTest, AToolbarsPopupEntryOfAFreedToolbarTogglesNoNewToolbarAtItsAddress) {
  auto controller = MakeOwned<TdxBarDesignController>();
  TdxBar* extra = Manager->AddToolBar();
  extra->SetCaption(L"Extra");
  auto* sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
  TdxBarItemLinks* links = sub->ItemLinks();
  controller->InitToolBarPopup(links);
  ASSERT_EQ(DesignControllerCaptions(links), (std::vector<String>{L"Standard", L"Extra", L"&Customize..."}));
  TdxBarItem* entry = links->Items(1)->Item();
  const NativeInt freed = reinterpret_cast<NativeInt>(extra);
  TObject::Free(extra);
  // The heap hands a freed block of the size back to the next toolbar made
  // (it does under this runtime); a heap that does not leaves nothing to show.
  TdxBar* newcomer = nullptr;
  for (int i = 0; i < 8 && !newcomer; ++i)
    if (TdxBar* bar = Manager->AddToolBar(); reinterpret_cast<NativeInt>(bar) == freed) newcomer = bar;
  if (!newcomer) GTEST_SKIP() << "no toolbar was made at the freed address";
  newcomer->SetVisible(true);
  entry->Click();
  EXPECT_TRUE(newcomer->Visible());
  EXPECT_TRUE(Toolbar->Visible());
}
