// Items and per-category settings keep to their categories while the category
// list changes; category visibility reaches the items and empty toolbars.
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/GuardedHeap.h"

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Starts from three categories, Default at 0 and the two added behind it, with one item in each:
// item0 in 0, item1 in 1 and item2 in 2.
class dxBarCategoriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting also replaces the form of an earlier call, so SetUp can run again within a test.
    form.reset(Make<TBarTestForm>(nullptr));
    manager = Make<TdxBarManager>(form.get());
    categories = manager->Categories();
    categories->Add(L"文件");
    categories->Add(L"编辑");
    for (int c = 0; c < 3; ++c) {
      TdxBarItem* item = manager->AddButton();
      item->SetName(L"item" + IntToStr(c));
      item->SetCategory(c);
    }
  }
  // Each item's category name, in item name order.
  std::vector<String> CategoryNames() {
    std::vector<String> names;
    // An item that was freed is left out, so a list shorter than three shows that items went with
    // their category.
    for (int c = 0; c < 3; ++c)
      if (TdxBarItem* item = manager->GetItemByName(L"item" + IntToStr(c)))
        names.push_back(categories->Get(item->Category()));
    return names;
  }
  TdxBarItem* Item(int AIndex) { return manager->GetItemByName(L"item" + IntToStr(AIndex)); }
  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  TdxBarManagerCategories* categories = nullptr;
};

// Each edit must leave every item, and each category's own settings, with the
// category of the same name.
TEST_F(dxBarCategoriesTest, ItemsAndSettingsFollowTheirCategoriesThroughEveryEdit) {
  // Every way in which the list can reorder or shift its entries gets a row, since each may move
  // names without the settings and item numbers that belong to them.
  const struct {
    const char* name;
    std::function<void(TdxBarManagerCategories*)> edit;
  } edits[] = {
      {"move forward", [](TdxBarManagerCategories* c) { c->Move(0, 2); }},
      {"move back", [](TdxBarManagerCategories* c) { c->Move(2, 0); }},
      {"exchange", [](TdxBarManagerCategories* c) { c->Exchange(0, 2); }},
      {"insert in front", [](TdxBarManagerCategories* c) { c->Insert(0, L"视图"); }},
      {"insert between", [](TdxBarManagerCategories* c) { c->Insert(2, L"视图"); }},
      {"sort", [](TdxBarManagerCategories* c) { c->Sort(); }},
      {"custom sort, reversed",
       [](TdxBarManagerCategories* c) {
         // The negated comparison gives descending order, so this row differs from the plain sort.
         c->CustomSort([](TStringList* l, int a, int b) { return -CompareStr(l->Get(a), l->Get(b)); });
       }},
      {"sorted list takes a new name", [](TdxBarManagerCategories* c) {
         // Sorting may move the entries first; then AAA goes in at its sorted place ahead of
         // Default and shifts all of them by one.
         c->SetSorted(true);
         c->Add(L"AAA");
       }},
  };
  const std::vector<String> all{L"Default", L"文件", L"编辑"};
  for (const auto& e : edits) {
    // Each edit needs the starting list again, because the edits would otherwise pile up. SetUp
    // does the work by making a new form.
    TearDown();
    SetUp();
    // The two settings are put on different categories and Default keeps its own defaults, so a
    // mix-up of any two categories shows.
    manager->SetCategoryVisibleFlag(1, false);
    manager->SetCategoryItemsVisible(2, ivInCustomizing);
    e.edit(categories);
    EXPECT_EQ(CategoryNames(), all) << e.name;
    // The positions are looked up after the edit. Move(0, 2), for example, leaves the two added
    // categories at 0 and 1 and Default at 2, so both the items' numbers and the settings must
    // have moved.
    const int file = categories->IndexOf(L"文件"), edit = categories->IndexOf(L"编辑");
    EXPECT_FALSE(manager->CategoryVisibleAt(file)) << e.name;
    EXPECT_EQ(manager->CategoryItemsVisibleAt(edit), ivInCustomizing) << e.name;
    EXPECT_TRUE(manager->CategoryVisibleAt(categories->IndexOf(L"Default"))) << e.name;
    EXPECT_EQ(manager->CategoryItemsVisibleAt(categories->IndexOf(L"Default")), ivAlways) << e.name;
  }
}

TEST_F(dxBarCategoriesTest, DeletingACategoryFreesItsItemsAndShiftsTheRest) {
  manager->SetCategoryItemsVisible(2, ivInCustomizing);
  // Setting the visibility of a category's items also changes the items already in it.
  EXPECT_EQ(Item(2)->Visible(), ivInCustomizing);
  categories->Delete(0);
  EXPECT_EQ(Item(0), nullptr);
  EXPECT_EQ(CategoryNames(), (std::vector<String>{L"文件", L"编辑"}));
  // With position 0 gone, item1 moves from category 1 to 0, and the setting made at position 2 is
  // found at 1.
  EXPECT_EQ(Item(1)->Category(), 0);
  EXPECT_EQ(manager->CategoryItemsVisibleAt(1), ivInCustomizing);
  // The first of these deletions takes the category now at 0, the second the last one left. No
  // item survives.
  categories->Delete(0);
  categories->Delete(0);
  EXPECT_EQ(manager->ItemCount(), 0);
  // Deleting the last category does not leave the list empty: a Default category stands in it
  // again, with default settings and not those of the category just deleted.
  ASSERT_EQ(categories->Count(), 1);
  EXPECT_EQ(categories->Get(0), L"Default");
  EXPECT_EQ(manager->CategoryItemsVisibleAt(0), ivAlways);
}

// Settings belong to a category, not to a position: after Clear a new
// category starts with the defaults, and a copied list shares nothing.
TEST_F(dxBarCategoriesTest, ClearAndAssignLeaveNoStaleOrSharedSettings) {
  manager->SetCategoryVisibleFlag(0, false);
  manager->SetCategoryItemsVisible(1, ivNever);
  TObjectPtr<TBarTestForm> otherForm(Make<TBarTestForm>(nullptr));
  auto* other = Make<TdxBarManager>(otherForm.get());
  // The copy takes over the settings' values but keeps its own data: changing them in the second
  // manager must not show in the first.
  other->SetCategories(categories);
  EXPECT_FALSE(other->CategoryVisibleAt(0));
  EXPECT_EQ(other->CategoryItemsVisibleAt(1), ivNever);
  other->SetCategoryVisibleFlag(0, true);
  EXPECT_FALSE(manager->CategoryVisibleAt(0));

  // Clear leaves no entry, so the two new names take positions 0 and 1, the very ones that had
  // settings. Both must answer with the defaults.
  categories->Clear();
  categories->Add(L"新");
  categories->Add(L"新2");
  EXPECT_TRUE(manager->CategoryVisibleAt(0));
  EXPECT_EQ(manager->CategoryItemsVisibleAt(1), ivAlways);
  // An object of some other list copied along is no category data.
  TObjectPtr<TStringList> plain(Make<TStringList>(true));
  // The plain list owns its objects, so the attached one is freed with it. Had the category list
  // taken that object for its data, it would read a wrong type and later hold a dangling pointer.
  plain->AddObject(L"x", Make<TStringList>());
  categories->Assign(plain.get());
  EXPECT_EQ(categories->Data(0), nullptr);
}

TEST_F(dxBarCategoriesTest, OutOfRangeAnswersAndVisibleCategoryIndexes) {
  // Valid positions are 0 to 2. One past the end and -1 are answered as hidden and do not fail.
  EXPECT_EQ(manager->CategoryItemsVisibleAt(3), ivNever);
  EXPECT_EQ(manager->CategoryItemsVisibleAt(-1), ivNever);
  EXPECT_FALSE(manager->CategoryVisibleAt(3));
  manager->SetCategoryVisibleFlag(1, false);
  // Category 1 is hidden, so the visible ones are 0 and 2: visible index 0 gives 0, index 1 gives
  // 2, and index 2, past the last visible one, gives -1.
  EXPECT_EQ(manager->VisibleCategoryToIndex(0), 0);
  EXPECT_EQ(manager->VisibleCategoryToIndex(1), 2);
  EXPECT_EQ(manager->VisibleCategoryToIndex(2), -1);
}

// A toolbar hidden for being empty is marked as such, which sets it apart from one the user hid.
// Only the marked ones come back when the items do.
TEST_F(dxBarCategoriesTest, HidingACategoryHidesTheToolbarsItEmptiesAndShowsThemAgain) {
  manager->SetAutoHideEmptyBars(true);
  // The links are added before the toolbar is docked and shown, so with automatic hiding on it is
  // not empty at that moment.
  auto addBar = [&](std::initializer_list<int> AItems, bool AVisible) {
    TdxBar* bar = manager->Bars()->Add();
    for (int i : AItems) bar->ItemLinks()->Add(Item(i));
    bar->SetDockingStyle(dsTop);
    bar->SetVisible(AVisible);
    return bar;
  };
  TdxBar* onlyEdit = addBar({2}, true);
  TdxBar* mixed = addBar({0, 2}, true);
  TdxBar* hiddenByUser = addBar({2}, false);
  // Hiding item2 empties the first toolbar. The mixed one keeps item0 and stays. The last was
  // hidden before, so it gets no mark and stays hidden when the items return.
  manager->SetCategoryItemsVisible(2, ivNever);
  EXPECT_EQ(Item(2)->Visible(), ivNever);
  EXPECT_FALSE(onlyEdit->Visible());
  EXPECT_TRUE(onlyEdit->InternallyHidden());
  EXPECT_TRUE(mixed->Visible());
  EXPECT_FALSE(hiddenByUser->InternallyHidden());
  manager->SetCategoryItemsVisible(2, ivAlways);
  EXPECT_EQ(Item(2)->Visible(), ivAlways);
  EXPECT_TRUE(onlyEdit->Visible());
  EXPECT_FALSE(onlyEdit->InternallyHidden());
  EXPECT_FALSE(hiddenByUser->Visible());
}

TEST(dxBarCategoriesLoading, StoredItemVisibilityReachesTheItemsOnceTheFormIsLoaded) {
  TObjectPtr<TBarTestForm> form(ReadBarForm(
      "object Form5: TBarTestForm\n"
      "  object BarManager: TdxBarManager\n"
      "    Categories.Strings = (\n"
      "      'Default'\n"
      "      'Admin')\n"
      "    Categories.ItemsVisibles = (\n"
      "      2\n"
      "      0\n"
      "      7)\n"
      "    Categories.Visibles = (\n"
      "      True\n"
      "      False)\n"
      "    object btnOpen: TdxBarButton\n"
      "      Category = 0\n"
      "      Visible = ivAlways\n"
      "    end\n"
      "    object btnUsers: TdxBarButton\n"
      "      Category = 1\n"
      "      Visible = ivAlways\n"
      "    end\n"
      "  end\n"
      "end\n"));
  TdxBarManager* manager = ManagerOf(form.get());
  ASSERT_NE(manager, nullptr);
  // The stored visibilities have three values for two categories; the extra one, 7, is dropped and
  // makes no third category.
  ASSERT_EQ(manager->Categories()->Count(), 2);
  EXPECT_EQ(manager->CategoryItemsVisibleAt(1), ivNever);
  // The item is stored as visible, but its category's setting wins. The settings come before the
  // items in the stored form, so they have to be applied once the items have been read.
  EXPECT_EQ(manager->GetItemByName(L"btnUsers")->Visible(), ivNever);
  EXPECT_EQ(manager->GetItemByName(L"btnOpen")->Visible(), ivAlways);
  EXPECT_FALSE(manager->CategoryVisibleAt(1));
  // One category of the two is visible, so there is no second visible one.
  EXPECT_EQ(manager->VisibleCategoryToIndex(1), -1);
}

// Hiding a category's items hides the toolbars it empties, and showing them
// shows those toolbars again: OnBarVisibleChange, told of the first, frees
// that toolbar, the manager or the form. The change ends there and touches
// nothing that went.
TEST(dxBarCategoriesFreeing, AToolbarHandlerThatFreesEndsTheCategoryChange) {
  // Each row is a direction of the change and the object the handler frees. The loop over the
  // toolbars must notice each kind of loss before it takes its next step.
  const struct {
    const char* what;
    TdxBarItemVisible visible;
    TFirstCallFreer::TWhat freed;
  } cases[] = {{"hidden, the form freed", ivNever, TFirstCallFreer::kForm},
               {"hidden, the manager freed", ivNever, TFirstCallFreer::kManager},
               {"hidden, the toolbar freed", ivNever, TFirstCallFreer::kTold},
               {"shown again, the form freed", ivAlways, TFirstCallFreer::kForm},
               {"shown again, the toolbar freed", ivAlways, TFirstCallFreer::kTold}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TFirstCallFreer freer;
    freer.Form = Make<TBarTestForm>(nullptr);
    freer.Manager = Make<TdxBarManager>(freer.Form);
    freer.What = c.freed;
    TdxBarManager* manager = freer.Manager;
    manager->SetAutoHideEmptyBars(true);
    manager->Categories()->Add(L"Files");
    // Two toolbars are needed: the first one's event does the freeing, and the second is what the
    // change would still have to reach.
    for (const wchar_t* caption : {L"订单", L"材料"}) {
      TdxBar* bar = manager->AddToolBar();
      bar->SetCaption(caption);
      TdxBarItem* item = manager->AddButton();
      item->SetCategory(1);
      bar->ItemLinks()->Add(item);
      bar->SetDockingStyle(dsTop);
      bar->SetVisible(true);
    }
    // To be shown again the toolbars must be hidden first. This runs before the handler is bound,
    // so the preparation frees nothing.
    if (c.visible == ivAlways) manager->SetCategoryItemsVisible(1, ivNever);
    manager->OnBarVisibleChange = TdxBarVisibleChangeEvent::Bind<&TFirstCallFreer::Bar>(&freer);
    manager->SetCategoryItemsVisible(1, c.visible);
    // At least one call, not exactly one: when just the toolbar was freed, the change goes on and
    // may tell of the second.
    EXPECT_GE(freer.Calls, 1);
    // If only the told toolbar went, the change must be carried through for the one left: hidden
    // for ivNever, visible for ivAlways.
    if (c.freed == TFirstCallFreer::kTold) {
      ASSERT_EQ(manager->Bars()->Count(), 1);
      EXPECT_EQ(manager->Bars()->Items(0)->Visible(), c.visible == ivAlways);
    }
    TObject::Free(freer.Form);
  }
}

// A category goes with its commands: each command's link leaving its toolbar
// tells OnItemLinkDelete, and the list's change tells its OnChange. A handler
// that frees the form, or the manager, ends the deletion there; the command
// whose free was under way still ends whole, and nothing freed is read.
TEST(dxBarCategoriesFreeing, AHandlerThatFreesTheFormAsACategoryGoesEndsTheDeletion) {
  // Adapts the freer to the list's OnChange, which passes a plain sender and no link or toolbar.
  struct TListFreer : TObject {
    TFirstCallFreer* Freer = nullptr;
    void Changed(TObject* Sender) { Freer->FreeAtFirstCall(Sender); }
  };
  const struct {
    const char* what;
    bool linkEvent;  // else the list's OnChange
    TFirstCallFreer::TWhat freed;
    // The link event needs a category with linked commands, category 1. The OnChange rows delete
    // the empty category 2, so no command goes before the list reports its change.
    int category;
  } cases[] = {{"OnItemLinkDelete frees the form", true, TFirstCallFreer::kForm, 1},
               {"OnItemLinkDelete frees the manager", true, TFirstCallFreer::kManager, 1},
               {"OnChange frees the form", false, TFirstCallFreer::kForm, 2},
               {"OnChange frees the manager", false, TFirstCallFreer::kManager, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TFirstCallFreer freer;
    freer.Form = Make<TBarTestForm>(nullptr);
    freer.Manager = Make<TdxBarManager>(freer.Form);
    freer.What = c.freed;
    TdxBarManager* manager = freer.Manager;
    manager->Categories()->Add(L"Files");
    manager->Categories()->Add(L"Empty");
    TdxBar* bar = manager->AddToolBar();
    for (int i = 0; i < 2; ++i) {
      TdxBarItem* item = manager->AddButton();
      item->SetCategory(1);
      bar->ItemLinks()->Add(item);
    }
    TListFreer listFreer;
    listFreer.Freer = &freer;
    // Bound after all categories, items and links are made, since adding names also changes the
    // list and would set off the freer too early.
    if (c.linkEvent)
      manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TFirstCallFreer::Link>(&freer);
    else
      manager->Categories()->OnChange = TNotifyEvent::Bind<&TListFreer::Changed>(&listFreer);
    TObjectWatch managerAlive(manager);
    manager->Categories()->Delete(c.category);
    // Two linked commands are in the category, yet one call is expected: the deletion stops after
    // the first and does not go on to the second.
    EXPECT_EQ(freer.Calls, 1);
    // The manager is gone in every row, also where the form was freed, because the form owns it.
    EXPECT_FALSE(managerAlive);
    TObject::Free(freer.Form);
  }
}

// A handler run as a category's commands go may delete another category before
// it, moving the one being deleted: that one goes, not the one now at its
// old place; and one the handler deleted itself is not deleted twice.
TEST(dxBarCategoriesFreeing, AHandlerThatDeletesAnotherCategoryLeavesTheRightOnes) {
  // The counter goes up before the nested Delete runs. That deletion may free commands and call
  // this handler again; the second call then does nothing, so it cannot recurse.
  struct TDeleter : TObject {
    TdxBarManager* Manager = nullptr;
    int Category = -1;
    int Calls = 0;
    void Link(TdxBarManager*, TdxBarItemLink*) {
      if (Calls++ == 0) Manager->Categories()->Delete(Category);
    }
  };
  // Category 2, Files, is the one being deleted. If the handler deletes 1, Files moves to 1, and a
  // deletion still aimed at 2 would take Tools. If it deletes 2 itself, Tools moves to 2, and
  // deleting again would take it too.
  const struct {
    const char* what;
    int deletedByHandler;
    const wchar_t* left;
  } cases[] = {{"an earlier one", 1, L"Default|Tools"},
               {"a later one", 3, L"Default|Edit"},
               {"the same one", 2, L"Default|Edit|Tools"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TBarTestForm* form = Make<TBarTestForm>(nullptr);
    TdxBarManager* manager = Make<TdxBarManager>(form);
    // The manager starts with a Default category of its own. Clearing it first makes the list
    // exactly these four names at 0 to 3.
    manager->Categories()->Clear();
    for (const wchar_t* name : {L"Default", L"Edit", L"Files", L"Tools"}) manager->Categories()->Add(name);
    TdxBar* bar = manager->AddToolBar();
    for (int i = 0; i < 2; ++i) {
      TdxBarItem* item = manager->AddButton();
      item->SetCategory(2);
      bar->ItemLinks()->Add(item);
    }
    // This item has no link and serves as a marker: it must stay with Tools wherever that category
    // ends up, at 1 when Edit and Files go.
    TdxBarItem* tool = manager->AddButton();
    tool->SetCategory(3);
    TDeleter deleter;
    deleter.Manager = manager;
    deleter.Category = c.deletedByHandler;
    manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TDeleter::Link>(&deleter);
    manager->Categories()->Delete(2);
    String left;
    for (int i = 0; i < manager->Categories()->Count(); ++i)
      left += (i ? L"|" : L"") + (*manager->Categories())[i];
    EXPECT_EQ(left, String(c.left));
    // When the handler deletes Tools, the marker item is freed with it, so its pointer must not be
    // read.
    if (c.deletedByHandler != 3) {
      EXPECT_EQ((*manager->Categories())[tool->Category()], L"Tools");
    }
    TObject::Free(form);
  }
}

}  // namespace
