// The derived lists of link collections, the recent order, the begin-group
// rule, and links that lose their item or their collection.
#include "tests/bars/model/dxBarTestSupport.h"

#include "foundation/dxCore.h"
#include "platform/core/SysUtils.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using NameList = std::vector<String>;

// Drives the link collections of menus and toolbars and compares the lists they derive from their
// links: available, able to be visible, visible and recent. The fixture builds a form, a manager
// on it and a menu's links; tests add named links, change them and read the lists back as names.
// Further tests follow manager events, accelerators, keyboard navigation, docking and options
// taken from parent links. Some let an event handler free the form in the middle of link work. The
// menu has to go before the form, whose manager owns the items it links to.
class dxBarItemLinksTest : public ::testing::Test {
 protected:
  // Tests with a table call this again for each row. Resetting the form frees the old manager and
  // its items, so TearDown has to run first to take the old menu away.
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    manager = Make<TdxBarManager>(form.get());
    menu = std::make_unique<TMenuLinksOwner>(manager);
  }
  // Frees the links while the manager is still there. Calling it again, or after a test has reset
  // the menu itself, does nothing.
  void TearDown() override { menu.reset(); }

  // A button (or separator, for names starting with "-") on the menu.
  TdxBarItemLink* AddLink(const String& AName, TdxBarItemVisible AVisible = ivAlways, bool ALinkVisible = true) {
    // "-1" makes a separator and "A" a button. The separator is named "sep1", since a component
    // name must be a valid identifier and cannot start with a dash.
    TdxBarItem* item = AName[0] == L'-' ? manager->AddItem(TdxBarSeparator::StaticClass()) : manager->AddButton();
    item->SetName(AName[0] == L'-' ? L"sep" + AName.substr(1) : AName);
    // There are two separate visibilities: this one belongs to the item and so to all its links,
    // the one set on the link below to that link alone.
    item->SetVisible(AVisible);
    TdxBarItemLink* link = menu->Links->Add(item);
    link->SetVisible(ALinkVisible);
    return link;
  }
  // Asks for positions 0 to ACount - 1 and turns them into item names, so a failed comparison
  // prints names and not pointers.
  std::vector<String> NamesOf(std::function<TdxBarItemLink*(int)> AAt, int ACount) { return LinkNames(ACount, AAt); }
  std::vector<String> Available() {
    return NamesOf([this](int i) { return menu->Links->AvailableItems(i); }, menu->Links->AvailableItemCount());
  }
  std::vector<String> CanVisible() {
    return NamesOf([this](int i) { return menu->Links->CanVisibleItems(i); }, menu->Links->CanVisibleItemCount());
  }
  std::vector<String> Visible() {
    return NamesOf([this](int i) { return menu->Links->VisibleItems(i); }, menu->Links->VisibleItemCount());
  }
  std::vector<String> Recent() {
    const auto& recent = menu->Links->RecentItems();
    return NamesOf([&recent](int i) { return recent[i]; }, static_cast<int>(recent.size()));
  }
  // Every link knows its places in the lists: the index the lists give it.
  bool PlacesAgree(TdxBarItemLinks* ALinks) {
    for (int i = 0; i < ALinks->Count(); ++i) {
      TdxBarItemLink* link = ALinks->Items(i);
      // Position of the link in one list, or -1 if it is not there, which is also what the link
      // must report then.
      auto place = [](int ACount, TdxBarItemLink* ALink, auto AAt) {
        for (int j = 0; j < ACount; ++j)
          if (AAt(j) == ALink) return j;
        return -1;
      };
      // All four indexes are compared for each link, so one left stale after a move or a removal
      // is noticed even if the lists themselves are right.
      if (link->AvailableIndex() != place(ALinks->AvailableItemCount(), link, [&](int j) { return ALinks->AvailableItems(j); }) ||
          link->CanVisibleIndex() != place(ALinks->CanVisibleItemCount(), link, [&](int j) { return ALinks->CanVisibleItems(j); }) ||
          link->VisibleIndex() != place(ALinks->VisibleItemCount(), link, [&](int j) { return ALinks->VisibleItems(j); }) ||
          link->IndexInRecentList() != place(static_cast<int>(ALinks->RecentItems().size()), link, [&](int j) { return ALinks->RecentItems()[j]; }))
        return false;
    }
    return true;
  }

  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  // The last member, so it is also destroyed ahead of the form.
  std::unique_ptr<TMenuLinksOwner> menu;
};

// An item that is never visible, or only while customizing, drops out of all three lists; a hidden
// link stays available but cannot be visible. Separators are pruned after that: in A, sep1, sep2,
// B, sep3 the last of the adjacent pair stays and the trailing one goes, which leaves A, sep2, B.
// A leading separator is kept. The visible list equals the middle one here because no recent count
// limits it.
TEST_F(dxBarItemLinksTest, DerivedListsFollowItemAndLinkVisibility) {
  struct Link {
    const wchar_t* name;
    TdxBarItemVisible item;
    bool link;
  };
  const struct {
    const char* what;
    std::vector<Link> links;
    NameList available, canVisible, visible;
  } cases[] = {
      {"all shown", {{L"A", ivAlways, true}, {L"B", ivAlways, true}}, {L"A", L"B"}, {L"A", L"B"}, {L"A", L"B"}},
      {"item never visible", {{L"A", ivNever, true}, {L"B", ivAlways, true}}, {L"B"}, {L"B"}, {L"B"}},
      {"item only while customizing", {{L"A", ivInCustomizing, true}, {L"B", ivAlways, true}}, {L"B"}, {L"B"}, {L"B"}},
      {"hidden link", {{L"A", ivAlways, false}, {L"B", ivAlways, true}}, {L"A", L"B"}, {L"B"}, {L"B"}},
      {"separators pruned",
       {{L"A", ivAlways, true}, {L"-1", ivAlways, true}, {L"-2", ivAlways, true}, {L"B", ivAlways, true},
        {L"-3", ivAlways, true}},
       {L"A", L"sep1", L"sep2", L"B", L"sep3"},
       {L"A", L"sep2", L"B"},
       {L"A", L"sep2", L"B"}},
      {"leading separator stays", {{L"-1", ivAlways, true}, {L"A", ivAlways, true}}, {L"sep1", L"A"}, {L"sep1", L"A"},
       {L"sep1", L"A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a new form and menu; the old menu must go before SetUp frees the old form.
    TearDown();
    SetUp();
    for (const Link& l : c.links) AddLink(l.name, l.item, l.link);
    EXPECT_EQ(Available(), c.available);
    EXPECT_EQ(CanVisible(), c.canVisible);
    EXPECT_EQ(Visible(), c.visible);
  }
}

TEST_F(dxBarItemLinksTest, RecentItemCountShowsTheFrontOfTheRecentList) {
  for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) AddLink(name);
  // Applying the usage state from the last link to the first keeps collection order.
  EXPECT_EQ(Recent(), (NameList{L"A", L"B", L"C", L"D"}));
  // The argument true counts a use as well as moving the link, which is why the use count goes up
  // by one below.
  menu->Links->Items(2)->BringToTopInRecentList(true);
  EXPECT_EQ(Recent(), (NameList{L"C", L"A", L"B", L"D"}));
  EXPECT_EQ(menu->Links->Items(2)->UseCount(), manager->MostRecentlyUsedUseCount() + 1);
  // The count picks links from the front of the recent list C, A, B, D, but they are shown in
  // collection order: 2 picks C and A and shows A, C. With -1, or more than there are, all are
  // shown; with 0, none.
  const struct {
    int count;
    NameList visible;
  } cases[] = {{-1, {L"A", L"B", L"C", L"D"}}, {0, {}}, {1, {L"C"}}, {2, {L"A", L"C"}}, {9, {L"A", L"B", L"C", L"D"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    menu->Links->ChangeRecentItemCount(c.count);
    EXPECT_EQ(Visible(), c.visible);
  }
  // Goes back by one change only: the last one went from 2 to 9, so 2 returns and not the value
  // from before the loop.
  menu->Links->RestoreRecentItemCount();
  EXPECT_EQ(menu->Links->RecentItemCount(), 2);
}

// The result is how many links from the front of the recent list to show, or -1 for all. In the
// last row the heavily used link is third, at index 2, so the front has to reach to it and the
// answer is 3. The standard style gives -1 whatever the counts are.
TEST_F(dxBarItemLinksTest, CalcRecentItemCountFromUseCounts) {
  const struct {
    const char* what;
    std::vector<int> counts;  // by recent position
    TdxBarManagerStyle style;
    int expected;
  } cases[] = {
      {"one link used far more", {20, 0, 0, 0, 0, 0, 0, 0, 0, 0}, bmsEnhanced, 1},
      {"all equal", {5, 5, 5, 5}, bmsEnhanced, -1},
      {"standard style shows all", {20, 0, 0, 0}, bmsStandard, -1},
      {"none reaches the threshold at the front", {0, 0, 40, 0}, bmsEnhanced, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    manager->SetStyle(c.style);
    for (size_t i = 0; i < c.counts.size(); ++i) AddLink(L"L" + IntToStr(static_cast<int>(i)));
    // Set by recent position once all links exist, so counts[i] belongs to the link at place i of
    // that list.
    for (size_t i = 0; i < c.counts.size(); ++i) menu->Links->RecentItems()[i]->SetUseCount(c.counts[i]);
    EXPECT_EQ(menu->Links->CalcRecentItemCount(), c.expected);
  }
}

TEST_F(dxBarItemLinksTest, RecentOrderFollowsEveryKindOfMove) {
  for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E", L"F"}) AddLink(name);
  TdxBarItemLinks* links = menu->Links;
  // The index is the place in the collection, which these steps do not change: link(3) is D
  // wherever D stands in the recent order.
  auto link = [links](int AIndex) { return links->Items(AIndex); };
  // Each step starts from the order the previous one left. Copying usage also takes over the
  // source's place: in A, C, D, E, F, B, link E copies from C and lands at index 1, giving A, E,
  // C, D, F, B. Moving towards the bottom, A copies from F at index 4 and ends there, while F
  // slips to 3.
  const struct {
    const char* what;
    std::function<void()> step;
    NameList recent;
  } steps[] = {
      {"to the top and back to the saved place",
       [&] {
         link(3)->SaveRecentIndex();
         link(3)->BringToTopInRecentList(false);
         link(3)->RestoreRecentIndex();
       },
       {L"A", L"B", L"C", L"D", L"E", L"F"}},
      {"to the bottom", [&] { link(1)->SendToBottomInRecentList(); }, {L"A", L"C", L"D", L"E", L"F", L"B"}},
      {"to a place nearer the top", [&] { link(4)->CopyUsageFrom(link(2)); }, {L"A", L"E", L"C", L"D", L"F", L"B"}},
      {"to a place nearer the bottom", [&] { link(0)->CopyUsageFrom(link(5)); }, {L"E", L"C", L"D", L"F", L"A", L"B"}},
      {"stored places, lowest first and in link order within one",
       [&] {
         // The second argument is the use count, the third the recent place. A, D and E have no
         // stored place and fall into collection order; F goes to 0, B to 2, and then C, also for
         // 2, pushes B on to 3. That gives F, A, C, B, D, E.
         link(5)->SetLoadedUsage(true, 7, 0);
         link(1)->SetLoadedUsage(true, 3, 2);
         link(2)->SetLoadedUsage(true, 5, 2);
         links->ApplyLoadedUsageState(false);
         EXPECT_EQ(link(5)->UseCount(), 7);
         EXPECT_EQ(link(2)->UseCount(), 5);
       },
       {L"F", L"A", L"C", L"B", L"D", L"E"}},
      {"a link that can be shown leads a hidden one",
       [&] {
         // Hidden D takes over F's front place and still ends last once the state is applied. E,
         // no longer most recently used, stands behind the shown links that are.
         link(3)->SetVisible(false);
         link(3)->CopyUsageFrom(link(5));
         link(4)->SetMostRecentlyUsed(false);
         links->ApplyLoadedUsageState(false);
       },
       {L"A", L"B", L"C", L"F", L"E", L"D"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.step();
    EXPECT_EQ(Recent(), s.recent);
    // Checked after each step, since a move shifts the indexes of all links between the old place
    // and the new one.
    EXPECT_TRUE(PlacesAgree(links));
  }
  EXPECT_EQ(link(4)->UseCount(), 0) << "not most recently used";
}

TEST_F(dxBarItemLinksTest, ListsLoseALinkThatGoesInsideAnUpdateAndAreMadeAgainAfterIt) {
  for (const wchar_t* name : {L"A", L"-1", L"-2", L"B", L"C"}) AddLink(name);
  ASSERT_EQ(Visible(), (NameList{L"A", L"sep2", L"B", L"C"}));
  menu->Links->BeginUpdate();
  TObject::Free(menu->Links->Items(3));
  // Index 3 again: after B is gone C has moved into its place.
  TObject::Free(menu->Links->Items(3));
  EXPECT_EQ(Visible(), (NameList{L"A", L"sep2"})) << "only the links that went are gone until the update ends";
  EXPECT_TRUE(PlacesAgree(menu->Links));
  // Only now are the lists built afresh. With B and C gone both separators trail, so A alone can
  // be visible, while the available list still has the separators.
  menu->Links->EndUpdate();
  EXPECT_EQ(Visible(), (NameList{L"A"}));
  EXPECT_EQ(CanVisible(), (NameList{L"A"}));
  EXPECT_EQ(Available(), (NameList{L"A", L"sep1", L"sep2"}));
  EXPECT_TRUE(PlacesAgree(menu->Links));

  // A link that moves to another collection leaves these lists and joins the
  // other's recent list at its end.
  TMenuLinksOwner other(manager);
  TdxBarItemLink* d = AddLink(L"D");
  TdxBarItemLink* e = other.Links->Add(manager->AddButton());
  // D leaves all lists of the menu and joins behind e in the other collection, so its visible
  // index becomes 1 there.
  d->SetCollection(other.Links);
  EXPECT_EQ(Available(), (NameList{L"A", L"sep1", L"sep2"}));
  EXPECT_EQ(other.Links->RecentItems(), (std::vector<TdxBarItemLink*>{e, d}));
  EXPECT_EQ(d->VisibleIndex(), 1);
  EXPECT_TRUE(PlacesAgree(menu->Links));
  EXPECT_TRUE(PlacesAgree(other.Links));
}

// A hidden link is neither moved nor counted, and in the standard style, where recent items are
// not active, the same holds for a shown one.
TEST_F(dxBarItemLinksTest, BringToTopNeedsAVisibleLinkAndActiveRecentItems) {
  TdxBarItemLink* a = AddLink(L"A");
  TdxBarItemLink* hidden = AddLink(L"B", ivAlways, false);
  // The use count a new link starts with; it serves again below as the expected count of C, which
  // is added later.
  const int count = hidden->UseCount();
  hidden->BringToTopInRecentList(true);
  EXPECT_EQ(hidden->UseCount(), count);
  EXPECT_EQ(Recent().back(), L"B");
  manager->SetStyle(bmsStandard);
  TdxBarItemLink* c = AddLink(L"C");
  c->BringToTopInRecentList(true);
  EXPECT_EQ(c->UseCount(), count);
  EXPECT_EQ(a->IndexInRecentList(), 0);
}

// The group start belongs to a place in the row, not just to one link: when B is hidden, C begins
// the group in its stead. B's own answer stays true, so nothing is lost when it is shown again.
TEST_F(dxBarItemLinksTest, BeginGroupPassesFromAHiddenLinkToTheNextShownOne) {
  TdxBarItemLink* a = AddLink(L"A");
  TdxBarItemLink* b = AddLink(L"B");
  TdxBarItemLink* c = AddLink(L"C");
  b->SetBeginGroup(true);
  EXPECT_EQ((std::vector<bool>{a->BeginGroup(), b->BeginGroup(), c->BeginGroup()}),
            (std::vector<bool>{false, true, false}));
  b->SetVisible(false);
  EXPECT_TRUE(b->BeginGroup());
  EXPECT_TRUE(c->BeginGroup());
  // The flag is stored but has no effect, since a group start before the first shown link would
  // divide nothing.
  a->SetBeginGroup(true);
  EXPECT_FALSE(a->BeginGroup()) << "the first displayed link never begins a group";
}

// The separator already divides A from B, so the flag set on B gives no second division.
TEST_F(dxBarItemLinksTest, BeginGroupAfterASeparatorIsFalse) {
  AddLink(L"A");
  AddLink(L"-1");
  TdxBarItemLink* b = AddLink(L"B");
  b->SetBeginGroup(true);
  EXPECT_FALSE(b->BeginGroup());
}

// Tries the three places a link can have. One in the middle hands its group start to the next, so
// the group still begins there without it. The first one clears the flag of the next, which would
// become the first itself. The last has no link to hand anything to.
TEST_F(dxBarItemLinksTest, DraggedLinkPassesItsGroupStartOn) {
  TdxBarItemLink* a = AddLink(L"A");
  TdxBarItemLink* b = AddLink(L"B");
  TdxBarItemLink* c = AddLink(L"C");
  b->SetBeginGroup(true);
  b->PassBeginGroupToNext();
  EXPECT_TRUE(c->BeginGroup());
  a->PassBeginGroupToNext();
  EXPECT_FALSE(b->BeginGroup()) << "a first link takes the group start from the next";
  c->SetBeginGroup(false);
  c->PassBeginGroupToNext();  // the last link: nothing follows
  EXPECT_FALSE(c->BeginGroup());
}

TEST_F(dxBarItemLinksTest, FirstLinkHiddenByTheRecentListPassesItsGroupStartOn) {
  TdxBarItemLink* a = AddLink(L"A");
  TdxBarItemLink* b = AddLink(L"B");
  AddLink(L"C");
  a->SetBeginGroup(true);
  a->SetMostRecentlyUsed(false);  // to the bottom of the recent list
  // The recent order is now B, C, A, so a count of 2 leaves A out of the visible list although it
  // stays first among the links that can be visible.
  menu->Links->ChangeRecentItemCount(2);
  ASSERT_EQ(Visible(), (NameList{L"B", L"C"}));
  ASSERT_EQ(a->CanVisibleIndex(), 0);
  a->PassBeginGroupToNext();
  // The stored flag is read because B is now the first shown link, for which BeginGroup() would
  // answer false whatever is stored.
  EXPECT_TRUE(b->StoredBeginGroup()) << "the group start the hidden first link carried goes to the next link";
}

TEST_F(dxBarItemLinksTest, ClearingTheItemFreesTheLink) {
  TdxBarItemLink* a = AddLink(L"A");
  AddLink(L"B");
  // Taken beforehand, because clearing the item frees the link and it cannot be asked afterwards.
  TdxBarItem* item = a->Item();
  // A link without an item has no place in the collection, so it frees itself here; the pointer
  // must not be used again.
  a->SetItem(nullptr);
  ASSERT_EQ(menu->Links->Count(), 1);
  EXPECT_EQ(item->LinkCount(), 0);
  EXPECT_EQ(Visible(), (NameList{L"B"}));
  EXPECT_EQ(Recent(), (NameList{L"B"}));
  EXPECT_EQ(menu->Links->UpdateCount(), 0) << "the bracket of the freed link's collection is closed";
}

// A copy (a popup's entry for a toolbar link) follows its original's life:
// once the original goes the copy stands for nothing, names itself as its
// real link and leaves its collection's lists; a copy of a live link keeps it.
TEST_F(dxBarItemLinksTest, ACopyForgetsItsOriginalWhenThatGoesAndLeavesTheLists) {
  TdxBarItemLink* kept = AddLink(L"Open");
  TdxBarItemLink* gone = AddLink(L"Save");
  TMenuLinksOwner popup(manager);
  TdxBarItemLink* keptCopy = popup.Links->Add(kept->Item());
  TdxBarItemLink* goneCopy = popup.Links->Add(gone->Item());
  TdxBarItemLink* plain = popup.Links->Add(manager->AddButton());
  // The popup's link to the same item does not by itself make it a copy; this call ties it to the
  // link it stands for.
  keptCopy->SetOriginalItemLink(kept);
  goneCopy->SetOriginalItemLink(gone);
  ASSERT_EQ(goneCopy->RealItemLink(), gone);
  ASSERT_EQ(popup.Links->VisibleItemCount(), 3);
  TFreedMemoryKept freed;
  // Only the original link goes. Its item stays, and the popup's copy is still linked to it.
  TObject::Free(gone);
  EXPECT_EQ(goneCopy->OriginalItemLink(), nullptr);
  EXPECT_TRUE(goneCopy->OriginalItemLinkGone());
  EXPECT_EQ(goneCopy->RealItemLink(), goneCopy);
  EXPECT_EQ(keptCopy->OriginalItemLink(), kept);
  EXPECT_FALSE(keptCopy->OriginalItemLinkGone());
  // A link that never had an original also returns null for it; this flag is what tells the two
  // cases apart.
  EXPECT_FALSE(plain->OriginalItemLinkGone());
  // Asked for directly, so the check does not depend on when the popup would next build its lists.
  popup.Links->RebuildLists();
  ASSERT_EQ(popup.Links->VisibleItemCount(), 2);
  EXPECT_EQ(popup.Links->VisibleItems(0), keptCopy);
  EXPECT_EQ(popup.Links->VisibleItems(1), plain);
  // The copy is still in the collection but in no visible place, hence -1.
  EXPECT_EQ(goneCopy->VisibleIndex(), -1);
  // Stood for nothing again: the copy is an ordinary link.
  goneCopy->SetOriginalItemLink(nullptr);
  EXPECT_FALSE(goneCopy->OriginalItemLinkGone());
}

// The items belong to the manager and outlive the collection, so each must have dropped its link
// by then or it would go on pointing at freed ones.
TEST_F(dxBarItemLinksTest, FreeingTheCollectionUnlinksEveryItem) {
  TdxBarItemLink* a = AddLink(L"A");
  AddLink(L"B");
  // Makes the recent order B, A differ from the collection's, so the two lists are taken down in
  // different orders.
  menu->Links->Items(1)->BringToTopInRecentList(true);
  TdxBarItem* itemA = a->Item();
  TdxBarItem* itemB = menu->Links->Items(1)->Item();
  menu.reset();
  EXPECT_EQ(itemA->LinkCount(), 0);
  EXPECT_EQ(itemB->LinkCount(), 0);
}

// The item takes its links along: the collection and its derived lists must drop them in the same
// call, and the pointer to the link ends with the item.
TEST_F(dxBarItemLinksTest, FreeingAnItemFreesItsLinks) {
  TdxBarItemLink* a = AddLink(L"A");
  AddLink(L"B");
  TObject::Free(a->Item());
  EXPECT_EQ(menu->Links->Count(), 1);
  EXPECT_EQ(Recent(), (NameList{L"B"}));
  EXPECT_EQ(Visible(), (NameList{L"B"}));
}

TEST_F(dxBarItemLinksTest, AnItemOnAShownToolbarTakesItsLinksAwayInsideOneManagerUpdate) {
  // Notes for each deleted link whether the manager was inside an update at that moment.
  struct TDeletions : TObject {
    std::vector<bool> Locked;
    void Deleted(TdxBarManager* AManager, TdxBarItemLink*) { Locked.push_back(AManager->IsUpdateLocked()); }
  } deletions;
  manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TDeletions::Deleted>(&deletions);
  // The factory is shared by the whole process, so it is saved, replaced while the toolbar gets
  // its window, and put back.
  TdxBarToolbarControlFactory saved = dxBarToolbarControlFactory();
  dxBarToolbarControlFactory() = [](TdxBarManager*, TdxBar*) -> IdxBarControl* { return Make<TFakeBarControl>(); };
  TdxBar* bar = manager->AddToolBar();
  bar->SetDockingStyle(dsTop);
  bar->SetVisible(true);
  // Put back ahead of the ASSERT, which would leave the test at once if it failed.
  dxBarToolbarControlFactory() = saved;
  ASSERT_NE(bar->Control(), nullptr);
  TdxBarButton* shown = manager->AddButton();
  bar->ItemLinks()->Add(shown);
  menu->Links->Add(shown);
  TObject::Free(shown);
  // One entry per link, the toolbar's and the menu's. Both are deleted inside the bracket,
  // although only the toolbar has a window.
  EXPECT_EQ(deletions.Locked, (std::vector<bool>{true, true}));
  EXPECT_FALSE(manager->IsUpdateLocked());
  EXPECT_EQ(bar->ItemLinks()->Count(), 0);
  // Links that no window shows go without the bracket.
  deletions.Locked.clear();
  TdxBarButton* hidden = manager->AddButton();
  menu->Links->Add(hidden);
  TObject::Free(hidden);
  // The menu was never given a window here, so its link is deleted with the manager unlocked.
  EXPECT_EQ(deletions.Locked, std::vector<bool>{false});
}

TEST_F(dxBarItemLinksTest, SeparatorIsRefusedOnAToolbar) {
  TdxBar* bar = manager->AddToolBar();
  TdxBarItem* separator = manager->AddItem(TdxBarSeparator::StaticClass());
  // Makes a link without an item, so that the refusal comes from SetItem and not from adding.
  TdxBarItemLink* link = bar->ItemLinks()->Add();
  try {
    link->SetItem(separator);
    FAIL() << "no error";
  } catch (EdxException& e) {
    EXPECT_EQ(e.Message, L"A separator item cannot be placed on the specified toolbar");
  }
  // The refused item must leave no trace on either side: the link stays empty and the separator
  // counts no link.
  EXPECT_EQ(link->Item(), nullptr);
  EXPECT_EQ(separator->LinkCount(), 0);
}

// A link moved to other links that refuse its item (a separator onto a
// toolbar, a menu into a menu it holds, which would make menus hold each
// other without end) is refused as its item would be, and stays where it was.
TEST_F(dxBarItemLinksTest, ALinkMovedWhereItsItemIsRefusedStaysWhereItWas) {
  TdxBar* bar = manager->AddToolBar();
  TdxBarItemLink* separator = AddLink(L"-1");
  auto* outer = static_cast<TCustomdxBarSubItem*>(manager->AddSubItem());
  auto* inner = static_cast<TCustomdxBarSubItem*>(manager->AddSubItem());
  // With inner inside outer, moving the link that opens outer into inner's links would close the
  // circle.
  outer->ItemLinks()->Add(inner);
  TdxBarItemLink* opener = bar->ItemLinks()->Add(outer);
  const struct {
    const char* what;
    TdxBarItemLink* link;
    TdxBarItemLinks* to;
    const wchar_t* error;
  } cases[] = {
      {"separator onto a toolbar", separator, bar->ItemLinks(), L"A separator item cannot be placed on the specified toolbar"},
      {"menu into a menu it holds", opener, inner->ItemLinks(), L"You cannot create recursive menus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The owner and the target's count are taken before the attempt, to show that the refusal
    // comes before the link has left one side or entered the other.
    TdxBarItemLinks* from = c.link->Owner();
    const int count = c.to->Count();
    EXPECT_EQ(RaisedMessage([&] { c.link->SetCollection(c.to); }), c.error);
    EXPECT_EQ(c.link->Owner(), from);
    EXPECT_EQ(c.to->Count(), count);
  }
  EXPECT_EQ(Available(), NameList{L"sep1"});
  // The opener also kept its place in the toolbar's visible list, not just its owner.
  EXPECT_EQ(opener->VisibleIndex(), 0);
}

// A link added together with its item is told as one add, without a change. Inside the
// collection's own update bracket a new item is not told link by link, and neither is a change
// that concerns all links. Clearing the item is told as a delete and not as a change, because the
// link goes.
TEST_F(dxBarItemLinksTest, TheManagerHearsOfLinksComingChangingAndGoing) {
  struct TRecorder : TObject {
    std::vector<String> Events;
    void Added(TdxBarManager*, TdxBarItemLink*) { Events.push_back(L"add"); }
    void Changed(TdxBarManager*, TdxBarItemLink* ALink) {
      // A link may be without an item when a change is told; the dash then stands in for the name.
      Events.push_back(L"change " + (ALink->Item() ? ALink->Item()->Name() : String(L"-")));
    }
    void Deleted(TdxBarManager*, TdxBarItemLink*) { Events.push_back(L"delete"); }
    // Hands the events over and leaves the list empty, so each row is compared with its own events
    // only.
    std::vector<String> Take() { return std::exchange(Events, {}); }
  } recorder;
  manager->OnItemLinkAdd = TdxBarItemLinkEvent::Bind<&TRecorder::Added>(&recorder);
  manager->OnItemLinkChange = TdxBarItemLinkEvent::Bind<&TRecorder::Changed>(&recorder);
  manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TRecorder::Deleted>(&recorder);
  TdxBarButton* a = manager->AddButton();
  a->SetName(L"A");
  TdxBarButton* b = manager->AddButton();
  b->SetName(L"B");
  TdxBarItemLink* link = nullptr;
  // The rows run in order on one link: the first row makes it, the others change it and the last
  // frees it.
  const struct {
    const char* what;
    std::function<void()> work;
    NameList events;
  } cases[] = {
      {"added with its item: the add alone", [&] { link = menu->Links->Add(a); }, {L"add"}},
      {"item changed", [&] { link->SetItem(b); }, {L"change B"}},
      {"item changed inside the owner's bracket",
       [&] {
         menu->Links->BeginUpdate();
         link->SetItem(a);
         menu->Links->EndUpdate();
       },
       {}},
      {"a change of the link alone", [&] { link->SetBeginGroup(true); }, {L"change A"}},
      {"a change of all links", [&] { link->SetPosition(ipContinuesRow); }, {}},
      {"item cleared: the link goes", [&] { link->SetItem(nullptr); }, {L"delete"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.work();
    EXPECT_EQ(recorder.Take(), c.events);
  }
  // A manager that goes takes its links without a word.
  TdxBar* bar = manager->AddToolBar();
  bar->ItemLinks()->Add(a);
  // Drops the add that was just recorded.
  recorder.Take();
  // The menu is empty by now, since its one link went in the last row; what has to stay silent is
  // the toolbar's link.
  menu.reset();
  TObject::Free(manager);
  EXPECT_EQ(recorder.Take(), NameList{});
}

TEST_F(dxBarItemLinksTest, UserOverridesAndTheirReset) {
  TdxBarItemLink* a = AddLink(L"A");
  a->Item()->SetCaption(L"Alpha");
  // Setting a user value also switches on its flag in UserDefine, so caller code need not set
  // both.
  a->SetUserCaption(L"Mine");
  EXPECT_EQ(a->Caption(), L"Mine");
  EXPECT_TRUE(a->UserDefine().Contains(udCaption));
  a->SetUserWidth(40);
  EXPECT_EQ(a->Width(), 40);
  // An empty set gives up all overrides and clears their stored values too: the caption is the
  // item's "Alpha" again and the width drops from 40 to 0.
  a->SetUserDefine({});
  EXPECT_EQ(a->Caption(), L"Alpha");
  EXPECT_EQ(a->UserCaption(), L"");
  EXPECT_EQ(a->UserWidth(), 0);
  EXPECT_EQ(a->Width(), 0);
}

// A link's own picture is made only when it is asked for, so every road to it must find one:
// the effective glyph, the override switched on without a picture, a copy from another link
// (with or without a picture) and the stored property's test.
TEST_F(dxBarItemLinksTest, ALinksOwnPictureIsThereWheneverItIsAskedFor) {
  TdxBarItemLink* a = AddLink(L"A");
  TdxBarItemLink* b = AddLink(L"B");
  // The published property is looked up so that its stored test can be asked directly, without
  // writing a whole definition.
  const TPropInfo* stored = TdxBarItemLink::StaticClass()->FindProperty(L"UserGlyph");
  ASSERT_NE(stored, nullptr);
  // Without the override the link returns the item's own picture object, not a copy of it.
  EXPECT_EQ(a->Glyph(), a->Item()->Glyph());
  EXPECT_FALSE(stored->IsStored(a));

  // The flag without a picture: the link now answers with an empty picture of its own, and as that
  // holds nothing to write, the property does not count as stored.
  a->SetUserDefine({udGlyph});
  ASSERT_NE(a->Glyph(), nullptr);
  EXPECT_NE(a->Glyph(), a->Item()->Glyph());
  EXPECT_TRUE(a->Glyph()->Empty());
  EXPECT_FALSE(stored->IsStored(a));

  TObjectPtr<TBitmap> red(Make<TBitmap>());
  // 4 by 3 and red, so that width, height and color each show whether the picture really came
  // across.
  red->SetSize(4, 3);
  red->Canvas()->Brush()->SetColor(clRed);
  red->Canvas()->FillRect(TRect(0, 0, 4, 3));
  // The setter switches the override on by itself; the flag is not set separately.
  b->SetUserGlyph(red.get());
  EXPECT_TRUE(b->UserDefine().Contains(udGlyph));
  EXPECT_TRUE(stored->IsStored(b));
  ASSERT_EQ(b->Glyph()->Width(), 4);
  EXPECT_EQ(GetPixel(b->Glyph()->Canvas()->Handle(), 1, 1), RGB(255, 0, 0));

  // A copy brings the picture along, and a copy of a link without one takes it away.
  a->Assign(b);
  EXPECT_EQ(a->UserGlyph()->Height(), 3);
  EXPECT_EQ(GetPixel(a->UserGlyph()->Canvas()->Handle(), 2, 2), RGB(255, 0, 0));
  TdxBarItemLink* plain = AddLink(L"C");
  a->Assign(plain);
  EXPECT_TRUE(a->UserGlyph()->Empty());
  EXPECT_FALSE(stored->IsStored(a));

  // Giving the override up empties the picture.
  b->SetUserDefine({});
  EXPECT_TRUE(b->UserGlyph()->Empty());
  EXPECT_EQ(b->Glyph(), b->Item()->Glyph());
}
// An item control that is always the active one of its window.
class TActiveLinkControl : public TdxBarItemControlBase {
  DECLARE_CLASS(TActiveLinkControl, TdxBarItemControlBase)
  explicit TActiveLinkControl(TdxBarItemLink* ALink) : TdxBarItemControlBase(ALink) {}
  bool IsActive() override { return true; }
};

IMPLEMENT_CLASS(TActiveLinkControl, TdxBarItemControlBase, (ConstructWith<TActiveLinkControl, TdxBarItemLink>))

// A menu window that says which item control opened it.
class TOpenedMenuWindow : public TFakeBarControl {
 public:
  TdxBarItemControlBase* OpenedFromItemControl() override { return Opener; }
  // Not owned. The test points it at the control of the link that is to be promoted.
  TdxBarItemControlBase* Opener = nullptr;
};

TEST_F(dxBarItemLinksTest, UsingALinkOfADropDownMenuPromotesTheButtonThatOpenedIt) {
  // Registered before any control is made, since the registry decides which control class a
  // button's link gets.
  dxBarAddItemClassToRegistry(TdxBarButton::StaticClass(), TActiveLinkControl::StaticClass());
  // Runs on leaving the test by whatever way, a failed ASSERT included, so the registration does
  // not outlast it.
  TFinally unregister{[] { dxBarRemoveItemClassFromRegistry(TdxBarButton::StaticClass()); }};
  AddLink(L"A");
  TdxBarItemLink* opener = AddLink(L"Opener");
  menu->Links->CreateBarControl();
  opener->CreateControl();
  ASSERT_NE(opener->Control(), nullptr);
  const int uses = opener->UseCount();

  auto* popup = Make<TdxBarPopupMenu>(form.get());
  TdxBarItemLink* command = popup->ItemLinks()->Add(manager->AddButton());
  TObjectPtr<TOpenedMenuWindow> window(Make<TOpenedMenuWindow>());
  window->Opener = opener->Control();
  popup->ItemLinks()->SetBarControl(window.get());
  // Declared after the window and so run before the window is freed; the popup's links would
  // otherwise keep a pointer to it.
  TFinally unbind{[popup] { popup->ItemLinks()->SetBarControl(nullptr); }};

  // Using the command leads from its collection's window to the item control that opened it and on
  // to that control's link. So "Opener" moves from second to first in the other menu's recent list
  // and gains one use.
  command->BringToTopInRecentList(true);
  EXPECT_EQ(Recent().front(), L"Opener");
  EXPECT_EQ(opener->UseCount(), uses + 1);
}

// Keyboard navigation over the links of a shown menu whose item controls
// exist; disabled items are not selectable.
class dxBarLinkNavigationTest : public dxBarItemLinksTest {
 protected:
  void SetUp() override {
    dxBarItemLinksTest::SetUp();
    // Has to come before CreateControl below, which makes the controls from the registered class.
    dxBarAddItemClassToRegistry(TdxBarButton::StaticClass(), TTestItemControl::StaticClass());
    for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) AddLink(name);
    // Index 1 is B, the one disabled item that the tests of this fixture rely on.
    menu->Links->Items(1)->Item()->SetEnabled(false);
    menu->Links->CreateBarControl();
    for (int i = 0; i < menu->Links->Count(); ++i) menu->Links->Items(i)->CreateControl();
  }
  void TearDown() override {
    // The menu goes first and its controls with it, while their class is still registered.
    dxBarItemLinksTest::TearDown();
    dxBarRemoveItemClassFromRegistry(TdxBarButton::StaticClass());
  }
  // Gives "nil" for no link, so the tables can name that result like any other.
  String NameOf(TdxBarItemLink* ALink) { return ALink ? ALink->Item()->Name() : String(L"nil"); }
  // Returns the first match, so if an item is linked twice the earlier link is found; null if
  // there is none.
  TdxBarItemLink* Link(const wchar_t* AName) {
    for (int i = 0; i < menu->Links->Count(); ++i)
      if (menu->Links->Items(i)->Item()->Name() == AName) return menu->Links->Items(i);
    return nullptr;
  }
};

TEST_F(dxBarLinkNavigationTest, SelectableLinksWrapAndSkipDisabledItems) {
  ASSERT_NE(Link(L"A")->Control(), nullptr);
  EXPECT_EQ(NameOf(menu->Links->FirstSelectableLink()), L"A");
  EXPECT_EQ(NameOf(menu->Links->LastSelectableLink()), L"D");
  // With any false the disabled B is skipped, so A leads on to C; with true B is returned as well.
  // Both directions wrap round: before A comes D, and after D comes A.
  const struct {
    const wchar_t* from;
    bool any;
    const wchar_t *next, *prev;
  } cases[] = {
      {L"A", false, L"C", L"D"}, {L"D", false, L"A", L"C"}, {L"A", true, L"B", L"D"}, {L"C", false, L"D", L"A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(NameOf(menu->Links->NextSelectableLink(Link(c.from), c.any)), c.next);
    EXPECT_EQ(NameOf(menu->Links->PrevSelectableLink(Link(c.from), c.any)), c.prev);
  }
}

TEST_F(dxBarLinkNavigationTest, AcceleratorsFindTheNextMatchingLink) {
  Link(L"A")->Item()->SetCaption(L"&File");
  Link(L"B")->Item()->SetCaption(L"&Format");
  Link(L"C")->Item()->SetCaption(L"F&ind");
  Link(L"D")->Item()->SetCaption(L"&Fit");
  // Three captions have F as their key, but B's is disabled. From D the walk wraps round to A. Alt
  // may be held with the letter, while with Ctrl the same key finds nothing.
  const struct {
    Word key;
    TShiftState shift;
    const wchar_t *start, *found;
  } cases[] = {
      {'F', {}, nullptr, L"D"},      // the disabled "Format" is skipped; the walk starts after the first link
      {'F', {}, L"D", L"A"},         {'F', {ssAlt}, L"A", L"D"}, {'I', {}, nullptr, L"C"},
      {'F', {ssCtrl}, nullptr, L"nil"}, {'X', {}, nullptr, L"nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.found);
    EXPECT_EQ(NameOf(menu->Links->FindLinkByAccel(c.key, c.shift, c.start ? Link(c.start) : nullptr)), c.found);
  }
}

// A toolbar's walk starts after the start link and ends where it began, also
// when it starts at a link it cannot select (a disabled one): a key no link
// takes then finds nothing instead of going round for ever.
TEST_F(dxBarLinkNavigationTest, AToolbarsAcceleratorWalkEndsAlsoFromALinkItCannotSelect) {
  // A small owner of the toolbar kind of collection, which accepts all items. Its accelerator walk
  // differs from a menu's: without a start link, F finds A here, while the menu's walk begins
  // behind the first link and finds D.
  struct TToolbarLinksOwner : IdxBarLinksOwner {
    explicit TToolbarLinksOwner(TdxBarManager* AManager) : Links(Make<TdxBarControlItemLinks>(AManager, this)) {}
    // The owner made the collection and frees it; as a local of the test it goes before the
    // fixture's menu and manager.
    ~TToolbarLinksOwner() { TObject::Free(Links); }
    TdxBarItemLinks* GetItemLinks() override { return Links; }
    IdxBarControl* CreateBarControl() override { return Make<TFakeBarControl>(); }
    bool CanContainItem(TdxBarItem*, String&) override { return true; }
    TComponent* GetInstance() override { return nullptr; }
    TdxBarItemLinks* Links;
  } toolbar(manager);
  Link(L"A")->Item()->SetCaption(L"&File");
  Link(L"C")->Item()->SetCaption(L"F&ind");
  Link(L"D")->Item()->SetCaption(L"&Fit");
  // Links to the menu's own items, so the captions and the disabled B are the same in both
  // collections.
  for (int i = 0; i < menu->Links->Count(); ++i) toolbar.Links->Add(menu->Links->Items(i)->Item());
  toolbar.Links->CreateBarControl();
  for (int i = 0; i < toolbar.Links->Count(); ++i) toolbar.Links->Items(i)->CreateControl();
  auto on = [&](const wchar_t* AName) {
    for (int i = 0; i < toolbar.Links->Count(); ++i)
      if (toolbar.Links->Items(i)->Item()->Name() == AName) return toolbar.Links->Items(i);
    // The cast gives this return the same type as the one above, which a lambda without a stated
    // return type needs.
    return static_cast<TdxBarItemLink*>(nullptr);
  };
  // From D the walk wraps round to A, and X comes back to A without a match. The rows from B must
  // stop too, although B can never be the link the walk returns to: F reaches D, since C answers
  // to I, and X ends with nothing.
  const struct {
    Word key;
    const wchar_t *start, *found;
  } cases[] = {
      {'F', nullptr, L"A"}, {'F', L"A", L"D"}, {'F', L"D", L"A"}, {'X', L"A", L"nil"},
      // B is disabled: the walk never comes back to it.
      {'F', L"B", L"D"}, {'I', L"B", L"C"}, {'X', L"B", L"nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << char(c.key) << " from " << (c.start ? String(c.start) : String(L"nil")));
    EXPECT_EQ(NameOf(toolbar.Links->FindLinkByAccel(c.key, {}, c.start ? on(c.start) : nullptr)), c.found);
  }
}

TEST_F(dxBarLinkNavigationTest, ItemChangesReachTheControlsOfLinksWithoutOverrides) {
  TdxBarItem* item = Link(L"A")->Item();
  // A second link to the same item, so each change of the item concerns two controls.
  TdxBarItemLink* second = menu->Links->Add(item);
  second->CreateControl();
  // With a caption of its own this link does not depend on the item's, so it must not be told of
  // that change; image and enabled state still concern it.
  second->SetUserCaption(L"Own");
  auto notices = [](TdxBarItemLink* ALink) {
    auto& list = static_cast<TTestItemControl*>(ALink->Control())->Notices;
    std::vector<String> copy = list;
    list.clear();
    return copy;
  };
  // Empties both lists of what was recorded during setup, before the changes that are measured.
  notices(Link(L"A"));
  notices(second);
  item->SetCaption(L"Again");
  item->SetImageIndex(4);
  item->SetEnabled(false);
  EXPECT_EQ(notices(Link(L"A")), (NameList{L"caption", L"image", L"enabled"}));
  EXPECT_EQ(notices(second), (NameList{L"image", L"enabled"}));
  // Hiding the item takes its controls away; showing it again makes them anew.
  item->SetVisible(ivNever);
  EXPECT_EQ(Link(L"A")->Control(), nullptr);
  EXPECT_EQ(second->Control(), nullptr);
  item->SetVisible(ivAlways);
  ASSERT_NE(Link(L"A")->Control(), nullptr);
  // This control is a new one, so its list holds only what it has been told since it was made.
  EXPECT_EQ(notices(Link(L"A")), (NameList{L"visibility"}));
}

TEST_F(dxBarItemLinksTest, VisibleToolbarHasAWindowFromTheFactory) {
  TdxBarToolbarControlFactory saved = dxBarToolbarControlFactory();
  dxBarToolbarControlFactory() = [](TdxBarManager*, TdxBar*) -> IdxBarControl* { return Make<TFakeBarControl>(); };
  TdxBar* bar = manager->AddToolBar();
  bar->SetDockingStyle(dsTop);
  bar->SetVisible(true);
  ASSERT_NE(bar->Control(), nullptr);
  // The window was made for this toolbar and got the toolbar's own links.
  EXPECT_EQ(static_cast<TFakeBarControl*>(bar->Control()->BarControlObject())->Links, bar->ItemLinks());
  bar->SetVisible(false);
  EXPECT_EQ(bar->Control(), nullptr);
  bar->SetVisible(true);
  // Put back only after the second showing, which needs the replaced factory once more.
  dxBarToolbarControlFactory() = saved;
  TObject::Free(bar);  // with its window
  EXPECT_EQ(manager->Bars()->Count(), 0);
}

// A docking handler that can only refuse, and only one style at a time. With dsNone, its starting
// value, it refuses none of the four sides.
struct TDockingVeto : TObject {
  TdxBarDockingStyle Refused = dsNone;
  void Docking(TdxBar*, TdxBarDockingStyle AStyle, IdxBarDockControl*, bool& ACanDock) {
    if (AStyle == Refused) ACanDock = false;
  }
};

TEST_F(dxBarItemLinksTest, DockTargetUnderAPoint) {
  // Docks around a 300 x 200 client area, zones 23 pixels deep.
  TFakeDock left(dsLeft, {0, 0, 23, 200}), top(dsTop, {0, 0, 300, 23}), right(dsRight, {277, 0, 300, 200}),
      bottom(dsBottom, {0, 177, 300, 200}), spare(dsTop, {0, 100, 300, 123});
  // The first four registered docks are the sides: the fakes take the stand-ins' places.
  for (TdxBarDockingStyle side : {dsLeft, dsTop, dsRight, dsBottom}) {
    IdxBarDockControl* standIn = manager->SideDockControl(side);
    ASSERT_TRUE(standIn);
    ASSERT_EQ(standIn->DockingStyle(), side);
    // Unregistered before it is freed, so the manager never holds a pointer to a dock that is
    // gone.
    manager->UnregisterDockControl(standIn);
    TObject::Free(standIn->DockControlObject());
  }
  // The order matters: the first four take the places of the sides, and spare, though it also says
  // dsTop, comes fifth and counts as free-standing.
  for (TFakeDock* dock : {&left, &top, &right, &bottom, &spare}) manager->RegisterDockControl(dock);
  TdxBar* bar = manager->AddToolBar();
  TDockingVeto veto;
  manager->OnDocking = TdxBarCanDockingEvent::Bind<&TDockingVeto::Docking>(&veto);
  struct Case {
    const char* what;
    TPoint point;
    TPoint offset;
    bool moving, copyKey;
    // Makes the one exception a row is about, after the defaults have been put back; empty for
    // rows without one.
    std::function<void()> setUp;
    TdxBarDockingStyle style;
    IdxBarDockControl* dock;
  };
  // The point (5, 5) lies in both the left and the top zone: left wins, and top takes over when
  // the toolbar refuses left. The copy key prevents docking only while a toolbar is being moved.
  // In the last row (150, 60) is in no zone, but without the offset of 50 it is (150, 10), inside
  // the top zone that ends at 23.
  const Case cases[] = {
      {"middle floats", {150, 60}, {}, false, false, {}, dsNone, nullptr},
      {"top", {150, 10}, {}, false, false, {}, dsTop, &top},
      {"corner: left before top", {5, 5}, {}, false, false, {}, dsLeft, &left},
      {"free-standing dock", {150, 110}, {}, false, false, {}, dsTop, &spare},
      {"copy key while moving floats", {150, 10}, {}, true, true, {}, dsNone, nullptr},
      {"copy key without moving docks", {150, 10}, {}, false, true, {}, dsTop, &top},
      {"toolbar refuses left", {5, 5}, {}, false, false, [&] { bar->SetNotDocking({dsLeft}); }, dsTop, &top},
      {"manager refuses top", {150, 10}, {}, false, false, [&] { manager->SetNotDocking({dsTop}); }, dsNone, nullptr},
      {"handler refuses bottom", {150, 190}, {}, false, false, [&] { veto.Refused = dsBottom; }, dsNone, nullptr},
      {"disabled dock skipped", {295, 60}, {}, false, false, [&] { right.Enabled = false; }, dsNone, nullptr},
      {"free-standing dock refuses the toolbar", {150, 110}, {}, false, false, [&] { spare.Accepts = false; }, dsNone,
       nullptr},
      {"retry without the offset", {150, 60}, {0, 50}, true, false, {}, dsTop, &top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The toolbar, the manager, the handler and the docks are shared by all rows, so each setting
    // a row may have changed is put back first.
    bar->SetNotDocking({});
    manager->SetNotDocking({});
    veto.Refused = dsNone;
    right.Enabled = spare.Accepts = true;
    if (c.setUp) c.setUp();
    manager->Bars()->SetMoving(c.moving, c.offset);
    // Both start with values other than those of a refusal, so a search without a result has to
    // write dsNone and null itself.
    TdxBarDockingStyle style = dsTop;
    IdxBarDockControl* dock = &spare;
    EXPECT_EQ(manager->Bars()->FindDockTarget(c.point, bar, c.copyKey, style, dock), c.style != dsNone);
    EXPECT_EQ(style, c.style);
    EXPECT_EQ(dock, c.dock);
  }
  manager->Bars()->SetMoving(false);
  // The docks are locals of this test, while the manager lives until the fixture goes, so they
  // must leave its list here.
  for (TFakeDock* dock : {&left, &top, &right, &bottom, &spare}) manager->UnregisterDockControl(dock);
}

// A menu's window opened from an item control of another menu: that menu's
// links are the parent links while the window is open.
TEST_F(dxBarItemLinksTest, ItemOptionsFallBackToTheParentLinks) {
  TMenuLinksOwner parent(manager);
  TdxBarItemLink* opener = parent.Links->Add(manager->AddButton());
  TObjectPtr<TTestItemControl> openerControl(Make<TTestItemControl>(opener));
  EXPECT_EQ(menu->Links->ParentItemLinks(), nullptr);
  menu->Links->CreateBarControl();
  auto* window = static_cast<TFakeBarControl*>(menu->Links->BarControl()->BarControlObject());
  EXPECT_EQ(menu->Links->ParentItemLinks(), nullptr) << "opened at a point";
  // This makes the menu a child of the other one. Before it the menu had a window but no parent,
  // since an open window alone does not give it one.
  window->OpenedFrom = openerControl.get();
  ASSERT_EQ(menu->Links->ParentItemLinks(), parent.Links);
  EXPECT_TRUE(menu->Links->ItemOptionValue(ioShowShortCuts).AsBoolean());
  parent.Links->ItemOptions()->SetShowShortCuts(false);
  parent.Links->ItemOptions()->SetSize(misLarge);
  // This menu has assigned nothing itself, so the answer changes with the parent's from true to
  // false.
  EXPECT_FALSE(menu->Links->ItemOptionValue(ioShowShortCuts).AsBoolean());
  EXPECT_EQ(menu->Links->EffectiveMenuItemSize(), misLarge);
  // A value assigned on the menu's own options wins over the parent's, which is still false.
  menu->Links->ItemOptions()->SetShowShortCuts(true);
  EXPECT_TRUE(menu->Links->ItemOptionValue(ioShowShortCuts).AsBoolean());
  // The large size came from the parent; reading it must not store it as the menu's own.
  EXPECT_FALSE(menu->Links->ItemOptions()->HasAssignedValue(ioSize));
  // Recent items are active only while the parent's are.
  EXPECT_TRUE(menu->Links->RecentItemsActive());
  parent.Links->SetUseRecentItems(false);
  EXPECT_FALSE(menu->Links->RecentItemsActive());
  // With the window gone the tie to the parent is cut too, so recent items are active again
  // although the parent still has them off.
  menu->Links->DestroyBarControl();
  EXPECT_EQ(menu->Links->ParentItemLinks(), nullptr);
  EXPECT_TRUE(menu->Links->RecentItemsActive());
}

}  // namespace

// Links copied from another collection (a toolbar or sub item given another's
// links, a toolbar copied whole) drop their old links and make new ones, telling the manager's link
// events; a handler that frees the whole form ends the copy, whose last steps
// (the copies' visibility) touch nothing that went.
TEST(dxBarItemLinkEvents, AHandlerThatFreesTheFormEndsACopyOfLinks) {
  struct TFormFreer : TObject {
    TComponent* Form = nullptr;
    int Calls = 0;
    void Free(TdxBarManager*, TdxBarItemLink*) {
      ++Calls;
      // Form is cleared before it is freed, so a further event cannot free it twice; Calls would
      // still show that one came.
      TObject::Free(std::exchange(Form, nullptr));
    }
  };
  enum TEvent { evAdd, evDelete, evChange };
  enum TTarget { toToolbarLinks, toSubItemLinks, toWholeToolbar };
  const struct {
    const char* what;
    TEvent event;
    TTarget target;
  } cases[] = {{"OnItemLinkDelete, a toolbar's links", evDelete, toToolbarLinks},
               {"OnItemLinkAdd, a toolbar's links", evAdd, toToolbarLinks},
               {"OnItemLinkChange, a sub item's links", evChange, toSubItemLinks},
               {"OnItemLinkAdd, a sub item's links", evAdd, toSubItemLinks},
               {"OnItemLinkAdd, a toolbar copied whole", evAdd, toWholeToolbar},
               {"OnItemLinkChange, a toolbar copied whole", evChange, toWholeToolbar}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TFormFreer freer;
    freer.Form = Make<TBarTestForm>(nullptr);
    auto* manager = Make<TdxBarManager>(freer.Form);
    TdxBar* source = manager->AddToolBar();
    TdxBar* target = manager->AddToolBar();
    TdxBarSubItem* sub = manager->AddSubItem();
    for (int i = 0; i < 3; ++i) source->ItemLinks()->Add(manager->AddButton());
    // A hidden link's copy is hidden as the copy ends, which tells OnItemLinkChange.
    source->ItemLinks()->Items(1)->SetVisible(false);
    // An old link for the copy to drop, which is what sets off OnItemLinkDelete.
    target->ItemLinks()->Add(manager->AddButton());
    sub->ItemLinks()->Add(manager->AddButton());
    // Bound only after the form is filled, since the adds above would otherwise free it too early.
    const auto event = TdxBarItemLinkEvent::Bind<&TFormFreer::Free>(&freer);
    (c.event == evAdd ? manager->OnItemLinkAdd : c.event == evDelete ? manager->OnItemLinkDelete
                                                                     : manager->OnItemLinkChange) = event;
    switch (c.target) {
      case toToolbarLinks: target->SetItemLinks(source->ItemLinks()); break;
      case toSubItemLinks: sub->SetItemLinks(source->ItemLinks()); break;
      case toWholeToolbar: target->Assign(source); break;
    }
    // Exactly one: neither the copy nor the links that go with the form may call the handler
    // again.
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(freer.Form, nullptr);
    // Null if the event came as expected; otherwise this frees the form the test still holds.
    TObject::Free(freer.Form);
  }
}

// Links to another manager's items are freed from the last, each telling
// OnItemLinkDelete; a handler that frees the toolbar, the manager's form or
// the other form ends the freeing, and nothing that went is touched.
TEST(dxBarItemLinkEvents, AHandlerThatFreesWhileForeignLinksGoEndsTheFreeing) {
  struct TFreer : TObject {
    TComponent* Victim = nullptr;
    int Calls = 0;
    void Free(TdxBarManager*, TdxBarItemLink*) {
      ++Calls;
      TFreeingScope freeing;
      // Clears Victim before freeing it, since links that go with the victim can call this handler
      // again; the nested call then frees nothing.
      TObject::Free(std::exchange(Victim, nullptr));
    }
  };
  enum TVictim { vToolbar, vForm, vOtherForm };
  const struct {
    const char* what;
    TVictim victim;
    bool all;  // nil: every link whose items are not this manager's
  } cases[] = {{"the toolbar", vToolbar, false}, {"the form", vForm, false}, {"the form, all foreign", vForm, true},
               {"the other manager's form", vOtherForm, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THeapGuard guard;
    TComponent* form = Make<TBarTestForm>(nullptr);
    TComponent* otherForm = Make<TBarTestForm>(nullptr);
    auto* manager = Make<TdxBarManager>(form);
    auto* other = Make<TdxBarManager>(otherForm);
    TdxBar* bar = manager->AddToolBar();
    // Other, own, other, other: freeing runs from the last, so when the first deletion strikes two
    // foreign links are still to come, with one of the manager's own between them.
    bar->ItemLinks()->Add(other->AddButton());
    bar->ItemLinks()->Add(manager->AddButton());
    bar->ItemLinks()->Add(other->AddButton());
    bar->ItemLinks()->Add(other->AddButton());
    TFreer freer;
    freer.Victim = c.victim == vToolbar ? static_cast<TComponent*>(bar) : c.victim == vForm ? form : otherForm;
    manager->OnItemLinkDelete = TdxBarItemLinkEvent::Bind<&TFreer::Free>(&freer);
    // Null asks for the links of all other managers, otherwise only those to the given one are
    // freed.
    bar->ItemLinks()->FreeForeignItems(c.all ? nullptr : other);
    // Links that go with what the handler freed tell the event too.
    EXPECT_GE(freer.Calls, 1);
    EXPECT_EQ(freer.Victim, nullptr);
    if (c.victim == vToolbar) {
      manager->OnItemLinkDelete = nullptr;
      EXPECT_EQ(manager->Bars()->Count(), 0);
    }
    // Each form is freed here only if the handler has not done so already.
    if (c.victim != vForm) TObject::Free(form);
    if (c.victim != vOtherForm) TObject::Free(otherForm);
  }
}

// A handler of the manager's link events frees the whole form, from the link
// that is being added or changed: the collection, its toolbar and the link
// are not touched afterwards, and the adding code gets no link back.
TEST(dxBarItemLinkEvents, AHandlerThatFreesTheFormEndsTheLinkWork) {
  struct TFormFreer : TObject {
    TComponent* Form = nullptr;
    int Calls = 0;
    void Free(TdxBarManager*, TdxBarItemLink*) {
      ++Calls;
      TObject::Free(std::exchange(Form, nullptr));
    }
  };
  const struct {
    const char* what;
    bool onAdd;
  } cases[] = {{"OnItemLinkChange, a link given another item", false}, {"OnItemLinkAdd, a link added", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFormFreer freer;
    freer.Form = Make<TBarTestForm>(nullptr);
    auto* manager = Make<TdxBarManager>(freer.Form);
    TdxBar* bar = manager->AddToolBar();
    TdxBarButton* a = manager->AddButton();
    TdxBarButton* b = manager->AddButton();
    // Added before the handler is set, so this add does not free the form.
    TdxBarItemLink* link = bar->ItemLinks()->Add(a);
    const auto event = TdxBarItemLinkEvent::Bind<&TFormFreer::Free>(&freer);
    {
      TFreedMemoryKept kept;
      if (c.onAdd) {
        manager->OnItemLinkAdd = event;
        // The new link went with the form, and null is how the caller learns of it; code that adds
        // links while handlers are set has to expect that.
        EXPECT_EQ(bar->ItemLinks()->Add(b), nullptr);
      } else {
        manager->OnItemLinkChange = event;
        // After this call the link, the toolbar and the manager are all gone, so only the
        // handler's own record is read below.
        link->SetItem(b);
      }
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_EQ(freer.Form, nullptr);
  }
}

// Links copied from themselves (a toolbar given its own links) stay as they
// are: a link hidden at run time is not shown again by the copy.
TEST_F(dxBarItemLinksTest, LinksCopiedFromThemselvesKeepTheirVisibility) {
  AddLink(L"A");
  AddLink(L"B", ivAlways, false);
  // A copy normally drops the old links first, which would here destroy its own source. Count and
  // visibility stay as they were, so B remains hidden.
  menu->Links->Assign(menu->Links);
  ASSERT_EQ(menu->Links->Count(), 2);
  EXPECT_FALSE(menu->Links->Items(1)->Visible());
  EXPECT_EQ(Visible(), NameList{L"A"});
}
