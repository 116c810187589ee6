// The accessibility helpers of real bar windows: the tree a docked toolbar
// makes, bounds and states, key tips, the keyboard steps the helpers decide
// and what accessibility clients read through IAccessible.
#include "bars/controls/dxBarAccessibilityHelpers.h"
#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarCaptionButtons.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxClasses.h"
#include "foundation/dxCore.h"
#include "tests/bars/controls/dxBarControlsTestSupport.h"
#include "tests/bars/controls/dxBarNavigationRecorder.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Finds the helper in two steps that both tolerate failure: a link without an item control makes
// the first cast null, and a control whose helper is of another class makes the second null. The
// link itself must not be null. The pointer comes back without a reference of its own, so a test
// that uses it after the item goes must call AddRef first, as the default action test does.
TdxBarAccessibilityHelper* AccHelperOfItem(TdxBarItemLink* ALink) {
  auto* control = dynamic_cast<TdxBarItemControl*>(ALink->Control());
  return control ? dynamic_cast<TdxBarAccessibilityHelper*>(control->IAccessibilityHelper()) : nullptr;
}

// Passes a null control through as null, so a bar with no control ends in a failed assertion in
// the test and not in a crash here.
TdxBarAccessibilityHelper* AccHelperOfBar(TCustomdxBarControl* AControl) {
  return AControl ? dynamic_cast<TdxBarAccessibilityHelper*>(AControl->IAccessibilityHelper()) : nullptr;
}

// The IAccessible answers a client reads, by child id 0.
struct TAccAnswers {
  // A failed call leaves the default in place. An empty name or a zero state therefore does not
  // tell a refused question from an empty answer.
  String Name;
  LONG Role = 0;
  LONG State = 0;
  String DefaultAction;
};

// Asks through the COM interface and not through the C++ virtuals, so the tests see what a client
// would get, with the conversion to BSTR and VARIANT included.
TAccAnswers AccAnswersOf(TcxAccessibilityHelper* AHelper) {
  TAccAnswers answers;
  IAccessible* acc = AHelper;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  // The text belongs to the caller. It is copied into the answer and then freed, and SysFreeString
  // accepts null, so it can run whether or not the call gave a text.
  if (acc->get_accName(self, &text) == S_OK && text) answers.Name = text;
  SysFreeString(text);
  // Without this reset, a second call that failed without writing its result would leave the freed
  // pointer here, and it would be freed twice.
  text = nullptr;
  if (acc->get_accDefaultAction(self, &text) == S_OK && text) answers.DefaultAction = text;
  SysFreeString(text);
  VARIANT v;
  // Role and state are read as plain integers, which own nothing, so the variant is initialised
  // again between the two calls and not cleared.
  VariantInit(&v);
  if (acc->get_accRole(self, &v) == S_OK) answers.Role = v.lVal;
  VariantInit(&v);
  if (acc->get_accState(self, &v) == S_OK) answers.State = v.lVal;
  return answers;
}

class dxBarAccessibilityHelpersTest : public TBarWindowTest {
 protected:
  // A menu of buttons shown at a screen point, with one rarely used link when asked.
  TdxBarInternalSubMenuControl* OpenMenu(int ACount, int ARarelyUsed = -1) {
    // The menu is left open for the caller, which hides it and pumps the messages before it ends.
    // Animation is off so that the window does not depend on timing.
    Form->Show();
    auto* menu = Make<TdxBarInternalSubMenuControl>(Manager);
    for (int i = 0; i < ACount; ++i) menu->ItemLinks()->Add(Manager->AddButton());
    // The index counts from 0 and must be below ACount; the default of -1 leaves the links as they
    // were added. The flag is set before the menu is shown, so the first layout already takes it
    // into account.
    if (ARarelyUsed >= 0) menu->ItemLinks()->Items(ARarelyUsed)->SetMostRecentlyUsed(false);
    menu->SetMenuOrigin(TPoint(150, 150));
    menu->SetShowAnimation(false);
    menu->Show();
    PumpQueuedMessages();
    return menu;
  }
};

}  // namespace

TEST_F(dxBarAccessibilityHelpersTest, DockedToolbarsMakeOneTreeWithTheCaptionButtonGroupLast) {
  TdxBar* first = AddToolbar({L"One", L"Two", L"Three"});
  TdxBar* second = AddToolbar({L"Four"});
  // The caption button gives the first toolbar a fourth child, the group, besides its three items.
  first->CaptionButtons()->Add();
  TdxDockControl* dock = Dock(dsTop);
  auto* dockHelper = dynamic_cast<TdxDockControlAccessibilityHelper*>(dock->IAccessibilityHelper());
  ASSERT_NE(dockHelper, nullptr);
  TdxBarAccessibilityHelper* firstHelper = AccHelperOfBar(ControlOf(first));
  TdxBarAccessibilityHelper* secondHelper = AccHelperOfBar(ControlOf(second));
  ASSERT_NE(firstHelper, nullptr);
  ASSERT_NE(secondHelper, nullptr);

  // The dock lists its toolbars row by row; both are its children and know it as their parent.
  ASSERT_EQ(dockHelper->ChildCount(), 2);
  // The test does not fix where the dock puts the two toolbars; it works out the expected order
  // from row, then column. With both in row 0 at columns 0 and 1, the first leads and is child 0;
  // if the second had the lower row, the indexes would swap.
  const bool firstLeads = ControlOf(first)->RowIndex() < ControlOf(second)->RowIndex() ||
                          (ControlOf(first)->RowIndex() == ControlOf(second)->RowIndex() &&
                           ControlOf(first)->ColIndex() < ControlOf(second)->ColIndex());
  EXPECT_EQ(dockHelper->ChildAt(firstLeads ? 0 : 1), firstHelper);
  EXPECT_EQ(dockHelper->ChildAt(firstLeads ? 1 : 0), secondHelper);
  EXPECT_EQ(dockHelper->IndexOfChild(secondHelper), firstLeads ? 1 : 0);
  // An item is a grandchild of the dock. IndexOfChild looks at direct children alone and answers
  // -1 for it.
  EXPECT_EQ(dockHelper->IndexOfChild(AccHelperOfItem(first->ItemLinks()->Items(0))), -1);
  EXPECT_EQ(firstHelper->Parent(), dockHelper);
  EXPECT_EQ(dockHelper->Parent(), nullptr);

  // A toolbar: its item controls in order, then the caption-button group.
  ASSERT_EQ(firstHelper->ChildCount(), 4);
  // ChildAt, IndexOfChild and Parent have to agree for each item, because stepping through the
  // tree uses them in both directions. An item has no window of its own here and answers with its
  // toolbar's.
  for (int i = 0; i < 3; ++i) {
    TdxBarAccessibilityHelper* item = AccHelperOfItem(first->ItemLinks()->Items(i));
    EXPECT_EQ(firstHelper->ChildAt(i), item) << i;
    EXPECT_EQ(firstHelper->IndexOfChild(item), i);
    EXPECT_EQ(item->Parent(), firstHelper);
    EXPECT_EQ(item->OwnerObjectWindow(), ControlOf(first)->WindowHandle());
  }
  // The group's index equals the number of items, here 3, since it follows them all.
  auto* group = dynamic_cast<TdxBarCaptionButtonsAccessibilityHelper*>(firstHelper->ChildAt(3));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(firstHelper->IndexOfChild(group), 3);
  EXPECT_EQ(group->Parent(), firstHelper);
  // The group is a level of its own: a caption button's parent is the group and not the toolbar.
  EXPECT_EQ(group->ChildAt(0)->Parent(), group);

  // Bounds: the toolbar's window and each item's rectangle on the screen; a
  // docked toolbar places no caption buttons, so the group is not shown.
  EXPECT_EQ(firstHelper->ScreenBounds(0), dxBarGetWindowRect(ControlOf(first)->WindowHandle()));
  TdxBarItemControl* two = ButtonControl(first, 1);
  EXPECT_EQ(AccHelperOfItem(first->ItemLinks()->Items(1))->ScreenBounds(0), ControlOf(first)->GetItemScreenRect(two));
  EXPECT_TRUE(firstHelper->Visible());
  EXPECT_FALSE(group->Visible());
  // What is not visible reports an empty rectangle, not its last or its would-be position.
  EXPECT_EQ(group->ScreenBounds(0), TRect());
  // No bar shows a toolbar's hidden items in this system.
  EXPECT_THROW(dynamic_cast<TCustomdxBarControlAccessibilityHelper*>(firstHelper)->OverflowBarHelper(), EdxException);
}

TEST_F(dxBarAccessibilityHelpersTest, AHiddenToolbarWindowHidesItsItemsAndTheirBounds) {
  TdxBar* bar = AddToolbar({L"One"});
  TdxBarAccessibilityHelper* toolbar = AccHelperOfBar(ControlOf(bar));
  TdxBarAccessibilityHelper* item = AccHelperOfItem(bar->ItemLinks()->Items(0));
  // These two checks come first so that the answers after hiding are known to result from the
  // hiding.
  ASSERT_TRUE(item->Visible());
  ASSERT_TRUE(item->Selectable());
  // The window is hidden directly and the bar is not told, so its control and helpers stay. The
  // helpers have to look at the window when asked, and no messages are pumped before the
  // questions.
  ShowWindow(ControlOf(bar)->WindowHandle(), SW_HIDE);
  // Only the one bit is compared, as the state may carry others.
  EXPECT_EQ(toolbar->AccessibleState(0) & STATE_SYSTEM_INVISIBLE, STATE_SYSTEM_INVISIBLE);
  EXPECT_EQ(item->AccessibleState(0) & STATE_SYSTEM_INVISIBLE, STATE_SYSTEM_INVISIBLE);
  EXPECT_FALSE(item->Selectable());
  EXPECT_EQ(toolbar->ScreenBounds(0), TRect());
  EXPECT_EQ(item->ScreenBounds(0), TRect());
}

TEST_F(dxBarAccessibilityHelpersTest, DefaultKeyTipsComeFromAnAltLetterShortcutThenTheAcceleratorThenY) {
  // Each row gives what is set on an item and the two key tips expected from it. 16450 is 16384
  // plus 66, the code of B, hence the B. The "Open" row adds 8192 to 16384 and the letter, and
  // with that extra bit the letter no longer counts, so the default falls to Y. In the last row B
  // beats the caption's X, and the assigned QWER changes only the effective key tip, cut to QWE.
  const struct {
    const wchar_t* Caption;
    TShortCut ShortCut;
    const wchar_t* Assigned;
    const wchar_t* Default;
    const wchar_t* Effective;
  } cases[] = {
      {L"Bold", 16450, L"", L"B", L"B"},         // Alt+B
      {L"E&xit", 0, L"", L"X", L"X"},            // the accelerator, upper-cased
      {L"&&Save", 0, L"", L"Y", L"Y"},           // "&&" marks no accelerator
      {L"Plain", 0, L"", L"Y", L"Y"},            // neither
      {L"Open", 16384 + 'O' + 8192, L"", L"Y", L"Y"},  // Ctrl+Alt+O is no Alt letter
      {L"E&xit", 16450, L"QWER", L"B", L"QWE"},  // the user's key tip wins, three letters at most
  };
  // One link is made for each row of the table, and the captions are replaced below. A new row
  // needs a new entry here, or its index has no link.
  std::initializer_list<const wchar_t*> captions = {L"a", L"b", L"c", L"d", L"e", L"f"};
  TdxBar* bar = AddToolbar(captions);
  for (size_t i = 0; i < std::size(cases); ++i) {
    TdxBarItem* item = bar->ItemLinks()->Items(static_cast<int>(i))->Item();
    item->SetCaption(cases[i].Caption);
    item->SetShortCut(cases[i].ShortCut);
    item->SetKeyTip(cases[i].Assigned);
  }
  // The helpers are fetched after the queued messages have run, so no pointer is held over an
  // update of the controls.
  PumpQueuedMessages();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Caption);
    TdxBarAccessibilityHelper* helper = AccHelperOfItem(bar->ItemLinks()->Items(static_cast<int>(i)));
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->DefaultKeyTip(), cases[i].Default);
    EXPECT_EQ(helper->EffectiveKeyTip(), cases[i].Effective);
  }
}

// Tab goes round the links; a shown mark is one more stop after the last.
TEST_F(dxBarAccessibilityHelpersTest, TabOnAHorizontalToolbarWrapsThroughTheLinks) {
  TdxBar* bar = AddToolbar({L"One", L"Two", L"Three"});
  TShiftState shift;
  shift.Include(ssShift);
  // Both passes use the same toolbar, and the helpers are asked for again in each, after the
  // mark's change has been processed.
  for (const bool showMark : {false, true}) {
    SCOPED_TRACE(showMark ? "with the mark" : "without the mark");
    bar->SetShowMark(showMark);
    PumpQueuedMessages();
    TdxBarAccessibilityHelper* first = AccHelperOfItem(bar->ItemLinks()->Items(0));
    TdxBarAccessibilityHelper* last = AccHelperOfItem(bar->ItemLinks()->Items(2));
    auto* mark = showMark ? dynamic_cast<TdxBarAccessibilityHelper*>(ControlOf(bar)->MarkIAccessibilityHelper()) : nullptr;
    ASSERT_EQ(showMark, mark != nullptr);
    // Without the mark the ring is One, Two, Three, One, so the last leads to the first. With it
    // the ring is One, Two, Three, mark, One, so the mark follows the last link and, with Shift,
    // comes before the first.
    TdxBarAccessibilityHelper* afterLast = showMark ? mark : first;
    EXPECT_EQ(dxBarHelperOf(last->NextSiblingInTabOrder(TShiftState())), afterLast);
    EXPECT_EQ(dxBarHelperOf(first->NextSiblingInTabOrder(shift)), showMark ? mark : last);
    if (mark) {
      EXPECT_EQ(dxBarHelperOf(mark->NextSiblingInTabOrder(TShiftState())), first);
      EXPECT_EQ(dxBarHelperOf(mark->NextSiblingInTabOrder(shift)), last);
    }
    // Direction 2 is the step to the right, which on a horizontal toolbar reaches the next link.
    // The mark makes no difference to it.
    EXPECT_EQ(dxBarHelperOf(first->FindNeighbourInDirection(2)), AccHelperOfItem(bar->ItemLinks()->Items(1)));
  }
}

TEST_F(dxBarAccessibilityHelpersTest, AVerticalToolbarTurnsTheArrowsAQuarter) {
  TdxBar* bar = AddToolbar({L"One", L"Two"}, dsLeft);
  // The quarter turn depends on the toolbar really being vertical, so the test stops here if
  // docking at the left did not make it so.
  ASSERT_TRUE(ControlOf(bar)->IsRealVertical());
  TdxBarAccessibilityHelper* toolbar = AccHelperOfBar(ControlOf(bar));
  const struct {
    // Right and Down change places, and so do Left and Up. Tab has no direction on the screen and
    // passes through as it is.
    Word Key, Turned;
  } keys[] = {{VK_RIGHT, VK_DOWN}, {VK_DOWN, VK_RIGHT}, {VK_LEFT, VK_UP}, {VK_UP, VK_LEFT}, {VK_TAB, VK_TAB}};
  for (const auto& k : keys) {
    // The key is passed by reference and rewritten in place, so each row works on a copy.
    Word key = k.Key;
    // False means that the toolbar has not used the key up. It has only translated it, and whoever
    // handles the key next must read the changed value.
    EXPECT_FALSE(toolbar->ProcessNavigationKey(key));
    EXPECT_EQ(key, k.Turned) << k.Key;
  }
  // Down (the turned Right) steps to the next link below.
  TdxBarAccessibilityHelper* first = AccHelperOfItem(bar->ItemLinks()->Items(0));
  EXPECT_EQ(dxBarHelperOf(first->FindNeighbourInDirection(3)), AccHelperOfItem(bar->ItemLinks()->Items(1)));
}

TEST_F(dxBarAccessibilityHelpersTest, TheCaptionButtonGroupListsItsButtonsInReverse) {
  TdxBar* bar = AddToolbar({L"One"});
  TdxBarCaptionButtons* buttons = bar->CaptionButtons();
  for (int i = 0; i < 3; ++i) buttons->Add();
  // The group's helper comes from the collection of buttons, and GetHelper leads from the
  // interface to the object that can be cast.
  auto* group = dynamic_cast<TdxBarAccessibilityHelper*>(buttons->IAccessibilityHelper()->GetHelper());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->ChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    // With three buttons, child 0 is button 2, child 1 is button 1 and child 2 is button 0.
    // IndexOfChild has to reverse in the same way, or stepping from a button would land on the
    // wrong neighbour.
    TcxAccessibilityHelper* button = buttons->Items(2 - i)->IAccessibilityHelper()->GetHelper();
    EXPECT_EQ(group->ChildAt(i), button) << i;
    EXPECT_EQ(group->IndexOfChild(button), i);
  }
  EXPECT_EQ(dynamic_cast<TdxBarAccessibilityHelper*>(group->ChildAt(0))->DefaultKeyTip(), L"Y");
}

TEST_F(dxBarAccessibilityHelpersTest, DownOnTheLastVisibleLinkOfAMenuShowsItsHiddenItems) {
  Manager->SetMenusShowRecentItemsFirst(true);
  // The manager may not follow the setting just made. The test is then skipped, since no link
  // would be hidden and there would be nothing to expand.
  if (!Manager->ShowsRecentItemsFirst()) GTEST_SKIP() << "recent items need a non-designing manager";
  // This flag belongs to the class and not to one menu, so it outlives the test. It is cleared
  // here to start with a folded menu, and again at the end because the key below expands it.
  TdxBarSubMenuControl::SetMenusExpanded(false);
  // Of four links the one at index 3 is rarely used, which leaves three visible ones and a mark
  // that stands for the hidden one.
  auto* menu = OpenMenu(4, 3);
  ASSERT_EQ(menu->ItemLinks()->VisibleItemCount(), 3);
  ASSERT_TRUE(menu->HasMark());
  auto* helper = dynamic_cast<TdxBarSubMenuControlAccessibilityHelper*>(menu->IAccessibilityHelper());
  ASSERT_NE(helper, nullptr);
  // Index 2 is the last visible link. From there Down expands the menu, where in a menu without
  // hidden links it would wrap to the first.
  menu->SetSelectedItemControl(dynamic_cast<TdxBarItemControl*>(menu->ItemLinks()->Items(2)->Control()));
  Word key = VK_DOWN;
  EXPECT_TRUE(helper->ProcessNavigationKey(key));
  PumpQueuedMessages();
  // The same menu must survive and grow in place, from three visible links to four, and the mark
  // goes because nothing is hidden any more.
  EXPECT_TRUE(dxBarIsLiveControl(menu));
  EXPECT_EQ(menu->ItemLinks()->VisibleItemCount(), 4);
  EXPECT_FALSE(menu->HasMark());
  menu->Hide();
  PumpQueuedMessages();
  TdxBarSubMenuControl::SetMenusExpanded(false);
}

namespace {

// Records what the item's UnclickAfterDoing was while its click ran.
struct TAccUnclickProbe : TObject {
  // There is one entry for each click, so the size also tells how often the item was clicked.
  std::vector<bool> Seen;
  // The sender can be cast without a check because the handler is bound only to the OnClick of a
  // bar item.
  void Click(TObject* Sender) { Seen.push_back(static_cast<TdxBarItem*>(Sender)->UnclickAfterDoing()); }
};

}  // namespace

TEST_F(dxBarAccessibilityHelpersTest, AKeyTipClicksWithUnclickAfterDoingOffAndPutsItBack) {
  TdxBar* bar = AddToolbar({L"One"});
  TdxBarItem* item = bar->ItemLinks()->Items(0)->Item();
  TAccUnclickProbe probe;
  item->OnClick = TNotifyEvent::Bind<&TAccUnclickProbe::Click>(&probe);
  // The property starts as true, so that false inside the click and true after it can only come
  // from the helper switching it off and restoring it.
  item->SetUnclickAfterDoing(true);
  AccHelperOfItem(bar->ItemLinks()->Items(0))->ExecuteKeyTip(nullptr);
  PumpQueuedMessages();
  // Exactly one click is required before its entry is read; with none, the index below would be
  // out of range.
  ASSERT_EQ(probe.Seen.size(), 1u);
  EXPECT_FALSE(probe.Seen[0]);
  EXPECT_TRUE(item->UnclickAfterDoing());
}

TEST_F(dxBarAccessibilityHelpersTest, ClientsReadNamesRolesAndStatesOfItems) {
  TdxBar* bar = AddToolbar({L"E&xit", L"&&Save", L"Drop"});
  dynamic_cast<TdxBarButton*>(bar->ItemLinks()->Items(2)->Item())->SetButtonStyle(bsDropDown);
  TdxBarSubItem* sub = Manager->AddSubItem();
  sub->SetCaption(L"&File");
  bar->ItemLinks()->Add(sub);
  bar->ItemLinks()->Items(1)->Item()->SetEnabled(false);
  PumpQueuedMessages();
  // The names are the captions without their accelerator marks: "E&xit" reads Exit, and the
  // doubled sign in "&&Save" reads as one. The states are compared whole, so an enabled item that
  // is not selected must report no bit at all.
  const struct {
    const wchar_t* Name;
    LONG Role;
    LONG State;
  } expected[] = {
      {L"Exit", ROLE_SYSTEM_PUSHBUTTON, 0},
      {L"&Save", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_UNAVAILABLE},
      {L"Drop", ROLE_SYSTEM_BUTTONDROPDOWN, 0},
      {L"File", ROLE_SYSTEM_BUTTONMENU, 0},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].Name);
    const TAccAnswers answers = AccAnswersOf(AccHelperOfItem(bar->ItemLinks()->Items(i)));
    EXPECT_EQ(answers.Name, expected[i].Name);
    EXPECT_EQ(answers.Role, expected[i].Role);
    EXPECT_EQ(answers.State, expected[i].State);
    EXPECT_EQ(answers.DefaultAction, L"Press");
  }
  // The action's name is a library text: a translation installed while the
  // toolbar shows renames it.
  {
    // The two lists are paired by index. The source entry carries the address of the resource
    // record as its object, and the target entry at the same place holds the new text.
    cxTranslationSourceList = Make<TStringList>();
    cxTranslationTargetList = Make<TStringList>();
    cxTranslationMode = 1;
    cxTranslationSourceList->AddObject(
        String(), reinterpret_cast<TObject*>(const_cast<TResStringRec*>(&dxSBAR_BUTTONDEFAULTACTIONDESCRIPTION)));
    cxTranslationTargetList->Add(L"按下");
    // The answer is read while the translation is installed and compared only after the reset. The
    // lists are global, and a failed check must not leave them in place for other tests.
    const String translated = AccAnswersOf(AccHelperOfItem(bar->ItemLinks()->Items(0))).DefaultAction;
    cxResetTranslationLists();
    EXPECT_EQ(translated, L"按下");
  }
  // Selected by the keyboard, an item is focused.
  static_cast<TCustomdxBarControl*>(ControlOf(bar))->SetSelectedItemControl(ButtonControl(bar, 0));
  // Only the focus bit is tested here, as selection may bring other bits with it.
  EXPECT_EQ(AccAnswersOf(AccHelperOfItem(bar->ItemLinks()->Items(0))).State & STATE_SYSTEM_FOCUSED,
            STATE_SYSTEM_FOCUSED);
  // A client steps from an item to the next one through the toolbar.
  VARIANT self, next;
  VariantInit(&self);
  VariantInit(&next);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  IAccessible* first = AccHelperOfItem(bar->ItemLinks()->Items(0));
  ASSERT_EQ(first->accNavigate(NAVDIR_NEXT, self, &next), S_OK);
  // The type is checked before the pointer is read, since the variant's fields share their
  // storage.
  ASSERT_EQ(next.vt, VT_DISPATCH);
  // The casts lead to the IDispatch that is reached through IAccessible, so that the address
  // compared is the one expected in the variant. Comparing helper pointers of another base could
  // differ for the same object.
  EXPECT_EQ(next.pdispVal, static_cast<IDispatch*>(static_cast<IAccessible*>(AccHelperOfItem(bar->ItemLinks()->Items(1)))));
  // The variant holds a reference to the item's helper; clearing it gives that reference back.
  VariantClear(&next);
  // And finds the item under a screen point through the toolbar.
  IAccessible* toolbarAcc = AccHelperOfBar(ControlOf(bar));
  // The point is in screen coordinates, as accHitTest expects, and lies in the middle of the third
  // item.
  const TPoint centre = ScreenCenter(bar, 2);
  VARIANT hit;
  VariantInit(&hit);
  ASSERT_EQ(toolbarAcc->accHitTest(centre.X, centre.Y, &hit), S_OK);
  ASSERT_EQ(hit.vt, VT_DISPATCH);
  EXPECT_EQ(hit.pdispVal, static_cast<IDispatch*>(static_cast<IAccessible*>(AccHelperOfItem(bar->ItemLinks()->Items(2)))));
  VariantClear(&hit);
  bar->SetCaption(L"Standard");
  const TAccAnswers toolbar = AccAnswersOf(AccHelperOfBar(ControlOf(bar)));
  EXPECT_EQ(toolbar.Name, L"Standard");
  EXPECT_EQ(toolbar.Role, ROLE_SYSTEM_TOOLBAR);
}

TEST_F(dxBarAccessibilityHelpersTest, TheDefaultActionRunsAfterTheClientsCallAndNotForAGoneItem) {
  TdxBar* bar = AddToolbar({L"One", L"Two"});
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  IAccessible* one = AccHelperOfItem(bar->ItemLinks()->Items(0));
  EXPECT_EQ(one->accDoDefaultAction(self), S_OK);
  // The call has returned success but nothing has been clicked yet. The press waits in the queue
  // and runs with the messages pumped next, so the client is not held up by what the click does.
  EXPECT_TRUE(Form->Clicks.empty());
  PumpQueuedMessages();
  ASSERT_EQ(Form->Clicks.size(), 1u);
  EXPECT_EQ(Form->Clicks[0], bar->ItemLinks()->Items(0)->Item());

  // The client asks, then the bar goes before the press runs: nothing is clicked.
  Form->Clicks.clear();
  IAccessible* two = AccHelperOfItem(bar->ItemLinks()->Items(1));
  // This reference keeps the helper's object alive after its item has gone, so the calls that
  // follow reach a valid object. Release at the end balances it.
  two->AddRef();
  EXPECT_EQ(two->accDoDefaultAction(self), S_OK);
  // The bar goes between the request and the pumping. The press already queued must then notice
  // that its item is gone.
  bar->SetVisible(false);
  PumpQueuedMessages();
  EXPECT_TRUE(Form->Clicks.empty());
  BSTR name = nullptr;
  // A helper without its item still answers, with success and no text, so a client that kept the
  // pointer gets an empty name and not an error.
  EXPECT_EQ(two->get_accName(self, &name), S_OK);
  EXPECT_EQ(name, nullptr);
  two->Release();
}

namespace {

// Holds Shift down in the thread's keyboard state for a scope.
class TAccShiftHeld {
 public:
  // The state is written in both cases, so a scope that does not hold Shift also starts from a
  // known value. The high bit, 0x80, means that the key is down.
  explicit TAccShiftHeld(bool AHeld) : FHeld(AHeld) { Set(AHeld ? 0x80 : 0); }
  ~TAccShiftHeld() {
    if (FHeld) Set(0);
  }

 private:
  // The whole table is read and written back with one entry changed, so the other keys keep their
  // state. This affects the thread's own table, which GetKeyState reads, and not the physical
  // keyboard.
  static void Set(BYTE AValue) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = AValue;
    SetKeyboardState(keys);
  }
  bool FHeld;
};

}  // namespace

TEST_F(dxBarAccessibilityHelpersTest, MenuArrowsAndTabMoveTheSelectionThroughTheController) {
  auto* menu = OpenMenu(3);
  auto* helper = dynamic_cast<TdxBarSubMenuControlAccessibilityHelper*>(menu->IAccessibilityHelper());
  ASSERT_NE(helper, nullptr);
  // Each row starts from a selected link, sends one key and names the link reached. With three
  // links, Down from 2 wraps to 0 and Up from 0 wraps to 2. Tab and the arrows take the same path
  // but differ in the log, as Tab also asks for the focus.
  const struct {
    int Selected;  // -1: none
    Word Key;
    bool Shift;
    int Reached;
    const wchar_t* Log;
  } steps[] = {
      {-1, VK_DOWN, false, 0, L"select"},          // nothing selected: the first link
      {0, VK_DOWN, false, 1, L"select"},
      {2, VK_DOWN, false, 0, L"select"},           // wraps
      {0, VK_UP, false, 2, L"select"},             // wraps back
      {1, VK_TAB, false, 2, L"select with focus"}, // Tab moves with the focus
      {1, VK_TAB, true, 0, L"select with focus"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_wstring(step.Selected) + L" key " + std::to_wstring(step.Key));
    // Recorder and Shift state are made anew for each step, so the log holds this step's entry
    // alone and Shift is up again before the next one.
    TBarNavigationRecorder navigation;
    TAccShiftHeld shift(step.Shift);
    // The selection is set on the menu by hand each time. The result is read from the recorder,
    // because the helper hands the move to the navigation controller.
    menu->SetSelectedItemControl(step.Selected < 0 ? nullptr
                                                   : dynamic_cast<TdxBarItemControl*>(
                                                         menu->ItemLinks()->Items(step.Selected)->Control()));
    Word key = step.Key;
    EXPECT_TRUE(helper->ProcessNavigationKey(key));
    ASSERT_EQ(navigation.Log.size(), 1u);
    EXPECT_EQ(navigation.Log[0], step.Log);
    EXPECT_EQ(dxBarHelperOf(navigation.Selected), AccHelperOfItem(menu->ItemLinks()->Items(step.Reached)));
  }
  menu->Hide();
  PumpQueuedMessages();
}

namespace {

struct TAccCaptionClicks : TObject {
  int Count = 0;
  void Click(TObject*) { ++Count; }
};

}  // namespace

TEST_F(dxBarAccessibilityHelpersTest, CaptionButtonKeysClickTheButtonOrCloseTheToolbar) {
  TdxBar* bar = AddToolbar({L"One"});
  TAccCaptionClicks clicks;
  TdxBarCaptionButton* button = bar->CaptionButtons()->Add();
  button->SetOnClick(TNotifyEvent::Bind<&TAccCaptionClicks::Click>(&clicks));
  auto* helper = dynamic_cast<TdxBarAccessibilityHelper*>(button->IAccessibilityHelper()->GetHelper());
  ASSERT_NE(helper, nullptr);
  TBarNavigationRecorder navigation;
  // A caption button claims the keys that press or close. Tab is not among them and stays free for
  // moving on.
  for (Word key : {VK_RETURN, VK_SPACE, VK_ESCAPE}) EXPECT_TRUE(helper->WantsNavigationKey(key)) << key;
  EXPECT_FALSE(helper->WantsNavigationKey(VK_TAB));

  helper->MarkSelected(false);
  EXPECT_TRUE(button->SelectedByNavigation());
  EXPECT_EQ(dxBarHelperOf(navigation.Selected), helper);
  // Enter clicks once and also ends the selection, both on the button and in the navigation
  // controller.
  Word key = VK_RETURN;
  EXPECT_TRUE(helper->ProcessNavigationKey(key));
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_FALSE(button->SelectedByNavigation());
  EXPECT_EQ(navigation.Selected, nullptr);

  // Escape closes the toolbar without a click, so the count stays at 1.
  key = VK_ESCAPE;
  EXPECT_TRUE(helper->ProcessNavigationKey(key));
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_TRUE(ControlOf(bar)->ClosedByEscape());
}

TEST_F(dxBarAccessibilityHelpersTest, AnItemsKeyTipSitsAtItsCentreAndFollowsItsEnabledState) {
  TdxBar* bar = AddToolbar({L"One", L"Two"});
  bar->ItemLinks()->Items(1)->Item()->SetEnabled(false);
  PumpQueuedMessages();
  for (int i = 0; i < 2; ++i) {
    TdxBarAccessibilityHelper* helper = AccHelperOfItem(bar->ItemLinks()->Items(i));
    TdxBarKeyTipInfo info;
    helper->FillKeyTipInfo(info);
    const TRect r = helper->ScreenBounds(0);
    EXPECT_TRUE(info.Visible);
    // The centre is taken with whole numbers: a left edge of 10 and a right edge of 33 give 21.
    EXPECT_EQ(info.BasePoint, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    EXPECT_EQ(info.HorzAlign, taCenter);
    EXPECT_EQ(info.VertAlign, vaCenter);
    // A disabled item still shows its key tip in the same place; only the Enabled flag tells it
    // apart.
    EXPECT_EQ(info.Enabled, i == 0);
    EXPECT_EQ(info.KeyTip, L"Y");
  }
}

TEST_F(dxBarAccessibilityHelpersTest, ADropDownButtonsKeyTipOpensItsMenuAndGoesOnWithTheMenusKeyTips) {
  TdxBar* bar = AddToolbar({L"One"});
  TdxBarButton* button = Manager->AddButton();
  button->SetCaption(L"Export");
  button->SetButtonStyle(bsDropDown);
  auto* menu = Make<TdxBarPopupMenu>(Form);
  menu->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"PDF");
  // The menu needs a link of its own, added above, so that there is something to show key tips for
  // after it opens.
  button->SetDropDownMenu(menu);
  bar->ItemLinks()->Add(button);
  PumpQueuedMessages();
  TdxBarAccessibilityHelper* helper = AccHelperOfItem(bar->ItemLinks()->Items(1));
  ASSERT_NE(dynamic_cast<TdxBarButtonControlAccessibilityHelper*>(helper), nullptr);
  TBarNavigationRecorder navigation;
  helper->ExecuteKeyTip(nullptr);
  PumpQueuedMessages();
  ASSERT_TRUE(menu->IsPopupVisible());
  // The key tip opens the menu in place of clicking the button, so the form hears no click.
  EXPECT_TRUE(Form->Clicks.empty());
  const std::vector<String> expected = {L"select with focus", L"show ''", L"show ''"};
  EXPECT_EQ(navigation.Log, expected);
  IdxBarControl* opened = menu->SubMenuControl();
  ASSERT_NE(opened, nullptr);
  auto* window = dynamic_cast<TCustomdxBarControl*>(opened->BarControlObject());
  // The key tips shown last must belong to the window that the menu opened, not to the toolbar the
  // key tip was typed on.
  EXPECT_EQ(navigation.ShownContainer, window->AccessibilityHelper());
  // The toolbar gives up its focus before the menu is hidden, and the queue is emptied while the
  // recorder is still in scope.
  ControlOf(bar)->BarLostFocus();
  window->Hide();
  PumpQueuedMessages();
}

TEST_F(dxBarAccessibilityHelpersTest, EnterOnTheMarkPressesIt) {
  TdxBar* bar = AddToolbar({L"One"});
  auto* mark = dynamic_cast<TdxBarControlMarkAccessibilityHelper*>(ControlOf(bar)->MarkIAccessibilityHelper());
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->Parent(), AccHelperOfBar(ControlOf(bar)));
  for (Word key : {VK_RETURN, VK_SPACE, VK_ESCAPE}) EXPECT_TRUE(mark->WantsNavigationKey(key)) << key;
  TBarNavigationRecorder navigation;
  mark->MarkSelected(false);
  EXPECT_EQ(ControlOf(bar)->MarkState(), msSelected);
  Word key = VK_RETURN;
  EXPECT_TRUE(mark->ProcessNavigationKey(key));
  // Enter moves the mark from selected to pressed, and the navigation controller lets go of it at
  // the same time.
  EXPECT_EQ(ControlOf(bar)->MarkState(), msPressed);
  EXPECT_EQ(navigation.Selected, nullptr);
  // The state is reset so that the mark is not still pressed when the fixture takes the toolbar
  // down.
  ControlOf(bar)->ChangeMarkState(msNone);
}

namespace {

// Opens a popup toolbar of the bar's own as the quick-customization popup of a pressed mark.
class TAccQuickPopupDesigner : public IdxBarDesignController {
 public:
  // Makes a second control for the same bar and remembers it for the test. Its OnDestroy is taken
  // here by the maker, which lets the tests check that the mark's own watch leaves that handler
  // alone.
  TdxBarControl* ShowQuickControl(TdxBarControl* ABarControl, const TRect& AOwnerRect) override {
    Popup = TdxBarControl::CreateForPopup(ABarControl, ABarControl->Bar());
    Popup->SetOwnerBounds(AOwnerRect);
    // As the design controller does: it forgets the popup when it goes.
    Popup->SetOnDestroy(TNotifyEvent::Bind<&TAccQuickPopupDesigner::TWatch::PopupDestroyed>(&Watch));
    return Popup;
  }
  // A separate object receives the destroy event and passes it on as a count. Owner has to be set
  // before a popup can go, which the designer's constructor sees to.
  struct TWatch : TObject {
    TAccQuickPopupDesigner* Owner = nullptr;
    void PopupDestroyed(TObject*) { ++Owner->Destroyed; }
  };
  TAccQuickPopupDesigner() { Watch.Owner = this; }
  // The pointer is not cleared when the popup is destroyed. Tests must ask dxBarIsLiveControl
  // before they use it again.
  TdxBarControl* Popup = nullptr;
  TWatch Watch;
  int Destroyed = 0;
};

}  // namespace

TEST_F(dxBarAccessibilityHelpersTest, TheMarkIsSelectedAgainWhenItsPopupClosesByEscapeInNavigationMode) {
  // The mark is selected again only when both conditions hold; the other two rows each take one of
  // them away.
  const struct {
    bool NavigationMode;
    bool ByEscape;
    bool SelectedAgain;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  TdxBar* bar = AddToolbar({L"One"});
  TAccQuickPopupDesigner designer;
  // The scope is declared after the designer, so it ends first and the designer is not in use any
  // more when it is destroyed.
  TDesignControllerScope scope(&designer);
  auto* mark = dynamic_cast<TdxBarControlMarkAccessibilityHelper*>(ControlOf(bar)->MarkIAccessibilityHelper());
  ASSERT_NE(mark, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.NavigationMode) + "/" + std::to_string(c.ByEscape));
    TBarNavigationRecorder navigation;
    navigation.NavigationMode = c.NavigationMode;
    // Cleared for each case, so that the check after Enter proves a popup of this pass and not the
    // pointer left from the one before.
    designer.Popup = nullptr;
    mark->MarkSelected(false);
    Word key = VK_RETURN;
    ASSERT_TRUE(mark->ProcessNavigationKey(key));
    ASSERT_NE(designer.Popup, nullptr);
    ASSERT_EQ(ControlOf(bar)->QuickPopup(), designer.Popup);
    EXPECT_EQ(navigation.Selected, nullptr);
    if (c.ByEscape) designer.Popup->CloseByEscape();
    // Without Escape this is what closes the popup. After Escape it acts only if the popup is
    // still alive, so each case reaches the pumping with the popup on its way out.
    if (dxBarIsLiveControl(designer.Popup)) ControlOf(bar)->ChangeMarkState(msNone);
    PumpQueuedMessages();
    EXPECT_FALSE(dxBarIsLiveControl(designer.Popup));
    EXPECT_EQ(dxBarHelperOf(navigation.Selected) == mark, c.SelectedAgain);
    EXPECT_EQ(ControlOf(bar)->MarkState() == msSelected, c.SelectedAgain);
    // Both the selection and the mark's state are undone, whatever the case left, so that the next
    // one starts from the same point.
    mark->MarkUnselected(nullptr);
    ControlOf(bar)->ChangeMarkState(msNone);
  }
}

// Enter again on the mark of an open popup watches the popup once: when it
// goes, the mark's helper holds what it held before, and the popup's own
// destroy handler still runs.
TEST_F(dxBarAccessibilityHelpersTest, EnterTwiceOnTheMarkWatchesItsPopupOnce) {
  TdxBar* bar = AddToolbar({L"One"});
  TAccQuickPopupDesigner designer;
  TDesignControllerScope scope(&designer);
  auto* mark = dynamic_cast<TdxBarControlMarkAccessibilityHelper*>(ControlOf(bar)->MarkIAccessibilityHelper());
  ASSERT_NE(mark, nullptr);
  // The count is taken before the first Enter. If a second Enter added another watch with its own
  // reference and the popup's end released only one, the final count would be higher than this.
  const int refs = mark->RefCount();
  TBarNavigationRecorder navigation;
  for (int i = 0; i < 2; ++i) {
    Word key = VK_RETURN;
    ASSERT_TRUE(mark->ProcessNavigationKey(key));
  }
  ASSERT_NE(designer.Popup, nullptr);
  ControlOf(bar)->ChangeMarkState(msNone);
  PumpQueuedMessages();
  EXPECT_FALSE(dxBarIsLiveControl(designer.Popup));
  // The maker's handler must have run exactly once, for one popup.
  EXPECT_EQ(designer.Destroyed, 1);
  EXPECT_EQ(mark->RefCount(), refs);
}

// The popup's OnDestroy stays its maker's: a handler set on it after Enter
// on the mark takes nothing from the mark, which still hears the popup go
// (and is selected again after Escape in navigation mode) and holds no
// reference of its own afterwards.
TEST_F(dxBarAccessibilityHelpersTest, AHandlerSetOnThePopupLaterLeavesTheMarksWatchAlone) {
  TdxBar* bar = AddToolbar({L"One"});
  TAccQuickPopupDesigner designer;
  TDesignControllerScope scope(&designer);
  auto* mark = dynamic_cast<TdxBarControlMarkAccessibilityHelper*>(ControlOf(bar)->MarkIAccessibilityHelper());
  ASSERT_NE(mark, nullptr);
  const int refs = mark->RefCount();
  TBarNavigationRecorder navigation;
  // Navigation mode is on because the mark is selected again only in that mode, and that is how
  // the test sees that the mark heard the popup go.
  navigation.NavigationMode = true;
  mark->MarkSelected(false);
  Word key = VK_RETURN;
  ASSERT_TRUE(mark->ProcessNavigationKey(key));
  ASSERT_NE(designer.Popup, nullptr);
  // Enter has already happened here, so finding the designer's handler still in place shows that
  // the mark watches by another way than OnDestroy.
  EXPECT_TRUE(cxIsSameMethod(designer.Popup->OnDestroy(),
                             TNotifyEvent::Bind<&TAccQuickPopupDesigner::TWatch::PopupDestroyed>(&designer.Watch)))
      << "the mark took the popup's OnDestroy";
  TChangeCounter later;
  // This replaces the designer's handler, so the popup's end is counted in "later" and no longer
  // by the designer.
  designer.Popup->SetOnDestroy(later.Event());
  designer.Popup->CloseByEscape();
  if (dxBarIsLiveControl(designer.Popup)) ControlOf(bar)->ChangeMarkState(msNone);
  PumpQueuedMessages();
  EXPECT_FALSE(dxBarIsLiveControl(designer.Popup));
  EXPECT_EQ(later.Count, 1);
  EXPECT_EQ(dxBarHelperOf(navigation.Selected), mark) << "the mark no longer heard its popup go";
  // The watch has ended with the popup, and the helper is back at the references it had before
  // Enter.
  EXPECT_EQ(mark->RefCount(), refs);
  mark->MarkUnselected(nullptr);
  ControlOf(bar)->ChangeMarkState(msNone);
}

TEST_F(dxBarAccessibilityHelpersTest, AWindowedItemsKeyTipSelectsItAndAHiddenOneHasNothingToRun) {
  TdxBar* bar = AddToolbar({L"One"});
  // The helper the windowed item controls ask for, here over a button's control.
  TInterfacePtr<IdxBarAccessibilityHelper> helper(dxBarAccessibilityIntfOf(
      dxBarCreateItemControlAccessibilityHelper(ButtonControl(bar, 0), L"TdxBarWinControlAccessibilityHelper")));
  ASSERT_NE(dynamic_cast<TdxBarWinControlAccessibilityHelper*>(helper->GetBarHelper()), nullptr);
  TBarNavigationRecorder navigation;
  helper->GetBarHelper()->ExecuteKeyTip(nullptr);
  // Keyboard handling stops first and the item is selected with the focus afterwards. In the other
  // order the stop could end the selection just made.
  const std::vector<String> expected = {L"stop", L"select with focus"};
  EXPECT_EQ(navigation.Log, expected);
  EXPECT_EQ(navigation.Selected, helper.get());

  // Hidden, its key tip would act through the bar that shows the hidden
  // items; there is none, and typing the key tip does nothing.
  ShowWindow(ControlOf(bar)->WindowHandle(), SW_HIDE);
  TdxBarKeyTipInfo info;
  helper->GetBarHelper()->FillKeyTipInfo(info);
  // The key tip is not shown, yet its handler is set, so a caller may still run it and it must do
  // nothing without throwing.
  EXPECT_FALSE(info.Visible);
  ASSERT_TRUE(static_cast<bool>(info.OnExecute));
  navigation.Log.clear();
  EXPECT_NO_THROW(info.OnExecute(nullptr));
  EXPECT_TRUE(navigation.Log.empty());
  EXPECT_TRUE(Form->Clicks.empty());
  // The test made this helper itself, apart from the control's own, so it also tells the helper
  // that its owner is going before the toolbar is taken down.
  helper->OwnerObjectDestroyed();
}

TEST_F(dxBarAccessibilityHelpersTest, SelectingAnItemFocusesItsBarAndLeavingTheBarReleasesIt) {
  TdxBar* bar = AddToolbar({L"One", L"Two"});
  TdxBarControl* toolbar = ControlOf(bar);
  TdxBarAccessibilityHelper* one = AccHelperOfItem(bar->ItemLinks()->Items(0));
  TdxBarAccessibilityHelper* two = AccHelperOfItem(bar->ItemLinks()->Items(1));
  TBarNavigationRecorder navigation;
  one->MarkSelected(false);
  EXPECT_TRUE(toolbar->IsFocused());
  EXPECT_EQ(toolbar->SelectedControl(), ButtonControl(bar, 0));
  // Moving on within the bar keeps it focused.
  one->MarkUnselected(two);
  // The first helper was told who comes next before the second is selected. That is how it knows
  // the selection stays within the bar and keeps the focus there; null in its place means leaving.
  two->MarkSelected(false);
  EXPECT_TRUE(toolbar->IsFocused());
  EXPECT_EQ(toolbar->SelectedControl(), ButtonControl(bar, 1));
  // Leaving it for nothing takes the focus away.
  two->MarkUnselected(nullptr);
  EXPECT_FALSE(toolbar->IsFocused());
  EXPECT_EQ(toolbar->SelectedControl(), nullptr);
}

namespace {

// A toolbar with a sub item "File" whose menu its key tip opened.
class dxBarAccessibilitySubMenuTest : public dxBarAccessibilityHelpersTest {
 protected:
  // A failed assertion in here returns from this function alone. Tests must therefore call it
  // inside ASSERT_NO_FATAL_FAILURE, or they would go on with null pointers.
  void OpenFileMenu() {
    Bar = AddToolbar({});
    TdxBarSubItem* file = Manager->AddSubItem();
    file->SetCaption(L"&File");
    file->ItemLinks()->Add(Manager->AddButton())->Item()->SetCaption(L"Open");
    Bar->ItemLinks()->Add(file);
    PumpQueuedMessages();
    Control = dynamic_cast<TdxBarSubItemControl*>(Bar->ItemLinks()->Items(0)->Control());
    ASSERT_NE(Control, nullptr);
    FileHelper = AccHelperOfItem(Bar->ItemLinks()->Items(0));
    ASSERT_NE(dynamic_cast<TdxBarSubItemControlAccessibilityHelper*>(FileHelper), nullptr);
    ASSERT_NO_FATAL_FAILURE(SettleActivation());
    // The toolbar gets the focus on the sub item before the key tip runs, as it would have in
    // keyboard use. The menu is looked up only after the queued messages have been handled.
    ControlOf(Bar)->BarGetFocus(Control);
    FileHelper->ExecuteKeyTip(nullptr);
    PumpQueuedMessages();
    Menu = Control->SubMenuControl();
    ASSERT_NE(Menu, nullptr);
    ASSERT_TRUE(Menu->IsWindowVisible());
    MenuHelper = dynamic_cast<TdxBarSubMenuControlAccessibilityHelper*>(Menu->IAccessibilityHelper());
    ASSERT_NE(MenuHelper, nullptr);
  }
  // Bar is null when the opening failed early. The focus is given up and the queue emptied before
  // the base class takes the windows down, while the recorder is still there to receive calls.
  void TearDown() override {
    if (Bar) ControlOf(Bar)->BarLostFocus();
    PumpQueuedMessages();
    dxBarAccessibilityHelpersTest::TearDown();
  }
  // The recorder is a member and not a local, so it is in place from before the menu opens until
  // after TearDown.
  TBarNavigationRecorder Navigation;
  TdxBar* Bar = nullptr;
  TdxBarSubItemControl* Control = nullptr;
  TdxBarAccessibilityHelper* FileHelper = nullptr;
  TCustomdxBarControl* Menu = nullptr;
  TdxBarSubMenuControlAccessibilityHelper* MenuHelper = nullptr;
};

}  // namespace

TEST_F(dxBarAccessibilitySubMenuTest, EscapeInAMenusKeyTipsClosesItAndShowsTheKeyTipsAboveTheSubItem) {
  ASSERT_NO_FATAL_FAILURE(OpenFileMenu());
  EXPECT_EQ(Navigation.ShownContainer, MenuHelper);
  // Leaving the menu's key tips leads back to the sub item that opened it, although that item sits
  // in another window.
  EXPECT_EQ(MenuHelper->KeyTipScopeParent(), FileHelper);
  // Leaving the key tips may destroy the menu, so this link is set up first. The check below asks
  // it before it touches the menu, and accepts a menu that is gone as well as one that is only
  // hidden.
  TcxObjectLinkScope menuAlive(Menu);
  MenuHelper->LeaveKeyTipScope();
  PumpQueuedMessages();
  EXPECT_TRUE(!menuAlive.Alive() || !Menu->IsWindowVisible());
  // The key tips shown again are those of the whole top dock, the root above the sub item, and not
  // of its toolbar alone.
  EXPECT_EQ(Navigation.ShownContainer, dxBarAccessibilityIntfOf(Dock(dsTop)->IAccessibilityHelper()));
}

TEST_F(dxBarAccessibilitySubMenuTest, LeftAndRightInAMenuGoToTheToolbarThatOpenedIt) {
  ASSERT_NO_FATAL_FAILURE(OpenFileMenu());
  for (bool left : {false, true}) {
    // Both results are cleared for each direction, so the second pass cannot succeed on what the
    // first one left.
    Navigation.Log.clear();
    Navigation.KeySelected = nullptr;
    MenuHelper->NavigateHorizontally(left);
    // The codes are those of VK_LEFT, 37, and VK_RIGHT, 39. The menu passes the key on with the
    // File item as the selected one, so the step is counted from that item on the toolbar.
    const std::vector<String> expected = {left ? L"key 37" : L"key 39"};
    EXPECT_EQ(Navigation.Log, expected);
    EXPECT_EQ(Navigation.KeySelected, FileHelper);
  }
}
