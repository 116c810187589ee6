// The customization form's lists follow the model and the designer's
// selection, and move and delete their selected objects.
#include "bars/customization/dxBarCustForm.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarCustomizationFormPainter.h"
#include "bars/customization/dxBarItemEd.h"
#include "bars/customization/dxBarNameEd.h"
#include "bars/customization/dxBarRunTimeSelectionController.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarComponents.h"
#include "foundation/cxClasses.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/StdCtrls.h"
#include "tests/bars/customization/dxBarCustomizationTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<TObject*> ListSyncSelection(IdxBarDesigner* ADesigner) {
  TObjectPtr<TdxObjectList> list(Make<TdxObjectList>());
  ADesigner->GetSelection(list.get());
  std::vector<TObject*> result;
  for (int i = 0; i < list->Count(); ++i) result.push_back(list->Get(i));
  return result;
}

std::vector<String> ListSyncRows(TListBox* AList) {
  std::vector<String> rows;
  for (int i = 0; i < AList->Items()->Count(); ++i) rows.push_back(AList->Items()->Get(i));
  return rows;
}

std::vector<int> ListSyncSelectedRows(TListBox* AList) {
  std::vector<int> rows;
  for (int i = 0; i < AList->Items()->Count(); ++i)
    if (AList->GetSelected(i)) rows.push_back(i);
  return rows;
}

// A design-mode form whose manager has the five commands A..E in one
// category, with the customization form open on its commands page.
class TListSyncDesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TListSyncDesigner::Current = &Designer;
    Host = Make<TListSyncDesignedForm>(nullptr);
    Manager = Make<TdxBarManager>(Host);
    Manager->Categories()->Add(L"File");
    for (const wchar_t* caption : {L"A", L"B", L"C", L"D", L"E"}) {
      Items.push_back(Manager->AddButton());
      Items.back()->SetCaption(caption);
    }
    dxBarShowCustomizationForm(Manager, true);
    Custom = dynamic_cast<TdxBarCustomizationForm*>(dxBarGetCustomizationForm());
    ASSERT_NE(Custom, nullptr);
    Custom->PageControl->SetActivePage(Custom->tsItems);
    Commands = Custom->lbItems;
    PumpQueuedMessages();
  }
  void TearDown() override {
    if (dxBarGetCustomizationForm()) dxBarShowCustomizationForm(Manager, false);
    TObject::Free(Host);
    PumpQueuedMessages();
    TListSyncDesigner::Current = nullptr;
  }
  void SelectRows(std::initializer_list<int> ARows) {
    for (int i = 0; i < Commands->Items()->Count(); ++i)
      Commands->SetSelected(i, std::find(ARows.begin(), ARows.end(), i) != ARows.end());
    Custom->PushListBoxSelection(Commands);
  }

  TListSyncDesigner Designer;
  TScopedHook<TdxBarDesignerLookup> Lookup{dxBarDesignerLookup(), &TListSyncDesigner::Lookup};
  TListSyncDesignedForm* Host = nullptr;
  TdxBarManager* Manager = nullptr;
  std::vector<TdxBarButton*> Items;
  TdxBarCustomizationForm* Custom = nullptr;
  TListBox* Commands = nullptr;
};

}  // namespace

TEST_F(TCustomizationFormTest, RunTimeSelectionKeepsOneToolbarAndOneOtherObject) {
  auto controller = MakeOwned<TdxBarRunTimeSelectionController>();
  TChangeCounter changes;
  controller->SetOnSelectionChanged(changes.Event());
  TdxBar* second = Manager->AddToolBar();
  auto* open = static_cast<TdxBarItem*>(Manager->Items(0));
  auto* save = static_cast<TdxBarItem*>(Manager->Items(1));
  struct Step {
    TPersistent* Object;
    TdxBarSelectionOperation Operation;
    std::vector<TObject*> Expected;
    int Changes;
  };
  const Step steps[] = {
      {Toolbar, soExclusive, {Toolbar}, 1},
      {open, soAdd, {Toolbar, open}, 2},
      {save, soExclusive, {Toolbar, save}, 3},  // the command replaces the command only
      {second, soAdd, {save, second}, 4},       // the toolbar replaces the toolbar only
      {save, soAdd, {save, second}, 4},         // already selected: no change at all
      {second, soExclude, {save, second}, 4},   // excluding does nothing at run time
      {nullptr, soExclusive, {second}, 5},      // nil clears the other family
      {nullptr, soExclusive, {second}, 5},      // and with nothing to clear changes nothing
  };
  for (const Step& step : steps) {
    controller->SelectComponent(step.Object, step.Operation);
    EXPECT_EQ(ListSyncSelection(controller.get()), step.Expected);
    EXPECT_EQ(changes.Count, step.Changes);
  }
  EXPECT_TRUE(controller->CanDeleteComponent(save));
  EXPECT_EQ(controller->UniqueName(L"x"), String());
  // A freed object leaves the selection instead of staying behind as a dangling entry.
  controller->SelectComponent(save, soAdd);
  TObject::Free(second);
  EXPECT_EQ(ListSyncSelection(controller.get()), (std::vector<TObject*>{save}));
  EXPECT_FALSE(controller->IsComponentSelected(open));
}

TEST_F(TCustomizationFormTest, ClickingRowsAtRunTimeSelectsAToolbarAndACommandTogether) {
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  auto* save = static_cast<TdxBarItem*>(Manager->Items(1));
  save->SetDescription(L"Writes the file");
  TdxBarRunTimeSelectionController* selection = form->RunTimeSelectionController();
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(form->ListDesigner(), selection);

  auto clickRow = [this](TListBox* AList, int ARow) {
    const TRect r = AList->ItemRect(ARow);
    const TPoint p = AList->ClientToScreen(TPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2));
    // The commands list watches for a drag between the press and the release.
    ClickAt(p);
  };
  clickRow(form->lbBarsList, 0);
  EXPECT_EQ(ListSyncSelection(selection), (std::vector<TObject*>{Toolbar}));
  EXPECT_TRUE(form->aRenameToolBar->Enabled());

  form->PageControl->SetActivePage(form->tsItems);
  PumpQueuedMessages();
  ASSERT_EQ(ListSyncRows(form->lbItems), (std::vector<String>{L"Open", L"Save"}));
  clickRow(form->lbItems, 1);
  EXPECT_EQ(ListSyncSelection(selection), (std::vector<TObject*>{Toolbar, save}));
  EXPECT_EQ(form->DescriptionLabel->Caption(), L"Writes the file");

  // A full refresh of both lists (as after a burst of changes) selects the
  // designer's selection again, in each list.
  form->lbBarsList->SetItemIndex(-1);
  form->lbItems->SetItemIndex(-1);
  form->SynchronizeListBox(form->lbBarsList, nullptr, ccnAdded);
  EXPECT_EQ(form->lbBarsList->ItemIndex(), 0);
  form->SynchronizeListBox(form->lbItems, nullptr, ccnAdded);
  EXPECT_EQ(form->lbItems->ItemIndex(), 1);
}

TEST_F(TCustomizationFormTest, ABurstOfDeferredRefreshesRefreshesEveryListItNamesOnce) {
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  form->PageControl->SetActivePage(form->tsItems);
  PumpQueuedMessages();
  // Emptied behind the form's back: only a refresh fills them again.
  form->lbBarsList->Items()->Clear();
  form->lbItems->Items()->Clear();
  for (TListBox* list : {form->lbBarsList, form->lbItems, form->lbBarsList})
    PostMessageW(form->Handle(), WM_DXREFRESHLISTBOX, reinterpret_cast<WPARAM>(list), 0);
  PumpQueuedMessages();
  EXPECT_EQ(ListSyncRows(form->lbBarsList), (std::vector<String>{L"Standard"}));
  EXPECT_EQ(ListSyncRows(form->lbItems), (std::vector<String>{L"Open", L"Save"}));
}

TEST_F(TListSyncDesignTest, MovingTheSelectionKeepsItABlockAndStopsAtTheEnds) {
  ASSERT_EQ(ListSyncRows(Commands), (std::vector<String>{L"A", L"B", L"C", L"D", L"E"}));
  ASSERT_TRUE(Commands->MultiSelect());
  SelectRows({0, 2});
  EXPECT_TRUE(Custom->aMoveUpItem->Enabled());
  EXPECT_TRUE(Custom->aMoveDownItem->Enabled());
  Custom->MoveListBoxSelection(Commands, Manager->ItemList(), +1);
  PumpQueuedMessages();
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"B", L"D", L"A", L"C", L"E"}));
  EXPECT_EQ(ListSyncSelectedRows(Commands), (std::vector<int>{2, 3}));

  // A block at the top cannot move up: the action says so and moving changes nothing.
  SelectRows({0, 1});
  EXPECT_FALSE(Custom->aMoveUpItem->Enabled());
  EXPECT_TRUE(Custom->aMoveDownItem->Enabled());
  Custom->MoveListBoxSelection(Commands, Manager->ItemList(), -1);
  PumpQueuedMessages();
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"B", L"D", L"A", L"C", L"E"}));
  EXPECT_EQ(ListSyncSelectedRows(Commands), (std::vector<int>{0, 1}));

  // Rows 3 and 4 of five form the bottom block; moving them up makes them rows 2 and 3.
  SelectRows({3, 4});
  EXPECT_FALSE(Custom->aMoveDownItem->Enabled());
  Custom->MoveListBoxSelection(Commands, Manager->ItemList(), -1);
  PumpQueuedMessages();
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"B", L"D", L"C", L"E", L"A"}));
  EXPECT_EQ(ListSyncSelectedRows(Commands), (std::vector<int>{2, 3}));
}

TEST_F(TListSyncDesignTest, DeletingSelectsTheNextRowAndDeletingAllSelectsTheManager) {
  SelectRows({1, 2});
  Custom->DeleteListBoxSelection(Commands, true);
  EXPECT_EQ(Manager->ItemCount(), 3);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"A", L"D", L"E"}));
  EXPECT_EQ(ListSyncSelectedRows(Commands), (std::vector<int>{1}));
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Items[3]}));
  PumpQueuedMessages();
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"A", L"D", L"E"}));

  SelectRows({0, 1, 2});
  Custom->DeleteListBoxSelection(Commands, true);
  EXPECT_EQ(Manager->ItemCount(), 0);
  EXPECT_EQ(Commands->Items()->Count(), 0);
  EXPECT_EQ(Commands->ItemIndex(), -1);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Manager}));
  EXPECT_FALSE(Custom->aDeleteItem->Enabled());
}

TEST_F(TListSyncDesignTest, AChangedItemRewritesOnlyItsRowAndKeepsItsSelection) {
  SelectRows({1, 3});
  Items[3]->SetCaption(L"Delta");
  Custom->SynchronizeListBox(Commands, Items[3], ccnChanged);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"A", L"B", L"C", L"Delta", L"E"}));
  EXPECT_EQ(ListSyncSelectedRows(Commands), (std::vector<int>{1, 3}));
  // The designer's selection reaches the list; the list that pushed it ignores the echo.
  Designer.SelectObject(Items[0], soExclusive);
  EXPECT_EQ(ListSyncSelectedRows(Commands), (std::vector<int>{0}));
}

TEST_F(TCustomizationFormTest, TheToolbarsListTogglesAToolbarOncePerClickOrDoubleClickAndOnSpace) {
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  TListBox* list = form->lbBarsList;
  ASSERT_TRUE(list->HandleAllocated());
  const TRect row = list->ItemRect(0);
  // The square sits at the left edge in either reading order.
  enum TWhere { kSquare, kCaption, kRightEnd };
  struct TCase {
    const char* Name;
    TWhere Where;
    bool DoubleClick;
    bool RightToLeft;
    bool Toggles;
  } cases[] = {
      {"click in the square", kSquare, false, false, true},
      {"click on the caption", kCaption, false, false, false},
      {"double click in the square", kSquare, true, false, true},
      {"double click on the caption", kCaption, true, false, true},
      {"right to left: click in the square", kSquare, false, true, true},
      {"right to left: click at the right end", kRightEnd, false, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    list->SetBiDiMode(c.RightToLeft ? bdRightToLeft : bdLeftToRight);
    PumpQueuedMessages();
    const bool before = Toolbar->Visible();
    const int x = c.Where == kSquare    ? row.Left + row.Height() / 2
                  : c.Where == kCaption ? row.Left + row.Height() + 20
                                        : list->ClientWidth() - row.Height() / 2;
    ClickAt(list->ClientToScreen(TPoint(x, (row.Top + row.Bottom) / 2)), false, c.DoubleClick);
    EXPECT_EQ(Toolbar->Visible(), c.Toggles ? !before : before);
  }
  const bool before = Toolbar->Visible();
  list->SetItemIndex(0);
  ListSyncKey(list, VK_SPACE, false);
  EXPECT_EQ(Toolbar->Visible(), !before);
  // A toolbar that may not be closed stays as it is.
  Toolbar->SetAllowClose(false);
  ListSyncKey(list, VK_SPACE, false);
  EXPECT_EQ(Toolbar->Visible(), !before);
}

namespace {

int ListSyncAnswerOk(HWND, const String&, const String&, UINT) { return IDOK; }

std::vector<String>& ListSyncQuestions() {
  static std::vector<String> questions;
  return questions;
}

int ListSyncRecordOk(HWND, const String& AText, const String&, UINT) {
  ListSyncQuestions().push_back(AText);
  return IDOK;
}

// Every question of the scope is recorded and answered with Answer: a key
// that reaches the wrong command asks, and the test sees it, instead of a
// message box waiting for a user.
struct TListSyncQuestionScope {
  explicit TListSyncQuestionScope(int AAnswer) : Saved(SetMessageBoxFunction(&Record)) {
    Answer() = AAnswer;
    ListSyncQuestions().clear();
  }
  ~TListSyncQuestionScope() { SetMessageBoxFunction(Saved); }
  static int& Answer() {
    static int answer = IDCANCEL;
    return answer;
  }
  static int Record(HWND, const String& AText, const String&, UINT) {
    ListSyncQuestions().push_back(AText);
    return Answer();
  }
  TMessageBoxFunction Saved;
};

}  // namespace

// The lists' keys reach the lists: the buttons of the popup menus beside
// them carry the same short cuts, which the bars' keyboard hook sees first.
TEST_F(TListSyncDesignTest, TheCommandAndCategoryListsTakeTheirKeysInDesignMode) {
  ASSERT_TRUE(Commands->HandleAllocated());
  TListSyncQuestionScope questions(IDCANCEL);
  SelectRows({0});
  ListSyncKey(Commands, VK_DOWN, true);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"B", L"A", L"C", L"D", L"E"}));
  EXPECT_EQ(ListSyncSelectedRows(Commands), (std::vector<int>{1}));
  ListSyncKey(Commands, VK_UP, true);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"A", L"B", L"C", L"D", L"E"}));
  // Del frees the command and asks nothing.
  ListSyncKey(Commands, VK_DELETE, false);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"B", L"C", L"D", L"E"}));
  EXPECT_EQ(Manager->ItemCount(), 4);
  EXPECT_TRUE(ListSyncQuestions().empty());
  // Ctrl+Del is no key of the list.
  SelectRows({0});
  ListSyncKey(Commands, VK_DELETE, true);
  EXPECT_EQ(Manager->ItemCount(), 4);
  // Ins opens the add-item dialog, not a category's name dialog; cancelled, it adds nothing.
  TModalScript<TdxBarItemAddEditor> script({[](TdxBarItemAddEditor* d) { return ClickControlInputs(d->BCancel); }});
  TModalScript<TdxBarNameEd> categoryName({[](TdxBarNameEd* d) { return ClickControlInputs(d->BCancel); }});
  ListSyncKey(Commands, VK_INSERT, false);
  EXPECT_EQ(script.next, 1u);
  EXPECT_EQ(categoryName.next, 0u);
  EXPECT_EQ(Manager->ItemCount(), 4);
  EXPECT_TRUE(ListSyncQuestions().empty());

  // The categories: Del asks and deletes the selected one, but not with Ctrl held.
  TListBox* categories = Custom->lbCategories;
  ASSERT_EQ(ListSyncRows(categories), (std::vector<String>{L"Default", L"File"}));
  ClickListRow(categories, 1);
  TListSyncQuestionScope::Answer() = IDOK;
  ListSyncKey(categories, VK_DELETE, true);
  EXPECT_EQ(Manager->Categories()->Count(), 2);
  ListSyncKey(categories, VK_DELETE, false);
  EXPECT_EQ(ListSyncQuestions(), (std::vector<String>{L"Are you sure you want to delete the 'File' category?"}));
  EXPECT_EQ(Manager->Categories()->Count(), 1);
  EXPECT_EQ(ListSyncRows(categories), (std::vector<String>{L"Default"}));
}

// A button of the commands menu acts when clicked in its menu (the menu
// closes before the click runs), and only while its menu is up: then its
// short cut is the list's key again.
TEST_F(TListSyncDesignTest, AMenuButtonActsFromItsMenuAndIsOffWhileTheMenuIsClosed) {
  SelectRows({0});
  EXPECT_FALSE(Custom->CommandsDelete->Enabled());
  TCheckableButton* modify = nullptr;
  for (int i = 0; i < Custom->ComponentCount() && !modify; ++i)
    if (auto* button = dynamic_cast<TCheckableButton*>(Custom->Components(i));
        button && button->DropDownMenu() == Custom->CommandsPopupMenu)
      modify = button;
  ASSERT_NE(modify, nullptr);
  PumpQueuedMessages();
  bool enabledWhileOpen = false, clicked = false;
  FocusFormControl(Commands);
  // A click on the button; inside the menu's own loop, a click on its Delete entry.
  TInputScript script({[&] { return ClickControlInputs(modify); },
                       [&]() -> TStepInputs {
                         enabledWhileOpen = Custom->CommandsDelete->Enabled();
                         TdxBarItemLinks* links = Custom->CommandsPopupMenu->ItemLinks();
                         IdxBarControl* bar = links->BarControl();
                         if (!bar) return std::vector<INPUT>{};
                         const TRect r = links->Items(1)->ItemRect();
                         POINT at{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
                         ClientToScreen(bar->BarWindow(), &at);
                         clicked = true;
                         return ClickInputs(at);
                       }});
  ASSERT_TRUE(script.Run(&ApplicationLoopStep));
  PumpQueuedMessages();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(enabledWhileOpen);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"B", L"C", L"D", L"E"}));
  EXPECT_FALSE(Custom->CommandsDelete->Enabled());
}

// At run time the design-time menus never show: Del and Ins on the toolbars
// list are the list's, whatever category is selected on the other page.
TEST_F(TCustomizationFormTest, DelAndInsOnTheToolbarsListActOnToolbarsAtRunTime) {
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  TListBox* bars = form->lbBarsList;
  ASSERT_EQ(ListSyncRows(bars), (std::vector<String>{L"Standard"}));
  bars->SetItemIndex(0);
  form->PushListBoxSelection(bars);
  const int categories = Manager->Categories()->Count();
  TListSyncQuestionScope questions(IDCANCEL);
  ListSyncKey(bars, VK_DELETE, false);
  EXPECT_EQ(ListSyncQuestions(), (std::vector<String>{L"Are you sure you want to delete the 'Standard' toolbar?"}));
  String dialog;
  TModalScript<TdxBarNameEd> script({[&dialog](TdxBarNameEd* d) {
    dialog = d->Caption();
    return ClickControlInputs(d->BCancel);
  }});
  ListSyncKey(bars, VK_INSERT, false);
  EXPECT_EQ(dialog, L"Add Toolbar");
  EXPECT_EQ(ListSyncQuestions().size(), 1u);
  EXPECT_EQ(Manager->Categories()->Count(), categories);
  EXPECT_EQ(Manager->Bars()->Count(), 1);
}

TEST_F(TCustomizationFormTest, CategoriesToolbarsAndCommandsChangedInCodeReachTheOpenFormsLists) {
  struct TProgram : TObject {
    int Calls = 0;
    TdxBar* Frees = nullptr;
    void Changed(TObject*) { ++Calls; }
    void BarsChanged(TObject*, TcxComponentCollectionItem* AItem, TcxComponentCollectionNotification AAction) {
      if (AAction == ccnChanged && AItem && AItem == Frees) TObject::Free(std::exchange(Frees, nullptr));
    }
  } programs;
  Manager->Categories()->Add(L"Edit");
  TdxBarButton* cut = Manager->AddButton();
  cut->SetCaption(L"Cut");
  cut->SetCategory(Manager->Categories()->Count() - 1);
  Manager->Categories()->OnChange = TNotifyEvent::Bind<&TProgram::Changed>(&programs);
  Manager->Bars()->OnChange = TcxComponentCollectionChangeEvent::Bind<&TProgram::BarsChanged>(&programs);
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  form->PageControl->SetActivePage(form->tsItems);
  PumpQueuedMessages();
  TListBox* categories = form->lbCategories;
  ASSERT_EQ(ListSyncRows(categories), (std::vector<String>{L"Default", L"File", L"Edit"}));
  ClickListRow(categories, 2);
  ASSERT_EQ(ListSyncRows(form->lbItems), (std::vector<String>{L"Cut"}));
  // The program inserts, renames and deletes categories while the form is up: the list names
  // them as they are, and "Edit" stays the category shown (a row left behind named one
  // category and chose another's commands, which Clear then freed).
  Manager->Categories()->Insert(0, L"Tools");
  Manager->Categories()->Put(1, L"General");
  Manager->Categories()->Delete(2);
  PumpQueuedMessages();
  EXPECT_EQ(ListSyncRows(categories), (std::vector<String>{L"Tools", L"General", L"Edit"}));
  EXPECT_EQ(categories->ItemIndex(), 2);
  EXPECT_EQ(ListSyncRows(form->lbItems), (std::vector<String>{L"Cut"}));
  EXPECT_EQ(programs.Calls, 3) << "the program's own handler still hears of each change";
  // At run time a command that is not to be seen has no row either.
  cut->SetVisible(ivNever);
  EXPECT_EQ(ListSyncRows(form->lbItems), (std::vector<String>{}));
  cut->SetVisible(ivAlways);
  EXPECT_EQ(ListSyncRows(form->lbItems), (std::vector<String>{L"Cut"}));
  // At run time a hidden toolbar has no row, whether it was hidden before or after the form opened.
  Toolbar->SetHidden(true);
  EXPECT_EQ(ListSyncRows(form->lbBarsList), (std::vector<String>{}));
  Toolbar->SetHidden(false);
  EXPECT_EQ(ListSyncRows(form->lbBarsList), (std::vector<String>{L"Standard"}));
  // A toolbar the program's own handler frees as it hears of its new caption leaves the list.
  TdxBar* gone = Manager->AddToolBar();
  gone->SetCaption(L"Gone");
  ASSERT_EQ(ListSyncRows(form->lbBarsList), (std::vector<String>{L"Standard", L"Gone"}));
  {
    TFreedMemoryKept kept;
    programs.Frees = gone;
    gone->SetCaption(L"Renamed");
  }
  EXPECT_EQ(ListSyncRows(form->lbBarsList), (std::vector<String>{L"Standard"}));
  Manager->Customizing(false);
  Manager->Categories()->Put(0, L"Closed");
  EXPECT_EQ(programs.Calls, 4) << "the program's handler is the list's again once the form closed";
}

TEST_F(TListSyncDesignTest, ACategoryDraggedOverAnotherRowTakesItsPlaceWithItsCommands) {
  Manager->Categories()->Add(L"Edit");
  Custom->SynchronizeListBox(Custom->lbCategories, nullptr, ccnAdded);
  TListBox* categories = Custom->lbCategories;
  ASSERT_EQ(ListSyncRows(categories), (std::vector<String>{L"Default", L"File", L"Edit"}));
  ASSERT_TRUE(categories->HandleAllocated());
  auto rowPoint = [categories](int ARow) {
    const TRect r = categories->ItemRect(ARow);
    return categories->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  };
  // The press on "Default" arms the drag; the moves past the threshold over
  // "File" and then "Edit" carry the category along, row by row. Each is
  // sent once the one before went through, as a hand moves.
  const TPoint rows[] = {rowPoint(0), rowPoint(1), rowPoint(2)};
  TInputScript script({[&] { return MouseInputs({{rows[0].X, rows[0].Y, 0}, {rows[0].X, rows[0].Y, MOUSEEVENTF_LEFTDOWN}}); },
                       [&] { return MouseInputs({{rows[1].X, rows[1].Y, 0}}); },
                       [&] { return MouseInputs({{rows[2].X, rows[2].Y, 0}}); },
                       [&] { return MouseInputs({{rows[2].X, rows[2].Y, MOUSEEVENTF_LEFTUP}}); }});
  ASSERT_TRUE(script.Run(&ApplicationLoopStep));
  EXPECT_EQ(ListSyncRows(categories), (std::vector<String>{L"File", L"Edit", L"Default"}));
  EXPECT_EQ(Manager->Categories()->Get(2), L"Default");
  EXPECT_EQ(categories->ItemIndex(), 2);
  // The commands went with their category.
  EXPECT_EQ(Items[0]->Category(), 2);
  EXPECT_EQ(categories->DragMode(), dmManual);
  EXPECT_EQ(GetCapture(), nullptr);
}

namespace {

// Answers OK and keeps the questions it was asked.
}  // namespace

TEST_F(TListSyncDesignTest, TheCommandAndToolbarActionsActOnTheWholeSelection) {
  // The move buttons move the selection as one block, the delete button frees all of it.
  SelectRows({0, 2});
  Custom->aMoveDownItem->Execute();
  PumpQueuedMessages();
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"B", L"D", L"A", L"C", L"E"}));
  EXPECT_EQ(ListSyncSelectedRows(Commands), (std::vector<int>{2, 3}));
  Custom->aDeleteItem->Execute();
  EXPECT_EQ(Manager->ItemCount(), 3);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"B", L"D", L"E"}));
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Items[4]}));

  // Two selected toolbars: one question, and both go.
  for (const wchar_t* caption : {L"One", L"Two", L"Three"}) Manager->AddToolBar()->SetCaption(caption);
  PumpQueuedMessages();
  TListBox* bars = Custom->lbBarsList;
  ASSERT_EQ(ListSyncRows(bars), (std::vector<String>{L"One", L"Two", L"Three"}));
  ASSERT_TRUE(bars->MultiSelect());
  bars->SetSelected(0, true);
  bars->SetSelected(2, true);
  Custom->PushListBoxSelection(bars);
  ListSyncQuestions().clear();
  const TMessageBoxFunction previous = SetMessageBoxFunction(&ListSyncRecordOk);
  Custom->aDeleteToolBar->Execute();
  SetMessageBoxFunction(previous);
  EXPECT_EQ(ListSyncQuestions(), (std::vector<String>{L"Are you sure you want to delete selected toolbars?"}));
  ASSERT_EQ(Manager->Bars()->Count(), 1);
  EXPECT_EQ(Manager->Bars()->Items(0)->Caption(), L"Two");
  EXPECT_EQ(ListSyncRows(bars), (std::vector<String>{L"Two"}));
}

TEST_F(TListSyncDesignTest, AnInsertedCategorySelectsItsOwnRowEvenWhenAnEarlierOneHasItsName) {
  Manager->Categories()->Add(L"Edit");
  Custom->SynchronizeListBox(Custom->lbCategories, nullptr, ccnAdded);
  ClickListRow(Custom->lbCategories, 2);
  TModalScript<TdxBarNameEd> script({[](TdxBarNameEd* d) {
    return JoinInputs({TypeIntoInputs(d->EName, L"File"), ClickControlInputs(d->BOK)});
  }});
  PickFromModifyMenu(Custom, Custom->CategoriesPopupMenu, Custom->CategoriesInsert);
  ASSERT_EQ(ListSyncRows(Custom->lbCategories), (std::vector<String>{L"Default", L"File", L"File", L"Edit"}));
  EXPECT_EQ(Custom->lbCategories->ItemIndex(), 2);
}

TEST_F(TCustomizationFormTest, ClearingACategoryAtRunTimeNamesTheShownCategoryAndFreesEveryCommand) {
  // The first category is hidden: the list's first row is the second category.
  for (int i = 0; i < Manager->ItemCount(); ++i) Manager->Items(i)->SetCategory(1);
  Manager->SetCategoryVisibleFlag(0, false);
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(ListSyncRows(form->lbCategories), (std::vector<String>{L"File"}));
  ASSERT_EQ(ListSyncRows(form->lbItems), (std::vector<String>{L"Open", L"Save"}));
  ASSERT_FALSE(form->lbItems->MultiSelect());
  ListSyncQuestions().clear();
  const TMessageBoxFunction previous = SetMessageBoxFunction(&ListSyncRecordOk);
  form->aClearItemList->Execute();
  SetMessageBoxFunction(previous);
  EXPECT_EQ(ListSyncQuestions(),
            (std::vector<String>{L"Are you sure you want to delete all commands in the 'File' category?"}));
  EXPECT_EQ(Manager->ItemCount(), 0);
  EXPECT_EQ(form->lbItems->Items()->Count(), 0);
}

// A category hidden from code at run time leaves the open form's list, and
// comes back when shown again, without the list being filled anew by hand.
TEST_F(TCustomizationFormTest, ACategoryHiddenFromCodeLeavesTheOpenFormsList) {
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  const std::vector<String> all = ListSyncRows(form->lbCategories);
  ASSERT_GE(all.size(), 2u);
  Manager->SetCategoryVisibleFlag(0, false);
  PumpQueuedMessages();
  EXPECT_EQ(ListSyncRows(form->lbCategories), std::vector<String>(all.begin() + 1, all.end()));
  Manager->SetCategoryVisibleFlag(0, true);
  PumpQueuedMessages();
  EXPECT_EQ(ListSyncRows(form->lbCategories), all);
}

// Commands moved in code with the item list's own Move show in their new
// order in the open form.
TEST_F(TCustomizationFormTest, CommandsMovedInCodeShowInTheirNewOrder) {
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  std::vector<String> rows = ListSyncRows(form->lbItems);
  ASSERT_GE(rows.size(), 2u);
  int first = -1, second = -1;
  for (int i = 0; i < Manager->ItemCount(); ++i) {
    if (Manager->Items(i)->Caption() == rows[0]) first = i;
    if (Manager->Items(i)->Caption() == rows[1]) second = i;
  }
  ASSERT_LT(first, second);
  Manager->ItemList()->Move(second, first);
  PumpQueuedMessages();
  std::swap(rows[0], rows[1]);
  EXPECT_EQ(ListSyncRows(form->lbItems), rows);
}

namespace {

// Counts the full fills a list box is asked for, in front of its own window procedure.
struct TListSyncFillCounter : TObject {
  explicit TListSyncFillCounter(TListBox* AList) : List(AList), Previous(AList->WindowProc) {
    AList->WindowProc = TWndMethod::Bind<&TListSyncFillCounter::WndProc>(this);
  }
  ~TListSyncFillCounter() { List->WindowProc = Previous; }
  void WndProc(TMessage& Message) {
    if (Message.Msg == dxWM_LB_SYNCHRONIZE() && Message.WParam == 0) ++Fills;
    Previous(Message);
  }
  TListBox* List;
  TWndMethod Previous;
  int Fills = 0;
};

// Counts the rows' objects a list box is asked for, in front of its own window procedure.
struct TListSyncLookupCounter : TObject {
  explicit TListSyncLookupCounter(TListBox* AList) : List(AList), Previous(AList->WindowProc) {
    AList->WindowProc = TWndMethod::Bind<&TListSyncLookupCounter::WndProc>(this);
  }
  ~TListSyncLookupCounter() { List->WindowProc = Previous; }
  void WndProc(TMessage& Message) {
    if (Message.Msg == LB_GETITEMDATA) ++Lookups;
    Previous(Message);
  }
  TListBox* List;
  TWndMethod Previous;
  int Lookups = 0;
};

}  // namespace

TEST_F(TCustomizationFormTest, ClearingManyCommandsFillsEachListOnceAndNoRowOutlivesItsCommand) {
  // Each command freed used to refill the lists that show commands: a
  // category of a few hundred froze the form for minutes.
  for (int i = 0; i < 40; ++i) Manager->AddButton()->SetCaption(L"More");
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  PumpQueuedMessages();
  ASSERT_EQ(form->lbItems->Items()->Count(), 42);
  int fills = 0, allFills = 0;
  {
    TListSyncFillCounter commands(form->lbItems), all(form->LAllCommands);
    const TMessageBoxFunction previous = SetMessageBoxFunction(&ListSyncRecordOk);
    form->aClearItemList->Execute();
    SetMessageBoxFunction(previous);
    // The rows went with their commands, before any refresh came.
    EXPECT_EQ(form->lbItems->Items()->Count(), 0);
    PumpQueuedMessages();
    fills = commands.Fills;
    allFills = all.Fills;
  }
  EXPECT_EQ(Manager->ItemCount(), 0);
  EXPECT_EQ(form->lbItems->Items()->Count(), 0);
  EXPECT_EQ(form->LAllCommands->Items()->Count(), 0);
  EXPECT_LE(fills, 1);
  EXPECT_LE(allFills, 1);
}

TEST_F(TCustomizationFormTest, ClearedCommandsAreLookedUpOncePerRowNotOncePerRowAndCommand) {
  // Each command that went was looked for from the first row of each list
  // that shows commands: a category of a few thousand froze the form for
  // many minutes. The commands of the first category stand before them in
  // the list of all commands.
  constexpr int kCount = 300;
  const int before = Manager->ItemCount();
  for (int i = 0; i < kCount; ++i) Manager->AddButton()->SetCaption(L"Before");
  const int more = Manager->Categories()->Add(L"More");
  for (int i = 0; i < kCount; ++i) {
    TdxBarButton* button = Manager->AddButton();
    button->SetCaption(L"More");
    button->SetCategory(more);
  }
  Manager->Customizing(true);
  TdxBarCustomizationForm* form = OpenForm();
  ASSERT_NE(form, nullptr);
  PumpQueuedMessages();
  form->lbCategories->SetItemIndex(more);
  form->lbCategoriesClick(nullptr);
  PumpQueuedMessages();
  ASSERT_EQ(form->lbItems->Items()->Count(), kCount);
  ASSERT_EQ(form->LAllCommands->Items()->Count(), before + 2 * kCount);
  const TMessageBoxFunction previous = SetMessageBoxFunction(&ListSyncRecordOk);
  {
    TListSyncLookupCounter commands(form->lbItems), all(form->LAllCommands);
    form->aClearItemList->Execute();
    // A few looks at each row; once per row and command would be tens of thousands.
    EXPECT_LT(commands.Lookups + all.Lookups, 10 * kCount);
  }
  SetMessageBoxFunction(previous);
  PumpQueuedMessages();
  EXPECT_EQ(Manager->ItemCount(), before + kCount);
  EXPECT_EQ(form->lbItems->Items()->Count(), 0);
  EXPECT_EQ(form->LAllCommands->Items()->Count(), before + kCount);
}

TEST_F(TListSyncDesignTest, DeletingACategoryDeletesTheOneOfTheSelectedRowAndNotAnotherOfTheSameName) {
  Manager->Categories()->Add(L"file");
  TdxBarButton* inFile = Manager->AddButton();
  inFile->SetCaption(L"InFile");
  inFile->SetCategory(1);
  TdxBarButton* inLowerFile = Manager->AddButton();
  inLowerFile->SetCaption(L"InLowerFile");
  inLowerFile->SetCategory(2);
  TListBox* categories = Custom->lbCategories;
  Custom->SynchronizeListBox(categories, nullptr, ccnAdded);
  ASSERT_EQ(ListSyncRows(categories), (std::vector<String>{L"Default", L"File", L"file"}));
  ClickListRow(categories, 2);
  ASSERT_EQ(ListSyncRows(Commands), (std::vector<String>{L"InLowerFile"}));
  TcxObjectLinkScope kept(inFile), deleted(inLowerFile);
  const TMessageBoxFunction previous = SetMessageBoxFunction(&ListSyncAnswerOk);
  PickFromModifyMenu(Custom, Custom->CategoriesPopupMenu, Custom->CategoriesDelete);
  SetMessageBoxFunction(previous);
  EXPECT_EQ(ListSyncRows(categories), (std::vector<String>{L"Default", L"File"}));
  EXPECT_TRUE(kept.Alive());
  EXPECT_FALSE(deleted.Alive());
  EXPECT_EQ(categories->ItemIndex(), 1);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"InFile"}));
}

TEST_F(TListSyncDesignTest, ToolbarsAndCommandsThatGoLeaveEveryListAtOnce) {
  // Del in the all-commands list frees the command; the selection the form
  // pushes next makes every list read its rows before any refresh was pumped.
  Custom->PageControl->SetActivePage(Custom->tsCommands);
  TListBox* all = Custom->LAllCommands;
  ASSERT_EQ(ListSyncRows(all).size(), 5u);
  const int row = all->Items()->IndexOfObject(Items[1]);
  ASSERT_GE(row, 0);
  for (int i = 0; i < all->Items()->Count(); ++i) all->SetSelected(i, i == row);
  Custom->PushListBoxSelection(all);
  ASSERT_EQ(Designer.Selection, (std::vector<TPersistent*>{Items[1]}));
  ListSyncKey(all, VK_DELETE, false);
  EXPECT_EQ(Manager->ItemCount(), 4);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"A", L"C", L"D", L"E"}));
  EXPECT_EQ(all->Items()->IndexOfObject(Items[1]), -1);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{Manager}));

  // A selected toolbar freed in code: its row goes before the designer's
  // selection reaches the toolbars list.
  TdxBar* bar = Manager->AddToolBar();
  bar->SetCaption(L"Gone");
  TListBox* bars = Custom->lbBarsList;
  ASSERT_EQ(ListSyncRows(bars), (std::vector<String>{L"Gone"}));
  bars->SetSelected(0, true);
  Custom->PushListBoxSelection(bars);
  TObject::Free(bar);
  EXPECT_EQ(bars->Items()->Count(), 0);
  Designer.SelectObject(Manager, soExclusive);
  EXPECT_FALSE(Custom->aDeleteToolBar->Enabled());
  EXPECT_FALSE(Custom->aRenameToolBar->Enabled());
}

// Del in the all-commands list frees what the designer lets go; a command it
// keeps (one of an ancestor form) stays, as the commands list's Delete keeps it.
TEST_F(TListSyncDesignTest, DelInTheAllCommandsListKeepsTheCommandsTheDesignerKeeps) {
  struct TKeepingDesigner : TListSyncDesigner {
    TComponent* Kept = nullptr;
    bool CanDeleteComponent(TComponent* AComponent) override { return AComponent != Kept; }
  } keeping;
  keeping.Kept = Items[1];
  TListSyncDesigner::Current = &keeping;
  Custom->PageControl->SetActivePage(Custom->tsCommands);
  TListBox* all = Custom->LAllCommands;
  for (int i = 0; i < all->Items()->Count(); ++i)
    all->SetSelected(i, all->Items()->GetObject(i) == Items[1] || all->Items()->GetObject(i) == Items[2]);
  Custom->PushListBoxSelection(all);
  ListSyncKey(all, VK_DELETE, false);
  EXPECT_EQ(Manager->ItemCount(), 4);
  EXPECT_EQ(ListSyncRows(Commands), (std::vector<String>{L"A", L"B", L"D", L"E"}));
  TListSyncDesigner::Current = &Designer;
}

TEST_F(TListSyncDesignTest, APressAndReleaseOnACategoryLeavesNoDragBehindWhenTheFormCloses) {
  TListBox* categories = Custom->lbCategories;
  ASSERT_TRUE(categories->HandleAllocated());
  const TRect r = categories->ItemRect(1);
  const TPoint at = categories->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  // Press and release come together, as from a quick hand.
  ASSERT_TRUE(SendMouseClick(POINT{at.X, at.Y}, false, false, &ApplicationLoopStep));
  EXPECT_EQ(categories->ItemIndex(), 1);
  // The button is up: moving over another row carries nothing along.
  const TRect first = categories->ItemRect(0);
  const TPoint over = categories->ClientToScreen(TPoint((first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2));
  ASSERT_TRUE(SendMouseInput({{over.X, over.Y, 0}}, &ApplicationLoopStep));
  EXPECT_EQ(ListSyncRows(categories), (std::vector<String>{L"Default", L"File"}));
  EXPECT_EQ(categories->DragMode(), dmManual);
  // The form goes, and the list with it, with no drag left to end.
  dxBarShowCustomizationForm(Manager, false);
  PumpQueuedMessages();
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
  EXPECT_EQ(DragObject(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

// A toolbar the user adds with the form's button is the one object selected,
// for the user to work on.
TEST_F(TListSyncDesignTest, AnAddedToolbarIsSelectedAlone) {
  SelectRows({0, 2});
  ASSERT_EQ(Designer.Selection.size(), 2u);
  Custom->PageControl->SetActivePage(Custom->tsToolbars);
  PumpQueuedMessages();
  // The click opens the name dialog; the script answers inside its loop.
  TModalScript<TdxBarNameEd> script({[](TdxBarNameEd* d) {
    return JoinInputs({TypeIntoInputs(d->EName, L"Tools"), ClickControlInputs(d->BOK)});
  }});
  ASSERT_TRUE(SendMouseClick(ControlCentre(Custom->BBarNew), false, false, &ApplicationLoopStep));
  PumpQueuedMessages();
  EXPECT_EQ(script.next, 1u);
  TdxBar* bar = Manager->BarByCaption(L"Tools");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Designer.Selection, (std::vector<TPersistent*>{bar}));
}

// The desktop closes the form (its taskbar button's Close) while one of its
// menus is up: the menu goes with the form.
TEST_F(TListSyncDesignTest, TheFormClosedWhileItsMenuIsUpTakesTheMenuAlong) {
  // The designed form stays on the screen for the input that follows.
  Host->SetBounds(40, 40, 300, 200);
  Host->Show();
  PumpQueuedMessages();
  TCheckableButton* modify = nullptr;
  for (int i = 0; i < Custom->ComponentCount() && !modify; ++i)
    if (auto* button = dynamic_cast<TCheckableButton*>(Custom->Components(i));
        button && button->DropDownMenu() == Custom->CategoriesPopupMenu)
      modify = button;
  ASSERT_NE(modify, nullptr);
  bool menuUp = false;
  TInputScript script({[&] { return ClickControlInputs(modify); },
                       [&] {
                         menuUp = Custom->CategoriesPopupMenu->ItemLinks()->BarControl() != nullptr;
                         PostMessageW(Custom->Handle(), WM_CLOSE, 0, 0);
                         return std::vector<INPUT>{};
                       }});
  ASSERT_TRUE(script.Run(&ApplicationLoopStep));
  PumpQueuedMessages();
  EXPECT_TRUE(menuUp);
  EXPECT_EQ(dxBarGetCustomizationForm(), nullptr);
}
