/*
 * Exercises TList, TObjectList and TInterfaceList: index errors, notifications, ordering, and who
 * frees an item when it leaves. The TList tests mostly store the addresses of A to D, and Items
 * turns a list into a vector so that contents and order compare at once. Ownership shows through
 * counters and logs that belong to the test and must outlive the helper objects: TTracked and
 * TCounted add one on destruction, and TRecordingList logs each Notify call.
 */
#include "platform/WinApi.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Counts its own destruction, to see which list operation freed it.
class TTracked : public TObject {
 public:
  explicit TTracked(int* freed) : freed_(freed) {}
  ~TTracked() override { ++*freed_; }

 private:
  int* freed_;
};

// Records every notification with the item's tag.
class TRecordingList : public TList {
 public:
  explicit TRecordingList(std::vector<std::string>* log) : log_(log) {}
  // Clears while Notify still reaches this class. From the base destructor the virtual call would
  // no longer do so, and the remaining items would leave unlogged.
  ~TRecordingList() override { Clear(); }

 protected:
  void Notify(void* ptr, TListNotification action) override {
    // Indexed by the action's value, so the order has to follow TListNotification. Items must
    // point to C strings.
    static const char* names[] = {"added", "extracted", "deleted"};
    log_->push_back(std::string(names[action]) + " " + static_cast<const char*>(ptr));
  }

 private:
  std::vector<std::string>* log_;
};

char A[] = "a", B[] = "b", C[] = "c", D[] = "d";

std::vector<void*> Items(const TList& list) {
  std::vector<void*> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

}  // namespace

TEST(ListsTList, IndexErrorsNameTheIndex) {
  struct Case {
    const char* what;
    std::function<void(TList&)> op;
    const wchar_t* message;
  };
  // Each operation gets a fresh list of two items, so index 2 equals Count. Insert is tried at 3,
  // one past the append position, and Exchange has to name the bad index 7, not the valid 0.
  const Case cases[] = {
      {"Get(-1)", [](TList& l) { l.Get(-1); }, L"List index out of bounds (-1)"},
      {"Get(Count)", [](TList& l) { l.Get(2); }, L"List index out of bounds (2)"},
      {"Put(Count)", [](TList& l) { l.Put(2, A); }, L"List index out of bounds (2)"},
      {"Delete(Count)", [](TList& l) { l.Delete(2); }, L"List index out of bounds (2)"},
      {"Insert(Count+1)", [](TList& l) { l.Insert(3, A); }, L"List index out of bounds (3)"},
      {"Exchange", [](TList& l) { l.Exchange(0, 7); }, L"List index out of bounds (7)"},
      {"Move", [](TList& l) { l.Move(5, 0); }, L"List index out of bounds (5)"},
      {"SetCount(-1)", [](TList& l) { l.SetCount(-1); }, L"List count out of bounds (-1)"},
      {"SetCapacity(<Count)", [](TList& l) { l.SetCapacity(1); }, L"List capacity out of bounds (1)"},
  };
  for (const Case& c : cases) {
    TList list;
    list.Add(A);
    list.Add(B);
    try {
      c.op(list);
      ADD_FAILURE() << c.what << " did not raise";
    } catch (EListError& e) {
      EXPECT_EQ(e.Message, c.message) << c.what;
    }
    EXPECT_EQ(Items(list), (std::vector<void*>{A, B})) << c.what << " changed the list";
  }
}

TEST(ListsTList, NotifiesEveryNonNullItemThatEntersOrLeaves) {
  std::vector<std::string> log;
  // After Insert the list is b, a, null; Put makes it c, a, null; extracting a and adding d leaves
  // c, null, d. The last two log entries come from the list's destruction.
  auto* list = Make<TRecordingList>(&log);
  list->Add(A);
  list->Add(nullptr);           // nulls are never reported
  list->Insert(0, B);
  list->Put(0, C);              // replaces b
  list->Put(0, C);              // same item: no change
  EXPECT_EQ(list->Extract(A), A);
  EXPECT_EQ(list->Extract(A), nullptr);
  EXPECT_EQ(list->Remove(D), -1);
  list->Add(D);
  list->Pack();                 // drops the null silently
  EXPECT_EQ(Items(*list), (std::vector<void*>{C, D}));
  list->Delete(0);
  list->Add(A);
  TObject::Free(list);          // the remaining items leave as deleted, last first
  EXPECT_EQ(log, (std::vector<std::string>{"added a", "added b", "deleted b", "added c", "extracted a", "added d",
                                           "deleted c", "added a", "deleted a", "deleted d"}));
}

TEST(ListsTList, OrderOperations) {
  TList list;
  for (void* p : {A, B, C, D}) list.Add(p);
  // The target index counts after the item is taken out: b, c and d close up, then a lands at 3.
  list.Move(0, 3);
  EXPECT_EQ(Items(list), (std::vector<void*>{B, C, D, A}));
  list.Exchange(0, 3);
  EXPECT_EQ(Items(list), (std::vector<void*>{A, C, D, B}));
  EXPECT_EQ(list.First(), A);
  EXPECT_EQ(list.Last(), B);
  EXPECT_EQ(list.IndexOf(D), 2);
  list.Sort([](void* x, void* y) { return std::strcmp(static_cast<char*>(y), static_cast<char*>(x)); });
  EXPECT_EQ(Items(list), (std::vector<void*>{D, C, B, A}));
  // Growing the count fills the new places with null; shrinking it drops items from the end.
  list.SetCount(6);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Get(5), nullptr);
  list.SetCount(1);
  EXPECT_EQ(Items(list), (std::vector<void*>{D}));
  list.Clear();
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(ListsTList, SearchesFromEitherEnd) {
  std::vector<std::string> log;
  TRecordingList list(&log);
  for (void* p : {A, B, A, C}) list.Add(p);
  EXPECT_EQ(list.IndexOfItem(A, TList::FromBeginning), 0);
  // The search runs backwards, but the index returned still counts from the front.
  EXPECT_EQ(list.IndexOfItem(A, TList::FromEnd), 2);
  EXPECT_EQ(list.IndexOfItem(D, TList::FromEnd), -1);
  EXPECT_EQ(list.ExtractItem(A, TList::FromEnd), A);
  EXPECT_EQ(Items(list), (std::vector<void*>{A, B, C}));
  EXPECT_EQ(list.ExtractItem(D, TList::FromEnd), nullptr);
  EXPECT_EQ(log.back(), "extracted a");
}

TEST(ListsTList, SortIsStableAndSurvivesAnInconsistentComparison) {
  struct Rec {
    int key, seq;
  };
  std::vector<Rec> recs;
  TList list;
  // All records are added before their addresses are taken, because push_back may move the
  // elements when the vector grows.
  for (int i = 0; i < 200; ++i) recs.push_back({i % 3, i});
  for (Rec& r : recs) list.Add(&r);
  list.Sort([](void* a, void* b) { return static_cast<Rec*>(a)->key - static_cast<Rec*>(b)->key; });
  for (int i = 1; i < list.Count(); ++i) {
    const Rec* p = static_cast<Rec*>(list.Get(i - 1));
    const Rec* q = static_cast<Rec*>(list.Get(i));
    ASSERT_TRUE(p->key < q->key || (p->key == q->key && p->seq < q->seq)) << i;
  }
  // Contradicts itself whichever way round a pair is passed. The sort still has to end with 200
  // entries; their order is not checked.
  list.Sort([](void*, void*) { return -1; });  // claims every item is smaller
  EXPECT_EQ(list.Count(), 200);
}

TEST(ListsTList, AssignCombinesLists) {
  struct Case {
    TListAssignOp op;
    std::vector<void*> expected;
  };
  // Own items {a, b, c}, source {b, c, d}.
  const Case cases[] = {
      {laCopy, {B, C, D}}, {laAnd, {B, C}}, {laOr, {A, B, C, D}},
      {laXor, {A, D}},     {laSrcUnique, {D}}, {laDestUnique, {A}},
  };
  for (const Case& c : cases) {
    TList list, source;
    for (void* p : {A, B, C}) list.Add(p);
    for (void* p : {B, C, D}) source.Add(p);
    list.Assign(&source, c.op);
    EXPECT_EQ(Items(list), c.expected) << "op " << c.op;
  }
  TList self;
  self.Add(A);
  // Emptying the list before copying would lose the items, since source and target are one object.
  self.Assign(&self);  // copying itself keeps the items
  EXPECT_EQ(Items(self), std::vector<void*>{A});
}

TEST(ListsTObjectList, OwnedObjectsAreFreedWhenTheyLeaveExceptByExtract) {
  struct Case {
    const char* what;
    std::function<void(TObjectList&, TObject* first)> op;
    int freedOwning;     // objects freed by the operation when the list owns them
    bool extracts;       // the operation hands `first` back to the test, which frees it
  };
  const Case cases[] = {
      {"Delete", [](TObjectList& l, TObject*) { l.Delete(0); }, 1, false},
      {"Remove", [](TObjectList& l, TObject* o) { l.Remove(o); }, 1, false},
      {"Put", [](TObjectList& l, TObject*) { l.Put(0, nullptr); }, 1, false},
      {"Clear", [](TObjectList& l, TObject*) { l.Clear(); }, 2, false},
      {"SetCount", [](TObjectList& l, TObject*) { l.SetCount(0); }, 2, false},
      {"Extract", [](TObjectList& l, TObject* o) { TObject::Free(l.Extract(o)); }, 1, true},
  };
  for (bool owns : {true, false}) {
    for (const Case& c : cases) {
      int freed = 0;
      TTracked* first = Make<TTracked>(&freed);
      TTracked* second = Make<TTracked>(&freed);
      auto* list = Make<TObjectList>(owns);
      list->Add(first);
      list->Add(second);
      c.op(*list, first);
      // For Extract the one destruction comes from the lambda, which frees the returned object
      // itself, so it counts 1 with either kind of list. In the other cases a list that does not
      // own must free nothing.
      EXPECT_EQ(freed, owns ? c.freedOwning : (c.extracts ? 1 : 0)) << c.what << " owns=" << owns;
      TObject::Free(list);
      if (owns) {
        // Each object freed exactly once, by the operation or the list's destruction.
        EXPECT_EQ(freed, 2) << c.what;
      } else {
        EXPECT_EQ(freed, c.extracts ? 1 : 0) << c.what << " freed by a list that does not own";
        // An extracted first is already freed, so a second Free here would hit a dead object.
        if (!c.extracts) TObject::Free(first);
        TObject::Free(second);
      }
    }
  }
}

TEST(ListsTObjectList, DeletingTheListWithoutFreeStillFreesItsObjects) {
  int freed = 0;
  auto* list = Make<TObjectList>();
  list->Add(Make<TTracked>(&freed));
  // Bypasses TObject::Free, so the destructor alone has to free the items; a list made without an
  // argument owns them.
  delete list;
  EXPECT_EQ(freed, 1);
}

TEST(ListsTObjectList, FindInstanceOf) {
  // Made not to own, because its items are local variables that must not be deleted.
  TObjectListOf<TObject> list(false);
  TList plain;
  TObjectList objects;
  list.Add(&plain);
  list.Add(&objects);
  EXPECT_EQ(list.FindInstanceOf(TList::StaticClass()), 0);
  // From index 1 on there is only a TObjectList, so the exact search for TList gives -1. Passing
  // false accepts descendants too, and the next call finds index 1.
  EXPECT_EQ(list.FindInstanceOf(TList::StaticClass(), true, 1), -1);
  EXPECT_EQ(list.FindInstanceOf(TList::StaticClass(), false, 1), 1);
  EXPECT_EQ(list.FindInstanceOf(TObjectList::StaticClass()), 1);
  EXPECT_EQ(list[1], &objects);
}

namespace {

class IFirst : public IInterface {
 public:
  virtual int First() = 0;
};
class ISecond : public IInterface {
 public:
  virtual int Second() = 0;
};

// Has IInterface as a base twice, through TInterfacedObject and through ISecond. The overrides
// send both to one counter, so the object dies once, whichever pointer lets go last.
class TCounted : public TInterfacedObject, public ISecond {
 public:
  explicit TCounted(int* freed) : freed_(freed) {}
  ~TCounted() override { ++*freed_; }
  int _AddRef() override { return TInterfacedObject::_AddRef(); }
  int _Release() override { return TInterfacedObject::_Release(); }
  int Second() override { return 2; }

 private:
  int* freed_;
};

// The library's non-counted objects: the owner decides their lifetime.
class TUncounted : public TObject, public IFirst {
 public:
  // Keeps no count and never deletes, so a test can hold such an object on the stack while a list
  // refers to it.
  int _AddRef() override { return -1; }
  int _Release() override { return -1; }
  int First() override { return 1; }
};

}  // namespace

TEST(ListsInterfaces, InterfacePtrCountsReferences) {
  int freed = 0;
  auto* obj = Make<TCounted>(&freed);
  {
    TInterfacePtr<ISecond> a(obj);
    EXPECT_EQ(obj->RefCount(), 1);
    TInterfacePtr<ISecond> b = a;
    EXPECT_EQ(obj->RefCount(), 2);
    // Moving hands the reference over without changing the count; a and c now make up the 2.
    TInterfacePtr<ISecond> c = std::move(b);
    EXPECT_EQ(obj->RefCount(), 2);
    a = c;  // same target
    EXPECT_EQ(obj->RefCount(), 2);
    a = nullptr;
    EXPECT_EQ(obj->RefCount(), 1);
    EXPECT_EQ(c->Second(), 2);
    EXPECT_EQ(freed, 0);
  }
  EXPECT_EQ(freed, 1);
}

TEST(ListsInterfaces, InterfaceListHoldsReferencesAndComparesObjects) {
  int freed = 0;
  auto* counted = Make<TCounted>(&freed);
  TUncounted uncounted;
  auto* list = Make<TInterfaceList>();
  // The list is itself reference-counted and this is its one reference, so clearing holder at the
  // end frees it.
  TInterfacePtr<IInterface> holder(list);
  EXPECT_EQ(list->Add(static_cast<ISecond*>(counted)), 0);
  EXPECT_EQ(counted->RefCount(), 1);
  EXPECT_EQ(list->Add(&uncounted), 1);
  // The same object through its other interface is found.
  EXPECT_EQ(list->IndexOf(static_cast<TInterfacedObject*>(counted)), 0);
  EXPECT_EQ(list->IndexOf(&uncounted), 1);
  // Puts uncounted at 0 and counted at 1, which is why the Remove below returns 1.
  list->Exchange(0, 1);
  EXPECT_EQ(list->First(), static_cast<IInterface*>(&uncounted));
  EXPECT_EQ(list->Remove(static_cast<ISecond*>(counted)), 1);
  EXPECT_EQ(freed, 1);  // the list held the last reference
  EXPECT_EQ(list->Remove(static_cast<IInterface*>(&uncounted)), 0);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_THROW(list->Get(0), EListError);

  auto* second = Make<TCounted>(&freed);
  list->Add(static_cast<ISecond*>(second));
  holder = nullptr;  // frees the list, which releases its entries
  EXPECT_EQ(freed, 2);
}

TEST(ListsInterfaces, ReleasingInsideTheListDoesNotDeadlockOrCorruptIt) {
  // An entry whose destruction removes another entry from the same list.
  struct TSelfRemoving : public TInterfacedObject {
    TInterfaceList* list = nullptr;
    IInterface* other = nullptr;
    ~TSelfRemoving() override {
      if (list && other) list->Remove(other);
    }
  };
  int freed = 0;
  auto* list = Make<TInterfaceList>();
  auto* first = Make<TSelfRemoving>();
  auto* other = Make<TCounted>(&freed);
  first->list = list;
  first->other = static_cast<ISecond*>(other);
  list->Add(first);
  list->Add(static_cast<ISecond*>(other));
  // Drops the last reference to first, whose destructor calls Remove on the same list while Delete
  // is still running. The entry must be out of the list before that release, and the nested call
  // must not wait for a lock held by Delete.
  list->Delete(0);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(freed, 1);
  // No interface pointer holds this list, so it is freed directly.
  TObject::Free(list);
}
