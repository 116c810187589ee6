/*
 * Pointer lists in two families. TList reports non-null items that enter or leave to the virtual
 * Notify, after its vector has changed, and TObjectList turns the lnDeleted notice into freeing
 * the object, so ownership depends on which notice an operation sends. TInterfaceList shares no
 * storage with TList: it guards its own vector with a recursive mutex, counts one reference for
 * each non-null entry, and gives references back only after its own lock scope has ended. Range
 * failures in both families go through TList::Error, which throws EListError.
 */
#include "platform/WinApi.h"
#include "platform/core/Lists.h"
#include "platform/core/Exceptions.h"

#include <algorithm>

IMPLEMENT_CLASS(TList, TObject, (ConstructPlain<TList>))
IMPLEMENT_CLASS(TObjectList, TList, (ConstructPlain<TObjectList>))
IMPLEMENT_CLASS(TInterfacedObject, TObject, (ConstructPlain<TInterfacedObject>))
IMPLEMENT_CLASS(TInterfaceList, TInterfacedObject, (ConstructPlain<TInterfaceList>))

namespace {

const Char kListIndexError[] = L"List index out of bounds (%d)";
const Char kListCapacityError[] = L"List capacity out of bounds (%d)";
const Char kListCountError[] = L"List count out of bounds (%d)";

// Lists never hold more than the 32-bit index can address.
constexpr int kMaxListSize = 0x7FFFFFFF / 16;

}  // namespace

// ---------------------------------------------------------------------------
// TList
// ---------------------------------------------------------------------------

TList::~TList() = default;

void TList::BeforeDestruction() {
  Clear();
  TObject::BeforeDestruction();
}

// Replaces only the first %d, by text search rather than printf formatting, so other percent signs
// pass through. With data 7 the index message ends in "(7)"; a message without %d is thrown
// unchanged.
void TList::Error(const String& msg, int data) {
  String text = msg;
  const auto at = text.find(L"%d");
  if (at != String::npos) text.replace(at, 2, std::to_wstring(data));
  throw EListError(text);
}

void TList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error(kListIndexError, index);
}

void TList::Notify(void*, TListNotification) {}

int TList::Add(void* item) {
  const int index = Count();
  // Checked before the push, so a full list is left unchanged.
  if (index >= kMaxListSize) Error(kListCapacityError, index + 1);
  items_.push_back(item);
  if (item) Notify(item, lnAdded);
  return index;
}

void TList::Insert(int index, void* item) {
  // An index equal to Count() is allowed here, unlike in CheckIndex, and appends.
  if (index < 0 || index > Count()) Error(kListIndexError, index);
  if (Count() >= kMaxListSize) Error(kListCapacityError, Count() + 1);
  items_.insert(items_.begin() + index, item);
  if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
  CheckIndex(index);
  // The entry leaves the vector before Notify runs, so while an owning list frees the object, its
  // destructor no longer finds it in the list.
  void* item = items_[index];
  items_.erase(items_.begin() + index);
  if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
  // A null item matches the first null entry, which is then deleted without a notice.
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) { return ExtractItem(item, FromBeginning); }

int TList::IndexOf(void* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TList::IndexOfItem(void* item, TDirection direction) const {
  if (direction == FromBeginning) return IndexOf(item);
  const auto it = std::find(items_.rbegin(), items_.rend(), item);
  // Converts the reverse position to a forward index. Searching {a, b, a, c} for a from the end
  // stops one step after rbegin; rend - it is 3, so the result is 2.
  return it == items_.rend() ? -1 : static_cast<int>(items_.rend() - it) - 1;
}

void* TList::ExtractItem(void* item, TDirection direction) {
  const int index = IndexOfItem(item, direction);
  if (index < 0) return nullptr;
  void* found = items_[index];
  items_.erase(items_.begin() + index);
  // lnExtracted instead of lnDeleted: TObjectList does not free on it, so the object passes to the
  // caller.
  if (found) Notify(found, lnExtracted);
  return found;
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[index1], items_[index2]);
}

void TList::Move(int curIndex, int newIndex) {
  // Equal indices return before the range checks, so such a call never raises.
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  void* item = items_[curIndex];
  items_.erase(items_.begin() + curIndex);
  // newIndex is the final position, counted after the removal: Move(0, 2) turns {a, b, c, d} into
  // {b, c, a, d}. No notice is sent, since the item stays in the list.
  items_.insert(items_.begin() + newIndex, item);
}

void TList::Clear() {
  // The items must go first, because SetCapacity rejects a capacity below Count().
  SetCount(0);
  SetCapacity(0);
}

void TList::Pack() {
  // No notices are needed, as only null entries disappear.
  items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
}

void TList::Sort(TListSortCompare compare) {
  if (!compare || Count() < 2) return;
  // The comparison must be a consistent ordering. Equal items yield false both ways, as the
  // standard sort requires.
  std::stable_sort(items_.begin(), items_.end(),
                   [compare](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::Assign(TList* source, TListAssignOp op, TList* source2) {
  if (!source) return;
  // A list copied onto itself stays as it is (clearing first would free the
  // objects of an owning list before they were added back).
  if (source == this && op == laCopy && !source2) return;
  if (source2) {
    // Two sources: the list first becomes a copy of the first one and is
    // then combined with the second.
    Assign(source, laCopy);
    source = source2;
  }
  // Work on a snapshot: `source` may be this very list.
  const std::vector<void*> src(source->items_.begin(), source->items_.end());
  // A linear search for each lookup, so combining two lists costs about the product of their
  // sizes.
  auto inSrc = [&src](void* p) { return std::find(src.begin(), src.end(), p) != src.end(); };
  // With own items {1, 2, 3} and source {2, 3, 4}: laCopy gives {2, 3, 4}, laAnd {2, 3}, laOr {1,
  // 2, 3, 4}, laXor {1, 4}, laSrcUnique {4} and laDestUnique {1}.
  switch (op) {
    case laCopy:
      Clear();
      SetCapacity(static_cast<int>(src.size()));
      for (void* p : src) Add(p);
      break;
    case laAnd:
      // Runs backwards so that Delete(i) does not shift entries still to be visited.
      for (int i = Count() - 1; i >= 0; --i)
        if (!inSrc(items_[i])) Delete(i);
      break;
    case laOr:
      // IndexOf searches the growing list, so an item that occurs twice in the source is added
      // once.
      for (void* p : src)
        if (IndexOf(p) < 0) Add(p);
      break;
    case laXor: {
      // Collected before the deletions: afterwards the shared items would be gone from the list
      // and would look as if only the source had them.
      std::vector<void*> onlySrc;
      for (void* p : src)
        if (IndexOf(p) < 0) onlySrc.push_back(p);
      for (int i = Count() - 1; i >= 0; --i)
        if (inSrc(items_[i])) Delete(i);
      for (void* p : onlySrc) Add(p);
      break;
    }
    case laSrcUnique: {
      // The former items are needed for the comparison after Clear has emptied the list.
      std::vector<void*> own(items_.begin(), items_.end());
      Clear();
      for (void* p : src)
        if (std::find(own.begin(), own.end(), p) == own.end()) Add(p);
      break;
    }
    case laDestUnique:
      for (int i = Count() - 1; i >= 0; --i)
        if (inSrc(items_[i])) Delete(i);
      break;
  }
}

TList* TList::Expand() {
  // Grows only a full list, by half once the capacity is at least 4: the requests go from 0 to 4,
  // 4 to 6, 6 to 9.
  if (Count() == Capacity()) SetCapacity(Capacity() < 4 ? Capacity() + 4 : Capacity() + Capacity() / 2);
  return this;
}

void* TList::Get(int index) const {
  CheckIndex(index);
  return items_[index];
}

void TList::Put(int index, void* item) {
  CheckIndex(index);
  void* old = items_[index];
  // Without this return, an owning list would free the very object it is about to keep.
  if (old == item) return;
  items_[index] = item;
  if (old) Notify(old, lnDeleted);
  if (item) Notify(item, lnAdded);
}

void* TList::First() const { return items_.empty() ? nullptr : items_.front(); }

void* TList::Last() const { return items_.empty() ? nullptr : items_.back(); }

void TList::SetCount(int newCount) {
  if (newCount < 0 || newCount > kMaxListSize) Error(kListCountError, newCount);
  if (newCount > Count()) {
    // The new entries are null, so there is nothing to notify.
    items_.resize(newCount, nullptr);
    return;
  }
  // One at a time from the end, so Notify sees a consistent list and an
  // exception from it leaves the remaining items in place.
  while (Count() > newCount) Delete(Count() - 1);
}

void TList::SetCapacity(int newCapacity) {
  if (newCapacity < Count() || newCapacity > kMaxListSize) Error(kListCapacityError, newCapacity);
  if (newCapacity > Capacity()) {
    items_.reserve(newCapacity);
  } else if (newCapacity < Capacity()) {
    // reserve never shrinks a vector, so the items are copied into a smaller block that is swapped
    // in.
    std::vector<void*> smaller;
    smaller.reserve(newCapacity);
    smaller.assign(items_.begin(), items_.end());
    items_.swap(smaller);
  }
}

// ---------------------------------------------------------------------------
// TObjectList
// ---------------------------------------------------------------------------

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* ptr, TListNotification action) {
  // The cast relies on entries having been stored as TObject pointers, which the typed Add, Insert
  // and Put ensure.
  if (ownsObjects_ && action == lnDeleted) TObject::Free(static_cast<TObject*>(ptr));
  TList::Notify(ptr, action);
}

int TObjectList::FindInstanceOf(TClass cls, bool exact, int startAt) const {
  // A negative startAt begins at 0 and one past the end finds nothing, so a caller can resume with
  // the last result plus 1.
  for (int i = std::max(startAt, 0); i < Count(); ++i) {
    TObject* obj = Get(i);
    if (!obj) continue;
    if (exact ? obj->ClassType() == cls : obj->InheritsFrom(cls)) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// TInterfacedObject
// ---------------------------------------------------------------------------

int TInterfacedObject::_AddRef() { return ++refCount_; }

int TInterfacedObject::_Release() {
  // The result of the atomic decrement is kept in a local: only one thread can see it reach zero,
  // and the member must not be read once the object is freed.
  const int count = --refCount_;
  if (count == 0) TObject::Free(this);
  return count;
}

// ---------------------------------------------------------------------------
// TInterfaceList
// ---------------------------------------------------------------------------

namespace {

// The complete object behind an interface: the identity the list compares.
const void* Identity(IInterface* item) { return item ? dynamic_cast<const void*>(item) : nullptr; }

void ReleaseAll(const std::vector<IInterface*>& items) {
  for (IInterface* item : items)
    if (item) item->_Release();
}

}  // namespace

TInterfaceList::~TInterfaceList() { Clear(); }

// Takes no lock itself; callers hold mutex_, and their lock_guard releases it when Error throws.
void TInterfaceList::CheckIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) TList::Error(kListIndexError, index);
}

int TInterfaceList::Add(IInterface* item) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Pushed before the reference is counted, so a failed allocation leaves no extra reference
  // behind.
  items_.push_back(item);
  if (item) item->_AddRef();
  return static_cast<int>(items_.size()) - 1;
}

void TInterfaceList::Insert(int index, IInterface* item) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (index < 0 || index > static_cast<int>(items_.size())) TList::Error(kListIndexError, index);
  items_.insert(items_.begin() + index, item);
  if (item) item->_AddRef();
}

// Releases happen after the lock is left: the last release may free an
// object whose destructor reaches back into this list.
void TInterfaceList::Delete(int index) {
  IInterface* item;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    CheckIndex(index);
    // The list's reference passes to this local and is given back below.
    item = items_[index];
    items_.erase(items_.begin() + index);
  }
  if (item) item->_Release();
}

int TInterfaceList::Remove(IInterface* item) {
  IInterface* found = nullptr;
  int index;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // IndexOf locks again, which works because the mutex is recursive. Searching and erasing under
    // one lock keeps the index valid.
    index = IndexOf(item);
    if (index < 0) return -1;
    // The stored pointer may be a different interface of the same object than `item`; the one that
    // was counted is the one released.
    found = items_[index];
    items_.erase(items_.begin() + index);
  }
  if (found) found->_Release();
  return index;
}

int TInterfaceList::IndexOf(IInterface* item) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A null item has a null identity and so finds the first null entry.
  const void* id = Identity(item);
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (Identity(items_[i]) == id) return static_cast<int>(i);
  return -1;
}

void TInterfaceList::Exchange(int index1, int index2) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[index1], items_[index2]);
}

void TInterfaceList::Clear() {
  std::vector<IInterface*> old;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The swap empties the list in one step, and also leaves it without its former capacity.
    old.swap(items_);
  }
  ReleaseAll(old);
}

IInterface* TInterfaceList::Get(int index) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CheckIndex(index);
  // No reference is added. When other threads may remove entries, hold Lock until the caller has
  // taken its own reference.
  return items_[index];
}

void TInterfaceList::Put(int index, IInterface* item) {
  IInterface* old;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    CheckIndex(index);
    old = items_[index];
    // Counted before the old entry is released, so storing the same pointer again takes a count of
    // 1 to 2 and back, never to zero.
    if (item) item->_AddRef();
    items_[index] = item;
  }
  if (old) old->_Release();
}

IInterface* TInterfaceList::First() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return items_.empty() ? nullptr : items_.front();
}

IInterface* TInterfaceList::Last() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return items_.empty() ? nullptr : items_.back();
}

int TInterfaceList::Count() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return static_cast<int>(items_.size());
}

void TInterfaceList::SetCount(int newCount) {
  if (newCount < 0 || newCount > kMaxListSize) TList::Error(kListCountError, newCount);
  std::vector<IInterface*> dropped;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (newCount < static_cast<int>(items_.size())) {
      // Copied out before the erase, so a failed allocation leaves the list intact.
      dropped.assign(items_.begin() + newCount, items_.end());
      items_.erase(items_.begin() + newCount, items_.end());
    } else {
      items_.resize(newCount, nullptr);
    }
  }
  ReleaseAll(dropped);
}

int TInterfaceList::Capacity() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return static_cast<int>(items_.capacity());
}

void TInterfaceList::SetCapacity(int newCapacity) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (newCapacity < static_cast<int>(items_.size()) || newCapacity > kMaxListSize)
    TList::Error(kListCapacityError, newCapacity);
  // Only grows the block: a request between the size and the current capacity is accepted but
  // changes nothing.
  items_.reserve(newCapacity);
}
