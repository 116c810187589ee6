// Items bound to platform actions, item styles, the notices items and links
// send to the controls and windows that show them, and the links' moves
// between collections.
#include "tests/bars/model/dxBarTestSupport.h"
#include "tests/support/GuardedHeap.h"

#include "bars/model/dxBarItemActions.h"
#include "bars/model/dxBarScreenTip.h"
#include "bars/model/dxBarSideBlock.h"
#include "foundation/cxStyles.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ActnList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace {

using NameList = std::vector<String>;

// Ctrl is the bit 0x4000 and the key code sits in the low byte. 'R' is 0x52, so kCtrlR is 0x4052
// or 16466; 'G' is 0x47, so kCtrlG is 0x4047 or 16455. The same two decimals stand as ShortCut
// values in the hand-written definition further down, so change them together.
constexpr TShortCut kCtrlR = 0x4000 | 'R';
constexpr TShortCut kCtrlG = 0x4000 | 'G';

// The part of a written definition between "object <name>:" and its "end".
String ObjectText(const String& AText, const String& AName) {
  const size_t start = AText.find(L"object " + AName + L":");
  // An object that was not written gives an empty text, in which every "property is absent" check
  // would pass. A caller that looks for missing properties has to assert first that the text is
  // not empty.
  if (start == String::npos) return String();
  // A plain text search: the part stops at the first "end" after the object's name, even one
  // inside a caption or a name, so the names and values used with this helper must not contain
  // those letters. The properties of nested objects count as part of the text up to that point.
  const size_t end = AText.find(L"end", start);
  return AText.substr(start, end - start);
}

// The two handlers are different functions on purpose. Execute is bound as the action's handler
// and ItemClick as an item's own, so the counter that moved tells which way a click went.
struct TActionRecorder : TObject {
  int Executed = 0;
  int ItemClicks = 0;
  // The object given to the last Execute. It tells an action that ran by itself from a handler
  // called for the item, which would pass the item.
  TObject* Sender = nullptr;
  void Execute(TObject* ASender) {
    ++Executed;
    Sender = ASender;
  }
  void ItemClick(TObject*) { ++ItemClicks; }
};

class dxBarItemActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The form owns the manager, the action list and the action made below, so the raw pointers of
    // this fixture stay valid until the form goes, unless a test frees one of the objects itself.
    form.reset(Make<TBarTestForm>(nullptr));
    form->SetName(L"Form1");
    manager = Make<TdxBarManager>(form.get());
    manager->SetName(L"BarManager");
    actions = Make<TActionList>(form.get());
    actions->SetName(L"ActionList1");
    action = Make<TAction>(form.get());
    action->SetName(L"Action1");
    action->SetActionList(actions);
    action->SetCaption(L"&Run");
    action->SetHint(L"Runs it");
    action->SetShortCut(kCtrlR);
    action->SetHelpContext(7);
    action->SetImageIndex(5);
    // Bound to a method of the form because the definition text stores a handler by its name, as
    // in "OnExecute = btnExitClick". The round trip can then find the same method on the form it
    // reads.
    action->OnExecute = TNotifyEvent::Bind<&TBarTestForm::btnExitClick>(form.get());
    button = manager->AddButton();
    button->SetName(L"btnRun");
    // A checked style lets the button show the action's Checked state as Down and toggle on a
    // click; several tests below rely on both.
    button->SetButtonStyle(bsChecked);
  }
  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  TActionList* actions = nullptr;
  TAction* action = nullptr;
  TdxBarButton* button = nullptr;
};

TEST_F(dxBarItemActionTest, TheItemTakesTheActionsValuesAndFollowsItsChanges) {
  // Setting the action copies its values at once, before the action has sent any change. The
  // handler comes along too, and is compared by its code, that is, by which function it calls.
  button->SetAction(action);
  EXPECT_EQ(button->Action(), action);
  EXPECT_EQ(button->Caption(), L"&Run");
  EXPECT_EQ(button->Hint(), L"Runs it");
  EXPECT_EQ(button->ShortCut(), kCtrlR);
  EXPECT_EQ(button->HelpContext(), 7);
  EXPECT_EQ(button->ImageIndex(), 5);
  EXPECT_EQ(button->OnClick.Method().Code, action->OnExecute.Method().Code);

  // From here each setter on the action has to reach the item through the link. Checked arrives as
  // Down, and the two values of Visible arrive as ivNever and ivAlways.
  action->SetCaption(L"&Go");
  action->SetEnabled(false);
  action->SetChecked(true);
  action->SetShortCut(kCtrlG);
  action->SetVisible(false);
  EXPECT_EQ(button->Caption(), L"&Go");
  EXPECT_FALSE(button->Enabled());
  EXPECT_TRUE(button->Down());
  EXPECT_EQ(button->ShortCut(), kCtrlG);
  EXPECT_EQ(button->Visible(), ivNever);
  action->SetVisible(true);
  action->SetChecked(false);
  EXPECT_EQ(button->Visible(), ivAlways);
  EXPECT_FALSE(button->Down());

  // A caption of its own: no longer linked, but a later change of the
  // action still brings all of the action's values.
  button->SetCaption(L"Mine");
  // The link counts as holding the caption only while item and action agree. Once they differ, the
  // caption has to be stored with the item, or it would be lost when the form is read again.
  EXPECT_FALSE(button->ActionLink()->IsCaptionLinked());
  EXPECT_TRUE(button->CaptionNeedsStoring());
  action->SetHint(L"Another hint");
  EXPECT_EQ(button->Caption(), L"&Go");
  EXPECT_EQ(button->Hint(), L"Another hint");

  // Freeing the action has to clear both the item's action and its link, since either would
  // otherwise point at freed memory. The values copied earlier belong to the item and remain.
  TObject::Free(action);
  EXPECT_EQ(button->Action(), nullptr);
  EXPECT_EQ(button->ActionLink(), nullptr);
  EXPECT_EQ(button->Caption(), L"&Go") << "the item keeps what it took";
}

TEST_F(dxBarItemActionTest, AnActionOutlivesItsItem) {
  button->SetAction(action);
  TdxBarButton* second = manager->AddButton();
  second->SetAction(action);
  TObject::Free(button);
  // The freed button must have taken itself off the action's client list, leaving only the second
  // one. With a stale entry, the caption change below would be sent to a freed item.
  EXPECT_EQ(action->ClientCount(), 1);
  action->SetCaption(L"Still here");
  EXPECT_EQ(second->Caption(), L"Still here");
}

// Commands kept in a module of their own, so the action and the item share
// no owner and hear of each other only through their own notice.
TEST_F(dxBarItemActionTest, AnItemSwitchedToAnotherActionWhileItsActionRunsIsForgottenByItWhenFreed) {
  struct TSwitcher : TObject {
    TdxBarItem* Item = nullptr;
    TBasicAction* Next = nullptr;
    int Runs = 0;
    void Execute(TObject*) {
      ++Runs;
      // Item is emptied before SetAction is called, so the switch happens on the first run only.
      // When the second button runs the same action later, the handler just counts.
      if (Item) std::exchange(Item, nullptr)->SetAction(Next);
    }
  } switcher;
  // Made before the module and therefore destroyed after it, so that the freeing of both actions
  // at the end of the test also happens under the guard.
  THeapGuard guard;
  TObjectPtr<TComponent> module(Make<TComponent>(nullptr));
  auto* shared = Make<TAction>(module.get());
  auto* next = Make<TAction>(module.get());
  shared->OnExecute = TNotifyEvent::Bind<&TSwitcher::Execute>(&switcher);
  TdxBarButton* first = manager->AddButton();
  first->SetAction(shared);
  switcher.Item = first;
  switcher.Next = next;
  // The click runs the shared action, whose handler moves the button to the other action while the
  // first is still executing. When the call returns, the button is a client of the new action
  // only.
  first->Click();
  ASSERT_EQ(first->Action(), next);
  // The shared action may still remember this button as the component that set it off, although
  // the button is no longer its client. Freeing the button has to clear that reference too, or
  // ActionComponent would dangle.
  TObject::Free(first);
  EXPECT_EQ(shared->ActionComponent(), nullptr);
  TdxBarButton* second = manager->AddButton();
  second->SetAction(shared);
  second->Click();
  // One run from the first button and one from the second: the shared action still works after the
  // component that last ran it was freed.
  EXPECT_EQ(switcher.Runs, 2);
}

TEST_F(dxBarItemActionTest, ShortCutsOfLinksAskTheActionsUpdateFirst) {
  struct TUpdater : TObject {
    bool Enable = true;
    // The sender of an update is the action itself, so the handler changes the action and the item
    // hears of it through its link.
    void Update(TObject* ASender) { static_cast<TAction*>(ASender)->SetEnabled(Enable); }
  } updater;
  TActionRecorder recorder;
  action->OnExecute = TNotifyEvent::Bind<&TActionRecorder::Execute>(&recorder);
  action->OnUpdate = TNotifyEvent::Bind<&TUpdater::Update>(&updater);
  button->SetAction(action);
  TMenuLinksOwner menu(manager);
  menu.Links->Add(button);
  updater.Enable = false;
  // The pass calls the OnUpdate of the linked item's action. The handler disables the action, and
  // the item follows before the call returns.
  menu.Links->UpdateActionLinks();
  EXPECT_FALSE(button->Enabled());
  updater.Enable = true;
  // The button is still disabled from the pass above, and nothing here updates it by hand. The
  // shortcut can only run if ExecuteShortCut asks for the update before it looks at Enabled.
  EXPECT_TRUE(menu.Links->ExecuteShortCut(kCtrlR)) << "the update enabled the item before the shortcut was offered";
  EXPECT_EQ(recorder.Executed, 1);
  updater.Enable = false;
  // The opposite order of states: the button was enabled a moment ago, and the update made for
  // this very key press disables it. The press is refused and the count stays at 1.
  EXPECT_FALSE(menu.Links->ExecuteShortCut(kCtrlR));
  EXPECT_EQ(recorder.Executed, 1);
  EXPECT_FALSE(menu.Links->ExecuteShortCut(0));
}

// The first item's action update frees the item, and its link with it: the
// link after it, moved up into its place, is still updated in the same pass.
TEST_F(dxBarItemActionTest, AnUpdateThatFreesItsItemSkipsNoOtherLink) {
  struct TUpdater : TObject {
    TdxBarItem* Doomed = nullptr;
    int SecondUpdates = 0;
    void First(TObject*) {
      // Doomed is cleared before the item is freed, so another update of the same action finds
      // nothing left to free.
      if (Doomed) TObject::Free(std::exchange(Doomed, nullptr));
    }
    void Second(TObject* ASender) {
      ++SecondUpdates;
      static_cast<TAction*>(ASender)->SetEnabled(false);
    }
  } updater;
  auto* other = Make<TAction>(form.get());
  other->SetActionList(actions);
  action->OnUpdate = TNotifyEvent::Bind<&TUpdater::First>(&updater);
  other->OnUpdate = TNotifyEvent::Bind<&TUpdater::Second>(&updater);
  button->SetAction(action);
  TdxBarButton* next = manager->AddButton();
  next->SetAction(other);
  TMenuLinksOwner menu(manager);
  menu.Links->Add(button);
  menu.Links->Add(next);
  updater.Doomed = button;
  // Set back to zero here so that only the pass below is counted, whatever updates ran while the
  // actions and links were being set up.
  updater.SecondUpdates = 0;
  {
    THeapGuard guard;
    menu.Links->UpdateActionLinks();
  }
  // The walk starts with two links, at 0 and 1. Freeing the button removes link 0 and the other
  // slides from 1 to 0, so a loop that simply went on to index 1 would miss it. Exactly one update
  // shows it was neither skipped nor visited twice.
  EXPECT_EQ(menu.Links->Count(), 1);
  EXPECT_EQ(updater.SecondUpdates, 1);
  EXPECT_FALSE(next->Enabled());
}

TEST_F(dxBarItemActionTest, AClickRunsTheActionUnlessTheItemHasAHandlerOfItsOwn) {
  TActionRecorder recorder;
  action->OnExecute = TNotifyEvent::Bind<&TActionRecorder::Execute>(&recorder);
  button->SetAction(action);
  // The button's OnClick was taken from the action, so it does not count as the item's own handler
  // and the click goes to the action. The sender checked below is therefore the action, not the
  // button.
  button->Click();
  EXPECT_EQ(recorder.Executed, 1);
  EXPECT_EQ(recorder.Sender, action) << "the action ran, not its handler on the item's behalf";
  EXPECT_TRUE(button->Down()) << "a checkable button toggles before the action runs";
  // The same handler bound to another object still counts as the action's own.
  TActionRecorder other;
  // Only the function is compared, not the object it is bound to. The handler points at the other
  // recorder, yet it is taken for the action's own: the action runs with its own binding, and the
  // other recorder stays at 0.
  button->OnClick = TNotifyEvent::Bind<&TActionRecorder::Execute>(&other);
  button->Click();
  EXPECT_EQ(recorder.Executed, 2);
  EXPECT_EQ(other.Executed, 0);
  // A different function makes the handler the item's own. It then replaces the action instead of
  // running beside it, so ItemClicks goes to 1 while Executed stays at 2.
  button->OnClick = TNotifyEvent::Bind<&TActionRecorder::ItemClick>(&recorder);
  button->Click();
  EXPECT_EQ(recorder.ItemClicks, 1);
  EXPECT_EQ(recorder.Executed, 2);
  // A disabled action disables the item: nothing runs.
  button->OnClick = action->OnExecute;
  // The action's own handler was put back first. With ItemClick still bound, an unchanged Executed
  // would prove nothing about the disabled action.
  action->SetEnabled(false);
  button->Click();
  EXPECT_EQ(recorder.Executed, 2);
}

TEST_F(dxBarItemActionTest, ValuesThatFollowTheActionAreNotStored) {
  button->SetAction(action);
  // Checked is turned on so that Down differs from a button's default. It must still be left out
  // of the text, because it equals the action's value, not because it is a default.
  action->SetChecked(true);
  String item = ObjectText(stdtest::WriteDefinition(form.get()), L"btnRun");
  ASSERT_FALSE(item.empty());
  EXPECT_NE(item.find(L"Action = Action1"), String::npos) << item;
  // The search includes the " =" behind each name. What is looked for is a written property, not
  // any mention of the word.
  for (const wchar_t* property : {L"Caption =", L"Hint =", L"ShortCut =", L"HelpContext =", L"ImageIndex =",
                                  L"Down =", L"Visible =", L"OnClick ="})
    EXPECT_EQ(item.find(property), String::npos) << property << " in\n" << item;

  // Two values are given up to the item and the rest still follow the action. Storing is decided
  // for each property by itself: caption and hint are now written, the shortcut is not.
  button->SetCaption(L"Mine");
  button->SetHint(L"My hint");
  item = ObjectText(stdtest::WriteDefinition(form.get()), L"btnRun");
  EXPECT_NE(item.find(L"Caption = 'Mine'"), String::npos) << item;
  EXPECT_NE(item.find(L"Hint = 'My hint'"), String::npos) << item;
  EXPECT_EQ(item.find(L"ShortCut ="), String::npos) << item;
}

TEST_F(dxBarItemActionTest, ARoundTripRestoresTheActionsValuesWhereTheItemHasDefaults) {
  button->SetAction(action);
  TdxBarLargeButton* large = static_cast<TdxBarLargeButton*>(manager->AddItem(TdxBarLargeButton::StaticClass()));
  large->SetName(L"btnLarge");
  large->SetAction(action);
  TdxBarButton* own = manager->AddButton();
  own->SetName(L"btnOwn");
  own->SetCaption(L"Own");
  own->SetHint(L"Own hint");
  own->SetImageIndex(2);
  own->SetAction(action);  // an action set at run time brings all of its values
  EXPECT_EQ(own->Caption(), L"&Run");
  // The values are given once more because SetAction has just overwritten them. This is the state
  // that matters for the reading: an action is set, and some of the item's values differ from it.
  own->SetCaption(L"Own");
  own->SetHint(L"Own hint");
  own->SetImageIndex(2);
  own->OnClick = TNotifyEvent::Bind<&TBarTestForm::btnExitClick>(form.get());
  const String text = stdtest::WriteDefinition(form.get());

  // Each wide character is cut down to one char here, which keeps the text intact only as long as
  // the definition is plain ASCII.
  TObjectPtr<TBarTestForm> copy(ReadBarForm(std::string(text.begin(), text.end())));
  TdxBarManager* read = ManagerOf(copy.get());
  ASSERT_NE(read, nullptr);
  // The action is looked up in the copy by name. The items read back have to point at this one; a
  // link to the action of the first form would be wrong even though all its values are equal.
  auto* action1 = dynamic_cast<TAction*>(copy->FindComponent(L"Action1"));
  ASSERT_NE(action1, nullptr);
  const struct {
    const wchar_t* name;
    const wchar_t* caption;
    const wchar_t* hint;
    int imageIndex;
  } cases[] = {{L"btnRun", L"&Run", L"Runs it", 5}, {L"btnOwn", L"Own", L"Own hint", 2}};
  // btnRun stored nothing that follows the action and gets all of it back, for example image index
  // 5. btnOwn stored its caption, hint and image index 2, which the action must not overwrite.
  // Neither stored a shortcut or a help context, so both take those from the action.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* item = dynamic_cast<TdxBarButton*>(read->GetItemByName(c.name));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Action(), action1);
    EXPECT_EQ(item->Caption(), c.caption);
    EXPECT_EQ(item->Hint(), c.hint);
    EXPECT_EQ(item->ImageIndex(), c.imageIndex);
    EXPECT_EQ(item->ShortCut(), kCtrlR);
    EXPECT_EQ(item->HelpContext(), 7);
    EXPECT_EQ(item->OnClick.Method().Code, action1->OnExecute.Method().Code);
  }
  // A large button's image index from the action is its large one.
  auto* readLarge = dynamic_cast<TdxBarLargeButton*>(read->GetItemByName(L"btnLarge"));
  ASSERT_NE(readLarge, nullptr);
  EXPECT_EQ(readLarge->LargeImageIndex(), 5);
  EXPECT_EQ(readLarge->ImageIndex(), 5);
  // Written again, the copy gives the same text (the copy's form is named apart).
  const String again = stdtest::WriteDefinition(copy.get());
  EXPECT_EQ(again.substr(again.find(L'\n')), text.substr(text.find(L'\n')));
}

TEST_F(dxBarItemActionTest, AnItemWithoutCategoryIsStoredWithTheFormAndReadBack) {
  // Made directly with the form as owner instead of through the manager. The item finds the
  // manager by way of the form, but it joins no category and so has no parent component.
  auto* loose = Make<TdxBarButton>(form.get());
  loose->SetName(L"btnLoose");
  loose->SetCaption(L"Loose");
  ASSERT_EQ(loose->BarManager(), manager);
  EXPECT_EQ(loose->GetParentComponent(), nullptr);
  const String text = stdtest::WriteDefinition(form.get());
  // The line break and exactly two spaces matter: they place the object one level below the form.
  // An item written inside the manager would be indented by four spaces and would not match.
  ASSERT_NE(text.find(L"\n  object btnLoose: TdxBarButton"), String::npos) << "a child of the form\n" << text;

  TObjectPtr<TBarTestForm> copy(ReadBarForm(std::string(text.begin(), text.end())));
  TdxBarManager* read = ManagerOf(copy.get());
  ASSERT_NE(read, nullptr);
  auto* readLoose = dynamic_cast<TdxBarButton*>(copy->FindComponent(L"btnLoose"));
  ASSERT_NE(readLoose, nullptr);
  EXPECT_EQ(readLoose->BarManager(), read);
  // A category of -1 means the item is in none. Reading it as a child of the form must connect it
  // to the manager without putting it into the first category.
  EXPECT_EQ(readLoose->Category(), -1);
  EXPECT_EQ(readLoose->Caption(), L"Loose");
  // Outside reading, only a manager can be an item's parent.
  EXPECT_NE(RaisedMessage([&] { readLoose->SetParentComponent(copy.get()); }), L"<no error>");
  // The refused parent must leave the item as it was, still connected to the manager found while
  // reading.
  EXPECT_EQ(readLoose->BarManager(), read);
}

TEST_F(dxBarItemActionTest, CheckDefaultsTakesOnlyWhatTheItemLeftAtItsDefault) {
  // Both items name Action1 before the action list that holds it appears, so the reference can
  // only be resolved later in the reading. By then btnOwn already has its own values and btnBare
  // has only defaults, and the action may fill in no more than the latter.
  const char* definition =
      "object Form1: TBarTestForm\n"
      "  object BarManager: TdxBarManager\n"
      "    Categories.Strings = (\n"
      "      'Default')\n"
      "    Categories.ItemsVisibles = (\n"
      "      2)\n"
      "    Categories.Visibles = (\n"
      "      True)\n"
      "    PopupMenuLinks = <>\n"
      "    DockControlHeights = (\n"
      "      0\n"
      "      0\n"
      "      0\n"
      "      0)\n"
      "    object btnBare: TdxBarButton\n"
      "      Action = Action1\n"
      "      Category = 0\n"
      "    end\n"
      "    object btnOwn: TdxBarButton\n"
      "      Action = Action1\n"
      "      Caption = 'Own'\n"
      "      Category = 0\n"
      "      Enabled = False\n"
      "      HelpContext = 3\n"
      "      Hint = 'Own hint'\n"
      "      Visible = ivInCustomizing\n"
      "      ImageIndex = 2\n"
      "      ShortCut = 16455\n"
      "    end\n"
      "  end\n"
      "  object ActionList1: TActionList\n"
      "    object Action1: TAction\n"
      "      Caption = 'Act'\n"
      "      Enabled = True\n"
      "      HelpContext = 9\n"
      "      Hint = 'Act hint'\n"
      "      ImageIndex = 5\n"
      "      ShortCut = 16466\n"
      "      Visible = False\n"
      "      OnExecute = btnExitClick\n"
      "    end\n"
      "  end\n"
      "end\n";
  TObjectPtr<TBarTestForm> read(ReadBarForm(definition));
  TdxBarManager* readManager = ManagerOf(read.get());
  ASSERT_NE(readManager, nullptr);
  auto* bare = readManager->GetItemByName(L"btnBare");
  auto* own = readManager->GetItemByName(L"btnOwn");
  ASSERT_TRUE(bare && own);
  // Every value is turned into a string so that texts, numbers, booleans and the visibility states
  // fit one table. The shortcuts 16466 and 16455 are Ctrl+R from the action and Ctrl+G from the
  // item.
  const struct {
    const char* what;
    String bareValue, ownValue, expectedBare, expectedOwn;
  } cases[] = {
      {"caption", bare->Caption(), own->Caption(), L"Act", L"Own"},
      {"hint", bare->Hint(), own->Hint(), L"Act hint", L"Own hint"},
      {"help context", IntToStr(bare->HelpContext()), IntToStr(own->HelpContext()), L"9", L"3"},
      {"image index", IntToStr(bare->ImageIndex()), IntToStr(own->ImageIndex()), L"5", L"2"},
      {"shortcut", IntToStr(bare->ShortCut()), IntToStr(own->ShortCut()), L"16466", L"16455"},
      {"enabled", BoolToStr(bare->Enabled(), true), BoolToStr(own->Enabled(), true), L"True", L"False"},
      {"visible", IntToStr(bare->Visible()), IntToStr(own->Visible()), IntToStr(ivNever), IntToStr(ivInCustomizing)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.bareValue, c.expectedBare);
    EXPECT_EQ(c.ownValue, c.expectedOwn);
  }
  // The action's Visible = False has hidden this item, as the table just showed. It is shown and
  // enabled again so that neither state can stand in the way of the click.
  bare->SetVisible(ivAlways);
  bare->SetEnabled(true);
  bare->Click();
  EXPECT_EQ(read->ExitClicks, 1) << "the handler came from the action";
}

TEST_F(dxBarItemActionTest, AnItemCopiesItselfIntoAnAction) {
  TActionRecorder recorder;
  button->SetCaption(L"&Save");
  button->SetHint(L"Saves");
  button->SetDown(true);
  button->SetImageIndex(4);
  button->SetShortCut(kCtrlG);
  button->SetEnabled(false);
  // The copy maps names as well as values: the item's Down becomes the action's Checked, and its
  // OnClick becomes OnExecute.
  button->OnClick = TNotifyEvent::Bind<&TActionRecorder::ItemClick>(&recorder);
  // Made without an owner, so the smart pointer alone is responsible for freeing it.
  TObjectPtr<TAction> target(Make<TAction>(nullptr));
  target->Assign(button);
  EXPECT_EQ(target->Caption(), L"&Save");
  EXPECT_EQ(target->Hint(), L"Saves");
  EXPECT_TRUE(target->Checked());
  EXPECT_EQ(target->ImageIndex(), 4);
  EXPECT_EQ(target->ShortCut(), kCtrlG);
  EXPECT_FALSE(target->Enabled());
  EXPECT_TRUE(target->OnExecute == button->OnClick);
  // Shown only while customizing: the action keeps its own visibility.
  target->SetVisible(false);
  // Visibility has three states on an item and two on an action. The action is set to hidden
  // beforehand, so a conversion that treated ivInCustomizing as visible would show up here.
  button->SetVisible(ivInCustomizing);
  target->Assign(button);
  EXPECT_FALSE(target->Visible());
  button->SetVisible(ivAlways);
  target->Assign(button);
  EXPECT_TRUE(target->Visible());
  // A form cannot take the values of a bar item. The attempt has to raise an error instead of
  // passing silently.
  EXPECT_NE(RaisedMessage([&] { form->Assign(button); }), L"<no error>");
}

// The defaults are whatever the initialisers give. FNumber starts at 7 rather than 0, so a holder
// that merely returned zeroed memory for a missing block would fail. The comparison tells whether
// all fields are back at their defaults.
struct TSideBlockTestFields {
  String FText;
  int FNumber = 7;
  bool operator==(const TSideBlockTestFields&) const = default;
};

// The holder of rarely set fields makes its block only for a value other than the default,
// and frees it only once every field is back at its default.
TEST(dxBarSideBlock, MadeOnTheFirstOtherValueAndDroppedWhenAllAreBackAtTheirDefaults) {
  TdxBarSideBlock<TSideBlockTestFields> block;
  // Reading works without a block: the defaults are returned and, as the check below confirms, no
  // block is made for it.
  EXPECT_EQ(block.Get().FNumber, 7);
  block.Set(&TSideBlockTestFields::FNumber, 7);
  block.Set(&TSideBlockTestFields::FText, String());
  EXPECT_FALSE(block.HasBlock()) << "defaults make no block";
  block.Set(&TSideBlockTestFields::FText, String(L"oak"));
  block.Set(&TSideBlockTestFields::FNumber, 3);
  ASSERT_TRUE(block.HasBlock());
  block.Set(&TSideBlockTestFields::FText, String());
  // The text is back at its default but the number is still 3, so the block as a whole differs
  // from the defaults and has to stay. Only when the number is 7 again may the later call drop it.
  block.DropIfDefault();
  EXPECT_TRUE(block.HasBlock()) << "one field is still given";
  EXPECT_EQ(block.Get().FNumber, 3);
  EXPECT_TRUE(block.Get().FText.empty());
  block.Set(&TSideBlockTestFields::FNumber, 7);
  block.DropIfDefault();
  EXPECT_FALSE(block.HasBlock());
  EXPECT_EQ(block.Get().FNumber, 7);
}

// The fields most items leave at their defaults: each reads its default on a new item, keeps
// what it is given while the others change, goes with Assign and comes back to its default
// when an item at its defaults is assigned over it.
TEST(dxBarItemFields, RarelySetFieldsKeepTheirValuesAndGoWithAssign) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  TdxBarManager* manager = Make<TdxBarManager>(form.get());
  auto* repository = Make<TdxBarScreenTipRepository>(form.get());
  TdxBarScreenTip* tip = repository->Items()->Add();
  TObject data;
  // Each row has a setter, a test for the given value and a test for the default. A newly added
  // rarely set field needs only a row here to go through all the checks in the loop.
  const struct {
    const char* what;
    std::function<void(TdxBarItem*)> set;
    std::function<bool(TdxBarItem*)> given, atDefault;
  } cases[] = {
      {"description", [](TdxBarItem* i) { i->SetDescription(L"Opens the order list"); },
       [](TdxBarItem* i) { return i->Description() == L"Opens the order list"; },
       [](TdxBarItem* i) { return i->Description().empty(); }},
      {"key tip", [](TdxBarItem* i) { i->SetKeyTip(L"QO"); }, [](TdxBarItem* i) { return i->KeyTip() == L"QO"; },
       [](TdxBarItem* i) { return i->KeyTip().empty(); }},
      {"help context", [](TdxBarItem* i) { i->SetHelpContext(42); }, [](TdxBarItem* i) { return i->HelpContext() == 42; },
       [](TdxBarItem* i) { return i->HelpContext() == 0; }},
      {"merge kind", [](TdxBarItem* i) { i->SetMergeKind(mkMergeByCaption); },
       [](TdxBarItem* i) { return i->MergeKind() == mkMergeByCaption; },
       [](TdxBarItem* i) { return i->MergeKind() == mkAdd; }},
      {"merge order", [](TdxBarItem* i) { i->SetMergeOrder(3); }, [](TdxBarItem* i) { return i->MergeOrder() == 3; },
       [](TdxBarItem* i) { return i->MergeOrder() == 0; }},
      {"data", [&](TdxBarItem* i) { i->SetData(&data); }, [&](TdxBarItem* i) { return i->Data() == &data; },
       [](TdxBarItem* i) { return i->Data() == nullptr; }},
      {"screen tip", [&](TdxBarItem* i) { i->SetScreenTip(tip); }, [&](TdxBarItem* i) { return i->ScreenTip() == tip; },
       [](TdxBarItem* i) { return i->ScreenTip() == nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TdxBarItem* item = manager->AddButton();
    EXPECT_TRUE(c.atDefault(item));
    c.set(item);
    EXPECT_TRUE(c.given(item));
    // Running all the setters, including the row's own, shows that no field shares its storage
    // with another. It also leaves the item with every field set, so the Assign below copies a
    // full set.
    for (const auto& other : cases) other.set(item);
    EXPECT_TRUE(c.given(item)) << "kept while the others were given";
    TdxBarItem* copy = manager->AddButton();
    copy->Assign(item);
    EXPECT_TRUE(c.given(copy));
    TdxBarItem* fresh = manager->AddButton();
    // The source has nothing but defaults. An Assign that copied only the fields the source had
    // been given would leave the old value standing, so the defaults have to be carried over as
    // well.
    item->Assign(fresh);
    EXPECT_TRUE(c.atDefault(item)) << "an item at its defaults assigned over it";
  }
  TdxBarItem* negative = manager->AddButton();
  // A negative merge order is raised to 0 instead of being stored or refused with an error.
  negative->SetMergeOrder(-4);
  EXPECT_EQ(negative->MergeOrder(), 0);
}

TEST(dxBarItemCategory, AnItemJoiningACategoryMovesBehindItsLastItem) {
  TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
  auto* manager = Make<TdxBarManager>(form.get());
  TdxBarItem* items[3];
  for (int i = 0; i < 3; ++i) {
    items[i] = manager->AddButton();
    // The names are P, Q and R in the order of creation. The array keeps that order whatever
    // happens in the manager, so index 0 always means P, wherever P is listed at the time.
    items[i]->SetName(String(1, static_cast<wchar_t>(L'P' + i)));
  }
  // The items were added before this category, so it starts out empty. It has index 1, and the
  // items begin in category 0.
  manager->Categories()->Add(L"Second");
  auto order = [manager] {
    std::vector<String> names;
    for (int i = 0; i < manager->ItemCount(); ++i) names.push_back(manager->Items(i)->Name());
    return names;
  };
  // The rows build on each other, each starting from the order the one before left. Q joins
  // category 1 and stays put. P then moves behind Q, giving Q, P, R. R already stands behind P. In
  // the last two rows P returns to category 0, and Q follows behind it, which restores P, Q, R.
  const struct {
    const char* what;
    int item, category;
    std::vector<String> order;
    int expectedCategory;
  } cases[] = {
      {"into an empty category: no move", 1, 1, {L"P", L"Q", L"R"}, 1},
      {"behind the category's last item, which lies after it", 0, 1, {L"Q", L"P", L"R"}, 1},
      {"behind the category's last item, which lies before it", 2, 1, {L"Q", L"P", L"R"}, 1},
      {"an index past the categories is ignored", 2, 5, {L"Q", L"P", L"R"}, 1},
      {"a negative index is ignored", 2, -1, {L"Q", L"P", L"R"}, 1},
      {"back into the first category, now empty", 0, 0, {L"Q", L"P", L"R"}, 0},
      {"behind the first category's item", 1, 0, {L"P", L"Q", L"R"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    items[c.item]->SetCategory(c.category);
    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(items[c.item]->Category(), c.expectedCategory);
  }
}

// ---------------------------------------------------------------------------
// Style slots
// ---------------------------------------------------------------------------

struct TStyleChanges : TObject {
  std::vector<TdxBarItemStyleChangeKind> Kinds;
  void Changed(TdxBarItemStyleChangeKind AKind) { Kinds.push_back(AKind); }
};

class dxBarItemStylesTest : public ::testing::Test {
 protected:
  // The slots object is declared after the repository and is therefore freed before it, so it can
  // let go of the styles while they still exist. The tests use its slots 0 and 1.
  void SetUp() override {
    repository.reset(Make<TcxStyleRepository>(nullptr));
    styleA = static_cast<TcxStyle*>(repository->CreateItem(TcxCustomStyleClass::Of<TcxStyle>()));
    styleB = static_cast<TcxStyle*>(repository->CreateItem(TcxCustomStyleClass::Of<TcxStyle>()));
    data.reset(Make<TdxBarItemStylesData>(nullptr, 2));
    data->OnChange = TdxBarItemStylesDataChangeEvent::Bind<&TStyleChanges::Changed>(&changes);
  }
  // Hands over the reports gathered since the last call and forgets them, so each expectation sees
  // only its own step. A step whose reports are not taken would add them to the next one.
  std::vector<TdxBarItemStyleChangeKind> Take() {
    std::vector<TdxBarItemStyleChangeKind> kinds = changes.Kinds;
    changes.Kinds.clear();
    return kinds;
  }
  TObjectPtr<TcxStyleRepository> repository;
  TcxStyle* styleA = nullptr;
  TcxStyle* styleB = nullptr;
  TObjectPtr<TdxBarItemStylesData> data;
  TStyleChanges changes;
};

using Kinds = std::vector<TdxBarItemStyleChangeKind>;

TEST_F(dxBarItemStylesTest, AChangeOfTheStyleReportsWhatItMeansForTheControls) {
  data->SetStyle(0, styleA);
  // A style that assigns no value looks the same as no style at all, so putting it into the slot
  // gives the controls nothing to do.
  EXPECT_EQ(Take(), Kinds{}) << "an empty style changes nothing";
  TObjectPtr<TBitmap> picture(stdtest::NewBitmap(4, 4, clRed));
  // The rows run in order on the same style, and "same colour again" depends on the red set just
  // before it. Colours only need drawing, while a font may change sizes and so counts as
  // structure. In the combined row styleB is in no slot and reports nothing itself; the Assign
  // gives one report of the stronger kind.
  const struct {
    const char* what;
    std::function<void()> change;
    Kinds expected;
  } cases[] = {
      {"colour", [&] { styleA->SetColor(clRed); }, {sckDrawing}},
      {"same colour again", [&] { styleA->SetColor(clRed); }, {}},
      {"text colour", [&] { styleA->SetTextColor(clBlue); }, {sckDrawing}},
      {"bitmap only", [&] { styleA->SetBitmap(picture.get()); }, {}},
      {"font", [&] { styleA->Font()->SetHeight(-20); }, {sckStructure}},
      {"font and colour in one notification",
       [&] {
         styleB->SetColor(clGreen);
         styleB->Font()->SetHeight(-30);
         styleA->Assign(styleB);
       },
       {sckStructure}},
      {"colour unassigned", [&] { styleA->SetColor(clDefault); }, {sckDrawing}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Take(), c.expected);
  }
}

TEST_F(dxBarItemStylesTest, AssigningAStyleComparesWithTheSnapshot) {
  styleA->SetColor(clRed);
  styleB->SetColor(clRed);
  // What is compared is the set of values in use before and after, not the style objects. Going
  // from nothing to red is a drawing change; swapping one red style for another is none.
  data->SetStyle(0, styleA);
  EXPECT_EQ(Take(), Kinds{sckDrawing});
  data->SetStyle(0, styleB);
  EXPECT_EQ(Take(), Kinds{}) << "the same values";
  styleB->Font()->SetHeight(-18);
  EXPECT_EQ(Take(), Kinds{sckStructure});
  // Taking the style away loses both its colour and its font. The font decides, so one structure
  // change is reported and no separate drawing change.
  data->SetStyle(0, nullptr);
  EXPECT_EQ(Take(), Kinds{sckStructure});
}

TEST_F(dxBarItemStylesTest, AStyleInTwoSlotsIsListenedToOnce) {
  data->SetStyle(0, styleA);
  data->SetStyle(1, styleA);
  // The style knows one listener, however many slots hold it, while the slots object counts the
  // uses itself. Registered once per slot, a colour change would be reported twice.
  EXPECT_EQ(styleA->ListenerCount(), 1);
  EXPECT_EQ(data->UseCount(styleA), 2);
  styleA->SetColor(clRed);
  EXPECT_EQ(Take(), Kinds{sckDrawing}) << "one report for both slots";
  // The listener has to stay until the last slot lets go of the style: the uses go from 2 to 1
  // here, and only the second removal ends the listening.
  data->SetStyle(0, nullptr);
  EXPECT_EQ(styleA->ListenerCount(), 1);
  data->SetStyle(1, nullptr);
  EXPECT_EQ(styleA->ListenerCount(), 0);
  // A freed style leaves every slot that held it.
  data->SetStyle(0, styleB);
  data->SetStyle(1, styleB);
  TObject::Free(styleB);
  EXPECT_EQ(data->GetStyle(0), nullptr);
  EXPECT_EQ(data->GetStyle(1), nullptr);
  // Freeing the slots object leaves the style.
  data->SetStyle(0, styleA);
  // The slots object has to take itself off the style as it goes. The style lives on in its
  // repository and would otherwise notify a freed listener at its next change.
  data.reset();
  EXPECT_EQ(styleA->ListenerCount(), 0);
}

TEST_F(dxBarItemStylesTest, AStructureChangeOutweighsDrawingChangesWhileLocked) {
  // While locked, only the strongest change so far is kept. The later drawing change must neither
  // replace the structure change nor come as a second report after unlocking.
  data->LockChanges(true);
  data->NotifyChange(sckDrawing);
  data->NotifyChange(sckStructure);
  data->NotifyChange(sckDrawing);
  EXPECT_EQ(Take(), Kinds{});
  data->LockChanges(false);
  EXPECT_EQ(Take(), Kinds{sckStructure});
  // The unlock above must have cleared what was pending. Otherwise this empty pair of calls would
  // report the structure change again.
  data->LockChanges(true);
  data->LockChanges(false);
  EXPECT_EQ(Take(), Kinds{}) << "nothing pending, nothing reported";
}

// ---------------------------------------------------------------------------
// Notices to the controls and windows of an item's links
// ---------------------------------------------------------------------------

// A window of a given kind that counts its repaints.
class TKindBarControl : public TObject, public IdxBarControl {
  DECLARE_CLASS(TKindBarControl, TObject)
  explicit TKindBarControl(TdxBarKind AKind) : FKind(AKind) {}
  TObject* BarControlObject() override { return this; }
  // The window claims to be alive, and visible too, so that neither answer gives a reason to leave
  // it out of a repaint the tests expect.
  bool IsDestroying() override { return false; }
  void SetItemLinks(TdxBarItemLinks*) override {}
  bool IsVertical() override { return false; }
  bool IsWindowVisible() override { return true; }
  TRect ClientRect() override { return TRect(0, 0, 200, 20); }
  void ScheduleRepaint() override {}
  // Only this call is counted. A merely scheduled repaint has an empty body above and does not
  // show up in the number.
  void RepaintBar() override { ++Repaints; }
  void RebuildItemControls() override {}
  void LinkDestroying(TdxBarItemLink*) override {}
  TdxBarKind Kind() const override { return FKind; }
  bool IsActive() const override { return Active; }
  int Repaints = 0;
  bool Active = false;

 private:
  TdxBarKind FKind;
};

IMPLEMENT_CLASS(TKindBarControl, TObject, nullptr)

// Records every notice; may pretend to be its window's selected control.
class TNoticeControl : public TdxBarItemControlBase {
  DECLARE_CLASS(TNoticeControl, TdxBarItemControlBase)
  explicit TNoticeControl(TdxBarItemLink* ALink) : TdxBarItemControlBase(ALink) { ++Created; }
  // The overrides only write down the notice, in the order it arrives, and do not pass it to the
  // base class. No drawing takes place, and the list is exactly what the item sent.
  void CaptionChanged() override { Notices.push_back(L"caption"); }
  void ImageChanged() override { Notices.push_back(L"image"); }
  void LargeImageChanged() override { Notices.push_back(L"large image"); }
  void HotImageChanged() override { Notices.push_back(L"hot image"); }
  void PaintStyleChanged() override { Notices.push_back(L"paint style"); }
  void WidthChanged() override { Notices.push_back(L"width"); }
  void RecalcDrawingConsts() override { Notices.push_back(L"drawing consts"); }
  void Repaint() override { Notices.push_back(L"repaint"); }
  bool IsSelected() override { return Selected; }
  std::vector<String> Notices;
  bool Selected = false;
  // Counts the controls made by all tests together and is never set back. Compare it with a value
  // read shortly before, not with a fixed number.
  static inline int Created = 0;
};

// The last argument gives the class a constructor that takes a link. It lets the control be made
// from its class alone, which is what registering the class for an item class calls for.
IMPLEMENT_CLASS(TNoticeControl, TdxBarItemControlBase, (ConstructWith<TNoticeControl, TdxBarItemLink>))

class TKindLinksOwner : public IdxBarLinksOwner {
 public:
  TKindLinksOwner(TdxBarManager* AManager, TdxBarKind AKind)
      : Links(Make<TdxBarSubMenuControlItemLinks>(AManager, this)), FKind(AKind) {}
  // The links were made without a smart pointer, so they are freed by hand here. This has to
  // happen while the manager they were made for still exists.
  ~TKindLinksOwner() { TObject::Free(Links); }
  TdxBarItemLinks* GetItemLinks() override { return Links; }
  IdxBarControl* CreateBarControl() override { return Make<TKindBarControl>(FKind); }
  bool CanContainItem(TdxBarItem*, String&) override { return true; }
  TComponent* GetInstance() override { return nullptr; }
  // The cast holds because CreateBarControl above makes no other kind of window.
  // Links->CreateBarControl() must have been called first, as otherwise there is no window to ask.
  TKindBarControl* Bar() { return static_cast<TKindBarControl*>(Links->BarControl()->BarControlObject()); }
  TdxBarItemLinks* Links;

 private:
  TdxBarKind FKind;
};

class dxBarItemNoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    manager = Make<TdxBarManager>(form.get());
    // Registered before any link makes its control, so that each control created for these two
    // item classes is a recording one. Take relies on that for its cast.
    for (TClass cls : {TdxBarButton::StaticClass(), TdxBarLargeButton::StaticClass()})
      dxBarAddItemClassToRegistry(cls, TNoticeControl::StaticClass());
    toolbar = std::make_unique<TKindLinksOwner>(manager, bkBarControl);
    menu = std::make_unique<TKindLinksOwner>(manager, bkSubMenu);
    toolbar->Links->CreateBarControl();
    menu->Links->CreateBarControl();
  }
  void TearDown() override {
    // Both owners, and with them the links and controls, go first. After that the registry entries
    // can be removed, and the form with the manager and the items is freed last.
    toolbar.reset();
    menu.reset();
    for (TClass cls : {TdxBarButton::StaticClass(), TdxBarLargeButton::StaticClass()})
      dxBarRemoveItemClassFromRegistry(cls);
  }
  TdxBarItemLink* Place(TKindLinksOwner* AOwner, TdxBarItem* AItem) {
    TdxBarItemLink* link = AOwner->Links->Add(AItem);
    // Adding a link does not rely on the window to make the control; it is made here explicitly. A
    // link without a control would have nothing to record its notices.
    link->CreateControl();
    return link;
  }
  // Returns the notices and empties the control's own list through the reference. The control is
  // looked up anew each time, since a rebuild may have replaced it.
  static std::vector<String> Take(TdxBarItemLink* ALink) {
    auto& list = static_cast<TNoticeControl*>(ALink->Control())->Notices;
    std::vector<String> copy = list;
    list.clear();
    return copy;
  }
  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  std::unique_ptr<TKindLinksOwner> toolbar, menu;
};

TEST_F(dxBarItemNoticesTest, LinksWhoseUserSettingsOverrideAValueHearNothingOfItsChange) {
  TdxBarButton* button = manager->AddButton();
  TdxBarItemLink* plain = Place(toolbar.get(), button);
  TdxBarItemLink* own = Place(menu.get(), button);
  // The same button gets two links, one plain and one with four values set by the user. Any
  // difference in the notices below can then come only from those settings.
  own->SetUserCaption(L"Own");
  own->SetUserPaintStyle(psCaption);
  own->SetUserWidth(30);
  TObjectPtr<TBitmap> glyph(stdtest::NewBitmap(4, 4, clRed));
  own->SetUserGlyph(glyph.get());
  EXPECT_EQ(own->UserDefine(), (TdxBarUserDefines{udCaption, udGlyph, udPaintStyle, udWidth}));
  // The setters above have already sent notices of their own. They are thrown away so that the
  // table starts with empty lists.
  Take(plain);
  Take(own);
  // A user glyph stands in for the item's whole picture, so one override silences both the image
  // index and the glyph. The large image has no override of its own, so both links hear of it.
  const struct {
    const char* what;
    std::function<void()> change;
    NameList plainNotices, ownNotices;
  } cases[] = {
      {"caption", [&] { button->SetCaption(L"New"); }, {L"caption"}, {}},
      {"image index", [&] { button->SetImageIndex(3); }, {L"image"}, {}},
      {"glyph", [&] { button->SetGlyph(glyph.get()); }, {L"image"}, {}},
      {"paint style", [&] { button->SetPaintStyle(psCaptionGlyph); }, {L"paint style"}, {}},
      {"width", [&] { button->SetWidth(50); }, {L"width"}, {}},
      {"large image: no override", [&] { button->SetLargeImageIndex(2); }, {L"large image"}, {L"large image"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Take(plain), c.plainNotices);
    EXPECT_EQ(Take(own), c.ownNotices);
  }
  // Giving up an override tells the control once and brings the item's value back.
  own->SetUserDefine({udGlyph, udPaintStyle, udWidth});
  EXPECT_EQ(Take(own), NameList{L"caption"});
  EXPECT_EQ(own->Caption(), L"New");
}

// An item's large picture is made only when it is asked for: given later, it still reaches the
// links' controls, is stored and copied, and taken away it is no picture again.
TEST_F(dxBarItemNoticesTest, ALargePictureGivenLaterReachesTheLinksAndIsStoredAndCopied) {
  TdxBarButton* button = manager->AddButton();
  TdxBarItemLink* link = Place(toolbar.get(), button);
  // The property's description is fetched to ask it whether the value would be stored, which is
  // how the writer's decision can be tested without writing a definition.
  const TPropInfo* stored = TdxBarButton::StaticClass()->FindProperty(L"LargeGlyph");
  ASSERT_NE(stored, nullptr);
  // LargeGlyphIfAny only looks, whereas asking for LargeGlyph makes the picture. The checks for
  // "none yet" have to use the former or they would create what they are looking for.
  EXPECT_EQ(button->LargeGlyphIfAny(), nullptr);
  EXPECT_FALSE(stored->IsStored(button));
  Take(link);

  TObjectPtr<TBitmap> blue(Make<TBitmap>());
  blue->SetSize(32, 32);
  blue->Canvas()->Brush()->SetColor(clBlue);
  blue->Canvas()->FillRect(TRect(0, 0, 32, 32));
  button->SetLargeGlyph(blue.get());
  const NameList notices = Take(link);
  // The notice is searched for instead of comparing the whole list, so further notices sent along
  // with it do not matter.
  EXPECT_NE(std::find(notices.begin(), notices.end(), L"large image"), notices.end());
  ASSERT_NE(button->LargeGlyphIfAny(), nullptr);
  // A pixel well inside the filled square is read back, which shows that the content arrived and
  // not just the size.
  EXPECT_EQ(GetPixel(button->LargeGlyph()->Canvas()->Handle(), 5, 5), RGB(0, 0, 255));
  EXPECT_TRUE(stored->IsStored(button));

  TdxBarButton* copy = manager->AddButton();
  copy->Assign(button);
  ASSERT_NE(copy->LargeGlyphIfAny(), nullptr);
  EXPECT_EQ(copy->LargeGlyph()->Width(), 32);

  button->SetLargeGlyph(nullptr);
  EXPECT_EQ(button->LargeGlyphIfAny(), nullptr);
  EXPECT_FALSE(stored->IsStored(button));
  const NameList cleared = Take(link);
  EXPECT_NE(std::find(cleared.begin(), cleared.end(), L"large image"), cleared.end());
}

TEST_F(dxBarItemNoticesTest, OnlyTheWindowsOfTheKindsAskedForRepaint) {
  TdxBarButton* button = manager->AddButton();
  TdxBarItemLink* onToolbar = Place(toolbar.get(), button);
  Place(menu.get(), button);
  // The rows share one button and run in order. The alignment goes right, left, right, so that
  // each call is a real change; setting the same value twice could not be relied on to repaint
  // anything.
  const struct {
    const char* what;
    std::function<void()> change;
    int toolbarRepaints, menuRepaints;
  } cases[] = {
      {"shortcut: menus only", [&] { button->SetShortCut(kCtrlR); }, 0, 1},
      {"align: every kind", [&] { button->SetAlign(iaRight); }, 1, 1},
      {"lowered: every kind", [&] { button->SetLowered(true); }, 1, 1},
      {"selected control of an active toolbar keeps its look",
       [&] {
         toolbar->Bar()->Active = true;
         static_cast<TNoticeControl*>(onToolbar->Control())->Selected = true;
         button->SetAlign(iaLeft);
       },
       0, 1},
      {"selected control of an inactive toolbar",
       [&] {
         // The control is still marked as selected from the row before. Only the window's Active
         // flag changes, which shows that it takes both together to spare a toolbar the repaint.
         toolbar->Bar()->Active = false;
         button->SetAlign(iaRight);
       },
       1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    toolbar->Bar()->Repaints = menu->Bar()->Repaints = 0;
    c.change();
    EXPECT_EQ(toolbar->Bar()->Repaints, c.toolbarRepaints);
    EXPECT_EQ(menu->Bar()->Repaints, c.menuRepaints);
  }
  // The unfocused controls repaint; the selected one on the active toolbar does not.
  toolbar->Bar()->Active = true;
  Take(onToolbar);
  button->SetDropDownEnabled(false);
  EXPECT_EQ(Take(onToolbar), NameList{});
}

TEST_F(dxBarItemNoticesTest, StyleChangesRepaintOrRebuildTheControls) {
  TObjectPtr<TcxStyleRepository> repository(Make<TcxStyleRepository>(nullptr));
  auto* style = static_cast<TcxStyle*>(repository->CreateItem(TcxCustomStyleClass::Of<TcxStyle>()));
  TdxBarButton* button = manager->AddButton();
  TdxBarItemLink* link = Place(toolbar.get(), button);
  button->SetStyle(style);
  EXPECT_EQ(button->Style(), style);
  Take(link);
  style->SetColor(clYellow);
  // The order counts: the drawing constants are worked out anew before the repaint that uses them.
  // The other way round, the control would be drawn once with the old values.
  EXPECT_EQ(Take(link), (NameList{L"drawing consts", L"repaint"}));
  TcxViewParams params;
  button->GetStyleViewParams(params);
  EXPECT_EQ(params.Color, clYellow);
  EXPECT_EQ(params.Font, nullptr) << "a value the style does not assign keeps its default";
  EXPECT_EQ(params.TextColor, clDefault);

  // The counter is read just before the font change, because controls of earlier tests and of the
  // set-up are already in it.
  const int created = TNoticeControl::Created;
  toolbar->Bar()->Repaints = 0;
  style->Font()->SetStyle({fsBold});
  // The control is asked for again instead of being kept in a variable, since the one from before
  // the font change has been replaced. After the rebuild the link must again have a control.
  ASSERT_NE(link->Control(), nullptr);
  EXPECT_EQ(TNoticeControl::Created, created + 1) << "a font change makes the control anew";
  EXPECT_EQ(toolbar->Bar()->Repaints, 1);
  button->GetStyleViewParams(params);
  // Once the style assigns a font, the parameters point at the style's own font object and not at
  // a copy. Such parameters are therefore of use only while the style lives.
  EXPECT_EQ(params.Font, style->Font());
  TObject::Free(style);
  EXPECT_EQ(button->Style(), nullptr);
}

// An item's OnCreate runs as its reading ends; a handler that frees the item
// (one the user may not have) ends the reading of that item there.
TEST(dxBarItemLoading, AnOnCreateThatFreesTheItemEndsItsReading) {
  struct TFreeOnCreate : TObject {
    int Calls = 0;
    void Created(TObject* ASender) {
      ++Calls;
      // The sender is the item being read, so it disappears in the middle of its own loading, with
      // the reader still on the call stack.
      TObject::Free(ASender);
    }
  };
  // Done for the plain button and for two other item classes, as each may have work of its own
  // left when the reading ends. None of it may touch the item after the handler has freed it.
  for (TClass cls : {TdxBarButton::StaticClass(), TdxBarLargeButton::StaticClass(), TdxBarSubItem::StaticClass()}) {
    SCOPED_TRACE(cls->Name);
    THeapGuard guard;
    TObjectPtr<TBarTestForm> form(Make<TBarTestForm>(nullptr));
    auto* manager = Make<TdxBarManager>(form.get());
    auto* stored = static_cast<TdxBarItem*>(manager->AddItem(cls));
    stored->SetCaption(L"板材");
    stored->SetImageIndex(3);
    TObjectPtr<TMemoryStream> stream(Make<TMemoryStream>());
    WriteComponentToStream(stream.get(), stored);
    // Writing leaves the position behind the last byte. Without going back to the start, the
    // reader would find nothing to read.
    stream->SetPosition(0);
    auto* read = static_cast<TdxBarItem*>(manager->AddItem(cls));
    TFreeOnCreate freer;
    read->OnCreate = TNotifyEvent::Bind<&TFreeOnCreate::Created>(&freer);
    // A raw pointer cannot tell whether its object still exists. The scope watches the item
    // without owning it, so it can be asked after the reading whether the item is gone.
    TcxObjectLinkScope alive(read);
    ReadComponentFromStream(stream.get(), read);
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(alive.Alive());
  }
}

TEST_F(dxBarItemNoticesTest, LargeButtonsHotGlyphAndImages) {
  auto* large = static_cast<TdxBarLargeButton*>(manager->AddItem(TdxBarLargeButton::StaticClass()));
  TdxBarItemLink* link = Place(toolbar.get(), large);
  Take(link);
  TObjectPtr<TBitmap> glyph(stdtest::NewBitmap(4, 4, clRed));
  large->SetHotGlyph(glyph.get());
  EXPECT_FALSE(large->HotGlyph()->Empty());
  EXPECT_EQ(Take(link), NameList{L"hot image"});
  large->SetHotImageIndex(1);
  EXPECT_EQ(Take(link), NameList{L"hot image"});
  EXPECT_TRUE(large->HasHotImageIndex());
  // Having an index and having a picture are two different questions: the index is set, but
  // without an image list in the manager there is nothing it could show. The large image index
  // below behaves the same way.
  EXPECT_FALSE(large->HotImageAvailable()) << "the manager has no hot images";
  EXPECT_FALSE(large->HasLargeImageIndex());
  // Zero is a valid index, the first image. It has to count as given and must not be mistaken for
  // "no image".
  large->SetLargeImageIndex(0);
  EXPECT_TRUE(large->HasLargeImageIndex());
  EXPECT_FALSE(large->LargeImageAvailable());
  // The button was given no small image index, so the 0 reported here is the large one set above.
  EXPECT_EQ(large->EditableImageIndex(), 0);
}

// ---------------------------------------------------------------------------
// Links moving between collections, usage state, distribution
// ---------------------------------------------------------------------------

class dxBarLinkMovesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TBarTestForm>(nullptr));
    manager = Make<TdxBarManager>(form.get());
    first = std::make_unique<TMenuLinksOwner>(manager);
    second = std::make_unique<TMenuLinksOwner>(manager);
  }
  // The two collections hold links to items of the manager, so they are released before the form,
  // which owns the manager, is freed.
  void TearDown() override {
    first.reset();
    second.reset();
  }
  TdxBarItemLink* Add(TMenuLinksOwner* AOwner, const wchar_t* AName) {
    TdxBarButton* button = manager->AddButton();
    button->SetName(AName);
    return AOwner->Links->Add(button);
  }
  // Gives the names in the order of the collection's recent list, which can differ from the order
  // of the links themselves.
  static NameList Recent(TMenuLinksOwner* AOwner) {
    const auto& recent = AOwner->Links->RecentItems();
    return LinkNames(static_cast<int>(recent.size()), [&recent](int i) { return recent[i]; });
  }
  TObjectPtr<TBarTestForm> form;
  TdxBarManager* manager = nullptr;
  std::unique_ptr<TMenuLinksOwner> first, second;
};

TEST_F(dxBarLinkMovesTest, ALinkMovedToAnotherCollectionLeavesTheOldListsAndJoinsTheNewRecentList) {
  TdxBarItemLink* a = Add(first.get(), L"A");
  Add(first.get(), L"B");
  Add(second.get(), L"C");
  // The link itself moves; no copy is made. It has to leave the recent and visible lists of the
  // old collection and goes to the end of the new ones, behind C at index 1. The item still counts
  // one link.
  a->SetCollection(second->Links);
  EXPECT_EQ(a->Owner(), second->Links);
  EXPECT_EQ(Recent(first.get()), NameList{L"B"});
  EXPECT_EQ(Recent(second.get()), (NameList{L"C", L"A"}));
  EXPECT_EQ(first->Links->VisibleItemCount(), 1);
  EXPECT_EQ(second->Links->VisibleIndexOf(a), 1);
  EXPECT_EQ(a->Item()->LinkCount(), 1);
}

TEST_F(dxBarLinkMovesTest, LoadedRecentPositionsAndUseCountsAreApplied) {
  TdxBarItemLink* a = Add(first.get(), L"A");
  TdxBarItemLink* b = Add(first.get(), L"B");
  TdxBarItemLink* c = Add(first.get(), L"C");
  TdxBarItemLink* hidden = Add(first.get(), L"D");
  hidden->SetVisible(false);
  // The arguments are the recent flag, the use count and the position in the recent list. C gets
  // count 9 and position 0, A gets count 4 and position 2. They are set out of order on purpose,
  // as the position has to decide, not the sequence of the calls.
  c->SetLoadedUsage(true, 9, 0);
  a->SetLoadedUsage(true, 4, 2);
  b->SetMostRecentlyUsed(false);
  first->Links->ApplyLoadedUsageState(false);
  EXPECT_EQ(c->UseCount(), 9);
  EXPECT_EQ(a->UseCount(), 4);
  // The loaded position is used up by applying it. Back at -1, it cannot move the link again
  // later.
  EXPECT_EQ(c->LoadedRecentIndex(), -1);
  // C read at the front and A third, then the links a menu can show are
  // put before the hidden one, keeping their order.
  EXPECT_EQ(Recent(first.get()), (NameList{L"C", L"A", L"B", L"D"}));
}

// The user's caption and the name the layout reader keeps of the link before are held
// together but set and cleared each on its own.
TEST_F(dxBarLinkMovesTest, ALinksTextsAreSetAndClearedEachOnItsOwn) {
  TdxBarItemLink* a = Add(first.get(), L"A");
  // The item's caption differs from the user's texts, so it is plain whether the link shows its
  // own caption or falls back to the item's.
  a->Item()->SetCaption(L"Item");
  EXPECT_TRUE(a->UserCaption().empty());
  EXPECT_TRUE(a->PrevItemName().empty());
  a->SetPrevItemName(L"B");
  a->SetUserCaption(L"Mine");
  // Clearing one text while the other is set must not take both away. The next check finds the
  // caption still there, and further down the reverse is tried: the caption is dropped and the
  // name stays.
  a->SetPrevItemName(L"");
  EXPECT_EQ(a->Caption(), L"Mine");
  EXPECT_TRUE(a->PrevItemName().empty());
  a->SetPrevItemName(L"C");
  a->SetUserDefine({});
  EXPECT_EQ(a->Caption(), L"Item");
  EXPECT_TRUE(a->UserCaption().empty());
  EXPECT_EQ(a->PrevItemName(), L"C");
  // Giving a caption again after the override was dropped has to work as it did the first time,
  // without the earlier clearing leaving the link stuck on the item's caption.
  a->SetUserCaption(L"Again");
  EXPECT_EQ(a->Caption(), L"Again");
  // A link without a caption of its own assigned over it takes the item's again.
  TdxBarItemLink* plain = Add(first.get(), L"P");
  a->Assign(plain);
  EXPECT_TRUE(a->UserCaption().empty());
}

TEST_F(dxBarLinkMovesTest, DistributedThroughTheOrdinarySetterMarksAPrimaryLink) {
  TdxBarItemLink* a = Add(first.get(), L"A");
  // It is the call that marks the link as primary, not the value: passing false does so as well.
  // The other setter changes Distributed too but takes the mark away again.
  a->SetDistributed(false);
  EXPECT_TRUE(a->IsPrimaryForDistribution());
  a->SetDistributedWithoutPrimaryList(true);
  EXPECT_TRUE(a->Distributed());
  EXPECT_FALSE(a->IsPrimaryForDistribution());
  a->SetDistributed(false);
  EXPECT_EQ(first->Links->PrimaryForDistributionCount(), 1);
  // A freed link has to leave the list of primary links, which would otherwise keep a pointer to
  // it.
  TObject::Free(a);
  EXPECT_EQ(first->Links->PrimaryForDistributionCount(), 0);
}

TEST_F(dxBarLinkMovesTest, AssignedLinksCopyTheSourcesSettings) {
  TdxBarItemLink* a = Add(first.get(), L"A");
  Add(first.get(), L"B")->SetBeginGroup(true);
  a->SetUserCaption(L"Mine");
  a->SetUserWidth(44);
  a->SetViewLevels({ivlSmallIcon});
  a->SetData(12);
  // Assigning makes new links to the same items, so each item now counts two links. The settings
  // belong to the links and are copied with their override flags, here exactly caption and width.
  second->Links->Assign(first->Links);
  ASSERT_EQ(second->Links->Count(), 2);
  TdxBarItemLink* copy = second->Links->Items(0);
  EXPECT_EQ(copy->Item(), a->Item());
  EXPECT_EQ(copy->Caption(), L"Mine");
  EXPECT_EQ(copy->Width(), 44);
  EXPECT_EQ(copy->UserDefine(), (TdxBarUserDefines{udCaption, udWidth}));
  EXPECT_EQ(copy->ViewLevels(), TdxBarItemViewLevels{ivlSmallIcon});
  EXPECT_EQ(copy->Data(), 12);
  EXPECT_TRUE(second->Links->Items(1)->BeginGroup());
  EXPECT_EQ(a->Item()->LinkCount(), 2);
  // Filled from a link without item, a link loses its item but stays.
  TdxBarItemLink* empty = second->Links->Add();
  // The count of the item goes from 2 back to 1, because the copy lets go of it properly. The link
  // keeps its place at index 0, although it now shows nothing.
  copy->Assign(empty);
  EXPECT_EQ(second->Links->IndexOf(copy), 0);
  EXPECT_EQ(copy->Item(), nullptr);
  EXPECT_EQ(a->Item()->LinkCount(), 1);
  // A merge records its toolbar; a copy made outside a merge does not.
  TdxBar* bar = manager->AddToolBar();
  TMenuLinksOwner merged(manager), copied(manager);
  merged.Links->Merge(first->Links, bar);
  ASSERT_EQ(merged.Links->Count(), 2);
  EXPECT_EQ(merged.Links->Items(0)->CreatedFromMergingWith(), bar);
  copied.Links->Assign(merged.Links);
  ASSERT_EQ(copied.Links->Count(), 2);
  EXPECT_EQ(copied.Links->Items(0)->CreatedFromMergingWith(), nullptr);
  // Unmerge removes the links that carry this toolbar as their origin. The copies carry none, so
  // both remain.
  copied.Links->Unmerge(bar);
  EXPECT_EQ(copied.Links->Count(), 2) << "nothing of the copy goes with the merge";
}

// ---------------------------------------------------------------------------
// Design-time selection without a designer (the program's case)
// ---------------------------------------------------------------------------

// Answers what the selection code asks; every other question keeps the
// controller's neutral answer.
class TSelectionDesignController : public IdxBarDesignController {
 public:
  TdxBarItemLink* CustomizingItemLink() override { return Customizing; }
  IdxBarSelectableItem* LastSelectedItem() override { return LastSelected; }
  void DropSelection(IdxBarSelectableItem* AItem) override {
    // Clears the selection only if the dropped object is the one selected. The freeing of some
    // other link must not disturb it.
    if (LastSelected == AItem) LastSelected = nullptr;
  }
  void SynchronizeLastSelectedItem() override { ++Synchronized; }
  TdxBarItemLink* DesignSelectedLink(TdxBarManager*) override { return DesignSelected; }
  TdxBarItemLink* Customizing = nullptr;
  IdxBarSelectableItem* LastSelected = nullptr;
  TdxBarItemLink* DesignSelected = nullptr;
  int Synchronized = 0;
};

// Puts the controller into the slot for the scope.
class TControllerScope {
 public:
  // The old controller is saved before the body puts in the new one, and the destructor restores
  // it even when a failed ASSERT leaves the test early. The slot does not own the controller, so
  // the controller has to outlive the scope.
  explicit TControllerScope(IdxBarDesignController* AController) : FSaved(dxBarDesignControllerSlot()) {
    dxBarDesignControllerSlot() = AController;
  }
  ~TControllerScope() { dxBarDesignControllerSlot() = FSaved; }

 private:
  IdxBarDesignController* FSaved;
};

TEST_F(dxBarLinkMovesTest, CustomizationActionsCopyTheCustomizingLinksSettings) {
  TdxBarItemLink* a = Add(first.get(), L"A");
  TdxBarItemLink* model = Add(second.get(), L"M");
  model->SetPosition(ipContinuesRow);
  model->SetVisible(false);
  model->SetUserPaintStyle(psCaption);
  TSelectionDesignController controller;
  // The customizing link is the model: an action run on another link copies the matching setting
  // from it. Its position, visibility and paint style were therefore all set to something other
  // than a new link's.
  controller.Customizing = model;
  {
    TControllerScope scope(&controller);
    for (TdxBarCustomizationAction action : {caChangePosition, caChangeVisible, caChangeButtonPaintStyle})
      a->Item()->RunCustomizationAction(action);  // one link: the item hands the action to it
    EXPECT_EQ(a->Position(), ipContinuesRow);
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(a->PaintStyle(), psCaption);
    // Reset drops what the user had overridden. The paint style copied a moment ago was such an
    // override, so the set of flags is empty afterwards.
    a->RunCustomizationAction(caReset);
    EXPECT_EQ(a->UserDefine(), TdxBarUserDefines{});
    controller.LastSelected = model;
    // Freed while the controller is still in its slot, because the link reports its end there. The
    // controller must not keep a pointer to it as the last selected object.
    TObject::Free(model);
    EXPECT_EQ(controller.LastSelected, nullptr) << "a freed link leaves the selection";
  }

  EXPECT_EQ(a->Item()->SupportedCustomizationActions(),
            (TdxBarCustomizationActions{caReset, caDeleteLink, caChangeCaption, caChangeBeginGroup,
                                        caChangeButtonPaintStyle}));
  EXPECT_EQ(a->SupportedCustomizationActions(), a->Item()->SupportedCustomizationActions());
  EXPECT_EQ(a->DesignSelectionState(), ssUnselected);
  // Deleting an item that has links from the designer drops its links only.
  TdxBarItem* item = a->Item();
  IdxBarSelectableItem* reference = item;
  EXPECT_TRUE(item->MayBeDeleted(false));
  // The reference is passed so that the call can empty it when the object behind it goes. With
  // false and a link present, only the link is removed; the second call, with true, frees the item
  // and sets the reference to null.
  item->DeleteFromDesigner(reference, false);
  EXPECT_EQ(item->LinkCount(), 0);
  EXPECT_EQ(first->Links->Count(), 0);
  item->DeleteFromDesigner(reference, true);
  EXPECT_EQ(reference, nullptr);
  // The item pointer is no longer valid here, so the item is looked up by name to show that the
  // manager has dropped it.
  EXPECT_EQ(manager->GetItemByName(L"A"), nullptr);
}

// ---------------------------------------------------------------------------
// Design-time selection with a designer: items and links answer for
// themselves, not with a bar component's defaults
// ---------------------------------------------------------------------------

class TDesignForm : public TBarTestForm {
 public:
  TDesignForm() : TBarTestForm(nullptr) {}
  using TComponent::SetDesigning;
};

// Reports the status it was given per object and records what it is asked
// to select.
struct TStatusDesigner : IdxBarDesigner {
  std::map<TPersistent*, TdxBarSelectionStatus> Status;
  std::vector<std::pair<TPersistent*, TdxBarSelectionOperation>> Selected;
  bool AllowDelete = true;
  bool CanDeleteComponent(TComponent*) override { return AllowDelete; }
  TdxBarSelectionStatus GetSelectionStatus(TPersistent* AObject) override {
    // Looked up with find, so that asking about an unknown object does not add it to the map. An
    // object without an entry counts as not selected.
    const auto it = Status.find(AObject);
    return it == Status.end() ? ssUnselected : it->second;
  }
  void SelectObject(TPersistent* AObject, TdxBarSelectionOperation AOperation) override {
    Selected.emplace_back(AObject, AOperation);
  }
  String UniqueName(const String& ABaseName) override { return ABaseName; }
  void ShowDefaultEventHandler(TComponent*) override {}
  std::vector<std::pair<TPersistent*, TdxBarSelectionOperation>> Take() { return std::exchange(Selected, {}); }
};

// The lookup is a plain function pointer and cannot carry the fixture with it, so the current
// designer is passed through this variable. SetUp sets it and TearDown clears it.
TStatusDesigner* gStatusDesigner = nullptr;
IdxBarDesigner* StatusDesigner(TdxBarManager*) { return gStatusDesigner; }

// A menu that a component of the form owns, so that a link's parent can be selected.
class TOwnedMenu : public TMenuLinksOwner {
 public:
  TOwnedMenu(TdxBarManager* AManager, TComponent* AInstance) : TMenuLinksOwner(AManager), Instance(AInstance) {}
  TComponent* GetInstance() override { return Instance; }
  TComponent* Instance;
};

using Selections = std::vector<std::pair<TPersistent*, TdxBarSelectionOperation>>;

// A designed form whose menu shows A, B, A again and a link without item;
// every link with an item has a selectable control.
class dxBarItemSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.reset(Make<TDesignForm>());
    manager = Make<TdxBarManager>(form.get());
    menuOwner = Make<TComponent>(form.get());
    form->SetDesigning(true);
    // The designer lookup and the controller slot are shared by the whole program. The old values
    // are kept, and TearDown puts them back so that later tests do not meet the designer of this
    // one.
    savedLookup = dxBarDesignerLookup();
    gStatusDesigner = &designer;
    dxBarDesignerLookup() = &StatusDesigner;
    savedController = dxBarDesignControllerSlot();
    dxBarDesignControllerSlot() = &controller;
    dxBarAddItemClassToRegistry(TdxBarButton::StaticClass(), TTestItemControl::StaticClass());
    menu = std::make_unique<TOwnedMenu>(manager, menuOwner);
    a = manager->AddButton();
    b = manager->AddButton();
    a1 = menu->Links->Add(a);
    bLink = menu->Links->Add(b);
    a2 = menu->Links->Add(a);
    // A link without item, at the end. It can never be selected as an item, so every walk through
    // the links has to step over it, and it gets no control below.
    menu->Links->Add();
    menu->Links->CreateBarControl();
    for (TdxBarItemLink* link : {a1, bLink, a2}) link->CreateControl();
  }
  void TearDown() override {
    // The links are freed while the controller and the designer are still in place, as they report
    // to them on the way out. Only then are the global slots restored and design mode ended.
    menu.reset();
    dxBarRemoveItemClassFromRegistry(TdxBarButton::StaticClass());
    dxBarDesignControllerSlot() = savedController;
    dxBarDesignerLookup() = savedLookup;
    gStatusDesigner = nullptr;
    form->SetDesigning(false);
  }
  TObjectPtr<TDesignForm> form;
  TdxBarManager* manager = nullptr;
  TComponent* menuOwner = nullptr;
  std::unique_ptr<TOwnedMenu> menu;
  TStatusDesigner designer;
  TSelectionDesignController controller;
  TdxBarDesignerLookup savedLookup = nullptr;
  IdxBarDesignController* savedController = nullptr;
  TdxBarButton *a = nullptr, *b = nullptr;
  TdxBarItemLink *a1 = nullptr, *bLink = nullptr, *a2 = nullptr;
};

TEST_F(dxBarItemSelectionTest, AnItemAnswersThroughItsDesignSelectedLink) {
  EXPECT_EQ(a->DesignSelectedLink(), a1) << "nothing selected: the first link";
  controller.DesignSelected = bLink;
  EXPECT_EQ(a->DesignSelectedLink(), a1) << "another item's link does not count";
  controller.DesignSelected = a2;
  EXPECT_EQ(a->DesignSelectedLink(), a2);

  // The walk from A's selected link wraps past the link without item and
  // past A's own first link to the next other item.
  EXPECT_EQ(a2->FollowingSelectable(), a1);
  EXPECT_EQ(bLink->FollowingSelectable(), a2);
  // A's selected link is a2, last but one in the menu. The walk passes the link without item,
  // wraps to a1, which is A again, and reaches B. From B it goes on to a2 and so to A. The walk
  // over links above does stop at a1, since there it is another link that counts.
  EXPECT_EQ(a->FollowingSelectable(), b);
  EXPECT_EQ(b->FollowingSelectable(), a);
  EXPECT_EQ(a->SelectableParentObject(), menuOwner);
  // An item has several parts when it has more than one link: A is shown twice, B once.
  EXPECT_TRUE(a->HasMultipleParts());
  EXPECT_FALSE(b->HasMultipleParts());

  EXPECT_TRUE(a->SelectParentInDesigner());
  EXPECT_EQ(designer.Take(), (Selections{{menuOwner, soExclusive}}));
  // An item without any link has no place in a menu. It therefore has no parent to select and no
  // neighbour, and the designer must not be asked for anything.
  TdxBarButton* unplaced = manager->AddButton();
  EXPECT_FALSE(unplaced->SelectParentInDesigner());
  EXPECT_EQ(unplaced->SelectableParentObject(), nullptr);
  EXPECT_EQ(unplaced->FollowingSelectable(), nullptr);
  EXPECT_TRUE(designer.Take().empty());

  TdxObjectList masters;
  a->CollectMasterObjects(&masters);
  ASSERT_EQ(masters.Count(), 1);
  EXPECT_EQ(masters.First(), form.get()) << "the manager's owner";
  masters.Clear();
  // For a link the masters are the component that owns its menu, followed by its item. For the
  // item itself it was only the owner of the manager.
  a2->CollectMasterObjects(&masters);
  ASSERT_EQ(masters.Count(), 2);
  EXPECT_EQ(masters.First(), menuOwner);
  EXPECT_EQ(masters.Last(), a);

  a->SelectionStateChanged();
  a2->SelectionStateChanged();
  EXPECT_EQ(controller.Synchronized, 2) << "a link hands the change to its item";
}

TEST_F(dxBarItemSelectionTest, ALinkCountsAsSelectedWithItsItemAndSelectsTheItem) {
  designer.Status[a1] = ssActiveSelected;
  designer.Status[a] = ssInactiveSelected;
  // Only the active status counts as selected. The link a1 has it itself, while A is merely
  // inactively selected, so neither A nor its other link a2 counts. Once A becomes active, a2
  // counts too, although the designer has no entry for it.
  EXPECT_TRUE(a1->IsDesignSelected());
  EXPECT_FALSE(a2->IsDesignSelected());
  EXPECT_FALSE(a->IsDesignSelected());
  EXPECT_EQ(a->DesignSelectionState(), ssInactiveSelected);
  EXPECT_EQ(a1->DesignSelectionState(), ssActiveSelected);
  designer.Status[a] = ssActiveSelected;
  EXPECT_TRUE(a2->IsDesignSelected()) << "its item is selected";

  // Selecting a link selects its item instead. When excluding, both may be in the selection, so
  // the link is taken out first and then the item.
  a2->SelectInDesigner(soAdd);
  EXPECT_EQ(designer.Take(), (Selections{{a, soAdd}}));
  a2->SelectInDesigner(soExclude);
  EXPECT_EQ(designer.Take(), (Selections{{a2, soExclude}, {a, soExclude}}));
  a->SelectInDesigner(soExclusive);
  EXPECT_EQ(designer.Take(), (Selections{{a, soExclusive}}));

  EXPECT_TRUE(a2->SelectParentInDesigner());
  EXPECT_EQ(designer.Take(), (Selections{{menuOwner, soExclusive}}));
  EXPECT_EQ(manager->SelectedItem(), nullptr);
}

TEST_F(dxBarItemSelectionTest, DesignModeActionsAndDeletion) {
  TdxBarItem* separator = manager->AddItem(TdxBarSeparator::StaticClass());
  const TdxBarCustomizationActions linkActions{
      caReset,          caDelete,           caDeleteItem,        caDeleteLink,       caChangeCaption,   caChangePosition,
      caChangeViewLevels, caChangeDistributed, caChangeBeginGroup, caChangeVisible, caChangeRecentList};
  const TdxBarCustomizationActions buttonExtras{caChangeButtonPaintStyle, caChangeButtonGroup};
  // With no customizing link there is no model to copy settings from, so the actions that work on
  // links are left out and only deletion and the button's own extras remain.
  EXPECT_EQ(a->SupportedCustomizationActions(), TdxBarCustomizationActions{caDelete} + buttonExtras);
  EXPECT_EQ(separator->SupportedCustomizationActions(), TdxBarCustomizationActions{caDelete});
  TdxBarItemLink* model = menu->Links->Add(b);
  model->SetPosition(ipContinuesRow);
  controller.Customizing = model;
  EXPECT_EQ(a->SupportedCustomizationActions(), linkActions + buttonExtras);
  // A separator offers everything a link allows except the recent list, and it has none of the
  // button extras.
  EXPECT_EQ(separator->SupportedCustomizationActions(), linkActions - caChangeRecentList);
  EXPECT_EQ(a1->SupportedCustomizationActions(), a->SupportedCustomizationActions());

  // An item hands an action to its only link, unless that link is the
  // design controller's last selected object; with two links, to none.
  TdxBarButton* single = manager->AddButton();
  TdxBarItemLink* only = menu->Links->Add(single);
  controller.LastSelected = only;
  // The only link is also the last selected object, so the item does not pass the action on and
  // the position stays as it was. With the selection cleared, the same call reaches the link and
  // copies the model's position.
  single->RunCustomizationAction(caChangePosition);
  EXPECT_EQ(only->Position(), ipBeginsNewRow);
  controller.LastSelected = nullptr;
  single->RunCustomizationAction(caChangePosition);
  EXPECT_EQ(only->Position(), ipContinuesRow);
  a->RunCustomizationAction(caChangePosition);
  EXPECT_EQ(a1->Position(), ipBeginsNewRow);
  EXPECT_EQ(a2->Position(), ipBeginsNewRow);

  // The designer decides deletion of the component, not of its placements.
  designer.AllowDelete = false;
  EXPECT_TRUE(a->MayBeDeleted(false));
  EXPECT_FALSE(a->MayBeDeleted(true));
  // A link is not a component, so the designer's refusal does not apply to it. For the item the
  // answer depends on what would go: its links may be removed, the item itself may not.
  EXPECT_TRUE(a1->MayBeDeleted(true));
  IdxBarSelectableItem* reference = a;
  a->DeleteFromDesigner(reference, false);
  EXPECT_EQ(a->LinkCount(), 0);
  // Only the links went and the item still exists, so the reference stays set. It is emptied
  // further down, once the designer allows the item itself to be deleted.
  EXPECT_EQ(reference, a);
  EXPECT_FALSE(a->MayBeDeleted(false)) << "without links the component itself would go";
  a->DeleteFromDesigner(reference, true);
  EXPECT_EQ(manager->Items(0), a) << "refused: the item stays";
  designer.AllowDelete = true;
  a->DeleteFromDesigner(reference, true);
  EXPECT_EQ(reference, nullptr);
  // Four items were made: A, B, the separator and the single button. Only A is gone.
  EXPECT_EQ(manager->ItemCount(), 3);
}

TEST_F(dxBarItemSelectionTest, InDesignModeAClickRunsNoAction) {
  TActionRecorder recorder;
  auto* action = Make<TAction>(form.get());
  action->OnExecute = TNotifyEvent::Bind<&TActionRecorder::Execute>(&recorder);
  a->SetAction(action);
  // In design mode a click must not set off the program's commands. The handler taken from the
  // action does not count as the item's own, so nothing runs at all.
  a->Click();
  EXPECT_EQ(recorder.Executed, 0);
  a->OnClick = TNotifyEvent::Bind<&TActionRecorder::ItemClick>(&recorder);
  a->Click();
  EXPECT_EQ(recorder.ItemClicks, 1) << "a handler of the item's own still runs";
  form->SetDesigning(false);
  // The action's handler is put back so that the click goes to the action again. The count of 1
  // comes from this click alone, since the one in design mode added nothing.
  a->OnClick = action->OnExecute;
  a->Click();
  EXPECT_EQ(recorder.Executed, 1);
}

}  // namespace
