// The bar helpers' navigation and key tips on a small tree of helpers whose
// bounds, selectability and key tips the test chooses, with a navigation
// controller that records what the helpers ask of it.
#include "bars/controls/dxBarAccessibility.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarRoutines.h"
#include "foundation/dxCore.h"
#include "tests/bars/controls/dxBarAccTestHelpers.h"
#include "tests/bars/controls/dxBarNavigationRecorder.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

IMPLEMENT_CLASS(TBarAccTestHelper, TdxBarAccessibilityHelper, nullptr)

namespace {

// The cast is unchecked, so the list may hold nothing but TdxBarKeyTipData. List order is kept,
// which lets callers compare position by position.
std::vector<String> BarAccTestKeyTips(TObjectList* AList) {
  std::vector<String> r;
  for (int i = 0; i < AList->Count(); ++i) r.push_back(static_cast<TdxBarKeyTipData*>(AList->Get(i))->KeyTip());
  return r;
}

class dxBarAccessibilityTest : public ::testing::Test {
 protected:
  // Runs after the test body's locals are destroyed, so trees and client references have already
  // let go of their helpers.
  void TearDown() override { EXPECT_EQ(gBarAccTestLiveHelpers, 0) << "a helper outlived its references"; }
};

}  // namespace

TEST_F(dxBarAccessibilityTest, KeyTipsOfALevelAreMadeUnique) {
  // A key tip gets a number when it equals another or begins a longer one: with A and AB, typing A
  // would be ambiguous, so it becomes A1. FI stays as it is, because F1 and F2 no longer begin it.
  // Twelve equal tips take two digits, since B1 would itself begin B10.
  const struct {
    std::vector<String> given, unique;
  } cases[] = {
      {{L"F", L"F", L"FI"}, {L"F1", L"F2", L"FI"}},
      {{L"A", L"AB"}, {L"A1", L"AB"}},
      {std::vector<String>(12, L"B"),
       {L"B01", L"B02", L"B03", L"B04", L"B05", L"B06", L"B07", L"B08", L"B09", L"B10", L"B11", L"B12"}},
      {{L"Y", L"Y", L"Y"}, {L"Y1", L"Y2", L"Y3"}},
      {{L"a", L"A"}, {L"a", L"A"}},  // case-sensitive
      {{L"C", L"D"}, {L"C", L"D"}},
  };
  for (const auto& c : cases) {
    // The list owns its entries, so each case frees its own.
    TObjectList list(true);
    for (const String& keyTip : c.given) {
      TdxBarKeyTipInfo info;
      info.KeyTip = keyTip;
      list.Add(Make<TdxBarKeyTipData>(info));
    }
    dxBarMakeKeyTipsUnique(&list);
    EXPECT_EQ(BarAccTestKeyTips(&list), c.unique) << "case of " << c.given.size() << " key tips";
  }
}

TEST_F(dxBarAccessibilityTest, KeyTipsOfALevelComeFromItsSelectableDescendants) {
  TBarAccTestTree tree;
  TBarAccTestHelper* root = tree.Add(nullptr, TRect(0, 0, 200, 40), false);
  TBarAccTestHelper* bar = tree.Add(root, TRect(0, 0, 200, 20), false);  // passes the call on
  TBarAccTestHelper* open = tree.Add(bar, TRect(0, 0, 20, 20), true);
  TBarAccTestHelper* save = tree.Add(bar, TRect(20, 0, 40, 20), true);
  TBarAccTestHelper* hiddenBar = tree.Add(root, TRect(0, 20, 200, 40), false);
  tree.Add(hiddenBar, TRect(0, 20, 20, 40), true)->Assigned = L"H";
  hiddenBar->Hidden = true;
  TBarAccTestHelper* pinned = tree.Add(root, TRect(40, 0, 60, 20), true);
  open->Assigned = L"OPEN";  // the user's, cut to three letters
  save->Default = L"Y";
  pinned->Default = L"Y";

  TObjectList list(true);
  root->BuildKeyTipsList(&list);
  // Entries come in tree order, with nothing from the hidden bar. The two Y tips have different
  // parents but share one level, so they are numbered together.
  EXPECT_EQ(BarAccTestKeyTips(&list), (std::vector<String>{L"OPE", L"Y1", L"Y2"}));

  auto* data = static_cast<TdxBarKeyTipData*>(list.Get(1));
  EXPECT_TRUE(data->Visible());
  data->OnExecute()(data);
  EXPECT_EQ(save->Executed, 1) << "typing the key tip runs the helper's ExecuteKeyTip";

  TdxBarKeyTipInfo info;
  info.KeyTip = L"ab";
  info.BasePoint = TPoint(5, 7);
  info.Enabled = true;
  info.VertAlign = vaBottom;
  info.HorzAlign = taRightJustify;
  TdxBarKeyTipData shown(info);
  EXPECT_EQ(shown.NormalizedKeyTip(), L"AB");
  TBarAccTestWindows windows;
  // Showing and hiding are each called twice; the log below must hold one window made and one
  // deleted, so the repeats do nothing.
  shown.ShowKeyTipWindow(&windows);
  shown.ShowKeyTipWindow(&windows);
  EXPECT_TRUE(shown.KeyTipWindow());
  shown.HideKeyTipWindow(&windows);
  shown.HideKeyTipWindow(&windows);
  EXPECT_EQ(windows.Log, (std::vector<String>{L"AB at 5,7 bottom right", L"delete"}));
  EXPECT_FALSE(shown.KeyTipWindow());
}

// The selectable helpers in walking order are b1, g1, b3, c1; root, bars and group are only passed
// through.
TEST_F(dxBarAccessibilityTest, TabOrderWalksTheTreeAndWrapsAtTheRoot) {
  TBarAccTestTree tree;
  TBarAccTestHelper* root = tree.Add(nullptr, TRect(0, 0, 100, 40), false);
  TBarAccTestHelper* bar1 = tree.Add(root, TRect(0, 0, 100, 20), false);
  TBarAccTestHelper* b1 = tree.Add(bar1, TRect(0, 0, 20, 20), true);
  TBarAccTestHelper* group = tree.Add(bar1, TRect(20, 0, 60, 20), false);
  TBarAccTestHelper* g1 = tree.Add(group, TRect(20, 0, 40, 20), true);
  TBarAccTestHelper* b3 = tree.Add(bar1, TRect(60, 0, 80, 20), true);
  TBarAccTestHelper* bar2 = tree.Add(root, TRect(0, 20, 100, 40), false);
  TBarAccTestHelper* c1 = tree.Add(bar2, TRect(0, 20, 20, 40), true);
  // The empty shift state steps forward, ssShift steps back.
  const TShiftState tab, shiftTab{ssShift};
  const struct {
    const char* what;
    TBarAccTestHelper* from;
    TShiftState shift;
    IdxBarAccessibilityHelper* to;
  } cases[] = {{"into a group that is not selectable", b1, tab, g1},
               {"out of the group", g1, tab, b3},
               {"to the next bar", b3, tab, c1},
               {"past the last: wraps to the first", c1, tab, b1},
               {"before the first: wraps to the last", b1, shiftTab, c1},
               {"back into the group, its last", b3, shiftTab, g1},
               {"back to the previous bar", c1, shiftTab, b3}};
  for (const auto& c : cases) EXPECT_EQ(c.from->NextSiblingInTabOrder(c.shift), c.to) << c.what;

  EXPECT_EQ(root->GetFirstSelectableObject(), b1);
  b1->SelectableAnswer = false;
  EXPECT_EQ(root->GetFirstSelectableObject(), g1);
  // g1 and b3 could still be selected, but hiding their ancestor is enough to rule them out.
  bar1->Hidden = true;
  EXPECT_EQ(bar1->GetFirstSelectableObject(), nullptr) << "nothing in an invisible helper";
}

TEST_F(dxBarAccessibilityTest, ArrowNeighboursLieWhollyThatWayFromTheSelectedObject) {
  TBarNavigationRecorder navigation;
  TBarAccTestTree tree;
  // A toolbar row of three buttons over a row of two wider ones.
  TBarAccTestHelper* root = tree.Add(nullptr, TRect(0, 0, 90, 40), false);
  TBarAccTestHelper* a = tree.Add(root, TRect(0, 0, 30, 20), true);
  TBarAccTestHelper* b = tree.Add(root, TRect(30, 0, 55, 20), true);
  TBarAccTestHelper* c = tree.Add(root, TRect(55, 0, 90, 20), true);
  TBarAccTestHelper* d = tree.Add(root, TRect(0, 20, 45, 40), true);
  TBarAccTestHelper* e = tree.Add(root, TRect(45, 20, 90, 40), true);
  // Directions are 0 left, 1 up, 2 right, 3 down. For down from b, which spans 30 to 55, the
  // middle is 42.5: that lies inside d (0 to 45) and 2.5 short of e, which starts at 45, so d
  // wins.
  const struct {
    const char* what;
    TBarAccTestHelper* from;
    int direction;
    IdxBarAccessibilityHelper* to;
  } cases[] = {{"right in the row", a, 2, b},    {"left in the row", c, 0, b},
               {"no wrap at the row's end", c, 2, nullptr},
               {"down: of two touching the row, the one nearer the axis", b, 3, d},
               {"up never stays in the row", b, 1, nullptr},
               {"up from below", e, 1, c},          {"down from the last row", e, 3, nullptr}};
  // Inside the loop c is the table row and hides the button c, which the check after the loop uses
  // again.
  for (const auto& c : cases) {
    navigation.Selected = c.from;
    EXPECT_EQ(c.from->FindNeighbourInDirection(c.direction), c.to) << c.what;
  }
  // An invisible helper is no candidate, nor is anything below it.
  navigation.Selected = a;
  // With b gone the search crosses the gap from 30 to 55 and finds c, so a neighbour need not
  // touch.
  b->Hidden = true;
  EXPECT_EQ(a->FindNeighbourInDirection(2), c);
}

TEST_F(dxBarAccessibilityTest, SelectionAndKeyTipLevelsGoThroughTheNavigationController) {
  TBarNavigationRecorder navigation;
  TBarAccTestTree tree;
  TBarAccTestHelper* root = tree.Add(nullptr, TRect(0, 0, 90, 20), false);
  TBarAccTestHelper* menu = tree.Add(root, TRect(0, 0, 90, 20), true);  // opens a level of its own
  TBarAccTestHelper* item = tree.Add(menu, TRect(0, 0, 30, 20), true);

  item->MarkSelected(true);
  EXPECT_EQ(navigation.Selected, item);
  EXPECT_EQ(navigation.SelectedParent, menu);
  EXPECT_TRUE(item->IsSelected());
  EXPECT_FALSE(menu->IsSelected());
  // Unselecting must clear the parent along with the object.
  item->MarkUnselected(nullptr);
  EXPECT_EQ(navigation.Selected, nullptr);
  EXPECT_EQ(navigation.SelectedParent, nullptr);

  // Leaving a level shows the one above and selects the helper that was left; from the root there
  // is none above, so navigation stops.
  item->LeaveKeyTipScope();
  EXPECT_EQ(navigation.ShownContainer, menu);
  EXPECT_EQ(navigation.Selected, item);
  menu->LeaveKeyTipScope();
  EXPECT_EQ(navigation.ShownContainer, root) << "the topmost when no level above opens one";
  root->LeaveKeyTipScope();
  EXPECT_EQ(navigation.Log, (std::vector<String>{L"show ''", L"select", L"show ''", L"select", L"stop"}));

  // A non-null marker that is never dereferenced: only a call that writes the argument can turn it
  // into nullptr.
  IdxBarKeyTipWindowsManager* windows = reinterpret_cast<IdxBarKeyTipWindowsManager*>(1);
  EXPECT_FALSE(item->KeyTipsAvailable(windows));
  EXPECT_EQ(windows, nullptr);
  EXPECT_EQ(item->GetRootHelper(), root);
  item->KnowsManager = false;
  EXPECT_THROW(item->BarManager(), EdxException);
  EXPECT_THROW(item->BarLevelObject(), EdxException);
}

TEST_F(dxBarAccessibilityTest, AnObjectThatGoesIsForgottenByTheControllerAndItsHelperAnswersEmpty) {
  TBarNavigationRecorder navigation;
  TComPtr<IAccessible> client;
  {
    TBarAccTestTree tree;
    TBarAccTestHelper* root = tree.Add(nullptr, TRect(0, 0, 90, 20), false);
    TBarAccTestHelper* item = tree.Add(root, TRect(0, 0, 30, 20), true);
    client = TComPtr<IAccessible>(item);
    // The item's object goes: it tells its helper through the bar module.
    dxBarOwnerHelperDestroyed(tree.Kept.back());
    // The item was added last, so it is the back entry; the call also empties the owner's
    // reference passed to it.
    EXPECT_FALSE(tree.Kept.back());
    EXPECT_EQ(navigation.Unassigned, (std::vector<IdxBarAccessibilityHelper*>{item}));
    root->Children.clear();
  }
  // The tree and its root are gone here, so the one helper left is the item's.
  EXPECT_EQ(gBarAccTestLiveHelpers, 1) << "the client still holds the item's helper";
  // Starts at 5 so that the zero below proves the call wrote it.
  LONG count = 5;
  EXPECT_EQ(client->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  client.reset();
}
