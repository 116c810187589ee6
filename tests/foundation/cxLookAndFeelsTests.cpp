#include "platform/WinApi.h"
#include "foundation/cxLookAndFeels.h"

#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "foundation/cxLookAndFeelPaintersNative.h"
#include "foundation/cxLookAndFeelPaintersOffice11.h"
#include "foundation/cxLookAndFeelPaintersRegistry.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/dxCore.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"
#include "tests/support/EscapedExceptions.h"
#include "platform/core/Components.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "tests/foundation/cxLookAndFeelsTestSupport.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {


// The painters the program draws with, by style.
TcxCustomLookAndFeelPainterClass FlatP() { return TcxFlatLookAndFeelPainter::Instance(); }
TcxCustomLookAndFeelPainterClass StandardP() { return TcxStandardLookAndFeelPainter::Instance(); }
TcxCustomLookAndFeelPainterClass UltraFlatP() { return TcxUltraFlatLookAndFeelPainter::Instance(); }
TcxCustomLookAndFeelPainterClass NativeP() { return TcxWinXPLookAndFeelPainter::Instance(); }
TcxCustomLookAndFeelPainterClass Office11P() { return TcxOffice11LookAndFeelPainter::Instance(); }

// A skin painter, found by name in the painter registry.
class TSkinStandIn : public TcxCustomLookAndFeelPainter {
 public:
  TSkinStandIn() = default;
};
const TSkinStandIn SkinP;

// Records every OnChanged of the look-and-feels it watches.
class TChangeLog : public TObject {
 public:
  struct Entry {
    TcxLookAndFeel* Sender;
    TcxLookAndFeelValues Values;
  };
  std::vector<Entry> Entries;
  void Watch(TcxLookAndFeel* L) { L->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TChangeLog::Changed>(this); }
  void Changed(TcxLookAndFeel* Sender, TcxLookAndFeelValues Values) { Entries.push_back({Sender, Values}); }
  int CountFor(TcxLookAndFeel* L) const {
    int n = 0;
    for (const Entry& e : Entries) n += e.Sender == L;
    return n;
  }
};

// A follower that counts and may run an action when told.
class TCountingFollower : public TObject, public IcxLookAndFeelFollower {
 public:
  int Changes = 0, Destroyings = 0;
  TcxLookAndFeelValues LastValues;
  std::function<void()> OnChange;
  TObject* FollowerObject() override { return this; }
  void HandleMasterChange(TcxLookAndFeel*, TcxLookAndFeelValues AValues) override {
    ++Changes;
    LastValues = AValues;
    if (OnChange) OnChange();
  }
  void HandleMasterDestroying(TcxLookAndFeel*) override { ++Destroyings; }
};

class cxLookAndFeel : public ::testing::Test {
 protected:
  void SetUp() override {
    cxLookAndFeelPaintersRegistryInitialize();
    cxLookAndFeelsInitialize();
    Root()->Reset();
    Root()->Refresh();
  }
  void TearDown() override {
    Root()->Reset();
    cxGetStylePainterRegistry()->Unregister(L"UserSkin");
    Root()->Refresh();
    cxLookAndFeelsFinalize();
    cxLookAndFeelPaintersRegistryFinalize();
  }
  static TcxLookAndFeel* Root() { return cxGetGlobalLookAndFeel(); }
};

}  // namespace

TEST_F(cxLookAndFeel, AFreshObjectFollowsTheRootDefaults) {
  ASSERT_NE(Root(), nullptr);
  EXPECT_TRUE(Root()->IsRootLookAndFeel());
  EXPECT_EQ(Root()->MasterLookAndFeel(), nullptr);
  Owned<TcxLookAndFeel> laf(Make<TcxLookAndFeel>(nullptr));
  EXPECT_EQ(laf->Kind(), lfUltraFlat);
  EXPECT_FALSE(laf->NativeStyle());
  EXPECT_EQ(laf->SkinName(), L"");
  EXPECT_TRUE(laf->AssignedValues().Empty());
  EXPECT_EQ(laf->Painter(), UltraFlatP());
  EXPECT_EQ(laf->MasterLookAndFeel(), Root());
  EXPECT_EQ(Root()->Painter(), UltraFlatP());
}

TEST_F(cxLookAndFeel, PainterFollowsTheKindTable) {
  Owned<TcxLookAndFeel> laf(Make<TcxLookAndFeel>(nullptr));
  const struct {
    TcxLookAndFeelKind Kind;
    TcxCustomLookAndFeelPainterClass Painter;
    TcxLookAndFeelStyle Style;
  } cases[] = {{lfFlat, FlatP(), lfsFlat},
               {lfStandard, StandardP(), lfsStandard},
               {lfOffice11, Office11P(), lfsOffice11},
               {lfUltraFlat, UltraFlatP(), lfsUltraFlat}};
  for (const auto& c : cases) {
    laf->SetKind(c.Kind);
    EXPECT_EQ(laf->Painter(), c.Painter) << TypeInfoOf<TcxLookAndFeelKind>().NameOf(c.Kind);
    EXPECT_EQ(laf->ActiveStyle(), c.Style);
  }
}

TEST_F(cxLookAndFeel, NativeStyleUsesTheThemedPainterOnlyWhenThemesAreUsable) {
  Owned<TcxLookAndFeel> laf(Make<TcxLookAndFeel>(nullptr));
  laf->SetKind(lfOffice11);
  laf->SetNativeStyle(true);
  const bool themed = dxAreThemesUsable();
  EXPECT_EQ(laf->Painter(), themed ? NativeP() : Office11P());
  EXPECT_EQ(laf->ActiveStyle(), themed ? lfsNative : lfsOffice11);
}

TEST_F(cxLookAndFeel, RootChangesReachFollowersWithoutTheirOwnValueOnce) {
  Owned<TChangeLog> log(Make<TChangeLog>());
  Owned<TcxLookAndFeel> free(Make<TcxLookAndFeel>(nullptr)), own(Make<TcxLookAndFeel>(nullptr));
  own->SetKind(lfFlat);
  log->Watch(free.get());
  log->Watch(own.get());

  Root()->SetKind(lfOffice11);
  EXPECT_EQ(free->Kind(), lfOffice11);
  EXPECT_EQ(free->Painter(), Office11P());
  ASSERT_EQ(log->CountFor(free.get()), 1);
  EXPECT_EQ(log->Entries[0].Values, TcxLookAndFeelValues{lfvKind});
  EXPECT_EQ(own->Kind(), lfFlat);
  EXPECT_EQ(log->CountFor(own.get()), 0) << "an assigned kind shuts the root's change out";

  // No-op sets raise nothing: the same value again, and a value equal to the
  // inherited one (which still becomes assigned, and so stored).
  log->Entries.clear();
  Root()->SetKind(lfOffice11);
  free->SetKind(lfOffice11);
  EXPECT_TRUE(log->Entries.empty());
  EXPECT_TRUE(free->AssignedValues().Contains(lfvKind));
  Root()->SetKind(lfStandard);
  EXPECT_EQ(free->Kind(), lfOffice11);
  EXPECT_TRUE(log->Entries.empty());
}

TEST_F(cxLookAndFeel, AChildFollowsItsMasterUntilItAssignsItsOwnValue) {
  Owned<TChangeLog> log(Make<TChangeLog>());
  Owned<TcxLookAndFeel> master(Make<TcxLookAndFeel>(nullptr)), child(Make<TcxLookAndFeel>(nullptr));
  master->SetKind(lfStandard);
  log->Watch(child.get());
  child->SetMasterLookAndFeel(master.get());
  EXPECT_EQ(child->MasterLookAndFeel(), master.get());
  EXPECT_EQ(child->Kind(), lfStandard);
  ASSERT_EQ(log->Entries.size(), 1u);
  EXPECT_EQ(log->Entries[0].Values, TcxLookAndFeelValues{lfvKind});

  // The master's master is the root: a root change passes through.
  log->Entries.clear();
  Root()->SetNativeStyle(true);
  EXPECT_TRUE(child->NativeStyle());
  ASSERT_EQ(log->Entries.size(), 1u);
  EXPECT_EQ(log->Entries[0].Values, TcxLookAndFeelValues{lfvNativeStyle});

  log->Entries.clear();
  child->SetKind(lfFlat);
  master->SetKind(lfOffice11);
  EXPECT_EQ(child->Kind(), lfFlat);
  EXPECT_EQ(log->Entries.size(), 1u) << "only the child's own set";

  // Giving the value back raises exactly what changed.
  log->Entries.clear();
  child->SetAssignedValues(TcxLookAndFeelValues());
  EXPECT_EQ(child->Kind(), lfOffice11);
  ASSERT_EQ(log->Entries.size(), 1u);
  EXPECT_EQ(log->Entries[0].Values, TcxLookAndFeelValues{lfvKind});
  log->Entries.clear();
  child->SetAssignedValues(TcxLookAndFeelValues());
  child->SetMasterLookAndFeel(master.get());
  EXPECT_TRUE(log->Entries.empty());

  // A master may not follow its follower: the request is refused quietly and
  // changes nothing.
  log->Entries.clear();
  EXPECT_NO_THROW(master->SetMasterLookAndFeel(child.get()));
  EXPECT_EQ(master->MasterLookAndFeel(), Root());
  EXPECT_EQ(child->MasterLookAndFeel(), master.get());
  EXPECT_TRUE(log->Entries.empty());
}

TEST_F(cxLookAndFeel, DestroyingAMasterMovesItsFollowersToTheRoot) {
  Owned<TcxLookAndFeel> child(Make<TcxLookAndFeel>(nullptr));
  Owned<TCountingFollower> watcher(Make<TCountingFollower>());
  {
    Owned<TcxLookAndFeel> master(Make<TcxLookAndFeel>(nullptr));
    master->SetKind(lfFlat);
    master->AddChangeListener(watcher.get());
    child->SetMasterLookAndFeel(master.get());
    EXPECT_EQ(child->Kind(), lfFlat);
  }
  EXPECT_EQ(watcher->Destroyings, 1);
  EXPECT_EQ(child->MasterLookAndFeel(), Root());
  EXPECT_EQ(child->Kind(), lfUltraFlat);
  Root()->SetKind(lfStandard);
  EXPECT_EQ(child->Kind(), lfStandard);
}

// Frees its victim the first time the look-and-feel it watches changes.
struct TFreeOnChange : TObject {
  TObject* Victim = nullptr;
  void Changed(TcxLookAndFeel*, TcxLookAndFeelValues) { TObject::Free(std::exchange(Victim, nullptr)); }
};

// A follower that moves to the root as its master goes hears of its new
// values; its handler may free the next follower of the dying master, which
// must then not be told of the master's end.
TEST_F(cxLookAndFeel, AFollowerFreedWhileItsMasterGoesIsNotToldOfIt) {
  THeapGuard guard;
  auto* master = Make<TcxLookAndFeel>(nullptr);
  master->SetKind(lfFlat);
  Owned<TcxLookAndFeel> first(Make<TcxLookAndFeel>(nullptr));
  auto* second = Make<TcxLookAndFeel>(nullptr);
  Owned<TCountingFollower> watcher(Make<TCountingFollower>());
  first->SetMasterLookAndFeel(master);
  second->SetMasterLookAndFeel(master);
  master->AddChangeListener(watcher.get());
  Owned<TFreeOnChange> freer(Make<TFreeOnChange>());
  freer->Victim = second;
  first->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TFreeOnChange::Changed>(freer.get());
  TObject::Free(master);
  EXPECT_EQ(freer->Victim, nullptr);
  EXPECT_EQ(first->MasterLookAndFeel(), Root());
  EXPECT_EQ(first->Kind(), lfUltraFlat);
  EXPECT_EQ(watcher->Destroyings, 1);
}

// Runs its action once, the first time the look-and-feel it watches changes.
struct TActionOnChange : TObject {
  std::function<void()> Action;
  void Changed(TcxLookAndFeel*, TcxLookAndFeelValues) {
    if (Action) std::exchange(Action, nullptr)();
  }
};

// A handler run while a master tells its followers of its end (here the
// change of a follower moving to the root) may hand that master out again:
// as a master, or as the master an Assign copies. Nobody follows it after it
// is gone; whoever took it follows the root.
TEST_F(cxLookAndFeel, AMasterTakenAgainWhileItGoesLeavesItsTakersOnTheRoot) {
  for (const bool byAssign : {false, true}) {
    SCOPED_TRACE(byAssign ? "assign" : "master");
    THeapGuard guard;
    auto* master = Make<TcxLookAndFeel>(nullptr);
    master->SetKind(lfFlat);
    Owned<TcxLookAndFeel> first(Make<TcxLookAndFeel>(nullptr)), second(Make<TcxLookAndFeel>(nullptr)),
        taker(Make<TcxLookAndFeel>(nullptr));
    first->SetMasterLookAndFeel(master);
    second->SetMasterLookAndFeel(master);
    taker->SetKind(lfStandard);
    TcxLookAndFeel* const dying = master;
    Owned<TActionOnChange> action(Make<TActionOnChange>());
    action->Action = [&] {
      if (byAssign)
        taker->Assign(second.get());   // second still follows the dying master
      else
        taker->SetMasterLookAndFeel(dying);
    };
    first->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TActionOnChange::Changed>(action.get());
    TObject::Free(master);
    EXPECT_EQ(taker->MasterLookAndFeel(), Root());
    EXPECT_EQ(second->MasterLookAndFeel(), Root());
    taker->Reset();
    Root()->SetKind(lfOffice11);
    EXPECT_EQ(taker->Kind(), lfOffice11);
    EXPECT_EQ(taker->Painter(), Office11P());
  }
}

TEST_F(cxLookAndFeel, FollowersLeavingOrFreedDuringANotificationAreToldAtMostOnce) {
  Owned<TcxLookAndFeel> master(Make<TcxLookAndFeel>(nullptr));
  Owned<TCountingFollower> a(Make<TCountingFollower>()), c(Make<TCountingFollower>()), d(Make<TCountingFollower>());
  auto* b = Make<TCountingFollower>();
  bool bFreed = false;
  for (TObject* f : std::initializer_list<TObject*>{a.get(), c.get(), b, d.get()}) master->AddChangeListener(f);
  master->AddChangeListener(a.get());  // no duplicates
  master->AddChangeListener(nullptr);
  Owned<TObject> plain(Make<TObject>());
  master->AddChangeListener(plain.get());  // not a follower: ignored
  // a leaves the list while told; c frees b before b's turn; d after them
  // is told once all the same.
  a->OnChange = [&] { master->RemoveChangeListener(a.get()); };
  c->OnChange = [&] {
    if (!bFreed) {
      master->RemoveChangeListener(b);
      TObject::Free(b);
      bFreed = true;
    }
  };
  master->SetKind(lfOffice11);
  EXPECT_EQ(a->Changes, 1);
  EXPECT_EQ(c->Changes, 1);
  EXPECT_EQ(d->Changes, 1);
  EXPECT_EQ(d->LastValues, TcxLookAndFeelValues{lfvKind});
  master->SetKind(lfFlat);
  EXPECT_EQ(a->Changes, 1);
  EXPECT_EQ(c->Changes, 2);
  EXPECT_EQ(d->Changes, 2);
  master->RemoveChangeListener(c.get());
  master->RemoveChangeListener(d.get());
}

TEST_F(cxLookAndFeel, SkinPainterComesFromTheRegistryByName) {
  Owned<TcxLookAndFeel> laf(Make<TcxLookAndFeel>(nullptr));
  laf->SetKind(lfFlat);
  laf->SetSkinName(L"UserSkin");
  EXPECT_EQ(laf->SkinPainter(), nullptr) << "not registered yet";
  EXPECT_EQ(laf->Painter(), FlatP());

  // Registration alone does not reach an object that draws without a skin;
  // the next change that reaches it picks the skin up.
  ASSERT_TRUE(cxGetStylePainterRegistry()->Register(L"UserSkin", &SkinP, nullptr));
  EXPECT_EQ(laf->Painter(), FlatP());
  Root()->Refresh();
  EXPECT_EQ(laf->SkinPainter(), &SkinP);
  EXPECT_EQ(laf->Painter(), &SkinP);

  // A follower inherits the skin by name (case-insensitive lookup).
  Owned<TcxLookAndFeel> child(Make<TcxLookAndFeel>(nullptr));
  child->SetMasterLookAndFeel(laf.get());
  EXPECT_EQ(child->Painter(), &SkinP);
  laf->SetSkinName(L"userskin");
  EXPECT_EQ(child->SkinName(), L"userskin");
  EXPECT_EQ(child->Painter(), &SkinP);

  // Native style clears the skin painter (themes or not).
  child->SetNativeStyle(true);
  EXPECT_EQ(child->SkinPainter(), nullptr);
  EXPECT_NE(child->Painter(), &SkinP);
  child->SetNativeStyle(false);

  // Objects drawing with a skin hear of the registry: removing the skin
  // falls back to the kind's painter at once.
  ASSERT_TRUE(cxGetStylePainterRegistry()->Unregister(L"UserSkin"));
  EXPECT_EQ(laf->Painter(), FlatP());
  EXPECT_EQ(child->Painter(), FlatP());
}

TEST_F(cxLookAndFeel, SetStyleSetsNativeStyleAndTheKindExceptForNative) {
  Owned<TcxLookAndFeel> laf(Make<TcxLookAndFeel>(nullptr));
  laf->SetKind(lfFlat);
  laf->SetStyle(lfsNative);
  EXPECT_TRUE(laf->NativeStyle());
  EXPECT_EQ(laf->Kind(), lfFlat);
  laf->SetStyle(lfsOffice11);
  EXPECT_FALSE(laf->NativeStyle());
  EXPECT_EQ(laf->Kind(), lfOffice11);
  laf->SetStyle(lfsStandard);
  EXPECT_EQ(laf->Kind(), lfStandard);
}

TEST_F(cxLookAndFeel, AssignCopiesValuesAndMasterAndRefusesOtherClasses) {
  Owned<TChangeLog> log(Make<TChangeLog>());
  Owned<TcxLookAndFeel> master(Make<TcxLookAndFeel>(nullptr)), source(Make<TcxLookAndFeel>(nullptr)),
      target(Make<TcxLookAndFeel>(nullptr));
  master->SetNativeStyle(true);
  source->SetMasterLookAndFeel(master.get());
  source->SetKind(lfOffice11);
  log->Watch(target.get());
  target->Assign(source.get());
  EXPECT_EQ(target->MasterLookAndFeel(), master.get());
  EXPECT_EQ(target->AssignedValues(), TcxLookAndFeelValues{lfvKind});
  EXPECT_EQ(target->Kind(), lfOffice11);
  EXPECT_TRUE(target->NativeStyle());
  ASSERT_EQ(log->Entries.size(), 1u);
  EXPECT_EQ(log->Entries[0].Values, (TcxLookAndFeelValues{lfvKind, lfvNativeStyle}));
  Owned<TPersistent> other(Make<TPersistent>());
  EXPECT_THROW(target->Assign(other.get()), Exception);
}

// A chain A follows B follows C: C copying A would make C follow B, which
// follows C; the copy takes A's values and leaves C's master alone, and a
// change then runs down the chain once.
TEST_F(cxLookAndFeel, AssignNeverClosesAMasterLoop) {
  Owned<TcxLookAndFeel> a(Make<TcxLookAndFeel>(nullptr)), b(Make<TcxLookAndFeel>(nullptr)),
      c(Make<TcxLookAndFeel>(nullptr));
  a->SetMasterLookAndFeel(b.get());
  b->SetMasterLookAndFeel(c.get());
  a->SetSkinName(L"Copied");
  c->Assign(a.get());
  ASSERT_EQ(c->MasterLookAndFeel(), Root());
  EXPECT_EQ(c->AssignedValues(), TcxLookAndFeelValues{lfvSkinName});
  EXPECT_EQ(c->SkinName(), L"Copied");
  c->SetKind(lfOffice11);
  EXPECT_EQ(b->Kind(), lfOffice11);
  EXPECT_EQ(a->Kind(), lfOffice11);
  // Setting the same master directly is refused just as quietly; a change
  // still runs down the chain once.
  EXPECT_NO_THROW(c->SetMasterLookAndFeel(a.get()));
  EXPECT_EQ(c->MasterLookAndFeel(), Root());
  c->SetKind(lfStandard);
  EXPECT_EQ(a->Kind(), lfStandard);
  a->SetMasterLookAndFeel(nullptr);
  b->SetMasterLookAndFeel(nullptr);
}

TEST_F(cxLookAndFeel, ControllersWriteTheRootAndTheLastOneResetsIt) {
  Owned<TcxLookAndFeel> laf(Make<TcxLookAndFeel>(nullptr));
  auto* first = Make<TcxLookAndFeelController>(nullptr);
  auto* second = Make<TcxLookAndFeelController>(nullptr);
  laf->AddChangeListener(first);  // a controller only follows the root
  first->SetKind(lfOffice11);
  EXPECT_EQ(Root()->Kind(), lfOffice11);
  EXPECT_EQ(second->Kind(), lfOffice11);
  EXPECT_EQ(laf->Kind(), lfOffice11);
  TObject::Free(first);
  EXPECT_EQ(Root()->Kind(), lfOffice11) << "one controller is left";
  TObject::Free(second);
  EXPECT_TRUE(Root()->AssignedValues().Empty());
  EXPECT_EQ(laf->Kind(), lfUltraFlat);
}

// ---------------------------------------------------------------------------
// Streaming
// ---------------------------------------------------------------------------

namespace {

class TLafHolder : public TComponent {
  DECLARE_CLASS(TLafHolder, TComponent)
  explicit TLafHolder(TComponent* AOwner) : TComponent(AOwner), FLookAndFeel(Make<TcxLookAndFeel>(this)) {}
  ~TLafHolder() override { TObject::Free(FLookAndFeel); }
  TcxLookAndFeel* LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TcxLookAndFeel* AValue) { FLookAndFeel->Assign(AValue); }

 private:
  TcxLookAndFeel* FLookAndFeel;
};

BEGIN_CLASS(TLafHolder, TComponent, (ConstructWith<TLafHolder, TComponent>))
  b.Prop(L"LookAndFeel", &TLafHolder::LookAndFeel, &TLafHolder::SetLookAndFeel);
END_CLASS

std::string WrittenText(TComponent* c) {
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), c);
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  return std::string(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
}

void ReadText(const std::string& AText, TComponent* c) {
  Owned<TMemoryStream> text(Make<TMemoryStream>()), binary(Make<TMemoryStream>());
  text->WriteBuffer(AText.data(), static_cast<int>(AText.size()));
  text->SetPosition(0);
  ObjectTextToBinary(text.get(), binary.get());
  binary->SetPosition(0);
  ReadComponentFromStream(binary.get(), c);
}

size_t Occurrences(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(cxLookAndFeel, OnlyAssignedValuesAreStoredAndAnAssignedEmptySkinNameSurvives) {
  Owned<TLafHolder> holder(Make<TLafHolder>(nullptr));
  holder->SetName(L"Holder");
  EXPECT_EQ(WrittenText(holder.get()).find("LookAndFeel"), std::string::npos);

  ReadText(
      "object Holder: TLafHolder\n"
      "  LookAndFeel.Kind = lfUltraFlat\n"
      "  LookAndFeel.SkinName = ''\n"
      "end\n",
      holder.get());
  EXPECT_EQ(holder->LookAndFeel()->AssignedValues(), (TcxLookAndFeelValues{lfvKind, lfvSkinName}));
  const std::string text = WrittenText(holder.get());
  EXPECT_EQ(Occurrences(text, "LookAndFeel.SkinName = ''"), 1u) << text;
  EXPECT_EQ(Occurrences(text, "LookAndFeel.Kind = lfUltraFlat"), 1u) << text;
  EXPECT_EQ(text.find("NativeStyle"), std::string::npos) << text;

  // A named skin is written once, by the published property.
  Owned<TLafHolder> copy(Make<TLafHolder>(nullptr));
  holder->LookAndFeel()->SetSkinName(L"UserSkin");
  holder->LookAndFeel()->SetNativeStyle(false);
  const std::string named = WrittenText(holder.get());
  EXPECT_EQ(Occurrences(named, "SkinName"), 1u) << named;
  ReadText(named, copy.get());
  EXPECT_EQ(copy->LookAndFeel()->AssignedValues(), cxAllLookAndFeelValues);
  EXPECT_EQ(copy->LookAndFeel()->SkinName(), L"UserSkin");
  EXPECT_FALSE(copy->LookAndFeel()->NativeStyle());
}

// ---------------------------------------------------------------------------
// System colours
// ---------------------------------------------------------------------------

TEST(cxSystemPaletteChanged, PrimaryNotifiersRunFirstEachListFromLastToFirst) {
  // Started modules (the painters' glyphs) may hold notifiers of their own.
  TcxSystemPaletteChangedListener* const before = cxSystemPaletteChangedListener();
  std::vector<int> order;
  struct Recorder : TObject {
    std::vector<int>* Order;
    int Id;
    void Fire() { Order->push_back(Id); }
  };
  std::vector<Owned<Recorder>> recorders;
  std::vector<Owned<TcxSystemPaletteChangedNotifier>> notifiers;
  const std::pair<int, bool> made[] = {{1, false}, {2, true}, {3, false}, {4, true}};
  for (auto [id, primary] : made) {
    recorders.emplace_back(Make<Recorder>());
    recorders.back()->Order = &order;
    recorders.back()->Id = id;
    notifiers.emplace_back(Make<TcxSystemPaletteChangedNotifier>(primary));
    notifiers.back()->OnSystemPaletteChanged =
        TcxSystemPaletteChangedEvent::Bind<&Recorder::Fire>(recorders.back().get());
  }
  TcxSystemPaletteChangedListener* listener = cxSystemPaletteChangedListener();
  ASSERT_NE(listener, nullptr);
  HWND wnd = listener->WindowHandle();
  // No top-level window of its own: the thread's relay hands it the broadcast.
  EXPECT_NE(GetAncestor(wnd, GA_PARENT), GetDesktopWindow());
  SendMessageW(wnd, WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(order, (std::vector<int>{4, 2, 3, 1}));
  notifiers.clear();
  EXPECT_EQ(cxSystemPaletteChangedListener(), before) << "the last notifier takes the listener with it";
  EXPECT_EQ(IsWindow(wnd) != FALSE, before != nullptr);
}

TEST_F(cxLookAndFeel, ASystemColourChangeRaisesTheNativeStyleChange) {
  Owned<TChangeLog> log(Make<TChangeLog>());
  Owned<TcxLookAndFeel> laf(Make<TcxLookAndFeel>(nullptr));
  laf->SetKind(lfFlat);  // shuts the root's own change out of the count
  laf->SetNativeStyle(false);
  log->Watch(laf.get());
  SendMessageW(cxSystemPaletteChangedListener()->WindowHandle(), WM_SYSCOLORCHANGE, 0, 0);
  ASSERT_EQ(log->CountFor(laf.get()), 1);
  EXPECT_EQ(log->Entries[0].Values, TcxLookAndFeelValues{lfvNativeStyle});
}

// The Office 2003 brushes are made anew first when the system colours
// change. The system out of GDI objects for them: every look-and-feel still
// hears of the change, and the failure comes up once.
TEST_F(cxLookAndFeel, AColourChangeWhoseOffice2003BrushesFailStillReachesEveryLookAndFeel) {
  Owned<TChangeLog> log(Make<TChangeLog>());
  Owned<TcxLookAndFeel> laf(Make<TcxLookAndFeel>(nullptr));
  laf->SetKind(lfFlat);
  laf->SetNativeStyle(false);
  log->Watch(laf.get());
  dxAddOffice11ColorsUser();
  TEscapedExceptions escaped;
  GdiAccounting::FailCreations(0, 1000000);
  SendMessageW(cxSystemPaletteChangedListener()->WindowHandle(), WM_SYSCOLORCHANGE, 0, 0);
  GdiAccounting::ResetFailures();
  EXPECT_EQ(log->CountFor(laf.get()), 1);
  EXPECT_EQ(escaped.Messages.size(), 1u);
  // The next change finds the system well again and makes the brushes.
  SendMessageW(cxSystemPaletteChangedListener()->WindowHandle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_NE(dxOffice11Palette.MenuBackBrush, nullptr);
  dxRemoveOffice11ColorsUser();
}

// A change handler that runs a test's action.
struct TChangeAction : TObject {
  std::function<void(TcxLookAndFeel*, TcxLookAndFeelValues)> Action;
  void Changed(TcxLookAndFeel* Sender, TcxLookAndFeelValues Values) { Action(Sender, Values); }
  void Watch(TcxLookAndFeel* L) { L->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TChangeAction::Changed>(this); }
};

// A look-and-feel's change handler may free other look-and-feels, and so
// their colour notifiers: each notifier there when the colours changed is
// told at most once, and one freed before its turn is not told at all.
TEST_F(cxLookAndFeel, AColourChangeHandlerThatFreesLookAndFeelsTellsEachAtMostOnce) {
  THeapGuard guard;
  Owned<TChangeLog> log(Make<TChangeLog>());
  auto* a = Make<TcxLookAndFeel>(nullptr);
  auto* b = Make<TcxLookAndFeel>(nullptr);
  Owned<TcxLookAndFeel> c(Make<TcxLookAndFeel>(nullptr));
  // Their own values: the root's change, which the colours raise too, is not theirs.
  for (TcxLookAndFeel* l : {a, b, c.get()}) {
    l->SetKind(lfFlat);
    l->SetNativeStyle(false);
  }
  log->Watch(a);
  log->Watch(b);
  // Told last to first: c goes first and frees the two before it.
  Owned<TChangeAction> freer(Make<TChangeAction>());
  freer->Action = [&](TcxLookAndFeel* Sender, TcxLookAndFeelValues Values) {
    log->Changed(Sender, Values);
    TObject::Free(std::exchange(a, nullptr));
    TObject::Free(std::exchange(b, nullptr));
  };
  freer->Watch(c.get());
  SendMessageW(cxSystemPaletteChangedListener()->WindowHandle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(log->Entries.size(), 1u);
  EXPECT_EQ(log->CountFor(c.get()), 1);
}

// With no painter module running, a look-and-feel's notifier may be the only
// one: a handler that frees it takes the shared listener and its window with
// it while the listener tells of the change.
TEST(cxSystemPaletteChanged, AHandlerThatFreesTheLastNotifierEndsTheNotification) {
  fndtest::TLookAndFeelModulesDown down;
  if (!down.Down() || cxSystemPaletteChangedListener())
    GTEST_SKIP() << "another notifier keeps the listener in this program";
  THeapGuard guard;
  auto* laf = Make<TcxLookAndFeel>(nullptr);
  int changes = 0;
  Owned<TChangeAction> freer(Make<TChangeAction>());
  freer->Action = [&](TcxLookAndFeel* Sender, TcxLookAndFeelValues) {
    ++changes;
    TObject::Free(Sender);
  };
  freer->Watch(laf);
  TcxSystemPaletteChangedListener* listener = cxSystemPaletteChangedListener();
  ASSERT_NE(listener, nullptr);
  const HWND wnd = listener->WindowHandle();
  SendMessageW(wnd, WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(cxSystemPaletteChangedListener(), nullptr);
  EXPECT_FALSE(IsWindow(wnd));
}

// Look-and-feels that draw with a skin hear of every registration; one whose
// change handler frees the others tells each listener there at most once.
TEST_F(cxLookAndFeel, ARegistryChangeHandlerThatFreesListenersTellsEachAtMostOnce) {
  THeapGuard guard;
  TcxExtendedStylePainters* registry = cxGetStylePainterRegistry();
  ASSERT_TRUE(registry->Register(L"UserSkin", &SkinP, nullptr));
  Owned<TChangeLog> log(Make<TChangeLog>());
  auto* a = Make<TcxLookAndFeel>(nullptr);
  auto* b = Make<TcxLookAndFeel>(nullptr);
  Owned<TcxLookAndFeel> c(Make<TcxLookAndFeel>(nullptr));
  for (TcxLookAndFeel* l : {a, b, c.get()}) {
    l->SetSkinName(L"UserSkin");
    ASSERT_EQ(l->SkinPainter(), &SkinP);
  }
  log->Watch(a);
  log->Watch(b);
  // Told last to first: c goes first, frees the two before it and keeps
  // listening (it still draws with its skin).
  Owned<TChangeAction> freer(Make<TChangeAction>());
  freer->Action = [&](TcxLookAndFeel* Sender, TcxLookAndFeelValues Values) {
    log->Changed(Sender, Values);
    TObject::Free(std::exchange(a, nullptr));
    TObject::Free(std::exchange(b, nullptr));
  };
  freer->Watch(c.get());
  const TSkinStandIn other;
  ASSERT_TRUE(registry->Register(L"OtherSkin", &other, nullptr));
  EXPECT_EQ(log->Entries.size(), 1u);
  EXPECT_EQ(log->CountFor(c.get()), 1);
  EXPECT_EQ(c->SkinPainter(), &SkinP);
  c.reset();
  EXPECT_TRUE(registry->Unregister(L"OtherSkin"));
}

TEST(cxLookAndFeelModule, TheRootFindsTheRegistryAndGoesBeforeIt) {
  fndtest::TLookAndFeelModulesDown down;
  ASSERT_TRUE(down.Down()) << "something besides the module list keeps the look-and-feel steps running";
  ASSERT_EQ(cxGetGlobalLookAndFeel(), nullptr);
  ASSERT_EQ(cxGetStylePainterRegistry(), nullptr);
  cxLookAndFeelPaintersRegistryInitialize();
  cxLookAndFeelsInitialize();
  TcxLookAndFeel* root = cxGetGlobalLookAndFeel();
  ASSERT_NE(root, nullptr);
  Owned<TCountingFollower> watcher(Make<TCountingFollower>());
  root->AddChangeListener(watcher.get());
  cxGetStylePainterRegistry()->Register(L"UserSkin", &SkinP, nullptr);
  root->SetSkinName(L"UserSkin");
  EXPECT_EQ(root->Painter(), &SkinP) << "the registry exists when the root is made";
  Owned<TcxLookAndFeel> follower(Make<TcxLookAndFeel>(nullptr));
  EXPECT_EQ(follower->Painter(), &SkinP);

  cxLookAndFeelsFinalize();
  EXPECT_EQ(cxGetGlobalLookAndFeel(), nullptr);
  EXPECT_EQ(watcher->Destroyings, 1);
  EXPECT_NE(cxGetStylePainterRegistry(), nullptr) << "the registry outlives the root";
  EXPECT_EQ(follower->MasterLookAndFeel(), nullptr);
  follower->Refresh();
  EXPECT_EQ(follower->SkinName(), L"") << "inherited values fall back to the defaults";
  EXPECT_EQ(follower->Kind(), lfUltraFlat);
  cxGetStylePainterRegistry()->Unregister(L"UserSkin");
  cxLookAndFeelPaintersRegistryFinalize();
  follower->Refresh();  // no registry: no skin, no crash
  EXPECT_EQ(follower->SkinPainter(), nullptr);
}
