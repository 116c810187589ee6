// What the customization form runs may free the customized form, and its
// manager and the customization form with it: the handlers a close of the
// customization form runs, the handlers of a toolbar shown or hidden from the
// toolbars list, the sub menu an item dragged over a sub item opens, and the
// modal loops of the form's dialogs and questions (a timer of the program,
// or a handler the answer runs). Whatever goes, the code that ran it touches
// nothing freed afterwards: every object of a case has pages of its own that
// go with it (the guarded heap), so any read of what went faults. The input
// is the user's: SendInput, through the bars' hooks, the modal loops and the
// drag loop.
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"

#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/customization/dxBarQuickCustomization.h"
#include "bars/customization/dxBarItemEd.h"
#include "bars/customization/dxBarNameEd.h"
#include "bars/customization/dxBarPopupMenuEd.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarSubItems.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/RealMouse.h"
#include "tests/support/ScopedHook.h"
#include "tests/platform/gui/StdCtrlsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Keys as a user types them, gone through when the form they went to is gone.
bool CustFreeingKeys(const std::vector<std::pair<WORD, bool>>& AKeys) {
  return TInputScript({[AKeys] { return KeyInputs(AKeys); }}).Run(&ApplicationLoopStep);
}

// What a handler or the test frees.
enum TCustFreeWhat { cfwForm, cfwManager, cfwSubItem, cfwDragged };

const char* CustFreeWhatName(TCustFreeWhat AWhat) {
  switch (AWhat) {
    case cfwForm: return "the customized form";
    case cfwManager: return "the manager";
    case cfwSubItem: return "the sub item";
    case cfwDragged: return "the dragged item";
  }
  return "";
}

// Frees what it is told to on its first call, from whichever handler it is bound to.
struct TCustFreeingHandler : TObject {
  std::function<void()> Frees;
  int Calls = 0;
  void Act() {
    if (++Calls == 1 && Frees) Frees();
  }
  void Notify(TObject*) { Act(); }
  void BarEvent(TdxBarManager*, TdxBar*) { Act(); }
  void LinkEvent(TdxBarManager*, TdxBarItemLink*) { Act(); }
};

// The customized form with a sub item beside the toolbar's two buttons, customizing.
class TCustomizationFreeingTest : public TCustomizationFormTest {
 protected:
  void SetUp() override {
    // Whole pages for every object of the case, gone with it: any read of
    // what a handler freed faults, whatever the poison in it says.
    OpenHeapGuard();
    TCustomizationFormTest::SetUp();
    Sub = static_cast<TdxBarSubItem*>(Manager->AddItem(TdxBarSubItem::StaticClass()));
    Sub->SetCaption(L"Sub");
    TdxBarButton* entry = Manager->AddButton();
    entry->SetCaption(L"Entry");
    Sub->ItemLinks()->Add(entry);
    Toolbar->ItemLinks()->Add(Sub);
    Manager->Customizing(true);
    ASSERT_NE(OpenForm(), nullptr);
    // Out of the way of the toolbar and the sub item's menu.
    OpenForm()->SetBounds(640, 360, OpenForm()->Width(), OpenForm()->Height());
    PumpQueuedMessages();
  }
  void TearDown() override {
    if (!Form) Manager = nullptr;
    TCustomizationFormTest::TearDown();
    Form = nullptr;
    Manager = nullptr;
    EXPECT_EQ(CloseHeapGuard(), 0) << "block(s) written to after they were freed";
  }
  // Every case but the first of a table starts on a fresh form.
  void Fresh(bool& AFirst) {
    if (!std::exchange(AFirst, false)) {
      TearDown();
      SetUp();
    }
    Handler.Calls = 0;
  }
  void Free(TCustFreeWhat AWhat) {
    switch (AWhat) {
      case cfwForm:
        TObject::Free(std::exchange(Form, nullptr));
        Manager = nullptr;
        break;
      case cfwManager:
        TObject::Free(std::exchange(Manager, nullptr));
        break;
      case cfwSubItem:
        TObject::Free(Sub);
        break;
      case cfwDragged:
        TObject::Free(Toolbar->ItemLinks()->Items(0)->Item());
        break;
    }
  }
  TPoint LinkCenter(int AIndex) {
    auto* bar = dynamic_cast<TCustomdxBarControl*>(Toolbar->Control());
    const TRect r = Toolbar->ItemLinks()->Items(AIndex)->ItemRect();
    return bar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  // The customization ended with what went: no form, no customizing manager.
  void ExpectCustomizationEnded() {
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
    EXPECT_EQ(dxBarManagerList()->CustomizingBarManager(), nullptr);
  }

  TdxBarSubItem* Sub = nullptr;
  TCustFreeingHandler Handler;
};

}  // namespace

// Alt+F4 on the customization form: its close switches customizing off, which
// closes a sub item's menu that is open (its OnCloseUp) and tells the manager
// the form hides (OnHideCustomizingForm). Either handler frees the form or
// the manager.
TEST_F(TCustomizationFreeingTest, AltF4OnTheCustomizationFormWhoseCloseHandlersFree) {
  const struct {
    bool subMenuOpen;
    TCustFreeWhat what;
  } cases[] = {{false, cfwForm}, {false, cfwManager}, {true, cfwForm}, {true, cfwManager}};
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.subMenuOpen ? "OnCloseUp of the open sub menu frees " : "OnHideCustomizingForm frees ") +
                 CustFreeWhatName(c.what));
    Fresh(first);
    Handler.Frees = [this, what = c.what] { Free(what); };
    if (c.subMenuOpen) {
      Sub->OnCloseUp = TNotifyEvent::Bind<&TCustFreeingHandler::Notify>(&Handler);
      ASSERT_TRUE(RealClickAt(LinkCenter(2), false, 1, [this] { return Sub->ItemLinks()->BarControl() != nullptr; }));
      ASSERT_NE(Sub->ItemLinks()->BarControl(), nullptr);
    } else {
      Manager->OnHideCustomizingForm = TNotifyEvent::Bind<&TCustFreeingHandler::Notify>(&Handler);
    }
    SetForegroundWindow(OpenForm()->Handle());
    ASSERT_TRUE(PumpMessagesUntil([] { return GetForegroundWindow() == OpenForm()->Handle(); }));
    {
      ASSERT_TRUE(CustFreeingKeys({{WORD(VK_MENU), false}, {WORD(VK_F4), false}, {WORD(VK_F4), true}, {WORD(VK_MENU), true}}));
    }
    EXPECT_EQ(Handler.Calls, 1);
    ExpectCustomizationEnded();
  }
}

// An item dragged over a sub item opens its menu under the pointer, so that
// the item can be dropped into it; the sub item's OnPopup or OnClick frees
// the form, the manager, the sub item or the dragged item. The drag goes on
// to its release without what went.
TEST_F(TCustomizationFreeingTest, AnItemDraggedOverASubItemWhoseHandlerFrees) {
  bool first = true;
  for (bool onClick : {false, true})
    for (TCustFreeWhat what : {cfwForm, cfwManager, cfwSubItem, cfwDragged}) {
      SCOPED_TRACE(std::string(onClick ? "OnClick frees " : "OnPopup frees ") + CustFreeWhatName(what));
      Fresh(first);
      Handler.Frees = [this, what] { Free(what); };
      (onClick ? Sub->OnClick : Sub->OnPopup) = TNotifyEvent::Bind<&TCustFreeingHandler::Notify>(&Handler);
      const TPoint open = LinkCenter(0), sub = LinkCenter(2), save = LinkCenter(1);
      {
        TItemDragScript drag(open, TPoint(open.X + 8, open.Y + 8),
                             {[sub] { return DragMoveInputs(sub); }, [save] { return DragMoveInputs(save); },
                              [save] { return DropInputs(save); }});
        ASSERT_TRUE(drag.Run());
        EXPECT_TRUE(drag.DraggingSeen);
        EXPECT_FALSE(drag.LoopStillRunning);
      }
      EXPECT_EQ(Handler.Calls, 1);
      switch (what) {
        case cfwForm:
        case cfwManager:
          ExpectCustomizationEnded();
          break;
        case cfwSubItem:
          EXPECT_EQ(Toolbar->ItemLinks()->Count(), 2);
          break;
        case cfwDragged:
          EXPECT_EQ(BarLinkCaptions(Toolbar), (std::vector<String>{L"Save", L"Sub"}));
          break;
      }
    }
}

// The sub-menu editor is open with its menu closed; a toolbar link dragged
// over the editor activates it, which shows its menu again, and the menu's
// list combo draws its line through OnDrawItem, which frees the form or the
// manager, and the drag with them. The drag ends there; the sub item, whose
// free waited for the drawing, goes after the manager and its dragged link.
TEST_F(TCustomizationFreeingTest, ALinkDraggedOverTheSubMenuEditorWhoseMenuDrawingFrees) {
  bool first = true;
  for (TCustFreeWhat what : {cfwForm, cfwManager}) {
    const std::string name = std::string("OnDrawItem frees ") + CustFreeWhatName(what);
    SCOPED_TRACE(name);
    TNamedCase named(name);
    Fresh(first);
    auto* combo = static_cast<TdxBarCombo*>(Manager->AddItem(TdxBarCombo::StaticClass()));
    combo->Items()->Add(L"Board");
    combo->SetItemIndex(0);
    Sub->ItemLinks()->Add(combo);
    dxBarShowSubMenuEditor(Sub->ItemLinks());
    PumpQueuedMessages();
    TdxBarSubMenuEditor* editor = dxBarGetSubMenuEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetBounds(300, 420, editor->Width(), editor->Height());
    PumpQueuedMessages();
    if (IdxBarControl* bar = Sub->ItemLinks()->BarControl())
      if (auto* menu = dynamic_cast<IdxBarSubMenuControl*>(bar->BarControlObject())) menu->HideMenu();
    PumpQueuedMessages();
    ASSERT_EQ(Sub->ItemLinks()->BarControl(), nullptr);
    Handler.Frees = [this, what] { Free(what); };
    struct TDrawFreer : TObject {
      TCustFreeingHandler* Handler;
      void DrawLine(TObject*, int, const TRect&, TOwnerDrawState) { Handler->Act(); }
    } drawer;
    drawer.Handler = &Handler;
    combo->OnDrawItem = TdxBarDrawItemEvent::Bind<&TDrawFreer::DrawLine>(&drawer);
    RECT e{};
    GetWindowRect(editor->Handle(), &e);
    const TPoint press = LinkCenter(0), over((e.left + e.right) / 2, e.top + 8);
    {
      TItemDragScript drag(press, TPoint(press.X + 8, press.Y + 8),
                           {[over] { return DragMoveInputs(over); },
                            [over] { return DragMoveInputs(TPoint(over.X + 2, over.Y)); },
                            [over] { return DropInputs(TPoint(over.X + 2, over.Y)); }});
      ASSERT_TRUE(drag.Run());
      EXPECT_TRUE(drag.DraggingSeen);
      EXPECT_FALSE(drag.LoopStillRunning);
    }
    PumpQueuedMessages();
    EXPECT_GE(Handler.Calls, 1);
    ExpectCustomizationEnded();
    EXPECT_EQ(dxBarGetSubMenuEditor(), nullptr);
  }
}

// The toolbars list shows or hides a toolbar by Space or by a click in its
// row's check square; OnBarVisibleChange frees the form or the manager, and
// the customization form and its list with them.
TEST_F(TCustomizationFreeingTest, AToolbarShownFromTheToolbarsListWhoseHandlerFrees) {
  bool first = true;
  for (bool bySpace : {true, false})
    for (TCustFreeWhat what : {cfwForm, cfwManager}) {
      SCOPED_TRACE(std::string(bySpace ? "Space, " : "a click in the check square, ") + CustFreeWhatName(what));
      Fresh(first);
      Handler.Frees = [this, what] { Free(what); };
      Manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TCustFreeingHandler::BarEvent>(&Handler);
      TListBox* list = OpenForm()->lbBarsList;
      OpenForm()->PageControl->SetActivePage(OpenForm()->tsToolbars);
      list->SetItemIndex(0);
      PumpQueuedMessages();
      {
        if (bySpace) {
          FocusFormControl(list);
          ASSERT_TRUE(CustFreeingKeys({{WORD(VK_SPACE), false}, {WORD(VK_SPACE), true}}));
        } else {
          const TRect r = list->ItemRect(0);
          const TPoint square = list->ClientToScreen(TPoint(r.Left + 4, (r.Top + r.Bottom) / 2));
          ClickAt(square);
        }
      }
      EXPECT_EQ(Handler.Calls, 1);
      ExpectCustomizationEnded();
    }
}

// The customization form takes the activation as it opens and gives it back
// to the customized form as it closes (from code, or Alt+F4): the customized
// form's OnDeactivate or OnActivate frees the form or the manager, which ends
// the customization form in the middle of its own activation or teardown.
TEST_F(TCustomizationFreeingTest, TheCustomizedFormsActivationHandlersFreeAsTheFormOpensOrCloses) {
  enum TWay { cwOpen, cwCloseFromCode, cwAltF4 };
  const struct {
    const char* Name;
    TWay Way;
  } ways[] = {{"opening, OnDeactivate frees ", cwOpen},
              {"Customizing off, OnActivate frees ", cwCloseFromCode},
              {"Alt+F4, OnActivate frees ", cwAltF4}};
  bool first = true;
  for (const auto& w : ways)
    for (TCustFreeWhat what : {cfwForm, cfwManager}) {
      SCOPED_TRACE(std::string(w.Name) + CustFreeWhatName(what));
      Fresh(first);
      Handler.Frees = [this, what] { Free(what); };
      if (w.Way == cwOpen) {
        Manager->Customizing(false);
        SetForegroundWindow(Form->Handle());
        ASSERT_TRUE(PumpMessagesUntil([this] { return GetActiveWindow() == Form->Handle(); }));
        Form->OnDeactivate = TNotifyEvent::Bind<&TCustFreeingHandler::Notify>(&Handler);
        Manager->Customizing(true);
      } else {
        Form->OnActivate = TNotifyEvent::Bind<&TCustFreeingHandler::Notify>(&Handler);
        SetForegroundWindow(OpenForm()->Handle());
        ASSERT_TRUE(PumpMessagesUntil([] { return GetForegroundWindow() == OpenForm()->Handle(); }));
        if (w.Way == cwCloseFromCode)
          Manager->Customizing(false);
        else
          ASSERT_TRUE(CustFreeingKeys({{WORD(VK_MENU), false}, {WORD(VK_F4), false}, {WORD(VK_F4), true}, {WORD(VK_MENU), true}}));
      }
      PumpQueuedMessages();
      EXPECT_EQ(Handler.Calls, 1);
      ExpectCustomizationEnded();
    }
}

// A manager with another form's toolbar merged in sets the merge aside as the
// customization form opens; the link handler told of it frees either form.
TEST(TCustomizationMergeFreeingTest, AMergeSetAsideAsTheFormOpensWhoseHandlerFreesAForm) {
  for (bool mainFreed : {true, false}) {
    SCOPED_TRACE(mainFreed ? "the customized form freed" : "the merged form freed");
    THeapGuard guard;
    TObjectWatch main(Make<TCustomizedForm>(nullptr)), child(Make<TCustomizedForm>(nullptr));
    auto* mainManager = Make<TdxBarManager>(static_cast<TComponent*>(main.Get()));
    auto* childManager = Make<TdxBarManager>(static_cast<TComponent*>(child.Get()));
    for (TdxBarManager* manager : {mainManager, childManager}) {
      TdxBar* bar = manager->AddToolBar();
      bar->SetCaption(L"Menu");
      bar->SetDockingStyle(dsTop);
      bar->SetVisible(true);
      TdxBarButton* button = manager->AddButton();
      button->SetMergeOrder(manager == childManager ? 100 : 0);
      bar->ItemLinks()->Add(button);
    }
    mainManager->Merge(childManager, true);
    TCustFreeingHandler handler;
    handler.Frees = [&] { TObject::Free((mainFreed ? main : child).Get()); };
    mainManager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TCustFreeingHandler::LinkEvent>(&handler);
    mainManager->Customizing(true);
    EXPECT_EQ(handler.Calls, 1);
    if (main) {
      EXPECT_NE(dxBarGetCustomizationForm(), nullptr);
      mainManager->Customizing(false);
    }
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
    TObject::Free(main.Get());
    TObject::Free(child.Get());
    PumpQueuedMessages();
  }
}


namespace {

// The thread's message box while one is up.
BOOL CALLBACK CustFreeingFindBox(HWND AWnd, LPARAM AFound) {
  wchar_t name[16] = L"";
  GetClassNameW(AWnd, name, 16);
  if (!IsWindowVisible(AWnd) || String(name) != L"#32770") return TRUE;
  *reinterpret_cast<HWND*>(AFound) = AWnd;
  return FALSE;
}

HWND CustFreeingMessageBox() {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &CustFreeingFindBox, reinterpret_cast<LPARAM>(&box));
  return box;
}

// How the modal loop is answered: the form freed while it is up (as a timer of
// the program may), then OK if it is still there; or OK, and a handler the
// answer runs frees the form; or the toolbar the loop is about, or the
// manager, freed while it is up, then OK.
enum TCustLoopWay { clwFreedWhileUp, clwHandlerOfTheAnswer, clwToolbarFreedWhileUp, clwManagerFreedWhileUp };

// The customized form as a program stores it: its manager reads its layout
// from the definition, so the toolbars page offers Reset.
constexpr const char* kCustFreeingReadDefinition =
    "object ShopForm: TCustomizedForm\n"
    "  Left = 40\n"
    "  Top = 40\n"
    "  Width = 560\n"
    "  Height = 300\n"
    "  Caption = 'Shop'\n"
    "  object BarManager: TdxBarManager\n"
    "    Categories.Strings = (\n"
    "      'File'\n"
    "      'Edit')\n"
    "    Categories.ItemsVisibles = (\n"
    "      2\n"
    "      2)\n"
    "    Categories.Visibles = (\n"
    "      True\n"
    "      True)\n"
    "    PopupMenuLinks = <>\n"
    "    UseSystemFont = True\n"
    "    object Standard: TdxBar\n"
    "      Caption = 'Standard'\n"
    "      CaptionButtons = <>\n"
    "      DockedDockingStyle = dsTop\n"
    "      DockingStyle = dsTop\n"
    "      ItemLinks = <\n"
    "        item\n"
    "          Visible = True\n"
    "          ItemName = 'btnOpen'\n"
    "        end>\n"
    "      Row = 0\n"
    "      UseOwnFont = False\n"
    "      Visible = True\n"
    "    end\n"
    "    object btnOpen: TdxBarButton\n"
    "      Caption = 'Open'\n"
    "      Category = 0\n"
    "      Visible = ivAlways\n"
    "    end\n"
    "  end\n"
    "end\n";

// A modal loop the customization form runs, and how a user opens it: a key
// on one of its lists, or the toolbars page's Rename button.
struct TCustModalLoopCase {
  const char* Name;
  bool Design;          // the form designed: the categories and commands lists take keys
  bool MessageBox;      // a question, else a dialog of the form
  TCustLoopWay Way;
  enum TOpen {
    opToolbarsList,
    opCategoriesList,
    opCommandsList,
    opRenameButton,
    opResetButton,
    opCategoriesModifyMenu,
    opCommandsModifyMenu
  } Open;
  WORD Key;
};

void PrintTo(const TCustModalLoopCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class TCustomizationModalLoopTest : public ::testing::TestWithParam<TCustModalLoopCase> {
 public:
  void FreeHost() {
    ++Frees;
    TObject::Free(std::exchange(Host, nullptr));
  }
  int Frees = 0;

 protected:
  void SetUp() override {
    // Whole pages for every object of the case, gone with it: any read of
    // what the loop freed faults, whatever the poison in it says.
    OpenHeapGuard();
    SetCursorPos(0, 0);
    const TCustModalLoopCase& c = GetParam();
    if (c.Design) TListSyncDesigner::Current = &Designer;
    if (c.Open == TCustModalLoopCase::opResetButton) {
      Host = Make<TCustomizedForm>(nullptr);
      stdtest::ReadDefinition(kCustFreeingReadDefinition, Host);
      Manager = dxBarManagerFromObject(Host);
      ASSERT_NE(Manager, nullptr);
    } else {
      Host = c.Design ? static_cast<TForm*>(Make<TListSyncDesignedForm>(nullptr)) : Make<TCustomizedForm>(nullptr);
      Host->SetBounds(40, 40, 560, 300);
      Manager = Make<TdxBarManager>(Host);
      Manager->Categories()->Add(L"File");
      Manager->Categories()->Add(L"Edit");
      TdxBar* toolbar = Manager->AddToolBar();
      toolbar->SetCaption(L"Standard");
      toolbar->SetDockingStyle(dsTop);
      TdxBarButton* button = Manager->AddButton();
      button->SetCaption(L"Open");
      toolbar->ItemLinks()->Add(button);
      toolbar->SetVisible(true);
    }
    Host->Show();
    PumpQueuedMessages();
    Manager->Customizing(true);
    Custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
    ASSERT_NE(Custom, nullptr);
    Custom->SetBounds(640, 360, Custom->Width(), Custom->Height());
    PumpQueuedMessages();
  }
  void TearDown() override {
    if (Host && Manager && dxBarGetCustomizationForm()) Manager->Customizing(false);
    TObject::Free(Host);
    PumpQueuedMessages();
    TListSyncDesigner::Current = nullptr;
    EXPECT_EQ(CloseHeapGuard(), 0) << "block(s) written to after they were freed";
  }
  // The answer inside the loop: the form freed first when the case says so,
  // then OK if the loop is still up.
  std::vector<INPUT> Answer(HWND ALoopWindow, const std::function<std::vector<INPUT>()>& AOk) {
    if (GetParam().Way == clwFreedWhileUp) FreeHost();
    if (GetParam().Way == clwToolbarFreedWhileUp) TObject::Free(Manager->Bars()->Items(0));
    if (GetParam().Way == clwManagerFreedWhileUp) TObject::Free(std::exchange(Manager, nullptr));
    if (!IsWindow(ALoopWindow) || !IsWindowVisible(ALoopWindow)) return {};
    return AOk();
  }
  // What opens the loop, as a user opens it.
  void Open() {
    const TCustModalLoopCase& c = GetParam();
    if (c.Open == TCustModalLoopCase::opRenameButton || c.Open == TCustModalLoopCase::opResetButton) {
      Custom->PageControl->SetActivePage(Custom->tsToolbars);
      ClickListRow(Custom->lbBarsList, 0);
      TButton* button = c.Open == TCustModalLoopCase::opResetButton ? Custom->BBarReset : Custom->BBarRename;
      ASSERT_TRUE(button->Visible());
      ASSERT_TRUE(button->Enabled());
      ASSERT_TRUE(TInputScript({[button] { return ClickControlInputs(button); }}).Run(&ApplicationLoopStep));
      return;
    }
    // The design-time "... modify" buttons drop their menus down; the entry
    // picked there asks its question.
    if (c.Open == TCustModalLoopCase::opCategoriesModifyMenu || c.Open == TCustModalLoopCase::opCommandsModifyMenu) {
      Custom->PageControl->SetActivePage(Custom->tsItems);
      PumpQueuedMessages();
      ClickListRow(Custom->lbCategories, 0);
      if (c.Open == TCustModalLoopCase::opCategoriesModifyMenu)
        PickFromModifyMenu(Custom, Custom->CategoriesPopupMenu, Custom->CategoriesDelete);
      else
        PickFromModifyMenu(Custom, Custom->CommandsPopupMenu, Custom->CommandsClear);
      return;
    }
    TListBox* list = c.Open == TCustModalLoopCase::opToolbarsList     ? Custom->lbBarsList
                     : c.Open == TCustModalLoopCase::opCategoriesList ? Custom->lbCategories
                                                                      : Custom->lbItems;
    Custom->PageControl->SetActivePage(c.Open == TCustModalLoopCase::opToolbarsList ? Custom->tsToolbars : Custom->tsItems);
    PumpQueuedMessages();
    ClickListRow(list, 0);
    TypeKeyInto(list, c.Key);
  }

  TListSyncDesigner Designer;
  TScopedHook<TdxBarDesignerLookup> Lookup{dxBarDesignerLookup(), &TListSyncDesigner::Lookup};
  TForm* Host = nullptr;
  TdxBarManager* Manager = nullptr;
  TdxBarCustomizationForm* Custom = nullptr;
};

}  // namespace

TEST_P(TCustomizationModalLoopTest, TheFormFreedFromTheLoopEndsTheCommand) {
  const TCustModalLoopCase& c = GetParam();
  struct THandler : TObject {
    TCustomizationModalLoopTest* Test;
    void BarEvent(TdxBarManager*, TdxBar*) {
      if (!Test->Frees) Test->FreeHost();
    }
  } handler;
  handler.Test = this;
  if (c.Way == clwHandlerOfTheAnswer) {
    Manager->OnBarAdd = TdxBarEvent::Bind<&THandler::BarEvent>(&handler);
    Manager->OnBarDelete = TdxBarEvent::Bind<&THandler::BarEvent>(&handler);
    Manager->OnBarAfterReset = TdxBarEvent::Bind<&THandler::BarEvent>(&handler);
  }
  int answered = 0;
  // Either kind of loop is answered from inside it, once it shows.
  std::optional<TInputScript> box;
  std::optional<TModalScript<TdxBarNameEd>> name;
  std::optional<TModalScript<TdxBarItemAddEditor>> addItem;
  if (c.MessageBox) {
    box.emplace(std::vector<TInputScript::TStep>{[&]() -> TStepInputs {
      HWND found = CustFreeingMessageBox();
      if (!found) return std::nullopt;
      ++answered;
      return Answer(found, [found] {
        RECT r{};
        GetWindowRect(GetDlgItem(found, IDOK), &r);
        return ClickInputs(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      });
    }});
    box->Start();
  } else if (c.Open == TCustModalLoopCase::opCommandsList) {
    addItem.emplace(std::vector<TModalScript<TdxBarItemAddEditor>::TStep>{[&](TdxBarItemAddEditor* d) {
      ++answered;
      return Answer(d->Handle(), [d] { return ClickControlInputs(d->BOk); });
    }});
  } else {
    name.emplace(std::vector<TModalScript<TdxBarNameEd>::TStep>{[&](TdxBarNameEd* d) {
      ++answered;
      return Answer(d->Handle(), [d] { return JoinInputs({TypeIntoInputs(d->EName, L"Tools"), ClickControlInputs(d->BOK)}); });
    }});
  }
  Open();
  EXPECT_EQ(answered, 1);
  if (c.Way == clwToolbarFreedWhileUp) {
    // The form and its customization stay, without the toolbar.
    ASSERT_NE(Host, nullptr);
    EXPECT_EQ(Manager->Bars()->Count(), 0);
    EXPECT_EQ(dxBarGetCustomizationForm(), Custom);
    return;
  }
  if (c.Way == clwManagerFreedWhileUp) {
    // The form stays; the customization went with its manager.
    ASSERT_NE(Host, nullptr);
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(Host->Handle()));
    return;
  }
  EXPECT_EQ(Frees, 1);
  EXPECT_EQ(Host, nullptr);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, TCustomizationModalLoopTest,
    ::testing::Values(
        TCustModalLoopCase{"NewToolbarNameDialog_FormFreedWhileUp", false, false, clwFreedWhileUp,
                           TCustModalLoopCase::opToolbarsList, VK_INSERT},
        TCustModalLoopCase{"NewToolbarNameDialog_OnBarAddFreesTheForm", false, false, clwHandlerOfTheAnswer,
                           TCustModalLoopCase::opToolbarsList, VK_INSERT},
        TCustModalLoopCase{"DeleteToolbarQuestion_FormFreedWhileUp", false, true, clwFreedWhileUp,
                           TCustModalLoopCase::opToolbarsList, VK_DELETE},
        TCustModalLoopCase{"DeleteToolbarQuestion_OnBarDeleteFreesTheForm", false, true, clwHandlerOfTheAnswer,
                           TCustModalLoopCase::opToolbarsList, VK_DELETE},
        TCustModalLoopCase{"RenameToolbarNameDialog_FormFreedWhileUp", false, false, clwFreedWhileUp,
                           TCustModalLoopCase::opRenameButton, 0},
        TCustModalLoopCase{"RenameToolbarNameDialog_ToolbarFreedWhileUp", false, false, clwToolbarFreedWhileUp,
                           TCustModalLoopCase::opRenameButton, 0},
        TCustModalLoopCase{"DeleteCategoryQuestion_FormFreedWhileUp", true, true, clwFreedWhileUp,
                           TCustModalLoopCase::opCategoriesList, VK_DELETE},
        TCustModalLoopCase{"AddCommandDialog_FormFreedWhileUp", true, false, clwFreedWhileUp,
                           TCustModalLoopCase::opCommandsList, VK_INSERT},
        TCustModalLoopCase{"DeleteCategoryFromTheModifyMenu_FormFreedWhileUp", true, true, clwFreedWhileUp,
                           TCustModalLoopCase::opCategoriesModifyMenu, 0},
        TCustModalLoopCase{"ClearCommandsFromTheModifyMenu_FormFreedWhileUp", true, true, clwFreedWhileUp,
                           TCustModalLoopCase::opCommandsModifyMenu, 0},
        TCustModalLoopCase{"ResetToolbarQuestion_FormFreedWhileUp", false, true, clwFreedWhileUp,
                           TCustModalLoopCase::opResetButton, 0},
        TCustModalLoopCase{"ResetToolbarQuestion_ToolbarFreedWhileUp", false, true, clwToolbarFreedWhileUp,
                           TCustModalLoopCase::opResetButton, 0},
        TCustModalLoopCase{"ResetToolbarQuestion_ManagerFreedWhileUp", false, true, clwManagerFreedWhileUp,
                           TCustModalLoopCase::opResetButton, 0},
        TCustModalLoopCase{"ResetToolbarQuestion_OnBarAfterResetFreesTheForm", false, true, clwHandlerOfTheAnswer,
                           TCustModalLoopCase::opResetButton, 0}),
    [](const ::testing::TestParamInfo<TCustModalLoopCase>& AInfo) { return std::string(AInfo.param.Name); });

namespace {

// The customized form shown, its customization form not open yet.
class TDirectCustomizationFormTest : public TCustomizationFormTest {
 protected:
  void SetUp() override {
    OpenHeapGuard();
    TCustomizationFormTest::SetUp();
  }
  void TearDown() override {
    if (!Form) Manager = nullptr;
    TCustomizationFormTest::TearDown();
    EXPECT_EQ(CloseHeapGuard(), 0) << "block(s) written to after they were freed";
  }
};

}  // namespace

// A program opens the customization form itself, not by switching its
// manager to customizing; then the customized form, or the manager alone, is
// freed. The customization form goes with its manager: a later click where
// its Close button was reaches nothing of what went, and the customized form
// it disabled is given back.
TEST_F(TDirectCustomizationFormTest, AFormOpenedDirectlyGoesWithItsManager) {
  for (bool freeForm : {true, false}) {
    SCOPED_TRACE(freeForm ? "the customized form freed" : "the manager freed");
    if (!freeForm) {
      TearDown();
      SetUp();
    }
    dxBarShowCustomizationForm(Manager, true);
    auto* custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
    ASSERT_NE(custom, nullptr);
    custom->SetBounds(640, 360, custom->Width(), custom->Height());
    PumpQueuedMessages();
    ClickListRow(custom->lbBarsList, 0);
    const HWND window = custom->Handle();
    const POINT close = ControlCentre(custom->BClose);
    if (freeForm) {
      TObject::Free(std::exchange(Form, nullptr));
      Manager = nullptr;
    } else {
      TObject::Free(std::exchange(Manager, nullptr));
    }
    PumpQueuedMessages();
    EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    ClickAt(TPoint(close.x, close.y));
    if (Form) {
      EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
    }
  }
}

// The toolbar's own Reset Toolbar entry (its mark's popup, Add or Remove
// Buttons) of a form whose manager read its layout: the question's loop frees
// the form or the toolbar, or OK runs an OnBarAfterReset that frees the form.
// The reset and the menus that ran it end without what went.
TEST(TQuickResetFreeingTest, TheMarksResetToolbarEntryWhoseQuestionsLoopFrees) {
  enum TWay { kFormFreedWhileUp, kToolbarFreedWhileUp, kOnBarAfterResetFreesTheForm };
  const char* names[] = {"the form freed while the question is up", "the toolbar freed while the question is up",
                         "OnBarAfterReset frees the form"};
  for (TWay way : {kFormFreedWhileUp, kToolbarFreedWhileUp, kOnBarAfterResetFreesTheForm}) {
    SCOPED_TRACE(names[way]);
    OpenHeapGuard();
    SetCursorPos(0, 0);
    struct THost : TObject {
      TForm* Form = nullptr;
      int Frees = 0;
      void FreeForm() {
        ++Frees;
        TObject::Free(std::exchange(Form, nullptr));
      }
      void BarEvent(TdxBarManager*, TdxBar*) { FreeForm(); }
    } host;
    host.Form = Make<TCustomizedForm>(nullptr);
    stdtest::ReadDefinition(kCustFreeingReadDefinition, host.Form);
    TdxBarManager* manager = dxBarManagerFromObject(host.Form);
    ASSERT_NE(manager, nullptr);
    manager->SetCanCustomize(true);
    if (way == kOnBarAfterResetFreesTheForm)
      manager->OnBarAfterReset = TdxBarEvent::Bind<&THost::BarEvent>(&host);
    TdxBar* toolbar = manager->Bars()->Items(0);
    host.Form->Show();
    PumpQueuedMessages();
    auto* bar = dynamic_cast<TdxBarControl*>(toolbar->Control());
    ASSERT_NE(bar, nullptr);
    const TRect mark = bar->GetMarkRect();
    const TPoint markAt = bar->ClientToScreen(TPoint((mark.Left + mark.Right) / 2, (mark.Top + mark.Bottom) / 2));
    ASSERT_TRUE(SendMouseClick(POINT{markAt.X, markAt.Y}, false, false, &ApplicationLoopStep));
    auto* quick = dynamic_cast<TdxBarQuickControl*>(bar->QuickPopup());
    ASSERT_NE(quick, nullptr);
    auto centre = [](TCustomdxBarControl* ABar, TdxBarItemLink* ALink) {
      const TRect r = ALink->ItemRect();
      const TPoint p = ABar->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
      return POINT{p.X, p.Y};
    };
    TdxBarItemLink* addRemove = quick->ItemLinks()->Items(quick->ItemLinks()->Count() - 1);
    ASSERT_TRUE(SendMouseClick(centre(quick, addRemove), false, false, &ApplicationLoopStep));
    auto* opener = dynamic_cast<TdxBarSubItemControl*>(addRemove->Control());
    TdxBarSubMenuControl* menu = opener ? opener->SubMenu() : nullptr;
    ASSERT_NE(menu, nullptr);
    TdxBarItemLink* reset = nullptr;
    for (int i = 0; i < menu->ItemLinks()->Count() && !reset; ++i)
      if (menu->ItemLinks()->Items(i)->Caption() == L"&Reset Toolbar") reset = menu->ItemLinks()->Items(i);
    ASSERT_NE(reset, nullptr) << "a manager that read its layout offers the reset";
    int answered = 0;
    TInputScript box({[&]() -> TStepInputs {
      HWND found = CustFreeingMessageBox();
      if (!found) return std::nullopt;
      ++answered;
      if (way == kFormFreedWhileUp) host.FreeForm();
      if (way == kToolbarFreedWhileUp) TObject::Free(toolbar);
      if (!IsWindow(found) || !IsWindowVisible(found)) return std::vector<INPUT>{};
      RECT r{};
      GetWindowRect(GetDlgItem(found, IDOK), &r);
      return ClickInputs(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }});
    box.Start();
    ASSERT_TRUE(SendMouseClick(centre(menu, reset), false, false, &ApplicationLoopStep));
    PumpQueuedMessages();
    EXPECT_EQ(answered, 1);
    if (way == kToolbarFreedWhileUp) {
      ASSERT_NE(host.Form, nullptr);
      EXPECT_EQ(manager->Bars()->Count(), 0);
    } else {
      EXPECT_EQ(host.Frees, 1);
      EXPECT_EQ(host.Form, nullptr);
    }
    TObject::Free(host.Form);
    PumpQueuedMessages();
    EXPECT_EQ(CloseHeapGuard(), 0) << "block(s) written to after they were freed";
  }
}

namespace {

// Frees what it is told to on its first call, as the program's handler of a
// model list's changes.
struct TCustListChangeFreer : TObject {
  std::function<void()> Frees;
  int Calls = 0;
  void Act() {
    if (++Calls == 1) Frees();
  }
  void BarsChanged(TObject*, TcxComponentCollectionItem*, TcxComponentCollectionNotification) { Act(); }
  void ListChanged(TObject*, TComponent*, TcxComponentCollectionNotification) { Act(); }
  void CategoriesChanged(TObject*) { Act(); }
};

}  // namespace

// The form follows the toolbars, commands, categories and groups through the
// change handlers of the manager's lists, and calls the handler each list had
// before: the program's, which may free the customized form or the manager
// as a toolbar, a command or a category is renamed. The form then went on
// refreshing its lists, the toolbar collection went on telling the freed
// manager, and the renamed command went on telling the freed group that holds it.
TEST_F(TCustomizationFreeingTest, AModelListsOwnChangeHandlerThatFreesEndsTheFormsRefresh) {
  enum TRenamed { rnToolbar, rnCommand, rnCategory };
  bool first = true;
  for (const TRenamed renamed : {rnToolbar, rnCommand, rnCategory})
    for (TCustFreeWhat what : {cfwForm, cfwManager}) {
      const char* names[] = {"a toolbar renamed, ", "a command renamed, ", "a category renamed, "};
      SCOPED_TRACE(std::string(names[renamed]) + CustFreeWhatName(what));
      Fresh(first);
      // The program's handler is there before the form opens. The command
      // belongs to a group too, whose list hears of the rename after.
      Manager->Customizing(false);
      if (renamed == rnCommand) Manager->CreateGroup()->Add(Manager->Items(0));
      TCustListChangeFreer freer;
      freer.Frees = [this, what] { Free(what); };
      if (renamed == rnToolbar)
        Manager->Bars()->OnChange = TcxComponentCollectionChangeEvent::Bind<&TCustListChangeFreer::BarsChanged>(&freer);
      else if (renamed == rnCommand)
        Manager->ItemList()->OnComponentListChanged =
            TcxComponentListChangeEvent::Bind<&TCustListChangeFreer::ListChanged>(&freer);
      else
        Manager->Categories()->OnChange = TNotifyEvent::Bind<&TCustListChangeFreer::CategoriesChanged>(&freer);
      Manager->Customizing(true);
      ASSERT_NE(OpenForm(), nullptr);
      PumpQueuedMessages();
      if (renamed == rnToolbar)
        Toolbar->SetCaption(L"Renamed");
      else if (renamed == rnCommand)
        Manager->Items(0)->SetCaption(L"Renamed");
      else
        Manager->Categories()->Put(0, L"Renamed");
      PumpQueuedMessages();
      EXPECT_GE(freer.Calls, 1);
      ExpectCustomizationEnded();
    }
}
