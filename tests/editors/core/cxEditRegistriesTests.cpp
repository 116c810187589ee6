/*
 * Checks the lookups and lists that tie editor kinds together: filter helpers found by properties
 * class, repository items with their listeners, and the registry of properties classes. The test's
 * properties classes form a chain of three, so a lookup can hit a class itself, climb to an
 * ancestor or find nothing. The repository tests follow notifications through a shared log and let
 * listeners change the list, or free the repository, while a notification is still running. The
 * filter controller and the class registry are shared, so the tests take back what they register
 * there.
 */
#include "platform/WinApi.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxFilterEditsController.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEdit.h"

#include "platform/core/Exceptions.h"
#include "tests/support/GuardedHeap.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Two editor kinds under one custom parent, and a third elsewhere.
class TCustomKindProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TCustomKindProperties, TcxCustomEditProperties)
  using TcxCustomEditProperties::TcxCustomEditProperties;
};
class TKindProperties : public TCustomKindProperties {
  DECLARE_CLASS(TKindProperties, TCustomKindProperties)
  using TCustomKindProperties::TCustomKindProperties;
};
// Is not itself given a helper, so looking it up has to climb to TKindProperties.
class TDerivedKindProperties : public TKindProperties {
  DECLARE_CLASS(TDerivedKindProperties, TKindProperties)
  using TKindProperties::TKindProperties;
};

// Adds nothing to the base helper; it exists to have an instance of its own, by which a test can
// tell whose registration was found.
class THelper : public TcxCustomFilterEditHelper {
 public:
  static TcxCustomFilterEditHelperClass Instance() {
    static const THelper helper;
    return &helper;
  }
};

class TKindRepositoryItem : public TcxEditRepositoryItem {
  DECLARE_CLASS(TKindRepositoryItem, TcxEditRepositoryItem)
  using TcxEditRepositoryItem::TcxEditRepositoryItem;
  TcxCustomEditPropertiesClass GetEditPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TKindProperties>();
  }
};

// Several listeners write to one log, so it shows the order in which they were told. Log has to be
// set before the listener is added to an item, as both methods use it unchecked.
struct TListener : IcxEditRepositoryItemListener {
  std::vector<String>* Log;
  String Name;
  void ItemRemoved(TcxEditRepositoryItem*) override { Log->push_back(Name + L" removed"); }
  void PropertiesChanged(TcxEditRepositoryItem*) override { Log->push_back(Name + L" changed"); }
};

}  // namespace

IMPLEMENT_CLASS(TCustomKindProperties, TcxCustomEditProperties, (ConstructWith<TCustomKindProperties, TPersistent>))
IMPLEMENT_CLASS(TKindProperties, TCustomKindProperties, (ConstructWith<TKindProperties, TPersistent>))
IMPLEMENT_CLASS(TDerivedKindProperties, TKindProperties, (ConstructWith<TDerivedKindProperties, TPersistent>))
IMPLEMENT_CLASS(TKindRepositoryItem, TcxEditRepositoryItem, (ConstructWith<TKindRepositoryItem, TComponent>))

TEST(cxFilterEditsController, HelpersAreFoundByTheParentOfThePropertiesClass) {
  // The text, masked and combo box editors' modules register their helpers at
  // start-up: out of the way for this test, back afterwards.
  const std::pair<TClass, TcxCustomFilterEditHelperClass> registered[] = {
      {TcxTextEditProperties::StaticClass(), TcxFilterTextEditHelper::Instance()},
      {TcxMaskEditProperties::StaticClass(), TcxFilterMaskEditHelper::Instance()},
      {TcxComboBoxProperties::StaticClass(), TcxFilterComboBoxHelper::Instance()}};
  for (const auto& [properties, helper] : registered) cxFilterEditsControllerInstance()->Unregister(properties, helper);
  // Runs when the test leaves this scope, also when the ASSERT below returns early, so later tests
  // find the helpers registered.
  TFinally restore{[&registered] {
    for (const auto& [properties, helper] : registered) cxFilterEditsControllerInstance()->Register(properties, helper);
  }};
  ASSERT_FALSE(cxFilterEditsControllerExists());
  cxFilterEditsControllerInstance()->Register(TKindProperties::StaticClass(), THelper::Instance());
  TcxFilterEditsController* controller = cxFilterEditsControllerInstance();
  EXPECT_EQ(controller->FindHelper(TKindProperties::StaticClass()), THelper::Instance());
  EXPECT_EQ(controller->FindHelper(TDerivedKindProperties::StaticClass()), THelper::Instance());
  // The search goes up and not down: a helper registered for a descendant does not serve its base
  // class.
  EXPECT_EQ(controller->FindHelper(TcxCustomEditProperties::StaticClass()), nullptr);
  // A helper registered later for an ancestor does not hide the nearer one.
  controller->Register(TCustomKindProperties::StaticClass(), TcxCustomFilterEditHelper::Instance());
  EXPECT_EQ(controller->FindHelper(TDerivedKindProperties::StaticClass()), THelper::Instance());
  EXPECT_EQ(controller->FindHelper(TCustomKindProperties::StaticClass()), TcxCustomFilterEditHelper::Instance());
  controller->Unregister(TCustomKindProperties::StaticClass(), TcxCustomFilterEditHelper::Instance());
  // The last unregistration frees the registry; the next use makes a new one.
  controller->Unregister(TKindProperties::StaticClass(), THelper::Instance());
  EXPECT_FALSE(cxFilterEditsControllerExists());
  // The old controller pointer is no longer valid here, so the registry is fetched anew. The call
  // itself creates an empty one, which the Register and Unregister pair below then removes again.
  EXPECT_EQ(cxFilterEditsControllerInstance()->Count(), 0);
  cxFilterEditsControllerInstance()->Register(TKindProperties::StaticClass(), THelper::Instance());
  cxFilterEditsControllerInstance()->Unregister(TKindProperties::StaticClass(), THelper::Instance());
  EXPECT_FALSE(cxFilterEditsControllerExists());
}

TEST(cxFilterEditsController, OperatorsAndFilterProperties) {
  const TcxCustomFilterEditHelperClass helper = TcxCustomFilterEditHelper::Instance();
  const TcxFilterControlOperators basic =
      helper->GetSupportedFilterOperators(nullptr, TcxIntegerValueType::Instance(), false);
  TcxFilterControlOperators expected;
  for (auto op : {fcoEqual, fcoNotEqual, fcoLess, fcoLessEqual, fcoGreater, fcoGreaterEqual, fcoBlanks, fcoNonBlanks})
    expected.Include(op);
  EXPECT_EQ(basic, expected);
  const TcxFilterControlOperators text =
      helper->GetSupportedFilterOperators(nullptr, TcxStringValueType::Instance(), true);
  EXPECT_TRUE(text.Contains(fcoLike));
  EXPECT_TRUE(text.Contains(fcoNotInList));
  EXPECT_FALSE(text.Contains(fcoToday));
  // A value is checked by its value type; without one nothing vouches for it (the value stays).
  Variant number(String(L"12"));
  EXPECT_TRUE(helper->IsValueValid(TcxIntegerValueType::Instance(), number));
  Variant unknown(String(L"12"));
  EXPECT_FALSE(helper->IsValueValid(nullptr, unknown));
  EXPECT_EQ(VarToStr(unknown), L"12");

  struct THandlers : TObject {
    void Changed(TObject*) {}
  } handlers;
  // The column gets settings that a filter box should not take over; each is checked on the
  // filter's properties afterwards.
  TcxCustomEditProperties* column = Make<TcxCustomEditProperties>(nullptr);
  column->SetReadOnly(true);
  column->SetBeepOnError(true);
  column->Alignment()->SetHorz(taRightJustify);
  column->Buttons()->Add();
  column->OnChange = TNotifyEvent::Bind<&THandlers::Changed>(&handlers);
  TcxCustomEditProperties* filter = Make<TcxCustomEditProperties>(nullptr);
  helper->InitializeProperties(filter, column, false);
  EXPECT_FALSE(filter->ReadOnly());
  EXPECT_FALSE(filter->BeepOnError());
  EXPECT_TRUE(filter->ValidateOnEnter());
  EXPECT_EQ(filter->Alignment()->Horz(), taLeftJustify);
  EXPECT_EQ(filter->Buttons()->Count(), 0);
  EXPECT_FALSE(static_cast<bool>(filter->OnChange));
  TObject::Free(filter);
  TObject::Free(column);
}

TEST(cxEditRepository, ItemsNameListenAndLeave) {
  TComponent* form = Make<TComponent>(nullptr);
  TcxEditRepository* repository = Make<TcxEditRepository>(form);
  repository->SetName(L"R");
  TcxEditRepositoryItem* item = repository->CreateItemEx(TcxEditRepositoryItemClass::Of<TKindRepositoryItem>(), form);
  item->SetName(L"First");
  EXPECT_EQ(repository->Count(), 1);
  EXPECT_EQ(repository->ItemByName(L"fIRST"), item);
  EXPECT_EQ(repository->ItemByName(L"Second"), nullptr);
  EXPECT_EQ(item->GetBaseName(), L"R");
  // The form owns the item, yet its parent is the repository that lists it: owner and parent are
  // separate roles.
  EXPECT_EQ(item->GetParentComponent(), repository);
  EXPECT_TRUE(dynamic_cast<TKindProperties*>(item->Properties()) != nullptr);
  // The item's properties are TKindProperties, so they can serve where that class or an ancestor
  // is asked for, but not where a descendant is.
  EXPECT_TRUE(item->ArePropertiesCompatible(TCustomKindProperties::StaticClass()));
  EXPECT_FALSE(item->ArePropertiesCompatible(TDerivedKindProperties::StaticClass()));
  EXPECT_THROW(item->SetParentComponent(form), EInvalidCast);

  // Listeners hear changes and the removal, the last registered first.
  std::vector<String> log;
  TListener a{}, b{};
  a.Log = b.Log = &log;
  a.Name = L"a";
  b.Name = L"b";
  item->AddListener(&a);
  item->AddListener(&b);
  // A second registration of a is ignored: it neither doubles its notification nor moves it ahead
  // of b.
  item->AddListener(&a);
  item->Properties()->SetAutoSelect(false);
  EXPECT_EQ(log, (std::vector<String>{L"b changed", L"a changed"}));
  log.clear();
  TObject::Free(item);
  EXPECT_EQ(log, (std::vector<String>{L"b removed", L"a removed"}));
  EXPECT_EQ(repository->Count(), 0);

  // The repository frees its items.
  repository->CreateItem(TcxEditRepositoryItemClass::Of<TKindRepositoryItem>());
  repository->CreateItem(TcxEditRepositoryItemClass::Of<TKindRepositoryItem>());
  EXPECT_EQ(repository->Count(), 2);
  TObject::Free(form);
}

// A listener's handler may take another listener off the item, or add one: every listener
// there when the walk reaches it hears of the change once, and every one the item has while
// it goes hears of its removal.
TEST(cxEditRepository, ListenersThatLeaveOrJoinDuringAWalkAreToldOnce) {
  struct TActingListener : TListener {
    std::function<void()> Act;
    void ItemRemoved(TcxEditRepositoryItem* Sender) override {
      TListener::ItemRemoved(Sender);
      // Act is emptied before it runs, so it acts once even if the action causes another
      // notification to this listener.
      if (Act) std::exchange(Act, nullptr)();
    }
    void PropertiesChanged(TcxEditRepositoryItem* Sender) override {
      TListener::PropertiesChanged(Sender);
      if (Act) std::exchange(Act, nullptr)();
    }
  };
  std::vector<String> log;
  TActingListener a{}, b{}, c{}, d{};
  for (auto [l, n] : {std::pair{&a, L"a"}, {&b, L"b"}, {&c, L"c"}, {&d, L"d"}}) {
    l->Log = &log;
    l->Name = n;
  }
  TComponent* owner = Make<TComponent>(nullptr);
  TcxEditRepositoryItem* item = Make<TKindRepositoryItem>(owner);
  item->AddListener(&a);
  item->AddListener(&b);
  item->AddListener(&c);
  // c is told first. Taking a off shifts b and c down by one, so a walk that simply counted its
  // index down from 2 to 1 would find c again; expected is b once, and a not at all.
  c.Act = [&] { item->RemoveListener(&a); };
  item->Properties()->SetAutoSelect(false);
  EXPECT_EQ(log, (std::vector<String>{L"c changed", L"b changed"}));
  log.clear();
  item->AddListener(&a);
  // The order is now b, c, a, so a is told first. It adds d at the end while the item is going,
  // and d has to hear of the removal too, before c and b.
  a.Act = [&] { item->AddListener(&d); };
  TObject::Free(item);
  EXPECT_EQ(log, (std::vector<String>{L"a removed", L"d removed", L"c removed", L"b removed"}));
  TObject::Free(owner);
}

// Emptying the repository frees its items one by one; a listener told that one goes may
// free the repository itself: the emptying ends there, every item freed once.
TEST(cxEditRepository, AnEmptyingThatFreesTheRepositoryEndsThere) {
  struct TRepositoryFreer : IcxEditRepositoryItemListener {
    TcxEditRepository* Repository = nullptr;
    int Removed = 0;
    void ItemRemoved(TcxEditRepositoryItem*) override {
      ++Removed;
      // The pointer is emptied before the repository is freed, so a nested notification could not
      // free it twice.
      TObject::Free(std::exchange(Repository, nullptr));
    }
    void PropertiesChanged(TcxEditRepositoryItem*) override {}
  } freer;
  THeapGuard guard;
  TComponent* owner = Make<TComponent>(nullptr);
  auto* repository = Make<TcxEditRepository>(owner);
  TcxEditRepositoryItem* items[3];
  for (auto*& item : items) item = repository->CreateItemEx(TcxEditRepositoryItemClass::Of<TKindRepositoryItem>(), owner);
  items[2]->AddListener(&freer);
  freer.Repository = repository;
  // The repository is gone when this returns, so it may not be used afterwards; what is left is
  // counted through the owner.
  repository->Clear();
  EXPECT_EQ(freer.Removed, 1);
  // The repository and its three items were the owner's components, so zero means that all four
  // are gone.
  EXPECT_EQ(owner->ComponentCount(), 0);
  TObject::Free(owner);
}

TEST(cxEditRegistries, PropertiesRegistryAndRoutines) {
  TcxRegisteredClasses* registry = cxEditPropertiesRegistry();
  // Other modules may have registered classes already, so the count is compared with where it
  // stood.
  const int before = registry->Count();
  registry->Register(TKindProperties::StaticClass(), L"Kind|A kind for the test");
  registry->Register(TKindProperties::StaticClass(), L"Kind|Again");
  EXPECT_EQ(registry->Count(), before + 1);
  // The part before the bar is the name searched for; the rest is not needed.
  EXPECT_EQ(registry->FindByDescription(L"Kind"), TKindProperties::StaticClass());
  registry->Unregister(TKindProperties::StaticClass());

  TSize size(3, 9);
  // Width and height grow separately and do not shrink: 3 becomes 5, while 9 stays since 4 is
  // smaller.
  cxEnlargeSizeTo(size, TSize(5, 4));
  EXPECT_EQ(size, TSize(5, 9));
  for (Char c : {Char(0), Char(9), Char(10), Char(12), Char(13), Char(32)}) EXPECT_TRUE(cxIsBlankChar(c));
  EXPECT_FALSE(cxIsBlankChar(L'a'));
  // Character 11, the vertical tab, does not count as blank, though it lies between 10 and 12,
  // which do.
  EXPECT_FALSE(cxIsBlankChar(Char(11)));

  TComponent* owner = Make<TComponent>(nullptr);
  auto* item = static_cast<TKindRepositoryItem*>(Make<TKindRepositoryItem>(owner));
  TcxCustomEditProperties* own = Make<TCustomKindProperties>(nullptr);
  TcxCustomEditProperties* current = item->Properties();
  // The item's TKindProperties descend from the class of own, so the call succeeds and leaves
  // current pointing at own.
  EXPECT_TRUE(cxSubstituteRepositoryProperties(own, item, current));
  EXPECT_EQ(current, own);
  TcxCustomEditProperties* unrelated = Make<TDerivedKindProperties>(nullptr);
  // Set again, as the call before changed it. With a descendant's class the item does not fit, so
  // current has to stay as it is.
  current = item->Properties();
  EXPECT_FALSE(cxSubstituteRepositoryProperties(unrelated, item, current));
  EXPECT_EQ(current, item->Properties());
  TObject::Free(unrelated);
  TObject::Free(own);
  TObject::Free(owner);
}
