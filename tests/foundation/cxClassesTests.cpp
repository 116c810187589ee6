/*
 * Checks the runtime helpers that components lean on: translated resource text, event lists that
 * change while being called, class registries, links that go null when their object is freed, free
 * notifications, unique component names and thread hooks. Much of it is about timing, so handlers
 * and destructors here remove, free or link objects in the middle of the call under test and
 * record what they saw. Several tests share process-wide state: the translation mode and lists,
 * the object link controller and the streaming class registry. Each test that changes such state
 * has to put it back, because others begin by asserting the untouched state, such as mode 2 or a
 * null controller.
 */
#include "platform/WinApi.h"
#include "foundation/cxClasses.h"

#include "foundation/cxContainerPopup.h"
#include "foundation/cxControls.h"
#include "foundation/cxGeometry.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/cxStyles.h"
#include "platform/core/Components.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/core/StringLists.h"

#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Text lookup
// ---------------------------------------------------------------------------

namespace {

// 60800 and 60801 are in tests/foundation/dxCoreTests.rc; 60820 is not.
RESOURCESTRING(sLookupTable, 60800, L"compiled default")
RESOURCESTRING(sLookupChinese, 60801, L"unused")
RESOURCESTRING(sLookupMissing, 60820, L"Only compiled")

// Installs translation lists for one test and always resets them.
class cxLookUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both lists start empty and the mode is not touched, so a test has to choose the mode itself
    // before a translation can be found.
    cxTranslationSourceList = Make<TStringList>();
    cxTranslationTargetList = Make<TStringList>();
  }
  // The reset also returns the mode to 2, which the test without translations asserts before it
  // looks anything up.
  void TearDown() override { cxResetTranslationLists(); }
};

}  // namespace

TEST(cxLookUpDefault, WithoutTranslationTheCompiledTextIsReturned) {
  ASSERT_EQ(cxTranslationMode, 2);
  // The string table wins over the text in the record: 60800 yields the table's text and not
  // "compiled default". Only an id the table lacks, such as 60820, falls back to the compiled
  // text.
  EXPECT_EQ(cxLookUpResourceString(&sLookupTable), L"Text from the table");
  EXPECT_EQ(cxLookUpResourceString(&sLookupChinese), L"岚泽家具");
  EXPECT_EQ(cxLookUpResourceString(&sLookupMissing), L"Only compiled");
  EXPECT_EQ(cxFindTranslatedIndex(&sLookupTable), -1);
}

TEST_F(cxLookUp, ModesSearchByTextByAddressOrNotAtAll) {
  // One entry serves both search modes. Its text is that of sLookupTable, while its object slot
  // holds the address of sLookupMissing, so the record that comes back translated shows which key
  // the mode used. The pointer is no real TObject, so the list must not own or dereference its
  // objects.
  cxTranslationSourceList->AddObject(L"Text from the table",
                                     reinterpret_cast<TObject*>(const_cast<TResStringRec*>(&sLookupMissing)));
  cxTranslationTargetList->Add(L"Translated");

  cxTranslationMode = 0;  // by compiled text
  // The text that matches is the one loaded from the string table, not the default compiled into
  // the record.
  EXPECT_EQ(cxLookUpResourceString(&sLookupTable), L"Translated");
  EXPECT_EQ(cxLookUpResourceString(&sLookupMissing), L"Only compiled");
  cxTranslationMode = 1;  // by record address
  EXPECT_EQ(cxLookUpResourceString(&sLookupTable), L"Text from the table");
  EXPECT_EQ(cxLookUpResourceString(&sLookupMissing), L"Translated");
  // A mode that is neither 0 nor 1 searches nothing, even though the record's address is still in
  // the source list.
  cxTranslationMode = 7;
  EXPECT_EQ(cxLookUpResourceString(&sLookupMissing), L"Only compiled");

  // A target list without the index has no translation for it.
  cxTranslationMode = 0;
  cxTranslationTargetList->Clear();
  // The index comes from the source list alone, so 0 is still found with the targets gone. The
  // lookup must therefore cope with an index past the end of the target list and return the
  // untranslated text.
  EXPECT_EQ(cxFindTranslatedIndex(&sLookupTable), 0);
  EXPECT_EQ(cxLookUpResourceString(&sLookupTable), L"Text from the table");

  // TearDown resets once more after this, so a reset has to accept lists that are already null.
  cxResetTranslationLists();
  EXPECT_EQ(cxTranslationMode, 2);
  EXPECT_EQ(cxTranslationSourceList, nullptr);
  EXPECT_EQ(cxTranslationTargetList, nullptr);
}

// ---------------------------------------------------------------------------
// TcxEventHandlerCollection
// ---------------------------------------------------------------------------

namespace {

struct EventFixture;

// A listener that reports to its fixture by id. The fixture pointer is not owned and has to stay
// valid while the handler can be called.
class Handler : public TObject {
 public:
  int Id = 0;
  EventFixture* Fixture = nullptr;
  void Handle(TObject* Sender, const void* AEventArgs);
  // Builds a new value each time. Remove still finds the entry added earlier, because handlers
  // compare by object and method and not by instance.
  TcxEventHandler Event() { return TcxEventHandler::Bind<&Handler::Handle>(this); }
};

// Handlers 0 to 3 are registered at the start and the later ones are left for cases that add. The
// handlers keep the fixture's address, so a fixture must not be copied or moved once it is built.
struct EventFixture {
  Owned<TcxEventHandlerCollection> Events{Make<TcxEventHandlerCollection>()};
  Handler Handlers[6];
  std::vector<int> Log;
  std::map<int, std::function<void()>> Actions;  // run once, by handler id
  EventFixture() {
    for (int i = 0; i < 6; ++i) {
      Handlers[i].Id = i;
      Handlers[i].Fixture = this;
    }
    for (int i = 0; i < 4; ++i) Events->Add(Handlers[i].Event());
  }
  // Clears the log first, so the result shows one round only, nested calls included. The log lives
  // in the fixture and not in the collection, so it can still be returned after a handler has
  // freed the collection.
  std::vector<int> Call() {
    Log.clear();
    Events->CallEvents(nullptr, nullptr);
    return Log;
  }
};

void Handler::Handle(TObject*, const void*) {
  // Logged before the action runs, so a handler that removes itself still shows up in the round in
  // which it did so.
  Fixture->Log.push_back(Id);
  auto it = Fixture->Actions.find(Id);
  if (it == Fixture->Actions.end()) return;
  // The action is taken out of the map before it runs. It may call the events again and reach this
  // same handler, which would recurse without end if the entry were still there, and it may also
  // add entries to the map.
  auto action = std::move(it->second);
  Fixture->Actions.erase(it);
  action();
}

}  // namespace

// The rules checked: a handler removed before its turn is not called, one added during a call
// waits for the next call, and the others run exactly once per call.
TEST(cxEventHandlers, HandlersChangingTheCollectionDuringACallNeitherSkipNorRepeatAnyone) {
  using V = std::vector<int>;
  struct Case {
    const char* name;
    std::function<void(EventFixture&)> action;  // run by handler 1
    // "during" is the log of the call in which handler 1 acts; "after" is the log of the next
    // call, when no action is left and only the lasting change shows.
    V during, after;
  };
  const Case cases[] = {
      {"removes itself", [](EventFixture& f) { f.Events->Remove(f.Handlers[1].Event()); }, {0, 1, 2, 3}, {0, 2, 3}},
      {"removes the next", [](EventFixture& f) { f.Events->Remove(f.Handlers[2].Event()); }, {0, 1, 3}, {0, 1, 3}},
      {"removes an earlier one",
       [](EventFixture& f) { f.Events->Remove(f.Handlers[0].Event()); }, {0, 1, 2, 3}, {1, 2, 3}},
      {"removes itself and the last",
       [](EventFixture& f) {
         // A plain index loop would go wrong here: removing 1 moves 2 down into the place just
         // handled, and removing 3 shortens the list. 2 must still run and 3 must not.
         f.Events->Remove(f.Handlers[1].Event());
         f.Events->Remove(f.Handlers[3].Event());
       },
       {0, 1, 2}, {0, 2}},
      {"removes everyone",
       [](EventFixture& f) {
         for (int i = 0; i < 4; ++i) f.Events->Remove(f.Handlers[i].Event());
       },
       {0, 1}, {}},
      {"adds one", [](EventFixture& f) { f.Events->Add(f.Handlers[4].Event()); }, {0, 1, 2, 3}, {0, 1, 2, 3, 4}},
      {"adds one twice and an existing one",
       [](EventFixture& f) {
         // Adding a handler that is already present changes nothing: 4 is later called once, and 0
         // keeps its place at the front.
         f.Events->Add(f.Handlers[4].Event());
         f.Events->Add(f.Handlers[4].Event());
         f.Events->Add(f.Handlers[0].Event());
       },
       {0, 1, 2, 3}, {0, 1, 2, 3, 4}},
      {"calls again and removes 2 inside",
       [](EventFixture& f) {
         // The log reads as follows: the outer call runs 0 and 1, then 1 starts the inner call.
         // There 0 removes 2, 1 has no action left, and 3 runs. Back in the outer call 2 is gone
         // as well, so only 3 remains, giving 0, 1, 0, 1, 3, 3. A removal in a nested call must
         // therefore reach the call around it.
         f.Actions[0] = [&f] { f.Events->Remove(f.Handlers[2].Event()); };
         f.Events->CallEvents(nullptr, nullptr);
       },
       {0, 1, 0, 1, 3, 3}, {0, 1, 3}},
      {"frees the collection", [](EventFixture& f) { f.Events.reset(); }, {0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventFixture f;
    f.Actions[1] = [&f, &c] { c.action(f); };
    EXPECT_EQ(f.Call(), c.during);
    // The case that frees the collection leaves the pointer null, so there is no second round and
    // its "after" list is not compared.
    if (f.Events) {
      EXPECT_EQ(f.Call(), c.after);
    }
  }
}

TEST(cxEventHandlers, SenderAndArgumentsReachEveryHandler) {
  struct Receiver : TObject {
    std::vector<std::pair<TObject*, const void*>> Got;
    void Handle(TObject* Sender, const void* AArgs) { Got.push_back({Sender, AArgs}); }
  } a, b;
  Owned<TcxEventHandlerCollection> events(Make<TcxEventHandlerCollection>());
  events->Add(TcxEventHandler::Bind<&Receiver::Handle>(&a));
  events->Add(TcxEventHandler::Bind<&Receiver::Handle>(&b));
  events->Add(TcxEventHandler());  // unassigned: ignored
  EXPECT_EQ(events->Count(), 2);
  const int args = 5;
  // Receiver a is both the sender and a listener. Both arguments are compared as pointers, so they
  // have to arrive unchanged and not as copies.
  events->CallEvents(&a, &args);
  ASSERT_EQ(b.Got.size(), 1u);
  EXPECT_EQ(b.Got[0].first, &a);
  EXPECT_EQ(b.Got[0].second, &args);
  events->Remove(TcxEventHandler::Bind<&Receiver::Handle>(&a));
  events->CallEvents(nullptr, nullptr);
  EXPECT_EQ(a.Got.size(), 1u);
  EXPECT_EQ(b.Got.size(), 2u);
}

// ---------------------------------------------------------------------------
// Registries
// ---------------------------------------------------------------------------

namespace {

// The test classes form a small tree: the button derives from the window control, which derives
// from the control, and the graphic control is a second branch under the control. The two helpers
// stand outside it and serve as the registered answers.
class TcxTestControl : public TObject {
  DECLARE_CLASS(TcxTestControl, TObject)
};
class TcxTestWinControl : public TcxTestControl {
  DECLARE_CLASS(TcxTestWinControl, TcxTestControl)
};
class TcxTestButton : public TcxTestWinControl {
  DECLARE_CLASS(TcxTestButton, TcxTestWinControl)
};
class TcxTestGraphicControl : public TcxTestControl {
  DECLARE_CLASS(TcxTestGraphicControl, TcxTestControl)
};
class TcxTestHelperA : public TObject {
  DECLARE_CLASS(TcxTestHelperA, TObject)
};
class TcxTestHelperB : public TObject {
  DECLARE_CLASS(TcxTestHelperB, TObject)
};

IMPLEMENT_CLASS(TcxTestControl, TObject, (ConstructPlain<TcxTestControl>))
IMPLEMENT_CLASS(TcxTestWinControl, TcxTestControl, (ConstructPlain<TcxTestWinControl>))
IMPLEMENT_CLASS(TcxTestButton, TcxTestWinControl, (ConstructPlain<TcxTestButton>))
IMPLEMENT_CLASS(TcxTestGraphicControl, TcxTestControl, (ConstructPlain<TcxTestGraphicControl>))
IMPLEMENT_CLASS(TcxTestHelperA, TObject, (ConstructPlain<TcxTestHelperA>))
IMPLEMENT_CLASS(TcxTestHelperB, TObject, (ConstructPlain<TcxTestHelperB>))

}  // namespace

TEST(cxRegisteredClassList, TheNearestRegisteredAncestorAnswersWhateverTheOrderOfRegistration) {
  const TClass control = TcxTestControl::StaticClass(), win = TcxTestWinControl::StaticClass();
  const TClass a = TcxTestHelperA::StaticClass(), b = TcxTestHelperB::StaticClass();
  for (bool ancestorFirst : {true, false}) {
    SCOPED_TRACE(ancestorFirst ? "ancestor first" : "descendant first");
    Owned<TcxRegisteredClassList> list(Make<TcxRegisteredClassList>());
    if (ancestorFirst) {
      list->Register(control, a);
      list->Register(win, b);
    } else {
      list->Register(win, b);
      list->Register(control, a);
    }
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(0)->ItemClass, control);  // ancestors before descendants
    // The button is not registered itself. Two of its ancestors are, and the window control is
    // nearer than the control, so b wins in either order of registration.
    EXPECT_EQ(list->FindClass(TcxTestButton::StaticClass()), b);
    EXPECT_EQ(list->FindClass(win), b);
    EXPECT_EQ(list->FindClass(TcxTestGraphicControl::StaticClass()), a);
    // The search goes up the class tree and never down, so a class above the registered ones finds
    // nothing.
    EXPECT_EQ(list->FindClass(TObject::StaticClass()), nullptr);

    list->Unregister(win, a);  // not that pair: stays
    EXPECT_EQ(list->Count(), 2);
    list->Unregister(win, b);
    // With the nearer entry gone, the button falls back to the answer of the next registered
    // ancestor.
    EXPECT_EQ(list->FindClass(TcxTestButton::StaticClass()), a);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
  }
}

TEST(cxRegisteredClasses, DescriptionsHintsSortingAndLookups) {
  Owned<TcxRegisteredClasses> reg(Make<TcxRegisteredClasses>());
  const TClass control = TcxTestControl::StaticClass(), win = TcxTestWinControl::StaticClass(),
               button = TcxTestButton::StaticClass(), graphic = TcxTestGraphicControl::StaticClass();
  // The text before the first bar is the description and the rest is the hint. Without a bar the
  // one text serves as both, and later bars stay in the hint, as in "B hint|more".
  reg->Register(control, L"Zeta|The last one");
  reg->Register(win, L"alpha");
  reg->Register(button, L"Beta|B hint|more");
  reg->Register(win, L"second description");  // registered already: kept as it was
  ASSERT_EQ(reg->Count(), 3);
  EXPECT_EQ(reg->Items(0), control);  // unsorted: registration order

  EXPECT_EQ(reg->GetDescriptionByClass(control), L"Zeta");
  EXPECT_EQ(reg->GetHintByClass(control), L"The last one");
  EXPECT_EQ(reg->GetDescriptionByClass(win), L"alpha");
  EXPECT_EQ(reg->GetHintByClass(win), L"alpha");
  EXPECT_EQ(reg->GetHintByClass(button), L"B hint|more");
  // A class that is not registered gives an empty description and index -1, not an exception.
  EXPECT_EQ(reg->GetDescriptionByClass(graphic), L"");
  EXPECT_EQ(reg->GetIndexByClass(graphic), -1);

  // Sorting ignores case: by character code the lower-case "alpha" would come after "Zeta".
  reg->SetSorted(true);
  EXPECT_EQ(reg->Descriptions(0), L"alpha");
  EXPECT_EQ(reg->Descriptions(1), L"Beta");
  EXPECT_EQ(reg->Descriptions(2), L"Zeta");
  // While sorting is on, a new entry goes straight to its place: "Gamma" lands between "Beta" and
  // "Zeta", at index 2.
  reg->Register(graphic, L"Gamma");
  EXPECT_EQ(reg->GetIndexByClass(graphic), 2);
  EXPECT_EQ(reg->Hints(1), L"B hint|more");
  // Four classes are registered now, so 3 is the last valid index and 4 the first that throws.
  EXPECT_THROW(reg->Items(4), EListError);

  EXPECT_EQ(reg->FindByDescription(L"Beta"), button);
  // The lookups by description and by class name are case-sensitive, unlike the sort order.
  EXPECT_EQ(reg->FindByDescription(L"beta"), nullptr);
  EXPECT_EQ(reg->FindByClassName(L"TcxTestButton"), button);
  EXPECT_EQ(reg->FindByClassName(L"tcxtestbutton"), nullptr);

  reg->Unregister(win);
  EXPECT_EQ(reg->Count(), 3);
  EXPECT_EQ(reg->Descriptions(0), L"Beta");
  reg->SetSorted(false);
  // Once unregistered, the class can come back with a new description. "aardvark" would sort
  // first, so finding it at index 3 shows that unsorted entries are appended.
  reg->Register(win, L"aardvark");
  EXPECT_EQ(reg->Descriptions(3), L"aardvark");
}

TEST(cxRegisteredClasses, RegisteringForStreamingOutlivesUnregistration) {
  const TClass helper = TcxTestHelperA::StaticClass();
  // The class must be unknown to streaming beforehand, or the later checks would prove nothing
  // about the registry.
  ASSERT_EQ(GetClass(L"TcxTestHelperA"), nullptr);
  {
    Owned<TcxRegisteredClasses> reg(Make<TcxRegisteredClasses>(true));
    reg->Register(helper, L"Helper");
    EXPECT_EQ(GetClass(L"TcxTestHelperA"), helper);
    reg->Unregister(helper);
    EXPECT_EQ(reg->Count(), 0);
  }
  EXPECT_EQ(GetClass(L"TcxTestHelperA"), helper);
  // Neither Unregister nor the end of the registry removed the class from streaming, so it is done
  // by hand. Otherwise a repeated run in the same process would fail at its first assertion.
  UnRegisterClass(helper);
}

// ---------------------------------------------------------------------------
// Object links and free notifications
// ---------------------------------------------------------------------------

TEST(cxObjectLinks, LinksOfADestroyedObjectReadNullAndTheControllerGoesWithTheLastLink) {
  ASSERT_EQ(cxGetObjectLinkController(), nullptr);
  // A null object gives a null link, and a null link may be released, so callers need no checks of
  // their own.
  EXPECT_EQ(cxCreateObjectLink(nullptr), nullptr);
  cxReleaseObjectLink(nullptr);

  auto* component = Make<TcxComponent>(nullptr);
  auto* other = Make<TcxComponent>(nullptr);
  TcxObjectLink* link1 = cxCreateObjectLink(component);
  TcxObjectLink* link2 = cxCreateObjectLink(component);
  TcxObjectLink* otherLink = cxCreateObjectLink(other);
  ASSERT_NE(cxGetObjectLinkController(), nullptr);
  EXPECT_EQ(cxGetObjectLinkController()->LinkCount(), 3);
  EXPECT_EQ(link1->Ref, component);

  // Freeing the object empties both of its links and takes them out of the count, from 3 to 1. The
  // link records themselves stay valid until their holders release them.
  TObject::Free(component);
  EXPECT_EQ(link1->Ref, nullptr);
  EXPECT_EQ(link2->Ref, nullptr);
  EXPECT_EQ(otherLink->Ref, other);
  EXPECT_EQ(cxGetObjectLinkController()->LinkCount(), 1);

  // This link is already dead and no longer counted, so only the release of otherLink brings the
  // count from 1 to 0. The controller stays, because link2 has not been released yet.
  cxReleaseObjectLink(link1);
  cxReleaseObjectLink(otherLink);  // a live link leaves the controller
  EXPECT_EQ(cxGetObjectLinkController()->LinkCount(), 0);
  ASSERT_NE(cxGetObjectLinkController(), nullptr);
  cxReleaseObjectLink(link2);
  EXPECT_EQ(cxGetObjectLinkController(), nullptr);

  // Any object can be followed; its owner clears the links itself.
  TcxObjectLink* plain = cxCreateObjectLink(other);
  // The links are cleared while the object still exists, so the link already reads null before the
  // object is freed.
  cxClearObjectLinks(other);
  EXPECT_EQ(plain->Ref, nullptr);
  TObject::Free(other);
  cxReleaseObjectLink(plain);
  EXPECT_EQ(cxGetObjectLinkController(), nullptr);
}

// Links follow controls of every kind, the platform's and the library's, and
// so do the scopes code keeps across a call into user code: freed directly or
// with the form that owns them, each reads as gone.
TEST(cxObjectLinks, LinksAndScopesFollowControlsFreedAnyWay) {
  for (bool byOwner : {false, true}) {
    SCOPED_TRACE(byOwner ? "freed with their form" : "freed one by one");
    auto* form = Make<TForm>(nullptr, 0);
    auto* button = Make<TButton>(form);
    button->SetParent(form);
    auto* control = Make<TcxControl>(form);
    control->SetParent(form);
    TcxObjectLink* buttonLink = cxCreateObjectLink(button);
    TcxObjectLink* controlLink = cxCreateObjectLink(control);
    {
      // The scopes are opened before the free and asked after it, as code does around a call that
      // may destroy its own control.
      TcxObjectLinkScope buttonScope(button), controlScope(control);
      if (byOwner) {
        // The form owns both controls and frees them with itself, so they must not be freed
        // separately on this path.
        TObject::Free(form);
      } else {
        TObject::Free(button);
        TObject::Free(control);
      }
      EXPECT_FALSE(buttonScope.Alive());
      EXPECT_FALSE(controlScope.Alive());
    }
    EXPECT_EQ(buttonLink->Ref, nullptr);
    EXPECT_EQ(controlLink->Ref, nullptr);
    cxReleaseObjectLink(buttonLink);
    cxReleaseObjectLink(controlLink);
    if (!byOwner) TObject::Free(form);
  }
  EXPECT_EQ(cxGetObjectLinkController(), nullptr);
}

TEST(cxFreeNotificator, ReportsTheFreedComponentsItWatches) {
  struct Watcher : TObject {
    std::vector<TComponent*> Freed;
    void Gone(TComponent* c) { Freed.push_back(c); }
  } watcher;
  auto* notificator = Make<TcxFreeNotificator>(nullptr);
  notificator->OnFreeNotification = TcxFreeNotificationEvent::Bind<&Watcher::Gone>(&watcher);
  auto* a = Make<TComponent>(nullptr);
  auto* b = Make<TComponent>(nullptr);
  notificator->AddSender(a);
  notificator->AddSender(b);
  notificator->AddSender(nullptr);
  // b is taken off the list before it is freed, so only a may be reported. Null is accepted for
  // adding and removing alike.
  notificator->RemoveSender(b);
  notificator->RemoveSender(nullptr);
  TObject::Free(a);
  TObject::Free(b);
  ASSERT_EQ(watcher.Freed.size(), 1u);
  // a is already gone here; the recorded pointer is compared as an address and must not be
  // dereferenced.
  EXPECT_EQ(watcher.Freed[0], a);

  // Freeing the notificator first leaves the watched component safe.
  auto* c = Make<TComponent>(nullptr);
  notificator->AddSender(c);
  TObject::Free(notificator);
  TObject::Free(c);
  EXPECT_EQ(watcher.Freed.size(), 1u);
}

// The notificator and what it watches belong to one form, which tells its components
// of each one that goes: a handler that frees the form while a component of it goes
// ends the telling there (freed memory is kept filled, so a read of the form faults).
TEST(cxFreeNotificator, AHandlerThatFreesTheFormOfTheWatchedComponentEndsThere) {
  struct Watcher : TObject {
    TComponent* Form = nullptr;
    // Form is set to null before the free begins. Freeing the form also frees the other watched
    // components, and if that led back into this handler, the form would otherwise be freed twice.
    void Gone(TComponent*) { TObject::Free(std::exchange(Form, nullptr)); }
  } watcher;
  // Both helpers are declared before the form is made, so they are in force for its whole life and
  // are the last to go.
  THeapGuard guard;
  TFreedMemoryKept kept;
  auto* form = Make<TComponent>(nullptr);
  auto* notificator = Make<TcxFreeNotificator>(form);
  TComponent* watched[3];
  for (TComponent*& c : watched) {
    c = Make<TComponent>(form);
    notificator->AddSender(c);
  }
  watcher.Form = form;
  notificator->OnFreeNotification = TcxFreeNotificationEvent::Bind<&Watcher::Gone>(&watcher);
  TObjectWatch formAlive(form);
  // The middle of the three is freed, so watched components on either side of it still exist when
  // the handler frees the form. The notificator belongs to the form too and goes away during its
  // own event. Nothing is left to free afterwards.
  TObject::Free(watched[1]);
  EXPECT_FALSE(formAlive.Alive());
}

// ---------------------------------------------------------------------------
// Unique component names
// ---------------------------------------------------------------------------

namespace {

// The class name is the test data here: with the prefix "TdxBar" taken off, it leaves "ScreenTip"
// for the generated names.
class TdxBarScreenTip : public TComponent {
  DECLARE_CLASS(TdxBarScreenTip, TComponent)
  using TComponent::TComponent;
};
IMPLEMENT_CLASS(TdxBarScreenTip, TComponent, (ConstructWith<TdxBarScreenTip, TComponent>))

}  // namespace

TEST(cxUniqueNames, NamesAreBuiltFromParentBaseNameOrClassAndNumberedAgainstClashes) {
  Owned<TComponent> root(Make<TComponent>(nullptr));
  auto* repo = Make<TComponent>(root.get());
  // These names set up the clashes: "RepoScreenTip1" is taken, so numbering moves on to 2, and the
  // lower-case "reposavefile" blocks "RepoSaveFile".
  repo->SetName(L"Repo");
  (Make<TComponent>(root.get()))->SetName(L"RepoScreenTip1");
  (Make<TComponent>(root.get()))->SetName(L"reposavefile");
  auto* tip = Make<TdxBarScreenTip>(root.get());
  auto* named = Make<TdxBarScreenTip>(root.get());
  named->SetName(L"RepoFile");

  // A name is the parent's name plus the base name without spaces and punctuation, or the class
  // name without its prefix if no base is given. Names built from the class alone are numbered
  // from 1 even without a clash. Names with a base get a number only when taken: "Save-Tip!" gives
  // "RepoSaveTip", but "Save File" gives "RepoSaveFile1".
  struct Case {
    TComponent* parent;
    TComponent* component;
    const wchar_t* prefix;
    const wchar_t* base;
    const wchar_t* expected;
  } cases[] = {
      {repo, tip, L"TdxBar", L"", L"RepoScreenTip2"},
      {repo, tip, L"tdxbar", L"", L"RepoScreenTip2"},       // the prefix in another case
      {repo, tip, L"TdxBar", L"Save File", L"RepoSaveFile1"},  // clashes regardless of case
      {repo, tip, L"TdxBar", L"Save-Tip!", L"RepoSaveTip"},
      {repo, tip, L"TdxBar", L"1st", L"RepoScreenTip1st"},   // a leading digit takes the class name
      {repo, tip, L"TcxFoo", L"", L"RepodxBarScreenTip1"},  // no prefix match: the class name without "T"
      {nullptr, tip, L"", L"", L"dxBarScreenTip1"},
      {repo, named, L"TdxBar", L"File", L"RepoFile"},         // its own name is no clash
      {repo, tip, L"TdxBar", L"File", L"RepoFile1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.prefix << " / " << c.base);
    EXPECT_EQ(cxMakeUniqueComponentName(root.get(), c.parent, c.component, c.prefix, c.base), c.expected);
  }
  // No owner: nothing can clash.
  EXPECT_EQ(cxMakeUniqueComponentName(nullptr, repo, tip, L"TdxBar", L""), L"RepoScreenTip1");
  // A non-ASCII character that is a lead byte of the system's double-byte
  // code page takes the next character with it.
  const String expected = IsDBCSLeadByte(0xE9) ? L"RepoScreenTip" : L"Repox";
  // Where 0xE9 is no lead byte, only that character is dropped and "x" is left. Where it is one,
  // "x" goes with it and the class name steps in, without the number that an empty base name would
  // bring.
  EXPECT_EQ(cxMakeUniqueComponentName(nullptr, repo, tip, L"TdxBar", L"\u00E9x"), expected);
}

// ---------------------------------------------------------------------------
// Thread hooks and small routines
// ---------------------------------------------------------------------------

namespace {

// Hands each message on unchanged, so the hook does not disturb the thread while it is installed.
LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST(cxThreadHooks, InstallIntoAnEmptyVariableOnlyAndRemoveOnce) {
  HHOOK hook = nullptr;
  ASSERT_TRUE(cxInstallThreadHook(hook, WH_GETMESSAGE, &PassOn));
  ASSERT_NE(hook, nullptr);
  const HHOOK installed = hook;
  // A variable that already holds a hook is refused, since overwriting it would lose the only
  // handle with which that hook can be removed.
  EXPECT_THROW(cxInstallThreadHook(hook, WH_GETMESSAGE, &PassOn), EAssertionFailed);
  EXPECT_EQ(hook, installed);
  cxRemoveThreadHook(hook);
  EXPECT_EQ(hook, nullptr);
  // The first removal set the variable to null, and removing from a null variable does nothing.
  cxRemoveThreadHook(hook);
  EXPECT_EQ(hook, nullptr);

  // A hook type that Windows rejects is reported by the false result, not by an exception, and
  // leaves the variable empty.
  EXPECT_FALSE(cxInstallThreadHook(hook, 12345, &PassOn));
  EXPECT_EQ(hook, nullptr);
}

TEST(cxClassesRoutines, CharacterSizesSignsOwnersAndEvents) {
  // Positions count UTF-16 units from 1 and sizes are in bytes. The text has four units: "a" at 1,
  // the pair at 2 and 3, and "b" at 4. The pair therefore measures 4 bytes from its first unit,
  // and positions 0 and 5 lie outside and give 0.
  const String text = L"a\U0001D11Eb";  // a surrogate pair in the middle
  EXPECT_EQ(dxCharSizeAt(text, 1), 2);
  EXPECT_EQ(dxCharSizeAt(text, 2), 4);
  EXPECT_EQ(dxCharSizeAt(text, 4), 2);
  EXPECT_EQ(dxCharSizeAt(text, 0), 0);
  EXPECT_EQ(dxCharSizeAt(text, 5), 0);

  // Zero counts as positive, so the result is 1 or -1 here and not 0.
  EXPECT_EQ(cxSignOfValue(0.0), 1);
  EXPECT_EQ(cxSignOfValue(2.5), 1);
  EXPECT_EQ(cxSignOfValue(-0.1), -1);
  EXPECT_EQ(cxMakeSize(3, 4), TSize(3, 4));

  Owned<TComponent> owner(Make<TComponent>(nullptr));
  Owned<TcxRect> rect(Make<TcxRect>(owner.get()));
  EXPECT_EQ(cxGetOwnerOf(rect.get()), owner.get());
  // An object without an owner and a null object give the same answer, null.
  EXPECT_EQ(cxGetOwnerOf(owner.get()), nullptr);
  EXPECT_EQ(cxGetOwnerOf(nullptr), nullptr);

  struct Counter : TObject {
    int Calls = 0;
    TObject* Sender = nullptr;
    void Hit(TObject* s) { ++Calls; Sender = s; }
  } counter, other;
  // An unassigned event is skipped without a call, so the sender need not test for it.
  cxInvokeNotifyEvent(owner.get(), TNotifyEvent());
  const TNotifyEvent event = TNotifyEvent::Bind<&Counter::Hit>(&counter);
  cxInvokeNotifyEvent(owner.get(), event);
  EXPECT_EQ(counter.Calls, 1);
  EXPECT_EQ(counter.Sender, owner.get());
  EXPECT_TRUE(cxIsSameMethod(event, TNotifyEvent::Bind<&Counter::Hit>(&counter)));
  // Both the object and the method must agree: the same method bound to another instance is a
  // different event.
  EXPECT_FALSE(cxIsSameMethod(event, TNotifyEvent::Bind<&Counter::Hit>(&other)));
}

// ---------------------------------------------------------------------------
// Class groups
// ---------------------------------------------------------------------------

// The library's components, styles and controllers are in the controls' class
// group once the modules have started, as a design environment expects.
TEST(cxClassGroups, StartUpGroupsTheLibrarysComponentsWithTheControls) {
  const TClass grouped[] = {TcxComponent::StaticClass(),           TcxCustomStyle::StaticClass(),
                            TcxCustomStyleSheet::StaticClass(),    TcxStyleRepository::StaticClass(),
                            TcxLookAndFeelController::StaticClass(), TcxControlChildComponent::StaticClass(),
                            TcxStyleController::StaticClass()};
  // The test groups nothing itself; it only reads what start-up has done. The class name is
  // printed on failure because the loop would not show which class it was.
  for (TClass cls : grouped) EXPECT_EQ(ClassGroupOf(cls), TControl::StaticClass()) << cls->Name;
}

namespace {
// Globals, because a destructor has no other way to hand its findings to the test. The link
// outlives the object, and the test has to release it.
TcxObjectLink* gLinkTakenWhileFreed = nullptr;
bool gLinkSeenAliveWhileFreed = false;
struct TSelfLinkingComponent : TcxComponent {
  using TcxComponent::TcxComponent;
  // This body runs before the destructor of TcxComponent. A null Ref seen here therefore cannot
  // come from clean-up in that base destructor: the link has to be empty from the moment it is
  // made.
  ~TSelfLinkingComponent() override {
    gLinkTakenWhileFreed = cxCreateObjectLink(this);
    gLinkSeenAliveWhileFreed = gLinkTakenWhileFreed->Ref != nullptr;
  }
};
}  // namespace

// Code a destructor runs (a handler, a window message) may take a link to the object
// being freed and ask it afterwards whether the object still exists: it already does not.
TEST(cxObjectLinks, ALinkTakenWhileItsObjectIsFreedReadsGone) {
  // Set to true beforehand, so a false afterwards can only have been written by the destructor.
  gLinkSeenAliveWhileFreed = true;
  TObject::Free(Make<TSelfLinkingComponent>(nullptr));
  ASSERT_NE(gLinkTakenWhileFreed, nullptr);
  EXPECT_FALSE(gLinkSeenAliveWhileFreed);
  EXPECT_EQ(gLinkTakenWhileFreed->Ref, nullptr);
  // Even a link that never pointed at a living object has to be released, or the controller would
  // stay behind for later tests.
  cxReleaseObjectLink(gLinkTakenWhileFreed);
  EXPECT_EQ(cxGetObjectLinkController(), nullptr);
}
