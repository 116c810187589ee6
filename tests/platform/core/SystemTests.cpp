// The object model: class references (typed ones too), published properties
// and methods, publishing inherited properties, method pointers, message
// tables, sets, enumeration names, module steps.
#include "platform/core/Components.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Modules.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Persistent.h"
#include "platform/core/Streams.h"
#include "platform/core/SystemLibraries.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace systest {

DECLARE_ENUM(TTone, toLow = 2, toMid, toHigh)
using TTones = TSet<TTone, 8>;

struct TMsg {
  unsigned Msg;
  int Result;
};

int g_alive = 0;

class TShape : public TPersistent {
  DECLARE_CLASS(TShape, TPersistent)
  TShape() { ++g_alive; }
  ~TShape() override { --g_alive; }
  int Width = 0;
  TTones Tones;
  TNotifyEvent OnDraw;
  void Paint(TMsg& m) { m.Result += 1; }
  void DefaultHandler(void* m) override { static_cast<TMsg*>(m)->Result = -1; }
  void AfterConstruction() override {
    if (Width < 0) throw EInvalidOperation(L"refused");
  }
};

class TSquare : public TShape {
  DECLARE_CLASS(TSquare, TShape)
  int side = 0;
  int drawn = 0;
  void Draw(TObject*) { ++drawn; }
  void PaintTwice(TMsg& m) {
    DispatchInherited(TSquare::StaticClass(), &m);
    m.Result += 10;
  }
};

class TBroken : public TShape {
  DECLARE_CLASS(TBroken, TShape)
  TBroken() { Width = -1; }
};

BEGIN_CLASS(TShape, TPersistent, (ConstructPlain<TShape>))
  b.Field(L"Width", &TShape::Width);
  b.Field(L"Tones", &TShape::Tones);
  b.Field(L"OnDraw", &TShape::OnDraw);
  b.Message<&TShape::Paint>(WM_PAINT);
END_CLASS

BEGIN_CLASS(TSquare, TShape, (ConstructPlain<TSquare>))
  b.Field(L"Width", &TShape::Width);  // republished from the base: keeps its place
  b.Field(L"Side", &TSquare::side);
  b.Method<&TSquare::Draw>(L"Draw");
  b.Message<&TSquare::PaintTwice>(WM_PAINT);
END_CLASS

IMPLEMENT_CLASS(TBroken, TShape, (ConstructPlain<TBroken>))

TEST(ObjectModel, ClassReferencesConstructAndKnowTheirAncestry) {
  TObject* o = TSquare::StaticClass()->NewInstance();
  EXPECT_EQ(o->ClassName(), L"TSquare");
  EXPECT_EQ(o->ClassParent(), TShape::StaticClass());
  EXPECT_TRUE(o->InheritsFrom(TPersistent::StaticClass()));
  EXPECT_FALSE(TShape::StaticClass()->InheritsFrom(TSquare::StaticClass()));
  TObject::Free(o);
  EXPECT_THROW(TObject::StaticClass()->NewInstance(), EInvalidOperation) << "abstract";
}

TEST(ObjectModel, FailedAfterConstructionFreesTheObject) {
  const int before = g_alive;
  EXPECT_THROW(TBroken::StaticClass()->NewInstance(), EInvalidOperation);
  EXPECT_EQ(g_alive, before);
}

TEST(ObjectModel, ASmartPointerFreesThroughFree) {
  struct TWatched : TObject {
    bool* seen;
    explicit TWatched(bool* s) : seen(s) {}
    void BeforeDestruction() override { *seen = true; }
  };
  bool seen = false;
  { TObjectPtr<TWatched> p(Make<TWatched>(&seen)); }
  EXPECT_TRUE(seen) << "BeforeDestruction runs, as with any other owner";
}

// Whatever its class, an object clears the watches on it as it begins to be freed: a check
// made from its own destruction already reads it as gone, and objects ended without Free
// (members, a plain delete) clear theirs in ~TObject.
TEST(ObjectWatches, EveryObjectReadsAsGoneOnceItBeginsToBeFreed) {
  struct TCallsOut : TObject {
    const TObjectWatch* watch = nullptr;
    bool seenAlive = true;
    void BeforeDestruction() override { seenAlive = watch->Alive(); }
  };
  auto* plain = Make<TCallsOut>();
  TObjectWatch onPlain(plain), onOther;
  plain->watch = &onPlain;
  auto* other = Make<TStringList>();
  onOther.Reset(other);
  TAliveScope both{plain, other, nullptr};
  EXPECT_TRUE(both.Alive());
  TObject::Free(plain);
  EXPECT_FALSE(onPlain.Alive());
  EXPECT_EQ(onPlain.Get(), nullptr);
  EXPECT_TRUE(onOther.Alive()) << "only the freed object's watches clear";
  EXPECT_FALSE(both.Alive());

  {
    TStringList member;  // never passes Free
    TObjectWatch onMember(&member);
    onOther.Reset(&member);
    member.~TStringList();
    EXPECT_FALSE(onMember.Alive());
    EXPECT_FALSE(onOther.Alive());
    ::new (&member) TStringList();  // the scope's end destroys it again
  }
  TObject::Free(other);
}

// Each thread keeps its own record of the frees under way: while one thread frees an object
// and waits inside that free, another thread's free is its own, neither sees the other's.
TEST(ObjectModel, FreesUnderWayAreEachThreadsOwn) {
  struct TGoing : TObject {
    std::function<void()> OnGoing;
    void BeforeDestruction() override {
      if (OnGoing) OnGoing();
    }
  };
  auto* onMain = Make<TGoing>();
  auto* onWorker = Make<TGoing>();
  std::mutex lock;
  std::condition_variable changed;
  bool workerInside = false, mainChecked = false;
  bool workerSeesItsOwn = false, workerSeesMains = true, mainSeesItsOwn = false, mainSeesWorkers = true;
  onWorker->OnGoing = [&] {
    workerSeesItsOwn = TObject::FreeUnderWay(onWorker);
    workerSeesMains = TObject::FreeUnderWay(onMain);
    std::unique_lock<std::mutex> held(lock);
    workerInside = true;
    changed.notify_all();
    changed.wait(held, [&] { return mainChecked; });
  };
  onMain->OnGoing = [&] {
    std::thread worker([&] { TObject::Free(onWorker); });
    {
      std::unique_lock<std::mutex> held(lock);
      changed.wait(held, [&] { return workerInside; });
      mainSeesItsOwn = TObject::FreeUnderWay(onMain);
      mainSeesWorkers = TObject::FreeUnderWay(onWorker);
      mainChecked = true;
      changed.notify_all();
    }
    worker.join();
  };
  TObject::Free(onMain);
  EXPECT_TRUE(workerSeesItsOwn);
  EXPECT_FALSE(workerSeesMains);
  EXPECT_TRUE(mainSeesItsOwn);
  EXPECT_FALSE(mainSeesWorkers);
}

TEST(ObjectWatches, CallUserCodeSaysWhetherTheWatchedObjectsSurvived) {
  auto* a = Make<TStringList>();
  auto* b = Make<TStringList>();
  bool ran = false;
  EXPECT_TRUE(CallUserCode({a, b}, [&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(CallUserCode({a, b}, [&] { FreeAndNil(b); }));
  EXPECT_THROW((void)CallUserCode({a}, [] { throw EInvalidOperation(L"raised by a handler"); }), EInvalidOperation);
  // A watch released before its object goes leaves nothing behind to be cleared.
  { TObjectWatch early(a); }
  int hooked = 0;
  static int* counter = nullptr;
  counter = &hooked;
  const TObjectWatch::TFreeingHook old = TObjectWatch::SetFreeingHook([](TObject*) { ++*counter; });
  TObject::Free(a);
  TObjectWatch::SetFreeingHook(old);
  EXPECT_GE(hooked, 1) << "the process-wide listener hears of every object";
}

// A scope and a call into user code watch every object they are given, the last of a full
// set as well as the first; more than a scope can hold does not compile.
TEST(ObjectWatches, EveryObjectOfAFullSetIsWatched) {
  using P = TObject*;
  static_assert(TAliveScope::kMax == 8);
  static_assert(std::is_constructible_v<TAliveScope, P, P, P, P, P, P, P, P>);
  static_assert(!std::is_constructible_v<TAliveScope, P, P, P, P, P, P, P, P, P>);
  TStringList* o[8];
  for (TStringList*& object : o) object = Make<TStringList>();
  {
    TAliveScope all{o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]};
    TObject::Free(o[7]);
    EXPECT_FALSE(all.Alive());
  }
  o[7] = Make<TStringList>();
  EXPECT_FALSE(CallUserCode({o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]}, [&] { FreeAndNil(o[7]); }));
  for (TStringList* object : o) TObject::Free(object);
}

TEST(ObjectModel, AProgramIsNoLibrary) { EXPECT_FALSE(IsLibrary()); }

TEST(ObjectModel, PublishedPropertiesInheritedInOrder) {
  std::vector<String> names;
  for (const TPropInfo* p : TSquare::StaticClass()->Properties()) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<String>{L"Width", L"Tones", L"OnDraw", L"Side"}));

  TSquare sq;
  const TPropInfo* tones = TSquare::StaticClass()->FindProperty(L"tones");
  ASSERT_NE(tones, nullptr);
  EXPECT_EQ(tones->Kind(), tkSet);
  EXPECT_EQ(tones->PropType->CompType->Name, L"TTone");
  tones->SetOrd(&sq, TTones{toHigh}.ToBits());
  EXPECT_TRUE(sq.Tones.Contains(toHigh));
  EXPECT_FALSE(sq.Tones.Contains(toLow));
}

TEST(ObjectModel, EventsBindToPublishedMethodsByName) {
  TSquare sq;
  const TPublishedMethod* m = TSquare::StaticClass()->FindMethod(L"DRAW");
  ASSERT_NE(m, nullptr);
  TSquare::StaticClass()->FindProperty(L"OnDraw")->SetMethod(&sq, {m->Code, &sq, m->Signature});
  ASSERT_TRUE(sq.OnDraw.Assigned());
  sq.OnDraw(&sq);
  EXPECT_EQ(sq.drawn, 1);
  EXPECT_TRUE(sq.OnDraw == TNotifyEvent::Bind<&TSquare::Draw>(&sq)) << "same object, same method";
  TSquare other;
  EXPECT_FALSE(sq.OnDraw == TNotifyEvent::Bind<&TSquare::Draw>(&other));
  EXPECT_EQ(TSquare::StaticClass()->FindMethodByCode(m->Code), m);

  // A method of another shape is refused rather than called with wrong arguments.
  const auto wrong = TClosure<void(int)>::FromMethod({m->Code, &sq, m->Signature});
  EXPECT_FALSE(wrong.Assigned());
}

// Accessors of every shape a publishing function passes: a field, member
// functions, and callables without captures; one read-only.
class TCircle : public TPersistent {
  DECLARE_CLASS(TCircle, TPersistent)
  int Radius = 0;
  String Label;
  String Title() const { return Label; }
  void SetTitle(const String& v) { Label = L"[" + v + L"]"; }
};

BEGIN_CLASS(TCircle, TPersistent, (ConstructPlain<TCircle>))
  b.Field(L"Radius", &TCircle::Radius);
  b.Prop(L"Title", &TCircle::Title, &TCircle::SetTitle);
  b.Prop(L"Diameter", [](TCircle* c) { return 2.0 * c->Radius; }, [](TCircle* c, double d) { c->Radius = int(d / 2); });
  b.Prop(L"Area", [](TCircle* c) { return 3 * c->Radius * c->Radius; }, nullptr);
END_CLASS

TEST(ObjectModel, APropertyIsReadAndWrittenOnlyThroughItsOwnKind) {
  TCircle c;
  TClass cls = TCircle::StaticClass();
  const TPropInfo* diameter = cls->FindProperty(L"Diameter");
  const TPropInfo* title = cls->FindProperty(L"Title");
  const TPropInfo* area = cls->FindProperty(L"Area");
  ASSERT_TRUE(diameter && title && area);
  diameter->SetFloat(&c, 10);
  EXPECT_EQ(c.Radius, 5);
  title->SetStr(&c, L"x");
  EXPECT_EQ(title->GetStr(&c), L"[x]");
  EXPECT_EQ(area->GetOrd(&c), 75);
  EXPECT_TRUE(area->IsReadOnly());
  EXPECT_TRUE(area->CanRead(pvOrd));
  EXPECT_FALSE(area->CanWrite(pvOrd));
  EXPECT_FALSE(title->CanRead(pvOrd));

  // Another kind's accessor, or a write to a read-only one, is refused by
  // name and changes nothing.
  try {
    area->SetOrd(&c, 1);
    ADD_FAILURE() << "a read-only property was written";
  } catch (const EInvalidOperation& e) {
    EXPECT_NE(e.Message.find(L"Area"), String::npos) << Utf8(e.Message);
    EXPECT_NE(e.Message.find(L"read-only"), String::npos) << Utf8(e.Message);
  }
  EXPECT_THROW(title->GetOrd(&c), EInvalidOperation);
  EXPECT_THROW(diameter->SetStr(&c, L"1"), EInvalidOperation);
  EXPECT_THROW(title->GetObj(&c), EInvalidOperation);
  EXPECT_EQ(c.Radius, 5);
  EXPECT_EQ(c.Label, L"[x]");

  // A record copied (as a descendant's Publish does) still reaches its accessors.
  const TPropInfo copy = *title;
  copy.SetStr(&c, L"y");
  EXPECT_EQ(copy.GetStr(&c), L"[y]");
}

TEST(ObjectModel, MessagesFindTheMostDerivedHandler) {
  TSquare sq;
  TMsg paint{WM_PAINT, 0};
  sq.Dispatch(&paint);
  EXPECT_EQ(paint.Result, 11) << "derived handler passed the message to the base one";
  TMsg other{WM_SIZE, 0};
  sq.Dispatch(&other);
  EXPECT_EQ(other.Result, -1) << "no handler: DefaultHandler";
  TShape sh;
  TMsg base{WM_PAINT, 0};
  sh.Dispatch(&base);
  EXPECT_EQ(base.Result, 1);
}

TEST(ObjectModel, EnumerationNamesAndSets) {
  const TTypeInfo& t = TypeInfoOf<TTone>();
  EXPECT_EQ(t.MinValue, 2);
  EXPECT_EQ(t.MaxValue, 4);
  EXPECT_EQ(EnumName(toMid), L"toMid");
  EXPECT_EQ(t.ValueOf(L"TOHIGH"), toHigh);
  EXPECT_EQ(t.ValueOf(L"toNone"), -1);
  EXPECT_EQ(t.NameOf(1), L"");

  const TTones a{toLow, toMid}, b{toMid, toHigh};
  EXPECT_TRUE((a + b) == TTones({toLow, toMid, toHigh}));
  EXPECT_TRUE((a - b) == TTones({toLow}));
  EXPECT_TRUE((a * b) == TTones({toMid}));
  EXPECT_TRUE(TTones{toMid} <= a);
  EXPECT_FALSE(a <= b);
  EXPECT_TRUE(TTones::FromBits(a.ToBits()) == a);
}

// A set of N elements at each width its storage takes: the last element and the one past it,
// the operators across the whole width, and the bits the stream stores.
template <int N>
void CheckSetOfWidth() {
  SCOPED_TRACE(N);
  using S = TSet<int, N>;
  S s{0, N - 1};
  EXPECT_TRUE(s.Contains(0) && s.Contains(N - 1));
  EXPECT_EQ(s.Contains(N - 2), N == 2);
  s.Include(N).Include(-1);
  EXPECT_FALSE(s.Contains(N)) << "past the end: ignored";
  EXPECT_FALSE(s.Contains(-1));
  EXPECT_TRUE((s - S{N - 1}) == S{0});
  EXPECT_TRUE((s + S{N / 2}).Contains(N / 2));
  EXPECT_TRUE((s * S{N - 1, 1}) == S{N - 1});
  EXPECT_TRUE(S{N - 1} <= s);
  s.Exclude(N - 1);
  EXPECT_FALSE(s.Contains(N - 1));
  EXPECT_FALSE(s.Empty());
  EXPECT_TRUE((s - S{0}).Empty());
  const int low = std::min(N, 64);
  const S top{low - 1, 0};
  EXPECT_EQ(top.ToBits(), (UInt64(1) << (low - 1)) | 1u);
  EXPECT_TRUE(S::FromBits(top.ToBits()) == top);
  EXPECT_TRUE(S::FromBits(~UInt64(0)).Contains(low - 1));
  if (N < 64) {
    EXPECT_FALSE(S::FromBits(~UInt64(0)).Contains(N)) << "bits past the set are dropped";
  }
}

TEST(ObjectModel, SetsOfEveryWidthKeepTheirElements) {
  CheckSetOfWidth<2>();
  CheckSetOfWidth<8>();
  CheckSetOfWidth<9>();
  CheckSetOfWidth<16>();
  CheckSetOfWidth<17>();
  CheckSetOfWidth<32>();
  CheckSetOfWidth<33>();
  CheckSetOfWidth<64>();
  CheckSetOfWidth<65>();
  CheckSetOfWidth<256>();
}

// ---------------------------------------------------------------------------
// Typed class references
// ---------------------------------------------------------------------------

DECLARE_ENUM(TLookState, lsNormal, lsActive, lsDisabled)

// A family built like the container styles: owner, state, parent style and a
// flag, through a reference to whichever class a virtual function answers.
class TLook : public TPersistent {
  DECLARE_CLASS(TLook, TPersistent)
  TLook(TPersistent* owner, TLookState state, TLook* parentLook, bool direct)
      : Owner(owner), State(state), ParentLook(parentLook), Direct(direct) {}
  virtual String Kind() const { return L"look"; }
  void AfterConstruction() override { CompletedAs = Kind(); }
  TPersistent* Owner;
  TLookState State;
  TLook* ParentLook;
  bool Direct;
  String CompletedAs;
};
class TEditLook : public TLook {
  DECLARE_CLASS(TEditLook, TLook)
  using TLook::TLook;
  String Kind() const override { return L"edit"; }
};
// Registers no constructor: only references made at compile time build it.
class TPlainLook : public TLook {
  DECLARE_CLASS(TPlainLook, TLook)
  using TLook::TLook;
};
class TAbstractLook : public TLook {
  DECLARE_CLASS(TAbstractLook, TLook)
  using TLook::TLook;
  String Kind() const override = 0;
};

using TLookClass = TClassOf<TLook, TPersistent*, TLookState, TLook*, bool>;
using TEditLookClass = TClassOf<TEditLook, TPersistent*, TLookState, TLook*, bool>;

BEGIN_CLASS(TLook, TPersistent, nullptr)
  b.Constructor<TPersistent*, TLookState, TLook*, bool>();
END_CLASS
BEGIN_CLASS(TEditLook, TLook, nullptr)
  b.Constructor<TPersistent*, TLookState, TLook*, bool>();
END_CLASS
IMPLEMENT_CLASS(TPlainLook, TLook, nullptr)
IMPLEMENT_CLASS(TAbstractLook, TLook, nullptr)

TEST(ClassReferences, TypedReferencesBuildTheReferencedClassWithAllArguments) {
  TShape owner;
  const TLookClass cls = TLookClass::Of<TEditLook>();
  Owned<TLook> normal(cls.Create(&owner, lsNormal, nullptr, true));
  Owned<TLook> active(cls.Create(&owner, lsActive, normal.get(), false));
  EXPECT_EQ(normal->ClassType(), TEditLook::StaticClass());
  EXPECT_EQ(active->CompletedAs, L"edit") << "completed as Make<T> does: the override runs";
  EXPECT_EQ(active->Owner, &owner);
  EXPECT_EQ(active->State, lsActive);
  EXPECT_EQ(active->ParentLook, normal.get());
  EXPECT_TRUE(normal->Direct);
  EXPECT_FALSE(active->Direct);

  // Compared and converted like the class record it holds.
  const TClass plain = cls;
  EXPECT_EQ(plain, TEditLook::StaticClass());
  EXPECT_TRUE(cls == TEditLook::StaticClass());
  EXPECT_TRUE(cls != TLookClass::Of<TLook>());
  EXPECT_TRUE(cls.InheritsFrom(TLook::StaticClass()));
  EXPECT_EQ(cls->Name, String(L"TEditLook"));
  const TLookClass widened = TEditLookClass::Of<TEditLook>();
  EXPECT_TRUE(widened == cls) << "a descendant family's reference serves as its base family's";

  const TLookClass none;
  EXPECT_FALSE(none);
  EXPECT_TRUE(none == nullptr);
  EXPECT_THROW(none.Create(&owner, lsNormal, nullptr, false), EInvalidOperation);
  EXPECT_THROW(TLookClass::Of<TAbstractLook>().Create(&owner, lsNormal, nullptr, false), EInvalidOperation);
}

TEST(ClassReferences, ReferencesFromRunTimeClassesUseTheClassesOwnConstructors) {
  TShape owner;
  Owned<TLook> first(TLookClass::Of<TEditLook>().Create(&owner, lsNormal, nullptr, false));
  // "A new one of the same class", from an object's class record.
  Owned<TLook> twin(TLookClass(first->ClassType()).Create(&owner, lsDisabled, first.get(), false));
  EXPECT_EQ(twin->ClassType(), TEditLook::StaticClass());
  EXPECT_EQ(twin->CompletedAs, L"edit");
  EXPECT_EQ(twin->State, lsDisabled);

  // A class without a constructor of its own for these arguments must not
  // quietly become its ancestor.
  EXPECT_THROW(TLookClass(TPlainLook::StaticClass()).Create(&owner, lsNormal, nullptr, false), EInvalidOperation);
  EXPECT_THROW(TLookClass(TShape::StaticClass()), EInvalidCast) << "not of the family";
  EXPECT_FALSE(TLookClass(static_cast<TClass>(nullptr)));

  // One object argument: the virtual constructor the component stream uses.
  using TComponentClass = TClassOf<TComponent, TComponent*>;
  Owned<TComponent> parent(TComponentClass(TComponent::StaticClass()).Create(nullptr));
  TComponent* child = TComponentClass(TComponent::StaticClass()).Create(parent.get());
  EXPECT_EQ(child->Owner(), parent.get());
}

// ---------------------------------------------------------------------------
// Publishing inherited properties
// ---------------------------------------------------------------------------

// The Custom class declares its properties; the concrete class publishes
// some of them in an order of its own, one with a default of its own.
class TCustomGauge : public TComponent {
  DECLARE_CLASS(TCustomGauge, TComponent)
  using TComponent::TComponent;
  int Min = 0, Max = 0, Position = 0;
  String Caption;
};
class TGauge : public TCustomGauge {
  DECLARE_CLASS(TGauge, TCustomGauge)
  explicit TGauge(TComponent* owner) : TCustomGauge(owner) { Max = 100; }
};
class TBigGauge : public TGauge {
  DECLARE_CLASS(TBigGauge, TGauge)
  using TGauge::TGauge;
};

BEGIN_CLASS(TCustomGauge, TComponent, (ConstructWith<TCustomGauge, TComponent>))
  b.DeclareField(L"Min", &TCustomGauge::Min);
  DefaultValue(b.DeclareField(L"Max", &TCustomGauge::Max), 0);
  b.DeclareField(L"Position", &TCustomGauge::Position);
  b.DeclareField(L"Caption", &TCustomGauge::Caption);
END_CLASS
BEGIN_CLASS(TGauge, TCustomGauge, (ConstructWith<TGauge, TComponent>))
  b.Publish({L"Caption", L"Position"});
  DefaultValue(b.Publish(L"Max"), 100);
END_CLASS
BEGIN_CLASS(TBigGauge, TGauge, (ConstructWith<TBigGauge, TComponent>))
  b.Publish(L"Min");
END_CLASS

std::vector<String> PropertyNames(TClass cls) {
  std::vector<String> names;
  for (const TPropInfo* p : cls->Properties()) names.push_back(p->Name);
  return names;
}

TEST(PublishingInheritedProperties, OnlyThePublishedOnesAreStreamedInTheConcreteClassOrder) {
  EXPECT_EQ(PropertyNames(TCustomGauge::StaticClass()), PropertyNames(TComponent::StaticClass()))
      << "declared, not published";
  EXPECT_EQ(TCustomGauge::StaticClass()->FindProperty(L"Position"), nullptr);
  EXPECT_EQ(PropertyNames(TGauge::StaticClass()),
            (std::vector<String>{L"Name", L"Tag", L"Caption", L"Position", L"Max"}));
  EXPECT_EQ(PropertyNames(TBigGauge::StaticClass()),
            (std::vector<String>{L"Name", L"Tag", L"Caption", L"Position", L"Max", L"Min"}));

  Owned<TGauge> gauge(Make<TGauge>(nullptr));
  gauge->SetName(L"Gauge1");
  gauge->Min = 5;
  gauge->Position = 40;
  gauge->Caption = L"Load";
  TMemoryStream bin, text;
  WriteComponentToStream(&bin, gauge.get());
  bin.SetPosition(0);
  ObjectBinaryToText(&bin, &text);
  const std::string written(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
  EXPECT_EQ(written, "object Gauge1: TGauge\r\n  Caption = 'Load'\r\n  Position = 40\r\nend\r\n")
      << "Min is not published; Max keeps the concrete class's default";

  gauge->Max = 7;
  bin.SetSize(0);
  WriteComponentToStream(&bin, gauge.get());
  bin.SetPosition(0);
  Owned<TGauge> back(Make<TGauge>(nullptr));
  ReadComponentFromStream(&bin, back.get());
  EXPECT_EQ(back->Caption, L"Load");
  EXPECT_EQ(back->Position, 40);
  EXPECT_EQ(back->Max, 7);
  EXPECT_EQ(back->Min, 0);
}

TEST(PublishingInheritedProperties, ANameNoAncestorDeclaresIsRefusedByName) {
  TClassBuilder<TGauge> b;
  try {
    b.Publish({L"Position", L"Maximum"});
    ADD_FAILURE() << "published an undeclared name";
  } catch (const EInvalidOperation& e) {
    EXPECT_NE(e.Message.find(L"Maximum"), String::npos) << e.Message;
  }
  TClassBuilder<TCustomGauge> own;
  EXPECT_THROW(own.Publish(L"Caption"), EInvalidOperation) << "a class's own declarations are not its ancestors'";
}

// A class that publishes a name twice does not even register.
class TTwiceGauge : public TGauge {
  DECLARE_CLASS(TTwiceGauge, TGauge)
  using TGauge::TGauge;
};
BEGIN_CLASS(TTwiceGauge, TGauge, (ConstructWith<TTwiceGauge, TComponent>))
  b.Publish({L"Caption", L"Min", L"Caption"});
END_CLASS

TEST(PublishingInheritedProperties, AClassPublishesItsOwnDeclarationFirstAndEachNameOnce) {
  TClassBuilder<TGauge> b;
  DefaultValue(b.DeclareField(L"Max", &TGauge::Position), 9);
  EXPECT_EQ(b.Publish(L"Max").Default, 9) << "the class's own declaration, not its ancestor's";
  EXPECT_THROW(b.Publish(L"Max"), EInvalidOperation);
  EXPECT_THROW(RegisterClass(TTwiceGauge::StaticClass()), EInvalidOperation);
  EXPECT_EQ(GetClass(L"TTwiceGauge"), nullptr);
}

// Registration checks a class's declaration but keeps none of its property
// records: they are built, once, where the class is first used. The counters
// tell how often each class's publishing function has run.
int g_counterBaseRuns = 0, g_counterRuns = 0;
class TCustomCounter : public TComponent {
  DECLARE_CLASS(TCustomCounter, TComponent)
  using TComponent::TComponent;
  int Count = 0;
};
class TCounter : public TCustomCounter {
  DECLARE_CLASS(TCounter, TCustomCounter)
  using TCustomCounter::TCustomCounter;
};
BEGIN_CLASS(TCustomCounter, TComponent, (ConstructWith<TCustomCounter, TComponent>))
  ++g_counterBaseRuns;
  b.DeclareField(L"Count", &TCustomCounter::Count);
END_CLASS
BEGIN_CLASS(TCounter, TCustomCounter, (ConstructWith<TCounter, TComponent>))
  ++g_counterRuns;
  b.Publish(L"Count");
END_CLASS

TEST(PublishingInheritedProperties, RegistrationChecksADeclarationWithoutKeepingItsRecords) {
  RegisterClass(TCounter::StaticClass());
  EXPECT_EQ(GetClass(L"TCounter"), TCounter::StaticClass());
  EXPECT_EQ(g_counterRuns, 1) << "registration runs the publishing function";
  EXPECT_EQ(g_counterBaseRuns, 1) << "and its ancestor's";
  RegisterClass(TCounter::StaticClass());
  EXPECT_EQ(g_counterRuns, 1) << "a class is checked once";

  // The first stream of the class builds its records, and they stay.
  Owned<TCounter> counter(Make<TCounter>(nullptr));
  counter->Count = 3;
  TMemoryStream bin;
  WriteComponentToStream(&bin, counter.get());
  EXPECT_EQ(g_counterRuns, 2) << "the checked records were dropped";
  EXPECT_EQ(g_counterBaseRuns, 2);
  bin.SetPosition(0);
  Owned<TCounter> back(Make<TCounter>(nullptr));
  ReadComponentFromStream(&bin, back.get());
  EXPECT_EQ(back->Count, 3);
  EXPECT_EQ(PropertyNames(TCounter::StaticClass()), (std::vector<String>{L"Name", L"Tag", L"Count"}));
  EXPECT_EQ(g_counterRuns, 2);
  EXPECT_EQ(g_counterBaseRuns, 2);
  UnRegisterClass(TCounter::StaticClass());
}

// ---------------------------------------------------------------------------

std::vector<std::string> g_steps;
bool g_failB = false;

TEST(ModuleSteps, StartInOrderStopInReverseAndUndoAFailedStart) {
  g_steps.clear();
  static const TModuleStep steps[] = {
      {L"test.A", [] { g_steps.push_back("+A"); }, [] { g_steps.push_back("-A"); }},
      {L"test.B",
       [] {
         if (g_failB) throw EInvalidOperation(L"B failed");
         g_steps.push_back("+B");
       },
       [] { g_steps.push_back("-B"); }},
  };
  // The observer hears of each step that runs, before and after it.
  SetModuleStepObserver([](const TModuleStep& step, bool finished) {
    g_steps.push_back((finished ? ">" : "<") + std::string(1, char(step.Name[5])));
  });
  g_failB = true;
  EXPECT_THROW(InitializeModules(steps), EInvalidOperation);
  EXPECT_EQ(g_steps, (std::vector<std::string>{"<A", "+A", ">A", "<B", "-A"}));
  EXPECT_FALSE(IsModuleInitialized(L"test.A"));

  g_failB = false;
  g_steps.clear();
  InitializeModules(steps);
  InitializeModules(steps);  // a second start of the same steps does nothing
  SetModuleStepObserver(nullptr);
  EXPECT_TRUE(IsModuleInitialized(L"test.B"));
  EXPECT_EQ(g_steps, (std::vector<std::string>{"<A", "+A", ">A", "<B", "+B", ">B"}));
}

TEST(SystemLibraries, BindsAnEntryOnFirstUseAndAnswersNullForWhatIsMissing) {
  const auto beep = SystemLibraryFunction<decltype(&MessageBeep)>(L"user32.dll", "MessageBeep");
  // Compared as the generic code pointer, which any entry converts to.
  using TAnyEntry = void (*)();
  EXPECT_EQ(reinterpret_cast<TAnyEntry>(beep),
            reinterpret_cast<TAnyEntry>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "MessageBeep")));
  // A DLL not loaded yet is loaded, and stays.
  const FARPROC compress = SystemLibraryProc(L"cabinet.dll", "FDICreate");
  ASSERT_NE(compress, nullptr);
  EXPECT_NE(GetModuleHandleW(L"cabinet.dll"), nullptr);
  EXPECT_EQ(SystemLibraryProc(L"user32.dll", "NoSuchEntryPoint"), nullptr);
  EXPECT_EQ(SystemLibraryProc(L"no-such-library.dll", "Anything"), nullptr);
}

// A finally step always runs and its own error reaches the caller; while the body's error
// unwinds the scope, the body's error is the one the caller hears of and the step's is dropped
// (a second error leaving the step used to end the whole program).
TEST(FinallySteps, TheStepAlwaysRunsAndTheFirstErrorReachesTheCaller) {
  struct Case {
    bool BodyFails, StepFails;
    const wchar_t* Expected;  // the message the caller catches, or nullptr
  };
  const Case cases[] = {
      {false, false, nullptr},
      {false, true, L"step"},
      {true, false, L"body"},
      {true, true, L"body"},
  };
  for (const Case& c : cases) {
    int ran = 0;
    const wchar_t* caught = nullptr;
    try {
      TFinally step{[&] {
        ++ran;
        if (c.StepFails) throw Exception(L"step");
      }};
      if (c.BodyFails) throw Exception(L"body");
    } catch (const Exception& e) {
      caught = e.Message == L"step" ? L"step" : e.Message == L"body" ? L"body" : L"?";
    }
    EXPECT_EQ(ran, 1);
    if (c.Expected)
      EXPECT_STREQ(caught, c.Expected) << c.BodyFails << c.StepFails;
    else
      EXPECT_EQ(caught, nullptr);
  }
  // Two steps of one scope: the first one's error unwinds through the second, which still runs.
  int second = 0;
  String first;
  try {
    TFinally outer{[&] {
      ++second;
      throw Exception(L"outer");
    }};
    TFinally inner{[] { throw Exception(L"inner"); }};
  } catch (const Exception& e) {
    first = e.Message;
  }
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, L"inner");
  // A scope of its own opened while another error unwinds (in a destructor): its step's error
  // reaches its own caller there, and the unwinding error still reaches the outer one.
  String heardInside, heardOutside;
  struct TCleanup {
    String& Heard;
    ~TCleanup() {
      try {
        TFinally step{[] { throw Exception(L"inner"); }};
      } catch (const Exception& e) {
        Heard = e.Message;
      }
    }
  };
  try {
    TCleanup cleanup{heardInside};
    throw Exception(L"body");
  } catch (const Exception& e) {
    heardOutside = e.Message;
  }
  EXPECT_EQ(heardInside, L"inner");
  EXPECT_EQ(heardOutside, L"body");
}

}  // namespace systest
