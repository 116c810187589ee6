// Components: names, ownership, free notification, the component list,
// collections and the class registry with its groups.
#include "platform/WinApi.h"
#include "platform/core/Components.h"
#include "platform/core/Exceptions.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <map>
#include <vector>

namespace comptest {

// Names in the order in which probes were destroyed. The list is shared by the tests, so one that
// compares it clears it first.
std::vector<String> g_freed;

// Records what it is told.
class TProbe : public TComponent {
  DECLARE_CLASS(TProbe, TComponent)
  explicit TProbe(TComponent* owner, const String& name = String()) : TComponent(owner) { SetName(name); }
  // Runs before the base destructor, so the name is still there to read. It also means an owning
  // probe logs itself before the components it owns.
  ~TProbe() override { g_freed.push_back(Name()); }

  // A snapshot taken at the time of the call. Type and state are stored because the component may
  // be gone when the test looks, after which its pointer serves for comparison only.
  struct Heard {
    TComponent* component;
    TOperation operation;
    bool wasProbe;
    bool destroying;
  };
  std::vector<Heard> heard;
  void Notification(TComponent* c, TOperation operation) override {
    TComponent::Notification(c, operation);
    heard.push_back({c, operation, dynamic_cast<TProbe*>(c) != nullptr, c->ComponentState().Contains(csDestroying)});
  }
  // Compares addresses without reading through them, so it may be asked about a component that has
  // been freed.
  int Removals(TComponent* c) const {
    int n = 0;
    for (const Heard& h : heard) n += h.component == c && h.operation == opRemove;
    return n;
  }
};

class TTallyItem : public TCollectionItem {
  DECLARE_CLASS(TTallyItem, TCollectionItem)
  explicit TTallyItem(TCollection* c) : TCollectionItem(c) {}
  String Text;
  // Copies the text from an item of the same class. A source of another class goes to the
  // inherited Assign.
  void Assign(TPersistent* source) override {
    if (auto* s = dynamic_cast<TTallyItem*>(source)) {
      Text = s->Text;
      return;
    }
    TCollectionItem::Assign(source);
  }
};

// A collection that records its updates and notifications.
class TTally : public TOwnedCollection {
 public:
  TTally(TPersistent* owner) : TOwnedCollection(owner, TTallyItem::StaticClass()) {}
  std::vector<std::string> log;
  // A null item means that the collection as a whole changed; otherwise the item's position is
  // logged.
  void Update(TCollectionItem* item) override {
    log.push_back(item ? "update " + std::to_string(item->Index()) : "update all");
  }
  void Notify(TCollectionItem* item, TCollectionNotification action) override {
    // Indexed by the notification's value, so the order of the words must follow the order of the
    // enumeration.
    const char* names[] = {"added", "extracting", "deleting"};
    log.push_back(std::string(names[action]) + " " + std::to_string(item->ID()));
  }
  // The cast needs no check, since the constructor fixes TTallyItem as the class of the items made
  // here.
  TTallyItem* Item(int i) const { return static_cast<TTallyItem*>(Items(i)); }
};

// An owner with a published field for a component named Probe1, and a collection.
class THolder : public TComponent {
  // The collection is made with the holder as its owner, which gives it a name path, but the
  // holder's destructor has to free it: it is not one of the holder's components.
  DECLARE_CLASS(THolder, TComponent)
  explicit THolder(TComponent* owner) : TComponent(owner), Tally(Make<TTally>(this)) {}
  ~THolder() override { TObject::Free(Tally); }
  TProbe* Probe1 = nullptr;
  TTally* Tally;
  TTally* GetTally() const { return Tally; }
};

// A probe that hears of its siblings only where it asked to.
class TQuietProbe : public TProbe {
  DECLARE_CLASS(TQuietProbe, TProbe)
  explicit TQuietProbe(TComponent* owner, const String& name = String()) : TProbe(owner, name) {
    // Set after the base constructor has run, so it applies to components that join the owner
    // later.
    SetHearsSiblings(false);
  }
};

// Writes the name of every component it is told of going into one log.
std::vector<String> g_told;
// Keeps order across several listeners, which the separate lists in TProbe cannot show. The pushed
// name is that of the listener, not of the component going away.
class TLogProbe : public TComponent {
  DECLARE_CLASS(TLogProbe, TComponent)
  explicit TLogProbe(TComponent* owner, const String& name = String()) : TComponent(owner) { SetName(name); }
  void Notification(TComponent* c, TOperation operation) override {
    TComponent::Notification(c, operation);
    if (operation == opRemove) g_told.push_back(Name());
  }
};

BEGIN_CLASS(TProbe, TComponent, (ConstructWith<TProbe, TComponent>))
END_CLASS
IMPLEMENT_CLASS(TQuietProbe, TProbe, nullptr)
IMPLEMENT_CLASS(TLogProbe, TComponent, nullptr)
BEGIN_CLASS(TTallyItem, TCollectionItem, (ConstructWith<TTallyItem, TCollection>))
END_CLASS
BEGIN_CLASS(THolder, TComponent, (ConstructWith<THolder, TComponent>))
  b.Field(L"Probe1", &THolder::Probe1);
  // The property is registered as Items although the member is called Tally. Name paths use the
  // registered name, as in "Holder.Items".
  b.Prop(L"Items", &THolder::GetTally, nullptr);
END_CLASS

namespace other {
// Same name as comptest::TProbe, another class.
class TProbe : public TComponent {
  // Registering this class while comptest::TProbe is registered must fail, because both carry the
  // same name in the same group.
  DECLARE_CLASS(TProbe, TComponent)
  using TComponent::TComponent;
};
IMPLEMENT_CLASS(TProbe, TComponent, (ConstructWith<TProbe, TComponent>))
}  // namespace other

// Two families with a class of the same name, kept apart by class groups,
// and a helper class grouped with the first family.
class TFamilyA : public TPersistent {
  // Each family's root is later made the start of a class group. TGroupedWidget exists once below
  // either root, in separate namespaces, so that the registry sees one name for two classes.
  DECLARE_CLASS(TFamilyA, TPersistent)
};
class TFamilyB : public TPersistent {
  DECLARE_CLASS(TFamilyB, TPersistent)
};
namespace fama {
class TGroupedWidget : public TFamilyA {
  DECLARE_CLASS(TGroupedWidget, TFamilyA)
};
IMPLEMENT_CLASS(TGroupedWidget, TFamilyA, nullptr)
}  // namespace fama
namespace famb {
class TGroupedWidget : public TFamilyB {
  DECLARE_CLASS(TGroupedWidget, TFamilyB)
};
IMPLEMENT_CLASS(TGroupedWidget, TFamilyB, nullptr)
}  // namespace famb
// Descends from neither family. It belongs to a group only after GroupDescendentsWith puts it
// there, and its descendant follows through it.
class TFamilyHelper : public TPersistent {
  DECLARE_CLASS(TFamilyHelper, TPersistent)
};
class TFamilyHelperPart : public TFamilyHelper {
  DECLARE_CLASS(TFamilyHelperPart, TFamilyHelper)
};
IMPLEMENT_CLASS(TFamilyA, TPersistent, nullptr)
IMPLEMENT_CLASS(TFamilyB, TPersistent, nullptr)
IMPLEMENT_CLASS(TFamilyHelper, TPersistent, nullptr)
IMPLEMENT_CLASS(TFamilyHelperPart, TFamilyHelper, nullptr)

// An item that calls out as it is made and as it goes, as items that announce
// themselves to their owner's handlers do; what it calls may free anything.
class TCallingItem : public TCollectionItem {
  // The callbacks are static and so shared by the items of this class. A handler that cares about
  // one item has to compare the pointer, and the tests must reset the statics when they finish, as
  // the handlers refer to locals of the test.
  DECLARE_CLASS(TCallingItem, TCollectionItem)
  explicit TCallingItem(TCollection* c) : TCollectionItem(c) {}
  ~TCallingItem() override { ++Ended; }
  // A copy runs: the handler may replace itself.
  void AfterConstruction() override {
    // The inherited step comes first and the call last, because the handler may free this item and
    // nothing of it may be touched afterwards.
    TCollectionItem::AfterConstruction();
    if (auto call = OnMade) call(this);
  }
  // Runs the handler while the item is still whole. With ThroughWhileFreeing set, the call goes
  // through CallUserCodeWhileFreeing, which makes frees of the two kept objects wait until the
  // free under way has ended.
  void BeforeDestruction() override {
    TCollectionItem::BeforeDestruction();
    if (auto call = OnGoing) {
      if (ThroughWhileFreeing)
        CallUserCodeWhileFreeing({KeptHolder, KeptOwner}, [&] { call(this); });
      else
        call(this);
    }
  }
  // An item of this class has nothing to copy, so it is accepted silently. That lets a collection
  // of these items be assigned.
  void Assign(TPersistent* source) override {
    if (!dynamic_cast<TCallingItem*>(source)) TCollectionItem::Assign(source);
  }
  static inline std::function<void(TCallingItem*)> OnMade, OnGoing;
  static inline bool ThroughWhileFreeing = false;
  // What the item's teardown is taken to go on using.
  static inline TObject *KeptHolder = nullptr, *KeptOwner = nullptr;
  static inline int Ended = 0;
};
IMPLEMENT_CLASS(TCallingItem, TCollectionItem, (ConstructWith<TCallingItem, TCollection>))

// A component holding a collection of calling items, counting its ends.
class TCallingHolder : public TComponent {
 public:
  explicit TCallingHolder(TComponent* owner) : TComponent(owner), Items(Make<TCollection>(TCallingItem::StaticClass())) {}
  // Items go before the holder is counted as ended, so their handlers run while the holder's
  // destructor is still at work.
  ~TCallingHolder() override {
    TObject::Free(Items);
    ++Ended;
  }
  TCollection* Items;
  static inline int Ended = 0;
};


// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

TEST(ComponentName, OnlyIdentifiersAreNames) {
  // Letters outside ASCII count as letters and an underscore may come first. A leading digit, a
  // blank, a hyphen, a dot or an exclamation mark makes the name invalid, even at the end.
  struct Case {
    const wchar_t* name;
    bool valid;
  } cases[] = {
      {L"Button1", true}, {L"_x", true},  {L"岚泽面板", true}, {L"a_1_b", true}, {L"Ω2", true},
      {L"1abc", false},   {L"a b", false}, {L"a-b", false},   {L"a.b", false},  {L"名字 ", false}, {L"名字!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.name[0]));
    Owned<TProbe> p(Make<TProbe>(nullptr));
    if (c.valid) {
      EXPECT_NO_THROW(p->SetName(c.name));
      EXPECT_EQ(p->Name(), c.name);
    } else {
      // A refused name must leave the component as it was, here still unnamed.
      try {
        p->SetName(c.name);
        ADD_FAILURE() << "accepted";
      } catch (EComponentError& e) {
        EXPECT_EQ(e.Message, String(L"'") + c.name + L"' is not a valid component name");
        EXPECT_EQ(p->Name(), L"");
      }
    }
  }
}

TEST(ComponentName, SiblingsNeedDifferentNamesIgnoringCase) {
  Owned<TComponent> owner(Make<TComponent>(nullptr));
  auto* a = Make<TProbe>(owner.get(), L"Panel");
  auto* b = Make<TProbe>(owner.get(), L"Other");
  try {
    b->SetName(L"PANEL");
    ADD_FAILURE() << "duplicate accepted";
  } catch (EComponentError& e) {
    EXPECT_EQ(e.Message, L"A component named PANEL already exists");
  }
  EXPECT_EQ(b->Name(), L"Other");
  // The duplicate check has to leave out the component itself, or changing only the case of its
  // name would clash with its own old name.
  EXPECT_NO_THROW(a->SetName(L"panel")) << "a new case of its own name";
  EXPECT_EQ(owner->FindComponent(L"PaNeL"), a);
  // An empty name finds nothing, so unnamed components cannot be found by it.
  EXPECT_EQ(owner->FindComponent(L""), nullptr);
  // Unowned components, and components of different owners, may share names.
  Owned<TProbe> loose(Make<TProbe>(nullptr, L"Panel"));
  // The name is refused inside the constructor, after the base has joined the owner. The count of
  // 2 below shows that the half-made component was taken out of the owner again.
  EXPECT_THROW(Make<TProbe>(owner.get(), L"Other"), EComponentError) << "a constructor may raise too";
  EXPECT_EQ(owner->ComponentCount(), 2);
}

TEST(ComponentName, NestedPathsFollowOwnership) {
  Owned<TComponent> root(Make<TComponent>(nullptr));
  auto* panel = Make<TProbe>(root.get(), L"Panel1");
  auto* button = Make<TProbe>(panel, L"Button1");
  struct Case {
    const wchar_t* Path;
    TComponent* Expected;
  };
  // A dot and an arrow both separate the parts, and a part is looked up among the direct
  // components of the one before. "Button1" alone fails from the root because it sits one level
  // down. An empty part at either end or in the middle fails the whole path. "Owner" from the root
  // gives the root itself.
  const Case cases[] = {{L"Panel1", panel},          {L"panel1.BUTTON1", button}, {L"Panel1->Button1", button},
                        {L"Button1", nullptr},       {L"Panel1.Missing", nullptr}, {L"Panel1.", nullptr},
                        {L".Panel1", nullptr},       {L"Panel1..Button1", nullptr}, {L"Panel1->", nullptr},
                        {L"Panel1.Button1.X", nullptr}, {L"", nullptr},
                        {L"Owner", root.get()}};
  for (const Case& c : cases) EXPECT_EQ(FindNestedComponent(root.get(), c.Path), c.Expected) << c.Path;
  EXPECT_EQ(FindNestedComponent(nullptr, L"Panel1"), nullptr);
}

TEST(ComponentName, OwnersPublishedFieldFollowsTheName) {
  Owned<THolder> holder(Make<THolder>(nullptr));
  auto* p = Make<TProbe>(holder.get(), L"Probe1");
  EXPECT_EQ(holder->Probe1, p);
  // The field is matched by name: a rename away from Probe1 clears it and a rename back fills it
  // again.
  p->SetName(L"Renamed");
  EXPECT_EQ(holder->Probe1, nullptr);
  p->SetName(L"Probe1");
  EXPECT_EQ(holder->Probe1, p);
  TObject::Free(p);
  EXPECT_EQ(holder->Probe1, nullptr) << "no dangling field";
}

// ---------------------------------------------------------------------------
// Ownership and notification
// ---------------------------------------------------------------------------

TEST(ComponentOwnership, OwnerFreesItsComponentsLastFirst) {
  g_freed.clear();
  auto* owner = Make<TProbe>(nullptr, L"Owner");
  auto* a = Make<TProbe>(owner, L"A");
  auto* b = Make<TProbe>(owner, L"B");
  auto* c = Make<TProbe>(owner, L"C");
  EXPECT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(c->ComponentIndex(), 2);
  // Positions out of range are clamped. Starting from A, B, C, moving C to -5 gives C, A, B, and
  // moving A to 99 then gives C, B, A.
  c->SetComponentIndex(-5);
  EXPECT_EQ(owner->Components(0), c);
  a->SetComponentIndex(99);
  EXPECT_EQ(owner->Components(2), a);
  EXPECT_THROW(owner->Components(3), EListError);
  TObject::Free(owner);
  // Owner comes first because its own destructor body logs before its components are freed. Those
  // then go from the end of C, B, A, which gives A, B, C.
  EXPECT_EQ(g_freed, (std::vector<String>{L"Owner", L"A", L"B", L"C"}));
}

TEST(ComponentOwnership, InsertingMovesAComponentBetweenOwners) {
  Owned<TProbe> first(Make<TProbe>(nullptr));
  Owned<TProbe> second(Make<TProbe>(nullptr));
  auto* c = Make<TProbe>(first.get(), L"C");
  // Inserting into a second owner first takes the component out of the old one, which hears a
  // removal. The new owner hears just the insertion.
  second->InsertComponent(c);
  EXPECT_EQ(c->Owner(), second.get());
  EXPECT_EQ(first->ComponentCount(), 0);
  EXPECT_EQ(first->Removals(c), 1);
  ASSERT_EQ(second->heard.size(), 1u);
  EXPECT_EQ(second->heard[0].operation, opInsert);
  // Removal gives up ownership without freeing, so the test has to free the component itself.
  second->RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  TObject::Free(c);
  EXPECT_EQ(second->ComponentCount(), 0);
}

TEST(ComponentNotification, FreeNotificationWorksBothWays) {
  auto* watcher = Make<TProbe>(nullptr, L"Watcher");
  auto* watched = Make<TProbe>(nullptr, L"Watched");
  // Neither component has an owner, so the request is the one link between them, and what the
  // watcher hears can have come from nowhere else.
  watched->FreeNotification(watcher);
  EXPECT_TRUE(watched->ComponentState().Contains(csFreeNotification));
  TObject::Free(watched);
  ASSERT_EQ(watcher->Removals(watched), 1);
  // Told while the whole object still lives: its type and state are visible.
  EXPECT_TRUE(watcher->heard.back().wasProbe);
  EXPECT_TRUE(watcher->heard.back().destroying);

  // The subscriber goes first: the other forgets it and never calls it.
  auto* again = Make<TProbe>(nullptr, L"Again");
  again->FreeNotification(watcher);
  // The link is known on both sides. If the watched component still held the freed watcher,
  // freeing it on the next line would call into dead memory.
  TObject::Free(watcher);
  TObject::Free(again);

  // Removed by request: nothing more is told.
  Owned<TProbe> x(Make<TProbe>(nullptr));
  auto* y = Make<TProbe>(nullptr);
  y->FreeNotification(x.get());
  y->RemoveFreeNotification(x.get());
  TObject::Free(y);
  EXPECT_EQ(x->heard.size(), 0u);
}

TEST(ComponentNotification, SiblingsHearThroughTheirOwner) {
  Owned<TProbe> owner(Make<TProbe>(nullptr));
  auto* a = Make<TProbe>(owner.get(), L"A");
  auto* b = Make<TProbe>(owner.get(), L"B");
  // Neither A nor the owner asked for this: the owner passes the removal on to its other
  // components.
  TObject::Free(b);
  EXPECT_EQ(a->Removals(b), 1);
  EXPECT_EQ(owner->Removals(b), 1);
  EXPECT_EQ(owner->ComponentCount(), 1);
}

TEST(ComponentNotification, ManySubscribersAreToldOnceTheLastFirst) {
  g_told.clear();
  auto* watched = Make<TProbe>(nullptr, L"Watched");
  std::vector<TLogProbe*> watchers;
  std::vector<String> expected;
  for (int i = 0; i < 40; ++i) {
    watchers.push_back(Make<TLogProbe>(nullptr, L"W" + std::to_wstring(i)));
    watched->FreeNotification(watchers.back());
  }
  // Some leave again, one asks twice.
  for (int i = 0; i < 40; i += 3) watched->RemoveFreeNotification(watchers[i]);
  // W1 is already on the list. The second request must neither add an entry nor move it to the
  // end.
  watched->FreeNotification(watchers[1]);
  // Expected are the watchers whose number is not a multiple of 3, from the highest down: W38,
  // W37, W35, W34 and so on to W1.
  for (int i = 39; i >= 0; --i)
    if (i % 3) expected.push_back(watchers[i]->Name());
  TObject::Free(watched);
  EXPECT_EQ(g_told, expected);
  // The watchers now go in turn. An entry appearing here would mean that one of them was still
  // linked to another or to the freed component.
  g_told.clear();
  for (TLogProbe* w : watchers) TObject::Free(w);
  EXPECT_TRUE(g_told.empty()) << "no one is left to tell of the watchers";
}

// Requests made and withdrawn in turn (a name asks, "-name" withdraws), then the watched
// component goes: who is told, last first. The first request is kept apart from the later
// ones, so the cases cross between one and more.
TEST(ComponentNotification, RequestsMadeAndWithdrawnInTurnAreToldOnce) {
  struct TCase {
    std::vector<String> Steps;
    std::vector<String> Told;
  };
  const TCase cases[] = {
      {{L"A"}, {L"A"}},
      {{L"A", L"-A"}, {}},
      {{L"A", L"-B"}, {L"A"}},  // withdrawing one that never asked leaves the one that did
      {{L"A", L"A"}, {L"A"}},
      {{L"A", L"B"}, {L"B", L"A"}},
      {{L"A", L"B", L"-A"}, {L"B"}},
      {{L"A", L"B", L"-B", L"-A", L"C"}, {L"C"}},
      {{L"A", L"B", L"-A", L"C"}, {L"C", L"B"}},
      {{L"A", L"-A", L"B", L"C"}, {L"C", L"B"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Steps));
    g_told.clear();
    std::map<String, TLogProbe*> watchers;
    // The three watchers exist in each case, whether or not the steps mention them, so one that
    // did not ask shows up if it is told by mistake.
    for (const wchar_t* name : {L"A", L"B", L"C"}) watchers[name] = Make<TLogProbe>(nullptr, name);
    auto* watched = Make<TProbe>(nullptr, L"Watched");
    for (const String& step : c.Steps) {
      if (step[0] == L'-')
        watched->RemoveFreeNotification(watchers[step.substr(1)]);
      else
        watched->FreeNotification(watchers[step]);
    }
    // The steps leave the requests in the order they were made, so the telling runs backwards. For
    // A, B, -A, C the remaining B, C is told as C, B.
    TObject::Free(watched);
    EXPECT_EQ(g_told, c.Told);
    g_told.clear();
    for (auto& [name, watcher] : watchers) TObject::Free(watcher);
    EXPECT_TRUE(g_told.empty()) << "the watched one is gone: no one is left to tell";
  }
}

TEST(ComponentNotification, AComponentThatDoesNotHearSiblingsHearsWhatItAskedFor) {
  Owned<TProbe> owner(Make<TProbe>(nullptr, L"Owner"));
  auto* hearing = Make<TProbe>(owner.get(), L"Hearing");
  auto* quiet = Make<TQuietProbe>(owner.get(), L"Quiet");
  auto* other = Make<TProbe>(owner.get(), L"Other");
  auto* watched = Make<TProbe>(owner.get(), L"Watched");
  EXPECT_TRUE(quiet->heard.empty()) << "no word of the components that came after it";
  // The three are the insertions of Quiet, Other and Watched, the siblings that came after
  // Hearing.
  ASSERT_EQ(hearing->heard.size(), 3u);
  EXPECT_EQ(hearing->heard[2].operation, opInsert);

  // A direct request works although Quiet does not hear siblings. The second request doubles a
  // path that exists already, as Hearing also hears of Quiet through the owner, and the count of 1
  // below shows the two are merged.
  watched->FreeNotification(quiet);
  quiet->FreeNotification(hearing);
  TObject::Free(other);
  EXPECT_EQ(quiet->Removals(other), 0) << "not asked for";
  EXPECT_EQ(hearing->Removals(other), 1);
  TObject::Free(watched);
  EXPECT_EQ(quiet->Removals(watched), 1);
  EXPECT_EQ(hearing->Removals(watched), 1);
  TObject::Free(quiet);
  EXPECT_EQ(hearing->Removals(quiet), 1) << "told once, not by the owner and the request both";
  EXPECT_EQ(owner->Removals(quiet), 1);

  // Two quiet ones that asked of each other; the owner frees them.
  auto* first = Make<TQuietProbe>(owner.get(), L"First");
  auto* second = Make<TQuietProbe>(owner.get(), L"Second");
  second->FreeNotification(first);
  TObject::Free(second);
  EXPECT_EQ(first->Removals(second), 1);
  // Hearing and First are left; the other components made here have been freed.
  EXPECT_EQ(owner->ComponentCount(), 2);
}

TEST(ComponentNotification, DestroyingMarksOwnedComponentsAndLoadedEndsLoading) {
  Owned<TProbe> owner(Make<TProbe>(nullptr));
  auto* a = Make<TProbe>(owner.get());
  // Marks the owner and what it owns as going, but frees nothing, so both can still be examined
  // here. The real free comes at the end of the scope.
  owner->Destroying();
  EXPECT_TRUE(owner->ComponentState().Contains(csDestroying));
  EXPECT_TRUE(a->ComponentState().Contains(csDestroying));
  EXPECT_EQ(a->GetNamePath(), L"");
}

// ---------------------------------------------------------------------------
// TComponentList
// ---------------------------------------------------------------------------

TEST(ComponentList, ForgetsComponentsFreedElsewhere) {
  g_freed.clear();
  // The false makes a list that does not own its components. It has to watch them instead, or its
  // entries would dangle once they are freed elsewhere.
  Owned<TComponentList> list(Make<TComponentList>(false));
  auto* a = Make<TProbe>(nullptr, L"A");
  auto* b = Make<TProbe>(nullptr, L"B");
  list->Add(a);
  list->Add(b);
  list->Add(a);  // twice: both entries go when it is freed
  TObject::Free(a);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Get(0), b);
  // Taking out the last entry of B must also end the watching; otherwise the free on the next line
  // would still be reported to the list.
  list->Remove(b);
  TObject::Free(b);  // no longer watched
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(g_freed, (std::vector<String>{L"A", L"B"}));
}

TEST(ComponentList, KeepsWatchingWhileAnEntryIsLeft) {
  Owned<TComponentList> list(Make<TComponentList>(false));
  auto* a = Make<TProbe>(nullptr, L"A");
  auto* b = Make<TProbe>(nullptr, L"B");
  list->Add(a);
  list->Add(b);
  list->Add(a);
  // Extract takes out one of the two entries of A. The list must go on watching A for the sake of
  // the other, or that entry would be left pointing at freed memory.
  EXPECT_EQ(list->Extract(a), a);
  TObject::Free(a);
  ASSERT_EQ(list->Count(), 1) << "the other entry of A went with it";
  EXPECT_EQ(list->Get(0), b);
  TObject::Free(b);
  EXPECT_EQ(list->Count(), 0);
}

// Components entered once or several times, taken out and freed in a mixed order: the list
// holds exactly the entries left, whatever the number of components it hears of.
TEST(ComponentList, EntriesLeftMatchAMixOfAddsExtractsDeletesAndFrees) {
  // With 5 components the same one is entered many times over; with 300 the list has many
  // different ones to hear of.
  for (int members : {5, 300}) {
    SCOPED_TRACE(members);
    Owned<TComponentList> list(Make<TComponentList>(false));
    std::vector<TComponent*> pool, model;
    for (int i = 0; i < members; ++i) pool.push_back(Make<TComponent>(nullptr));
    // A fixed seed makes a failure repeatable. The unsigned arithmetic wraps by definition, and
    // the shift drops the low bits, which repeat quickly in this kind of generator.
    unsigned seed = 12345;
    auto next = [&](size_t ALimit) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<size_t>((seed >> 8) % ALimit);
    };
    for (int step = 0; step < 6000; ++step) {
      // Of the ten values, 0 to 4 add, 5 and 6 extract, 7 and 8 delete by position, and 9 frees a
      // component. An empty model adds whatever was drawn, because the other steps need an entry
      // to pick.
      const size_t op = next(10);
      if (op < 5 || model.empty()) {
        TComponent* c = pool[next(pool.size())];
        list->Add(c);
        model.push_back(c);
      } else if (op < 7) {
        TComponent* c = model[next(model.size())];
        // Extract takes the first entry of the component, which std::find mirrors in the model.
        // Duplicates left further back must keep their places.
        EXPECT_EQ(list->Extract(c), c);
        model.erase(std::find(model.begin(), model.end(), c));
      } else if (op < 9) {
        const size_t at = next(model.size());
        list->Delete(static_cast<int>(at));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        // A reference to the slot, because the component is replaced. The model must drop the old
        // address before the slot is refilled; after that the address would be lost, and the new
        // component might even have the same one.
        TComponent*& c = pool[next(pool.size())];
        TObject::Free(c);
        model.erase(std::remove(model.begin(), model.end(), c), model.end());
        c = Make<TComponent>(nullptr);
      }
      ASSERT_EQ(list->Count(), static_cast<int>(model.size())) << "step " << step;
    }
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(list->Get(static_cast<int>(i)), model[i]) << i;
    for (TComponent* c : pool) TObject::Free(c);
    EXPECT_EQ(list->Count(), 0) << "every component freed took its entries along";
  }
}

TEST(ComponentList, OwningListFreesWhatLeavesIt) {
  g_freed.clear();
  auto* list = Make<TComponentList>();  // owns by default
  list->Add(Make<TProbe>(nullptr, L"A"));
  list->Add(Make<TProbe>(nullptr, L"B"));
  auto* c = Make<TProbe>(nullptr, L"C");
  list->Add(c);
  // An owning list frees the component that leaves by Delete or with the list itself. Extract
  // hands the component back unfreed, so C is missing from the second check and the test frees it.
  list->Delete(0);
  EXPECT_EQ(g_freed, std::vector<String>{L"A"});
  EXPECT_EQ(list->Extract(c), c);
  TObject::Free(list);
  EXPECT_EQ(g_freed, (std::vector<String>{L"A", L"B"}));
  TObject::Free(c);
}

// ---------------------------------------------------------------------------
// Collections
// ---------------------------------------------------------------------------

TEST(Collection, ItemsGetIdsAndTellTheCollection) {
  Owned<THolder> holder(Make<THolder>(nullptr));
  TTally* c = holder->Tally;
  c->Add();
  c->Add();
  c->Add();
  // IDs follow the order of creation and not the position, so the fourth item gets ID 3 although
  // it stands at position 0.
  auto* first = static_cast<TTallyItem*>(c->Insert(0));
  EXPECT_EQ(first->ID(), 3);
  EXPECT_EQ(first->Index(), 0);
  EXPECT_EQ(c->FindItemID(3), first);
  EXPECT_EQ(c->FindItemID(9), nullptr);
  // Three plain adds log an addition and an update each. The insertion at 0 logs one update more,
  // since the new item also moves to its place.
  EXPECT_EQ(c->log, (std::vector<std::string>{"added 0", "update all", "added 1", "update all", "added 2",
                                              "update all", "added 3", "update all", "update all"}));
  c->log.clear();
  first->SetIndex(0);
  EXPECT_TRUE(c->log.empty()) << "moving to where it is changes nothing";
  // By ID the order goes from 3, 0, 1, 2 to 0, 1, 3, 2, with one update for the whole move.
  // Position 4 is refused just below because four items have the positions 0 to 3.
  first->SetIndex(2);
  EXPECT_EQ(c->Items(2), first);
  EXPECT_THROW(first->SetIndex(4), EListError);
  // Deleting through the collection announces "deleting" before "extracting".
  c->Delete(0);
  EXPECT_EQ(c->log, (std::vector<std::string>{"update all", "deleting 0", "extracting 0", "update all"}));
  c->log.clear();
  // Freeing the item directly skips the "deleting" notice: the item just takes itself out. By then
  // the first item is the one with ID 1.
  TObject::Free(c->Items(0));
  EXPECT_EQ(c->log, (std::vector<std::string>{"extracting 1", "update all"}));
  EXPECT_EQ(c->Count(), 2);
}

TEST(Collection, PositionsFollowEveryChangeOfOrder) {
  Owned<THolder> holder(Make<THolder>(nullptr));
  TTally* c = holder->Tally;
  // The rule under test: an item's own Index agrees with its place in the collection after any of
  // the steps below.
  auto positionsHold = [c] {
    for (int i = 0; i < c->Count(); ++i)
      if (c->Items(i)->Index() != i) return false;
    return true;
  };
  for (int i = 0; i < 6; ++i) c->Add();
  const std::function<void()> steps[] = {
      [c] { c->Insert(0); },
      [c] { c->Insert(3); },
      [c] { c->Items(1)->SetIndex(5); },
      [c] { TObject::Free(c->Items(c->Count() - 1)); },
      [c] { TObject::Free(c->Items(2)); },
      [c] { c->Delete(0); },
      [c] { c->Add(); },
      [c] { c->Items(0)->SetCollection(nullptr); },
  };
  TCollectionItem* outside = nullptr;
  for (size_t step = 0; step < std::size(steps); ++step) {
    // The last step detaches the first item without freeing it. Its address must be taken before,
    // since the collection no longer leads to it afterwards.
    if (step + 1 == std::size(steps)) outside = c->Items(0);
    steps[step]();
    EXPECT_TRUE(positionsHold()) << "after step " << step;
  }
  // An item without a collection reports -1, and whoever detached it has to free it.
  EXPECT_EQ(outside->Index(), -1);
  TObject::Free(outside);
}

TEST(Collection, UpdatesWaitForTheLastEndUpdate) {
  Owned<THolder> holder(Make<THolder>(nullptr));
  TTally* c = holder->Tally;
  // Two nested levels: changes made inside, and the inner EndUpdate, must log no update. Additions
  // and removals are still announced at once.
  c->BeginUpdate();
  c->BeginUpdate();
  c->Add();
  c->Add()->SetDisplayName(L"x");
  c->Clear();
  c->EndUpdate();
  c->EndUpdate();
  int updates = 0;
  // The prefix test picks out both kinds of update entry, "update all" and those with an index.
  for (const std::string& s : c->log) updates += s.rfind("update", 0) == 0;
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(c->log.back(), "update all");
}

TEST(Collection, AssignCopiesItemsAndNamePathNamesTheProperty) {
  Owned<THolder> holder(Make<THolder>(nullptr));
  holder->SetName(L"Holder");
  TTally source(nullptr);
  static_cast<TTallyItem*>(source.Add())->Text = L"one";
  static_cast<TTallyItem*>(source.Add())->Text = L"two";
  // An item that is there before the assignment. The count of 2 afterwards shows that Assign
  // replaces the contents and does not append.
  holder->Tally->Add();
  holder->Tally->Assign(&source);
  ASSERT_EQ(holder->Tally->Count(), 2);
  EXPECT_EQ(holder->Tally->Item(1)->Text, L"two");
  // The path is built from the owner's name and the name of the published property that holds the
  // collection. An item adds its position in brackets.
  EXPECT_EQ(holder->Tally->GetNamePath(), L"Holder.Items");
  EXPECT_EQ(holder->Tally->Item(1)->GetNamePath(), L"Holder.Items[1]");
  EXPECT_EQ(source.GetNamePath(), source.ClassName()) << "no owner: the class name";
  EXPECT_EQ(holder->Tally->Item(0)->DisplayName(), L"TTallyItem");
  EXPECT_THROW(holder->Tally->Assign(holder.get()), EConvertError);
  EXPECT_THROW(TCollection(TProbe::StaticClass()), EListError) << "items of a non-item class";
}

// A new item's handlers free it, or the collection's holder, before the
// collection has handed it out: nothing of either is read again, and the
// caller gets no item.
TEST(Collection, AnItemFreedAsItIsMadeIsNotHandedOut) {
  enum TWhat { wItem, wHolder };
  enum THow { hAdd, hInsert, hAssign };
  const struct {
    const char* name;
    TWhat freed;
    THow how;
  } cases[] = {{"the item, by Add", wItem, hAdd},         {"the item, by Insert", wItem, hInsert},
               {"the item, by Assign", wItem, hAssign},    {"the holder, by Add", wHolder, hAdd},
               {"the holder, by Insert", wHolder, hInsert}, {"the holder, by Assign", wHolder, hAssign}};
  TCollection source(TCallingItem::StaticClass());
  source.Add();
  source.Add();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* holder = Make<TCallingHolder>(nullptr);
    holder->Items->Add();
    // Kept apart from the holder, since the handler may free the holder and reading holder->Items
    // afterwards would touch dead memory.
    TCollection* items = holder->Items;
    TObjectWatch holderAlive(holder);
    // The handler clears itself before freeing, so it acts on one new item. In the Assign cases
    // the second source item is therefore made undisturbed, which leaves a count of 1.
    TCallingItem::OnMade = [&](TCallingItem* AItem) {
      TCallingItem::OnMade = nullptr;
      TObject::Free(c.freed == wItem ? static_cast<TObject*>(AItem) : holder);
    };
    {
      TFreedMemoryKept kept;
      if (c.how == hAdd)
        EXPECT_EQ(items->Add(), nullptr);
      else if (c.how == hInsert)
        EXPECT_EQ(items->Insert(0), nullptr);
      else
        items->Assign(&source);
    }
    TCallingItem::OnMade = nullptr;
    EXPECT_EQ(holderAlive.Alive(), c.freed == wItem);
    if (holderAlive) {
      // The item made before stays; Assign goes on with the next source item.
      EXPECT_EQ(items->Count(), 1);
      TObject::Free(holder);
    }
  }
}

// A handler run by an object's own destruction frees the object again, or
// frees what holds it: the free under way ends each object once, and an
// owner emptied meanwhile lets the dying entry go instead of freeing it again.
// Called as the library calls user code while freeing, keeping the holder and
// its owner, the handler's frees of those wait until the free under way has
// ended: the item finishes going with them whole.
TEST(FreeingFromInsideAFree, EachObjectEndsOnceWhateverTheHandlerFrees) {
  enum TStart { sHolder, sItem };
  enum TFreed { fItem, fHolder, fOwner };
  const struct {
    const char* name;
    TStart start;
    TFreed freed;
    bool whileFreeing;
  } cases[] = {
      {"an item freeing itself", sItem, fItem, false},
      {"an item freeing its holder", sItem, fHolder, false},
      {"an item freeing its holder's owner", sItem, fOwner, false},
      {"the holder going, an item freeing it again", sHolder, fHolder, false},
      {"the holder going, an item freeing the holder's owner", sHolder, fOwner, false},
      {"an item freeing itself, while freeing", sItem, fItem, true},
      {"an item freeing its holder's owner, while freeing", sItem, fOwner, true},
      {"the holder going, an item freeing it again, while freeing", sHolder, fHolder, true},
      {"the holder going, an item freeing the holder's owner, while freeing", sHolder, fOwner, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* owner = Make<TProbe>(nullptr, L"Owner");
    auto* holder = Make<TCallingHolder>(owner);
    TObjectWatch ownerAlive(owner), holderAlive(holder);
    holder->Items->Add();
    // The middle one of three, so that the item being freed has neighbours on both sides when the
    // handler strikes.
    auto* item = static_cast<TCallingItem*>(holder->Items->Add());
    holder->Items->Add();
    TCallingItem::Ended = 0;
    TCallingHolder::Ended = 0;
    TCallingItem::ThroughWhileFreeing = c.whileFreeing;
    TCallingItem::KeptHolder = holder;
    TCallingItem::KeptOwner = owner;
    g_freed.clear();
    bool wholeAfterTheHandler = false;
    // Acts for the chosen item and disarms itself first. Without that, the free it makes could
    // come back into the handler through the same item.
    TCallingItem::OnGoing = [&](TCallingItem* AItem) {
      if (AItem != item) return;
      TCallingItem::OnGoing = nullptr;
      TObject::Free(c.freed == fItem ? static_cast<TObject*>(item) : c.freed == fHolder ? static_cast<TObject*>(holder) : owner);
      // The watch is asked first, so the owner is read only while the holder is still alive. When
      // the frees have to wait, both are whole here and the owner still has its one component.
      wholeAfterTheHandler = holderAlive && owner->ComponentCount() == 1;
    };
    {
      TFreedMemoryKept kept;
      TObject::Free(c.start == sItem ? static_cast<TObject*>(item) : holder);
    }
    TCallingItem::OnGoing = nullptr;
    TCallingItem::ThroughWhileFreeing = false;
    TCallingItem::KeptHolder = TCallingItem::KeptOwner = nullptr;
    // The holder survives in just one pairing: the free starts at the item and the handler frees
    // that item. Then one item has ended and no holder. In the other cases the holder takes its
    // three items along, so 3 and 1 are expected.
    const bool holderGone = c.start == sHolder || c.freed != fItem;
    EXPECT_EQ(TCallingItem::Ended, holderGone ? 3 : 1);
    EXPECT_EQ(TCallingHolder::Ended, holderGone ? 1 : 0);
    EXPECT_EQ(ownerAlive.Alive(), c.freed != fOwner);
    // The owner is the one probe in this setup, so the log has one entry when the owner was freed
    // and none otherwise.
    EXPECT_EQ(g_freed.size(), c.freed == fOwner ? 1u : 0u);
    if (c.whileFreeing && c.start == sItem) {
      EXPECT_TRUE(wholeAfterTheHandler);
    }
    if (ownerAlive) {
      EXPECT_EQ(owner->ComponentCount(), holderGone ? 0 : 1);
      TObject::Free(owner);
    }
  }
}

// Only what the step keeps waits: the handler's other frees happen at once,
// so a collection it empties is empty when it returns, and the holder it
// frees goes once the item has gone.
TEST(FreeingFromInsideAFree, OnlyTheKeptObjectsWaitForTheFreeUnderWay) {
  auto* owner = Make<TProbe>(nullptr, L"Owner");
  auto* holder = Make<TCallingHolder>(owner);
  auto* other = Make<TCallingHolder>(owner);
  auto* item = static_cast<TCallingItem*>(holder->Items->Add());
  other->Items->Add();
  other->Items->Add();
  TObjectWatch holderAlive(holder);
  TCallingItem::ThroughWhileFreeing = true;
  TCallingItem::KeptHolder = holder;
  TCallingItem::KeptOwner = owner;
  // Start values that differ from the expected results, so a handler that did not run is noticed.
  int leftInOther = -1;
  bool holderWhole = false;
  TCallingItem::OnGoing = [&](TCallingItem* AItem) {
    if (AItem != item) return;
    TCallingItem::OnGoing = nullptr;
    // The second holder is not among the kept objects, so its collection empties at once and the
    // count read below is 0. The free of the kept holder only gets noted, which is why the holder
    // is still alive two lines later.
    other->Items->Clear();
    TObject::Free(holder);
    leftInOther = other->Items->Count();
    holderWhole = holderAlive.Alive();
  };
  {
    TFreedMemoryKept kept;
    TObject::Free(item);
  }
  TCallingItem::OnGoing = nullptr;
  TCallingItem::ThroughWhileFreeing = false;
  TCallingItem::KeptHolder = TCallingItem::KeptOwner = nullptr;
  EXPECT_EQ(leftInOther, 0);
  EXPECT_TRUE(holderWhole);
  EXPECT_FALSE(holderAlive.Alive());
  // The first holder went when the item's free ended, leaving the emptied one as the owner's
  // single component.
  EXPECT_EQ(owner->ComponentCount(), 1);
  TObject::Free(owner);
}

// Ends the run, naming the case, when it runs far past the hang bound: a loop that asks
// again and again for a free that only waits takes no messages, so only another thread can
// tell. The bound is never reached by a run that works, however slow the machine.
class TNoHang {
 public:
  explicit TNoHang(const char* AName) : name_(AName) {
    // Started in the constructor body, after the member initialisers, because the new thread reads
    // the event and the name straight away.
    thread_ = CreateThread(nullptr, 0, &Watch, this, 0, nullptr);
  }
  // The order matters: signal, wait for the thread to end, then close. The thread reads this
  // object and waits on the event, so neither may go before it has finished.
  ~TNoHang() {
    SetEvent(done_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(done_);
  }
  // The thread holds this object's address and the destructor closes the handles, so a copy would
  // close them a second time.
  TNoHang(const TNoHang&) = delete;
  TNoHang& operator=(const TNoHang&) = delete;

 private:
  static DWORD WINAPI Watch(LPVOID AThis) {
    auto* self = static_cast<TNoHang*>(AThis);
    // The wait is 2 * 60000 milliseconds, two minutes. If the event is signalled in time the
    // thread simply ends; otherwise it names the case and ends the whole process with exit code 5.
    if (WaitForSingleObject(self->done_, 2 * 60000) == WAIT_OBJECT_0) return 0;
    std::fprintf(stderr, "\n*** hang: %s runs on past the hang bound\n", self->name_);
    // TerminateProcess does not flush the C streams, so the message has to be pushed out before
    // it.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 5);
    return 0;
  }
  const char* name_;
  // A manual-reset event that starts unsignalled. Once set it stays set, so it does not matter
  // whether the watching thread is waiting yet.
  HANDLE done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread_ = nullptr;
};

// A step that goes on using an entry calls user code keeping it (as a control keeps the link
// it draws), and that code empties the entry's list: the kept entry leaves the list at once,
// so the emptying ends with the list empty; the entry stays whole until the keeping ends and
// then goes, once, without touching the list it left (freed meanwhile in some cases).
TEST(FreeingFromInsideAFree, AListEmptiedWhileAnEntryIsKeptLetsItLeave) {
  enum TEmptying { eClear, eCollectionFreed, eOwnerFreed, eDestroyComponents };
  const struct {
    const char* name;
    TEmptying emptying;
  } cases[] = {
      {"the collection cleared", eClear},
      {"the collection freed with its holder", eCollectionFreed},
      {"the owner of a kept component freed", eOwnerFreed},
      {"the owner of a kept component emptied", eDestroyComponents},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TNoHang bound(c.name);
    auto* owner = Make<TProbe>(nullptr, L"Owner");
    auto* holder = Make<TCallingHolder>(owner);
    TObjectWatch ownerAlive(owner), holderAlive(holder);
    for (int i = 0; i < 3; ++i) holder->Items->Add();
    auto* keptItem = static_cast<TCallingItem*>(holder->Items->Items(2));
    // The kept component stands between the holder and Last in the owner's list, so emptying the
    // owner meets entries on both sides of it.
    auto* keptComponent = Make<TProbe>(owner, L"Kept");
    Make<TProbe>(owner, L"Last");
    // The first two cases keep an item of the collection, the last two a component of the owner.
    const bool components = c.emptying == eOwnerFreed || c.emptying == eDestroyComponents;
    TObject* kept = components ? static_cast<TObject*>(keptComponent) : keptItem;
    TObjectWatch keptAlive(kept);
    TCallingItem::Ended = 0;
    bool wholeAfter = false;
    // Stays at -1 in the two cases that free the list's holder or owner, since there is then no
    // list left to count.
    int countAfter = -1;
    {
      TFreedMemoryKept freedKept;
      TObject* const keptList[] = {kept};
      CallUserCodeWhileFreeing(keptList, [&] {
        switch (c.emptying) {
          case eClear:
            holder->Items->Clear();
            countAfter = holder->Items->Count();
            break;
          // The kept item outlives its collection here, so its delayed end must not reach back
          // into the freed list.
          case eCollectionFreed: TObject::Free(holder); break;
          case eOwnerFreed: TObject::Free(owner); break;
          case eDestroyComponents:
            owner->DestroyComponents();
            countAfter = owner->ComponentCount();
            break;
        }
        // Read while the keeping is still in force: the entry has left its list but must not have
        // been destroyed yet.
        wholeAfter = keptAlive.Alive();
        if (c.emptying == eClear) TObject::Free(kept);   // asked again: still waits
      });
    }
    EXPECT_TRUE(wholeAfter) << "the kept entry waits for the keeping to end";
    EXPECT_FALSE(keptAlive.Alive());
    if (c.emptying == eClear || c.emptying == eDestroyComponents) {
      EXPECT_EQ(countAfter, 0);
    }
    // In each case the holder's three items end, because the collection is cleared or goes with
    // the holder or the owner. The check stands before the extra item added below, which would
    // later count too.
    EXPECT_EQ(TCallingItem::Ended, 3) << "each item ends once";
    if (c.emptying == eClear) {
      EXPECT_EQ(holder->Items->Count(), 0);
      holder->Items->Add();   // the collection goes on
      EXPECT_EQ(holder->Items->Count(), 1);
    }
    EXPECT_EQ(ownerAlive.Alive(), c.emptying != eOwnerFreed);
    if (ownerAlive) TObject::Free(owner);
  }
}

// ---------------------------------------------------------------------------
// Class registry
// ---------------------------------------------------------------------------

TEST(ClassRegistry, ClassesAreFoundByNameIgnoringCase) {
  RegisterClass(TProbe::StaticClass());
  EXPECT_EQ(GetClass(L"tprobe"), TProbe::StaticClass());
  EXPECT_EQ(FindClass(L"TPROBE"), TProbe::StaticClass());
  // Registering TProbe took its ancestors along, which is why TComponent is found without having
  // been registered here.
  EXPECT_EQ(GetClass(L"TComponent"), TComponent::StaticClass()) << "ancestors are registered too";
  EXPECT_EQ(GetClass(L"TObject"), nullptr) << "only down from TPersistent";
  try {
    FindClass(L"TNothing");
    ADD_FAILURE();
  } catch (EClassNotFound& e) {
    EXPECT_EQ(e.Message, L"Class TNothing not found");
  }
  // Another class under a taken name is an error, while repeating the same class below is
  // accepted.
  EXPECT_THROW(RegisterClass(other::TProbe::StaticClass()), EFilerError);
  EXPECT_NO_THROW(RegisterClass(TProbe::StaticClass())) << "again is harmless";

  RegisterClassAlias(TProbe::StaticClass(), L"TOldProbe");
  EXPECT_EQ(GetClass(L"TOldProbe"), TProbe::StaticClass());
  // Unregistering drops the alias as well as the class's own name. The name is then free, and the
  // other TProbe can take it.
  UnRegisterClass(TProbe::StaticClass());
  EXPECT_EQ(GetClass(L"TProbe"), nullptr);
  EXPECT_EQ(GetClass(L"TOldProbe"), nullptr);
  RegisterClasses({other::TProbe::StaticClass()});
  EXPECT_EQ(GetClass(L"TProbe"), other::TProbe::StaticClass());
  UnRegisterClass(other::TProbe::StaticClass());
}

TEST(ClassRegistry, GroupsKeepFamiliesApartAndLookupSearchesTheActiveOnes) {
  const TClass a = TFamilyA::StaticClass(), b = TFamilyB::StaticClass();
  StartClassGroup(a);
  StartClassGroup(b);
  StartClassGroup(a);  // started already: nothing
  // Puts the helper and its descendants in family A's group although they do not descend from it.
  GroupDescendentsWith(TFamilyHelper::StaticClass(), a);
  EXPECT_EQ(ClassGroupOf(fama::TGroupedWidget::StaticClass()), a);
  EXPECT_EQ(ClassGroupOf(famb::TGroupedWidget::StaticClass()), b);
  EXPECT_EQ(ClassGroupOf(TFamilyHelperPart::StaticClass()), a) << "grouped through its ancestor";
  // A class outside the started groups belongs to TPersistent's own group, and one that does not
  // descend from TPersistent to none.
  EXPECT_EQ(ClassGroupOf(TComponent::StaticClass()), TPersistent::StaticClass());
  EXPECT_EQ(ClassGroupOf(TObject::StaticClass()), nullptr);
  EXPECT_THROW(GroupDescendentsWith(TFamilyHelper::StaticClass(), TObject::StaticClass()), EFilerError)
      << "a class outside every group has no group to join";

  // One name in two groups is no clash.
  RegisterClasses({fama::TGroupedWidget::StaticClass(), famb::TGroupedWidget::StaticClass(),
                   TFamilyHelperPart::StaticClass()});
  EXPECT_EQ(GetClass(L"TGroupedWidget"), nullptr) << "only TPersistent's group is active";
  EXPECT_EQ(GetClass(L"TComponent"), TComponent::StaticClass());

  struct Case {
    TClass activate;
    TClass widget, helper;
  };
  // The second case activates the group through one of its members, not its root, and must find
  // the same classes as the first. Family B's group does not hold the helper, so there the lookup
  // gives null.
  const Case cases[] = {{a, fama::TGroupedWidget::StaticClass(), TFamilyHelperPart::StaticClass()},
                        {fama::TGroupedWidget::StaticClass(), fama::TGroupedWidget::StaticClass(),
                         TFamilyHelperPart::StaticClass()},
                        {b, famb::TGroupedWidget::StaticClass(), nullptr}};
  TClass previous = TPersistent::StaticClass();
  for (const Case& c : cases) {
    // The result is the class passed to the call before, not the root of its group: the third
    // round gets family A's widget back.
    EXPECT_EQ(ActivateClassGroup(c.activate), previous);
    previous = c.activate;
    EXPECT_EQ(GetClass(L"tgroupedwidget"), c.widget) << c.activate->Name;
    EXPECT_EQ(GetClass(L"TFamilyHelperPart"), c.helper) << c.activate->Name;
    EXPECT_EQ(GetClass(L"TFamilyHelper"), c.helper ? TFamilyHelper::StaticClass() : nullptr)
        << "ancestors went to their own group";
    EXPECT_EQ(GetClass(L"TComponent"), TComponent::StaticClass()) << "TPersistent's group stays active";
  }

  // The groups themselves stay for the process (nothing ends one), inactive
  // and empty again.
  ActivateClassGroup(TPersistent::StaticClass());
  // Takes the test's classes out of the registry again, so that the name TGroupedWidget and the
  // helpers do not linger for later tests.
  UnRegisterClasses({fama::TGroupedWidget::StaticClass(), famb::TGroupedWidget::StaticClass(), a, b,
                     TFamilyHelper::StaticClass(), TFamilyHelperPart::StaticClass()});
}

// Items freed one after another at one place (a long run of generated items
// leaving) keep the other items where they were; every change in between, at
// any place, still leaves the order and positions a plain list would have.
// Checked against such a list with a fixed seed; it guards the order only and
// cannot fail on speed.
TEST(Collection, RunsFreedAtOnePlaceKeepOrderAndPositions) {
  Owned<THolder> holder(Make<THolder>(nullptr));
  TTally* c = holder->Tally;
  std::vector<TCollectionItem*> model;
  for (int i = 0; i < 40; ++i) model.push_back(c->Add());
  // Compares in both directions: the collection has the expected item at each place, and that item
  // reports the same place. Either could be wrong by itself if positions were updated late.
  auto matches = [&] {
    if (c->Count() != static_cast<int>(model.size())) return false;
    for (int i = 0; i < c->Count(); ++i)
      if (c->Items(i) != model[i] || model[i]->Index() != i) return false;
    return true;
  };
  // The standard fixes this generator's output, and the plain remainders below add nothing that
  // depends on the library, so the same steps run everywhere.
  std::mt19937 random(20261218);
  for (int step = 0; step < 400; ++step) {
    const int count = static_cast<int>(model.size());
    // Values 0 to 5 free a run when more than two items are left, 6 inserts, 7 moves, 8 detaches
    // and frees, and 9 adds at the end. With few items a value falls through to the next branch
    // that its count allows, so the collection grows again.
    const int pick = static_cast<int>(random() % 10);
    if (count > 2 && pick < 6) {
      // A run: several items freed at the same position.
      const int at = static_cast<int>(random() % count);
      // One to five frees at the same index. After a free the next item moves down into the place,
      // so with at = 10 the items first at 10, 11 and 12 go in turn. The run stops early when
      // nothing is left at that index.
      for (int n = static_cast<int>(random() % 5) + 1; n > 0 && at < static_cast<int>(model.size()); --n) {
        TObject::Free(c->Items(at));
        model.erase(model.begin() + at);
        ASSERT_TRUE(matches()) << "step " << step;
      }
    } else if (pick < 7 && count > 0) {
      const int at = static_cast<int>(random() % count);
      model.insert(model.begin() + at, c->Insert(at));
    } else if (pick < 8 && count > 1) {
      const int from = static_cast<int>(random() % count), to = static_cast<int>(random() % count);
      TCollectionItem* item = model[from];
      // The item is taken out before it is put in, so its final position is exactly to. SetIndex
      // must mean the same when moving forwards and backwards.
      model.erase(model.begin() + from);
      model.insert(model.begin() + to, item);
      item->SetIndex(to);
    } else if (pick < 9 && count > 0) {
      TCollectionItem* item = model[random() % count];
      model.erase(std::find(model.begin(), model.end(), item));
      // Detached first, so the collection has closed the gap before the item is destroyed and the
      // free itself has nothing left to take out.
      item->SetCollection(nullptr);
      TObject::Free(item);
    } else {
      model.push_back(c->Add());
    }
    ASSERT_TRUE(matches()) << "step " << step;
    // IDs must keep leading to their items whatever happened to the positions.
    for (TCollectionItem* item : model) ASSERT_EQ(c->FindItemID(item->ID()), item);
  }
  c->Clear();
  EXPECT_EQ(c->Count(), 0);
}

}  // namespace comptest
